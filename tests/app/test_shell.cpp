#include "app/aboutbox.h"
#include "app/applicationsetup.h"
#include "app/icons.h"
#include "app/vgapplication.h"
#include "app/errordialog.h"
#include "app/helpwindow.h"
#include "app/pendingupdate.h"
#include "app/referencepage.h"
#include "app/startupchecks.h"
#include "app/windowstate.h"

#include "data/connection.h"
#include "data/query.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMainWindow>
#include <QAbstractButton>
#include <QMessageBox>
#include <QProcess>
#include <QScreen>
#include <QStyle>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTimer>
#include <QTranslator>
#include <QtTest>

using namespace vg;

namespace {

void touch(const QString& path, const QByteArray& content = {}) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
}

QString readFile(const QString& path) {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return QString::fromUtf8(f.readAll());
}

// A directory database with every table and one marker row, written through the query
// component from the schema notes.
void writeDirectoryDb(const QString& path, const QString& marker) {
    touch(path);
    data::Connection c;
    c.setEngineFile(QStringLiteral(VG_ENGINE_PATH));
    c.setDatabaseFile(path);
    data::Query q(c);
    q.setSql(readFile(QStringLiteral(VG_SOURCE_DIR "/data/schema.sql")));
    q.run();
    q.setSql(QStringLiteral("INSERT INTO FIRM (ID, NAME) VALUES (1, :N)"));
    q.setParam(QStringLiteral("N"), marker);
    q.run();
    // Banner data as a start takes it: more than 45 rows with their pictures, more than 9
    // main banners.
    const QDir folder = QFileInfo(path).dir();
    folder.mkpath(QStringLiteral("Banners"));
    q.setSql(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 46) "
                            "INSERT INTO Banners_Tab (BANNER_NAME) SELECT i FROM n; "
                            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 10) "
                            "INSERT INTO Banners_Main_Tab (ID, Last) SELECT i, 'False' FROM n"));
    q.run();
    for (int i = 1; i <= 46; ++i)
        touch(folder.filePath(QStringLiteral("Banners/%1.jpg").arg(i)));
}

QString markerOf(const QString& path) {
    data::Connection c;
    c.setEngineFile(QStringLiteral(VG_ENGINE_PATH));
    c.setDatabaseFile(path);
    data::Query q(c);
    q.setSql(QStringLiteral("SELECT NAME FROM FIRM WHERE ID = 1"));
    q.run();
    return q.text(u"NAME", 100);
}

} // namespace

class TestShell : public QObject {
    Q_OBJECT
private slots:
    void requiredFiles_data();
    void requiredFiles();
    void pendingUpdateApplied();
    void pendingUpdateRejected_data();
    void pendingUpdateRejected();
    void windowPlaceAcrossRuns();
    void windowPlaceOnNoMonitor();
    void errorDialogEndsEitherWay_data();
    void errorDialogEndsEitherWay();
    void aboutCreditsRestartFromTop();
    void referencePageLoadsOnce();
    void helpRaisesInsteadOfSecondWindow();
    void printIconLooksEnabled();
    void errorDialogCentredOnScreen();
    void handlerErrorBoxSpeaksRussian();
    void noGraphicalSession();
    void windowTitlesAsGiven();
};

void TestShell::requiredFiles_data() {
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QString>("missing");
    QTest::newRow("all") << QStringList{"Data.dat", "User.dat", "Data.dll"} << "";
    QTest::newRow("user other case") << QStringList{"Data.dat", "USER.DAT", "Data.dll"} << "";
    QTest::newRow("no data") << QStringList{"User.dat", "Data.dll"} << "Data.dat";
    QTest::newRow("no user") << QStringList{"Data.dat", "Data.dll"} << "User.Dat";
    QTest::newRow("no engine") << QStringList{"Data.dat", "User.dat"} << "Data.dll";
}

