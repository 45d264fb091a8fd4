/*
 * Client end of the single-instance channel. It confirms that a process holds the instance lock,
 * connects to the instance's local stream socket, sends one length-prefixed request and blocks
 * until one reply frame arrives. Frames are a 4-byte little-endian length and then the payload; a
 * reply payload is a 4-byte little-endian code followed by the message. NoInstance means the
 * request was never delivered, while Lost means it was sent but no well-formed reply came back.
 */
#include "platform/instance_client.h"

#include "platform/instance_address.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace kvc::platform {
namespace {

// The most a frame may hold, as the channel itself allows.
constexpr uint32_t kMaxFrame = 1u << 20;

uint32_t LittleEndian32(const char* p) {
    return uint32_t(uint8_t(p[0])) | uint32_t(uint8_t(p[1])) << 8 | uint32_t(uint8_t(p[2])) << 16 |
           uint32_t(uint8_t(p[3])) << 24;
}

// A descriptor that closes itself.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

// True while another process holds the instance lock, that is, while an instance runs.
bool InstanceHoldsLock(const std::string& lockPath) {
    // The file is created if missing; a granted non-blocking lock means nobody holds it, only
    // EWOULDBLOCK means an instance runs, and any other failure counts as none.
    const Descriptor lock(
        ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (lock.get() < 0)
        return false;
    if (::flock(lock.get(), LOCK_EX | LOCK_NB) == 0)
        return false; // released as the descriptor closes, for the program to take
    return errno == EWOULDBLOCK;
}

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        // Partial sends are continued and EINTR repeats the call; MSG_NOSIGNAL makes a closed peer
        // an error instead of SIGPIPE.
        const ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes.remove_prefix(size_t(n));
    }
    return true;
}

} // namespace

std::string Frame(std::string_view payload) {
    const auto n = uint32_t(payload.size());
    // Example: a 2-byte payload gets the prefix 02 00 00 00.
    std::string out{char(n & 0xFF), char(n >> 8 & 0xFF), char(n >> 16 & 0xFF), char(n >> 24)};
    out += payload;
    return out;
}

// Reads the reply at the front without removing it. Example: 06 00 00 00, 01 00 00 00, "ok" gives
// code 1 and message "ok"; a length under 4 cannot hold the code and is bad.
std::optional<Reply> TakeReply(const std::string& buffer, bool& bad) {
    bad = false;
    if (buffer.size() < 4)
        return std::nullopt;
    const uint32_t length = LittleEndian32(buffer.data());
    if (length > kMaxFrame || length < 4) {
        bad = true;
        return std::nullopt;
    }
    if (buffer.size() < 4 + size_t(length))
        return std::nullopt;
    Reply reply;
    reply.code = int32_t(LittleEndian32(buffer.data() + 4));
    reply.message = buffer.substr(8, length - 4);
    return reply;
}

Outcome SendToRunningInstance(const std::string& folder, const std::string& name,
                              const std::string& request, Reply& reply) {
    if (folder.empty() || !InstanceHoldsLock(InstanceLockPath(folder, name)))
        return Outcome::NoInstance;
    const std::string socketPath = InstanceSocketPath(folder, name);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // sun_path must also hold the terminating zero copied below.
    if (socketPath.size() >= sizeof address.sun_path)
        return Outcome::NoInstance;
    std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
    const Descriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (socket.get() < 0 ||
        ::connect(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        return Outcome::NoInstance;
    if (!WriteAll(socket.get(), Frame(request)))
        return Outcome::NoInstance;
    std::string buffer;
    char chunk[4096];
    // recv blocks until bytes arrive or the peer closes; bytes gather until TakeReply finds a
    // whole frame.
    for (;;) {
        bool bad = false;
        if (auto taken = TakeReply(buffer, bad)) {
            reply = std::move(*taken);
            return Outcome::Answered;
        }
        if (bad)
            return Outcome::Lost;
        const ssize_t n = ::recv(socket.get(), chunk, sizeof chunk, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return Outcome::Lost;
        buffer.append(chunk, size_t(n));
    }
}

} // namespace kvc::platform
