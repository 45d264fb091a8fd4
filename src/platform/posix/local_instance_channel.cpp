/*
 * Server and client ends of the single-instance channel over a user-only local socket. A process
 * calls acquire to hold an exclusive lock file for its whole life, then listen, which opens the
 * socket and hands each request to a handler with a Responder that may reply later; send connects
 * as a client to whichever instance listens. Both ends use frames of a 4-byte little-endian length
 * and payload, and a reply holds a little-endian code before its UTF-8 message. Other users'
 * connections are refused, and silent peers are bounded in number and time.
 */
#include "platform/local_instance_channel.h"

#include "platform/instance_address.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QTimer>
#include <QtEndian>

#include <algorithm>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <unistd.h>

namespace kvc::platform {
namespace {

QByteArray Frame(const QByteArray& payload) {
    QByteArray out(4, '\0');
    qToLittleEndian<quint32>(quint32(payload.size()), out.data());
    return out + payload;
}

// Takes one complete frame off the front of `buffer`. Empty optional while incomplete;
// `bad` is set when the announced length is beyond what a frame may hold.
std::optional<QByteArray> TakeFrame(QByteArray& buffer, bool& bad) {
    // The frame is cut from the buffer and may have any length up to kMaxInstanceFrame, zero
    // included; bytes after it stay for later.
    if (buffer.size() < 4)
        return std::nullopt;
    const quint32 length = qFromLittleEndian<quint32>(buffer.constData());
    if (length > quint32(kMaxInstanceFrame)) {
        bad = true;
        return std::nullopt;
    }
    if (buffer.size() < 4 + qsizetype(length))
        return std::nullopt;
    QByteArray payload = buffer.mid(4, length);
    buffer.remove(0, 4 + length);
    return payload;
}

std::string Native(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

// A socket without a descriptor, or a failed credentials query, counts as another user.
bool PeerIsSameUser(QLocalSocket* socket) {
    struct ucred cred {};
    socklen_t len = sizeof cred;
    const int fd = int(socket->socketDescriptor());
    if (fd < 0 || ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0)
        return false;
    return cred.uid == ::getuid();
}

class LocalInstanceChannel final : public InstanceChannel {
public:
    LocalInstanceChannel(const QString& folder, const QString& name)
        : usable_(!folder.isEmpty()),
          lockPath_(QFile::decodeName(InstanceLockPath(Native(folder), Native(name)).c_str())),
          socketPath_(QFile::decodeName(InstanceSocketPath(Native(folder), Native(name)).c_str())) {
    }

    ~LocalInstanceChannel() override {
        if (server_)
            server_->close();
        if (lockFd_ >= 0)
            ::close(lockFd_);
    }

    // lockFd_ stays open until destruction to keep the lock; a repeat call succeeds without
    // reopening, and a lock held elsewhere gives false.
    bool acquire() override {
        if (!usable_)
            return true; // no private folder: run unguarded rather than not at all
        if (lockFd_ >= 0)
            return true;
        const int fd = ::open(QFile::encodeName(lockPath_).constData(),
                              O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0)
            return false;
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            return false;
        }
        lockFd_ = fd;
        return true;
    }

    bool listen(std::function<void(const QString&, Responder)> handler) override {
        // listen needs the lock, since startServer deletes whatever socket file is at the path.
        if (!usable_ || lockFd_ < 0)
            return false;
        handler_ = std::move(handler);
        if (!startServer())
            return false;
        // The toolkit closes a server whose accept fails (out of descriptors, for one): the
        // channel is opened again, so no passing trouble leaves the instance unreachable.
        watchdog_ = std::make_unique<QTimer>();
        QObject::connect(watchdog_.get(), &QTimer::timeout, watchdog_.get(), [this] {
            if (!server_ || !server_->isListening())
                startServer();
        });
        watchdog_->start(kWatchdogMs);
        return true;
    }

    std::optional<InstanceReply> send(const QString& request, int timeoutMs) override {
        if (!usable_)
            return std::nullopt;
        QLocalSocket socket;
        socket.connectToServer(socketPath_);
        // A negative timeout means the 5 s cap for connecting.
        if (!socket.waitForConnected(qMin(timeoutMs < 0 ? 5000 : timeoutMs, 5000)))
            return std::nullopt;
        socket.write(Frame(request.toUtf8()));
        if (!socket.waitForBytesWritten(5000))
            return std::nullopt;
        QByteArray buffer;
        QElapsedTimer clock;
        clock.start();
        for (;;) {
            bool bad = false;
            if (auto frame = TakeFrame(buffer, bad)) {
                // A frame too short for its 4-byte code gives no reply.
                if (frame->size() < 4)
                    return std::nullopt;
                InstanceReply reply;
                reply.code = qFromLittleEndian<qint32>(frame->constData());
                reply.message = QString::fromUtf8(frame->mid(4));
                return reply;
            }
            if (bad)
                return std::nullopt;
            // Waits come in slices of at most 1 s so a dropped connection is noticed; a negative
            // timeout sets no overall limit. Example: timeoutMs 2500 with 1800 ms gone leaves 700
            // ms.
            int wait = 1000;
            if (timeoutMs >= 0) {
                wait = int(timeoutMs - clock.elapsed());
                if (wait <= 0)
                    return std::nullopt;
            }
            if (!socket.waitForReadyRead(qMin(wait, 1000))) {
                if (socket.state() != QLocalSocket::ConnectedState)
                    return std::nullopt;
                continue;
            }
            buffer += socket.readAll();
        }
    }

private:
    // Connections that have not yet sent their request: at most this many at once, each for
    // at most this long. A peer that connects and stays silent must not hold descriptors and
    // memory for ever; when the room is full the longest-waiting one makes way, so the user's
    // own command always gets in.
    static constexpr int kMaxWaitingPeers = 32;
    static constexpr int kRequestTimeoutMs = 10000;
    static constexpr int kWatchdogMs = 2000;

    bool startServer() {
        waiting_.clear(); // the connections of a closed server go with it
        server_ = std::make_unique<QLocalServer>();
        // Besides these file permissions, each peer's uid is checked on accept.
        server_->setSocketOptions(QLocalServer::UserAccessOption);
        QLocalServer::removeServer(
            socketPath_); // a stale socket of a crashed run; we hold the lock
        if (!server_->listen(socketPath_)) {
            server_.reset();
            return false;
        }
        QObject::connect(server_.get(), &QLocalServer::newConnection, server_.get(),
                         [this] { acceptPending(); });
        return true;
    }

    void stopWaitingFor(QLocalSocket* socket) {
        waiting_.erase(std::remove(waiting_.begin(), waiting_.end(), socket), waiting_.end());
    }

    void dropPeer(QLocalSocket* socket) {
        stopWaitingFor(socket);
        // Signals are cut first so the disconnected signal from abort reaches none of this
        // channel's handlers.
        QObject::disconnect(socket, nullptr, nullptr, nullptr);
        socket->abort();
        socket->deleteLater();
    }

    void acceptPending() {
        while (QLocalSocket* socket = server_->nextPendingConnection()) {
            if (!PeerIsSameUser(socket)) {
                socket->abort();
                socket->deleteLater();
                continue;
            }
            // Example: with 32 silent peers waiting, the oldest is dropped to admit the 33rd.
            while (waiting_.size() >= size_t(kMaxWaitingPeers))
                dropPeer(waiting_.front());
            waiting_.push_back(socket);
            QObject::connect(socket, &QLocalSocket::disconnected, socket, [this, socket] {
                stopWaitingFor(socket);
                socket->deleteLater();
            });
            // The socket is the timer's context, so the timer dies with it; a peer that already
            // sent its request is no longer waiting and is kept.
            QTimer::singleShot(kRequestTimeoutMs, socket, [this, socket] {
                if (std::find(waiting_.begin(), waiting_.end(), socket) != waiting_.end())
                    dropPeer(socket);
            });
            // One buffer per connection, held by its readyRead handler so partial frames build up
            // across signals.
            auto buffer = std::make_shared<QByteArray>();
            QObject::connect(socket, &QLocalSocket::readyRead, socket,
                             [this, socket, buffer] { readRequest(socket, *buffer); });
        }
    }

    void readRequest(QLocalSocket* socket, QByteArray& buffer) {
        buffer += socket->readAll();
        bool bad = false;
        const auto frame = TakeFrame(buffer, bad);
        if (bad) {
            dropPeer(socket);
            return;
        }
        if (!frame)
            return;
        // Only the first complete frame counts: once off the waiting list the timeout and eviction
        // no longer apply, and later input is ignored.
        stopWaitingFor(socket);
        QObject::disconnect(socket, &QLocalSocket::readyRead, nullptr, nullptr);
        QPointer<QLocalSocket> guard(socket);
        // Sends the reply as one frame and then closes the connection.
        auto respond = [guard](const InstanceReply& reply) {
            if (!guard)
                return; // the sender gave up waiting
            QByteArray payload(4, '\0');
            qToLittleEndian<qint32>(reply.code, payload.data());
            payload += reply.message.toUtf8();
            guard->write(Frame(payload));
            guard->flush();
            guard->disconnectFromServer();
        };
        if (handler_)
            handler_(QString::fromUtf8(*frame), respond);
        else
            respond(InstanceReply{});
    }

    // False when no folder was given: acquire then always succeeds, while listen and send do
    // nothing.
    bool usable_;
    QString lockPath_;
    QString socketPath_;
    // -1 until acquire holds the lock.
    int lockFd_ = -1;
    std::unique_ptr<QLocalServer> server_;
    std::unique_ptr<QTimer> watchdog_;
    std::vector<QLocalSocket*> waiting_; // oldest first
    std::function<void(const QString&, Responder)> handler_;
};

} // namespace

QString InstanceChannelName(const QString& display) {
    // The display goes in as UTF-8 bytes, and every byte but ASCII letters, digits and dots
    // becomes an underscore.
    return QString::fromStdString(InstanceChannelNameFor(display.toStdString(), ::getuid()));
}

QString InstanceChannelFolder() {
    return QFile::decodeName(InstanceFolder().c_str());
}

std::unique_ptr<InstanceChannel> CreateLocalInstanceChannel(const QString& folder,
                                                            const QString& name) {
    return std::make_unique<LocalInstanceChannel>(folder, name);
}

} // namespace kvc::platform
