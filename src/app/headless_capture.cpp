#include "headless_capture.h"

#include "capture/capture_commands.h"

#include "application.h"
#include "language.h"

#include "base/settings/settings_store.h"
#include "base/system_helpers.h"
#include "capture/capture_pipeline.h"
#include "command_run.h"
#include "imaging/image_io.h"
#include "imaging/png_writer.h"
#include "output/dispatch.h"
#include "platform/file_access.h"
#include "platform/local_instance_channel.h"
#include "platform/platform.h"
#include "platform/process.h"

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

#include <cstdio>
#include <functional>

namespace kvc {
namespace {

void Fail(const QString& message) {
    const QByteArray text = (QStringLiteral("korvelant-capture: ") + message + '\n').toLocal8Bit();
    std::fwrite(text.constData(), 1, size_t(text.size()), stderr);
}

TProgramSettings LoadSettingsFor(const CommandLine& cmd, int screenDpi) {
    const SettingsFolders folders = ChooseSettingsFolder(
        QCoreApplication::applicationDirPath(),
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation), cmd.configDir);
    return LoadSettings(folders, screenDpi);
}

// Waits with the event loop running, so that a later start asking meanwhile is answered.
void WaitDelay(double seconds) {
    if (seconds <= 0)
        return;
    QEventLoop wait;
    QTimer::singleShot(int(seconds * 1000), &wait, &QEventLoop::quit);
    wait.exec();
}

// Hands the picture to a detached keeper process and waits until it owns the clipboard. On
// failure the picture stays in a file whose name is reported, so it is never lost.
// The file through which a picture travels to the clipboard keeper: in the user's private
// runtime folder. Empty when there is no such folder.
QString ClipboardHandOverFile() {
    const QString folder = platform::InstanceChannelFolder();
    if (folder.isEmpty())
        return QString();
    return folder + QStringLiteral("/kvc-clipboard-%1.png").arg(QCoreApplication::applicationPid());
}

// Starts the keeper on `file` and waits until it owns the clipboard.
int StartClipboardKeeper(const QString& file) {
    const QString ready = file + QStringLiteral(".ready");
    // The keeper outlives the command: it must not hold the caller's streams open, or a
    // script reading the command's output (out=$(...)) would wait for it.
    QProcess keeper;
    keeper.setProgram(QCoreApplication::applicationFilePath());
    keeper.setArguments({kServeClipboardOption, file});
    keeper.setStandardInputFile(QProcess::nullDevice());
    keeper.setStandardOutputFile(QProcess::nullDevice());
    keeper.setStandardErrorFile(QProcess::nullDevice());
    if (!keeper.startDetached()) {
        Fail(
            QStringLiteral("could not start the clipboard keeper; the picture is in %1").arg(file));
        return 2;
    }
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 15000) {
        if (QFileInfo::exists(ready)) {
            QFile::remove(ready);
            return 0;
        }
        QThread::msleep(10);
    }
    Fail(QStringLiteral("the clipboard did not take the picture; it is in %1").arg(file));
    return 2;
}

int HandToClipboard(const QImage& image) {
    const QString file = ClipboardHandOverFile();
    if (file.isEmpty()) {
        Fail(QStringLiteral("no private folder to pass the picture to the clipboard"));
        return 2;
    }
    const imaging::SaveResult saved = imaging::SaveImageFile(image, file, {90, 0});
    if (!saved.ok) {
        Fail(saved.error);
        return 2;
    }
    return StartClipboardKeeper(file);
}

QString StandaloneBusyText() {
    return QStringLiteral("another Korvelant Capture command is running (process %1); try again "
                          "when it has finished")
        .arg(QCoreApplication::applicationPid());
}

// While a command runs in a process of its own it holds the single-instance lock: a later
// start is answered that a command is running, never left without an answer.
void AnswerLaterStartsBusy(platform::InstanceChannel& channel) {
    channel.listen([](const QString&, platform::InstanceChannel::Responder respond) {
        respond({2, StandaloneBusyText()});
    });
}

} // namespace

