#pragma once
// The command line of the program, parsed without touching the display.

#include "capture/capture_pipeline.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace kvc {

struct CommandLine {
    enum class Action { Run, Capture, Open, View, Quit, Help, Version, Magnifier, Pick };
    Action action = Action::Run;
    bool silent = false;                    // "-Silent" in any letter case as the first argument
    QString configDir;                      // --config-dir DIR
    QString language;                       // --lang zh_TW|zh_CN|en; empty: the desktop's
    std::optional<CaptureMode> captureMode; // capture active|window|rect|freehand|full|scroll
    double delaySeconds = -1;               // --delay; < 0 when not given
    std::optional<int> destination; // --dest editor|clipboard|...|printer; none: the setting
    QString outputFile;             // --output FILE
    QString file;                   // open|view FILE
    QStringList rawArguments;       // everything after the program name
};

struct ParseResult {
    std::optional<CommandLine> command;
    QString error; // set when command is empty
};

ParseResult ParseCommandLine(const QStringList& arguments);
QString UsageText();

// Requests a later start sends to the running instance. The activation text stays exactly
// "Show Me"; a command travels as "Command " followed by its arguments as a JSON array.
// The arguments with the files they name made absolute against `folder`, the caller's working
// folder: a running instance has a working folder of its own.
QStringList WithAbsoluteFiles(const QStringList& arguments, const QString& folder);

QString EncodeCommandRequest(const QStringList& arguments);
std::optional<QStringList> DecodeCommandRequest(const QString& request);

} // namespace kvc
