#pragma once
// A capture command carried out by a process of its own, when no instance runs: no panel and
// no tray; the picture goes to a file, or to the clipboard, which a small background process
// keeps serving until another program takes it over.

#include "command_line.h"

namespace kvc {

int RunHeadlessCapture(int argc, char** argv, const CommandLine& cmd);

// A command that needs windows (the editor, a dialog, the printer) carried out by a panel that
// is never shown; the process ends with the command.
int RunHeadlessWithPanel(int argc, char** argv, const CommandLine& cmd);

// The background clipboard keeper: loads `file`, deletes it, owns the clipboard until another
// program takes it, and signals readiness by creating `file` + ".ready".
int ServeClipboard(int argc, char** argv, const QString& file);

inline const QString kServeClipboardOption = QStringLiteral("--serve-clipboard");

} // namespace kvc