int RunHeadlessCapture(int argc, char** argv, const CommandLine& cmd,
                       platform::InstanceChannel& channel,
                       std::optional<UndeliveredCapture>& undelivered) {
    const CaptureMode mode = cmd.captureMode.value_or(CaptureMode::FullScreen);
    if (CaptureCommandOf(mode).picksOnFrozenDesktop)
        return -1; // an overlay: the caller runs it with windows
    const bool toFile = !cmd.outputFile.isEmpty();
    if (toFile && !imaging::CanWriteExtension(imaging::ExtensionOf(cmd.outputFile))) {
        QStringList writable;
        for (const imaging::Codec& c : imaging::Codecs())
            if (c.write)
                writable << c.extensions;
        Fail(QStringLiteral("cannot write files of type \"%1\"; use one of %2")
                 .arg(imaging::ExtensionOf(cmd.outputFile), writable.join(QStringLiteral(", "))));
        return 2;
    }
    QCoreApplication app(argc, argv);
    AnswerLaterStartsBusy(channel);
    std::unique_ptr<platform::Platform> p = platform::CreateNativePlatform();
    if (!p) {
        Fail(QStringLiteral("cannot open the display"));
        return 2;
    }
    if (mode == CaptureMode::ActiveWindow && (!p->windows || !p->windows->tellsGeometry())) {
        Fail(platform::WindowsUnknownText());
        return 2;
    }
    const int screenDpi = p->desktop->screenDpi();
    const TProgramSettings settings = LoadSettingsFor(cmd, screenDpi);

    // Only the clipboard (or a file) is served without a panel; the setting decides when the
    // command names no destination, where anything but the clipboard means the editor.
    const bool toClipboard =
        cmd.destination ? *cmd.destination == 1 : settings.CaptureDestination == 1;
    if (!toFile && !toClipboard)
        return -1; // the caller runs it with windows
    // A caption or an edge effect is added as the panel adds it, as in a running instance.
    if (PostProcessesCaptures(settings))
        return -1;

    WaitDelay(cmd.delaySeconds >= 0 ? cmd.delaySeconds : settings.DelayBeforeCapture);
    std::optional<Capture> capture;
    if (mode == CaptureMode::ActiveWindow)
        capture = CaptureActiveWindowImage(*p, settings);
    if (!capture)
        capture = CaptureFullScreenImage(*p, settings);
    const std::optional<QImage> image =
        capture->taken() ? std::optional<QImage>(capture->picture) : std::nullopt;
    if (!image) {
        Fail(QStringLiteral("the screen could not be read"));
        return 2;
    }

    if (toFile) {
        imaging::SaveOptions options;
        options.jpegQuality = settings.AutoJPEGQuality;
        options.dotsPerInch = GetOutputDPI(settings, screenDpi);
        const imaging::SaveResult saved = imaging::SaveImageFile(*image, cmd.outputFile, options);
        if (!saved.ok) {
            Fail(saved.error + QStringLiteral("; the picture is open in the editor"));
            undelivered = UndeliveredCapture{*image, saved.error};
            return 2;
        }
        // The file is written, synced and in place, and the shared screen memory is already
        // marked for removal: tearing down the toolkit and the display connection would only
        // keep a script waiting (about 7 % of a full-screen capture's time).
        platform::EndProcessNow(0);
    }
    return HandToClipboard(*image);
}

namespace {

// Runs `command` through a capture session without a panel, in an application of this
// process's own.
int WithCommandRun(int argc, char** argv, const CommandLine& cmd,
                   platform::InstanceChannel& channel,
                   const std::function<int(CaptureSession& session)>& command) {
    KvcApplication app(argc, argv, ChooseLanguage(cmd.language, CurrentLocaleVariables()));
    app.setApplicationName(QStringLiteral("korvelant-capture"));
    app.setQuitOnLastWindowClosed(false);
    AnswerLaterStartsBusy(channel);
    std::unique_ptr<platform::Platform> p = platform::CreateNativePlatform();
    if (!p) {
        Fail(QStringLiteral("cannot open the display"));
        return 2;
    }
    if (!platform::OffersEveryService(*p)) {
        Fail(platform::MissingServicesText());
        return 2;
    }
    CommandRun run(*p, cmd.configDir);
    return command(run.session());
}

int RunSessionCommand(CaptureSession& session, const CommandLine& cmd) {
    if (cmd.action == CommandLine::Action::View) {
        if (!QFileInfo(cmd.file).isFile()) {
            Fail(QStringLiteral("no such file: %1").arg(cmd.file));
            return 2;
        }
        if (!session.ViewFile(QFileInfo(cmd.file).absoluteFilePath())) {
            Fail(QStringLiteral("cannot read %1 as a picture").arg(cmd.file));
            return 2;
        }
        return 0;
    }
    if (cmd.action == CommandLine::Action::Open) {
        if (!session.OpenFileInEditor(QFileInfo(cmd.file).absoluteFilePath())) {
            Fail(QStringLiteral("cannot read %1 as a picture").arg(cmd.file));
            return 2;
        }
        return 0;
    }
    int code = 2;
    QString message;
    const auto answer = [&](const platform::InstanceReply& r) {
        code = r.code;
        message = r.message;
    };
    if (cmd.action == CommandLine::Action::Magnifier || cmd.action == CommandLine::Action::Pick) {
        if (cmd.action == CommandLine::Action::Magnifier)
            session.Magnifier(answer);
        else
            session.PickColour(false, answer);
        if (code == 0 && !message.isEmpty())
            std::fprintf(stdout, "%s\n", qPrintable(message));
        else if (code == 2)
            Fail(message);
        return code;
    }
    CaptureRequest request;
    request.destination = cmd.destination;
    request.outputFile = cmd.outputFile;
    // The clipboard of this process ends with it: the picture goes to the keeper instead.
    const bool toClipboard = cmd.outputFile.isEmpty() &&
                             cmd.destination.value_or(session.settings().CaptureDestination) == 1;
    const QString handOver = toClipboard ? ClipboardHandOverFile() : QString();
    if (toClipboard) {
        request.outputFile = handOver;
        if (handOver.isEmpty()) {
            Fail(QStringLiteral("no private folder to pass the picture to the clipboard"));
            return 2;
        }
    }
    request.delaySeconds = cmd.delaySeconds;
    request.respond = [&](const platform::InstanceReply& r) {
        code = r.code;
        message = r.message;
    };
    session.Run(cmd.captureMode.value_or(CaptureMode::FullScreen), std::move(request));
    if (code != 0 && !message.isEmpty())
        Fail(message);
    // A capture that ended early (exit 2) was still written for the clipboard: it goes there.
    if (toClipboard && (code == 0 || QFileInfo::exists(handOver))) {
        const int kept = StartClipboardKeeper(handOver);
        return code != 0 ? code : kept;
    }
    return code;
}

} // namespace

