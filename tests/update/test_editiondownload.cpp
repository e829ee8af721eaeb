// The update as a published edition: a row delta from the user's edition, the whole file
// when the delta does not give the published content, and resuming after a cut, from the
// project's own server and from nginx.
#include "support/fixture.h"

#include "tools/publish/publisher.h"
#include "update/contenthash.h"
#include "update/editiondownload.h"
#include "update/filefetch.h"
#include "update/server/updateserver.h"

#include "data/connection.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>
#include <unistd.h>

using namespace vg;
using testsupport::Fixture;
using update::EditionDownload;
using update::UpdateServer;

namespace {

// Both the served folder and the address handed to the downloader are built from this path. Under
// nginx it is also the directory tree below the root, so the same URL path works with either
// server.
const QByteArray kFolder = "/download/base/vst";

// Fixtures made with the same k start from the same options. The tests build both "user" and "one"
// as edition 1, so the user's copy can be altered while "one" stays as the base a delta is made
// from.
makedata::Options edition(int k) {
    makedata::Options o = Fixture::smallOptions();
    o.edition = k;
    return o;
}

// The tests compare databases by this hash of their content, read through the engine, and not by
// file bytes. A file rebuilt from a delta therefore has to hold the right data, not the same
// layout on disk.
QByteArray hashOf(const QString& path) {
    data::Connection c;
    c.setEngineFile(QStringLiteral(VG_ENGINE_PATH));
    c.setDatabaseFile(path);
    return update::directoryContentHash(c);
}

// Older holds the data files of earlier editions to make deltas from. With an empty list there is
// no delta to offer, which the resume tests use to keep to the whole file.
void publishTo(const QString& out, const Fixture& next, const QStringList& older) {
    publish::publishEdition(out, next.dataFile(), older, QStringLiteral(VG_ENGINE_PATH));
}

// Runs one download to its end; returns "ok", "cancelled" or the failure.
QString download(EditionDownload& d, const QString& address) {
    // It stays empty if the timer ends the loop first, so a stalled download does not compare
    // equal to "ok".
    QString result;
    QEventLoop loop;
    // The signals are connected before start() and disconnected again before returning. The
    // lambdas hold references to this call's locals, while the tests go on to use the same
    // downloader for a second run.
    const auto a = QObject::connect(&d, &EditionDownload::succeeded, &loop, [&] { result = QStringLiteral("ok"); loop.quit(); });
    const auto b = QObject::connect(&d, &EditionDownload::failed, &loop, [&](const QString& why) { result = why; loop.quit(); });
    const auto c = QObject::connect(&d, &EditionDownload::cancelled, &loop, [&] { result = QStringLiteral("cancelled"); loop.quit(); });
    // With the loop as receiver, the timer does nothing once this function has returned and the
    // loop is gone.
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    // The address names Data_Update.dat, yet what gets fetched is the manifest of that folder and
    // then the delta or .zst file it lists.
    d.start(QUrl(address + QString::fromLatin1(kFolder) + QStringLiteral("/Data_Update.dat")));
    loop.exec();
    QObject::disconnect(a);
    QObject::disconnect(b);
    QObject::disconnect(c);
    return result;
}

// Gives the published name of the compressed whole file, or an empty string when the folder has
// none, since value(0) tolerates an empty list.
QString wholeFileOf(const QString& out) {
    return QDir(out).entryList({QStringLiteral("*.zst")}).value(0);
}

// Checks the working files of a download: the delta and the whole file, the resume record of each,
// and the .part file. Data_Update.dat is left out on purpose, because it is the result and must
// stay.
bool leftNothingBehind(const Fixture& user) {
    for (const char* name : {"Data_Update.delta", "Data_Update.delta.resume", "Data_Update.zst",
                             "Data_Update.zst.resume", "Data_Update.part"}) {
        if (QFile::exists(user.file(QString::fromLatin1(name))))
            return false;
    }
    return true;
}

// Puts a published folder where a web server serves the update.
void copyPublished(const QString& published, const QString& www) {
    const QDir to(www + QString::fromLatin1(kFolder));
    to.mkpath(QStringLiteral("."));
    for (const QString& name : QDir(published).entryList(QDir::Files)) {
        // QFile::copy refuses to overwrite, so the old file has to go first. Without this, copying
        // a mended edition over the earlier one would leave the old bytes in place under the same
        // name.
        QFile::remove(to.filePath(name));
        QFile::copy(QDir(published).filePath(name), to.filePath(name));
    }
}

// nginx on 127.0.0.1 with a private prefix, serving the folder www as static files.
class Nginx {
public:
    explicit Nginx(QString www) : www_(std::move(www)) {}
    // port 0: a free one.
    bool start(int rateBytes, quint16 port = 0) {
        // With a search path given, findExecutable looks there and not in PATH. An absent nginx
        // makes start() return false, which the test turns into a skip.
        const QString nginx = QStandardPaths::findExecutable(QStringLiteral("nginx"), {QStringLiteral("/usr/sbin")});
        if (nginx.isEmpty())
            return false;
        QDir prefix(dir_.path());
        prefix.mkpath(QStringLiteral("tmp"));
        port_ = port;
        // Listening on port 0 makes the system choose a free port. The probe is destroyed at the
        // end of this block, which releases the port before nginx has to bind it.
        if (!port_) {
            QTcpServer probe;
            probe.listen(QHostAddress::LocalHost, 0);
            port_ = probe.serverPort();
        }
        QString conf;
        if (::geteuid() == 0)
            conf += QStringLiteral("user root;\n");
        // "daemon off" keeps nginx in the foreground as the child of process_, so stop() can reach
        // it. The log format puts the status right before the quoted Range header, which the test
        // matches as in: 206 "bytes=5000-". The pid, logs and temporary paths lie under dir_, so
        // no system folder is written. A limit_rate of 0 means no limit.
        conf += QStringLiteral(
                    "daemon off;\nworker_processes 1;\npid %1/nginx.pid;\nerror_log %1/error.log;\n"
                    "events { worker_connections 16; }\n"
                    "http {\n  log_format r '$request_uri $status \"$http_range\"';\n"
                    "  access_log %1/access.log r;\n"
                    "  client_body_temp_path %1/tmp; proxy_temp_path %1/tmp; fastcgi_temp_path %1/tmp;\n"
                    "  uwsgi_temp_path %1/tmp; scgi_temp_path %1/tmp;\n"
                    "  default_type application/octet-stream;\n"
                    "  server { listen 127.0.0.1:%2; root %4; location / { limit_rate %3; } }\n}\n")
                    .arg(dir_.path())
                    .arg(port_)
                    .arg(rateBytes)
                    .arg(www_);
        QFile f(dir_.filePath(QStringLiteral("nginx.conf")));
        if (!f.open(QIODevice::WriteOnly) || f.write(conf.toUtf8()) < 0)
            return false;
        f.close();
        // The -e option sets the error log from the very start, before the configuration is read;
        // otherwise nginx would first try its built-in log path.
        process_.start(nginx, {QStringLiteral("-p"), dir_.path(), QStringLiteral("-e"), dir_.filePath(QStringLiteral("error.log")),
                               QStringLiteral("-c"), f.fileName()});
        if (!process_.waitForStarted(5000))
            return false;
        // A started process is not yet a listening one, so the port is tried until it accepts. The
        // loop gives up after 100 tries of at most about 150 ms each, roughly 15 seconds. The
        // trial connection sends no request and so adds no line to the access log.
        for (int i = 0; i < 100; ++i) {
            QTcpSocket s;
            s.connectToHost(QHostAddress::LocalHost, port_);
            if (s.waitForConnected(100))
                return true;
            QTest::qWait(50);
        }
        return false;
    }
    // May be called more than once, as the destructor calls it again. Waiting for the process to
    // end matters because the next instance is started on the same port.
    void stop() {
        if (process_.state() == QProcess::NotRunning)
            return;
        process_.terminate(); // a fast shutdown: open connections are cut
        process_.waitForFinished(5000);
    }
    // Nginx is stopped before the members are destroyed, so it is no longer running when dir_
    // deletes its configuration and logs.
    ~Nginx() { stop(); }
    // Valid after start(), which settles the port; until then the port is 0.
    QString address() const { return QStringLiteral("http://127.0.0.1:%1").arg(port_); }
    // Lets a later instance come up at the same address. The resume record names the URL of its
    // file, so a restarted server has to be found under the same one.
    quint16 port() const { return port_; }
    QStringList log() const {
        QFile f(dir_.filePath(QStringLiteral("access.log")));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts) : QStringList();
    }

private:
    QString www_;
    // The private prefix: configuration, pid file, logs and temporary files, deleted together with
    // this object.
    QTemporaryDir dir_;
    QProcess process_;
    quint16 port_ = 0;
};

} // namespace

