#include "bannerpicture.h"

#include "data/boundedfile.h"

#include <QBuffer>
#include <QImageReader>

namespace vg::banners {
namespace {

// Far above any banner; a larger file is not read into memory, a larger picture not decoded.
constexpr qint64 maxPictureBytes = 32 * 1024 * 1024;
constexpr int maxPictureSide = 4096;

bool isRestart(quint8 marker) { return marker >= 0xD0 && marker <= 0xD7; }

} // namespace

bool jpegIsComplete(QByteArrayView data) {
    const qsizetype n = data.size();
    const auto at = [&](qsizetype i) { return quint8(data[i]); };
    if (n < 4 || at(0) != 0xFF || at(1) != 0xD8)
        return false;
    qsizetype pos = 2;
    for (;;) {
        if (pos >= n || at(pos) != 0xFF)
            return false;
        while (pos < n && at(pos) == 0xFF) // fill bytes before a marker
            ++pos;
        if (pos >= n)
            return false;
        const quint8 marker = at(pos++);
        if (marker == 0xD9)
            return true;
        if (marker == 0x01 || isRestart(marker))
            continue; // markers without a segment
        if (pos + 2 > n)
            return false;
        const qsizetype length = (qsizetype(at(pos)) << 8) | at(pos + 1);
        if (length < 2 || pos + length > n)
            return false;
        pos += length;
        if (marker != 0xDA)
            continue;
        // A scan's coded data run to the next marker; 0xFF 0x00 is a stuffed byte and the
        // restart marks belong to the scan.
        for (;;) {
            if (pos + 1 >= n)
                return false;
            if (at(pos) != 0xFF) {
                ++pos;
                continue;
            }
            const quint8 next = at(pos + 1);
            if (next == 0x00 || isRestart(next))
                pos += 2;
            else if (next == 0xFF)
                ++pos;
            else
                break;
        }
    }
}

QImage decodeBannerPicture(const QByteArray& data) {
    const bool jpeg = data.size() >= 2 && quint8(data[0]) == 0xFF && quint8(data[1]) == 0xD8;
    if (data.isEmpty() || (jpeg && !jpegIsComplete(data)))
        return {};
    QByteArray bytes = data; // shared, not copied
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    const QSize size = reader.size();
    if (size.width() > maxPictureSide || size.height() > maxPictureSide)
        return {};
    return reader.read();
}

QImage readBannerPicture(const QString& path) {
    if (path.isEmpty())
        return {};
    // A link to a device passes a size check and never ends a whole read.
    const std::optional<QByteArray> bytes = vg::data::readBoundedFile(path, maxPictureBytes);
    return bytes ? decodeBannerPicture(*bytes) : QImage();
}

} // namespace vg::banners
