/*
 * Checks the command-line parser against accepted and rejected argument lists, the encoding of a
 * forwarded command request, and the toolkit's translations. On failure, each table row prints its
 * arguments, and the parser's error where there is one.
 */
#include "app/application.h"
#include "app/command_line.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QMessageBox>
#include <gtest/gtest.h>

using namespace kvc;
using Action = CommandLine::Action;

// Each row gives the expected action and silent flag; -Silent is matched regardless of case and
// may be followed by other options.
TEST(CommandLine, ParsesEveryForm) {
    struct Case {
        QStringList args;
        Action action;
        bool silent;
    };
    const std::vector<Case> cases = {
        {{}, Action::Run, false},
        {{"-Silent"}, Action::Run, true},
        {{"-SILENT"}, Action::Run, true},
        {{"-silent", "--config-dir", "/tmp/x"}, Action::Run, true},
        {{"--help"}, Action::Help, false},
        {{"--version"}, Action::Version, false},
        {{"--quit"}, Action::Quit, false},
        {{"capture", "full"}, Action::Capture, false},
        {{"capture", "rect", "--delay", "2.5", "--dest", "clipboard"}, Action::Capture, false},
        {{"capture", "active", "--output", "/tmp/a.png"}, Action::Capture, false},
        {{"open", "/tmp/a b.png"}, Action::Open, false},
        {{"view", "x.jpg"}, Action::View, false},
    };
    for (const Case& c : cases) {
        const ParseResult r = ParseCommandLine(c.args);
        ASSERT_TRUE(r.command.has_value())
            << c.args.join(' ').toStdString() << ": " << r.error.toStdString();
        EXPECT_EQ(r.command->action, c.action) << c.args.join(' ').toStdString();
        EXPECT_EQ(r.command->silent, c.silent) << c.args.join(' ').toStdString();
    }
    // Parsed values are checked separately: rect gives Rectangle, the delay gives 3.0, and --dest
    // auto gives destination 3.
    const auto cap = ParseCommandLine({"capture", "rect", "--delay", "3", "--dest", "auto"});
    EXPECT_EQ(cap.command->captureMode, CaptureMode::Rectangle);
    EXPECT_EQ(cap.command->delaySeconds, 3.0);
    EXPECT_EQ(cap.command->destination, 3) << "auto";
    EXPECT_EQ(ParseCommandLine({"--config-dir", "/c"}).command->configDir, "/c");
}

// Every row must yield no command and a non-empty error.
TEST(CommandLine, RejectsWhatItCannotDo) {
    // These rows cover an unknown option, missing values, delays out of range or not numbers (-1,
    // 601, soon, nan, inf), an unknown destination, --output with a destination, an option without
    // a command, and two actions at once.
    const std::vector<QStringList> bad = {
        {"--silent-ish"},
        {"Show", "Me"},
        {"--config-dir"},
        {"capture"},
        {"capture", "everything"},
        {"capture", "full", "--delay", "-1"},
        {"capture", "full", "--delay", "601"},
        {"capture", "full", "--delay", "soon"},
        {"capture", "full", "--delay", "nan"},
        {"capture", "full", "--delay", "inf"},
        {"capture", "full", "--dest", "cloud"},
        {"capture", "full", "--dest", "editor", "--output", "a.png"},
        {"--delay", "3"},
        {"open"},
        {"open", "a", "view", "b"},
        {"--quit", "--help"},
        {"--config-dir", "/x", "-Silent"}, // -Silent counts only as the first argument
    };
    for (const QStringList& args : bad) {
        const ParseResult r = ParseCommandLine(args);
        EXPECT_FALSE(r.command.has_value()) << args.join(' ').toStdString();
        EXPECT_FALSE(r.error.isEmpty()) << args.join(' ').toStdString();
    }
}

// A request with non-ASCII characters, a space and quotes must survive a round trip and differ
// from the plain activation message; an object, a number array or a cut-off array after the
// Command prefix must not decode.
TEST(CommandLine, RequestsRoundTripAndNeverLookLikeActivation) {
    const QStringList args{"open", "/tmp/截圖 \"1\".png", "--x"};
    const QString request = EncodeCommandRequest(args);
    EXPECT_NE(request, "Show Me");
    EXPECT_EQ(DecodeCommandRequest(request), args);
    EXPECT_FALSE(DecodeCommandRequest("Show Me").has_value());
    EXPECT_FALSE(DecodeCommandRequest("Command {\"a\":1}").has_value());
    EXPECT_FALSE(DecodeCommandRequest("Command [1,2]").has_value());
    EXPECT_FALSE(DecodeCommandRequest("Command [").has_value());
}

// Installing the translations must succeed, and the Yes and No buttons of a toolkit message box
// must then show the expected translated texts.
TEST(Application, TheToolkitsOwnButtonsSpeakTheProgramsLanguage) {
    ASSERT_TRUE(InstallToolkitTranslations(*QCoreApplication::instance()))
        << "the toolkit's translations are not installed";
    QMessageBox box(QMessageBox::Question, "t", "q", QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(box.button(QMessageBox::Yes)->text(), QString::fromUtf8("是(&Y)"));
    EXPECT_EQ(box.button(QMessageBox::No)->text(), QString::fromUtf8("否(&N)"));
}
