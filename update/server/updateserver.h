#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSslCertificate>
#include <QSslKey>
#include <QTcpServer>

namespace vg::update {

// A small HTTP/1.1 server of the update files on 127.0.0.1, for the tests and for trying an
// update by hand. It answers GET requests for the paths it serves and can misbehave on
// purpose, as a real server or connection sometimes does.
class UpdateServer : public QTcpServer {
    Q_OBJECT
public:
    enum class Fault {
        None,        // 200 with the length announced
        NoLength,    // 200, the whole body, no length announced, then a clean close
        NotFound,    // 404 with an HTML page for every path
        ShortBody,   // the whole length announced, half the body sent, a clean close
        CutNoLength, // no length announced, half the body sent, a clean close
        Reset,       // the whole length announced, half the body sent, the connection reset
        HtmlPage,    // 200 carrying an HTML page in place of the file
        Stall,       // a quarter of the body sent, then nothing more
        Flood,       // 10^12 bytes announced, and bytes sent until the client goes
        FloodNoLength, // no length announced, and bytes sent until the client goes
    };

    explicit UpdateServer(QObject* parent = nullptr);

    bool listenLocal(quint16 port = 0);
    QString address() const; // "http://127.0.0.1:port", or "https://localhost:port" with TLS

    // Speaks HTTPS with this certificate and key from the next connection on.
    void useTls(const QSslCertificate& certificate, const QSslKey& key);

    // Range requests ("bytes=N-", with If-Range) are answered 206 or 416; each body has an ETag.
    void serve(const QByteArray& target, const QByteArray& body,
               const QByteArray& contentType = "application/octet-stream");
    // Every file of a folder under prefix ("/download/base/vst"), as a static web server
    // serves a published edition; returns how many.
    int serveFolder(const QByteArray& prefix, const QString& folder);
    void setFault(Fault f) { fault_ = f; }
    // The fault only for targets ending so (empty: every target).
    void setFaultOnly(const QByteArray& suffix) { faultOnly_ = suffix; }
    const QList<QByteArray>& requests() const { return requests_; } // request targets, in order
    const QList<QByteArray>& ranges() const { return rangeRequests_; } // their Range headers

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    struct Item {
        QByteArray body;
        QByteArray type;
        QByteArray etag; // of the body: a replaced file gets another
    };
    void onConnection();
    void answer(class QTcpSocket* socket, const QByteArray& target, const QByteArray& headers);
    void flood(class QTcpSocket* socket);

    QHash<QByteArray, Item> items_;
    Fault fault_ = Fault::None;
    QByteArray faultOnly_;
    QList<QByteArray> requests_;
    QList<QByteArray> rangeRequests_;
    QSslCertificate certificate_;
    QSslKey key_;
};

} // namespace vg::update
