#pragma once

#include <QElapsedTimer>
#include <QFile>
#include <QObject>
#include <QPointer>
#include <QUrl>

class QNetworkAccessManager;
#include <QNetworkReply>

namespace vg::update {

// Downloads a database update into the program folder. The bytes go to a temporary file
// ("Data_Update.part"); only a whole answer of status 200 (the announced length reached, or
// the server closed cleanly with no length announced) that passes the database check is
// renamed to "Data_Update.dat". Any other end deletes the temporary file, so the start-up
// swap never sees a partial or foreign file.
class BaseDownload : public QObject {
    Q_OBJECT
public:
    BaseDownload(QString appDir, QString enginePath, QObject* parent = nullptr);
    ~BaseDownload() override;

    static QString targetName() { return QStringLiteral("Data_Update.dat"); }
    static QString partName() { return QStringLiteral("Data_Update.part"); }

    void start(const QUrl& url);
    void cancel(); // ends in cancelled()
    bool isRunning() const { return reply_ != nullptr; }
    // Seconds without a byte after which the transfer counts as failed.
    void setStallTimeout(int seconds) { stallTimeout_ = seconds; }

signals:
    // Bytes received so far and the length the server announced (0 while unknown).
    void progress(qint64 done, qint64 total);
    void succeeded();
    void failed(const QString& why); // why, for the log
    void cancelled();

private:
    void onMetaData();
    void onReadyRead();
    void onFinished();
    void fail(const QString& why);
    QString complete();
    void discard();

    QString appDir_;
    QString enginePath_;
    QNetworkAccessManager* network_;
    QPointer<QNetworkReply> reply_;
    QFile part_;
    qint64 announced_ = -1; // -1: no length announced
    qint64 written_ = 0;
    QString error_;
    bool cancelling_ = false;
    int stallTimeout_ = 60;
};

} // namespace vg::update
