/*
 * Probes, without taking a lock, whether another process holds a lock that would block reading a
 * file; any failure to open or query counts as unlocked.
 */
#include "platform/file_locks.h"

#include <QFile>

#include <fcntl.h>
#include <unistd.h>

namespace kvc::platform {

bool HasForeignWriteLock(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct flock probe {};
    probe.l_type = F_RDLCK;
    probe.l_whence = SEEK_SET;
    probe.l_start = 0;
    probe.l_len = 0;
    // l_len 0 spans the whole file, and F_GETLK changes l_type from F_UNLCK only when a
    // conflicting lock exists.
    const bool locked = ::fcntl(fd, F_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
    ::close(fd);
    return locked;
}

} // namespace kvc::platform
