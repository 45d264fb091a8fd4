/*
 * Parses the program's arguments into a CommandLine and packs them for an instance that is already
 * running. ParseCommandLine walks the list once, allows at most one action and takes each option's
 * value from the argument after it, then checks that the capture-only options came with the
 * capture command. WithAbsoluteFiles resolves file values against the caller's folder before
 * EncodeCommandRequest turns the list into a prefixed JSON array. DecodeCommandRequest undoes this
 * on the receiving side.
 */
#include "command_line.h"
#include "language.h"

#include "capture/capture_commands.h"
#include "output/dispatch.h"
#include "panel/panel_rules.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>

namespace kvc {
namespace {

// Both sides must use this exact prefix, trailing space included; the decoder skips exactly its
// length before reading JSON.
const QString kCommandPrefix = QStringLiteral("Command ");

ParseResult Fail(const QString& message) {
    return ParseResult{std::nullopt, message};
}

} // namespace

ParseResult ParseCommandLine(const QStringList& arguments) {
    // rawArguments keeps the list exactly as given, including a leading -Silent.
    CommandLine cmd;
    cmd.rawArguments = arguments;
    QStringList args = arguments;
    // The silent flag is only recognised as the first argument; it is removed so the loop below
    // does not reject it as unknown.
    if (IsSilentStartArgument(args)) {
        cmd.silent = true;
        args.removeFirst();
    }
    bool haveAction = false;
    // A second action makes setAction return false, so "capture full --quit" fails instead of the
    // later action winning.
    auto setAction = [&](CommandLine::Action a) {
        if (haveAction)
            return false;
        haveAction = true;
        cmd.action = a;
        return true;
    };
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        // Takes the next argument whatever it looks like, so "--output --help" names a file called
        // "--help". Advancing i keeps the loop from reading the value again. At the end of the
        // list it returns nothing and leaves i alone.
        auto value = [&](const QString& option) -> std::optional<QString> {
            if (i + 1 >= args.size())
                return std::nullopt;
            Q_UNUSED(option);
            return args[++i];
        };
        if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            if (!setAction(CommandLine::Action::Help))
                return Fail(QStringLiteral("--help cannot be combined with another command"));
        } else if (a == QLatin1String("--version")) {
            if (!setAction(CommandLine::Action::Version))
                return Fail(QStringLiteral("--version cannot be combined with another command"));
        } else if (a == QLatin1String("--quit")) {
            if (!setAction(CommandLine::Action::Quit))
                return Fail(QStringLiteral("--quit cannot be combined with another command"));
        } else if (a == QLatin1String("--config-dir")) {
            // A repeated option is not an error: its last value wins.
            const auto v = value(a);
            if (!v || v->isEmpty())
                return Fail(QStringLiteral("--config-dir needs a folder"));
            cmd.configDir = *v;
        } else if (a == QLatin1String("--lang")) {
            const auto v = value(a);
            if (!v || !kLanguages.contains(*v))
                return Fail(QStringLiteral("--lang must be one of: %1")
                                .arg(kLanguages.join(QLatin1String(", "))));
            cmd.language = *v;
        } else if (a == QLatin1String("--delay")) {
            const auto v = value(a);
            bool ok = false;
            // A missing value leaves ok false, so the check below fails.
            const double d = v ? v->toDouble(&ok) : 0;
            // Written so that "nan" fails too: it is neither below 0 nor above 600.
            if (!ok || !(d >= 0 && d <= 600))
                return Fail(QStringLiteral("--delay needs a number of seconds from 0 to 600"));
            cmd.delaySeconds = d;
        } else if (a == QLatin1String("--dest")) {
            const auto v = value(a);
            const std::optional<int> destination = v ? DestinationNamed(*v) : std::nullopt;
            if (!destination)
                return Fail(QStringLiteral("--dest must be one of: %1")
                                .arg(DestinationNames().join(QLatin1String(", "))));
            // DestinationNamed gives the destination's index, which is stored as it is.
            cmd.destination = destination;
        } else if (a == QLatin1String("--output")) {
            const auto v = value(a);
            if (!v || v->isEmpty())
                return Fail(QStringLiteral("--output needs a file name"));
            cmd.outputFile = *v;
        } else if (a == QLatin1String("capture")) {
            if (!setAction(CommandLine::Action::Capture))
                return Fail(QStringLiteral("only one command can be given"));
            // The mode is the word right after the command, as in "capture rect"; a missing or
            // unknown word fails with the list of modes.
            const auto v = value(a);
            const std::optional<CaptureMode> mode = v ? CaptureModeNamed(*v) : std::nullopt;
            if (!mode)
                return Fail(QStringLiteral("capture needs a mode: %1")
                                .arg(CaptureModeNames().join(QLatin1Char('|'))));
            cmd.captureMode = mode;
        } else if (a == QLatin1String("magnifier") || a == QLatin1String("pick")) {
            // Neither screen tool takes a value.
            if (!setAction(a == QLatin1String("pick") ? CommandLine::Action::Pick
                                                      : CommandLine::Action::Magnifier))
                return Fail(QStringLiteral("only one command can be given"));
        } else if (a == QLatin1String("open") || a == QLatin1String("view")) {
            if (!setAction(a == QLatin1String("open") ? CommandLine::Action::Open
                                                      : CommandLine::Action::View))
                return Fail(QStringLiteral("only one command can be given"));
            const auto v = value(a);
            if (!v || v->isEmpty())
                return Fail(QStringLiteral("%1 needs a file").arg(a));
            cmd.file = *v;
        } else {
            // Anything unrecognised is rejected, bare file names included, since only open and
            // view take a file.
            return Fail(QStringLiteral("unknown argument: %1").arg(a));
        }
    }
    // delaySeconds defaults to -1, so "--delay 0" still counts as given and is refused outside the
    // capture command.
    const bool captureOptions =
        cmd.delaySeconds >= 0 || cmd.destination || !cmd.outputFile.isEmpty();
    if (captureOptions && cmd.action != CommandLine::Action::Capture)
        return Fail(QStringLiteral("--delay, --dest and --output belong to the capture command"));
    // Only one target is accepted: a file named by --output, or a destination.
    if (!cmd.outputFile.isEmpty() && cmd.destination)
        return Fail(QStringLiteral("--output and --dest cannot be combined"));
    return ParseResult{cmd, QString()};
}