// The tests share no state: each makes its own folders, and those that download also make their
// own databases and server. The usual course is to publish edition 2, serve it, run the downloader
// in the folder of a user with edition 1, then compare the content hash of Data_Update.dat with
// that of the published edition.
class TestEditionDownload : public QObject {
    Q_OBJECT
private slots:
    void deltaFromTheUsersEdition();
    void deltaMissingTheHashGivesWayToTheWholeFile();
    void deltaOfWrongLengthGivesWayToTheWholeFile();
    void unknownEditionTakesTheWholeFile();
    void deltaAnnouncedHugeIsNotFetched();
    void cutDownloadResumesWithTheMissingBytes();
    void replacedFileStartsAgainAndIsNeverSpliced();
    void wholeFileHeldAlreadyIsCheckedNotFetched();
    void nginxResumesAndRestartsAsTheProjectServer();
    void startKeepsOnlyWhatCanBeResumed();
};

// The plain case takes two requests, the manifest and then the delta. The whole file is not asked
// for.
void TestEditionDownload::deltaFromTheUsersEdition() {
    Fixture user(edition(1)), one(edition(1)), two(edition(2));
    QVERIFY(user.isValid() && two.isValid());
    // Counters and marks the program wrote since do not stand in the way.
    user.exec(QStringLiteral("UPDATE Banners_Tab SET COUNTER = COUNTER + 3"));
    QTemporaryDir out;
    publishTo(out.path(), two, {one.dataFile()});
    UpdateServer server;
    QVERIFY(server.listenLocal());
    server.serveFolder(kFolder, out.path());
    EditionDownload d(user.path(), user.engineFile());
    // The spy has to exist before the download begins. Argument 0 of the signal is the bytes
    // received so far, argument 1 the total.
    QSignalSpy progress(&d, &EditionDownload::progress);
    QCOMPARE(download(d, server.address()), QStringLiteral("ok"));
    QCOMPARE(hashOf(user.file(QStringLiteral("Data_Update.dat"))), hashOf(two.dataFile()));
    QCOMPARE(server.requests().size(), 2);
    QVERIFY(server.requests()[1].contains("delta-"));
    // The progress counts the delta's bytes, not the directory's.
    QVERIFY(!progress.isEmpty());
    QCOMPARE(progress.last()[1].toLongLong(), QFileInfo(QDir(out.path()).entryInfoList({QStringLiteral("delta-*")})[0]).size());
    QVERIFY(leftNothingBehind(user));
}

