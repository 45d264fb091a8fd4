// Edge effects on a 3840 x 2160 screen-like picture: the drop shadow of the default settings
// (offset 3, blur 3, darkness 7) against ImageMagick blurring the same picture with the same
// radius (`-blur 0x3`), minus the same command that only reads the picture (medians of 5),
// same run.
#include "effects/edge_effects.h"
#include "screen_picture.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

double MedianMs(const std::function<void()>& f) {
    std::vector<double> t;
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer clock;
        clock.start();
        f();
        t.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
}

double ConvertMs(const QStringList& args) {
    return MedianMs([&] {
        QProcess p;
        p.start(QStringLiteral("/usr/bin/convert"), args);
        p.waitForFinished(-1);
    });
}

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const QImage picture = ScreenPicture(3840, 2160);
    kvc::EdgeEffectOptions o;
    o.shadowOffset = 3;
    o.shadowRadius = 3;
    o.shadowDarkness = 7;
    const double ours = MedianMs([&] { (void)kvc::RenderEdgeEffects(picture, o); });
    QTemporaryDir dir;
    const QString in = dir.filePath("in.png");
    picture.save(in);
    const double theirs = ConvertMs({in, "-blur", "0x3", "null:"}) - ConvertMs({in, "null:"});
    std::printf("drop shadow 3840x2160: ours %.1f ms, ImageMagick -blur 0x3 %.1f ms: %.3f\n", ours,
                theirs, ours / theirs);
    return 0;
}
