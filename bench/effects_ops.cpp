// Edge effects on a 3840 x 2160 screen-like picture: the drop shadow of the default settings
// (offset 3, blur 3, darkness 7) against ImageMagick blurring the same picture with the same
// radius (`-blur 0x3`), minus the same command that only reads the picture (medians of 5),
// same run.
#include "effects/adjust.h"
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

    // Colour adjustments and sharpen/blur against the matching ImageMagick operations.
    const double readOnly = ConvertMs({in, "null:"});
    struct Case {
        const char* name;
        kvc::Adjustment kind;
        kvc::AdjustValues values;
        QStringList peer;
    };
    const std::vector<Case> cases = {
        {"brightness/contrast",
         kvc::Adjustment::BCG,
         {20, 30, 100},
         {"-brightness-contrast", "20x30"}},
        {"hue/saturation", kvc::Adjustment::HSL, {20, 30, 0}, {"-modulate", "100,130,120"}},
        {"sharpen at 10", kvc::Adjustment::SharpenBlur, {10, 0, 0}, {"-sharpen", "0x1"}},
        {"blur at 10", kvc::Adjustment::SharpenBlur, {-10, 0, 0}, {"-blur", "0x10"}},
    };
    for (const Case& c : cases) {
        const double mine = MedianMs([&] { (void)kvc::Adjusted(picture, c.kind, c.values); });
        QStringList args{in};
        args << c.peer << "null:";
        const double peer = ConvertMs(args) - readOnly;
        std::printf("%s 3840x2160: ours %.1f ms, ImageMagick %.1f ms: %.3f\n", c.name, mine, peer,
                    mine / peer);
    }
    const QImage hd = ScreenPicture(1920, 1080);
    const double preview = MedianMs([&] {
        (void)kvc::Adjusted(hd, kvc::Adjustment::HSL, {20, 30, 10});
    });
    std::printf("hue/saturation on 1920x1080 (a whole-picture preview): %.1f ms\n", preview);
    return 0;
}
