/*
 * Checks how starts that share a folder exclude each other through a lock file, and how a process
 * signal ends a running main window. Each SingleInstance object stands for one program start, and
 * destroying it stands for that program's end. The signal test starts a download from a local
 * stalling server, raises a real signal, then inspects the window, the download and the files.
 * main() builds a VgApplication itself, so the tests run under the program's own application
 * class.
 */
#include "app/mainwindow.h"
#include "app/singleinstance.h"
#include "app/terminationsignals.h"
#include "app/vgapplication.h"
#include "support/fixture.h"
#include "update/basedownload.h"
#include "update/editiondownload.h"
#include "update/server/updateserver.h"
#include "update/updatecenter.h"

#include <QDialog>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QSettings>
#include <QSignalSpy>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <csignal>

using vg::app::SingleInstance;
using vg::testsupport::Fixture;

// One running window per installation, and the end of the program on a signal.
class TestInstance : public QObject {
    Q_OBJECT
private slots:
    void secondStartKnocksAndEnds();
    void lockOfAKilledProgramIsTakenOver();
    void otherFolderIsAnotherInstallation();
    void signalEndsAsAClose_data();
    void signalEndsAsAClose();
};

void TestInstance::secondStartKnocksAndEnds() {
    QTemporaryDir dir;
    auto first = std::make_unique<SingleInstance>(dir.path());
    QVERIFY(first->acquire());
    QVERIFY(QFileInfo(first->lockPath()).dir() == QDir(dir.path())); // in the installation
    QSignalSpy knocked(first.get(), &SingleInstance::knocked);
    // Not shown by the test, so it can become visible below only through the knock.
    QWidget window;
    first->raiseOnKnock(&window);
    {
        SingleInstance second(dir.path());
        QVERIFY(!second.acquire());
    }
    // wait() counts signals that arrive while it runs its event loop; a knock delivered inside
    // second.acquire() would not satisfy it.
    QVERIFY(knocked.wait(10000));
    QVERIFY(window.isVisible()); // brought to the front
    // Once the first has ended, a new start holds the folder.
    first.reset();
    SingleInstance next(dir.path());
    QVERIFY(next.acquire());
    SingleInstance third(dir.path());
    QVERIFY(!third.acquire());
}

void TestInstance::lockOfAKilledProgramIsTakenOver() {
    QTemporaryDir dir;
    SingleInstance probe(dir.path());
    // The lock of a program that no longer runs, as a kill leaves it.
    QProcess gone;
    gone.start(QStringLiteral("true"));
    QVERIFY(gone.waitForFinished(10000));
    // QProcess gives 0 once no process runs, and then 999999 is written.
    const qint64 pid = gone.processId() > 0 ? gone.processId() : 999999;
    QFile lock(probe.lockPath());
    QVERIFY(lock.open(QIODevice::WriteOnly));
    // Process id, program name and host name, a line each. The id means something only on the
    // machine that gave it, hence this host's name.
    lock.write(QByteArray::number(pid) + "\nvestgrad\n" + QSysInfo::machineHostName().toUtf8() + "\n");
    // Closing writes the buffered lines out before acquire() reads them.
    lock.close();
    QVERIFY(probe.acquire());
    SingleInstance later(dir.path());
    QVERIFY(!later.acquire());
}

void TestInstance::otherFolderIsAnotherInstallation() {
    QTemporaryDir a;
    QTemporaryDir b;
    SingleInstance first(a.path());
    SingleInstance other(b.path());
    QVERIFY(first.acquire());
    QVERIFY(other.acquire());
}

void TestInstance::signalEndsAsAClose_data() {
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM") << SIGTERM;
    QTest::newRow("SIGINT") << SIGINT;
    QTest::newRow("SIGHUP") << SIGHUP;
}

void TestInstance::signalEndsAsAClose() {
    QFETCH(int, signal);
    Fixture f;
    QVERIFY2(f.isValid(), qPrintable(f.error()));
    vg::update::UpdateServer server;
    QVERIFY(server.listenLocal());
    server.serve("/download/base/vst/Data_Update.dat", QByteArray(1 << 20, 'x'));
    server.setFault(vg::update::UpdateServer::Fault::Stall);
    {
        // The scope ends this QSettings, which writes the address to disk before MainWindow is
        // built on the folder.
        QSettings ini(f.file(QStringLiteral("vestgrad.ini")), QSettings::IniFormat);
        ini.setValue(QStringLiteral("Update/Server"), server.address());
    }
    auto window = std::make_unique<vg::app::MainWindow>(f.path());
    // Empty callbacks, so no message box waits for a click.
    window->setDialogs({[](QWidget*, const QString&) {}, [](QWidget*, const QString&) {}, [](QDialog&) {}});
    QVERIFY(window->create());
    window->show();
    vg::app::TerminationSignals ends;
    ends.closeOnSignal(window.get());
    QSignalSpy received(&ends, &vg::app::TerminationSignals::received);
    window->updates()->downloadBase();
    const QString part = f.file(vg::update::BaseDownload::partName());
    QTRY_VERIFY_WITH_TIMEOUT(window->updates()->downloadDone() > 0, 30000);
    // The signal comes while a modal dialog is open over the window.
    {
        QDialog modal(window.get());
        // A zero timer fires once exec() runs its event loop, so the signal finds the dialog open;
        // raised directly, it would come before it.
        QTimer::singleShot(0, [signal] { std::raise(signal); });
        modal.exec(); // ended by the signal
    }
    QCOMPARE(received.count(), 1);
    QCOMPARE(received.at(0).at(0).toInt(), signal);
    QVERIFY(!window->isVisible());
    QVERIFY(!window->updates()->download()->isRunning());
    QVERIFY(!QFileInfo::exists(part));
    QSettings ini(f.file(QStringLiteral("vestgrad.ini")), QSettings::IniFormat);
    // "Update" is one group, so a second one must have been written on closing.
    QVERIFY(ini.childGroups().size() > 1); // the window's position beside the server
    window.reset();
    QVERIFY(!QFileInfo::exists(f.file(vg::update::BaseDownload::targetName())));
}

int main(int argc, char** argv) {
    vg::app::VgApplication app(argc, argv);
    TestInstance t;
    return QTest::qExec(&t, argc, argv);
}

#include "test_instance.moc"
