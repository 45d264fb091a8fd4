#include "app/command_line.h"
#include "app/launcher.h"
#include "platform/file_names.h"
#include "platform/instance_address.h"
#include "platform/instance_client.h"
#include "platform/local_instance_channel.h"
#include "while_serving.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

using namespace kvc;
using namespace kvc::launcher;
using kvc::platform::Frame;
using kvc::platform::Outcome;
using kvc::platform::Reply;
using kvc::platform::SendToRunningInstance;
using kvc::platform::TakeReply;
using kvc::testing_support::WhileServing;

namespace {

std::optional<QStringList> Decoded(const std::string& request) {
    return DecodeCommandRequest(QString::fromStdString(request));
}

} // namespace

TEST(Launcher, RequestsDecodeToTheSameArgumentsInTheInstance) {
    const std::vector<std::string> names = {
        "/tmp/a.png",
        "/tmp/with space/and \"quotes\".png",
        "/tmp/back\\slash\\.jpg",
        "/tmp/line\nbreak\tand\x01control.png",
        "/tmp/截圖 1.png",
        "/tmp/emoji \xF0\x9F\x93\xB7.jpg",
        "",
    };
    for (const std::string& name : names) {
        const std::string arguments[] = {"view", name};
        const auto decoded = Decoded(CommandRequest(arguments, 2));
        ASSERT_TRUE(decoded.has_value()) << name;
        EXPECT_EQ(*decoded, (QStringList{"view", QString::fromStdString(name)})) << name;
    }
}

TEST(Launcher, ForwardsOnlyAFileToViewOrOpen) {
    struct Case {
        std::vector<const char*> argv;
        std::optional<QStringList> forwarded;
    };
    const std::vector<Case> cases = {
        {{"k", "view", "shot.png"}, QStringList{"view", "/home/u/shot.png"}},
        {{"k", "open", "../up/a.jpg"}, QStringList{"open", "/home/u/../up/a.jpg"}},
        {{"k", "view", "/abs/b.jpg"}, QStringList{"view", "/abs/b.jpg"}},
        {{"k", "view", "--help"}, QStringList{"view", "/home/u/--help"}}, // a file, as parsed
        {{"k", "view", ""}, std::nullopt},
        {{"k", "view"}, std::nullopt},
        {{"k", "view", "a.png", "b.png"}, std::nullopt},
        {{"k", "-Silent", "view", "a.png"}, std::nullopt},
        {{"k", "capture", "full"}, std::nullopt},
        {{"k", "--version"}, std::nullopt},
        {{"k"}, std::nullopt},
        {{"k", "view", "bad\xFF.png"}, std::nullopt}, // not UTF-8: the program decides
    };
    for (const Case& c : cases) {
        const auto request = ForwardedFileRequest(int(c.argv.size()), c.argv.data(), "/home/u");
        const std::string shown = c.argv.size() > 1 ? c.argv[1] : "";
        ASSERT_EQ(request.has_value(), c.forwarded.has_value()) << shown;
        if (request) {
            EXPECT_EQ(Decoded(*request), c.forwarded) << shown;
        }
    }
}

