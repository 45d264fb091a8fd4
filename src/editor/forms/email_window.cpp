/*
 * A dialog that encodes a picture as a mail attachment, previews it, writes it to the attachment
 * folder and hands it to the mail program through platform::Shell. The constructor builds the
 * controls and restores the repaired stored choices. formatChanged then shows the matching quality
 * list and proposes a file name, and encode fills attachment_, which Send writes out. ready_ stays
 * false until construction ends, so the restore steps do not re-encode. done writes the list
 * choices back to the settings on every close. EmailPreview is the scroll area inside that pans a
 * picture larger than the view by dragging.
 */
#include "email_window.h"

#include "platform/file_access.h"

#include "base/colour.h"
#include "base/file_name_template.h"
#include "base/texts.h"
#include "base/ui_helpers.h"
#include "imaging/image_io.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardPaths>
#include <QWheelEvent>

namespace kvc {

TEmailWindow::TEmailWindow(TProgramSettings& settings, QImage picture, int dpi,
                           const QString& settingsFolder, platform::Shell& shell, QWidget* parent)
    : QDialog(parent), settings_(settings), picture_(std::move(picture)), dpi_(dpi),
      folder_(AttachmentFolder(settingsFolder)), shell_(shell) {
    setWindowTitle(QStringLiteral("Email"));
    setFixedSize(740, 500);
    // Attachments the mail program has had a day to read are not needed any more.
    PurgeOldAttachments(folder_, QDateTime::currentDateTime());

    auto label = [this](const QString& text, const QRect& at) {
        auto* l = new QLabel(text, this);
        l->setGeometry(at);
        return l;
    };
    label(tr("檔案格式:"), QRect(12, 12, 70, 24));
    FormatList = new QComboBox(this);
    FormatList->addItems(EmailFormatNames());
    FormatList->setGeometry(84, 12, 80, 24);
    Label3 = label(QString(), QRect(176, 12, 60, 24));
    QualityList = new QComboBox(this);
    QualityList->addItems(EmailJpegQualities());
    GifQualityList = new QComboBox(this);
    GifQualityList->addItems(EmailGifColours());
    PngQualityList = new QComboBox(this);
    PngQualityList->addItems({QStringLiteral("256"), QStringLiteral("16M")});
    // The three quality lists share one spot, and formatChanged shows at most one of them. Each
    // change re-encodes only once ready_ is true.
    for (QComboBox* list : {QualityList, GifQualityList, PngQualityList}) {
        list->setGeometry(236, 12, 70, 24);
        connect(list, &QComboBox::currentIndexChanged, this, [this] {
            if (ready_)
                encode();
        });
    }
    label(tr("檔案名:"), QRect(320, 12, 56, 24));
    Filename = new QLineEdit(this);
    Filename->setObjectName(QStringLiteral("Filename"));
    Filename->setGeometry(376, 12, 240, 24);
    Filesize = label(QString(), QRect(624, 12, 104, 24));
    Filesize->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    auto* group = new QGroupBox(tr("預覽"), this);
    group->setGeometry(12, 44, 716, 410);
    Preview = new EmailPreview(group);
    Preview->setGeometry(8, 18, 700, 384);
    // The label is found by the object name that the EmailPreview constructor gives it.
    ImageEnView1 = Preview->findChild<QLabel*>(QStringLiteral("ImageEnView1"));
    QPalette background = Preview->palette();
    background.setColor(QPalette::Window, ColorToQColor(settings.EditorBackgroundColor));
    Preview->setPalette(background);

    BntSend = new QPushButton(tr("傳送"), this);
    BntSend->setObjectName(QStringLiteral("BntSend"));
    BntSend->setGeometry(560, 462, 80, 28);
    connect(BntSend, &QPushButton::clicked, this, &TEmailWindow::BntSendClick);
    auto* cancel = new QPushButton(tr("取消"), this);
    cancel->setObjectName(QStringLiteral("BntCancel"));
    cancel->setGeometry(648, 462, 80, 28);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    // The stored choices, each out-of-range value replaced by its default.
    AttachmentOptions stored;
    stored.format = settings.EmailFormat;
    stored.jpegQualityIndex = settings.JPEGEmailQuality;
    stored.gifColoursIndex = settings.GIFEmailQuality;
    stored.png16M = settings.PNGEmail16M;
    // The choices are repaired before use, so every setCurrentIndex below gets an index the lists
    // hold.
    stored = RepairedAttachmentOptions(stored);
    FormatList->setCurrentIndex(stored.format);
    QualityList->setCurrentIndex(stored.jpegQualityIndex);
    GifQualityList->setCurrentIndex(stored.gifColoursIndex);
    PngQualityList->setCurrentIndex(stored.png16M ? 1 : 0);
    // The connection comes after the indices are set, so restoring the format does not call
    // formatChanged. It is then called once by hand.
    connect(FormatList, &QComboBox::currentIndexChanged, this, &TEmailWindow::formatChanged);
    formatChanged();
    encode();
    // Set last: formatChanged above saw ready_ false and skipped its encode, so the picture is
    // encoded exactly once while the dialog is built.
    ready_ = true;
}

AttachmentOptions TEmailWindow::options() const {
    AttachmentOptions o;
    o.format = FormatList->currentIndex();
    o.jpegQualityIndex = QualityList->currentIndex();
    o.gifColoursIndex = GifQualityList->currentIndex();
    o.png16M = PngQualityList->currentIndex() == 1;
    o.dpiX = o.dpiY = dpi_;
    return o;
}

void TEmailWindow::formatChanged() {
    const int f = FormatList->currentIndex();
    // Index 1 is GIF, 2 is JPEG and 3 is PNG. Any other index hides Label3 and every quality list,
    // and encode treats index 5 as PDF.
    const bool gif = f == 1, jpg = f == 2, png = f == 3;
    Label3->setVisible(gif || jpg || png);
    Label3->setText(gif || png ? tr("彩色 :") : tr("品質 :"));
    QualityList->setVisible(jpg);
    GifQualityList->setVisible(gif);
    PngQualityList->setVisible(png);
    // A blank template falls back to "Capture#". The name is rewritten on each format change, so a
    // name typed earlier is replaced.
    const QString templ = settings_.FilenameTemplate.trimmed().isEmpty()
                              ? QStringLiteral("Capture#")
                              : settings_.FilenameTemplate;
    Filename->setText(SanitizeFileName(ExpandFilenameTemplate(templ, QDateTime::currentDateTime(),
                                                              settings_.AutoSerial)) +
                      QLatin1Char('.') + EmailFormatNames().at(f).toLower());
    if (ready_)
        encode();
}

void TEmailWindow::encode() {
    // The cursor is restored at the end even when encoding throws, because the catch below
    // swallows everything.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // What was encoded for another format or quality is never sent for this one.
    attachment_.clear();
    try {
        const QByteArray data = EncodeAttachment(picture_, options());
        // An empty result leaves attachment_ empty, which Send refuses. The preview and size text
        // keep their previous values.
        if (!data.isEmpty()) {
            attachment_ = data;
            // What the receiver will see; a PDF shows the picture it holds.
            const QImage shown =
                FormatList->currentIndex() == 5
                    ? imaging::ReadImage(EncodeAttachment(picture_,
                                                          [&] {
                                                              AttachmentOptions jpeg = options();
                                                              jpeg.format = 2;
                                                              jpeg.jpegQualityIndex = 6;
                                                              return jpeg;
                                                          }()))
                    : imaging::ReadImage(data);
            if (!shown.isNull())
                Preview->setPicture(shown);
            // The size shown is that of the bytes that will be sent.
            Filesize->setText(AttachmentSizeText(data.size()));
        }
    } catch (...) {
    }
    QApplication::restoreOverrideCursor();
}

// The label is created without a parent, and setWidget gives it to the scroll area. Filters on
// both the label and the viewport catch presses anywhere in the view.
EmailPreview::EmailPreview(QWidget* parent) : QScrollArea(parent) {
    picture_ = new QLabel;
    picture_->setObjectName(QStringLiteral("ImageEnView1"));
    picture_->setMouseTracking(true);
    picture_->installEventFilter(this);
    viewport()->setMouseTracking(true);
    viewport()->installEventFilter(this);
    setWidget(picture_);
    setFocusPolicy(Qt::StrongFocus);
}

void EmailPreview::setPicture(const QImage& picture) {
    picture_->setPixmap(QPixmap::fromImage(picture));
    picture_->resize(picture.size());
    // The cursor is reset because a new picture size can change whether it fits.
    showHand(false);
}

bool EmailPreview::fits() const {
    // When the picture fits there is nothing to scroll, so presses do not start a drag.
    return picture_->width() <= viewport()->width() && picture_->height() <= viewport()->height();
}

void EmailPreview::showHand(bool held) {
    const Qt::CursorShape shape =
        fits() ? Qt::ArrowCursor : (held ? Qt::ClosedHandCursor : Qt::OpenHandCursor);
    picture_->setCursor(shape);
    viewport()->setCursor(shape);
}

void EmailPreview::wheelEvent(QWheelEvent* event) {
    // A notch is 120 units of angleDelta. 240 gives 2 notches and moves 200 px up, while deltas
    // under 120 truncate to 0 and do nothing.
    const int notches = event->angleDelta().y() / 120;
    verticalScrollBar()->setValue(verticalScrollBar()->value() - notches * kWheelStep);
    event->accept();
}

bool EmailPreview::eventFilter(QObject* watched, QEvent* event) {
    if (watched != picture_ && watched != viewport())
        return QScrollArea::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* m = static_cast<QMouseEvent*>(event);
        if (m->button() == Qt::LeftButton && !fits()) {
            dragging_ = true;
            // Global positions are used because the label moves as it scrolls, which would shift
            // positions measured in its own coordinates.
            dragFrom_ = m->globalPosition().toPoint();
            scrollFrom_ = QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
            showHand(true);
            return true;
        }
        break;
    }
    case QEvent::MouseMove: {
        // Focus is taken only while this dialog's window is active, never from another window.
        if (QApplication::activeWindow() == window())
            setFocus(); // the view takes the keyboard when the pointer is over it
        auto* m = static_cast<QMouseEvent*>(event);
        if (dragging_) {
            // The content follows the pointer. Moving 30 px right gives moved.x = -30, so the
            // horizontal value drops by 30 from where the drag began.
            const QPoint moved = dragFrom_ - m->globalPosition().toPoint();
            horizontalScrollBar()->setValue(scrollFrom_.x() + moved.x());
            verticalScrollBar()->setValue(scrollFrom_.y() + moved.y());
            return true;
        }
        break;
    }
    case QEvent::MouseButtonRelease:
        if (dragging_) {
            dragging_ = false;
            showHand(false);
            return true;
        }
        break;
    case QEvent::Wheel:
        // The wheel is consumed here, so the scroll area's own handling does not also scroll.
        wheelEvent(static_cast<QWheelEvent*>(event));
        return true;
    default:
        break;
    }
    return QScrollArea::eventFilter(watched, event);
}

