#include "base/ui_helpers.h"
#include "platform/sim/sim_desktop.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>
#include <gtest/gtest.h>

using namespace kvc;

namespace {
class CountingWidget : public QWidget {
public:
    int mouse = 0, keys = 0, other = 0;
    bool event(QEvent* e) override {
        if (e->type() == QEvent::MouseButtonPress)
            ++mouse;
        else if (e->type() == QEvent::KeyPress)
            ++keys;
        else if (e->type() == QEvent::User)
            ++other;
        return QWidget::event(e);
    }
};
} // namespace

TEST(UiHelpers, FlushDropsOnlyItsKindOfEvent) {
    CountingWidget w;
    auto postMouse = [&] {
        QCoreApplication::postEvent(&w, new QMouseEvent(QEvent::MouseButtonPress, QPointF(1, 1),
                                                        QPointF(1, 1), Qt::LeftButton,
                                                        Qt::LeftButton, Qt::NoModifier));
    };
    auto postKey = [&] {
        QCoreApplication::postEvent(&w, new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier));
    };
    postMouse();
    postKey();
    QCoreApplication::postEvent(&w, new QEvent(QEvent::User));
    FlushMouseMessages();
    EXPECT_EQ(w.mouse, 0);
    EXPECT_EQ(w.keys, 1);
    EXPECT_EQ(w.other, 1);
    postMouse();
    postKey();
    FlushKeyboardMessages();
    EXPECT_EQ(w.keys, 1);
    EXPECT_EQ(w.mouse, 1);
}

TEST(UiHelpers, NeutralResultsWithoutAWindow) {
    platform::sim::SimDesktop d;
    auto p = d.createPlatform("ui-helpers");
    EXPECT_FALSE(ForceForegroundWindow(*p, platform::kNoWindow));
    EXPECT_FALSE(ForceForegroundWindow(*p, static_cast<QWidget*>(nullptr)));
    EXPECT_FALSE(ForceForegroundWindow(*p, platform::WindowId(12345))) << "no such window";
    EXPECT_TRUE(GetNormalWindowRect(nullptr).isEmpty());
    FocusIfActive(nullptr);
    SetRedraw(nullptr, true);
    ClickToForeground(*p, nullptr, true);
    EXPECT_FALSE(CreateShellLink(*p, "/bin/true", "/tmp/x.desktop", {}, "x"));

    platform::WindowInfo w;
    w.id = 7;
    d.windows << w;
    EXPECT_TRUE(ForceForegroundWindow(*p, platform::WindowId(7)));
    EXPECT_EQ(d.foreground, platform::WindowId(7));

    SyntheticClick(*p);
    EXPECT_EQ(d.inputLog, (QStringList{"press left", "release left"}));
}
