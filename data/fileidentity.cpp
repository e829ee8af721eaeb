/*
 * Fills a FileHead for a path, with Win32 calls on Windows and POSIX calls elsewhere. Either way
 * the handle is closed before returning, and a failure shows only in the read flag, not as an
 * exception.
 */
#include "fileidentity.h"

#include <QFile>

#ifdef Q_OS_WIN
#include <QDir>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace vg::data {

#ifdef Q_OS_WIN

FileHead readFileHead(const QString& path, void* buffer, qsizetype size) {
    FileHead head;
    // ReadFile() takes its size as a 32-bit DWORD, so a larger one would be cut by the cast below.
    if (path.isEmpty() || size < 0 || size > qsizetype(MAXDWORD))
        return head;
    // Others may write, rename or delete the file while it is open here, as on Unix.
    const HANDLE file = CreateFileW(reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(path).utf16()),
                                    GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return head;
    BY_HANDLE_FILE_INFORMATION info{};
    DWORD got = 0;
    // A file shorter than size leaves read false, yet its identity is still filled in below.
    head.read = GetFileInformationByHandle(file, &info) &&
                ReadFile(file, buffer, DWORD(size), &got, nullptr) && got == DWORD(size);
    CloseHandle(file);
    head.device = info.dwVolumeSerialNumber;
    // The index comes in two 32-bit halves: high 1 and low 2 make 4294967298.
    head.file = (quint64(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    return head;
}

#else

FileHead readFileHead(const QString& path, void* buffer, qsizetype size) {
    FileHead head;
    if (path.isEmpty() || size < 0)
        return head;
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return head;
    struct stat st {};
    // A short read counts as a failure; when fstat() fails, nothing is read and the identity stays
    // zero.
    head.read = ::fstat(fd, &st) == 0 && ::pread(fd, buffer, std::size_t(size), 0) == ssize_t(size);
    ::close(fd);
    head.device = quint64(st.st_dev);
    head.file = quint64(st.st_ino);
    return head;
}

#endif

} // namespace vg::data
