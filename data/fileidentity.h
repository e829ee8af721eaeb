#pragma once

#include <QString>
#include <QtGlobal>

namespace vg::data {

// The first bytes of a file and the identity of the file they came from, read through one
// handle: a file replaced under the same name (a new copy renamed over the old) has another
// identity, one written in place keeps its own.
struct FileHead {
    bool read = false; // the file opened and had at least the bytes asked for
    quint64 device = 0;
    quint64 file = 0;
};

FileHead readFileHead(const QString& path, void* buffer, qsizetype size);

} // namespace vg::data
