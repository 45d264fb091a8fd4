// The help window and the about box.
#include "panel/forms/help_about.h"

#include "base/texts.h"
#include "imaging/image_io.h"
#include "modal_answers.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kvc;

// With no Tips.db present, LoadPage fails and shows a message box. The single answer step records
// the box's text and closes it. The inner block destroys that first window before the file is
// written.
TEST(HelpWindow, ThePageScrollsBackToWhereItWasAndAMissingPageIsSaid) {
    QTemporaryDir program;
    TProgramSettings settings(96);
    settings.TipWinViewY = 300;
    QString opened;
    {
        QString shown;
        testing_support::AnswerModals({[&](QWidget* w) {
            if (auto* box = qobject_cast<QMessageBox*>(w))
                shown = box->text();
            w->close();
        }});
        TTipOfDay help(settings, program.path(), 1000, nullptr);
        EXPECT_FALSE(help.LoadPage());
        EXPECT_EQ(shown, QString::fromUtf8("找不到 Tips.db!"));
    }
    QImage page(757, 2000, QImage::Format_RGB32);
    page.fill(Qt::white);
    QFile tips(QDir(program.path()).filePath("Tips.db"));
    ASSERT_TRUE(tips.open(QIODevice::WriteOnly));
    // Tips.db holds a white 757 by 2000 picture encoded as GIF, taller than the view, so it can
    // scroll.
    tips.write(imaging::EncodeImage(page, ".gif", {}));
    tips.close();
    TTipOfDay help(settings, program.path(), 1000, [&](const QString& path) { opened = path; });
    // The 1000 passed in is the screen height: 80 % of 1000 gives the height of 800.
    EXPECT_EQ(help.size(), QSize(777, 800)) << "80 % of the screen's height";
    help.show();
    ASSERT_TRUE(help.LoadPage());
    // The view starts at the stored TipWinViewY of 300.
    EXPECT_EQ(help.ImageEnView1->verticalScrollBar()->value(), 300);
    EXPECT_EQ(help.ImageEnView1->geometry(), QRect(5, 5, 767, 760));
    help.BntDoc->click();
    EXPECT_TRUE(opened.endsWith("help/index.html"));
    help.ImageEnView1->verticalScrollBar()->setValue(420);
    // Closing with reject writes the current scroll position, 420, back into the settings.
    help.reject();
    EXPECT_EQ(settings.TipWinViewY, 420);
    EXPECT_FALSE(settings.TipWinMaximized);
}

TEST(AboutBox, ShowsTheVersionOfTheBuildAndOpensTheHomePage) {
    bool home = false;
    TAboutWindow about([&] { home = true; });
    // The label is built from the KVC_VERSION macro, so it follows the build's version.
    EXPECT_EQ(about.VersionLabel->text(), QString::fromUtf8("版本 ") + QStringLiteral(KVC_VERSION));
    EXPECT_EQ(about.size(), QSize(324, 256));
    about.findChild<QPushButton*>("BntHome")->click();
    EXPECT_TRUE(home);
    EXPECT_TRUE(texts::kHomePage.startsWith("https://"));
}