void TEmailWindow::ShowMailError(int code) {
    // This is static so the hand-over callback can call it after the dialog is gone.
    ShowMessageThatBlocksNothing(true, texts::ProgramTitle(),
                                 tr("傳送圖像時發生錯誤: ") + MailErrorText(code));
}

bool TEmailWindow::BntSendClick() {
    const QString name = Filename->text().trimmed();
    // Only a plain file name inside the attachment folder: the file is written there and
    // removed later, so a name that leads elsewhere could overwrite or remove another file.
    if (!IsPlainFileName(name)) {
        QMessageBox::information(this, texts::ProgramTitle(), tr("無效的檔案名"));
        Filename->setFocus();
        return false;
    }
    // The path below joins folder_ and name with no separator added here.
    if (!QDir().mkpath(folder_)) {
        QMessageBox::information(this, texts::ProgramTitle(), tr("無法建立 Email 資料夾"));
        return false;
    }
    const QString path = folder_ + name;
    // An empty attachment (a failed encode) counts as failure, and so does any non-empty result
    // from ReplaceFileDurably.
    if (attachment_.isEmpty() ||
        !platform::ReplaceFileDurably(QFile::encodeName(path).toStdString(),
                                      attachment_.constData(), size_t(attachment_.size()))
             .empty()) {
        QMessageBox::information(this, texts::ProgramTitle(), tr("準備附件失敗"));
        return false;
    }
    hide();
    platform::MailMessage message;
    message.attachments << path;
    // The hand-over is not waited for: the mail program may keep it until the mail is sent. An
    // error it ends with is said then, in a window that blocks nothing.
    const int started = shell_.sendMail(message, [](int status) {
        const int code = MailResultOfHandOver(status);
        if (code != 0)
            ShowMailError(code);
    });
    // A non-zero start means no hand-over began. It is the only case in which the file is removed
    // at once.
    if (started != 0) {
        // No mail program took it: nothing waits for the file.
        QFile::remove(path);
        QMessageBox::critical(parentWidget(), texts::ProgramTitle(),
                              tr("傳送圖像時發生錯誤: ") +
                                  MailErrorText(MailResultOfHandOver(started)));
    }
    // The mail program reads the file after the hand-over starts, maybe much later: it stays in
    // the folder, even when the hand-over reports an error, and goes with the next purge of
    // attachments older than a day.
    accept();
    // The dialog closes whatever the outcome, and the return value alone tells whether the
    // hand-over started.
    return started == 0;
}

void TEmailWindow::done(int result) {
    // QDialog::done runs for accept, reject and Escape alike, so the choices are kept even when
    // the dialog is cancelled.
    settings_.EmailFormat = FormatList->currentIndex();
    settings_.JPEGEmailQuality = QualityList->currentIndex();
    settings_.GIFEmailQuality = GifQualityList->currentIndex();
    settings_.PNGEmail16M = PngQualityList->currentIndex() == 1;
    QDialog::done(result);
}

} // namespace kvc
