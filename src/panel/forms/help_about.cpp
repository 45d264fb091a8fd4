/*
 * Finds the help files for the program's language and shows them. LocalHelpName tags a file name
 * with the language, and HelpFilePath looks for the result beside the program, then in the
 * installed data folder. TTipOfDay shows the picture read from Tips.db in a scroll area the user
 * drags by hand, and passes the full help document to the caller's openDocument. Its done saves
 * the scroll position and maximized state in the settings, which the constructor and LoadPage read
 * back the next time. ShowHelpWindow and ShowAboutBox build, centre and run each dialog modally.
 */
#include "help_about.h"

#include "base/system_helpers.h"
#include "base/texts.h"
#include "base/ui_helpers.h"
#include "imaging/image_io.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

#include <cmath>

namespace kvc {

QString LocalHelpName(const QString& name, const QLocale& locale) {
    // The program's own language, Traditional Chinese, has the plain names; the others sit
    // beside them ("Tips_en.db", "help/en/index.html").
    const QString language = locale.language() == QLocale::English ? QStringLiteral("en")
                             : locale.language() == QLocale::Chinese &&
                                     locale.script() == QLocale::SimplifiedChineseScript
                                 ? QStringLiteral("zh_CN")
                                 : QString();
    // Any other language, and Chinese in a script other than Simplified, keeps the plain name.
    if (language.isEmpty())
        return name;
    // Help pages get a language folder: "help/index.html" becomes "help/en/index.html".
    if (name.startsWith(QLatin1String("help/")))
        return QStringLiteral("help/%1/%2").arg(language, name.mid(5));
    // Other files get the tag before their extension: "Tips.db" becomes "Tips_zh_CN.db".
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    return name.left(dot) + QLatin1Char('_') + language + name.mid(dot);
}

QString HelpFilePath(const QString& programFolder, const QString& name) {
    const QDir program(programFolder);
    const QString beside = program.filePath(name);
    if (QFileInfo::exists(beside))
        return beside;
    // The installed path is returned without checking that it exists, so a file missing in both
    // places shows up only when it is opened. It is reached from the program folder one level up.
    return program.filePath(QStringLiteral("../share/korvelant-capture/") + name);
}

TTipOfDay::TTipOfDay(TProgramSettings& settings, const QString& programFolder, int screenHeight,
                     std::function<void(const QString& path)> openDocument, QWidget* parent)
    : QDialog(parent), settings_(settings), programFolder_(programFolder) {
    setWindowTitle(tr("幫助"));
    // The height is 80% of the given screen height, rounded, e.g. 1080 gives 864; the width starts
    // at 777.
    resize(777, int(std::lround(screenHeight * 0.8)));
    ImageEnView1 = new QScrollArea(this);
    ImageEnView1->setObjectName(QStringLiteral("ImageEnView1"));
    page_ = new QLabel;
    ImageEnView1->setWidget(page_);
    // The page scrolls by dragging it with the open hand.
    ImageEnView1->viewport()->setCursor(Qt::OpenHandCursor);
    // The viewport's mouse events go through eventFilter, which turns a left-button drag into
    // vertical scrolling.
    ImageEnView1->viewport()->installEventFilter(this);
    BntDoc = new QPushButton(tr("更多訊息"), this);
    BntDoc->setObjectName(QStringLiteral("BntDoc"));
    // The path is worked out at each click, in the default locale of that moment; a null
    // openDocument leaves the button doing nothing.
    connect(BntDoc, &QPushButton::clicked, this, [this, openDocument] {
        if (openDocument)
            openDocument(
                HelpFilePath(programFolder_, LocalHelpName(QStringLiteral("help/index.html"))));
    });
    BntCancel = new QPushButton(tr("關閉"), this);
    BntCancel->setObjectName(QStringLiteral("BntCancel"));
    connect(BntCancel, &QPushButton::clicked, this, &QDialog::reject);
    // The maximized state saved by done is restored here; the scroll position waits for LoadPage,
    // when the page has a picture to scroll.
    if (settings.TipWinMaximized)
        setWindowState(windowState() | Qt::WindowMaximized);
}

bool TTipOfDay::LoadPage() {
    // Tips.db, or its language variant, is read and decoded as a GIF picture.
    const QImage picture =
        imaging::ReadImage(imaging::ReadPictureFile(HelpFilePath(
                               programFolder_, LocalHelpName(QStringLiteral("Tips.db")))),
                           QStringLiteral(".gif"));
    // A missing file and an unreadable one both give a null image and the same message.
    if (picture.isNull()) {
        QMessageBox::critical(this, texts::ProgramTitle(), tr("找不到 Tips.db!"));
        return false;
    }
    page_->setPixmap(QPixmap::fromImage(picture));
    page_->resize(picture.size());
    // Set after the label has the picture's size, so the saved value falls within the scroll
    // range.
    ImageEnView1->verticalScrollBar()->setValue(settings_.TipWinViewY);
    ImageEnView1->setFocus();
    return true;
}

void TTipOfDay::resizeEvent(QResizeEvent* e) {
    QDialog::resizeEvent(e);
    // Laid out by hand on every resize: the view keeps 5 pixels at the top and sides and leaves 40
    // pixels below for the two buttons, one at each corner.
    const int w = width(), h = height();
    ImageEnView1->setGeometry(5, 5, w - 10, h - 40);
    BntDoc->setGeometry(5, h - 28 - 2, 90, 26);
    BntCancel->setGeometry(w - 80, h - 28 - 2, 75, 26);
}

bool TTipOfDay::eventFilter(QObject* watched, QEvent* e) {
    if (watched == ImageEnView1->viewport()) {
        auto* m = static_cast<QMouseEvent*>(e);
        if (e->type() == QEvent::MouseButtonPress && m->button() == Qt::LeftButton) {
            dragging_ = true;
            // The drag keeps its starting point and the scroll value then; each move sets the
            // value afresh from those, e.g. starting at 300 and moving the mouse down 50 pixels
            // scrolls to 250, so the page follows the hand.
            dragFrom_ = m->globalPosition().toPoint();
            dragStartY_ = ImageEnView1->verticalScrollBar()->value();
            ImageEnView1->viewport()->setCursor(Qt::ClosedHandCursor);
            // Consumed, so the scroll area does not handle the press as well.
            return true;
        }
        if (e->type() == QEvent::MouseMove && dragging_) {
            ImageEnView1->verticalScrollBar()->setValue(
                dragStartY_ - (m->globalPosition().toPoint().y() - dragFrom_.y()));
            return true;
        }
        if (e->type() == QEvent::MouseButtonRelease && dragging_) {
            dragging_ = false;
            ImageEnView1->viewport()->setCursor(Qt::OpenHandCursor);
            return true;
        }
    }
    // Other events, other buttons and moves without a drag go on as usual.
    return QDialog::eventFilter(watched, e);
}

// done runs for the close button, Esc and the window's own close alike, so the position and state
// are saved however the window goes.
void TTipOfDay::done(int result) {
    settings_.TipWinViewY = ImageEnView1->verticalScrollBar()->value();
    settings_.TipWinMaximized = isMaximized();
    QDialog::done(result);
}

TAboutWindow::TAboutWindow(std::function<void()> openHomePage, QWidget* parent) : QDialog(parent) {
    setWindowTitle(tr("關於"));
    setFixedSize(324, 256);
    auto* title = new QLabel(tr("Korvelant Capture for Linux"), this);
    title->setGeometry(12, 40, 300, 30);
    title->setAlignment(Qt::AlignCenter);
    QFont big = title->font();
    big.setPointSize(big.pointSize() + 4);
    big.setBold(true);
    title->setFont(big);
    // The version text fills the %1% placeholder of the translated string with the KVC_VERSION
    // macro.
    VersionLabel =
        new QLabel(ReplacePlaceholders(tr("版本 %1%"), QStringLiteral(KVC_VERSION)), this);
    VersionLabel->setObjectName(QStringLiteral("VersionLabel"));
    VersionLabel->setGeometry(12, 90, 300, 24);
    VersionLabel->setAlignment(Qt::AlignCenter);
    auto* home = new QPushButton(tr("訪問主頁"), this);
    home->setObjectName(QStringLiteral("BntHome"));
    home->setGeometry(40, 200, 110, 28);
    // A null openHomePage leaves the button doing nothing.
    connect(home, &QPushButton::clicked, this, [openHomePage] {
        if (openHomePage)
            openHomePage();
    });
    auto* close = new QPushButton(tr("關閉"), this);
    close->setObjectName(QStringLiteral("BntClose"));
    close->setGeometry(174, 200, 110, 28);
    close->setDefault(true); // Enter closes, as Esc does
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
}

void ShowHelpWindow(TProgramSettings& settings, const QString& programFolder, int screenHeight,
                    const std::function<void(const QString& path)>& openDocument,
                    const QRect& centreOn, QWidget* owner) {
    // On the stack, so the dialog is destroyed when exec returns.
    TTipOfDay help(settings, programFolder, screenHeight, openDocument, owner);
    CentreOnMonitor(&help, centreOn);
    help.show();
    // LoadPage runs after show, so its error box appears over the visible window; exec runs
    // whether or not the page loaded.
    help.LoadPage();
    help.exec();
}

void ShowAboutBox(const std::function<void()>& openHomePage, const QRect& centreOn,
                  QWidget* owner) {
    TAboutWindow about(openHomePage, owner);
    CentreOnMonitor(&about, centreOn);
    about.exec();
}

} // namespace kvc
