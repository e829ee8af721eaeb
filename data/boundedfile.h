#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace vg::data {

// The bytes of a regular file of at most maxBytes; nothing for a device, a pipe, a folder, a
// file that cannot be read or one that is larger. Files named by the data may point anywhere
// (a link to /dev/zero), and a whole read of such a thing never ends.
std::optional<QByteArray> readBoundedFile(const QString& path, qint64 maxBytes);

} // namespace vg::data
