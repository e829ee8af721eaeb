#include "updateserver.h"

#include <QHostAddress>
#include <QSslSocket>
#include <QTcpSocket>

namespace vg::update {
namespace {

const QByteArray kHtml = QByteArrayLiteral(
    "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Ошибка</title></head>"
    "<body><h1>Страница не найдена</h1></body></html>");

QByteArray head(int status, const char* reason, const QByteArray& type, qint64 length) {
    QByteArray h = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason + "\r\n";
    h += "Content-Type: " + type + "\r\n";
    if (length >= 0)
        h += "Content-Length: " + QByteArray::number(length) + "\r\n";
    h += "Connection: close\r\n\r\n";
    return h;
}

} // namespace

UpdateServer::UpdateServer(QObject* parent) : QTcpServer(parent) {
    connect(this, &QTcpServer::newConnection, this, &UpdateServer::onConnection);
}

bool UpdateServer::listenLocal(quint16 port) { return listen(QHostAddress::LocalHost, port); }

QString UpdateServer::address() const {
    return certificate_.isNull() ? QStringLiteral("http://127.0.0.1:%1").arg(serverPort())
                                 : QStringLiteral("https://localhost:%1").arg(serverPort());
}

void UpdateServer::useTls(const QSslCertificate& certificate, const QSslKey& key) {
    certificate_ = certificate;
    key_ = key;
}

void UpdateServer::incomingConnection(qintptr descriptor) {
    if (certificate_.isNull()) {
        QTcpServer::incomingConnection(descriptor);
        return;
    }
    auto* socket = new QSslSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        return;
    }
    socket->setLocalCertificate(certificate_);
    socket->setPrivateKey(key_);
    socket->startServerEncryption();
    addPendingConnection(socket);
}

void UpdateServer::serve(const QByteArray& target, const QByteArray& body, const QByteArray& contentType) {
    items_.insert(target, Item{body, contentType});
}

void UpdateServer::onConnection() {
    while (QTcpSocket* socket = nextPendingConnection()) {
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        struct Pending {
            QByteArray bytes;
            bool answered = false;
        };
        auto* request = new Pending;
        connect(socket, &QObject::destroyed, this, [request] { delete request; });
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, request] {
            if (request->answered)
                return;
            request->bytes.append(socket->readAll());
            if (request->bytes.size() > 64 * 1024) {
                socket->abort();
                return;
            }
            if (request->bytes.indexOf("\r\n\r\n") < 0)
                return;
            request->answered = true;
            const QList<QByteArray> line = request->bytes.left(request->bytes.indexOf("\r\n")).split(' ');
            if (line.size() < 3 || line[0] != "GET") {
                socket->write(head(400, "Bad Request", "text/plain", 0));
                socket->disconnectFromHost();
                return;
            }
            requests_.append(line[1]);
            answer(socket, line[1]);
        });
    }
}

void UpdateServer::answer(QTcpSocket* socket, const QByteArray& target) {
    const auto it = items_.constFind(target);
    if (fault_ == Fault::NotFound || it == items_.constEnd()) {
        socket->write(head(404, "Not Found", "text/html; charset=utf-8", kHtml.size()) + kHtml);
        socket->disconnectFromHost();
        return;
    }
    const QByteArray& body = it->body;
    const QByteArray half = body.left(body.size() / 2);
    switch (fault_) {
    case Fault::None:
        socket->write(head(200, "OK", it->type, body.size()) + body);
        break;
    case Fault::NoLength:
        socket->write(head(200, "OK", it->type, -1) + body);
        break;
    case Fault::ShortBody:
        socket->write(head(200, "OK", it->type, body.size()) + half);
        break;
    case Fault::CutNoLength:
        socket->write(head(200, "OK", it->type, -1) + half);
        break;
    case Fault::Reset:
        socket->write(head(200, "OK", it->type, body.size()) + half);
        socket->flush();
        socket->abort();
        return;
    case Fault::HtmlPage:
        socket->write(head(200, "OK", "text/html; charset=utf-8", kHtml.size()) + kHtml);
        break;
    case Fault::Stall:
        socket->write(head(200, "OK", it->type, body.size()) + body.left(body.size() / 4));
        return; // stays open, sends nothing more
    case Fault::Flood:
        socket->write(head(200, "OK", it->type, qint64(1000000) * 1000000));
        flood(socket);
        return;
    case Fault::FloodNoLength:
        socket->write(head(200, "OK", it->type, -1));
        flood(socket);
        return;
    case Fault::NotFound:
        break;
    }
    socket->disconnectFromHost();
}

// Keeps a little ahead of the client, however long it reads.
void UpdateServer::flood(QTcpSocket* socket) {
    const QByteArray block(64 * 1024, 'x');
    const auto more = [socket, block] {
        while (socket->state() == QAbstractSocket::ConnectedState && socket->bytesToWrite() < 4 * block.size())
            socket->write(block);
    };
    connect(socket, &QTcpSocket::bytesWritten, socket, more);
    more();
}

} // namespace vg::update
