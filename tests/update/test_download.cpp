/*
 * Runs database downloads through UpdateCenter against a local UpdateServer and checks what they
 * leave behind: messages, button, progress window and files. Rig ties a Fixture's installation to
 * a server and a center whose hooks record messages instead of showing them. A typical test serves
 * a body, sets a Fault, puts a spy on downloadEnded, calls downloadBase() and lets the event loop
 * run until the signal comes. The last test uses whole main windows instead, to follow an update
 * from its download through the next start.
 */
#include "updatefixture.h"

#include "app/mainwindow.h"
#include "app/pendingupdatetrial.h"
#include "data/connection.h"
#include "data/query.h"
#include "update/basedownload.h"
#include "update/editiondownload.h"
#include "update/downloadwindow.h"
#include "update/server/updateserver.h"
#include "update/updatecenter.h"

#include <QDialog>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTemporaryDir>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

using vg::testsupport::Fixture;
using vg::update::BaseDownload;
using vg::update::UpdateCenter;
using vg::update::UpdateServer;
using Fault = UpdateServer::Fault;

// Lets a Fault travel in a QVariant, which the test tables and QFETCH need.
Q_DECLARE_METATYPE(UpdateServer::Fault)

namespace {

const QByteArray kPath = "/download/base/vst/Data_Update.dat";
// Asked first; a server without it is served the whole file.
const QByteArray kManifestPath = "/download/base/vst/manifest.json";
// These texts are compared whole with what the center reports, so a change of wording in the
// program has to be made here too. kFailed covers broken transfers and refused contents alike;
// lack of disk space has its own text.
const QString kDone = QStringLiteral("Обновления вступят в силу при следующем запуске программы.");
const QString kFailed = QStringLiteral("Не найден путь к файлу обновления. Попытайтесь произвести загрузку позже.");
const QString kDiskFull = QStringLiteral("На диске недостаточно места для обновления базы данных. Освободите место на "
                                         "диске и попытайтесь произвести загрузку позже.");

// The installation's directory with one change of the kind a faulty update carries.
QByteArray damagedDirectory(const Fixture& f, const QString& change) {
    // The change is made on a copy, so the installation keeps its good directory while the damaged
    // one is served.
    const QString copy = f.file(QStringLiteral("damaged.tmp"));
    // QFile::copy() does not overwrite, so a leftover copy would make it fail.
    QFile::remove(copy);
    if (!QFile::copy(f.dataFile(), copy))
        return {};
    {
        // The block ends the query and the connection before the file is read back and removed.
        vg::data::Connection c(QStringLiteral("Damaged"));
        c.setEngineFile(f.engineFile());
        c.setDatabaseFile(copy);
        vg::data::Query q(c);
        q.setSql(change);
        q.run();
    }
    QFile file(copy);
    QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    file.close();
    QFile::remove(copy);
    return bytes;
}

// The update center of an installation with its database button, against a real server on
// 127.0.0.1 that the installation's "vestgrad.ini" names.
struct Rig {
    // Only a reference: the fixture must outlive the rig, and the file checks below go on using it
    // even after center is gone.
    const Fixture& f;
    UpdateServer server;
    QWidget window;
    // A child of window, which deletes it.
    QToolButton* button = new QToolButton(&window);
    vg::data::Connection base;
    std::unique_ptr<UpdateCenter> center;
    QStringList messages;
    // The hook reads this at each call, so a test can go offline after the rig is built.
    bool online = true;

