#include "basedownload.h"

#include "databasecheck.h"

#include "data/filenames.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStorageInfo>
#include <QTimer>
#include <filesystem>
#include <system_error>
#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

Q_LOGGING_CATEGORY(lcUpdateDownload, "vestgrad.update.download")

namespace vg::update {
namespace {

// The network layer holds at most this much for us; each turn of the event loop writes at
// most a few slices, so the window answers between them.
constexpr qint64 kReadBuffer = 256 * 1024;
constexpr qint64 kSlice = 64 * 1024;
constexpr int kSliceBudgetMs = 8;
constexpr int kProgressMs = 50;

// Converts with the same file-name encoding that QFile uses, so the rename in complete() reaches
// the very file that part_ wrote, also with non-Latin folder names.
std::filesystem::path fsPath(const QString& p) {
#ifdef Q_OS_WIN
    return std::filesystem::path(p.toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(p).toStdString());
#endif
}

void removeSideFiles(const QString& path) {
    for (const char* suffix : {"-journal", "-wal", "-shm"})
        QFile::remove(path + QLatin1String(suffix));
}

void syncToDisk(const QString& path) {
#ifdef Q_OS_UNIX
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
#else
    Q_UNUSED(path);
#endif
}

qint64 volumeFreeSpace(const QString& folder) {
    const QStorageInfo volume(folder);
    return volume.isValid() ? volume.bytesAvailable() : -1;
}

} // namespace

BaseDownload::BaseDownload(QString appDir, QString enginePath, QObject* parent)
    : QObject(parent), appDir_(std::move(appDir)), enginePath_(std::move(enginePath)),
      network_(new QNetworkAccessManager(this)), freeSpace_(volumeFreeSpace), progressTimer_(new QTimer(this)) {
    progressTimer_->setSingleShot(true);
    progressTimer_->setInterval(kProgressMs);
    connect(progressTimer_, &QTimer::timeout, this, [this] { reportProgress(true); });
}

BaseDownload::~BaseDownload() {
    if (reply_) {
        reply_->disconnect(this);
        reply_->abort();
    }
    abandon_ = true;
    joinCheck();
    discard();
}

void BaseDownload::removeLeftovers(const QString& appDir) {
    const QString part = data::findFileNoCase(appDir, partName());
    if (part.isEmpty())
        return;
    qCInfo(lcUpdateDownload).noquote() << "removing the partial download of an earlier run:" << part;
    QFile::remove(part);
    removeSideFiles(part);
}

void BaseDownload::setFreeSpaceFunction(FreeSpaceFunction f) {
    freeSpace_ = f ? std::move(f) : FreeSpaceFunction(volumeFreeSpace);
}

void BaseDownload::start(const QUrl& url) {
    if (isRunning())
        return;
    announced_ = -1;
    written_ = 0;
    error_.clear();
    diskFull_ = false;
    cancelling_ = false;
    abandon_ = false;
    lastProgress_.invalidate();
    const QString data = data::findFileNoCase(appDir_, QStringLiteral("Data.dat"));
    dataSize_ = data.isEmpty() ? 0 : QFileInfo(data).size();
    cap_ = std::max(minimumCap_, 4 * dataSize_);
    part_.setFileName(QDir(appDir_).filePath(partName()));
    // Unbuffered: a full disk fails the write that meets it, not a later flush.
    if (!part_.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
        const QString why = QStringLiteral("cannot write %1: %2").arg(part_.fileName(), part_.errorString());
        QMetaObject::invokeMethod(this, [this, why] { fail(why); }, Qt::QueuedConnection);
        return;
    }
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    // The file as stored, so the announced length is the length of the bytes we keep.
    request.setRawHeader("Accept-Encoding", "identity");
    request.setTransferTimeout(stallTimeout_ * 1000);
    qCInfo(lcUpdateDownload) << "downloading" << url.toString() << "at most" << cap_ << "bytes";
    reply_ = network_->get(request);
    reply_->setReadBufferSize(kReadBuffer);
    connect(reply_, &QNetworkReply::metaDataChanged, this, &BaseDownload::onMetaData);
    connect(reply_, &QNetworkReply::readyRead, this, &BaseDownload::onReadyRead);
    connect(reply_, &QNetworkReply::finished, this, &BaseDownload::onFinished);
}

void BaseDownload::cancel() {
    if (reply_) {
        cancelling_ = true;
        reply_->abort(); // finished() follows at once
    } else if (checking_) {
        cancelling_ = true;
        abandon_ = true; // the check's end reports the cancel
    }
}

void BaseDownload::onMetaData() {
    if (!reply_ || !error_.isEmpty())
        return;
    const QVariant status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        return;
    // Redirects are followed by the network layer; their own answers are not ours to judge.
    if (reply_->attribute(QNetworkRequest::RedirectionTargetAttribute).isValid())
        return;
    if (status.toInt() != 200) {
        error_ = QStringLiteral("HTTP status %1").arg(status.toInt());
        reply_->abort();
        return;
    }
    const QVariant length = reply_->header(QNetworkRequest::ContentLengthHeader);
    announced_ = length.isValid() ? length.toLongLong() : -1;
    if (announced_ > cap_) {
        error_ = QStringLiteral("%1 bytes announced, more than the cap of %2").arg(announced_).arg(cap_);
        reply_->abort();
        return;
    }
    // The swap needs room for the update beside the current directory.
    const qint64 free = freeSpace_(appDir_);
    if (announced_ > 0 && free >= 0 && free < announced_ + dataSize_) {
        diskFull_ = true;
        error_ = QStringLiteral("%1 bytes announced, %2 free beside a directory of %3")
                     .arg(announced_)
                     .arg(free)
                     .arg(dataSize_);
        reply_->abort();
    }
}

void BaseDownload::onReadyRead() {
    if (!sliceQueued_)
        readSlices();
}

void BaseDownload::readSlices() {
    sliceQueued_ = false;
    if (!reply_ || !error_.isEmpty())
        return;
    QElapsedTimer budget;
    budget.start();
    while (reply_->bytesAvailable() > 0 && budget.elapsed() < kSliceBudgetMs) {
        const QByteArray chunk = reply_->read(kSlice);
        if (chunk.isEmpty())
            break;
        if (!writeChunk(chunk)) {
            reply_->abort();
            return;
        }
    }
    reportProgress(false);
    if (reply_ && reply_->bytesAvailable() > 0) {
        // The rest after the events that waited meanwhile.
        sliceQueued_ = true;
        QMetaObject::invokeMethod(this, &BaseDownload::readSlices, Qt::QueuedConnection);
    }
}

bool BaseDownload::writeChunk(const QByteArray& chunk) {
    if (written_ + chunk.size() > cap_) {
        error_ = QStringLiteral("the answer passed the cap of %1 bytes").arg(cap_);
        return false;
    }
    if (part_.write(chunk) != chunk.size()) {
        error_ = QStringLiteral("cannot write %1: %2").arg(part_.fileName(), part_.errorString());
        const qint64 free = freeSpace_(appDir_);
        diskFull_ = free >= 0 && free < std::max<qint64>(chunk.size(), 1024 * 1024);
        return false;
    }
    written_ += chunk.size();
    return true;
}

// Counted here: the network layer's own progress signal is throttled and may hold back the
// last count before a pause. At most every 50 ms, so a fast transfer does not keep the
// window busy with its labels; a count held back is shown when the interval ends.
void BaseDownload::reportProgress(bool force) {
    if (!force && lastProgress_.isValid() && lastProgress_.elapsed() < kProgressMs) {
        if (!progressTimer_->isActive())
            progressTimer_->start();
        return;
    }
    progressTimer_->stop();
    lastProgress_.start();
    emit progress(written_, announced_ > 0 ? announced_ : 0);
}

void BaseDownload::onFinished() {
    QNetworkReply* reply = reply_;
    reply_ = nullptr;
    if (!reply)
        return;
    reply->deleteLater();
    progressTimer_->stop();
    if (cancelling_) {
        cancelling_ = false;
        discard();
        qCInfo(lcUpdateDownload) << "cancelled by the user";
        emit cancelled();
        return;
    }
    // Bytes that arrived together with the end (at most the read buffer).
    while (error_.isEmpty()) {
        const QByteArray chunk = reply->read(kSlice);
        if (chunk.isEmpty() || !writeChunk(chunk))
            break;
    }
    if (error_.isEmpty() && reply->error() != QNetworkReply::NoError)
        error_ = reply->errorString();
    if (error_.isEmpty()) {
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (status != 200)
            error_ = QStringLiteral("HTTP status %1").arg(status);
    }
    if (error_.isEmpty() && announced_ >= 0 && written_ != announced_)
        error_ = QStringLiteral("received %1 of %2 bytes").arg(written_).arg(announced_);
    if (error_.isEmpty() && written_ == 0)
        error_ = QStringLiteral("empty answer");
    if (!error_.isEmpty()) {
        fail(error_);
        return;
    }
    reportProgress(true);
    startCheck();
}

// The whole file is on disk: made durable, checked and only then given its name, on a thread
// of its own (a large directory takes seconds to check).
void BaseDownload::startCheck() {
    part_.close();
    checking_ = true;
    const QString part = part_.fileName();
    const QString target = QDir(appDir_).filePath(targetName());
    check_ = std::thread([this, part, target, engine = enginePath_, appDir = appDir_] {
        syncToDisk(part);
        QString why = checkDirectoryDatabase(part, engine, appDir);
        if (why.isEmpty() && !abandon_) {
            // A journal of an earlier file of that name must never meet this one.
            removeSideFiles(target);
            std::error_code ec;
            std::filesystem::rename(fsPath(part), fsPath(target), ec);
            if (ec)
                why = QStringLiteral("cannot rename the download: %1").arg(QString::fromLocal8Bit(ec.message().c_str()));
        }
        QMetaObject::invokeMethod(this, [this, why] { onChecked(why); }, Qt::QueuedConnection);
    });
}

void BaseDownload::onChecked(const QString& why) {
    joinCheck();
    checking_ = false;
    if (cancelling_) {
        cancelling_ = false;
        discard();
        QFile::remove(QDir(appDir_).filePath(targetName()));
        qCInfo(lcUpdateDownload) << "cancelled by the user";
        emit cancelled();
        return;
    }
    if (!why.isEmpty()) {
        fail(why);
        return;
    }
    qCInfo(lcUpdateDownload) << "update downloaded," << written_ << "bytes";
    emit succeeded();
}

void BaseDownload::joinCheck() {
    if (check_.joinable())
        check_.join();
}

void BaseDownload::fail(const QString& why) {
    qCWarning(lcUpdateDownload).noquote() << "download failed:" << why;
    discard();
    emit failed(why);
}

void BaseDownload::discard() {
    if (part_.isOpen())
        part_.close();
    // Does nothing before the first start(), when the name is empty, or after a success, when the
    // file has already been renamed. The destructor can therefore call it in any state.
    if (!part_.fileName().isEmpty() && QFile::exists(part_.fileName()))
        QFile::remove(part_.fileName());
}

} // namespace vg::update
