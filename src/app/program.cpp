#include "program.h"

#include "application.h"
#include "command_line.h"
#include "headless_capture.h"

#include "core/hint_window.h"
#include "core/main_panel.h"
#include "platform/local_instance_channel.h"
#include "platform/platform.h"
#include "platform/process.h"

#include <QCoreApplication>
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
        // The running instance shows its panel; this process ends either way.
        channel.send(kActivationText, 10000);
        return 0;
    }
    const auto reply = channel.send(EncodeCommandRequest(cmd.rawArguments), -1);
    if (!reply) {
        PrintTo(stderr, QStringLiteral("korvelant-capture: the running instance did not answer"));
        return 2;
    }
    PrintTo(reply->code == 0 ? stdout : stderr, reply->message);
    return reply->code;
}

// Carries out a command sent by a later start; `respond` is called once with the outcome.
void ServeCommand(TMainPanel& panel, const QStringList& arguments,
                  const platform::InstanceChannel::Responder& respond) {
    const ParseResult parsed = ParseCommandLine(arguments);
    if (!parsed.command) {
        respond({2, parsed.error});
        return;
    }
    const CommandLine& cmd = *parsed.command;
    switch (cmd.action) {
    case CommandLine::Action::Quit:
        respond({0, QString()});
        panel.close(); // as the exit item does
        return;
    case CommandLine::Action::Capture: {
        static const QStringList modes{"active", "window", "rect", "freehand", "full", "scroll"};
        CaptureRequest request;
        request.destination = cmd.destination;
        request.outputFile = cmd.outputFile;
        request.delaySeconds = cmd.delaySeconds;
        request.respond = respond;
        panel.RunCapture(static_cast<CaptureMode>(modes.indexOf(cmd.captureMode)), false,
                         std::move(request));
        return;
    }
    case CommandLine::Action::Open: {
        if (panel.busy()) {
            respond({2, kBusyMessage});
            return;
        }
        if (!QFileInfo(cmd.file).isFile()) {
            respond({2, QStringLiteral("no such file: %1").arg(cmd.file)});
            return;
        }
        respond({0, QString()});
        if (!panel.OpenFileInEditor(QFileInfo(cmd.file).absoluteFilePath()))
            QMessageBox::information(&panel, kProgramTitle, QStringLiteral("無法識別的格式!"));
        return;
    }
    default:
        respond({2, kNotYet});
        return;
    }
}

} // namespace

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

    std::unique_ptr<platform::InstanceChannel> channel = platform::CreateLocalInstanceChannel(
        platform::InstanceChannelFolder(),
        platform::InstanceChannelName(QString::fromLocal8Bit(qgetenv("DISPLAY"))));
    if (!channel->acquire())
        return ForwardToRunningInstance(argc, argv, *channel, cmd);

    if (cmd.action == CommandLine::Action::Quit) {
        PrintTo(stdout, QStringLiteral("Korvelant Capture is not running."));
        return 0;
    }
    if (cmd.action == CommandLine::Action::Capture) {
        const int code = RunHeadlessCapture(argc, argv, cmd);
        return code >= 0 ? code : RunHeadlessWithPanel(argc, argv, cmd);
    }
    if (cmd.action == CommandLine::Action::Open)
        return RunHeadlessWithPanel(argc, argv, cmd);
    if (cmd.action != CommandLine::Action::Run) {
        PrintTo(stderr, QStringLiteral("korvelant-capture: %1").arg(kNotYet));
        return 2;
    }

    KvcApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("korvelant-capture"));
    // No display name: Qt would append it to every window title.
    app.setQuitOnLastWindowClosed(false);
    InstallHintWindow();

    std::unique_ptr<platform::Platform> native = platform::CreateNativePlatform();
    if (!native) {
        PrintTo(stderr, QStringLiteral("korvelant-capture: cannot open the display"));
        return 2;
    }
    native->instance = std::move(channel);
    platform::OnTerminationRequest([] {
        // Closing the panel saves the settings on the way out.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* panel = qobject_cast<TMainPanel*>(w))
                panel->close();
    });
    platform::SetCurrentPlatform(std::move(native));
    platform::Platform& platform = platform::CurrentPlatform();

    // Requests that arrive before the panel exists are dropped, as the panel would.
    TMainPanel* panelPtr = nullptr;
    platform.instance->listen(
        [&panelPtr](const QString& request, platform::InstanceChannel::Responder respond) {
            if (!panelPtr) {
                respond({0, QString()});
                return;
            }
            if (const auto command = DecodeCommandRequest(request)) {
                // Run outside the socket's own signal: a command may open modal windows.
                QPointer<TMainPanel> panel(panelPtr);
                QTimer::singleShot(0, panelPtr, [panel, args = *command, respond] {
                    if (panel)
                        ServeCommand(*panel, args, respond);
                    else
                        respond({2, QStringLiteral("the program is closing")});
                });
                return;
            }
            panelPtr->HandleActivation(request);
            respond({0, QString()});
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
        panelPtr = &panel;
        if (!panel.startedSilently())
            panel.ShowPanel();
        QObject::connect(&panel, &TMainPanel::closed, &app, &QCoreApplication::quit);
        exitCode = app.exec();
        panelPtr = nullptr;
    }
    platform::SetCurrentPlatform(nullptr);
    Q_UNUSED(exitCode);
    return 0;
}

} // namespace kvc
