/*
 * Drives an update as a chain of stages: fetch the manifest, fetch a delta or the whole file,
 * build and check the candidate on a worker thread, then rename it to the pending update. Each
 * stage is started by the completion of the one before, stage_ tells cancel() what to interrupt,
 * and finish() is the common exit. A delta that turns out wrong falls back to the whole file, and
 * a server without a readable manifest is left to BaseDownload.
 */
#include "editiondownload.h"

#include "basedownload.h"
#include "databasecheck.h"
#include "edition.h"
#include "editionbuild.h"
#include "filefetch.h"

#include "data/connection.h"
#include "data/dberror.h"
#include "data/filenames.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QStorageInfo>
#include <QThread>

Q_LOGGING_CATEGORY(lcEdition, "vestgrad.update.edition")

namespace vg::update {
namespace {

constexpr qint64 kManifestCap = 1 << 20;

// A directory that cannot be read does not stop the update; its edition is then empty.
QString userEdition(const QString& dataFile, const QString& enginePath) {
    try {
        data::Connection c(QStringLiteral("UserEdition"));
        c.setEngineFile(enginePath);
        c.setDatabaseFile(dataFile);
        c.setReadOnly(true);
        return directoryEdition(c);
    } catch (const data::DbError& e) {
        qCWarning(lcEdition) << "edition not read:" << e.message();
        return {};
    }
}

} // namespace

EditionDownload::EditionDownload(QString appDir, QString enginePath, QObject* parent)
    : QObject(parent), appDir_(std::move(appDir)), enginePath_(std::move(enginePath)),
      network_(new QNetworkAccessManager(this)), fetch_(new FileFetch(network_, this)),
      legacy_(new BaseDownload(appDir_, enginePath_, this)) {
    connect(fetch_, &FileFetch::progress, this, &EditionDownload::progress);
    connect(fetch_, &FileFetch::finished, this, &EditionDownload::onFetched);
    connect(fetch_, &FileFetch::cancelled, this, [this] { finish(QStringLiteral("cancelled")); });
    connect(legacy_, &BaseDownload::progress, this, &EditionDownload::progress);
    connect(legacy_, &BaseDownload::succeeded, this, [this] { finish({}); });
    connect(legacy_, &BaseDownload::failed, this, [this](const QString& why) { finish(why); });
    connect(legacy_, &BaseDownload::cancelled, this, [this] { finish(QStringLiteral("cancelled")); });
}

void EditionDownload::removeLeftovers(const QString& appDir) {
    BaseDownload::removeLeftovers(appDir);
    for (const QString& name : {deltaName(), wholeName()}) {
        const QString path = QDir(appDir).filePath(name);
        // Either half counts as a leftover, the data or its record. Only what cannot be resumed is
        // removed, so an interrupted download can continue later.
        const bool held = QFile::exists(path) || QFile::exists(FileFetch::recordPath(path));
        if (held && !FileFetch::isResumable(path)) {
            qCInfo(lcEdition) << "removing a download no record can resume:" << path;
            FileFetch::discard(path);
        }
    }
}

EditionDownload::~EditionDownload() {
    // The flag goes up before the wait, or the destructor would sit through a full build.
    if (stop_)
        stop_->store(true);
    if (worker_)
        worker_->wait();
    if (manifestReply_) {
        // abort() can emit finished at once, which would otherwise call onManifest on an object
        // being destroyed.
        manifestReply_->disconnect(this);
        manifestReply_->abort();
    }
}

// The other downloader's flag counts only if this run used it, since it could stem from an earlier
// one.
bool EditionDownload::diskFull() const { return diskFull_ || (legacyUsed_ && legacy_->diskFull()); }

void EditionDownload::setStallTimeout(int seconds) {
    fetch_->setStallTimeout(seconds);
    legacy_->setStallTimeout(seconds);
}

QString EditionDownload::dataFile() const { return data::findFileNoCase(appDir_, QStringLiteral("Data.dat")); }
QString EditionDownload::localPath(const QString& name) const { return QDir(appDir_).filePath(name); }

void EditionDownload::start(const QUrl& databaseUrl) {
    if (running_)
        return;
    running_ = true;
    cancelling_ = false;
    diskFull_ = false;
    legacyUsed_ = false;
    databaseUrl_ = databaseUrl;
    manifestUrl_ = databaseUrl.resolved(QUrl(QStringLiteral("manifest.json")));
    stage_ = Stage::Manifest;
    QNetworkRequest request(manifestUrl_);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setTransferTimeout(30 * 1000);
    manifestReply_ = network_->get(request);
    // One byte above the cap is enough to tell an oversized body from one of exactly 1 MiB.
    // Nothing is read until the reply finishes, so the progress handler below has to end a longer
    // one.
    manifestReply_->setReadBufferSize(kManifestCap + 1);
    connect(manifestReply_, &QNetworkReply::finished, this, &EditionDownload::onManifest);
    connect(manifestReply_, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64) {
        if (received > kManifestCap && manifestReply_)
            manifestReply_->abort();
    });
}

