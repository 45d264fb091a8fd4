#include "platform/file_access.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace kvc::platform {
namespace {

std::string SystemReason(int error) {
    return std::strerror(error);
}

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string BaseNameOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A symbolic link is replaced through its target, as an in-place write would.
std::string ResolvedTarget(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
        return path;
    char resolved[PATH_MAX];
    if (::realpath(path.c_str(), resolved) == nullptr)
        return path; // a dangling link: write where it points is unknown, replace the link
    return resolved;
}

// Opens a new file of our own beside `target`, named so that it cannot collide.
int CreateSibling(const std::string& target, std::string& name) {
    std::random_device seed;
    std::mt19937_64 random(seed());
    const std::string stem = FolderOf(target) + "/." + BaseNameOf(target) + ".";
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = stem + std::to_string(random() % 1000000000ULL) + ".part";
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

bool WriteAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (n == 0) {
            errno = ENOSPC;
            return false;
        }
        data += n;
        size -= std::size_t(n);
    }
    return true;
}

std::string Abandon(int fd, const std::string& name, int error) {
    if (fd >= 0)
        ::close(fd);
    ::unlink(name.c_str());
    return SystemReason(error);
}

} // namespace

std::string ReplaceFileDurably(const std::string& path, const void* data, std::size_t size) {
    const std::string target = ResolvedTarget(path);
    std::string part;
    const int fd = CreateSibling(target, part);
    if (fd < 0)
        return SystemReason(errno);
    struct stat existing {};
    if (::stat(target.c_str(), &existing) == 0 && S_ISREG(existing.st_mode))
        ::fchmod(fd, existing.st_mode & 07777);
    if (!WriteAll(fd, static_cast<const char*>(data), size))
        return Abandon(fd, part, errno);
    // The rename must never expose a file whose blocks are not yet on the disk.
    if (::fsync(fd) != 0 && errno != EINVAL && errno != EROFS)
        return Abandon(fd, part, errno);
    if (::close(fd) != 0)
        return Abandon(-1, part, errno);
    if (::rename(part.c_str(), target.c_str()) != 0)
        return Abandon(-1, part, errno);
    // The new name itself lives in the folder: sync it too, where the system allows.
    const int folder = ::open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return {};
}

FileReadResult ReadRegularFile(const std::string& path, std::string& out, std::uint64_t maxSize) {
    out.clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return {ReadFailure::Missing, SystemReason(errno)};
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return {ReadFailure::NotRegular, {}};
    }
    if (std::uint64_t(st.st_size) > maxSize) {
        ::close(fd);
        return {ReadFailure::TooLarge, {}};
    }
    out.resize(std::size_t(st.st_size));
    std::size_t done = 0;
    // A file that grows while it is read is cut at the size it had; one that shrinks ends early.
    while (done < out.size()) {
        const ssize_t n = ::read(fd, out.data() + done, out.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            const int error = errno;
            ::close(fd);
            out.clear();
            return {ReadFailure::ReadError, SystemReason(error)};
        }
        if (n == 0)
            break;
        done += std::size_t(n);
    }
    out.resize(done);
    ::close(fd);
    return {};
}

bool IsRegularFileOfOurs(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::getuid();
}

void IgnoreFileSizeSignal() {
    std::signal(SIGXFSZ, SIG_IGN);
}

} // namespace kvc::platform