void TestShell::requiredFiles() {
    QFETCH(QStringList, present);
    QFETCH(QString, missing);
    QTemporaryDir dir;
    for (const QString& f : present)
        touch(dir.filePath(f));
    QCOMPARE(app::firstMissingRequiredFile(dir.path()), missing);
}

void TestShell::pendingUpdateApplied() {
    QTemporaryDir dir;
    const QString data = dir.filePath(QStringLiteral("Data.dat"));
    const QString backup = dir.filePath(QStringLiteral("Data.bak"));
    for (const bool accepted : {true, false}) {
        writeDirectoryDb(data, QStringLiteral("СТАРАЯ"));
        writeDirectoryDb(dir.filePath(QStringLiteral("Data_Update.dat")), QStringLiteral("НОВАЯ"));
        const auto r = app::applyPendingUpdate(dir.path(), QStringLiteral(VG_ENGINE_PATH));
        QVERIFY(r.applied);
        QVERIFY(r.onTrial);
        QVERIFY(r.error.isEmpty());
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("Data_Update.dat"))));
        QCOMPARE(markerOf(data), QStringLiteral("НОВАЯ"));
        QCOMPARE(markerOf(backup), QStringLiteral("СТАРАЯ"));
        // Until the start has passed, every start is a trial of the new file.
        QVERIFY(app::applyPendingUpdate(dir.path(), QStringLiteral(VG_ENGINE_PATH)).onTrial);
        if (accepted) {
            app::acceptUpdate(dir.path());
            QCOMPARE(markerOf(data), QStringLiteral("НОВАЯ"));
        } else {
            QVERIFY(app::rollBackUpdate(dir.path()));
            QCOMPARE(markerOf(data), QStringLiteral("СТАРАЯ"));
            QCOMPARE(markerOf(dir.filePath(QStringLiteral("Data_Update.bad"))), QStringLiteral("НОВАЯ"));
        }
        QVERIFY(!QFile::exists(backup));
        // Nothing pending: nothing happens.
        QVERIFY(!app::applyPendingUpdate(dir.path(), QStringLiteral(VG_ENGINE_PATH)).applied);
        QVERIFY(QFile::remove(data));
    }
}

void TestShell::pendingUpdateRejected_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("not a database") << QByteArray(8192, 'z');
    QTest::newRow("truncated download") << QByteArray("SQLite format 3\0", 16);
    QTest::newRow("empty database") << QByteArray();
}

void TestShell::pendingUpdateRejected() {
    QFETCH(QByteArray, content);
    QTemporaryDir dir;
    writeDirectoryDb(dir.filePath(QStringLiteral("Data.dat")), QStringLiteral("СТАРАЯ"));
    touch(dir.filePath(QStringLiteral("Data_Update.dat")), content);
    const auto r = app::applyPendingUpdate(dir.path(), QStringLiteral(VG_ENGINE_PATH));
    QVERIFY(!r.applied);
    QCOMPARE(r.error, app::updateFailedText());
    // The old database stays whole and the bad file is out of the way.
    QCOMPARE(markerOf(dir.filePath(QStringLiteral("Data.dat"))), QStringLiteral("СТАРАЯ"));
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("Data_Update.dat"))));
    QVERIFY(QFile::exists(dir.filePath(QStringLiteral("Data_Update.bad"))));
}

void TestShell::windowPlaceAcrossRuns() {
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("vestgrad.ini"));
    app::WindowState state(ini);
    QVERIFY(!state.saved());
    {
        QMainWindow w;
        w.setGeometry(40, 50, 700, 500);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY(state.save(w).isEmpty());
    }
    QVERIFY(state.saved());
    QVERIFY(readFile(ini).contains(QStringLiteral("Maximized=False")));
    {
        QMainWindow w;
        state.restore(w);
        QCOMPARE(w.geometry(), QRect(40, 50, 700, 500));
        w.showMaximized();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QTRY_VERIFY(w.isMaximized());
        QVERIFY(state.save(w).isEmpty());
    }
    QVERIFY(readFile(ini).contains(QStringLiteral("Maximized=True")));
    {
        QMainWindow w;
        state.restore(w);
        QVERIFY(w.windowState() & Qt::WindowMaximized);
        w.setWindowState(Qt::WindowNoState); // restoring gives back the rectangle from before
        QCOMPARE(w.geometry(), QRect(40, 50, 700, 500));
    }
}