int RunHeadlessWithWindows(int argc, char** argv, const CommandLine& cmd,
                           platform::InstanceChannel& channel) {
    return WithCommandRun(argc, argv, cmd, channel, [&cmd](CaptureSession& session) {
        return RunSessionCommand(session, cmd);
    });
}

int KeepUndeliveredCapture(int argc, char** argv, const CommandLine& cmd,
                           platform::InstanceChannel& channel, const UndeliveredCapture& capture) {
    return WithCommandRun(argc, argv, cmd, channel, [&capture](CaptureSession& session) {
        session.ShowUndeliveredCapture(capture.picture, capture.reason);
        return 2;
    });
}

bool IsClipboardHandOverFile(const QString& path) {
    const QString folder = platform::InstanceChannelFolder();
    if (folder.isEmpty())
        return false;
    const QFileInfo file(path);
    static const QRegularExpression name(QStringLiteral("^kvc-clipboard-[0-9]+\\.png$"));
    return name.match(file.fileName()).hasMatch() &&
           platform::IsRegularFileOfOurs(QFile::encodeName(path).toStdString()) &&
           file.absoluteDir().canonicalPath() == QDir(folder).canonicalPath();
}

int ServeClipboard(int argc, char** argv, const QString& file) {
    if (!IsClipboardHandOverFile(file)) {
        Fail(QStringLiteral("%1 is not a picture this program handed to the clipboard").arg(file));
        return 2;
    }
    // Where the toolkit's clipboard needs a window with the focus, the desktop's own keeper
    // serves the file as it stands (a PNG picture).
    if (std::unique_ptr<platform::ClipboardKeeper> keeper =
            platform::CreateNativeClipboardKeeper()) {
        QFile png(file);
        const QByteArray data = png.open(QIODevice::ReadOnly) ? png.readAll() : QByteArray();
        png.close();
        QFile::remove(file);
        if (data.isEmpty() || !keeper->hold(data, QStringLiteral("image/png")))
            return 2;
        QFile ready(file + QStringLiteral(".ready"));
        if (!ready.open(QIODevice::WriteOnly))
            return 2;
        ready.close();
        keeper->serveUntilReplaced();
        return 0;
    }
    QGuiApplication app(argc, argv);
    const QImage image(file);
    QFile::remove(file);
    if (image.isNull())
        return 2;
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->setImage(image, QClipboard::Clipboard);
    QFile ready(file + QStringLiteral(".ready"));
    if (!ready.open(QIODevice::WriteOnly))
        return 2;
    ready.close();
    // Once another program owns the clipboard our copy is no longer needed.
    QObject::connect(clipboard, &QClipboard::changed, &app, [clipboard, &app](QClipboard::Mode m) {
        if (m == QClipboard::Clipboard && !clipboard->ownsClipboard())
            app.quit();
    });
    return app.exec();
}

} // namespace kvc