// The user's database still calls itself edition 1, so the delta is chosen and fetched. The
// altered CITY row survives it, the result misses the published hash, and the whole file follows
// as the third request.
void TestEditionDownload::deltaMissingTheHashGivesWayToTheWholeFile() {
    Fixture user(edition(1)), one(edition(1)), two(edition(2));
    QVERIFY(user.isValid() && two.isValid());
    // A row the delta does not touch differs from the published edition 1.
    user.exec(QStringLiteral("UPDATE CITY SET NAME = 'ИНОЙ' WHERE ID = 1"));
    QTemporaryDir out;
    publishTo(out.path(), two, {one.dataFile()});
    UpdateServer server;
    QVERIFY(server.listenLocal());
    server.serveFolder(kFolder, out.path());
    EditionDownload d(user.path(), user.engineFile());
    QCOMPARE(download(d, server.address()), QStringLiteral("ok"));
    QCOMPARE(hashOf(user.file(QStringLiteral("Data_Update.dat"))), hashOf(two.dataFile()));
    QCOMPARE(server.requests().size(), 3);
    QVERIFY(server.requests()[2].endsWith(".zst"));
    QVERIFY(leftNothingBehind(user));
}

void TestEditionDownload::deltaOfWrongLengthGivesWayToTheWholeFile() {
    Fixture user(edition(1)), one(edition(1)), two(edition(2));
    QVERIFY(user.isValid() && two.isValid());
    QTemporaryDir out;
    publishTo(out.path(), two, {one.dataFile()});
    UpdateServer server;
    QVERIFY(server.listenLocal());
    server.serveFolder(kFolder, out.path());
    const QString delta = QDir(out.path()).entryList({QStringLiteral("delta-*")})[0];
    // Served after the folder, this takes the place of the real delta at the same path. The
    // manifest still states the true size, so the 100 bytes do not fit it.
    server.serve(kFolder + '/' + delta.toLatin1(), QByteArray(100, 'x')); // truncated on the server
    EditionDownload d(user.path(), user.engineFile());
    QCOMPARE(download(d, server.address()), QStringLiteral("ok"));
    QCOMPARE(hashOf(user.file(QStringLiteral("Data_Update.dat"))), hashOf(two.dataFile()));
    QVERIFY(leftNothingBehind(user));
}

