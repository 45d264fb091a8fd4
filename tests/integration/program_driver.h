#pragma once
// Helpers for tests that run the real program on a private X server.

#include "base/settings/program_settings.h"
#include "base/settings/settings_store.h"
#include "x_server.h"

#include <QColorSpace>
#include <QDir>
#include <QImage>
#include <QMap>
#include <QProcess>
#include <QRect>
#include <QStringList>

#include <functional>

#include <gtest/gtest.h>

namespace kvc::xtest {

inline const QString kProgram = QStringLiteral(KVC_PROGRAM_PATH);

// Writes the settings file the program on `server` reads at its start.
inline void WriteSettings(const XServer& server, const std::function<void(TProgramSettings&)>& f) {
    TProgramSettings s(96);
    f(s);
    const QString folder = server.configHome() + "/Korvelant/KVC/";
    QDir().mkpath(folder);
    ASSERT_TRUE(SaveSettings(s, SettingsFolders{folder, folder}));
}

// Runs xdotool with `args` as one command chain (no pauses between its steps); true when it
// succeeded.
inline bool XDoTool(const XServer& server, const QStringList& args) {
    QProcess tool;
    tool.setProcessEnvironment(server.environment());
    tool.start(QStringLiteral("xdotool"), args);
    return tool.waitForFinished(10000) && tool.exitStatus() == QProcess::NormalExit &&
           tool.exitCode() == 0;
}

// The picture on the clipboard, as a second X client reads it.
inline QImage ClipboardImage(const XServer& server) {
    QProcess xclip;
    xclip.setProcessEnvironment(server.environment());
    xclip.start(QStringLiteral("xclip"), {"-selection", "clipboard", "-t", "image/png", "-o"});
    if (!xclip.waitForFinished(10000))
        return {};
    return QImage::fromData(xclip.readAllStandardOutput(), "PNG");
}

// The screen rectangle of the visible window titled exactly `title`; empty when none.
inline QRect WindowGeometry(const XServer& server, const QString& title) {
    QProcess find;
    find.setProcessEnvironment(server.environment());
    find.start(QStringLiteral("xdotool"),
               {"search", "--onlyvisible", "--name", QLatin1Char('^') + title + QLatin1Char('$')});
    find.waitForFinished(10000);
    const QString id =
        QString::fromUtf8(find.readAllStandardOutput()).section('\n', 0, 0).trimmed();
    if (id.isEmpty())
        return {};
    QProcess geometry;
    geometry.setProcessEnvironment(server.environment());
    geometry.start(QStringLiteral("xdotool"), {"getwindowgeometry", "--shell", id});
    geometry.waitForFinished(10000);
    QMap<QString, int> v;
    for (const QString& line : QString::fromUtf8(geometry.readAllStandardOutput()).split('\n'))
        v[line.section('=', 0, 0)] = line.section('=', 1).toInt();
    return QRect(v["X"], v["Y"], v["WIDTH"], v["HEIGHT"]);
}

// The screen as another program sees it (ImageMagick's import), in plain RGB32 pixels.
inline QImage ScreenShot(const XServer& server) {
    QProcess grab;
    grab.setProcessEnvironment(server.environment());
    grab.start(QStringLiteral("import"), {"-window", "root", "png:-"});
    if (!grab.waitForFinished(15000))
        return {};
    QImage screen =
        QImage::fromData(grab.readAllStandardOutput(), "PNG").convertToFormat(QImage::Format_RGB32);
    screen.setColorSpace(QColorSpace()); // the tool's file names one; the pixels are the screen's
    return screen;
}

// A program started on `server` and killed, if it still runs, when the object goes.
struct Running {
    QProcess process;
    Running(const XServer& server, const QString& program, const QStringList& args,
            const QStringList& extraEnvironment = {}) {
        QProcessEnvironment env = server.environment();
        for (const QString& e : extraEnvironment)
            env.insert(e.section('=', 0, 0), e.section('=', 1));
        process.setProcessEnvironment(env);
        process.start(program, args);
    }
    ~Running() {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(3000);
        }
    }
};

} // namespace kvc::xtest
