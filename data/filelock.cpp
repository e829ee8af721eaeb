#include "filelock.h"

#include <QFile>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

namespace vg::data {
namespace {

#ifdef Q_OS_UNIX
// The engine's lock bytes: the pending byte at 1 GiB, the reserved byte after it and the
// range of shared locks.
constexpr off_t kPendingByte = 0x40000000;
constexpr off_t kLockBytes = 2 + 510;

bool rangeLocked(const QString& path, off_t start, off_t length) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct flock lock = {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = start;
    lock.l_len = length;
    const bool held = ::fcntl(fd, F_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
    ::close(fd);
    return held;
}
#endif

} // namespace

bool heldByAnotherProcess(const QString& databasePath) {
#ifdef Q_OS_UNIX
    return rangeLocked(databasePath, kPendingByte, kLockBytes) ||
           rangeLocked(databasePath + QStringLiteral("-shm"), 0, 0);
#else
    Q_UNUSED(databasePath);
    return false;
#endif
}

} // namespace vg::data