    // A serverText takes the place of the own server's address in the settings. The own server
    // listens all the same, so a test can check that nothing reached it.
    explicit Rig(const Fixture& fixture, const QString& serverText = {}) : f(fixture) {
        server.listenLocal();
        // Written before the center is made, so the center finds the address whenever it reads the
        // file.
        vg::testsupport::setUpdateServer(f, serverText.isEmpty() ? server.address() : serverText);
        base.setEngineFile(f.engineFile());
        base.setDatabaseFile(f.dataFile());
        center = std::make_unique<UpdateCenter>(base, f.path(), f.file(QStringLiteral("vestgrad.ini")), &window);
        // None of the hooks waits for a user: dialogs and links are passed over and messages are
        // only collected, in the order they come.
        center->setHooks({[](QDialog&) {}, [this](QWidget*, const QString& t) { messages << t; },
                          [this] { return online; }, [](const QUrl&) {}});
        center->setButtons(button, nullptr, [](QAbstractButton* b) { b->show(); });
    }
    // Members are destroyed in reverse order, so without this messages and online would go before
    // the center whose hooks use them.
    ~Rig() { center.reset(); }
    // A missing update file counts as different, even when bytes is empty.
    bool updateFileIs(const QByteArray& bytes) const {
        QFile file(f.file(BaseDownload::targetName()));
        return file.open(QIODevice::ReadOnly) && file.readAll() == bytes;
    }
    // A download that stops after its first bytes and waits.
    bool startStalled() {
        server.serve(kPath, vg::testsupport::newerDatabase(f, QStringLiteral("НОВАЯ")));
        server.setFault(Fault::Stall);
        center->downloadBase();
        QElapsedTimer waited;
        waited.start();
        // qWait() keeps the event loop running, without which no byte would arrive. The loop ends
        // at the first bytes or after 30 seconds, and the result tells which.
        while (center->downloadDone() == 0 && waited.elapsed() < 30000)
            QTest::qWait(20);
        return center->downloadDone() > 0;
    }
    // Looks for both names: the part file of a running download and the finished file that the
    // next start would take in.
    bool noFilesLeft() const {
        return !QFile::exists(f.file(BaseDownload::targetName())) && !QFile::exists(f.file(BaseDownload::partName()));
    }
};

} // namespace

// Each test builds its own Fixture, so none depends on what another left on disk. Q_OBJECT in a
// .cpp file is why test_download.moc is included at the end.
class TestDownload : public QObject {
    Q_OBJECT
private slots:
    void goodDownload_data();
    void goodDownload();
    void badDownloads_data();
    void badDownloads();
    void serverCannotFillTheDisk_data();
    void serverCannotFillTheDisk();
    void tooLittleRoomOnTheVolume();
    void cancelInProgressWindow_data();
    void cancelInProgressWindow();
    void httpsDownload();
    void noConnection();
    void noServerSet();
    void closingMidDownloadLeavesNothing();
    void retryAfterFailure();
    void downloadedUpdateIsSwappedInAtRestart();
};

void TestDownload::goodDownload_data() {
    QTest::addColumn<Fault>("fault");
    QTest::newRow("length announced") << Fault::None;
    // Here only the close of the connection marks the end of the body, and the download must still
    // count as complete.
    QTest::newRow("no length, clean close") << Fault::NoLength;
}

void TestDownload::goodDownload() {
    QFETCH(Fault, fault);
    Fixture f;
    QVERIFY2(f.isValid(), qPrintable(f.error()));
    Rig r(f);
    const QByteArray newer = vg::testsupport::newerDatabase(f, QStringLiteral("НОВАЯ"));
    QVERIFY(!newer.isEmpty());
    r.server.serve(kPath, newer);
    r.server.setFault(fault);
    // The spy is set up before the download starts, so a signal cannot slip by unseen.
    QSignalSpy ended(r.center.get(), &UpdateCenter::downloadEnded);
    r.center->downloadBase();
    // The event loop has not run since downloadBase(), so these lines see the download while it is
    // still under way.
    QVERIFY(!r.button->isEnabled()); // while it runs
    QVERIFY(r.center->downloadWindow()->isVisible());
    QCOMPARE(r.center->downloadWindow()->windowTitle(), QStringLiteral("Загрузка обновлений"));
    QVERIFY(ended.wait(30000));
    // The first argument of the first signal tells whether the download succeeded.
    QCOMPARE(ended.at(0).at(0).toBool(), true);
    // The manifest first, then the file; the network layer sends a request again when the
    // server's close overtakes its reading of the answer (a loaded machine).
    QVERIFY(r.server.requests().size() >= 2);
    QCOMPARE(r.server.requests().first(), kManifestPath);
    for (const QByteArray& request : r.server.requests().mid(1))
        QCOMPARE(request, kPath);
    QCOMPARE(r.messages, QStringList{kDone});
    QVERIFY(r.updateFileIs(newer));
    QVERIFY(!QFile::exists(f.file(BaseDownload::partName())));
    QVERIFY(!r.button->isEnabled()); // for the rest of the run
    QCOMPARE(r.center->downloadDone(), qint64(newer.size()));
    // The total is compared only where the server announced a length; the other row gives no such
    // figure to rely on.
    if (fault == Fault::None)
        QCOMPARE(r.center->downloadTotal(), qint64(newer.size()));
    QVERIFY(!r.center->downloadWindow()->isVisible());
    QVERIFY(!r.center->downloadRequested());
}

