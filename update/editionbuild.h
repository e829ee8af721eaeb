#pragma once

#include "manifest.h"

#include <QString>
#include <atomic>

namespace vg::update {

// Builds the checked candidate file of an update from what was downloaded. Each returns why
// not (for the log) or an empty string; on failure the candidate is removed. Both are slow
// (a copy, a hash over the whole directory) and meant for a worker thread; `stop` ends them
// early.
struct EditionBuild {
    QString enginePath;
    QString candidate; // the file to write, e.g. "Data_Update.part"
    const std::atomic<bool>* stop = nullptr;

    // A copy of the user's directory with the delta applied; its content hash must be the
    // manifest's.
    QString fromDelta(const QString& directory, const QString& deltaFile, const PublishedDelta& published,
                      const Manifest& m) const;
    // The whole directory unpacked; the packed file's SHA-256 and the result's content hash
    // must be the manifest's.
    QString fromWhole(const QString& packedFile, const Manifest& m) const;

private:
    QString checkContent(const Manifest& m) const;
};

// SHA-256 of a file read in slices; empty when unreadable or stopped.
QByteArray fileSha256(const QString& path, const std::atomic<bool>* stop = nullptr);

} // namespace vg::update
