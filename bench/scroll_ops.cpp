// The scrolling engine's own work per step at 1920x1080, beyond the window's settle time: the
// window is the simulated desktop's, which repaints at once, so nothing is waited for. Peer in
// the same run: one full compare of two 1920x1080 grabs, the least a step that looks at its
// pixels can cost.
#include "capture/scroll_engine.h"
#include "capture/scroll_target.h"
#include "median_time.h"
#include "platform/sim/sim_desktop.h"
#include "screen_picture.h"

#include <QGuiApplication>

#include <cstdio>

using namespace kvc;

namespace {

// The target of the program, without the wait for the window to settle.
class NoWait : public ScrollTarget {
public:
    explicit NoWait(ScrollTarget& t) : t_(t) {}
    int steps = 0;
    QImage grab(const QRect& r) override { return t_.grab(r); }
    void keyToStart(const QPoint& at) override { t_.keyToStart(at); }
    void wheel(const QPoint& at, int notches) override {
        ++steps;
        t_.wheel(at, notches);
    }
    void wheelAcross(const QPoint&, int) override {}
    QImage settle(const QRect& watch, const QImage&) override { return t_.grab(watch); }
    bool cancelled() override { return false; }

private:
    ScrollTarget& t_;
};

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const QRect window(0, 0, 1920, 1080);
    const QImage page = ScreenPicture(1920, 1080 * 20);

    int steps = 0;
    QSize size;
    const double capture = MedianMs(3, [&] {
        platform::sim::SimDesktop desktop;
        desktop.monitors = {window};
        desktop.resetScreen();
        platform::sim::SimDesktop::Scrollable s;
        s.rect = window;
        s.content = page;
        s.wheelStep = 120;
        desktop.scrollable = s;
        desktop.paintScrollable();
        auto platform = desktop.createPlatform();
        platform::WindowInfo info;
        info.id = 1;
        info.rect = window;
        qint64 now = 0;
        PlatformScrollTarget target(
            *platform, info, nullptr, [] { return false; },
            SettleClock{[&] { return now; }, [&](int ms) { now += ms; }});
        NoWait fast(target);
        const ScrollCapture result = CaptureScrolling(fast, window);
        steps = fast.steps;
        size = result.picture.size();
    });

    const QImage a = page.copy(0, 0, 1920, 1080), b = a.copy();
    volatile bool same = false;
    const double fullCompare = MedianMs(31, [&] { same = SamePixels(a, b); });

    const double perStep = capture / steps;
    std::printf("20-screen page at 1920x1080: %d steps, picture %dx%d (exact: %s)\n", steps,
                size.width(), size.height(), size == page.size() ? "size" : "NO");
    std::printf("engine work per step: %.2f ms, per screen of content: %.2f ms; one full-window "
                "compare: %.2f ms\n",
                perStep, capture / 20, fullCompare);
    std::printf("ratio per step / full-window compare: %.2f\n", perStep / fullCompare);
    return 0;
}