void TestEditionDownload::unknownEditionTakesTheWholeFile() {
    Fixture user(edition(1)), one(edition(1)), two(edition(2));
    QVERIFY(user.isValid() && two.isValid());
    // This setting tells which edition the user holds. Without it no delta can be matched,
    // although one from edition 1 is published, so the second request goes straight to the .zst
    // file. Later tests delete it too, to have the whole file fetched.
    user.exec(QStringLiteral("DELETE FROM SETTINGS WHERE NAME = 'Base_Edition'"));
    QTemporaryDir out;
    publishTo(out.path(), two, {one.dataFile()});
    UpdateServer server;
    QVERIFY(server.listenLocal());
    server.serveFolder(kFolder, out.path());
    EditionDownload d(user.path(), user.engineFile());
    QCOMPARE(download(d, server.address()), QStringLiteral("ok"));
    QCOMPARE(server.requests().size(), 2);
    QVERIFY(server.requests()[1].endsWith(".zst"));
    QCOMPARE(hashOf(user.file(QStringLiteral("Data_Update.dat"))), hashOf(two.dataFile()));
}

// Just the manifest is changed; the real delta stays on the server and would work. That the second
// request is for the .zst file shows that the announced size alone rules the delta out.
void TestEditionDownload::deltaAnnouncedHugeIsNotFetched() {
    Fixture user(edition(1)), one(edition(1)), two(edition(2));
    QVERIFY(user.isValid() && two.isValid());
    QTemporaryDir out;
    publishTo(out.path(), two, {one.dataFile()});
    QFile manifest(QDir(out.path()).filePath(QStringLiteral("manifest.json")));
    QVERIFY(manifest.open(QIODevice::ReadOnly));
    QJsonObject root = QJsonDocument::fromJson(manifest.readAll()).object();
    manifest.close();
    QJsonArray deltas = root.value(QStringLiteral("deltas")).toArray();
    QJsonObject d = deltas[0].toObject();
    d.insert(QStringLiteral("size"), 1e12); // a server that would fill the disk
    // QJsonArray and QJsonObject are values, so the edited entry is a copy. It must be put back
    // into the array, and the array into the root, or the served manifest would still carry the
    // true size.
    deltas[0] = d;
    root.insert(QStringLiteral("deltas"), deltas);
    UpdateServer server;
    QVERIFY(server.listenLocal());
    server.serveFolder(kFolder, out.path());
    server.serve(kFolder + "/manifest.json", QJsonDocument(root).toJson(), "application/json");
    EditionDownload d2(user.path(), user.engineFile());
    QCOMPARE(download(d2, server.address()), QStringLiteral("ok"));
    QCOMPARE(server.requests().size(), 2);
    QVERIFY(server.requests()[1].endsWith(".zst"));
    QCOMPARE(hashOf(user.file(QStringLiteral("Data_Update.dat"))), hashOf(two.dataFile()));
}

