/*
 * Tests the simulated desktop through the platform that createPlatform builds from it. Its
 * monitors, screen image, taken hotkeys and screen flags are set on the SimDesktop first, and the
 * platform's desktop, grabber, hotkeys and instance channel then answer from them. Platforms
 * created from one desktop under the same name share one instance channel. DesktopName and
 * ChooseBackend are checked case by case: the first turns the session string into a desktop name,
 * and the second picks a backend from the forced value, the session variables and the backends
 * built in.
 */
#include "platform/sim/sim_desktop.h"

#include <gtest/gtest.h>

using namespace kvc::platform;

// The virtual desktop is the union of both monitors, 150 x 80. The grab at x 90 spans both of
// them. Image pixel (0,0) is screen (90,0), black. Pixel (30,10) is screen (120,10), the set
// colour. Pixel (30,60) is screen (120,60), below the 40-pixel-high second monitor, so it is
// white.
TEST(SimDesktop, GrabReadsScreenWithWhiteOutsideMonitors) {
    sim::SimDesktop d;
    d.monitors = {QRect(0, 0, 100, 80), QRect(100, 0, 50, 40)};
    d.resetScreen(Qt::black);
    d.screen.setPixel(120, 10, qRgb(1, 2, 3));
    auto p = d.createPlatform();
    EXPECT_EQ(p->desktop->virtualDesktop(), QRect(0, 0, 150, 80));
    const QImage img = p->grabber->grab(QRect(90, 0, 60, 80));
    ASSERT_EQ(img.size(), QSize(60, 80));
    EXPECT_EQ(img.pixel(0, 0), qRgb(0, 0, 0));
    EXPECT_EQ(img.pixel(30, 10), qRgb(1, 2, 3));
    EXPECT_EQ(img.pixel(30, 60), qRgb(255, 255, 255)) << "below the small monitor";
    // A region entirely outside every monitor comes back white.
    EXPECT_EQ(p->grabber->grab(QRect(200, 0, 10, 10)).pixel(0, 0), qRgb(255, 255, 255));
}

// Registration fails for a combination another program holds and for one already registered here
// under another id. pressHotkey reports whether a registered hotkey fired, so it returns false
// after unregistering.
TEST(SimDesktop, HotkeysConflictAndFire) {
    sim::SimDesktop d;
    d.takenHotkeys.insert({ModControl, 0x2C});
    auto p = d.createPlatform();
    int fired = -1;
    p->hotkeys->setHandler([&](int id) { fired = id; });
    EXPECT_FALSE(p->hotkeys->registerHotkey(1, ModControl, 0x2C)) << "held by another program";
    EXPECT_TRUE(p->hotkeys->registerHotkey(2, ModShift, 0x2C));
    EXPECT_FALSE(p->hotkeys->registerHotkey(3, ModShift, 0x2C)) << "already ours under id 2";
    EXPECT_TRUE(d.pressHotkey(ModShift, 0x2C));
    EXPECT_EQ(fired, 2);
    p->hotkeys->unregisterHotkey(2);
    EXPECT_FALSE(d.pressHotkey(ModShift, 0x2C));
}

TEST(SimDesktop, InstanceChannelIsPerName) {
    sim::SimDesktop d;
    auto a = d.createPlatform("one");
    auto b = d.createPlatform("one");
    ASSERT_TRUE(a->instance->acquire());
    EXPECT_FALSE(b->instance->acquire());
    // Before listen, a send fails. After it, the reply comes back within the send call without
    // serving events.
    EXPECT_FALSE(b->instance->send("Show Me", 100).has_value());
    a->instance->listen([](const QString& t, InstanceChannel::Responder r) { r({0, t}); });
    EXPECT_EQ(b->instance->send("Show Me", 100)->message, "Show Me");
}

TEST(DesktopName, TextsNameTheDesktopTheProgramRunsOn) {
    struct Case {
        QByteArray session;
        QString name;
    } cases[] = {
        {"GNOME", "GNOME"}, {"ubuntu:GNOME", "ubuntu"}, {"KDE", "KDE"},
        {"", "Linux"},      {" : ", "Linux"},
    };
    // The name is the part before the first colon. An empty string, or one with only blanks and a
    // colon, gives "Linux".
    for (const Case& c : cases)
        EXPECT_EQ(kvc::platform::DesktopName(c.session), c.name) << c.session.toStdString();
}

// The backend is the one the environment forces, else the session's among those built in; a
// forced backend that is not built gives none rather than another.
TEST(NativePlatform, TheBackendIsForcedOrTheSessionsAmongThoseBuiltIn) {
    const QStringList both = {"x11", "wayland"};
    struct Case {
        const char* forced;
        SessionVariables session; // type, Wayland display, X display
        QStringList builtIn;
        const char* chosen;
    } cases[] = {
        {"", {"x11", "", ":0"}, {"x11"}, "x11"},
        {"x11", {"", "", ":0"}, {"x11"}, "x11"},
        {"wayland", {"", "", ":0"}, {"x11"}, ""},
        {"", {"x11", "", ":0"}, {}, ""},
        {"x11", {"wayland", "wayland-0", ":0"}, both, "x11"},
        {"wayland", {"x11", "", ":0"}, both, "wayland"},
        // A Wayland session, with or without Xwayland, takes the Wayland backend.
        {"", {"wayland", "wayland-0", ":0"}, both, "wayland"},
        {"", {"wayland", "wayland-0", ""}, both, "wayland"},
        {"", {"", "wayland-1", ""}, both, "wayland"},
        // An X session, or one that offers an X display besides, takes X11.
        {"", {"x11", "wayland-0", ":0"}, both, "x11"},
        {"", {"", "wayland-0", ":1"}, both, "x11"},
        {"", {"tty", "", ":0"}, both, "x11"},
        // A Wayland session without the Wayland backend falls back to Xwayland.
        {"", {"wayland", "wayland-0", ":0"}, {"x11"}, "x11"},
        {"", {"", "wayland-0", ""}, {"wayland"}, "wayland"},
        {"", {"x11", "", ":0"}, {"wayland"}, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChooseBackend(c.forced, c.session, c.builtIn), QString::fromLatin1(c.chosen))
            << c.forced << " " << c.session.type.constData() << " "
            << c.session.waylandDisplay.constData() << " " << c.builtIn.join(',').toStdString();
    // The environment variable forces a backend that is not built, so no platform is made. It is
    // unset afterwards so later tests see the usual environment.
    qputenv("KVC_BACKEND", "none");
    EXPECT_EQ(CreateNativePlatform(), nullptr) << "no such backend: no platform, no fallback";
    qunsetenv("KVC_BACKEND");
}
