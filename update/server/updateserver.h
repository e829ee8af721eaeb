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

    void serve(const QByteArray& target, const QByteArray& body,
               const QByteArray& contentType = "application/octet-stream");
    void setFault(Fault f) { fault_ = f; }
    const QList<QByteArray>& requests() const { return requests_; } // request targets, in order

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    struct Item {
        QByteArray body;
        QByteArray type;
    };
    void onConnection();
    void answer(class QTcpSocket* socket, const QByteArray& target);
    void flood(class QTcpSocket* socket);

    QHash<QByteArray, Item> items_;
    Fault fault_ = Fault::None;
    QList<QByteArray> requests_;
    QSslCertificate certificate_;
    QSslKey key_;
};

} // namespace vg::update