// Each row has one cause of failure: either a faulty transfer of the unchanged directory, or a
// faultless transfer of a body that must be refused. A body is a keyword ("directory", "user",
// "empty") or an SQL statement that damages a copy of the directory.
void TestDownload::badDownloads_data() {
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<QString>("body"); // what is served at the path
    QTest::newRow("404") << Fault::NotFound << "directory";
    QTest::newRow("fewer bytes than announced") << Fault::ShortBody << "directory";
    QTest::newRow("closed mid-stream, no length") << Fault::CutNoLength << "directory";
    QTest::newRow("reset mid-stream") << Fault::Reset << "directory";
    QTest::newRow("200 with an HTML page") << Fault::HtmlPage << "directory";
    QTest::newRow("a database without the tables") << Fault::None << "user";
    QTest::newRow("the directory without FIRM.NAME") << Fault::None << "ALTER TABLE FIRM RENAME COLUMN NAME TO TITLE";
    QTest::newRow("the directory without banners") << Fault::None << "DELETE FROM Banners_Tab";
    QTest::newRow("empty answer") << Fault::None << "empty";
}

void TestDownload::badDownloads() {
    QFETCH(Fault, fault);
    QFETCH(QString, body);
    Fixture f;
    QVERIFY2(f.isValid(), qPrintable(f.error()));
    QFile data(body == u"user" ? f.userFile() : f.dataFile());
    QVERIFY(data.open(QIODevice::ReadOnly));
    // Read before anything is downloaded; the end of the test compares it to show that the refused
    // update left the current directory alone.
    const QByteArray original = f.value(QStringLiteral("SELECT NAME FROM FIRM WHERE ID = 1")).toUtf8();
    Rig r(f);
    // A space marks a statement: "DELETE FROM Banners_Tab" has one, the keywords have none. A new
    // keyword must therefore be a single word.
    const bool changed = body.contains(u' ');
    r.server.serve(kPath, body == u"empty" ? QByteArray() : changed ? damagedDirectory(f, body) : data.readAll());
    r.server.setFault(fault);
    QSignalSpy ended(r.center.get(), &UpdateCenter::downloadEnded);
    r.center->downloadBase();
    QVERIFY(ended.wait(30000));
    QCOMPARE(ended.at(0).at(0).toBool(), false);
    QCOMPARE(r.messages, QStringList{kFailed});
    // Refused content must go as well: a whole file that arrived without a fault may not wait
    // under the name the next start looks for.
    QVERIFY(r.noFilesLeft());
    QVERIFY(r.button->isEnabled()); // for a retry
    QVERIFY(!r.center->downloadWindow()->isVisible());
    QVERIFY(!r.center->downloadRequested());
    QCOMPARE(f.value(QStringLiteral("SELECT NAME FROM FIRM WHERE ID = 1")).toUtf8(), original);
}

void TestDownload::serverCannotFillTheDisk_data() {
    QTest::addColumn<Fault>("fault");
    QTest::newRow("10^12 bytes announced") << Fault::Flood;
    QTest::newRow("no length, no end") << Fault::FloodNoLength;
}

