/*
 * Builds an edition's folder from a new directory file and any number of older ones.
 * publishEdition reads the new file's edition and content hash, compresses it whole, then compares
 * each older file with it and keeps the row deltas that are small enough. Sizes and SHA-256 sums
 * gather in one manifest, written after the files it names, while the report collects a line for
 * each file kept or left out. Failures reach the caller as PublishError.
 */
#include "publisher.h"

#include "rowdiff.h"

#include "update/contenthash.h"
#include "update/edition.h"
#include "update/manifest.h"
#include "update/rowdelta.h"

#include "data/connection.h"
#include "data/dberror.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <zstd.h>

namespace vg::publish {
namespace {

// Sets up a read-only connection that lives as long as the object. The existence check comes first
// so that a mistyped path is reported by name.
struct Opened {
    explicit Opened(const QString& path, const QString& engine) : c(QStringLiteral("Publish")) {
        if (!QFileInfo::exists(path))
            throw PublishError(QStringLiteral("no such file: %1").arg(path));
        c.setEngineFile(engine);
        c.setDatabaseFile(path);
        c.setReadOnly(true);
    }
    data::Connection c;
};

// Reduces an edition to its digits for use in file names: "2008.03" gives "200803", and an edition
// without digits gives "0".
QString fileTag(const QString& edition) {
    QString digits;
    for (const QChar ch : edition) {
        if (ch.isDigit())
            digits += ch;
    }
    return digits.isEmpty() ? QStringLiteral("0") : digits;
}

void writeFile(const QString& path, const QByteArray& bytes) {
    // QSaveFile writes to a temporary file and renames it on commit, so a failed write leaves an
    // earlier file of that name as it was.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        throw PublishError(QStringLiteral("cannot write %1: %2").arg(path, f.errorString()));
}

// The whole file, compressed as a stream; returns the SHA-256 of what was written.
update::PublishedFile compressWhole(const QString& from, const QString& to) {
    QFile in(from);
    QSaveFile out(to);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly))
        throw PublishError(QStringLiteral("cannot compress %1 into %2").arg(from, to));
    ZSTD_CCtx* ctx = ZSTD_createCCtx();
    ZSTD_CCtx_setParameter(ctx, ZSTD_c_compressionLevel, 12);
    ZSTD_CCtx_setParameter(ctx, ZSTD_c_checksumFlag, 1);
    // Pledging the size before the first compression call lets zstd record it in the frame header,
    // where a reader can learn the unpacked size beforehand.
    ZSTD_CCtx_setPledgedSrcSize(ctx, quint64(in.size()));
    QCryptographicHash sha(QCryptographicHash::Sha256);
    QByteArray buffer(qsizetype(ZSTD_CStreamOutSize()), Qt::Uninitialized);
    qint64 written = 0;
    bool ok = true;
    while (ok) {
        const QByteArray chunk = in.read(1 << 20);
        // A short read marks the end. A file of exactly 2 MiB reads as two full chunks and an
        // empty one, and that empty chunk still has to go through to close the frame.
        const bool last = chunk.size() < (1 << 20);
        ZSTD_inBuffer input{chunk.constData(), size_t(chunk.size()), 0};
        bool done = false;
        while (!done) {
            ZSTD_outBuffer output{buffer.data(), size_t(buffer.size()), 0};
            // One call may fill the output buffer before the input is used up, so the inner loop
            // repeats with the same input, whose pos zstd advances.
            const size_t left = ZSTD_compressStream2(ctx, &output, &input, last ? ZSTD_e_end : ZSTD_e_continue);
            if (ZSTD_isError(left)) {
                ok = false;
                break;
            }
            const QByteArrayView piece(buffer.constData(), qsizetype(output.pos));
            // Hash and count cover the compressed bytes, so the manifest describes the file as it
            // is downloaded.
            sha.addData(piece);
            written += piece.size();
            if (out.write(piece.data(), piece.size()) != piece.size()) {
                ok = false;
                break;
            }
            // A middle chunk is done once its input is consumed, though zstd may still hold output
            // back; the last one only when zstd returns 0, meaning the frame is fully flushed.
            done = last ? left == 0 : input.pos == input.size;
        }
        if (last)
            break;
    }
    // Freed ahead of the check so that the throwing path releases it too; without a commit,
    // QSaveFile discards what was written.
    ZSTD_freeCCtx(ctx);
    if (!ok || !out.commit())
        throw PublishError(QStringLiteral("cannot compress %1 into %2").arg(from, to));
    // Only the bare file name is recorded, so the manifest does not depend on where the folder
    // lies.
    return update::PublishedFile{QFileInfo(to).fileName(), written, sha.result()};
}

} // namespace

