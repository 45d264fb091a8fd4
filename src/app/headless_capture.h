#pragma once
// A capture command carried out by a process of its own, when no instance runs: no panel and
// no tray; the picture goes to a file, or to the clipboard, which a small background process
// keeps serving until another program takes it over.

#include "command_line.h"

#include "platform/platform.h"

#include <QImage>

#include <optional>

namespace kvc {

// A capture that could not be delivered where the command asked: the picture and the reason.
struct UndeliveredCapture {
    QImage picture;
    QString reason;
};

// The exit code; -1 when the command needs windows (RunHeadlessWithWindows). When the picture
// could not be written, `undelivered` holds it and the caller keeps it (KeepUndeliveredCapture).
int RunHeadlessCapture(int argc, char** argv, const CommandLine& cmd,
                       platform::InstanceChannel& channel,
                       std::optional<UndeliveredCapture>& undelivered);

// A command that needs windows (an overlay, the editor, a dialog, the printer) carried out by a
// capture session without a panel; the process ends with the command.
int RunHeadlessWithWindows(int argc, char** argv, const CommandLine& cmd,
                           platform::InstanceChannel& channel);

// A capture whose file could not be written opens in the editor, as a failed delivery does in
// a running instance, so it is never lost; the process ends when the editor closes, with 2.
int KeepUndeliveredCapture(int argc, char** argv, const CommandLine& cmd,
                           platform::InstanceChannel& channel, const UndeliveredCapture& capture);

// True for a file the program itself made to hand a picture to the clipboard keeper: a regular
// file of this user named "kvc-clipboard-<number>.png" directly in the private runtime folder.
// The keeper deletes the file it serves, so it takes no other.
bool IsClipboardHandOverFile(const QString& path);

// The background clipboard keeper: loads `file`, deletes it, owns the clipboard until another
// program takes it, and signals readiness by creating `file` + ".ready".
int ServeClipboard(int argc, char** argv, const QString& file);

inline const QString kServeClipboardOption = QStringLiteral("--serve-clipboard");

} // namespace kvc