void TestDownload::serverCannotFillTheDisk() {
    QFETCH(Fault, fault);
    Fixture f;
    QVERIFY2(f.isValid(), qPrintable(f.error()));
    Rig r(f);
    // Lowers the floor of the size limit to 2 MiB, so that the endless body reaches the limit
    // soon.
    r.center->download()->wholeFileDownload()->setMinimumCap(2 * 1024 * 1024);
    r.server.serve(kPath, "x");
    r.server.setFault(fault);
    QSignalSpy ended(r.center.get(), &UpdateCenter::downloadEnded);
    r.center->downloadBase();
    QVERIFY(ended.wait(60000));
    QCOMPARE(ended.at(0).at(0).toBool(), false);
    QCOMPARE(r.messages, QStringList{kFailed});
    const qint64 cap = r.center->download()->wholeFileDownload()->cap();
    // The limit is four times the current directory, but not less than the floor. A directory of
    // 300,000 bytes gives 1,200,000, so the floor of 2,097,152 holds; one of 1,000,000 bytes gives
    // 4,000,000.
    QCOMPARE(cap, std::max<qint64>(2 * 1024 * 1024, 4 * QFileInfo(f.dataFile()).size()));
    // An announced flood is refused before its body; an endless one stops at the cap.
    QVERIFY(r.center->downloadDone() <= cap);
    if (fault == Fault::Flood)
        QCOMPARE(r.center->downloadDone(), qint64(0));
    QVERIFY(r.noFilesLeft());
    QVERIFY(r.button->isEnabled());
}

void TestDownload::tooLittleRoomOnTheVolume() {
    Fixture f;
    QVERIFY2(f.isValid(), qPrintable(f.error()));
    Rig r(f);
    const QByteArray newer = vg::testsupport::newerDatabase(f, QStringLiteral("НОВАЯ"));
    r.server.serve(kPath, newer);
    // Room for the update, but not for the update beside the current directory.
    r.center->download()->wholeFileDownload()->setFreeSpaceFunction([&](const QString&) { return qint64(newer.size()) + 1000; });
    QSignalSpy ended(r.center.get(), &UpdateCenter::downloadEnded);
    r.center->downloadBase();
    QVERIFY(ended.wait(30000));
    QCOMPARE(ended.at(0).at(0).toBool(), false);
    // For an update of 600,000 bytes the volume reports 601,000 free. That would hold the file
    // itself, so this message shows that the check asks for more than the update's own size.
    QCOMPARE(r.messages, QStringList{kDiskFull});
    QVERIFY(r.noFilesLeft());
    QVERIFY(r.button->isEnabled());

    // With room enough the same update is taken.
    r.messages.clear();
    // An empty function takes the made-up figure away again; center, server and body stay the
    // same, so only the room differs between the two attempts.
    r.center->download()->wholeFileDownload()->setFreeSpaceFunction({});
    r.center->downloadBase();
    // The spy still holds the first attempt's signal, so the second one brings the count to 2.
    QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 2, 30000);
    QCOMPARE(r.messages, QStringList{kDone});
    QVERIFY(r.updateFileIs(newer));
}

void TestDownload::cancelInProgressWindow_data() {
    QTest::addColumn<bool>("escape");
    QTest::newRow("its button") << false;
    QTest::newRow("Escape") << true;
}