void TestShell::windowPlaceOnNoMonitor() {
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("vestgrad.ini"));
    touch(ini, "[Form_MainFormState]\nLeft=5000\nTop=4000\nRight=5800\nBottom=4600\nSaved=True\n");
    QMainWindow w;
    app::WindowState(ini).restore(w);
    QCOMPARE(w.geometry(), QRect(0, 0, 800, 600));
}

void TestShell::errorDialogEndsEitherWay_data() {
    QTest::addColumn<bool>("byOk");
    QTest::newRow("OK") << true;
    QTest::newRow("close box") << false;
}

void TestShell::errorDialogEndsEitherWay() {
    QFETCH(bool, byOk);
    QString name, title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    qsizetype buttons = 0;
    QTimer::singleShot(50, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        name = box->objectName();
        title = box->windowTitle();
        text = box->text();
        icon = box->icon();
        buttons = box->buttons().size();
        if (byOk)
            box->button(QMessageBox::Ok)->click();
        else
            box->close();
    });
    app::showStartupErrorDialog(nullptr, QStringLiteral("Нет файла"));
    // The call returns however the box was closed: the caller then ends the program.
    QCOMPARE(name, QStringLiteral("Error_Dialog"));
    QCOMPARE(title, app::startupErrorTitle());
    QCOMPARE(text, app::startupErrorText());
    QCOMPARE(icon, QMessageBox::Critical);
    QCOMPARE(buttons, 1);
}

void TestShell::aboutCreditsRestartFromTop() {
    app::AboutBox box;
    auto run = [&] {
        QTimer::singleShot(300, &box, [&] { box.close(); });
        box.exec();
        return box.credits()->position();
    };
    const int first = run();
    QVERIFY(first < 180);
    QVERIFY(!box.scrollTimer()->isActive());
    const int second = run();
    QVERIFY(second < 180);
    QVERIFY(qAbs(first - second) < 8); // started again from 180, not from where it stopped
    // The lowest position is one line height per credit line; past it the list starts over.
    auto* credits = box.credits();
    credits->start();
    QCOMPARE(credits->lowest(), -15 * int(credits->lines().size()));
    for (int i = 0; i < 180 - credits->lowest(); ++i)
        credits->tick();
    QCOMPARE(credits->position(), credits->lowest());
    credits->tick();
    QCOMPARE(credits->position(), 180);
}

void TestShell::referencePageLoadsOnce() {
    QTemporaryDir dir;
    // As copied from a CD: every name in capitals.
    touch(dir.filePath(QStringLiteral("HTML/SLUJBI/SPRAVKA.HTML")),
          "<html><body><p>Скорая помощь 03</p></body></html>");
    app::ReferencePage p(QStringLiteral("HTML_SPR"), dir.path(), QStringLiteral("Html/Slujbi/Spravka.html"));
    p.loadOnce();
    p.loadOnce();
    QCOMPARE(p.loadCount(), 1);
    QVERIFY(p.viewer()->toPlainText().contains(QStringLiteral("Скорая помощь")));

    app::ReferencePage missing(QStringLiteral("HTML_GOS"), dir.path(), QStringLiteral("Html/Slujbi/Gosorgany.html"));
    missing.loadOnce();
    QVERIFY(missing.viewer()->toPlainText().isEmpty());
}

