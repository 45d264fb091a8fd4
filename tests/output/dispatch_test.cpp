/*
 * Tests output dispatch. PlanDispatch maps a destination number to an action, DestinationOf maps a
 * command-line name to a destination, and DeliveryOutcome maps a result to an exit code. The last
 * test checks that AutoSavePicture, writing into a folder others can write to, never follows a
 * planted link, never replaces a read-only file and keeps its serial number when it fails.
 */
#include "output/dispatch.h"
#include "platform/sim/sim_desktop.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

namespace kvc {
namespace {

// Only destination 3 (automatic save) depends on the folder. An empty or nonexistent folder falls
// back to the editor with switchedToEditor true, and no other case switches.
TEST(Dispatch, PlanFollowsTheDestinationAndNeedsAnAutomaticSaveFolder) {
    QTemporaryDir dir;
    struct Case {
        int destination;
        QString folder;
        DispatchAction action;
        bool switched;
    };
    // The "deleted" subfolder is never created, so it stands for a folder that no longer exists.
    for (const Case& c : std::vector<Case>{
             {0, "", DispatchAction::ShowEditor, false},
             {1, "", DispatchAction::Clipboard, false},
             {2, "", DispatchAction::SaveAs, false},
             {3, dir.path(), DispatchAction::AutoSave, false},
             {3, "", DispatchAction::ShowEditor, true},
             {3, dir.path() + "/deleted", DispatchAction::ShowEditor, true},
             {4, "", DispatchAction::Print, false},
         }) {
        const DispatchPlan plan = PlanDispatch(c.destination, c.folder);
        EXPECT_EQ(plan.action, c.action) << c.destination;
        EXPECT_EQ(plan.switchedToEditor, c.switched) << c.destination;
    }
}

TEST(Dispatch, DestinationNamesOfTheCommandLine) {
    // A known name gives its number and anything else gives the default. "Clipboard" with a
    // capital letter therefore gets the default 2.
    EXPECT_EQ(DestinationOf("clipboard", 0), 1);
    EXPECT_EQ(DestinationOf("printer", 0), 4);
    EXPECT_EQ(DestinationOf("", 3), 3);
    EXPECT_EQ(DestinationOf("Clipboard", 2), 2) << "names are exact";
}

TEST(Dispatch, OutcomesGiveTheCommandLineExitCodes) {
    EXPECT_EQ(DeliveryOutcome::Done().exitCode(), 0);
    EXPECT_EQ(DeliveryOutcome::Cancelled().exitCode(), 1);
    EXPECT_EQ(DeliveryOutcome::Failed("disk full").exitCode(), 2);
    EXPECT_FALSE(DeliveryOutcome::Of(true, "x").failed());
    EXPECT_EQ(DeliveryOutcome::Of(false, "x").error, "x");
}

// An unreadable or missing file reads as an empty array, so the comparisons below need no separate
// existence check.
QByteArray Contents(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The automatic save makes its names up in a folder that others may write to: a symbolic link
// planted under the next name never leads the picture elsewhere, a read-only file is not
// replaced, and a save that failed gives its serial number back.
TEST(AutomaticSave, NeverThroughALinkNorOverAReadOnlyFileAndAFailureKeepsTheSerial) {
    platform::sim::SimDesktop desktop;
    auto platform = desktop.createPlatform("automatic-save");
    QTemporaryDir out, elsewhere;
    const QString victim = elsewhere.filePath("precious");
    {
        QFile f(victim);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not to be replaced");
    }
    QImage picture(16, 12, QImage::Format_RGB32);
    picture.fill(Qt::red);
    TProgramSettings s;
    s.AutoOutputFolder = out.path();
    // With PNG chosen, every name checked in this test ends in ".png".
    s.AutoOutputFormat = 3; // PNG
    s.AutoOutputOpen = false;
    struct Case {
        const char* name;
        const char* templ;
        const char* planted; // the file name a link or a read-only file stands at
        bool link;
    } cases[] = {
        {"a link at a fixed name", "fixed", "fixed.png", true},
        {"a link at the next serial name, pointing nowhere yet", "shot#", "shot7.png", true},
        {"a read-only file at a fixed name", "kept", "kept.png", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        s.FilenameTemplate = c.templ;
        // The serial is reset to 7 before each case, so the template "shot#" expands to shot7.png,
        // the very name planted.
        s.AutoSerial = 7;
        const QString at = out.filePath(c.planted);
        if (c.link) {
            // For "fixed" the link points at the existing victim file. For the serial case it
            // points at elsewhere/new, which does not exist, so a save that followed it would
            // create that file.
            ASSERT_TRUE(QFile::link(
                c.templ == QLatin1String("fixed") ? victim : elsewhere.filePath("new"), at));
        } else {
            QFile f(at);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("read only");
            f.close();
            // Only read permissions are left, so the save has to refuse rather than overwrite.
            ASSERT_TRUE(f.setPermissions(QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        }
        const AutoSaveResult saved = AutoSavePicture(picture, 96, s, *platform->shell);
        EXPECT_TRUE(saved.outcome.failed());
        EXPECT_TRUE(saved.outcome.error.startsWith(
            QString::fromUtf8("無法儲存檔案，它可能是唯讀的或正被其他程式使用。")));
        // A failed save must leave the counter at 7 so that the number can be used again.
        EXPECT_EQ(s.AutoSerial, 7) << "the number was not used";
        EXPECT_EQ(Contents(victim), "not to be replaced");
        EXPECT_FALSE(QFileInfo::exists(elsewhere.filePath("new")));
        // The planted link must still be in place and not replaced by a regular file.
        EXPECT_EQ(QFileInfo(at).isSymLink(), c.link);
        if (!c.link) {
            EXPECT_EQ(Contents(at), "read only");
        }
    }
    // Where nothing stands in the way, the next serial number is taken and moves on.
    s.FilenameTemplate = "fresh#";
    ASSERT_FALSE(AutoSavePicture(picture, 96, s, *platform->shell).outcome.failed());
    EXPECT_TRUE(QFileInfo(out.filePath("fresh7.png")).isFile());
    EXPECT_EQ(s.AutoSerial, 8);
}

} // namespace
} // namespace kvc