QString UsageText() {
    return QStringLiteral(
        "Usage:\n"
        "  korvelant-capture [-Silent] [--config-dir DIR] [--lang zh_TW|zh_CN|en]\n"
        "  korvelant-capture capture active|window|rect|freehand|full|scroll\n"
        "                    [--delay SECONDS] [--dest editor|clipboard|saveas|auto|printer]\n"
        "                    [--output FILE]\n"
        "  korvelant-capture magnifier | pick\n"
        "  korvelant-capture open FILE | view FILE | --quit | --help | --version\n"
        "\n"
        "  -Silent           start hidden in the tray\n"
        "  --config-dir DIR  keep the settings in DIR\n"
        "  --lang LANGUAGE   speak zh_TW, zh_CN or en instead of the desktop's language\n"
        "  --quit            close the running instance, saving its settings\n"
        "  magnifier         the screen magnifier (hold the left button; any key ends it)\n"
        "  pick              pick a colour on the screen and print it:\n"
        "                    RGB=R,G,B Dec=DECIMAL Hex=RRGGBB\n"
        "\n"
        "Exit codes: 0 done, 1 cancelled by the user, 2 failed.\n");
}

// Only the value after a file option is rewritten, and empty values stay empty so the parser still
// reports them. Stopping at the next-to-last item leaves a trailing option without a value
// untouched.
QStringList WithAbsoluteFiles(const QStringList& arguments, const QString& folder) {
    static const QStringList kFileOptions{QStringLiteral("--output"), QStringLiteral("open"),
                                          QStringLiteral("view"), QStringLiteral("--config-dir")};
    static const QStringList kOtherOptions{QStringLiteral("--delay"), QStringLiteral("--dest"),
                                           QStringLiteral("capture")};
    QStringList out = arguments;
    const QDir base(folder);
    for (qsizetype i = 0; i + 1 < out.size(); ++i) {
        if (kFileOptions.contains(out[i])) {
            ++i;
            if (!out[i].isEmpty())
                out[i] = base.absoluteFilePath(out[i]);
        } else if (kOtherOptions.contains(out[i])) {
            // Skipping the value keeps a word such as "open" from being taken for a file option
            // when it stands as another option's value.
            ++i; // a value, never a command
        }
    }
    return out;
}

// Compact JSON keeps the request on one line; for example, capture full becomes Command
// ["capture","full"].
QString EncodeCommandRequest(const QStringList& arguments) {
    return kCommandPrefix +
           QString::fromUtf8(
               QJsonDocument(QJsonArray::fromStringList(arguments)).toJson(QJsonDocument::Compact));
}

// Returns nothing when the prefix is missing, the JSON does not parse, the document is not an
// array, or any element is not a string; an empty array gives an empty list.
std::optional<QStringList> DecodeCommandRequest(const QString& request) {
    if (!request.startsWith(kCommandPrefix))
        return std::nullopt;
    QJsonParseError error{};
    const QJsonDocument doc =
        QJsonDocument::fromJson(request.mid(kCommandPrefix.size()).toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray())
        return std::nullopt;
    QStringList out;
    for (const QJsonValue& v : doc.array()) {
        if (!v.isString())
            return std::nullopt;
        out << v.toString();
    }
    return out;
}

} // namespace kvc
