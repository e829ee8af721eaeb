/*
 * Produces the candidate database by one of two routes, patching a copy of the current directory
 * or unpacking the whole published one, and both end in checkContent. Input is compared with the
 * manifest's size and SHA-256 before it is decoded, and the content hash of the result decides at
 * the end, so either route has to arrive at the same content. The stop flag is polled between
 * steps and between slices of the long loops; a null pointer means the work cannot be stopped.
 */
#include "editionbuild.h"

#include "contenthash.h"
#include "deltaapply.h"
#include "rowdelta.h"

#include "data/connection.h"
#include "data/dberror.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QFile>
#include <QFileInfo>
#include <zstd.h>

Q_LOGGING_CATEGORY(lcEditionBuild, "vestgrad.update.build")

namespace vg::update {
namespace {

bool stopped(const std::atomic<bool>* stop) { return stop && stop->load(); }

// A delta is a month of changes; anything near the size of a directory is not one.
constexpr qint64 kMaxDeltaUnpacked = qint64(1) << 30;

} // namespace

// Slices of 1 MiB keep memory use independent of the file's length. Failure and a stop both give
// an empty array, which never equals a 32-byte digest; an empty file still has a digest of its
// own.
QByteArray fileSha256(const QString& path, const std::atomic<bool>* stop) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash h(QCryptographicHash::Sha256);
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    while (true) {
        const qint64 n = f.read(buffer.data(), buffer.size());
        if (n < 0 || stopped(stop))
            return {};
        if (n == 0)
            break;
        h.addData(QByteArrayView(buffer.constData(), n));
    }
    return h.result();
}

QString EditionBuild::checkContent(const Manifest& m) const {
    try {
        data::Connection c(QStringLiteral("UpdateContent"));
        c.setEngineFile(enginePath);
        c.setDatabaseFile(candidate);
        c.setReadOnly(true);
        const QByteArray hash = directoryContentHash(c, stop);
        // Looked at before the comparison, so that a stopped run is reported as such and not as a
        // mismatch.
        if (stopped(stop))
            return QStringLiteral("stopped");
        if (hash != m.contentHash)
            return QStringLiteral("the content hash of the result is not the published one");
    } catch (const data::DbError& e) {
        return e.message();
    }
    return {};
}

QString EditionBuild::fromDelta(const QString& directory, const QString& deltaFile,
                                const PublishedDelta& published, const Manifest& m) const {
    QString why;
    const auto fail = [&](const QString& what) {
        QFile::remove(candidate);
        return what;
    };
    QFile in(deltaFile);
    // The size is compared before readAll, so a file of another length is never loaded into
    // memory.
    if (!in.open(QIODevice::ReadOnly) || in.size() != published.size)
        return fail(QStringLiteral("the delta is not the published one"));
    const QByteArray packed = in.readAll();
    if (QCryptographicHash::hash(packed, QCryptographicHash::Sha256) != published.sha256)
        return fail(QStringLiteral("the delta's SHA-256 is not the published one"));
    const auto delta = decodeRowDelta(packed, kMaxDeltaUnpacked, &why);
    if (!delta)
        return fail(why);
    if (stopped(stop))
        return fail(QStringLiteral("stopped"));
    QElapsedTimer t;
    t.start();
    // The user's own file is only read; the delta goes to the copy, and a failure costs nothing
    // but the candidate.
    if (why = copyDatabase(directory, candidate, enginePath); !why.isEmpty())
        return fail(why);
    const qint64 copied = t.restart();
    try {
        // Lives only inside the try block, so this writing connection is gone before checkContent
        // opens the same file read-only.
        data::Connection c(QStringLiteral("UpdateDelta"));
        c.setEngineFile(enginePath);
        c.setDatabaseFile(candidate);
        if (why = applyRowDelta(c, *delta); !why.isEmpty())
            return fail(why);
    } catch (const data::DbError& e) {
        return fail(e.message());
    }
    const qint64 applied = t.restart();
    if (why = checkContent(m); !why.isEmpty())
        return fail(why);
    qCInfo(lcEditionBuild) << "copied in" << copied << "ms, delta applied in" << applied << "ms, content checked in"
                           << t.elapsed() << "ms";
    return {};
}

QString EditionBuild::fromWhole(const QString& packedFile, const Manifest& m) const {
    const auto fail = [&](const QString& what) {
        QFile::remove(candidate);
        return what;
    };
    if (QFileInfo(packedFile).size() != m.whole.size || fileSha256(packedFile, stop) != m.whole.sha256)
        return fail(QStringLiteral("the whole file's SHA-256 is not the published one"));
    QFile in(packedFile);
    QFile out(candidate);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return fail(QStringLiteral("cannot unpack into %1: %2").arg(candidate, out.errorString()));
    // From here the loop leaves through why and break, not return, so the context is freed in one
    // place.
    ZSTD_DCtx* ctx = ZSTD_createDCtx();
    QByteArray input(1 << 20, Qt::Uninitialized);
    QByteArray output(qsizetype(ZSTD_DStreamOutSize()), Qt::Uninitialized);
    qint64 unpacked = 0;
    // Zstandard returns 0 once a frame is fully decoded and flushed. Starting from 1 makes an
    // empty input count as cut short.
    size_t last = 1;
    QString why;
    while (why.isEmpty()) {
        const qint64 n = in.read(input.data(), input.size());
        if (n < 0 || stopped(stop)) {
            why = QStringLiteral("stopped");
            break;
        }
        if (n == 0)
            break;
        ZSTD_inBuffer src{input.constData(), size_t(n), 0};
        // One input slice can expand into many output buffers, so the decoder is called until the
        // slice is used up.
        while (src.pos < src.size && why.isEmpty()) {
            ZSTD_outBuffer dst{output.data(), size_t(output.size()), 0};
            last = ZSTD_decompressStream(ctx, &dst, &src);
            if (ZSTD_isError(last)) {
                why = QStringLiteral("the whole file does not unpack");
                break;
            }
            unpacked += qint64(dst.pos);
            // The manifest said how large the directory is: a byte more is not it.
            if (unpacked > m.unpackedSize)
                why = QStringLiteral("the whole file unpacks beyond its announced size");
            else if (out.write(output.constData(), qint64(dst.pos)) != qint64(dst.pos))
                why = QStringLiteral("cannot write %1: %2").arg(candidate, out.errorString());
        }
    }
    ZSTD_freeDCtx(ctx);
    // The frame must have ended and the length must be exact. With 1000 bytes announced, 990
    // unpacked fail here, while 1001 already failed in the loop.
    if (why.isEmpty() && (last != 0 || unpacked != m.unpackedSize))
        why = QStringLiteral("the whole file is cut short");
    // Flushes the buffered tail and releases the file before checkContent opens it or fail removes
    // it.
    out.close();
    if (!why.isEmpty())
        return fail(why);
    if (why = checkContent(m); !why.isEmpty())
        return fail(why);
    return {};
}

} // namespace vg::update
