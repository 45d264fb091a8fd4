#include "request_router.h"

#include "command_line.h"

#include "base/texts.h"
#include "panel/main_panel.h"

#include <QFileInfo>
#include <QMessageBox>
#include <QTimer>

namespace kvc {

void RequestRouter::route(const QString& request, platform::InstanceChannel::Responder respond) {
    if (!panel_) {
        respond({0, QString()});
        return;
    }
    const auto command = DecodeCommandRequest(request);
    if (!command) {
        panel_->HandleActivation(request);
        respond({0, QString()});
        return;
    }
    // Run outside the socket's own signal: a command may open modal windows.
    QTimer::singleShot(0, panel_, [panel = panel_, args = *command, respond] {
        if (panel)
            ServeCommand(*panel, args, respond);
        else
            respond({2, QStringLiteral("the program is closing")});
    });
}

void ServeCommand(TMainPanel& panel, const QStringList& arguments,
                  const platform::InstanceChannel::Responder& respond) {
    const ParseResult parsed = ParseCommandLine(arguments);
    if (!parsed.command) {
        respond({2, parsed.error});
        return;
    }
    const CommandLine& cmd = *parsed.command;
    // A command that came while the panel was still starting finds it where it stays: a window
    // shown for the command must not belong to a panel that goes to the tray or the taskbar
    // after it (a window manager takes a minimised window's dialogs out of sight with it).
    panel.FinishStart();
    switch (cmd.action) {
    case CommandLine::Action::Quit:
        respond({0, QString()});
        panel.close(); // as the exit item does
        return;
    case CommandLine::Action::Capture: {
        CaptureRequest request;
        request.destination = cmd.destination;
        request.outputFile = cmd.outputFile;
        request.delaySeconds = cmd.delaySeconds;
        request.respond = respond;
        panel.RunCapture(cmd.captureMode.value_or(CaptureMode::FullScreen), std::move(request));
        return;
    }
    case CommandLine::Action::Magnifier:
        panel.session().Magnifier(respond);
        return;
    case CommandLine::Action::Pick:
        panel.session().PickColour(false, respond);
        return;
    case CommandLine::Action::View:
    case CommandLine::Action::Open: {
        if (panel.busy()) {
            respond({2, texts::BusyMessage()});
            return;
        }
        if (!QFileInfo(cmd.file).isFile()) {
            respond({2, QStringLiteral("no such file: %1").arg(cmd.file)});
            return;
        }
        // The caller is answered once the file has been read: the picture then stays on the
        // screen as long as the user wants.
        const QString path = QFileInfo(cmd.file).absoluteFilePath();
        auto answered = std::make_shared<bool>(false);
        const auto answer = [respond, path, answered](bool loaded) {
            *answered = true;
            if (loaded)
                respond({0, QString()});
            else
                respond({2, QStringLiteral("cannot read %1 as a picture").arg(path)});
        };
        if (cmd.action == CommandLine::Action::View) {
            panel.session().ViewFile(path, answer); // says itself when the file is no picture
        } else if (!panel.session().OpenFileInEditor(path, {}, answer)) {
            QMessageBox::information(panel.canOwnMessages() ? &panel : nullptr,
                                     texts::ProgramTitle(), texts::UnrecognisedFormat());
        }
        if (!*answered)
            respond({2, QStringLiteral("cannot read %1 as a picture").arg(path)});
        return;
    }
    default:
        respond({2, QStringLiteral("this command is not available yet")});
        return;
    }
}

} // namespace kvc
