#include "basedownload.h"

#include "databasecheck.h"

#include <QDir>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <filesystem>
#include <system_error>
#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

Q_LOGGING_CATEGORY(lcUpdateDownload, "vestgrad.update.download")

namespace vg::update {
namespace {

std::filesystem::path fsPath(const QString& p) {
#ifdef Q_OS_WIN
    return std::filesystem::path(p.toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(p).toStdString());
#endif
}

} // namespace

BaseDownload::BaseDownload(QString appDir, QString enginePath, QObject* parent)
    : QObject(parent), appDir_(std::move(appDir)), enginePath_(std::move(enginePath)),
      network_(new QNetworkAccessManager(this)) {}

BaseDownload::~BaseDownload() {
    if (reply_) {
        reply_->disconnect(this);
        reply_->abort();
    }
    discard();
}

void BaseDownload::start(const QUrl& url) {
    if (reply_)
        return;
    announced_ = -1;
    written_ = 0;
    error_.clear();
    cancelling_ = false;
    part_.setFileName(QDir(appDir_).filePath(partName()));
    if (!part_.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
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
    qCInfo(lcUpdateDownload) << "downloading" << url.toString();
    reply_ = network_->get(request);
    connect(reply_, &QNetworkReply::metaDataChanged, this, &BaseDownload::onMetaData);
    connect(reply_, &QNetworkReply::readyRead, this, &BaseDownload::onReadyRead);
    connect(reply_, &QNetworkReply::finished, this, &BaseDownload::onFinished);
}

void BaseDownload::cancel() {
    if (!reply_)
        return;
    cancelling_ = true;
    reply_->abort(); // finished() follows at once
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
}

void BaseDownload::onReadyRead() {
    if (!reply_ || !error_.isEmpty())
        return;
    const QByteArray chunk = reply_->readAll();
    if (chunk.isEmpty())
        return;
    if (part_.write(chunk) != chunk.size()) {
        error_ = QStringLiteral("cannot write %1: %2").arg(part_.fileName(), part_.errorString());
        reply_->abort();
        return;
    }
    written_ += chunk.size();
    // Counted here: the network layer's own progress signal is throttled and may hold back
    // the last count before a pause.
    emit progress(written_, announced_ > 0 ? announced_ : 0);
}

void BaseDownload::onFinished() {
    QNetworkReply* reply = reply_;
    reply_ = nullptr;
    if (!reply)
        return;
    reply->deleteLater();
    if (cancelling_) {
        cancelling_ = false;
        discard();
        qCInfo(lcUpdateDownload) << "cancelled by the user";
        emit cancelled();
        return;
    }
    if (error_.isEmpty()) {
        // Bytes that arrived together with the end.
        const QByteArray rest = reply->readAll();
        if (!rest.isEmpty() && part_.write(rest) != rest.size())
            error_ = QStringLiteral("cannot write %1: %2").arg(part_.fileName(), part_.errorString());
        written_ += rest.size();
        if (!rest.isEmpty())
            emit progress(written_, announced_ > 0 ? announced_ : 0);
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
    if (error_.isEmpty())
        error_ = complete();
    if (!error_.isEmpty()) {
        fail(error_);
        return;
    }
    qCInfo(lcUpdateDownload) << "update downloaded," << written_ << "bytes";
    emit succeeded();
}

// The whole file is on disk: make it durable, check it, and only then give it its name.
QString BaseDownload::complete() {
    if (!part_.flush())
        return QStringLiteral("cannot write %1: %2").arg(part_.fileName(), part_.errorString());
#ifdef Q_OS_UNIX
    ::fsync(part_.handle());
#endif
    part_.close();
    if (QString why = checkDirectoryDatabase(part_.fileName(), enginePath_); !why.isEmpty())
        return why;
    std::error_code ec;
    std::filesystem::rename(fsPath(part_.fileName()), fsPath(QDir(appDir_).filePath(targetName())), ec);
    if (ec)
        return QStringLiteral("cannot rename the download: %1").arg(QString::fromLocal8Bit(ec.message().c_str()));
    return {};
}

void BaseDownload::fail(const QString& why) {
    qCWarning(lcUpdateDownload) << "download failed:" << why;
    discard();
    emit failed(why);
}

void BaseDownload::discard() {
    if (part_.isOpen())
        part_.close();
    if (!part_.fileName().isEmpty() && QFile::exists(part_.fileName()))
        QFile::remove(part_.fileName());
}

} // namespace vg::update