void TestDownload::cancelInProgressWindow() {
    QFETCH(bool, escape);
    Fixture f;
    QVERIFY2(f.isValid(), qPrintable(f.error()));
    Rig r(f);
    // The server holds back the rest of the body, so the download cannot finish before the test
    // cancels it.
    QVERIFY(r.startStalled());
    vg::update::DownloadWindow* w = r.center->downloadWindow();
    QVERIFY(w->findChild<QLabel*>(QStringLiteral("Bytes_Label"))->text().contains(QStringLiteral(" из ")));
    auto* cancel = w->findChild<QPushButton*>(QStringLiteral("Cancel_Button"));
    QCOMPARE(cancel->text(), QStringLiteral("Отменить"));
    // Cancelling is reported by a signal of the download itself, so the spy sits there and not on
    // the center.
    QSignalSpy cancelled(r.center->download(), &vg::update::EditionDownload::cancelled);
    if (escape)
        QTest::keyClick(w, Qt::Key_Escape);
    else
        QTest::mouseClick(cancel, Qt::LeftButton);
    // Passes at once if the signal came during the click or key press; wait() on the spy would
    // look for a further one.
    QTRY_COMPARE_WITH_TIMEOUT(cancelled.count(), 1, 10000);
    QVERIFY(r.noFilesLeft()); // the next start keeps the old database
    // The user asked for the end, so neither success nor failure is reported.
    QVERIFY(r.messages.isEmpty());
    QVERIFY(r.button->isEnabled());
    QVERIFY(!w->isVisible());
    QVERIFY(!r.center->download()->isRunning());
}

void TestDownload::httpsDownload() {
    if (!QSslSocket::supportsSsl())
        QSKIP("no TLS backend");
    // A certificate for localhost, made for this run and trusted by this process only.
    QTemporaryDir keys;
    QProcess openssl;
    // The certificate signs itself, so adding it as an authority is enough to trust it. It names
    // localhost as a DNS entry for the host name check, and -nodes leaves the key without a
    // passphrase, so it can be read directly.
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
                   QStringLiteral("-nodes"), QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                   QStringLiteral("/CN=localhost"), QStringLiteral("-addext"), QStringLiteral("subjectAltName=DNS:localhost"),
                   QStringLiteral("-keyout"), keys.filePath(QStringLiteral("key.pem")), QStringLiteral("-out"),
                   keys.filePath(QStringLiteral("cert.pem"))});
    // waitForFinished() is also false when the program cannot be started, so a machine without
    // openssl skips the test and does not fail it.
    if (!openssl.waitForFinished(60000) || openssl.exitCode() != 0)
        QSKIP("openssl cannot make a certificate here");
    QFile certFile(keys.filePath(QStringLiteral("cert.pem")));
    QFile keyFile(keys.filePath(QStringLiteral("key.pem")));
    QVERIFY(certFile.open(QIODevice::ReadOnly) && keyFile.open(QIODevice::ReadOnly));
    const QSslCertificate certificate(&certFile);
    const QSslKey key(&keyFile, QSsl::Rsa);
    QVERIFY(!certificate.isNull() && !key.isNull());
    const QSslConfiguration before = QSslConfiguration::defaultConfiguration();
    QSslConfiguration trusting = before;
    trusting.addCaCertificate(certificate);
    QSslConfiguration::setDefaultConfiguration(trusting);
    // The default configuration belongs to the whole process, and a failed QVERIFY leaves the
    // function at once. The guard puts the old one back on every way out, so later tests do not
    // inherit the trust.
    const auto restore = qScopeGuard([&] { QSslConfiguration::setDefaultConfiguration(before); });

    Fixture f;
    QVERIFY2(f.isValid(), qPrintable(f.error()));
    UpdateServer tls;
    tls.useTls(certificate, key);
    QVERIFY(tls.listenLocal());
    const QByteArray newer = vg::testsupport::newerDatabase(f, QStringLiteral("НОВАЯ"));
    tls.serve(kPath, newer);
    // The center is pointed at tls; the rig's own server has no part in this test.
    Rig r(f, tls.address());
    QVERIFY(r.center->server().databaseUrl().scheme() == u"https");
    QSignalSpy ended(r.center.get(), &UpdateCenter::downloadEnded);
    r.center->downloadBase();
    QVERIFY(ended.wait(30000));
    QCOMPARE(r.messages, QStringList{kDone});
    QCOMPARE(tls.requests(), (QList<QByteArray>{kManifestPath, kPath}));
    QVERIFY(r.updateFileIs(newer));

    // A certificate nobody vouches for is refused, not waved through.
    QFile::remove(f.file(BaseDownload::targetName()));
    // Trust is withdrawn before the second rig is built, so its center starts without it.
    QSslConfiguration::setDefaultConfiguration(before);
    Rig untrusted(f, tls.address());
    const qsizetype seen = tls.requests().size();
    QSignalSpy refused(untrusted.center.get(), &UpdateCenter::downloadEnded);
    untrusted.center->downloadBase();
    QVERIFY(refused.wait(30000));
    QCOMPARE(untrusted.messages, QStringList{kFailed});
    // The handshake fails before any HTTP is sent, so the count stays at the two requests of the
    // first half.
    QCOMPARE(tls.requests().size(), seen); // no request got through
    // Holds only because the first half's update file was removed above.
    QVERIFY(untrusted.noFilesLeft());
}

