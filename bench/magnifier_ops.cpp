// The magnifier's lens following the pointer at the largest lens size (650 pixels, rounded) on
// a 3840x2160 desktop: the work of one pointer move, its repaint of the old and new lens
// areas included. Peer in the same run: a repaint of the whole overlay.
#include "capture/screen_magnifier.h"
#include "median_time.h"
#include "platform/sim/sim_desktop.h"
#include "screen_picture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <cstdio>

using namespace kvc;
using Kind = platform::OverlayInputEvent::Kind;

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    platform::sim::SimDesktop desktop;
    desktop.monitors = {QRect(0, 0, 3840, 2160)};
    desktop.resetScreen();
    desktop.screen = ScreenPicture(3840, 2160);
    auto platform = desktop.createPlatform();
    TScreenMagnifier magnifier(*platform, desktop.screen, MagnifierOptions{8, 1, 1, true});

    constexpr int kMoves = 200;
    double perMove = 0, fullRepaint = 0;
    QTimer driver;
    driver.setInterval(5);
    QObject::connect(&driver, &QTimer::timeout, [&] {
        if (!desktop.overlayHandler)
            return;
        driver.stop();
        desktop.sendOverlayInput({Kind::Move, QPoint(1000, 800)});
        desktop.sendOverlayInput({Kind::Press, QPoint(1000, 800)}); // waits for the enlargement
        QCoreApplication::processEvents();
        std::vector<double> times;
        for (int i = 1; i <= kMoves; ++i) {
            const QRect before = magnifier.lens();
            QElapsedTimer clock;
            clock.start();
            desktop.sendOverlayInput({Kind::Move, QPoint(1000 + 7 * i, 800 + 3 * i)});
            // What the move invalidated, painted now: the old and the new lens areas.
            magnifier.repaint(QRegion(before) + QRegion(magnifier.lens()));
            times.push_back(double(clock.nsecsElapsed()) / 1e6);
            QCoreApplication::processEvents();
        }
        std::sort(times.begin(), times.end());
        perMove = times[times.size() / 2];
        fullRepaint = MedianMs(15, [&] { magnifier.repaint(); });
        desktop.sendOverlayInput({Kind::Release, QPoint(2400, 1400)});
        desktop.sendOverlayInput({Kind::Key, QPoint(), platform::MouseButton::Left, 0xff1b});
    });
    driver.start();
    magnifier.Run();
    std::printf("lens 650 at 2x on 3840x2160: one move %.2f ms (goal 4 ms); whole overlay repaint "
                "%.2f ms; move / whole repaint: %.3f\n",
                perMove, fullRepaint, perMove / fullRepaint);
    return 0;
}
