/*
 * Tests the single-instance channel that a local socket carries between starts of the program. The
 * first channel to acquire the lock for a folder and name holds it, and a later one with the same
 * pair fails to acquire and sends text instead. The holder must call listen before any send can
 * succeed, and each message reaches its handler with a Responder that returns a code and a message
 * to the sender. Sends block, so they run on a client thread through WhileServing while this
 * thread serves the listener's events.
 */
#include "platform/local_instance_channel.h"
#include "while_serving.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QtEndian>
#include <gtest/gtest.h>

using namespace kvc::platform;

using kvc::testing_support::WhileServing;

TEST(LocalInstanceChannel, FirstHoldsTheLockAndServesLaterStarts) {
    QTemporaryDir dir;
    auto first = CreateLocalInstanceChannel(dir.path(), "VADezavar-test");
    auto second = CreateLocalInstanceChannel(dir.path(), "VADezavar-test");
    ASSERT_TRUE(first->acquire());
    EXPECT_FALSE(second->acquire());

    // Not listening yet: the later start finds nobody and gives up at once.
    EXPECT_FALSE(second->send("Show Me", 1000).has_value());

    QStringList received;
    // The handler keeps each text in order and answers 0 only for "Show Me", otherwise 2, so the
    // code shows which text arrived.
    ASSERT_TRUE(first->listen([&](const QString& text, InstanceChannel::Responder respond) {
        received << text;
        respond({text == "Show Me" ? 0 : 2, "echo " + text});
    }));
    // send blocks while the listener lives on this thread's event loop, so without WhileServing it
    // would get no answer within its 5000 ms.
    const auto reply =
        WhileServing<std::optional<InstanceReply>>([&] { return second->send("Show Me", 5000); });
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(reply->code, 0);
    EXPECT_EQ(reply->message, "echo Show Me");

    // Non-ASCII text in a command-like string checks that the text arrives unchanged; it is not
    // "Show Me", so the answer is 2.
    const QString unicode = QStringLiteral("Command [\"open\",\"/tmp/截圖 1.png\"]");
    const auto second_reply =
        WhileServing<std::optional<InstanceReply>>([&] { return second->send(unicode, 5000); });
    ASSERT_TRUE(second_reply.has_value());
    EXPECT_EQ(second_reply->code, 2);
    EXPECT_EQ(received, (QStringList{"Show Me", unicode}));

    // When the first process ends its lock is gone, and a stale socket does not stop the next.
    first.reset();
    auto third = CreateLocalInstanceChannel(dir.path(), "VADezavar-test");
    EXPECT_TRUE(third->acquire());
    EXPECT_TRUE(third->listen([](const QString&, InstanceChannel::Responder r) { r({}); }));
}

TEST(LocalInstanceChannel, RefusesOversizedFrames) {
    QTemporaryDir dir;
    auto server = CreateLocalInstanceChannel(dir.path(), "VADezavar-big");
    ASSERT_TRUE(server->acquire());
    int calls = 0;
    ASSERT_TRUE(server->listen([&](const QString&, InstanceChannel::Responder r) {
        ++calls;
        r({});
    }));
    const bool closed = WhileServing<bool>([&] {
        QLocalSocket s;
        // The test connects to the socket path itself, the folder plus the name plus ".sock", so
        // that it can write a raw frame.
        s.connectToServer(dir.path() + "/VADezavar-big.sock");
        if (!s.waitForConnected(2000))
            return false;
        QByteArray header(4, '\0');
        // The 4-byte little-endian length claims one byte more than kMaxInstanceFrame, and only 64
        // bytes follow. The server must drop the connection on the header alone and never call the
        // handler.
        qToLittleEndian<quint32>(quint32(kMaxInstanceFrame + 1), header.data());
        s.write(header + QByteArray(64, 'x'));
        s.waitForBytesWritten(2000);
        s.waitForDisconnected(3000);
        return s.state() == QLocalSocket::UnconnectedState;
    });
    EXPECT_TRUE(closed);
    EXPECT_EQ(calls, 0);
}

TEST(LocalInstanceChannel, NameAndFolder) {
    // A display string with a slash must still give a name with the fixed prefix and no '/'.
    // Different displays must give different names.
    const QString name = InstanceChannelName(":0.0/evil");
    EXPECT_TRUE(name.startsWith("VADezavar-"));
    EXPECT_FALSE(name.contains('/'));
    EXPECT_NE(InstanceChannelName(":0"), InstanceChannelName(":1"));
    const QString folder = InstanceChannelFolder();
    ASSERT_FALSE(folder.isEmpty());
    // The folder must grant no read or write to group or others.
    EXPECT_EQ(QFileInfo(folder).permissions() & (QFileDevice::ReadOther | QFileDevice::WriteOther |
                                                 QFileDevice::ReadGroup | QFileDevice::WriteGroup),
              QFileDevice::Permissions());
}
