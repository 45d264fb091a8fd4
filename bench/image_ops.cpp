// Image operations of the editor against ImageMagick, measured in the same run on the same
// 3840 x 2160 screen-like picture (medians of 7): Lanczos-3 downscale to 1920 x 1080, and
// quantisation to 256 colours written as GIF; and rotation and flips against a plain copy of
// the picture's memory. ImageMagick's time is its command minus the same command that only
// reads the picture (process start and PNG decoding are not part of the operation). The turns
// and flips are compared with copying the picture into freshly allocated memory, round by round.
#include "imaging/image_io.h"
#include "imaging/ops.h"
#include "imaging/resize.h"
#include "median_time.h"
#include "screen_picture.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace {

double ConvertMs(const QStringList& args) {
    return MedianMs(7, [&] {
        QProcess p;
        p.start(QStringLiteral("/usr/bin/convert"), args);
        p.waitForFinished(-1);
    });
}

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    using namespace kvc::imaging;
    const QImage picture = ScreenPicture(3840, 2160);
    QTemporaryDir dir;
    const QString in = dir.filePath("in.png");
    picture.save(in);

    const double readOnly = ConvertMs({in, "null:"});
    const double ours = MedianMs(7, [&] { (void)ResizeLanczos3(picture, QSize(1920, 1080)); });
    const double theirs =
        ConvertMs({in, "-filter", "Lanczos", "-resize", "50%", "null:"}) - readOnly;
    std::printf("Lanczos-3 3840x2160 -> 1920x1080: ours %.1f ms, ImageMagick %.1f ms: %.3f\n", ours,
                theirs, ours / theirs);

    const double gifOurs = MedianMs(7, [&] {
        SaveOptions o;
        (void)EncodeImage(picture, QStringLiteral(".gif"), o);
    });
    const double gifTheirs = ConvertMs({in, "-colors", "256", dir.filePath("out.gif")}) - readOnly;
    std::printf("256 colours to GIF: ours %.1f ms, ImageMagick %.1f ms: %.3f\n", gifOurs, gifTheirs,
                gifOurs / gifTheirs);

    // The peer: a copy into freshly allocated memory, as the operations also write a new picture.
    // Each round times the copy and the operation back to back and keeps their ratio, so a change
    // in the machine's load between rounds touches both sides alike; the figure is the median
    // ratio of 25 rounds.
    const size_t bytes = size_t(picture.sizeInBytes());
    const auto copyMs = [&] {
        QElapsedTimer clock;
        clock.start();
        std::unique_ptr<uchar[]> copy(new uchar[bytes]);
        std::memcpy(copy.get(), picture.constBits(), bytes);
        volatile uchar sink = copy[bytes / 2];
        (void)sink;
        return double(clock.nsecsElapsed()) / 1e6;
    };
    for (const auto& [name, op] : std::vector<std::pair<const char*, QImage (*)(const QImage&)>>{
             {"rotate right", RotateRight},
             {"rotate left", RotateLeft},
             {"flip horizontally", FlipHorizontally},
             {"flip vertically", FlipVertically}}) {
        std::vector<double> ratios, opTimes, copyTimes;
        for (int round = 0; round < 25; ++round) {
            const double copy = copyMs();
            const double t = MedianMs(1, [&] { (void)op(picture); });
            ratios.push_back(t / copy);
            opTimes.push_back(t);
            copyTimes.push_back(copy);
        }
        for (auto* v : {&ratios, &opTimes, &copyTimes})
            std::sort(v->begin(), v->end());
        std::printf("%s: %.2f ms, plain copy %.2f ms (medians): median ratio %.2f\n", name,
                    opTimes[12], copyTimes[12], ratios[12]);
    }
    return 0;
}