PublishReport publishEdition(const QString& outDir, const QString& newFile, const QStringList& oldFiles,
                             const QString& enginePath) {
    if (!QDir().mkpath(outDir))
        throw PublishError(QStringLiteral("cannot create %1").arg(outDir));
    const QDir out(outDir);
    PublishReport report;
    update::Manifest m;
    try {
        // Stays open through the loop below, since every older edition is compared with it.
        Opened next(newFile, enginePath);
        m.edition = update::directoryEdition(next.c);
        if (m.edition.isEmpty())
            throw PublishError(QStringLiteral("%1 has no SETTINGS row Base_Edition").arg(newFile));
        m.contentHash = update::directoryContentHash(next.c);
        m.unpackedSize = QFileInfo(newFile).size();
        const QString tag = fileTag(m.edition);
        m.whole = compressWhole(newFile, out.filePath(QStringLiteral("Data-%1.dat.zst").arg(tag)));
        report.wholeBytes = m.whole.size;
        report.lines << QStringLiteral("%1: the whole directory, %2 bytes").arg(m.whole.file).arg(m.whole.size);
        for (const QString& oldFile : oldFiles) {
            Opened prev(oldFile, enginePath);
            update::PublishedDelta d;
            d.fromEdition = update::directoryEdition(prev.c);
            // Such a file is noted in the report and skipped rather than failing the run: a delta
            // needs a known starting edition that differs from the new one.
            if (d.fromEdition.isEmpty() || d.fromEdition == m.edition) {
                report.lines << QStringLiteral("%1: left out, its edition is %2")
                                    .arg(oldFile, d.fromEdition.isEmpty() ? QStringLiteral("unknown") : d.fromEdition);
                continue;
            }
            const QByteArray packed = update::encodeRowDelta(diffDirectories(prev.c, next.c));
            d.file = QStringLiteral("delta-%1-%2.vgd").arg(fileTag(d.fromEdition), tag);
            d.size = packed.size();
            // A file rebuilt from scratch renumbers rows: its delta is nearly the whole file.
            if (packed.isEmpty() || d.size * 2 > m.whole.size) {
                report.lines << QStringLiteral("%1: left out, the delta from %2 would take %3 bytes")
                                    .arg(d.file, d.fromEdition).arg(d.size);
                continue;
            }
            d.sha256 = QCryptographicHash::hash(packed, QCryptographicHash::Sha256);
            writeFile(out.filePath(d.file), packed);
            m.deltas.push_back(d);
            report.lines << QStringLiteral("%1: the delta from %2, %3 bytes").arg(d.file, d.fromEdition).arg(d.size);
        }
    } catch (const data::DbError& e) {
        // Errors from reading or comparing the databases become PublishError, the one type the
        // caller has to catch.
        throw PublishError(e.message());
    }
    // Written last, so a run that fails earlier leaves the previous manifest in place and a new
    // one never names a file that is not yet complete.
    writeFile(out.filePath(QStringLiteral("manifest.json")), update::writeManifest(m));
    report.edition = m.edition;
    return report;
}

} // namespace vg::publish
