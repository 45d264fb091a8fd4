#include "program.h"

#include "application.h"
#include "command_line.h"
#include "headless_capture.h"
#include "language.h"
#include "request_router.h"

#include "panel/hint_window.h"
#include "panel/main_panel.h"
#include "platform/file_access.h"
#include "platform/local_instance_channel.h"
#include "platform/platform.h"
#include "platform/process.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QStandardPaths>
#include <QTimer>

#include <cstdio>

namespace kvc {
namespace {

void PrintTo(FILE* stream, const QString& text) {
    if (text.isEmpty())
        return;
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    if (!text.endsWith(QLatin1Char('\n')))
        std::fputc('\n', stream);
    std::fflush(stream);
}

const QString kNotYet = QStringLiteral("this command is not available yet");

// A later start: hand the request to the running instance and report its outcome.
int ForwardToRunningInstance(int argc, char** argv, platform::InstanceChannel& channel,
                             const CommandLine& cmd) {
    QCoreApplication core(argc, argv);
    if (cmd.action == CommandLine::Action::Run) {
        // The running instance shows its panel; a command running in a process of its own
        // says that it is busy.
        const auto reply = channel.send(kActivationText, 10000);
        if (reply && reply->code != 0) {
            PrintTo(stderr, QStringLiteral("korvelant-capture: ") + reply->message);
            return reply->code;
        }
        return 0;
    }
    const auto reply = channel.send(
        EncodeCommandRequest(WithAbsoluteFiles(cmd.rawArguments, QDir::currentPath())), -1);
    if (!reply) {
        PrintTo(stderr, QStringLiteral("korvelant-capture: the running instance did not answer"));
        return 2;
    }
    PrintTo(reply->code == 0 ? stdout : stderr, reply->message);
    return reply->code;
}

// Drops the warning the audio back end prints on machines without a sound server; the program
// is simply silent there.
QtMessageHandler g_previousHandler = nullptr;

void FilterMessages(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (message.startsWith(QLatin1String("PulseAudioService:")))
        return;
    if (g_previousHandler)
        g_previousHandler(type, context, message);
    else
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

// The first instance: the panel and its tray until the panel closes. Returns the exit code of
// the event loop.
int RunFirstInstance(int argc, char** argv, const CommandLine& cmd, const QStringList& arguments,
                     std::unique_ptr<platform::InstanceChannel> channel) {
    KvcApplication app(argc, argv, ChooseLanguage(cmd.language, CurrentLocaleVariables()));
    app.setApplicationName(QStringLiteral("korvelant-capture"));
    // No display name: Qt would append it to every window title.
    app.setQuitOnLastWindowClosed(false);
    InstallHintWindow();

    std::unique_ptr<platform::Platform> native = platform::CreateNativePlatform();
    if (!native) {
        PrintTo(stderr, QStringLiteral("korvelant-capture: cannot open the display"));
        return 2;
    }
    if (!platform::OffersEveryService(*native)) {
        PrintTo(stderr, QStringLiteral("korvelant-capture: ") + platform::MissingServicesText());
        return 2;
    }
    native->instance = std::move(channel);
    static bool terminationRequested = false;
    platform::OnTerminationRequest([] {
        terminationRequested = true;
        // A message of the start (a hotkey taken by another program) or any other modal window
        // is closed first: its own loop would otherwise keep the process alive.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<QDialog*>(w); dialog && dialog->isVisible())
                dialog->reject();
        // Closing the panel saves the settings on the way out.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* panel = qobject_cast<TMainPanel*>(w))
                panel->close();
    });
    platform::SetCurrentPlatform(std::move(native));
    platform::Platform& platform = platform::CurrentPlatform();

    RequestRouter router;
    platform.instance->listen(
        [&router](const QString& request, platform::InstanceChannel::Responder respond) {
            router.route(request, std::move(respond));
        });

    StartOptions options;
    options.arguments = arguments;
    options.configDirOverride = cmd.configDir;
    options.programFolder = QCoreApplication::applicationDirPath();
    options.userConfigHome =
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);

    int exitCode = 0;
    {
        TMainPanel panel(platform, options);
        router.setPanel(&panel);
        if (!panel.startedSilently())
            panel.ShowPanel();
        QObject::connect(&panel, &TMainPanel::closed, &app, &QCoreApplication::quit);
        // A request to end that came while the panel was starting is carried out now.
        if (terminationRequested)
            panel.close();
        else
            exitCode = app.exec();
        router.setPanel(nullptr);
    }
    platform::SetCurrentPlatform(nullptr);
    return exitCode;
}

} // namespace

int RunProgram(int argc, char** argv) {
    g_previousHandler = qInstallMessageHandler(FilterMessages);
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    if (arguments.size() == 2 && arguments[0] == kServeClipboardOption)
        return ServeClipboard(argc, argv, arguments[1]);

    const ParseResult parsed = ParseCommandLine(arguments);
    if (!parsed.command) {
        PrintTo(stderr,
                QStringLiteral("korvelant-capture: %1\n\n%2").arg(parsed.error, UsageText()));
        return 2;
    }
    const CommandLine cmd = *parsed.command;
    if (cmd.action == CommandLine::Action::Help) {
        PrintTo(stdout, UsageText());
        return 0;
    }
    if (cmd.action == CommandLine::Action::Version) {
        PrintTo(stdout, QStringLiteral("korvelant-capture %1").arg(QStringLiteral(KVC_VERSION)));
        return 0;
    }

    platform::IgnoreFileSizeSignal(); // a full disk is an error to report, not the end
    platform::MatchToolkitToBackend();
    const QString channelFolder = platform::InstanceChannelFolder();
    if (channelFolder.isEmpty())
        PrintTo(stderr, QStringLiteral("korvelant-capture: no private folder for the single-"
                                       "instance channel (the runtime folder is unset or not "
                                       "private, and the folders in the temporary folder belong "
                                       "to someone else); a second start will not find this one"));
    std::unique_ptr<platform::InstanceChannel> channel = platform::CreateLocalInstanceChannel(
        channelFolder,
        platform::InstanceChannelName(QString::fromStdString(platform::SessionDisplay())));
    if (!channel->acquire())
        return ForwardToRunningInstance(argc, argv, *channel, cmd);

    if (cmd.action == CommandLine::Action::Quit) {
        PrintTo(stdout, QStringLiteral("Korvelant Capture is not running."));
        return 0;
    }
    if (cmd.action == CommandLine::Action::Capture) {
        std::optional<UndeliveredCapture> undelivered;
        const int code = RunHeadlessCapture(argc, argv, cmd, *channel, undelivered);
        if (undelivered)
            return KeepUndeliveredCapture(argc, argv, cmd, *channel, *undelivered);
        return code >= 0 ? code : RunHeadlessWithWindows(argc, argv, cmd, *channel);
    }
    if (cmd.action == CommandLine::Action::Open || cmd.action == CommandLine::Action::View ||
        cmd.action == CommandLine::Action::Magnifier || cmd.action == CommandLine::Action::Pick)
        return RunHeadlessWithWindows(argc, argv, cmd, *channel);
    if (cmd.action != CommandLine::Action::Run) {
        PrintTo(stderr, QStringLiteral("korvelant-capture: %1").arg(kNotYet));
        return 2;
    }
    return RunFirstInstance(argc, argv, cmd, arguments, std::move(channel));
}

} // namespace kvc