void TestShell::helpRaisesInsteadOfSecondWindow() {
    QTemporaryDir dir;
    touch(dir.filePath(QStringLiteral("Help/index.html")), "<html><body>Справка</body></html>");
    app::HelpLauncher help(dir.path());
    help.open(nullptr);
    QWidget* first = help.window();
    QVERIFY(first);
    help.open(nullptr);
    QCOMPARE(help.window(), first);
    int helpWindows = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        helpWindows += w->objectName() == QLatin1String("Help_Window") && w->isVisible();
    QCOMPARE(helpWindows, 1);
    first->close();
    QTRY_VERIFY(!help.window());
}

void TestShell::printIconLooksEnabled() {
    const QIcon icon = app::icons::print();
    const QImage normal = icon.pixmap(32, QIcon::Normal).toImage();
    const QImage disabled = icon.pixmap(32, QIcon::Disabled).toImage();
    int coloured = 0;
    for (int y = 0; y < normal.height(); ++y)
        for (int x = 0; x < normal.width(); ++x) {
            const QColor c = normal.pixelColor(x, y);
            coloured += c.alpha() > 200 && c.hsvSaturation() > 120;
        }
    QVERIFY2(coloured > 50, qPrintable(QString::number(coloured)));
    QVERIFY(normal != disabled);
}

void TestShell::errorDialogCentredOnScreen() {
    // The main window of a failed start exists but is never shown.
    QMainWindow hidden;
    hidden.setGeometry(500, 400, 892, 613);
    QPoint centre;
    QTimer::singleShot(50, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            centre = box->frameGeometry().center();
            box->close();
        }
    });
    app::showStartupErrorDialog(&hidden, QStringLiteral("Нет файла"));
    const QPoint screen = QGuiApplication::primaryScreen()->availableGeometry().center();
    QVERIFY2((centre - screen).manhattanLength() <= 4,
             qPrintable(QStringLiteral("%1,%2 vs %3,%4").arg(centre.x()).arg(centre.y()).arg(screen.x()).arg(screen.y())));
}

void TestShell::handlerErrorBoxSpeaksRussian() {
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QTimer::singleShot(50, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            text = box->text() + box->informativeText() + box->detailedText();
            icon = box->icon();
            box->close();
        }
    });
    QTest::ignoreMessage(QtWarningMsg, "database disk image is malformed");
    app::VgApplication::showError(QStringLiteral("database disk image is malformed"));
    QCOMPARE(text, app::VgApplication::errorBoxText());
    QCOMPARE(icon, QMessageBox::Critical);
    QVERIFY(!text.contains(QStringLiteral("malformed")));
}

void TestShell::noGraphicalSession() {
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(VG_PROGRAM_PATH), {});
    QVERIFY(program.waitForFinished(60000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit); // no abort
    QCOMPARE(program.exitCode(), 1);
    const QString said = QString::fromLocal8Bit(program.readAllStandardError());
    QVERIFY2(said.contains(app::noGraphicalSessionText()), qPrintable(said));
}

void TestShell::windowTitlesAsGiven() {
    // Qt appends an application display name to every window title where one was set; the
    // program sets none, so a title such as "Ортис 2008" reads exactly so. An explicitly set
    // display name would no longer follow the application name.
    const QString style = QApplication::style()->name();
    const QFont font = QApplication::font();
    app::setUpApplication(*qApp);
    QCOMPARE(QApplication::applicationName(), QStringLiteral("Вестград 2008"));
    QApplication::setApplicationName(QStringLiteral("проба"));
    QCOMPARE(QGuiApplication::applicationDisplayName(), QStringLiteral("проба"));
    QApplication::setApplicationName(QStringLiteral("Вестград 2008"));
    QApplication::setStyle(style);
    QApplication::setFont(font);
    qDeleteAll(qApp->findChildren<QTranslator*>(Qt::FindDirectChildrenOnly)); // the kit's Russian texts
}

QTEST_MAIN(TestShell)
#include "test_shell.moc"
