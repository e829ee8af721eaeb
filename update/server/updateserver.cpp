/*
 * Answers HTTP GET requests from bodies held in memory, over TLS if a certificate is set, and with
 * a deliberate fault if one is chosen. serve and serveFolder fill a table keyed by the whole
 * request target; onConnection gathers the request head, and answer picks the reply from the
 * table, the Range header and the current fault. Each connection carries one request. The work is
 * driven by socket signals, so an event loop must be running.
 */
#include "updateserver.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QSslSocket>
#include <QTcpSocket>

namespace vg::update {
namespace {

const QByteArray kHtml = QByteArrayLiteral(
    "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Ошибка</title></head>"
    "<body><h1>Страница не найдена</h1></body></html>");

// A negative length leaves out Content-Length, so only the close marks the end of the body. The
// extra text must consist of whole lines, each ending in CRLF.
QByteArray head(int status, const char* reason, const QByteArray& type, qint64 length,
                const QByteArray& extra = {}) {
    QByteArray h = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason + "\r\n";
    h += "Content-Type: " + type + "\r\n" + extra;
    if (length >= 0)
        h += "Content-Length: " + QByteArray::number(length) + "\r\n";
    h += "Connection: close\r\n\r\n";
    return h;
}

// Splitting at LF leaves a CR on the line, which trimmed() removes: "Range: bytes=100-\r" gives
// "bytes=100-". The first match wins, and a missing header gives an empty array.
QByteArray headerValue(const QByteArray& headers, const QByteArray& name) {
    for (const QByteArray& line : headers.split('\n')) {
        const int colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return line.mid(colon + 1).trimmed();
    }
    return {};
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
    // Certificate and key must be in place before the handshake starts. Queued as pending
    // afterwards, the socket reaches onConnection just as a plain one does.
    socket->setLocalCertificate(certificate_);
    socket->setPrivateKey(key_);
    socket->startServerEncryption();
    addPendingConnection(socket);
}

void UpdateServer::serve(const QByteArray& target, const QByteArray& body, const QByteArray& contentType) {
    // The tag is 16 hex digits of the SHA-256, in quotes. Serving the same bytes again keeps it,
    // so an interrupted download can still resume.
    const QByteArray etag =
        '"' + QCryptographicHash::hash(body, QCryptographicHash::Sha256).toHex().left(16) + '"';
    items_.insert(target, Item{body, contentType, etag});
}

int UpdateServer::serveFolder(const QByteArray& prefix, const QString& folder) {
    int served = 0;
    // Subfolders are not entered. A file that cannot be opened is skipped and not counted.
    const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files);
    for (const QFileInfo& info : files) {
        QFile f(info.filePath());
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QByteArray type = info.suffix() == QLatin1String("json") ? "application/json" : "application/octet-stream";
        serve(prefix + '/' + QFile::encodeName(info.fileName()), f.readAll(), type);
        ++served;
    }
    return served;
}

void UpdateServer::onConnection() {
    // One signal may stand for several waiting connections, so the queue is drained.
    while (QTcpSocket* socket = nextPendingConnection()) {
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        struct Pending {
            QByteArray bytes;
            bool answered = false;
        };
        // A request head can arrive in pieces, so its bytes are kept per socket between readyRead
        // signals and freed when the socket is destroyed.
        auto* request = new Pending;
        connect(socket, &QObject::destroyed, this, [request] { delete request; });
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, request] {
            if (request->answered)
                return;
            request->bytes.append(socket->readAll());
            // A client that sends more than 65536 bytes is dropped without a reply, which bounds
            // the memory held for one request.
            if (request->bytes.size() > 64 * 1024) {
                socket->abort();
                return;
            }
            if (request->bytes.indexOf("\r\n\r\n") < 0)
                return;
            request->answered = true;
            // "GET /a HTTP/1.1" splits into three parts, and line[1] is the target. Other methods,
            // HEAD included, get a 400 and are not recorded.
            const QList<QByteArray> line = request->bytes.left(request->bytes.indexOf("\r\n")).split(' ');
            if (line.size() < 3 || line[0] != "GET") {
                socket->write(head(400, "Bad Request", "text/plain", 0));
                socket->disconnectFromHost();
                return;
            }
            requests_.append(line[1]);
            const QByteArray headers = request->bytes.left(request->bytes.indexOf("\r\n\r\n"));
            // Appended even when empty, so that ranges() and requests() stay aligned by index.
            rangeRequests_.append(headerValue(headers, "Range"));
            answer(socket, line[1], headers);
        });
    }
}

