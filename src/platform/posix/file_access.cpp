#include "platform/file_access.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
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

// The unfinished file of a save: short, so that a file name as long as the system allows still
// has room beside it, and recognisable, so that one left behind can be removed later.
constexpr const char* kPartPrefix = ".kvc-";
constexpr const char* kPartSuffix = ".part";

// Opens a new file of our own beside `target`, named so that it cannot collide.
int CreateSibling(const std::string& target, std::string& name) {
    std::random_device seed;
    std::mt19937_64 random(seed());
    const std::string stem = FolderOf(target) + "/" + kPartPrefix;
    for (int attempt = 0; attempt < 100; ++attempt) {
        char digits[17];
        std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(random()));
        name = stem + digits + kPartSuffix;
        const int fd =
            ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

bool IsPartName(const std::string& name) {
    const std::size_t prefix = std::strlen(kPartPrefix), suffix = std::strlen(kPartSuffix);
    if (name.size() != prefix + 16 + suffix || name.compare(0, prefix, kPartPrefix) != 0 ||
        name.compare(name.size() - suffix, suffix, kPartSuffix) != 0)
        return false;
    for (std::size_t i = prefix; i < prefix + 16; ++i)
        if (!std::isxdigit(static_cast<unsigned char>(name[i])))
            return false;
    return true;
}

// Why a file standing at `path` must not be replaced, or empty.
std::string RefusalToReplace(const std::string& path, LinkAtName links) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0)
        return {}; // nothing there yet
    if (S_ISLNK(st.st_mode)) {
        if (links == LinkAtName::Refuse)
            return "a symbolic link stands at that name";
        if (::stat(path.c_str(), &st) != 0)
            return {}; // a dangling link: the link itself is replaced
    }
    if (!S_ISREG(st.st_mode))
        return "something other than a file stands at that name";
    // Read-only by its permissions, whoever we are (the system lets an administrator write
    // anything), or not writable for us.
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(path.c_str(), W_OK) != 0)
        return SystemReason(EACCES);
    return {};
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

std::string ReplaceFileDurably(const std::string& path, const void* data, std::size_t size,
                               LinkAtName links) {
    if (const std::string refusal = RefusalToReplace(path, links); !refusal.empty())
        return refusal;
    const std::string target = links == LinkAtName::Follow ? ResolvedTarget(path) : path;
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

FileReadResult ReadRegularFileInto(const std::string& path, std::uint64_t maxSize,
                                   const std::function<char*(std::size_t)>& sized) {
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
    const std::size_t size = std::size_t(st.st_size);
    char* into = sized(size);
    std::size_t done = 0;
    // A file that grows while it is read is cut at the size it had; one that shrinks ends early.
    while (done < size) {
        const ssize_t n = ::read(fd, into + done, size - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            const int error = errno;
            ::close(fd);
            sized(0);
            return {ReadFailure::ReadError, SystemReason(error)};
        }
        if (n == 0)
            break;
        done += std::size_t(n);
    }
    if (done < size)
        sized(done);
    ::close(fd);
    return {};
}

FileReadResult ReadRegularFile(const std::string& path, std::string& out, std::uint64_t maxSize) {
    out.clear();
    return ReadRegularFileInto(path, maxSize, [&out](std::size_t n) {
        out.resize(n);
        return out.data();
    });
}

void RemoveUnfinishedSaves(const std::string& folder) {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return;
    // A save still running writes its file within seconds; ten minutes leave it alone.
    constexpr time_t kOldEnough = 10 * 60;
    const time_t now = ::time(nullptr);
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (!IsPartName(name))
            continue;
        const std::string path = folder + "/" + name;
        struct stat st {};
        if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::getuid() &&
            now - st.st_mtime >= kOldEnough)
            ::unlink(path.c_str());
    }
    ::closedir(dir);
}

bool IsRegularFileOfOurs(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::getuid();
}

void IgnoreFileSizeSignal() {
    std::signal(SIGXFSZ, SIG_IGN);
}

} // namespace kvc::platform
