#pragma once
// A text of numbered lines for the tests of text programs, and the check that a picture holds
// each line once, in order. Lines whose lengths run 1..23 over and over: the right end of each
// line's ink tells which line of the cycle it is.

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <map>
#include <unistd.h>
#include <utility>
#include <vector>

namespace kvc::xtest {

inline constexpr int kTextLines = 300, kCycle = 23;

// GTK programs started with `env` take a font of fixed pitch from settings of their own under
// `configHome` (the settings file GTK reads on X11, the desktop settings it reads on Wayland, kept
// in a file), whatever fonts and desktop settings the machine has: the checks below read the
// lines' right ends, which a font with digits of their own widths would move.
inline void UseFixedGtkFont(QProcessEnvironment& env, const QString& configHome) {
    const QByteArray font = "DejaVu Sans Mono 10";
    QDir().mkpath(configHome + "/gtk-3.0");
    QFile gtk(configHome + "/gtk-3.0/settings.ini");
    if (gtk.open(QIODevice::WriteOnly))
        gtk.write("[Settings]\ngtk-font-name=" + font + "\n");
    QDir().mkpath(configHome + "/glib-2.0/settings");
    QFile desktop(configHome + "/glib-2.0/settings/keyfile");
    if (desktop.open(QIODevice::WriteOnly))
        desktop.write("[org/gnome/desktop/interface]\nfont-name='" + font +
                      "'\nmonospace-font-name='" + font + "'\ndocument-font-name='" + font + "'\n");
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome);
    env.insert(QStringLiteral("GSETTINGS_BACKEND"), QStringLiteral("keyfile"));
}

inline QString WriteLines(const QTemporaryDir& dir) {
    QFile text(dir.filePath("lines.txt"));
    text.open(QIODevice::WriteOnly);
    for (int i = 0; i < kTextLines; ++i)
        text.write(QStringLiteral("%1 %2\n")
                       .arg(i, 4, 10, QLatin1Char('0'))
                       .arg(QString(i % kCycle + 1, QLatin1Char('M')))
                       .toUtf8());
    return text.fileName();
}

// zenity's text window titled "GtkText" with the text's lines, started by `zenity` (the path
// of zenity): a GTK program in its ordinary state on the Wayland display of `env`, in the
// fixed-pitch font; `dir` keeps the text and the program's settings.
inline void StartGtkTextWindowOnWayland(QProcess& process, const QString& zenity,
                                        QProcessEnvironment env, const QTemporaryDir& dir) {
    env.insert("GDK_BACKEND", "wayland");
    UseFixedGtkFont(env, dir.path() + "/config");
    process.setProcessEnvironment(env);
    process.start(zenity, {"--text-info", "--title=GtkText", "--width=520", "--height=440",
                           "--filename=" + WriteLines(dir)});
}

// Bands of rows with ink (dark pixels), and how far right each reaches. A row whose only ink is
// one pixel is no text: the text cursor of a focused window, which blinks, draws a line of such
// rows above and below the text beside it.
struct Band {
    int top, rows, right;
};
inline std::vector<Band> InkBands(const QImage& picture) {
    std::vector<Band> bands;
    for (int y = 0; y < picture.height(); ++y) {
        int right = -1, dark = 0;
        for (int x = 8; x < picture.width() - 8; ++x)
            if (qGray(picture.pixel(x, y)) < 110) {
                right = x;
                ++dark;
            }
        if (dark < 2)
            continue;
        if (!bands.empty() && bands.back().top + bands.back().rows == y) {
            ++bands.back().rows;
            bands.back().right = std::max(bands.back().right, right);
        } else {
            bands.push_back({y, 1, right});
        }
    }
    return bands;
}

// Checks that `picture` holds the text's lines once each, in order: 300 bands evenly spaced,
// each reaching as far as its length in the cycle says, and returns how many bands of ink lie
// above and below them (the program's bars, once).
inline std::pair<int, int> ExpectLinesOnce(const QImage& picture) {
    struct KeepOnFailure {
        const QImage& picture;
        bool before = ::testing::Test::HasFailure();
        ~KeepOnFailure() {
            if (!before && ::testing::Test::HasFailure()) {
                const QString kept =
                    QDir::tempPath() + QStringLiteral("/kvc-lines-%1.png").arg(getpid());
                picture.save(kept);
                ADD_FAILURE() << "the picture is kept as " << kept.toStdString();
            }
        }
    } keep{picture};
    const std::vector<Band> bands = InkBands(picture);
    // The first line is the first band that reaches no further than the one after it.
    size_t first = 0;
    while (
        first + kTextLines <= bands.size() &&
        !(bands[first + 1].right > bands[first].right &&
          bands[first + 2].right > bands[first + 1].right &&
          bands[first + 2].top - bands[first + 1].top == bands[first + 1].top - bands[first].top))
        ++first;
    if (first + kTextLines > bands.size()) {
        ADD_FAILURE() << "no run of " << kTextLines << " lines among " << bands.size() << " bands";
        return {-1, -1};
    }
    const int pitch = bands[first + 1].top - bands[first].top;
    std::map<int, int> reach; // place in the cycle -> right end
    for (int i = 0; i < kTextLines; ++i) {
        SCOPED_TRACE(i);
        const Band& b = bands[first + size_t(i)];
        if (i > 0) {
            EXPECT_EQ(b.top - bands[first + size_t(i) - 1].top, pitch);
        }
        EXPECT_EQ(b.right, reach.emplace(i % kCycle, b.right).first->second);
        if (i % kCycle > 0) {
            EXPECT_GT(b.right, bands[first + size_t(i) - 1].right);
        }
    }
    return {int(first), int(bands.size() - first) - kTextLines};
}

} // namespace kvc::xtest
