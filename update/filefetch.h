#pragma once

#include <QFile>
#include <QObject>
#include <QPointer>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;

namespace vg::update {

// Downloads one published file into a local file that survives a cut: a record beside it
// ("<file>.resume": the address, the server's ETag) lets the next start ask for the missing
// bytes only (Range with If-Range). A 206 from the held length appends, a 200 starts again
// from zero, a 416 means the file is whole. The caller checks the bytes (size and hash).
class FileFetch : public QObject {
    Q_OBJECT
public:
    FileFetch(QNetworkAccessManager* network, QObject* parent = nullptr);
    ~FileFetch() override;

    // size: the published length; more than that is refused as a lie.
    void start(const QUrl& url, const QString& path, qint64 size);
    void cancel(); // keeps what arrived, for the next start
    bool isRunning() const { return reply_ != nullptr; }
    // The last fetch ended on bytes that are not the published file (a lie about the length,
    // a range that does not continue); a cut line is not that.
    bool gotWrongBytes() const { return badBytes_; }
    void setStallTimeout(int seconds) { stallTimeout_ = seconds; }

    static QString recordPath(const QString& path) { return path + QStringLiteral(".resume"); }
    // Removes a file and its record.
    static void discard(const QString& path);
    // Whether a leftover file has a record that says it can be resumed.
    static bool isResumable(const QString& path);

signals:
    void progress(qint64 done, qint64 total);
    void finished(const QString& error); // empty: the file holds `size` bytes
    void cancelled();

private:
    void onMetaData();
    void onReadyRead();
    void onFinished();
    void writeRecord(const QByteArray& etag);
    void end(const QString& error);

    QNetworkAccessManager* network_;
    QPointer<QNetworkReply> reply_;
    QFile file_;
    QUrl url_;
    qint64 size_ = 0;
    qint64 held_ = 0;     // bytes in the file
    qint64 asked_ = 0;    // the range asked from
    QString error_;
    bool cancelling_ = false;
    bool whole_ = false;  // a 416: nothing more to fetch
    bool badBytes_ = false; // what arrived is not the published file
    int stallTimeout_ = 60;
};

} // namespace vg::update
