// Kernels measured with Google Benchmark: PNG encoding of a screen-like picture.
#include "imaging/png_writer.h"

#include <QGuiApplication>
#include <QPainter>
#include <benchmark/benchmark.h>

namespace {

QImage ScreenPicture(int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    QPainter p(&img);
    QLinearGradient g(0, 0, w, h);
    g.setColorAt(0, QColor(20, 60, 110));
    g.setColorAt(1, QColor(200, 170, 120));
    p.fillRect(img.rect(), g);
    p.setPen(Qt::black);
    for (int y = 20; y < h; y += 18)
        for (int x = 0; x < w; x += 400)
            p.drawText(x + 5, y, QStringLiteral("capture the screen exactly %1").arg(y));
    return img;
}

void BM_EncodePng(benchmark::State& state) {
    static const QImage picture = ScreenPicture(3840, 2160);
    const kvc::imaging::PngOptions options{int(state.range(0)), int(state.range(1)), 0};
    for (auto _ : state)
        benchmark::DoNotOptimize(kvc::imaging::EncodePng(picture, options));
}
BENCHMARK(BM_EncodePng)
    ->Args({1, 1})
    ->Args({3, 1})
    ->Args({3, 0})
    ->Args({6, 0})
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
