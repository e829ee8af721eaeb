#pragma once

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

namespace vg::update {

// One file of a published edition, as "manifest.json" names it beside itself.
struct PublishedFile {
    QString file;      // a plain name in the manifest's folder
    qint64 size = 0;   // bytes on the server
    QByteArray sha256; // of those bytes, 32 bytes
};

struct PublishedDelta : PublishedFile {
    QString fromEdition; // the edition it turns into the published one
};

// What an update server publishes: the edition, its content hash, the whole directory
// compressed, and row deltas from earlier editions.
struct Manifest {
    QString edition;
    QByteArray contentHash; // 32 bytes
    PublishedFile whole;
    qint64 unpackedSize = 0; // of the whole directory
    std::vector<PublishedDelta> deltas;

    const PublishedDelta* deltaFrom(const QString& edition) const;
};

QByteArray writeManifest(const Manifest& m);
// nullopt (why for the log) for anything that is not a manifest of this program: a file
// name with a path or a scheme, a hash of the wrong length, a negative size.
std::optional<Manifest> readManifest(const QByteArray& json, QString* why = nullptr);

} // namespace vg::update