void EditionDownload::cancel() {
    if (!running_)
        return;
    // Set before the switch, because abort() can run onManifest inside this very call.
    cancelling_ = true;
    switch (stage_) {
    case Stage::Manifest:
        if (manifestReply_)
            manifestReply_->abort(); // onManifest ends it
        break;
    case Stage::Delta:
    case Stage::Whole:
        // Stage Whole covers both downloaders, so the one that is running is asked.
        if (fetch_->isRunning())
            fetch_->cancel();
        else
            legacy_->cancel();
        break;
    case Stage::Build:
        stop_->store(true); // onBuilt ends it
        break;
    case Stage::Idle:
        break;
    }
}

void EditionDownload::onManifest() {
    QNetworkReply* reply = manifestReply_;
    manifestReply_ = nullptr;
    if (!reply)
        return;
    reply->deleteLater();
    if (cancelling_) {
        finish(QStringLiteral("cancelled"));
        return;
    }
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    QString why;
    std::optional<Manifest> m;
    if (reply->error() == QNetworkReply::NoError && status == 200) {
        const QByteArray body = reply->read(kManifestCap + 1);
        m = body.size() > kManifestCap ? std::nullopt : readManifest(body, &why);
    } else {
        why = reply->errorString();
    }
    // A network error, a status other than 200, an oversized body and an unreadable manifest all
    // come this way.
    if (!m) {
        // A server of the whole file only.
        qCInfo(lcEdition) << "no manifest at" << manifestUrl_.toString() << ":" << why.left(200);
        stage_ = Stage::Whole;
        legacyUsed_ = true;
        legacy_->start(databaseUrl_);
        return;
    }
    manifest_ = *m;
    chooseFile();
}

void EditionDownload::chooseFile() {
    // The disk must take the download, the directory it becomes, and the old one beside it.
    const qint64 current = QFileInfo(dataFile()).size();
    // At least 256 MiB, or four times the present directory if that is more: 50 MiB gives 256, 100
    // MiB gives 400.
    const qint64 cap = std::max<qint64>(qint64(256) << 20, 4 * current);
    if (manifest_.unpackedSize > cap || manifest_.whole.size > cap) {
        finish(QStringLiteral("the published directory is larger than %1 bytes").arg(cap));
        return;
    }
    const QStorageInfo volume(appDir_);
    // With 30 MiB packed, 100 unpacked and 90 in use, 220 MiB must be free. The whole file is
    // counted even when a delta will do, as the fallback may need it. A negative figure means
    // unknown and skips the test.
    if (volume.isValid() && volume.bytesAvailable() >= 0 &&
        volume.bytesAvailable() < manifest_.whole.size + manifest_.unpackedSize + current) {
        diskFull_ = true;
        finish(QStringLiteral("disk full: %1 bytes free").arg(volume.bytesAvailable()));
        return;
    }
    const QString edition = userEdition(dataFile(), enginePath_);
    delta_ = manifest_.deltaFrom(edition);
    // A delta is fetched up to its published size: one announced beyond the cap is a lie.
    if (delta_ && delta_->size > cap)
        delta_ = nullptr;
    qCInfo(lcEdition) << "edition" << manifest_.edition << "published; ours" << edition
                      << (delta_ ? "- a delta is offered" : "- the whole file");
    if (!delta_) {
        fetchWhole();
        return;
    }
    FileFetch::discard(localPath(wholeName()));
    stage_ = Stage::Delta;
    fetch_->start(manifestUrl_.resolved(QUrl(delta_->file)), localPath(deltaName()), delta_->size);
}

// Reached when no delta is usable and when one proves wrong in transfer or in the build, so what
// is left of the delta goes first.
void EditionDownload::fetchWhole() {
    FileFetch::discard(localPath(deltaName()));
    stage_ = Stage::Whole;
    fetch_->start(manifestUrl_.resolved(QUrl(manifest_.whole.file)), localPath(wholeName()), manifest_.whole.size);
}

