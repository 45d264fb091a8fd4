#include "output/dispatch.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

namespace kvc {
namespace {

TEST(Dispatch, PlanFollowsTheDestinationAndNeedsAnAutomaticSaveFolder) {
    QTemporaryDir dir;
    struct Case {
        int destination;
        QString folder;
        DispatchAction action;
        bool switched;
    };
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

} // namespace
} // namespace kvc