void TestDownload::noConnection() {
    Fixture f;
    QVERIFY2(f.isValid(), qPrintable(f.error()));
    Rig r(f, QStringLiteral("update.example.org"));
    r.online = false;
    // Disabled beforehand, because an enabled button could not show whether the refusal had
    // touched it.
    r.button->setEnabled(false);
    r.center->downloadBase();
    // Compared right after the call, without a wait: being offline is found out before any request
    // is started.
    QCOMPARE(r.messages, QStringList{QStringLiteral("Отсутствует подключение к интернету.")});
    QVERIFY(!r.button->isEnabled()); // unchanged
    QVERIFY(!r.center->downloadWindow()->isVisible());
    QVERIFY(!r.center->download()->isRunning());
    QVERIFY(r.noFilesLeft());
}

void TestDownload::noServerSet() {
    Fixture f;
    QVERIFY2(f.isValid(), qPrintable(f.error()));
    // An address with the ftp scheme is treated like a missing one: the center reports failure
    // within the call and starts no download.
    Rig r(f, QStringLiteral("ftp://update.example.org"));
    r.center->downloadBase();
    QCOMPARE(r.messages, QStringList{kFailed});
    QVERIFY(r.button->isEnabled());
    QVERIFY(!r.center->download()->isRunning());
    // The rig's own server was listening all the time, so an empty list shows that the center did
    // not fall back to it.
    QVERIFY(r.server.requests().isEmpty());
}

void TestDownload::closingMidDownloadLeavesNothing() {
    Fixture f;
    QVERIFY2(f.isValid(), qPrintable(f.error()));
    Rig r(f);
    QVERIFY(r.startStalled());
    // Without a part file on disk at this point, the check after the reset would pass without
    // proving anything.
    QVERIFY(QFile::exists(f.file(BaseDownload::partName())));
    // Destroying the center has to stop the transfer and remove the part file. The rig's
    // destructor resets the pointer again, which does nothing on null.
    r.center.reset(); // the program ends with the download running
    QVERIFY(r.noFilesLeft());
}

void TestDownload::retryAfterFailure() {
    Fixture f;
    QVERIFY2(f.isValid(), qPrintable(f.error()));
    Rig r(f);
    const QByteArray newer = vg::testsupport::newerDatabase(f, QStringLiteral("НОВАЯ"));
    r.server.serve(kPath, newer);
    // The body is good and only its transfer is cut short, so clearing the fault is all the retry
    // needs to succeed.
    r.server.setFault(Fault::ShortBody);
    QSignalSpy ended(r.center.get(), &UpdateCenter::downloadEnded);
    r.center->downloadBase();
    QVERIFY(ended.wait(30000));
    QVERIFY(r.button->isEnabled());
    r.server.setFault(Fault::None);
    r.center->downloadBase();
    QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 2, 30000);
    QCOMPARE(ended.at(1).at(0).toBool(), true);
    // The list is not cleared between the attempts, so it shows one message for each, in order.
    QCOMPARE(r.messages, (QStringList{kFailed, kDone}));
    QCOMPARE(r.center->downloadTotal(), qint64(newer.size())); // a fresh total for the retry
    QVERIFY(r.updateFileIs(newer));
}

