#include "data/boundedfile.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace vg::data {

std::optional<QByteArray> readBoundedFile(const QString& path, qint64 maxBytes) {
    if (!QFileInfo(path).isFile())
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.isSequential() || file.size() > maxBytes)
        return std::nullopt;
    // The file may grow while it is read: it is read in pieces, never past the bound.
    QByteArray bytes;
    bytes.reserve(qsizetype(file.size()));
    constexpr qint64 piece = 1 << 20;
    while (!file.atEnd()) {
        const QByteArray more = file.read(std::min(piece, maxBytes + 1 - bytes.size()));
        if (more.isEmpty())
            break;
        bytes += more;
        if (bytes.size() > maxBytes)
            return std::nullopt;
    }
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return bytes;
}

} // namespace vg::data
