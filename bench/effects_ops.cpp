// Edge effects on a 3840 x 2160 screen-like picture: the drop shadow of the default settings
// (offset 3, blur 3, darkness 7) against ImageMagick blurring the same picture with the same
// radius (`-blur 0x3`), minus the same command that only reads the picture (run in pairs,
// medians of 9), same run; and the colour adjustments against their ImageMagick counterparts.
#include "effects/adjust.h"
#include "effects/edge_effects.h"
#include "median_time.h"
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

double RunMs(const QStringList& args) {
    QElapsedTimer clock;
    clock.start();
    QProcess p;
    p.start(QStringLiteral("/usr/bin/convert"), args);
    p.waitForFinished(-1);
    return double(clock.nsecsElapsed()) / 1e6;
}

// ImageMagick's time for an operation: the command with it minus the command that only reads
// the picture, run in pairs so that a change of load touches both; the median of 9 pairs.
double ConvertMs(const QString& in, const QStringList& operation) {
    std::vector<double> t;
    for (int i = 0; i < 9; ++i) {
        const double readOnly = RunMs({in, "null:"});
        QStringList args{in};
        args << operation << "null:";
        t.push_back(RunMs(args) - readOnly);
    }
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const QImage picture = ScreenPicture(3840, 2160);
    kvc::EdgeEffectOptions o;
    o.shadowOffset = 3;
    o.shadowRadius = 3;
    o.shadowDarkness = 7;
    const double ours = MedianMs(5, [&] { (void)kvc::RenderEdgeEffects(picture, o); });
    QTemporaryDir dir;
    const QString in = dir.filePath("in.png");
    picture.save(in);
    const double theirs = ConvertMs(in, {"-blur", "0x3"});
    std::printf("drop shadow 3840x2160: ours %.1f ms, ImageMagick -blur 0x3 %.1f ms: %.3f\n", ours,
                theirs, ours / theirs);

    // Colour adjustments and sharpen/blur against the matching ImageMagick operations.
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
    // Each round times ours and the peer's pair back to back; the figure is the median of the
    // rounds' ratios, so a change of the machine's load touches both sides.
    for (const Case& c : cases) {
        std::vector<double> ratios, mine, theirs;
        for (int round = 0; round < 9; ++round) {
            QElapsedTimer clock;
            clock.start();
            (void)kvc::Adjusted(picture, c.kind, c.values);
            mine.push_back(double(clock.nsecsElapsed()) / 1e6);
            const double readOnly = RunMs({in, "null:"});
            QStringList args{in};
            args << c.peer << "null:";
            theirs.push_back(RunMs(args) - readOnly);
            ratios.push_back(mine.back() / theirs.back());
        }
        for (auto* v : {&ratios, &mine, &theirs})
            std::sort(v->begin(), v->end());
        std::printf(
            "%s 3840x2160: ours %.1f ms, ImageMagick %.1f ms (medians): median ratio %.3f\n",
            c.name, mine[4], theirs[4], ratios[4]);
    }
    const QImage hd = ScreenPicture(1920, 1080);
    const double preview = MedianMs(5, [&] {
        (void)kvc::Adjusted(hd, kvc::Adjustment::HSL, {20, 30, 10});
    });
    std::printf("hue/saturation on 1920x1080 (a whole-picture preview): %.1f ms\n", preview);
    return 0;
}
