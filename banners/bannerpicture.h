#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

namespace vg::banners {

// Whether JPEG data run from the start-of-image mark through every segment and scan to the
// end-of-image mark. A file cut short fails; the decoder alone would fill the missing part
// grey and report success.
bool jpegIsComplete(QByteArrayView data);

// A banner picture, decoded completely or not at all: null for data that do not decode, for
// JPEG data cut short and for a picture of more than 4096 pixels on a side.
QImage decodeBannerPicture(const QByteArray& data);
// The same for a picture file; null when the file is missing or cannot be read.
QImage readBannerPicture(const QString& path);

} // namespace vg::banners