void UpdateServer::answer(QTcpSocket* socket, const QByteArray& target, const QByteArray& headers) {
    const auto it = items_.constFind(target);
    const Fault fault = faultOnly_.isEmpty() || target.endsWith(faultOnly_) ? fault_ : Fault::None;
    // This test must precede the first use of the iterator, which may not be dereferenced at the
    // end.
    if (fault == Fault::NotFound || it == items_.constEnd()) {
        socket->write(head(404, "Not Found", "text/html; charset=utf-8", kHtml.size()) + kHtml);
        socket->disconnectFromHost();
        return;
    }
    // A range "bytes=N-" is served when If-Range, if sent, names the file as it is now.
    const QByteArray etag = it->etag;
    const QByteArray range = headerValue(headers, "Range");
    const QByteArray ifRange = headerValue(headers, "If-Range");
    qint64 from = 0;
    if (range.startsWith("bytes=") && range.endsWith('-') && (ifRange.isEmpty() || ifRange == etag)) {
        bool ok = false;
        // For "bytes=100-" this is mid(6, 3), or "100". A closed range such as "bytes=0-99" or a
        // stale If-Range tag does not get here, and from stays 0.
        from = range.mid(6, range.size() - 7).toLongLong(&ok);
        if (!ok || from < 0)
            from = 0;
    }
    const qint64 size = it->body.size();
    const QByteArray tagLine = "ETag: " + etag + "\r\nAccept-Ranges: bytes\r\n";
    if (from > 0 && from >= size) {
        socket->write(head(416, "Range Not Satisfiable", "text/plain", 0,
                           tagLine + "Content-Range: bytes */" + QByteArray::number(size) + "\r\n"));
        socket->disconnectFromHost();
        return;
    }
    const QByteArray body = it->body.mid(from);
    const QByteArray half = body.left(body.size() / 2);
    const int status = from > 0 ? 206 : 200;
    const char* reason = from > 0 ? "Partial Content" : "OK";
    const QByteArray extra =
        from > 0 ? tagLine + "Content-Range: bytes " + QByteArray::number(from) + '-' + QByteArray::number(size - 1) +
                       '/' + QByteArray::number(size) + "\r\n"
                 : tagLine;
    switch (fault) {
    case Fault::None:
        socket->write(head(status, reason, it->type, body.size(), extra) + body);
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
        socket->write(head(status, reason, it->type, body.size(), extra) + half);
        // abort() discards what is still queued, so the half body is handed to the system first.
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
        // One factor is qint64 because 10^12 does not fit a 32-bit int.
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
    // Closes only after the queued bytes are written. Reset, Stall and the two floods return
    // before this.
    socket->disconnectFromHost();
}

// Keeps a little ahead of the client, however long it reads.
void UpdateServer::flood(QTcpSocket* socket) {
    const QByteArray block(64 * 1024, 'x');
    const auto more = [socket, block] {
        // Refills the queue to four blocks, 262144 bytes, each time bytesWritten reports progress.
        // This bounds the memory used, and the state test ends the writing once the client has
        // gone.
        while (socket->state() == QAbstractSocket::ConnectedState && socket->bytesToWrite() < 4 * block.size())
            socket->write(block);
    };
    connect(socket, &QTcpSocket::bytesWritten, socket, more);
    more();
}

} // namespace vg::update