TEST(Launcher, AbsolutePaths) {
    struct Case {
        const char* file;
        const char* cwd;
        const char* absolute;
    };
    const Case cases[] = {
        {"a.png", "/home/u", "/home/u/a.png"},
        {"a.png", "/", "/a.png"},
        {"/x/a.png", "/home/u", "/x/a.png"},
        {"sub/a.png", "/home/u/", "/home/u/sub/a.png"},
        {"a.png", "", "a.png"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AbsolutePath(c.file, c.cwd), c.absolute) << c.file << " in " << c.cwd;
}

TEST(Launcher, Utf8Validation) {
    struct Case {
        std::string text;
        bool valid;
    };
    const Case cases[] = {
        {"plain", true},
        {"\xC3\xA9", true},          // é
        {"\xE6\x88\xAA", true},      // 截
        {"\xF0\x9F\x93\xB7", true},  // a four-byte character
        {"\xC3", false},             // cut short
        {"\xE6\x88", false},         // cut short
        {"\xC0\xAF", false},         // overlong '/'
        {"\xE0\x80\xAF", false},     // overlong '/'
        {"\xED\xA0\x80", false},     // a surrogate
        {"\xF4\x90\x80\x80", false}, // past U+10FFFF
        {"\xFF", false},
        {"a\x80", false}, // a continuation byte alone
        {std::string("a\0b", 3), true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsValidUtf8(c.text), c.valid) << c.text;
}

// A file whose name is not UTF-8 is reached through a link of the program's own, named as the
// toolkit shows the name; a valid name is taken as it is.
TEST(FileNames, ANameThatIsNotUtf8GetsALinkTheToolkitCanCarry) {
    EXPECT_EQ(platform::Utf8Lossy("caf\xE9.png"), "caf\xEF\xBF\xBD.png");
    EXPECT_EQ(platform::Utf8Lossy("\xE6\x88\xAA.png"), "\xE6\x88\xAA.png");
    QTemporaryDir runtime, files;
    ASSERT_EQ(::chmod(QFile::encodeName(runtime.path()).constData(), 0700), 0);
    const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
    const std::string folder = QFile::encodeName(files.path()).toStdString();
    const std::string odd = folder + "/caf\xE9.png", alike = folder + "/caf\xE8.png";
    for (const std::string& path : {odd, alike}) {
        FILE* f = std::fopen(path.c_str(), "w"); // by its bytes: the toolkit cannot name it
        ASSERT_NE(f, nullptr);
        std::fclose(f);
    }
    EXPECT_EQ(platform::ReadableAliasFor(folder + "/plain.png"), folder + "/plain.png");
    const std::string alias = platform::ReadableAliasFor(odd);
    ASSERT_FALSE(alias.empty());
    EXPECT_TRUE(platform::IsValidUtf8(alias));
    EXPECT_EQ(alias.substr(alias.rfind('/') + 1), "caf\xEF\xBF\xBD.png");
    char target[4096] = {};
    ASSERT_GT(::readlink(alias.c_str(), target, sizeof target - 1), 0);
    EXPECT_EQ(std::string(target), odd);
    EXPECT_EQ(platform::ReadableAliasFor(odd), alias) << "the same link again";
    EXPECT_NE(platform::ReadableAliasFor(alike), alias) << "a file that looks alike: its own link";
    // Shown alike, the two cannot be told apart in a list of names: neither is chosen.
    EXPECT_EQ(platform::EntryShownAs(folder, "caf\xEF\xBF\xBD.png"), "");
    ASSERT_EQ(::unlink(alike.c_str()), 0);
    EXPECT_EQ(platform::EntryShownAs(folder, "caf\xEF\xBF\xBD.png"), odd);
    qputenv("XDG_RUNTIME_DIR", saved);
}

TEST(Launcher, ReplyFrames) {
    const std::string ok = Frame(std::string("\0\0\0\0", 4) + "done");
    bool bad = false;
    const auto reply = TakeReply(ok, bad);
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(reply->code, 0);
    EXPECT_EQ(reply->message, "done");
    const auto failed = TakeReply(Frame(std::string("\x02\0\0\0", 4) + "no such file"), bad);
    ASSERT_TRUE(failed.has_value());
    EXPECT_EQ(failed->code, 2);
    EXPECT_EQ(failed->message, "no such file");
    // Incomplete: wait for more; impossible lengths: give up.
    EXPECT_FALSE(TakeReply(ok.substr(0, 6), bad).has_value());
    EXPECT_FALSE(bad);
    EXPECT_FALSE(TakeReply(std::string("\xff\xff\xff\x7f", 4), bad).has_value());
    EXPECT_TRUE(bad);
    EXPECT_FALSE(TakeReply(Frame("ab"), bad).has_value());
    EXPECT_TRUE(bad);
}

TEST(Launcher, TalksToTheRunningInstanceOverItsChannel) {
    QTemporaryDir dir;
    const std::string folder = QFile::encodeName(dir.path()).toStdString();
    const std::string name = "VADezavar-launcher";
    const std::string arguments[] = {"view", "/tmp/截圖.png"};
    const std::string request = CommandRequest(arguments, 2);
    Reply reply;
    // No instance: the program is to carry the command out itself.
    EXPECT_EQ(SendToRunningInstance(folder, name, request, reply), Outcome::NoInstance);

    auto instance = platform::CreateLocalInstanceChannel(dir.path(), QString::fromStdString(name));
    ASSERT_TRUE(instance->acquire());
    // The lock is held but nothing listens yet (an instance starting): still the program's.
    EXPECT_EQ(SendToRunningInstance(folder, name, request, reply), Outcome::NoInstance);

    QStringList received;
    ASSERT_TRUE(instance->listen([&](const QString& text, platform::InstanceChannel::Responder r) {
        received << text;
        r({2, QStringLiteral("no such file: 截圖")});
    }));
    const Outcome outcome =
        WhileServing<Outcome>([&] { return SendToRunningInstance(folder, name, request, reply); });
    EXPECT_EQ(outcome, Outcome::Answered);
    EXPECT_EQ(reply.code, 2);
    EXPECT_EQ(reply.message, "no such file: 截圖");
    ASSERT_EQ(received.size(), 1);
    EXPECT_EQ(DecodeCommandRequest(received.first()),
              (QStringList{"view", QStringLiteral("/tmp/截圖.png")}));
}

TEST(InstanceAddress, FolderIsPrivateAndOurs) {
    QTemporaryDir dir;
    const std::string base = QFile::encodeName(dir.path()).toStdString();
    const std::string runtime = base + "/run";
    ASSERT_EQ(::mkdir(runtime.c_str(), 0700), 0);
    EXPECT_EQ(platform::InstanceFolderFor(runtime, "", base, ::getuid()), runtime);

    // A runtime folder others may enter is not used: a private one under the temporary folder.
    ASSERT_EQ(::chmod(runtime.c_str(), 0755), 0);
    const std::string fallback = base + "/korvelant-" + std::to_string(::getuid());
    EXPECT_EQ(platform::InstanceFolderFor(runtime, "", base + "//", ::getuid()), fallback);
    struct stat st {};
    ASSERT_EQ(::stat(fallback.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // A fallback open to others, or made first by another user, is passed over for the next
    // name, the same for every start; with every name taken there is no folder at all.
    ASSERT_EQ(::chmod(fallback.c_str(), 0777), 0);
    EXPECT_EQ(platform::InstanceFolderFor("", "", base, ::getuid()), fallback + ".1");
    EXPECT_EQ(platform::InstanceFolderFor("", "", base, ::getuid()), fallback + ".1");
    if (::getuid() == 0) {
        ASSERT_EQ(::chmod(fallback.c_str(), 0700), 0);
        ASSERT_EQ(::chown(fallback.c_str(), 65534, 65534), 0);
        EXPECT_EQ(platform::InstanceFolderFor("", "", base, ::getuid()), fallback + ".1");
    }
    for (int n = 1; n < platform::kInstanceFolderAttempts; ++n) {
        const std::string taken = fallback + '.' + std::to_string(n);
        ::mkdir(taken.c_str(), 0700);
        ASSERT_EQ(::chmod(taken.c_str(), 0777), 0);
    }
    EXPECT_EQ(platform::InstanceFolderFor("", "", base, ::getuid()), "");
    // Without a runtime folder the user's home holds it, where no one else makes names: every
    // name under the temporary folder taken by others changes nothing.
    const std::string home = base + "/home";
    ASSERT_EQ(::mkdir(home.c_str(), 0755), 0);
    const std::string inHome = home + "/.cache/korvelant-capture";
    EXPECT_EQ(platform::InstanceFolderFor("", home + "/", base, ::getuid()), inHome);
    ASSERT_EQ(::stat(inHome.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // A home too deep for a socket's name leaves it to the temporary folder.
    EXPECT_EQ(platform::InstanceFolderFor("", home + "/" + std::string(80, 'd'), base, ::getuid()),
              "");

    EXPECT_EQ(platform::InstanceChannelNameFor(":0.0/évil", 1000), "VADezavar-1000-_0.0___vil");
}

TEST(CommandLine, ForwardedFilesAreMadeAbsoluteAgainstTheCallersFolder) {
    struct Case {
        QStringList in;
        QStringList out;
    };
    const std::vector<Case> cases = {
        {{"capture", "full", "--output", "a.png"}, {"capture", "full", "--output", "/w/a.png"}},
        {{"view", "sub/b.jpg"}, {"view", "/w/sub/b.jpg"}},
        {{"open", "/abs/c.png"}, {"open", "/abs/c.png"}},
        {{"-Silent", "--config-dir", "cfg"}, {"-Silent", "--config-dir", "/w/cfg"}},
        {{"capture", "rect", "--dest", "view"}, {"capture", "rect", "--dest", "view"}},
        {{"capture", "full", "--delay", "2", "--output", ""},
         {"capture", "full", "--delay", "2", "--output", ""}},
        {{"view"}, {"view"}},
        {{"--quit"}, {"--quit"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WithAbsoluteFiles(c.in, "/w"), c.out) << c.in.join(' ').toStdString();
}
