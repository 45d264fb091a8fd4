#pragma once
#include <QString>

namespace kvc::platform {
// True when another process holds a lock on the file that forbids reading it while denying
// writes to others (a write lock).
bool HasForeignWriteLock(const QString& path);
} // namespace kvc::platform