void TestDownload::downloadedUpdateIsSwappedInAtRestart() {
    Fixture f;
    QVERIFY2(f.isValid(), qPrintable(f.error()));
    // Sets up the row behind the database offer, so that the first window opens with that offer.
    vg::testsupport::setUpdateRow(f, QStringLiteral("Base_Update"), vg::testsupport::settingsDate(-1), false);
    UpdateServer server;
    QVERIFY(server.listenLocal());
    vg::testsupport::setUpdateServer(f, server.address());
    server.serve(kPath, vg::testsupport::newerDatabase(f, QStringLiteral("ИЗ ОБНОВЛЕНИЯ")));

    QStringList messages;
    QStringList dialogs;
    QString successText;
    bool download = true; // the user's answer to the database offer
    // Plays the user in both runs: notes each dialog's name, answers the database offer with
    // Return while download is true, and closes everything else with Escape.
    const auto user = [&](QDialog& d) {
        dialogs << d.objectName();
        d.show();
        // Read before the key press below closes the dialog.
        if (d.objectName() == u"TDl_Success_Form")
            successText = d.findChild<QLabel*>(QStringLiteral("Success_Label"))->text();
        QTest::keyClick(&d, d.objectName() == u"TDl_Base_Form" && download ? Qt::Key_Return : Qt::Key_Escape);
    };
    {
        // The block is the first run of the program: its end destroys the window, and with it the
        // center, before the second start.
        vg::app::MainWindow first(f.path());
        first.setDialogs({[](QWidget*, const QString&) {}, [&](QWidget*, const QString& t) { messages << t; }, user});
        QVERIFY(first.create());
        QSignalSpy ended(first.updates(), &UpdateCenter::downloadEnded);
        first.show();
        QVERIFY(ended.wait(30000));
        QCOMPARE(dialogs, QStringList{QStringLiteral("TDl_Base_Form")});
        QCOMPARE(messages, QStringList{kDone});
        QVERIFY(!first.findChild<QToolButton*>(QStringLiteral("Base_Update_Button"))->isEnabled());
        QVERIFY(QFile::exists(f.file(BaseDownload::targetName())));
        // The new directory lies beside the current one for now; the running program still works
        // with the old data.
        QVERIFY(f.value(QStringLiteral("SELECT NAME FROM FIRM WHERE ID = 1")) != QStringLiteral("ИЗ ОБНОВЛЕНИЯ"));
    }
    dialogs.clear();
    messages.clear();
    // The second run declines the offer, or it would start another download.
    download = false;
    // The callback gives the new window its dialogs, as setDialogs() did for the first one before
    // create().
    const std::unique_ptr<vg::app::MainWindow> second = vg::app::startMainWindow(f.path(), [&](vg::app::MainWindow& w) {
        w.setDialogs({[](QWidget*, const QString&) {}, [&](QWidget*, const QString& t) { messages << t; }, user});
    });
    QVERIFY(second);
    // The swap is over by the time startMainWindow() returns, before the window is shown, so the
    // name can be read from the new directory right away.
    QVERIFY(second->baseUpdated());
    QCOMPARE(f.value(QStringLiteral("SELECT NAME FROM FIRM WHERE ID = 1")), QStringLiteral("ИЗ ОБНОВЛЕНИЯ"));
    QSignalSpy shown(second.get(), &vg::app::MainWindow::formShown);
    second->show();
    QVERIFY(shown.wait(10000));
    // The new database brings its own offer row, still due: its offer, then the note.
    QCOMPARE(dialogs, (QStringList{QStringLiteral("TDl_Base_Form"), QStringLiteral("TDl_Success_Form")}));
    QVERIFY(messages.isEmpty());
    // True before the window was shown and false after the success note, so the note is not due a
    // second time.
    QVERIFY(!second->baseUpdated());
    QCOMPARE(successText, QStringLiteral("База данных обновлена."));
}

// Has the signature of TestClass::make. The caller owns the object; runTestClasses() puts it into
// a unique_ptr.
QObject* newTestDownload() { return new TestDownload; }

#include "test_download.moc"
