/*
 * Fetches a file over HTTP into a local one and, when a resume record with the same address and an
 * ETag exists, asks only for the missing tail. start() opens the file and sends the request;
 * onMetaData() judges the status, onReadyRead() appends the body in slices, and onFinished()
 * drains the rest and compares the length. held_ counts the bytes in file_ and drives both the
 * progress and the length checks. error_ stops further writing once set, and badBytes_ makes end()
 * delete the file instead of leaving it for a resume.
 */
#include "filefetch.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>

Q_LOGGING_CATEGORY(lcFileFetch, "vestgrad.update.fetch")

namespace vg::update {
namespace {

struct Record {
    QString url;
    QByteArray etag;
};

// An unreadable, oversized or malformed record comes back with empty fields, which start() and
// isResumable() take as nothing to resume.
Record readRecord(const QString& path) {
    QFile f(FileFetch::recordPath(path));
    if (!f.open(QIODevice::ReadOnly) || f.size() > 4096)
        return {};
    const QJsonObject o = QJsonDocument::fromJson(f.readAll()).object();
    return {o.value(QStringLiteral("url")).toString(), o.value(QStringLiteral("etag")).toString().toLatin1()};
}

// "bytes N-M/T": N, or -1.
qint64 rangeStart(const QByteArray& contentRange) {
    if (!contentRange.startsWith("bytes "))
        return -1;
    const int dash = contentRange.indexOf('-');
    bool ok = false;
    const qint64 n = contentRange.mid(6, dash - 6).toLongLong(&ok);
    return ok && dash > 6 ? n : -1;
}

// Slices the network layer hands over: the window stays free between them.
constexpr qint64 kReadSlice = 256 * 1024;

} // namespace

FileFetch::FileFetch(QNetworkAccessManager* network, QObject* parent) : QObject(parent), network_(network) {}

FileFetch::~FileFetch() {
    if (reply_) {
        // abort() emits finished(); without the disconnect onFinished() would run on an object
        // being destroyed.
        reply_->disconnect(this);
        reply_->abort();
    }
}

void FileFetch::discard(const QString& path) {
    QFile::remove(path);
    QFile::remove(recordPath(path));
}

// The address is not compared here. start() does that, so a file that passes this test may still
// be discarded there.
bool FileFetch::isResumable(const QString& path) {
    const Record r = readRecord(path);
    return !r.url.isEmpty() && !r.etag.isEmpty() && QFile::exists(path);
}

void FileFetch::start(const QUrl& url, const QString& path, qint64 size) {
    if (reply_)
        return;
    url_ = url;
    size_ = size;
    error_.clear();
    cancelling_ = false;
    whole_ = false;
    badBytes_ = false;
    file_.setFileName(path);
    const Record record = readRecord(path);
    // The bytes are kept only if the record names this very address and has an ETag to send in
    // If-Range; otherwise file and record go together.
    const bool resume = record.url == url.toString() && !record.etag.isEmpty() && QFile::exists(path);
    if (!resume)
        discard(path);
    if (!file_.open(QIODevice::ReadWrite | (resume ? QIODevice::Append : QIODevice::Truncate))) {
        const QString why = QStringLiteral("cannot write %1: %2").arg(path, file_.errorString());
        // Queued, so that finished() does not reach the caller from inside start().
        QMetaObject::invokeMethod(this, [this, why] { end(why); }, Qt::QueuedConnection);
        return;
    }
    held_ = file_.size();
    if (held_ > size_) { // not the file published now
        file_.resize(0);
        held_ = 0;
    }
    // asked_ stays at the requested offset while held_ grows, so onMetaData() can compare the
    // answer with it. A complete file of 1000 bytes asks for "bytes=1000-", which a server can
    // answer with 416.
    asked_ = held_;
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    // A content coding would make lengths and offsets count packed bytes instead of the file's
    // own.
    request.setRawHeader("Accept-Encoding", "identity");
    // The timeout is in milliseconds: the default of 60 seconds becomes 60000.
    request.setTransferTimeout(stallTimeout_ * 1000);
    if (asked_ > 0) {
        request.setRawHeader("Range", "bytes=" + QByteArray::number(asked_) + '-');
        // If the ETag no longer matches, If-Range makes the server send the whole file with 200
        // rather than a tail of different content.
        request.setRawHeader("If-Range", record.etag);
    }
    qCInfo(lcFileFetch) << "fetching" << url.toString() << "from byte" << asked_;
    reply_ = network_->get(request);
    reply_->setReadBufferSize(kReadSlice);
    connect(reply_, &QNetworkReply::metaDataChanged, this, &FileFetch::onMetaData);
    connect(reply_, &QNetworkReply::readyRead, this, &FileFetch::onReadyRead);
    connect(reply_, &QNetworkReply::finished, this, &FileFetch::onFinished);
    // A resumed file shows what it holds at once.
    emit progress(held_, size_);
}

void FileFetch::cancel() {
    if (!reply_)
        return;
    // Set before abort(), whose finished() signal leads to onFinished(), which then reports
    // cancelled() rather than an error.
    cancelling_ = true;
    reply_->abort();
}

void FileFetch::writeRecord(const QByteArray& etag) {
    // Without an ETag nothing proves that later bytes belong to these: no record, no resume.
    if (etag.isEmpty()) {
        QFile::remove(recordPath(file_.fileName()));
        return;
    }
    // QSaveFile replaces the record only on commit(), so an interrupted write leaves no half
    // record.
    QSaveFile f(recordPath(file_.fileName()));
    const QJsonObject o{{QStringLiteral("url"), url_.toString()}, {QStringLiteral("etag"), QString::fromLatin1(etag)}};
    if (!f.open(QIODevice::WriteOnly) || f.write(QJsonDocument(o).toJson(QJsonDocument::Compact)) < 0 || !f.commit())
        qCWarning(lcFileFetch) << "resume record not written:" << f.errorString();
}

void FileFetch::onMetaData() {
    if (!reply_ || !error_.isEmpty())
        return;
    const QVariant status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // A redirect's status is not the file's; without this return a 302 would fall to the default
    // branch and end the fetch.
    if (!status.isValid() || reply_->attribute(QNetworkRequest::RedirectionTargetAttribute).isValid())
        return;
    const QByteArray etag = reply_->rawHeader("ETag");
    const qint64 length = reply_->header(QNetworkRequest::ContentLengthHeader).toLongLong();
    switch (status.toInt()) {
    case 200:
        // The whole file again: the server has another one, or does not do ranges.
        if (held_ > 0) {
            file_.resize(0);
            file_.seek(0);
            held_ = 0;
        }
        if (reply_->header(QNetworkRequest::ContentLengthHeader).isValid() && length != size_) {
            error_ = QStringLiteral("the server announces %1 bytes, the manifest %2").arg(length).arg(size_);
            badBytes_ = true;
            reply_->abort();
            return;
        }
        writeRecord(etag);
        break;
    case 206:
        // With 400 of 1000 bytes held, the range must start at 400 and a given Content-Length must
        // be 600. Appending anything else would leave a gap, an overlap or a wrong size.
        if (asked_ == 0 || rangeStart(reply_->rawHeader("Content-Range")) != asked_ ||
            (reply_->header(QNetworkRequest::ContentLengthHeader).isValid() && asked_ + length != size_)) {
            error_ = QStringLiteral("the server's range does not continue the file");
            badBytes_ = true;
            reply_->abort();
            return;
        }
        writeRecord(etag);
        break;
    case 416:
        whole_ = true; // the file may be complete; the caller's hash tells
        break;
    default:
        error_ = QStringLiteral("HTTP status %1").arg(status.toInt());
        reply_->abort();
    }
}

void FileFetch::onReadyRead() {
    // After a 416 the body is the server's message, not file content, so none of it is written.
    if (!reply_ || !error_.isEmpty() || whole_)
        return;
    const QByteArray chunk = reply_->read(kReadSlice);
    if (chunk.isEmpty())
        return;
    // Checked before the write, so the file does not grow past the published size.
    if (held_ + chunk.size() > size_) {
        error_ = QStringLiteral("the server sends more than the %1 bytes published").arg(size_);
        badBytes_ = true;
        reply_->abort();
        return;
    }
    if (file_.write(chunk) != chunk.size()) {
        error_ = QStringLiteral("cannot write %1: %2").arg(file_.fileName(), file_.errorString());
        reply_->abort();
        return;
    }
    held_ += chunk.size();
    emit progress(held_, size_);
    // More may wait in the buffer; it comes in the next turn of the event loop.
    if (reply_->bytesAvailable() > 0)
        QMetaObject::invokeMethod(this, &FileFetch::onReadyRead, Qt::QueuedConnection);
}

void FileFetch::onFinished() {
    QNetworkReply* reply = reply_;
    // Cleared first, so isRunning() is already false when the signals below go out, and a queued
    // onReadyRead() returns at once.
    reply_ = nullptr;
    if (!reply)
        return;
    reply->deleteLater();
    if (cancelling_) {
        cancelling_ = false;
        file_.close();
        qCInfo(lcFileFetch) << "cancelled at" << held_ << "bytes";
        emit cancelled();
        return;
    }
    // Bytes still buffered are saved even when the line was cut, so the next start can resume
    // after them. That is why the network error is looked at only afterwards.
    while (error_.isEmpty() && !whole_ && reply->bytesAvailable() > 0) {
        const QByteArray rest = reply->read(kReadSlice);
        if (held_ + rest.size() > size_) {
            error_ = QStringLiteral("the server sends more than the %1 bytes published").arg(size_);
            badBytes_ = true;
        } else if (file_.write(rest) != rest.size())
            error_ = QStringLiteral("cannot write %1: %2").arg(file_.fileName(), file_.errorString());
        else
            held_ += rest.size();
    }
    if (error_.isEmpty() && reply->error() != QNetworkReply::NoError && !whole_)
        error_ = reply->errorString();
    // This also applies after a 416: held_ must equal size_, or the fetch ends in an error.
    if (error_.isEmpty() && held_ != size_)
        error_ = QStringLiteral("received %1 of %2 bytes").arg(held_).arg(size_);
    end(error_);
}

void FileFetch::end(const QString& error) {
    if (file_.isOpen()) {
        file_.flush();
        file_.close();
    }
    if (!error.isEmpty())
        qCWarning(lcFileFetch) << "fetch of" << url_.toString() << "ended:" << error;
    // Bytes that are not the published file are never resumed; a cut line keeps them.
    if (badBytes_) {
        // The file is closed by now. held_ is zeroed so that the progress sent next shows nothing
        // kept.
        discard(file_.fileName());
        held_ = 0;
    }
    emit progress(held_, size_);
    emit finished(error);
}

} // namespace vg::update