void TestEditionDownload::cutDownloadResumesWithTheMissingBytes() {
    Fixture user(edition(1)), two(edition(2));
    QVERIFY(user.isValid() && two.isValid());
    user.exec(QStringLiteral("DELETE FROM SETTINGS WHERE NAME = 'Base_Edition'"));
    QTemporaryDir out;
    publishTo(out.path(), two, {});
    UpdateServer server;
    QVERIFY(server.listenLocal());
    server.serveFolder(kFolder, out.path());
    server.setFault(UpdateServer::Fault::Reset); // half the body, then the line drops
    // Limiting the fault to .zst lets the manifest through whole; otherwise the run would fail
    // before there was anything to resume.
    server.setFaultOnly(".zst");
    EditionDownload d(user.path(), user.engineFile());
    QVERIFY(download(d, server.address()) != QLatin1String("ok"));
    const QString held = user.file(EditionDownload::wholeName());
    // Taken now because the second run adds to this file and removes it in the end.
    const qint64 half = QFileInfo(held).size();
    QVERIFY(half > 0);
    // The partial file counts as resumable through the record kept beside it, which holds its URL
    // and ETag.
    QVERIFY(update::FileFetch::isResumable(held));
    QVERIFY(!QFile::exists(user.file(QStringLiteral("Data_Update.dat"))));

    server.setFault(UpdateServer::Fault::None);
    QCOMPARE(download(d, server.address()), QStringLiteral("ok"));
    // The request must begin exactly at the first missing byte. With 5000 bytes held, numbered 0
    // to 4999, the header reads "bytes=5000-".
    QCOMPARE(server.ranges().last(), "bytes=" + QByteArray::number(half) + '-');
    QCOMPARE(hashOf(user.file(QStringLiteral("Data_Update.dat"))), hashOf(two.dataFile()));
    QVERIFY(leftNothingBehind(user));
}

void TestEditionDownload::replacedFileStartsAgainAndIsNeverSpliced() {
    // Two separate databases of edition 2: "two" is published as it is, "twoFixed" is altered
    // first, so both publications exist side by side and can be swapped on the server.
    Fixture user(edition(1)), two(edition(2)), twoFixed(edition(2));
    QVERIFY(user.isValid() && two.isValid() && twoFixed.isValid());
    user.exec(QStringLiteral("DELETE FROM SETTINGS WHERE NAME = 'Base_Edition'"));
    QTemporaryDir out, outFixed;
    publishTo(out.path(), two, {});
    // The same edition published again, mended: the same file name, other bytes.
    twoFixed.exec(QStringLiteral("UPDATE CITY SET NAME = 'ИСПРАВЛЕНО' WHERE ID = 1"));
    publishTo(outFixed.path(), twoFixed, {});
    // A precondition of the test: under a different name the second file would have a different
    // URL, and the held half would never be set against it.
    QCOMPARE(wholeFileOf(out.path()), wholeFileOf(outFixed.path()));
    UpdateServer server;
    QVERIFY(server.listenLocal());
    server.serveFolder(kFolder, out.path());
    server.setFault(UpdateServer::Fault::Reset);
    server.setFaultOnly(".zst");
    EditionDownload d(user.path(), user.engineFile());
    QVERIFY(download(d, server.address()) != QLatin1String("ok"));
    server.serveFolder(kFolder, outFixed.path());
    server.setFault(UpdateServer::Fault::None);
    QCOMPARE(download(d, server.address()), QStringLiteral("ok"));
    QVERIFY(!server.ranges().last().isEmpty()); // it asked to resume, and was given the whole new file
    // Half of the old file joined to half of the new one could not give this hash, so a match
    // proves the held bytes were dropped.
    QCOMPARE(hashOf(user.file(QStringLiteral("Data_Update.dat"))), hashOf(twoFixed.dataFile()));
}

