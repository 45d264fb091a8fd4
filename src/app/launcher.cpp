#include "launcher.h"

#include "platform/instance_address.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace kvc::launcher {
namespace {

// The most a frame may hold, as the channel itself allows.
constexpr uint32_t kMaxFrame = 1u << 20;

uint32_t LittleEndian32(const char* p) {
    return uint32_t(uint8_t(p[0])) | uint32_t(uint8_t(p[1])) << 8 | uint32_t(uint8_t(p[2])) << 16 |
           uint32_t(uint8_t(p[3])) << 24;
}

void AppendJsonString(std::string& out, const std::string& text) {
    static const char kHex[] = "0123456789abcdef";
    out += '"';
    for (const char c : text) {
        const auto byte = uint8_t(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20) {
            out += "\\u00";
            out += kHex[byte >> 4];
            out += kHex[byte & 15];
        } else {
            out += c;
        }
    }
    out += '"';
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

std::string AbsolutePath(const std::string& file, const std::string& cwd) {
    if (file.empty() || file.front() == '/' || cwd.empty())
        return file;
    return cwd.back() == '/' ? cwd + file : cwd + '/' + file;
}

bool IsValidUtf8(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
        const auto lead = uint8_t(text[i]);
        int follow = 0;
        uint32_t code = 0;
        if (lead < 0x80) {
            ++i;
            continue;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            follow = 1;
            code = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            follow = 2;
            code = lead & 0x0F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            follow = 3;
            code = lead & 0x07;
        } else {
            return false;
        }
        if (i + size_t(follow) >= text.size())
            return false;
        for (int k = 1; k <= follow; ++k) {
            const auto next = uint8_t(text[i + size_t(k)]);
            if ((next & 0xC0) != 0x80)
                return false;
            code = code << 6 | (next & 0x3F);
        }
        // Overlong forms, surrogates and code points past the last are not UTF-8.
        if ((follow == 2 && code < 0x800) || (follow == 3 && code < 0x10000) ||
            (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF)
            return false;
        i += size_t(follow) + 1;
    }
    return true;
}

std::string CommandRequest(const std::string* arguments, int count) {
    std::string out = "Command [";
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            out += ',';
        AppendJsonString(out, arguments[i]);
    }
    out += ']';
    return out;
}

std::optional<std::string> ForwardedFileRequest(int argc, const char* const* argv,
                                                const std::string& cwd) {
    if (argc != 3)
        return std::nullopt;
    const std::string command = argv[1];
    if ((command != "view" && command != "open") || argv[2][0] == '\0')
        return std::nullopt;
    const std::string arguments[] = {command, AbsolutePath(argv[2], cwd)};
    if (!IsValidUtf8(arguments[1]))
        return std::nullopt;
    return CommandRequest(arguments, 2);
}

std::string Frame(std::string_view payload) {
    const auto n = uint32_t(payload.size());
    std::string out{char(n & 0xFF), char(n >> 8 & 0xFF), char(n >> 16 & 0xFF), char(n >> 24)};
    out += payload;
    return out;
}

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
    if (folder.empty() || !InstanceHoldsLock(platform::InstanceLockPath(folder, name)))
        return Outcome::NoInstance;
    const std::string socketPath = platform::InstanceSocketPath(folder, name);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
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

} // namespace kvc::launcher
