#include "platform/sim/sim_desktop.h"

#include <gtest/gtest.h>

using namespace kvc::platform;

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
    EXPECT_EQ(p->grabber->grab(QRect(200, 0, 10, 10)).pixel(0, 0), qRgb(255, 255, 255));
}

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
    for (const Case& c : cases)
        EXPECT_EQ(kvc::platform::DesktopName(c.session), c.name) << c.session.toStdString();
}

// The backend is the one the environment forces, else the first complete one built in; a
// forced backend that is not built gives none rather than another.
TEST(NativePlatform, TheBackendIsForcedOrTheSessionsAmongThoseBuiltIn) {
    struct Case {
        const char* forced;
        QStringList builtIn;
        const char* chosen;
    } cases[] = {
        {"", {"x11"}, "x11"},
        {"x11", {"x11"}, "x11"},
        {"wayland", {"x11"}, ""},
        {"", {}, ""},
        {"x11", {"wayland", "x11"}, "x11"},
        // The Wayland backend offers only part of the services so far: taken only when forced.
        {"", {"x11", "wayland"}, "x11"},
        {"", {"wayland"}, ""},
        {"wayland", {"x11", "wayland"}, "wayland"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChooseBackend(c.forced, c.builtIn), QString::fromLatin1(c.chosen))
            << c.forced << " " << c.builtIn.join(',').toStdString();
    qputenv("KVC_BACKEND", "none");
    EXPECT_EQ(CreateNativePlatform(), nullptr) << "no such backend: no platform, no fallback";
    qunsetenv("KVC_BACKEND");
}
