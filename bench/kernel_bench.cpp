// Kernels measured with Google Benchmark: PNG encoding of a screen-like picture, and the window
// capture's candidate map, first paint and pointer-move update on a 3840 x 2160 desktop.
#include "capture/candidate_map.h"
#include "capture/overlay_support.h"
#include "imaging/png_writer.h"
#include "screen_picture.h"

#include <QApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QRandomGenerator>
#include <QWidget>
#include <benchmark/benchmark.h>

namespace {

void BM_EncodePng(benchmark::State& state) {
    static const QImage picture = ScreenPicture(3840, 2160);
    const kvc::imaging::PngOptions options{int(state.range(0)), 0};
    for (auto _ : state)
        benchmark::DoNotOptimize(kvc::imaging::EncodePng(picture, options));
}
// One strip, and one per core.
BENCHMARK(BM_EncodePng)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// 50 top-level windows, each with a few child controls, as one snapshot lists them.
QVector<kvc::platform::WindowInfo> FiftyWindows() {
    QVector<kvc::platform::WindowInfo> out;
    QRandomGenerator rng(42);
    kvc::platform::WindowId id = 1;
    for (int i = 0; i < 50; ++i) {
        kvc::platform::WindowInfo top;
        top.id = id++;
        top.rect = QRect(int(rng.bounded(3000)), int(rng.bounded(1600)),
                         300 + int(rng.bounded(900)), 200 + int(rng.bounded(600)));
        top.viewable = top.topLevel = true;
        out << top;
        for (int c = 0; c < 4; ++c) {
            kvc::platform::WindowInfo child;
            child.id = id++;
            child.parent = top.id;
            child.rect = QRect(top.rect.left() + 10 + 60 * c, top.rect.top() + 40, 50, 24);
            child.viewable = true;
            out << child;
        }
    }
    return out;
}

const QRect kDesk(0, 0, 3840, 2160);

void BM_BuildCandidates(benchmark::State& state) {
    const auto windows = FiftyWindows();
    for (auto _ : state) {
        kvc::CandidateMap map;
        map.BuildCandidates(windows, kDesk, false);
        benchmark::DoNotOptimize(map.Count());
    }
}
BENCHMARK(BM_BuildCandidates)->Unit(benchmark::kMillisecond);

// A widget that paints a frozen desktop the way the overlays do.
class Surface : public QWidget {
public:
    explicit Surface(QImage& frozen) : frozen_(frozen) {
        setAttribute(Qt::WA_OpaquePaintEvent);
        resize(frozen.size());
    }
    void paintEvent(QPaintEvent* e) override {
        QPainter p(this);
        p.drawImage(e->rect(), frozen_, e->rect());
    }

private:
    QImage& frozen_;
};

void BM_OverlayFirstPaint(benchmark::State& state) {
    QImage frozen = ScreenPicture(kDesk.width(), kDesk.height());
    Surface surface(frozen);
    QImage target(kDesk.size(), QImage::Format_RGB32);
    for (auto _ : state)
        surface.render(&target);
}
BENCHMARK(BM_OverlayFirstPaint)->Unit(benchmark::kMillisecond);

void BM_PointerMoveUpdate(benchmark::State& state) {
    QImage frozen = ScreenPicture(kDesk.width(), kDesk.height());
    Surface surface(frozen);
    QImage target(kDesk.size(), QImage::Format_RGB32);
    QPoint at(1000, 1000);
    kvc::XorCrosshair(frozen, at);
    for (auto _ : state) {
        // Remove the crosshair, draw it one pixel on, repaint only the four strips touched.
        const QPoint next = at + QPoint(1, 1);
        kvc::XorCrosshair(frozen, at);
        kvc::XorCrosshair(frozen, next);
        const QRegion dirty =
            QRegion(0, at.y(), kDesk.width(), 2) + QRegion(at.x(), 0, 2, kDesk.height());
        surface.render(&target, QPoint(), dirty);
        at = next.x() > 3000 ? QPoint(1000, 1000) : next;
    }
}
BENCHMARK(BM_PointerMoveUpdate)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