void EditionDownload::onFetched(const QString& error) {
    // The stage test keeps a bad whole file from being fetched again in a loop; its error ends the
    // run below.
    if (!error.isEmpty() && stage_ == Stage::Delta && fetch_->gotWrongBytes()) {
        qCWarning(lcEdition) << "the delta is not the published one - the whole file";
        fetchWhole();
        return;
    }
    // A cut line leaves the file resumable for the next start.
    if (!error.isEmpty()) {
        finish(error);
        return;
    }
    build(stage_ == Stage::Delta);
}

// The worker gets copies of all it needs, so manifest_ and delta_ can change without touching it.
// job.stop is a bare pointer into the shared flag, which the captured stop keeps alive.
void EditionDownload::build(bool fromDelta) {
    stage_ = Stage::Build;
    stop_ = std::make_shared<std::atomic<bool>>(cancelling_);
    EditionBuild job{enginePath_, localPath(BaseDownload::partName()), stop_.get()};
    const QString data = dataFile();
    const QString delta = localPath(deltaName());
    const QString whole = localPath(wholeName());
    const Manifest m = manifest_;
    const PublishedDelta published = fromDelta ? *delta_ : PublishedDelta{};
    auto stop = stop_; // the job reads it after this object may be gone
    // Written by the worker and read only after the thread has finished, so it needs no lock.
    auto* result = new QString;
    worker_ = QThread::create([job, data, delta, whole, m, published, fromDelta, stop, result, appDir = appDir_] {
        *result = fromDelta ? job.fromDelta(data, delta, published, m) : job.fromWhole(whole, m);
        if (result->isEmpty() && !stop->load())
            *result = checkDirectoryDatabase(job.candidate, job.enginePath, appDir);
    });
    connect(worker_, &QThread::finished, this, [this, result, fromDelta] {
        const QString error = *result;
        delete result;
        worker_->deleteLater();
        // Cleared before onBuilt, which may go on to fetch the whole file and build again.
        worker_ = nullptr;
        onBuilt(fromDelta, error);
    });
    worker_->start(QThread::LowPriority);
}

void EditionDownload::onBuilt(bool fromDelta, const QString& error) {
    const QString candidate = localPath(BaseDownload::partName());
    // Comes before the error, because a stopped build returns an error text too. The packed
    // download is left in place.
    if (cancelling_) {
        QFile::remove(candidate);
        finish(QStringLiteral("cancelled"));
        return;
    }
    if (!error.isEmpty()) {
        QFile::remove(candidate);
        // A file that does not check out is never resumed.
        FileFetch::discard(localPath(fromDelta ? deltaName() : wholeName()));
        // Any failure of a delta build is answered with the whole file; a failure of that one ends
        // the run.
        if (fromDelta) {
            qCWarning(lcEdition) << "the delta does not give the published edition:" << error << "- the whole file";
            fetchWhole();
            return;
        }
        finish(error);
        return;
    }
    // The candidate takes the pending name only after its checks have passed. QFile::rename does
    // not overwrite, so the old target is removed first.
    const QString target = localPath(BaseDownload::targetName());
    QFile::remove(target);
    // A journal of an earlier file of that name must never meet this one.
    for (const char* suffix : {"-journal", "-wal", "-shm"})
        QFile::remove(target + QLatin1String(suffix));
    if (!QFile::rename(candidate, target)) {
        QFile::remove(candidate);
        finish(QStringLiteral("cannot rename the update"));
        return;
    }
    // Kept until the rename has succeeded, so a failure there does not cost another download.
    FileFetch::discard(localPath(deltaName()));
    FileFetch::discard(localPath(wholeName()));
    qCInfo(lcEdition) << "edition" << manifest_.edition << "ready from" << (fromDelta ? "a delta" : "the whole file");
    finish({});
}

void EditionDownload::finish(const QString& error) {
    // State is reset before a signal goes out, so a slot may call start() again. Each call emits
    // exactly one of the three signals, and a requested cancel outranks an error or a success.
    running_ = false;
    stage_ = Stage::Idle;
    if (cancelling_ || error == QLatin1String("cancelled")) {
        cancelling_ = false;
        emit cancelled();
        return;
    }
    if (error.isEmpty())
        emit succeeded();
    else
        emit failed(error);
}

} // namespace vg::update
