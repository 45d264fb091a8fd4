/*
 * Tests UI helpers against Qt's event queue and a simulated desktop: flushing pending mouse or
 * keyboard events, bringing windows to the front, focus and redraw switches, synthetic clicks and
 * launcher creation. SimDesktop records what the helpers ask the platform to do, so results are
 * read from its fields.
 */
#include "base/ui_helpers.h"
#include "platform/sim/sim_desktop.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QWidget>
#include <gtest/gtest.h>

using namespace kvc;

namespace {
// Counts delivered mouse presses, key presses and User events, then passes every event on to
// QWidget.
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
    // The three events are only posted, not yet delivered; the flush drops the pending mouse press
    // and delivers the key press and the User event, as the counts show.
    FlushMouseMessages();
    EXPECT_EQ(w.mouse, 0);
    EXPECT_EQ(w.keys, 1);
    EXPECT_EQ(w.other, 1);
    postMouse();
    postKey();
    // The reverse: the key press is dropped while the mouse press still arrives.
    FlushKeyboardMessages();
    EXPECT_EQ(w.keys, 1);
    EXPECT_EQ(w.mouse, 1);
}

TEST(UiHelpers, NeutralResultsWithoutAWindow) {
    platform::sim::SimDesktop d;
    auto p = d.createPlatform("ui-helpers");
    // Each helper must return a neutral value for no window, a null widget, or an id the desktop
    // does not know.
    EXPECT_FALSE(ForceForegroundWindow(*p, platform::kNoWindow));
    EXPECT_FALSE(ForceForegroundWindow(*p, static_cast<QWidget*>(nullptr)));
    EXPECT_FALSE(ForceForegroundWindow(*p, platform::WindowId(12345))) << "no such window";
    EXPECT_TRUE(GetNormalWindowRect(nullptr).isEmpty());

    // Once window 7 exists on the simulated desktop, the request succeeds and is recorded as the
    // foreground.
    platform::WindowInfo w;
    w.id = 7;
    d.windows << w;
    EXPECT_TRUE(ForceForegroundWindow(*p, platform::WindowId(7)));
    EXPECT_EQ(d.foreground, platform::WindowId(7));

    SyntheticClick(*p);
    EXPECT_EQ(d.inputLog, (QStringList{"press left", "release left"}));
}

TEST(UiHelpers, WindowsFocusRedrawAndLaunchers) {
    platform::sim::SimDesktop d;
    auto p = d.createPlatform("ui-helpers-windows");
    QWidget form;
    QWidget* first = new QWidget(&form);
    QWidget* second = new QWidget(&form);
    for (QWidget* w : {first, second})
        w->setFocusPolicy(Qt::StrongFocus);
    form.show();

    // After the call the form is active and no override cursor remains.
    ClickToForeground(*p, &form, true);
    EXPECT_EQ(QApplication::activeWindow(), &form) << "the form is in front";
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "the pointer shows again";
    first->setFocus();
    FocusIfActive(second);
    EXPECT_TRUE(second->hasFocus()) << "the application is active: the control gets the focus";

    // SetRedraw with true turns updates off, and with false turns them back on.
    SetRedraw(&form, true);
    EXPECT_FALSE(form.updatesEnabled());
    SetRedraw(&form, false);
    EXPECT_TRUE(form.updatesEnabled());

    // The simulated desktop stores target, arguments and description under the launcher path; with
    // shortcutsRefused set, the call returns false.
    EXPECT_TRUE(CreateShellLink(*p, "/opt/kvc/korvelant-capture", "/home/u/kvc.desktop",
                                {"-Silent"}, "Korvelant Capture"));
    EXPECT_EQ(d.shortcuts["/home/u/kvc.desktop"],
              (QStringList{"/opt/kvc/korvelant-capture", "-Silent", "Korvelant Capture"}));
    d.shortcutsRefused = true;
    EXPECT_FALSE(CreateShellLink(*p, "/opt/kvc/korvelant-capture", "/ro/kvc.desktop", {}, "x"))
        << "a launcher that could not be written is reported";
}
