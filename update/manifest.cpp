/*
 * Writes and reads the JSON that describes a published edition: its content hash, the whole
 * compressed file and the deltas from earlier editions. readManifest() checks names, sizes and
 * hash lengths before it returns a Manifest; a bad whole-file entry refuses everything, while a
 * bad delta is only dropped. fileObject() and readFile() handle the three fields that both kinds
 * of file share, so a changed key must be changed in both.
 */
#include "manifest.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace vg::update {
namespace {

bool plainFileName(const QString& name) {
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9][A-Za-z0-9._-]{0,127}$"));
    // The pattern allows dots, for extensions, and so would let "a..b" through; the second test
    // refuses it.
    return plain.match(name).hasMatch() && !name.contains(QLatin1String(".."));
}

QJsonObject fileObject(const PublishedFile& f) {
    return {{QStringLiteral("file"), f.file},
            {QStringLiteral("size"), double(f.size)},
            {QStringLiteral("sha256"), QString::fromLatin1(f.sha256.toHex())}};
}

bool readFile(const QJsonObject& o, PublishedFile& f) {
    f.file = o.value(QStringLiteral("file")).toString();
    // A missing or non-numeric size becomes -1 and fails the range check. JSON numbers are handled
    // as doubles, exact for whole numbers up to 2^53, about 9.007e15; the limit stays below that.
    const double size = o.value(QStringLiteral("size")).toDouble(-1);
    f.sha256 = QByteArray::fromHex(o.value(QStringLiteral("sha256")).toString().toLatin1());
    if (!plainFileName(f.file) || size < 0 || size > 9.0e15 || f.sha256.size() != 32)
        return false;
    f.size = qint64(size);
    return true;
}

} // namespace

// The pointer leads into deltas, so it holds only while this Manifest lives and its list is
// unchanged. The first match wins if an edition is listed twice.
const PublishedDelta* Manifest::deltaFrom(const QString& from) const {
    if (from.isEmpty())
        return nullptr;
    for (const PublishedDelta& d : deltas) {
        if (d.fromEdition == from)
            return &d;
    }
    return nullptr;
}

QByteArray writeManifest(const Manifest& m) {
    QJsonArray deltas;
    for (const PublishedDelta& d : m.deltas) {
        QJsonObject o = fileObject(d);
        o.insert(QStringLiteral("from_edition"), d.fromEdition);
        deltas.append(o);
    }
    QJsonObject whole = fileObject(m.whole);
    whole.insert(QStringLiteral("unpacked_size"), double(m.unpackedSize));
    const QJsonObject root{{QStringLiteral("format"), 1},
                           {QStringLiteral("edition"), m.edition},
                           {QStringLiteral("content_sha256"), QString::fromLatin1(m.contentHash.toHex())},
                           {QStringLiteral("whole"), whole},
                           {QStringLiteral("deltas"), deltas}};
    return QJsonDocument(root).toJson();
}

std::optional<Manifest> readManifest(const QByteArray& json, QString* why) {
    const auto say = [why](const QString& what) {
        if (why)
            *why = what;
        return std::nullopt;
    };
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (!doc.isObject())
        return say(QStringLiteral("not JSON: %1").arg(error.errorString()));
    const QJsonObject root = doc.object();
    if (root.value(QStringLiteral("format")).toInt() != 1)
        return say(QStringLiteral("unknown manifest format"));
    Manifest m;
    // Cut to 15 characters, as from_edition is below, so that both are limited alike.
    m.edition = root.value(QStringLiteral("edition")).toString().left(15);
    m.contentHash = QByteArray::fromHex(root.value(QStringLiteral("content_sha256")).toString().toLatin1());
    const QJsonObject whole = root.value(QStringLiteral("whole")).toObject();
    const double unpacked = whole.value(QStringLiteral("unpacked_size")).toDouble(-1);
    // An unpacked size of zero is refused here, whereas readFile() accepts a file size of zero.
    if (m.edition.isEmpty() || m.contentHash.size() != 32 || !readFile(whole, m.whole) ||
        unpacked <= 0 || unpacked > 9.0e15)
        return say(QStringLiteral("the manifest's edition or whole file is not readable"));
    m.unpackedSize = qint64(unpacked);
    const QJsonArray deltas = root.value(QStringLiteral("deltas")).toArray();
    for (const QJsonValue v : deltas) {
        PublishedDelta d;
        d.fromEdition = v.toObject().value(QStringLiteral("from_edition")).toString().left(15);
        // A damaged entry is left out; the whole file still serves.
        if (!d.fromEdition.isEmpty() && readFile(v.toObject(), d))
            m.deltas.push_back(d);
    }
    return m;
}

} // namespace vg::update