void TestEditionDownload::wholeFileHeldAlreadyIsCheckedNotFetched() {
    Fixture user(edition(1)), two(edition(2));
    QVERIFY(user.isValid() && two.isValid());
    user.exec(QStringLiteral("DELETE FROM SETTINGS WHERE NAME = 'Base_Edition'"));
    QTemporaryDir out;
    publishTo(out.path(), two, {});
    UpdateServer server;
    QVERIFY(server.listenLocal());
    server.serveFolder(kFolder, out.path());
    // A first run got every byte and was closed before it could check them.
    const QString name = wholeFileOf(out.path());
    const QString held = user.file(EditionDownload::wholeName());
    QVERIFY(QFile::copy(QDir(out.path()).filePath(name), held));
    QFile body(held);
    QVERIFY(body.open(QIODevice::ReadOnly));
    // The record must carry the tag the server gives for these same bytes: the first 16 hex digits
    // of their SHA-256 in double quotes, 18 characters in all.
    const QByteArray etag = '"' + QCryptographicHash::hash(body.readAll(), QCryptographicHash::Sha256).toHex().left(16) + '"';
    QFile record(update::FileFetch::recordPath(held));
    QVERIFY(record.open(QIODevice::WriteOnly));
    // The URL is that of the published .zst file, not the Data_Update.dat address passed to
    // start(). It includes the port, so it can be written only after the server listens.
    record.write(QJsonDocument(QJsonObject{{QStringLiteral("url"), server.address() + QString::fromLatin1(kFolder) + u'/' + name},
                                           {QStringLiteral("etag"), QString::fromLatin1(etag)}})
                     .toJson());
    record.close();
    EditionDownload d(user.path(), user.engineFile());
    QCOMPARE(download(d, server.address()), QStringLiteral("ok"));
    // The range starts at the file's size, one past its last byte: a file of 5000 bytes ends at
    // byte 4999, so "bytes=5000-" asks for nothing that exists.
    QCOMPARE(server.ranges().last(), "bytes=" + QByteArray::number(body.size()) + '-'); // answered 416
    QCOMPARE(hashOf(user.file(QStringLiteral("Data_Update.dat"))), hashOf(two.dataFile()));
}

