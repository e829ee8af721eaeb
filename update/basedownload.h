#pragma once

#include <QElapsedTimer>
#include <QFile>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <atomic>
#include <functional>
#include <thread>

class QNetworkAccessManager;
class QTimer;
#include <QNetworkReply>

namespace vg::update {

// Downloads a database update into the program folder. The bytes go to a temporary file
// ("Data_Update.part"); only a whole answer of status 200 (the announced length reached, or
// the server closed cleanly with no length announced) that passes the database check is
// renamed to "Data_Update.dat". Any other end deletes the temporary file, so the start-up
// swap never sees a partial or foreign file.
//
// A server cannot fill the disk: an answer longer than the cap (the larger of 256 MiB and
// four times the current "Data.dat") is refused as announced or stopped when it reaches it,
// and one announced longer than the volume can take beside a second "Data.dat" is refused.
// The bytes are read in bounded slices and the final check runs on a thread of its own, so
// the window answers throughout.
class BaseDownload : public QObject {
    Q_OBJECT
public:
    BaseDownload(QString appDir, QString enginePath, QObject* parent = nullptr);
    ~BaseDownload() override;

    static QString targetName() { return QStringLiteral("Data_Update.dat"); }
    static QString partName() { return QStringLiteral("Data_Update.part"); }
    static constexpr qint64 kMinimumCap = qint64(256) * 1024 * 1024;

    // A partial file left by a run that was killed during a download; called at start-up by
    // the one instance that holds the folder.
    static void removeLeftovers(const QString& appDir);

    void start(const QUrl& url);
    void cancel(); // ends in cancelled()
    bool isRunning() const { return reply_ != nullptr || checking_; }
    // Seconds without a byte after which the transfer counts as failed.
    void setStallTimeout(int seconds) { stallTimeout_ = seconds; }
    // The smallest cap of an answer (tests lower it); the cap itself is taken at start.
    void setMinimumCap(qint64 bytes) { minimumCap_ = bytes; }
    qint64 cap() const { return cap_; }
    // The free bytes of the volume of a folder (tests replace it).
    using FreeSpaceFunction = std::function<qint64(const QString& folder)>;
    void setFreeSpaceFunction(FreeSpaceFunction f);
    // The last failure was the disk's: full, or too small for the announced file.
    bool diskFull() const { return diskFull_; }

signals:
    // Bytes received so far and the length the server announced (0 while unknown); at most
    // every 50 ms, and once at the end.
    void progress(qint64 done, qint64 total);
    void succeeded();
    void failed(const QString& why); // why, for the log
    void cancelled();

private:
    void onMetaData();
    void onReadyRead();
    void readSlices();
    void onFinished();
    bool writeChunk(const QByteArray& chunk);
    void reportProgress(bool force);
    void startCheck();
    void onChecked(const QString& why);
    void fail(const QString& why);
    void discard();
    void joinCheck();

    QString appDir_;
    QString enginePath_;
    QNetworkAccessManager* network_;
    QPointer<QNetworkReply> reply_;
    QFile part_;
    qint64 announced_ = -1; // -1: no length announced
    qint64 written_ = 0;
    qint64 dataSize_ = 0;   // of the current "Data.dat", room the swap needs beside the update
    qint64 minimumCap_ = kMinimumCap;
    qint64 cap_ = kMinimumCap;
    FreeSpaceFunction freeSpace_;
    QString error_;
    bool diskFull_ = false;
    bool cancelling_ = false;
    bool sliceQueued_ = false;
    bool checking_ = false;
    std::atomic<bool> abandon_{false}; // the check's thread keeps nothing
    std::thread check_;
    QTimer* progressTimer_;
    QElapsedTimer lastProgress_;
    int stallTimeout_ = 60;
};

} // namespace vg::update