void TestEditionDownload::nginxResumesAndRestartsAsTheProjectServer() {
    Fixture user(edition(1)), two(edition(2)), twoFixed(edition(2));
    QVERIFY(user.isValid() && two.isValid() && twoFixed.isValid());
    user.exec(QStringLiteral("DELETE FROM SETTINGS WHERE NAME = 'Base_Edition'"));
    QTemporaryDir out, outFixed;
    publishTo(out.path(), two, {});
    twoFixed.exec(QStringLiteral("UPDATE CITY SET NAME = 'ИСПРАВЛЕНО' WHERE ID = 1"));
    publishTo(outFixed.path(), twoFixed, {});
    const qint64 size = QFileInfo(QDir(out.path()).filePath(wholeFileOf(out.path()))).size();

    QTemporaryDir www;
    copyPublished(out.path(), www.path());
    // At a sixth of the size per second the transfer lasts about six seconds. For 600000 bytes
    // that is 100000 a second, and the wait below ends once more than 120000 have arrived. The
    // floor of 4096 applies to files under 24576 bytes.
    const int rate = int(std::max<qint64>(size / 6, 4096)); // slow enough to be cut half way
    auto slow = std::make_unique<Nginx>(www.path());
    if (!slow->start(rate))
        QSKIP("nginx is not installed here (scripts/setup installs nginx-light)");
    EditionDownload d(user.path(), user.engineFile());
    QSignalSpy progress(&d, &EditionDownload::progress);
    // Started directly and not through download(), which would block until the end and leave no
    // moment to stop the server.
    d.start(QUrl(slow->address() + QString::fromLatin1(kFolder) + QStringLiteral("/Data_Update.dat")));
    QTRY_VERIFY_WITH_TIMEOUT(!progress.isEmpty() && progress.last()[0].toLongLong() > size / 5, 20000);
    QSignalSpy failed(&d, &EditionDownload::failed);
    slow->stop();
    // The held size is read after the downloader has come to rest, when no more bytes can be added
    // to the file.
    QTRY_VERIFY_WITH_TIMEOUT(!d.isRunning(), 20000);
    const qint64 held = QFileInfo(user.file(EditionDownload::wholeName())).size();
    QVERIFY(held > 0 && held < size);

    // The same server up again.
    Nginx fast(www.path());
    // Rate 0 lifts the limit, so the rest arrives at full speed.
    QVERIFY(fast.start(0, slow->port()));
    QCOMPARE(download(d, fast.address()), QStringLiteral("ok"));
    // 206 is a partial answer, and the range must start at exactly the number of bytes held after
    // the cut.
    QVERIFY2(fast.log().value(1).contains(QStringLiteral(" 206 \"bytes=%1-\"").arg(held)), qPrintable(fast.log().join(u'\n')));
    QCOMPARE(hashOf(user.file(QStringLiteral("Data_Update.dat"))), hashOf(two.dataFile()));

    // Cut again, then the server's file is replaced: If-Range fails, the answer is the whole
    // new file.
    QFile::remove(user.file(QStringLiteral("Data_Update.dat")));
    const quint16 port = fast.port();
    fast.stop();
    slow = std::make_unique<Nginx>(www.path());
    QVERIFY(slow->start(rate, port));
    // The entries from the first round already passed the size / 5 mark and would end the next
    // wait at once, before anything new was received.
    progress.clear();
    d.start(QUrl(slow->address() + QString::fromLatin1(kFolder) + QStringLiteral("/Data_Update.dat")));
    QTRY_VERIFY_WITH_TIMEOUT(!progress.isEmpty() && progress.last()[0].toLongLong() > size / 5, 20000);
    slow->stop();
    QTRY_VERIFY_WITH_TIMEOUT(!d.isRunning(), 20000);
    // The files are swapped while no server runs and the downloader is idle, so no answer can mix
    // old and new bytes.
    copyPublished(outFixed.path(), www.path());
    Nginx replaced(www.path());
    QVERIFY(replaced.start(0, port));
    QCOMPARE(download(d, replaced.address()), QStringLiteral("ok"));
    // Both halves matter: the Range header shows that a resume was asked for, the status 200 that
    // the complete file was sent instead.
    QVERIFY2(replaced.log().value(1).contains(QStringLiteral(" 200 \"bytes=")), qPrintable(replaced.log().join(u'\n')));
    QCOMPARE(hashOf(user.file(QStringLiteral("Data_Update.dat"))), hashOf(twoFixed.dataFile()));
}

// Needs no server or database: removeLeftovers() works on a folder alone, here filled by hand with
// one file for each case.
void TestEditionDownload::startKeepsOnlyWhatCanBeResumed() {
    QTemporaryDir dir;
    const QDir d(dir.path());
    // The file is closed when the lambda returns, so the bytes are on disk before
    // removeLeftovers() looks at them.
    const auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile f(d.filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    write(QStringLiteral("Data_Update.part"), "partial");
    write(EditionDownload::wholeName(), "held bytes");
    // The record makes the difference: the whole file has one with URL and ETag and is kept, while
    // the delta written next has none and is removed.
    write(update::FileFetch::recordPath(EditionDownload::wholeName()),
          R"({"url":"http://127.0.0.1:1/download/base/vst/Data-1.dat.zst","etag":"\"abc\""})");
    write(EditionDownload::deltaName(), "no record says what this is");
    write(QStringLiteral("other.resume"), "{}");
    EditionDownload::removeLeftovers(dir.path());
    QVERIFY(!d.exists(QStringLiteral("Data_Update.part")));
    QVERIFY(d.exists(EditionDownload::wholeName()));
    QVERIFY(!d.exists(EditionDownload::deltaName()));
    // A record whose file is gone goes too.
    QFile::remove(d.filePath(EditionDownload::wholeName()));
    EditionDownload::removeLeftovers(dir.path());
    QVERIFY(!d.exists(update::FileFetch::recordPath(EditionDownload::wholeName())));
}

// Sockets, timers and QEventLoop need an application object, but nothing here needs a display, so
// the main function without a GUI is enough.
QTEST_GUILESS_MAIN(TestEditionDownload)
#include "test_editiondownload.moc"
