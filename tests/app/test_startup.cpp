/*
 * Starts the main window over throwaway installations on disk and checks what the user sees and
 * what is left in the files. A Fixture supplies the directory, a test damages or extends it
 * through SQL or file operations, and then Start calls create() on one window, or Trial goes
 * through startMainWindow(), which also deals with a waiting update. Both replace the dialogs with
 * recorders, so a test reads the texts afterwards instead of being stopped by a box. Writer adds a
 * second process that holds a database file inside an open transaction. Work that the window puts
 * off needs show() and a running event loop, which is why many checks wait with QTRY macros while
 * others deliberately run before any event.
 */
#include "app/applicationsetup.h"
#include "app/errordialog.h"
#include "app/helpwindow.h"
#include "app/mainwindow.h"
#include "app/pendingupdate.h"
#include "app/pendingupdatetrial.h"
#include "app/referencepage.h"
#include "app/vgapplication.h"

#include "banners/bannerplayer.h"
#include "banners/bannerrotation.h"
#include "browse/activitytab.h"
#include "browse/firmstab.h"
#include "browse/listgrid.h"
#include "browse/searchform.h"
#include <QAction>
#include <QComboBox>
#include "map/basemap.h"
#include "map/gisviewer.h"
#include "map/mapaddresses.h"
#include "map/mappage.h"
#include "update/updaterow.h"
#include "favourites/bookmarkstore.h"
#include "data/dberror.h"
#include "data/query.h"
#include "map/mappage.h"
#include "update/updaterow.h"
#include "favourites/bookmarkstore.h"
#include "support/fixture.h"
#include "favourites/favorittab.h"
#include "favourites/favourites.h"
#include "favourites/bookmarkmenus.h"

#include <QClipboard>
#include <QDialog>
#include <QDir>
#include <QProcess>
#include <QSettings>
#include <QStyle>
#include <QTabBar>
#include <QToolButton>
#include <QThread>
#include <QTimer>
#include <cstdio>
#include <QLineEdit>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTranslator>
#include <QtTest>

using vg::app::MainWindow;
using vg::testsupport::Fixture;

namespace {

// A main window over a fixture whose dialogs only record what they would show.
struct Start {
    MainWindow window;
    QStringList errors;
    QStringList messages;
    int execs = 0;
    bool pausedWhileOpen = false;
    bool ok = false;

    // Only create() is run here; the window stays hidden until a test calls show(). The recorders
    // capture this, so a Start has to stay where it was constructed.
    explicit Start(const Fixture& f) : window(f.path()) {
        window.setDialogs({[this](QWidget*, const QString& d) { errors << d; },
                           [this](QWidget*, const QString& t) { messages << t; },
                           [this](QDialog&) {
                               // The dialog is counted and not executed, so the code that opened
                               // it goes on at once as if the user had closed it.
                               ++execs;
                               pausedWhileOpen = window.rotation() && window.rotation()->isPaused() &&
                                                 !window.timerBanner()->isActive();
                           }});
        // False means the start was refused and errors holds the reason. Failures in work that
        // waits for the event loop come later, with ok already true.
        ok = window.create();
    }
};

// The start as the program runs it: a failing update on trial is rolled back and the program
// starts again on the previous database.
struct Trial {
    QStringList errors;
    QStringList messages;
    int starts = 0;
    int execs = 0;
    // Declared last so that it is destroyed first, while the lists and counters its recorders
    // write to still exist. It is null when the program could not start.
    std::unique_ptr<MainWindow> window;

    explicit Trial(const Fixture& f) {
        window = vg::app::startMainWindow(f.path(), [this](MainWindow& w) {
            // The setup callback runs for a window before its start, so the count tells whether
            // the program had to start over: 1 means the first attempt was kept.
            ++starts;
            w.setDialogs({[this](QWidget*, const QString& d) { errors << d; },
                          [this](QWidget*, const QString& t) { messages << t; }, [this](QDialog&) { ++execs; }});
        });
    }
};

// Runs the SQL over a connection of its own, apart from the window's, and returns the first column
// of the first row. Rows count from 1 and columns from 0, hence textAt(1, 0). A statement without
// rows gives an empty string; a failing one throws DbError.
QString runOn(const QString& file, const Fixture& f, const QString& sql) {
    vg::data::Connection c(QStringLiteral("Test"));
    c.setEngineFile(f.engineFile());
    c.setDatabaseFile(file);
    vg::data::Query q(c);
    q.setSql(sql);
    q.run();
    return q.rowCount() > 0 ? q.textAt(1, 0) : QString();
}

// SQLite answers "ok" for an intact file. An error becomes its message, so a file that cannot even
// be read shows up as a failed comparison with the reason in it, not as an exception leaving the
// test.
QString quickCheck(const QString& file, const Fixture& f) {
    try {
        return runOn(file, f, QStringLiteral("PRAGMA quick_check"));
    } catch (const vg::data::DbError& e) {
        return e.message();
    }
}

// "Data_Update.dat": a copy of the installation's database with the statements applied.
bool makeUpdate(const Fixture& f, const QString& sql) {
    const QString update = f.file(QStringLiteral("Data_Update.dat"));
    // QFile::copy does not overwrite, so a second update for the same fixture gives false unless
    // the first one has been taken away.
    if (!QFile::copy(f.dataFile(), update))
        return false;
    // An SQL error leaves as DbError, not as false; the copy then stays on disk with whatever had
    // been applied.
    runOn(update, f, sql);
    return true;
}

// The firm with ID 1 is the marker of these tests: updates rename it, so its name tells which of
// the two databases now stands as "Data.dat".
QString firstName(const Fixture& f) { return f.value(QStringLiteral("SELECT NAME FROM FIRM WHERE ID = 1")); }

// Files of the update's life beside "Data.dat", which must end with none but a rejected one.
QStringList leftovers(const Fixture& f) {
    // The first pattern takes in ".dat", ".bad", ".part" and a journal of the update, the last one
    // the journal of "Data.dat". Sorting by name lets tests compare with a literal list.
    return QDir(f.path()).entryList({QStringLiteral("Data_Update*"), QStringLiteral("Data.bak"),
                                     QStringLiteral("Data.dat-*")},
                                    QDir::Files, QDir::Name);
}

// Another program inside a write transaction on "Data.dat": the test program itself, started
// again with VG_TEST_WRITER set. It changes many pages, reports "ready" and waits to be killed.
struct Writer {
    // Held by reference, so the fixture has to be declared before the writer and outlive it.
    const Fixture& f;
    QString file;
    QProcess process;
    explicit Writer(const Fixture& fixture, QString name = QStringLiteral("Data.dat"))
        : f(fixture), file(std::move(name)) {}
    // A failed QVERIFY returns from the test at once. The child loops forever, so without this it
    // would stay behind and keep its lock on the file.
    ~Writer() { kill(); }
    // Starts this same executable with two extra environment variables; main() sees the first and
    // turns into runWriter(). True means that the child's transaction is open and its pages are
    // changed.
    bool start() {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VG_TEST_WRITER"), f.path());
        env.insert(QStringLiteral("VG_TEST_WRITER_FILE"), file);
        process.setProcessEnvironment(env);
        process.start(QCoreApplication::applicationFilePath(), {});
        if (!process.waitForStarted(30000))
            return false;
        QByteArray seen;
        // The word may arrive in pieces, such as "rea" and then "dy", so the output is gathered
        // and searched as a whole. A child that dies early ends the loop through its state, and
        // the result is then false.
        while (!seen.contains("ready") && process.state() == QProcess::Running) {
            process.waitForReadyRead(1000);
            seen += process.readAllStandardOutput();
        }
        // Kept for output(), which the tests print when start() fails; an error of the child's
        // engine would be found here.
        out_ = seen + process.readAllStandardError();
        return seen.contains("ready");
    }
    void kill() {
        // Tests call kill() themselves and the destructor calls it again; the second call finds no
        // running process and does nothing.
        if (process.state() != QProcess::NotRunning) {
            process.kill(); // SIGKILL: no rollback, no cleanup
            // The locks of the child go when the process has ended, so the wait makes sure that
            // the next step of the test meets a dead writer and not a dying one.
            process.waitForFinished(30000);
        }
    }
    QString output() const { return QString::fromLocal8Bit(out_); }

private:
    QByteArray out_;
};

// The child's whole life, entered before any application object exists. It never returns:
// connection and query stay alive, and with them the open transaction, until the parent kills the
// process.
int runWriter(const QString& appDir, const QString& file) {
    vg::data::Connection c(QStringLiteral("Writer"));
    c.setEngineFile(appDir + QStringLiteral("/Data.dll"));
    c.setDatabaseFile(appDir + u'/' + file);
    vg::data::Query q(c);
    // A tiny cache makes the engine write changed pages into the file before the commit.
    q.setSql(QStringLiteral("PRAGMA cache_size = 2; BEGIN;"
                            "UPDATE FIRM SET NAME = NAME || ' УБИТ';"
                            "UPDATE ADDRESS SET NOTE = 'УБИТ' || hex(randomblob(40));"
                            "UPDATE Banners_Main_Tab SET Image = randomblob(length(Image))"));
    // There is no COMMIT in the statements, so when this returns the changes are still pending and
    // the rollback journal lies beside the file.
    q.run();
    std::fputs("ready\n", stdout);
    // Output into a pipe is buffered and the loop below never ends, so without the flush the
    // parent would not get to see "ready".
    std::fflush(stdout);
    for (;;)
        QThread::sleep(1);
}

// Every text value of every table of a database file rewritten as a BLOB of the same bytes.
void storeTextsAsBlobs(const QString& file, const Fixture& f) {
    // Works from the schema, so it needs no list of tables: the outer query gives the table names,
    // and for each table one UPDATE over its columns is put together and run.
    vg::data::Connection c(QStringLiteral("Test"));
    c.setEngineFile(f.engineFile());
    c.setDatabaseFile(file);
    vg::data::Query tables(c);
    tables.setSql(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"));
    tables.run();
    // A query of its own, because the loop still reads its table names from the first one.
    vg::data::Query q(c);
    for (int t = 1; t <= tables.rowCount(); ++t) {
        q.setSql(QStringLiteral("SELECT name FROM pragma_table_info('%1')").arg(tables.textAt(t, 0)));
        q.run();
        // The column names are collected here before q is given the UPDATE, which replaces the
        // rows they are read from.
        QStringList sets;
        // For a column NAME this gives "NAME" = CASE WHEN typeof("NAME") = 'text' THEN CAST("NAME"
        // AS BLOB) ELSE "NAME" END. Numbers, nulls and values that are blobs already are written
        // back unchanged.
        for (int r = 1; r <= q.rowCount(); ++r)
            sets << QStringLiteral("\"%1\" = CASE WHEN typeof(\"%1\") = 'text' THEN CAST(\"%1\" AS BLOB) "
                                   "ELSE \"%1\" END").arg(q.textAt(r, 0));
        q.setSql(QStringLiteral("UPDATE \"%1\" SET %2").arg(tables.textAt(t, 0), sets.join(u',')));
        q.run();
    }
}

// Gives the ID of the main banner marked as shown last. The comparison is with text, and in SQLite
// a BLOB never equals a text, so a database treated by storeTextsAsBlobs() needs a CAST instead,
// as in textsStoredAsBlobs().
QString lastMainBanner(const Fixture& f) {
    return f.value(QStringLiteral("SELECT ID FROM Banners_Main_Tab WHERE Last = 'True'"));
}

} // namespace

// QtTest runs the private slots in this order and feeds each test from the slot of the same name
// ending in _data, if there is one. Each test builds its own Fixture, so none depends on files
// left by another. What is shared by the whole process, such as the error sink, the rename
// function, font and style, is put back by the test that changed it.
class TestStartup : public QObject {
    Q_OBJECT
private slots:
    void normalStart();
    void missingRequiredFile_data();
    void missingRequiredFile();
    void userFileInOtherCase();
    void bannerCounts_data();
    void bannerCounts();
    void missingBannerPicture();
    void unreadableDirectory();
    void brokenMapLayer_data();
    void brokenMapLayer();
    void requestsBeforeTheDeferredStart();
    void goodUpdateIsSwappedIn();
    void damagedUpdateKeepsDatabase();
    void updateThatCannotStartIsRolledBack_data();
    void updateThatCannotStartIsRolledBack();
    void failingRenameKeepsBothFiles_data();
    void failingRenameKeepsBothFiles();
    void updateAfterKilledWriter();
    void staleJournalOfTheUpdateNeverRollsIntoIt();
    void lockedUpdateWaits();
    void heldDirectoryIsNamedBusy();
    void leftoverPartialDownloadIsRemoved();
    void readOnlyInstallationStarts();
    void interruptedSwapIsFinished_data();
    void interruptedSwapIsFinished();
    void mainBannerTakesItsTurnAcrossStarts();
    void textsStoredAsBlobs();
    void windowPositionAcrossRuns();
    void fiveTabsAt800x600();
    void windowKeysFromAnyControl();
    void referencePagesLoadOnce();
    void oneBoxPerFailure();
    void aboutBoxPausesTheBanner();
    void nothingRunsBehindTheErrorDialog_data();
    void nothingRunsBehindTheErrorDialog();
    void copyCardToClipboard();
    void bannerClickOpensItsFirm();
};

// Follows a click on the firm banner: the chooser knows the address on show, the ADDRESS table
// gives its firm, and that firm must become the current row of the first tab.
void TestStartup::bannerClickOpensItsFirm() {
    Fixture f;
    Start s(f);
    QVERIFY(s.ok);
    s.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&s.window));
    auto* pages = s.window.findChild<QTabWidget*>(QStringLiteral("Main_Page_Control"));
    // Starting from tab 1 makes the change to tab 0 below a result of the click and not the state
    // the window had anyway.
    pages->setCurrentIndex(1); // from another list tab
    const qint64 address = s.window.rotation()->chooser().currentBannerAddress();
    QVERIFY(address != 0);
    const qint64 firm =
        f.value(QStringLiteral("SELECT FIRM_ID FROM ADDRESS WHERE ID = %1").arg(address)).toLongLong();
    auto* player = s.window.findChild<QWidget*>(QStringLiteral("Banner_Ort_Show"));
    QVERIFY(player && player->isVisible());
    QTest::mouseClick(player, Qt::LeftButton);
    QCOMPARE(pages->currentIndex(), 0);
    auto* grid = s.window.firmsTab()->grid();
    QCOMPARE(grid->keyAt(grid->currentRow()), firm);
    // The grid moves at once but the card follows through the event loop, so the row of the last
    // card built is waited for.
    QTRY_COMPARE(s.window.firmsTab()->lastFirmRow(), grid->currentRow());
}

// Puts in a firm with known data and compares the clipboard with the exact text. The name begins
// with "ААА" so that it sorts to row 1, whose card is built without any selection.
void TestStartup::copyCardToClipboard() {
    Fixture f;
    // A firm of one address with two phones and one rubric, nothing else.
    f.exec(QStringLiteral(
        "INSERT INTO FIRM (ID, NAME, HTML_BOOL, PRIVATE_ID, NOTE_ID) VALUES (9000, 'ААА КОПИЯ', 'False', 0, 0);"
        "INSERT INTO ADDRESS (ID, FIRM_ID, STREET_ID, BUILDING_NUMBER, CITY_ID) VALUES (90000, 9000, 0, 0, 1);"
        "INSERT INTO Phone VALUES (90000, '(4212) 11-22-33', 0);"
        "INSERT INTO Phone VALUES (90000, '(4212) 44-55-66', 0);"
        "INSERT INTO ACTIVITY (ID, NAME, PARENT_ID) VALUES (9000, 'Копирование', 0);"
        "INSERT INTO ADDRESS_ACTIVITY VALUES (90000, 9000, 'False')"));
    Start s(f);
    QVERIFY(s.ok);
    s.window.show();
    auto* firms = s.window.firmsTab();
    QTRY_COMPARE(firms->lastFirmRow(), 1);
    QCOMPARE(firms->grid()->nameAt(1), QStringLiteral("ААА КОПИЯ"));
    // The expected text is name, town, both phones and rubric, joined by CR LF. The card writes
    // the rubric in small letters: "Копирование" in the table becomes "копирование" here.
    s.window.findChild<QAction*>(QStringLiteral("Copy"))->trigger();
    const QString town = f.value(QStringLiteral("SELECT NAME FROM CITY WHERE ID = 1"));
    QCOMPARE(QGuiApplication::clipboard()->text(),
             QStringLiteral("ААА КОПИЯ\r\n%1\r\n(4212) 11-22-33\r\n(4212) 44-55-66\r\nкопирование").arg(town));

    // The rubric tab copies its rubric lines as stored, capital included.
    auto* activity = s.window.activityTab();
    auto* rubrics = activity->rubricGrid();
    int row = 0;
    // Grid rows count from 1, so 0 serves as "not found yet" and also ends the loop as soon as the
    // key has been met.
    for (int r = 1; r <= rubrics->rowCount() && row == 0; ++r)
        row = rubrics->keyAt(r) == 9000 ? r : 0;
    QVERIFY(row > 0);
    rubrics->setCurrentRow(row, true);
    // Called directly, so the firms of the rubric are there for the next line without waiting for
    // a timer.
    activity->readActivity();
    QCOMPARE(activity->firmGrid()->rowCount(), 1);
    s.window.findChild<QAction*>(QStringLiteral("MenuCopyActivityFirm"))->trigger();
    QVERIFY(QGuiApplication::clipboard()->text().startsWith(QStringLiteral("ААА КОПИЯ\r\n")));
    QVERIFY(QGuiApplication::clipboard()->text().endsWith(QStringLiteral("\r\nКопирование")));
}

void TestStartup::nothingRunsBehindTheErrorDialog_data() {
    QTest::addColumn<QString>("damage");
    QTest::addColumn<bool>("late"); // found after create() has returned
    QTest::newRow("missing user database") << "remove User.dat" << false;
    QTest::newRow("missing table of the street list") << "DROP TABLE STREET" << true;
}

// Checks that a failed start brings up one dialog and that the rest of the program stays quiet
// while the user reads it. One case fails inside create(), the other only when the event loop does
// the postponed work.
void TestStartup::nothingRunsBehindTheErrorDialog() {
    QFETCH(QString, damage);
    Fixture f;
    // "remove User.dat" means a file to delete: the prefix is 7 characters long, so mid(7) leaves
    // "User.dat". Anything else is SQL for the directory.
    if (damage.startsWith(QLatin1String("remove ")))
        QVERIFY(f.remove(damage.mid(7)));
    else
        f.exec(damage);
    QFETCH(bool, late);
    // Receives what reaches the application-wide error handler instead of the start's own dialog.
    QStringList handlerErrors;
    vg::app::VgApplication::setErrorSink([&](const QString& m) { handlerErrors << m; });
    MainWindow window(f.path());
    int shown = 0;
    QStringList behind;
    // The dialog's own event loop runs for a while, as a user reads it.
    window.setDialogs({[&](QWidget*, const QString&) {
                           ++shown;
                           // Only errors added during the wait count as coming from behind the
                           // dialog: with 2 entries at its opening and 3 after 400 ms, mid(2)
                           // leaves the one new entry.
                           const qsizetype before = handlerErrors.size();
                           QTest::qWait(400);
                           behind = handlerErrors.mid(before);
                       },
                       [](QWidget*, const QString&) {}, [](QDialog&) {}});
    // With the table missing create() still succeeds, since the street list is read later; with
    // the file missing it fails at once. So the expected result equals the late flag.
    QCOMPARE(window.create(), late);
    if (late) {
        window.show();
        QTRY_COMPARE(shown, 1);
        // Leaves time for a second dialog to appear, which the count below would then show.
        QTest::qWait(200);
    }
    // Taken away before the comparisons: a failing QCOMPARE returns at once, and the sink refers
    // to a local list.
    vg::app::VgApplication::setErrorSink({});
    QCOMPARE(shown, 1);
    QCOMPARE(behind, QStringList());
    if (!late)
        QCOMPARE(handlerErrors, QStringList());
}

// A table gone after the start fails both first cards, the firm list's and the one the
// rubric tab builds while the box is open: one box, both failures in the log.
void TestStartup::oneBoxPerFailure() {
    // The inner block ends the window while the sink and the warning checks still apply, so errors
    // raised during its closing would count too.
    Fixture f;
    int boxes = 0;
    bool bothFailed = false;
    {
        Start s(f);
        QVERIFY(s.ok);
        vg::browse::ListGrid* rubricFirms = s.window.activityTab()->firmGrid();
        // This sink stands in for the error box. It runs the event loop until the rubric's firms
        // are there, so the second failure happens while the first box is still open, which is the
        // moment that must not produce another box.
        vg::app::VgApplication::setErrorSink([&](const QString& m) {
            ++boxes;
            // A mismatch leaves only this lambda; bothFailed then stays false and the wait further
            // down reports the failure.
            QCOMPARE(m, QStringLiteral("no such table: Phone"));
            // The box stays open while the rubric's firms arrive, as a user reads it.
            bothFailed = QTest::qWaitFor([&] { return rubricFirms->rowCount() > 0; }, 10000);
        });
        const QRegularExpression failed(QStringLiteral("^no such table: Phone$"));
        // Each call swallows one matching warning and fails the test if it does not come, so the
        // two calls together demand exactly what the log should hold: one line for each card.
        QTest::ignoreMessage(QtWarningMsg, failed);
        QTest::ignoreMessage(QtWarningMsg, failed);
        // Our own reader may hold the file a moment.
        for (int attempt = 0;; ++attempt) {
            try {
                f.exec(QStringLiteral("DROP TABLE Phone"));
                break;
            } catch (const vg::data::DbError& e) {
                // Only a busy database is worth another try. Attempts 0 to 99 are each followed by
                // 20 ms of sleep, about 2 seconds in all; after attempt 100 the error goes to the
                // test.
                if (!e.busy() || attempt == 100)
                    throw;
                QThread::msleep(20);
            }
        }
        s.window.show();
        // Longer than the 10 seconds the sink may spend inside its own wait, so that the inner
        // limit is reached first.
        QTRY_VERIFY_WITH_TIMEOUT(bothFailed, 20000);
        // From here on a further warning of this kind, beyond the two expected ones, fails the
        // test.
        QTest::failOnWarning(failed);
    }
    vg::app::VgApplication::setErrorSink({});
    QCOMPARE(boxes, 1);
}

void TestStartup::aboutBoxPausesTheBanner() {
    Fixture f;
    Start s(f);
    QVERIFY(s.ok);
    s.window.show();
    // The timer also stands still while a banner fades in. Waiting until it runs makes sure that
    // the stop seen below comes from the dialog.
    QTRY_VERIFY(s.window.timerBanner()->isActive());
    // The box really opens: the application-wide watcher, not the button, pauses the banner.
    bool pausedWhileOpen = false;
    s.window.setDialogs({[](QWidget*, const QString&) {}, [](QWidget*, const QString&) {},
                         [&](QDialog& d) {
                             // Fires from the event loop of the dialog itself, after exec() has
                             // opened it. It takes the state and then rejects the dialog, without
                             // which exec() would not return. Using the dialog as context drops
                             // the call if the dialog goes first.
                             QTimer::singleShot(0, &d, [&] {
                                 pausedWhileOpen = d.isVisible() && s.window.rotation()->isPaused() &&
                                                   !s.window.timerBanner()->isActive() &&
                                                   s.window.rotation()->player()->isPaused();
                                 d.reject();
                             });
                             ++s.execs;
                             d.exec();
                         }});
    // Returns after the box has been closed, so what was seen inside it and the state after it can
    // be compared right away.
    s.window.openAbout();
    QCOMPARE(s.execs, 1);
    QVERIFY(pausedWhileOpen);
    QVERIFY(!s.window.rotation()->isPaused());
    QVERIFY(s.window.timerBanner()->isActive()); // the rotation goes on after it is closed
}

void TestStartup::normalStart() {
    Fixture f;
    QVERIFY2(f.isValid(), qPrintable(f.error()));
    Start s(f);
    QVERIFY2(s.ok, qPrintable(s.errors.join(u'\n')));
    QVERIFY(s.errors.isEmpty());
    QVERIFY(!s.window.baseUpdated());
    // Attached before any event has run, so the card that comes by itself cannot slip past it.
    QSignalSpy cards(s.window.firmsTab(), &vg::browse::FirmsTab::cardBuilt);
    auto* timerFirm = s.window.findChild<QTimer*>(QStringLiteral("Timer_Firm"));
    auto* timerActivity = s.window.findChild<QTimer*>(QStringLiteral("Timer_Activity"));
    for (QTimer* t : {timerFirm, timerActivity})
        QVERIFY(t && t->isActive());
    // The first banner fades in at once; its timer runs again when the fade has ended.
    QVERIFY(s.window.timerBanner());
    QTRY_VERIFY(s.window.timerBanner()->isActive());
    QCOMPARE(timerFirm->interval(), 100);
    QCOMPARE(timerActivity->interval(), 200);
    QCOMPARE(s.window.timerBanner()->interval(), 11000);
    QCOMPARE(s.window.windowTitle(), QStringLiteral("Вестград 2008"));
    // The map layers and the street list come by themselves while the window shows.
    s.window.show();
    // The count is zero until the event loop has run: create() leaves the map layers for later.
    QTRY_COMPARE(s.window.mapPage()->viewer()->layerCount(), 8);
    QVERIFY(s.window.searchForm()->streetsCombo()->count() > 1);
    QVERIFY(QTest::qWaitForWindowExposed(&s.window));
    QTRY_COMPARE(s.window.findChild<QTabWidget*>(QStringLiteral("Main_Page_Control"))->currentIndex(), 0);
    QCOMPARE(s.window.reportSource(), 0);
    QVERIFY(s.messages.isEmpty());
    // The first firm's card comes by itself, without any user action.
    QTRY_COMPARE(cards.count(), 1);
    // The signal's first argument is the firm's key; it must be the one in the first row of the
    // list's own query.
    QCOMPARE(cards[0][0].toLongLong(), s.window.firmsTab()->queryMain().integerAt(1, 0));
    QVERIFY(s.window.findChild<QWidget*>(QStringLiteral("Print_Button"))->isEnabled());
}

void TestStartup::missingRequiredFile_data() {
    QTest::addColumn<QString>("file");
    QTest::newRow("directory") << "Data.dat";
    QTest::newRow("user") << "User.dat";
    QTest::newRow("engine") << "Data.dll";
}

void TestStartup::missingRequiredFile() {
    QFETCH(QString, file);
    Fixture f;
    // Read while all files are there, since this read itself goes through the database and its
    // engine.
    const QString lastBefore = lastMainBanner(f);
    QVERIFY(f.remove(file));
    Start s(f);
    QVERIFY(!s.ok);
    QVERIFY(s.window.startFailed());
    QCOMPARE(s.errors.size(), 1);
    // The message has to name the file, in whatever case it is spelled.
    QVERIFY2(s.errors[0].contains(file, Qt::CaseInsensitive), qPrintable(s.errors[0]));
    QVERIFY(!s.window.baseOrt().isConnected()); // nothing was opened
    // Without the directory or the engine the mark cannot be read at all, so only the missing user
    // file can show that a refused start has not moved the banner on.
    if (file != QLatin1String("Data.dat") && file != QLatin1String("Data.dll"))
        QCOMPARE(lastMainBanner(f), lastBefore);
}

void TestStartup::userFileInOtherCase() {
    Fixture f;
    // On a file system that tells cases apart this start works only if the program looks for the
    // name without regard to case.
    QVERIFY(QFile::rename(f.userFile(), f.file(QStringLiteral("USER.DAT"))));
    Start s(f);
    QVERIFY2(s.ok, qPrintable(s.errors.join(u'\n')));
}

void TestStartup::bannerCounts_data() {
    QTest::addColumn<int>("bannerRows");
    QTest::addColumn<int>("mainBanners");
    QTest::addColumn<bool>("ok");
    // The rows sit on both sides of each limit: 46 banner rows and 10 main banners are the fewest
    // that start. The other number stays above its own limit, so that one rule is tested at a
    // time.
    QTest::newRow("45 banner rows") << 45 << 12 << false;
    QTest::newRow("46 banner rows") << 46 << 12 << true;
    QTest::newRow("9 main banners") << 60 << 9 << false;
    QTest::newRow("10 main banners") << 60 << 10 << true;
}

void TestStartup::bannerCounts() {
    QFETCH(int, bannerRows);
    QFETCH(int, mainBanners);
    QFETCH(bool, ok);
    Fixture f;
    // Keeps the first rows in rowid order and deletes the rest. A LIMIT only takes away, so the
    // fixture must bring at least 46 banner rows and 10 main banners of its own.
    f.exec(QStringLiteral("DELETE FROM Banners_Tab WHERE rowid NOT IN "
                          "(SELECT rowid FROM Banners_Tab ORDER BY rowid LIMIT %1)")
               .arg(bannerRows));
    f.exec(QStringLiteral("DELETE FROM Banners_Main_Tab WHERE ID NOT IN "
                          "(SELECT ID FROM Banners_Main_Tab ORDER BY ID LIMIT %1)")
               .arg(mainBanners));
    const QString lastBefore = lastMainBanner(f);
    Start s(f);
    QCOMPARE(s.ok, ok);
    QCOMPARE(s.errors.size(), ok ? 0 : 1);
    if (!ok && bannerRows <= 45) // failed before the main banner step: nothing written
        QCOMPARE(lastMainBanner(f), lastBefore);
}

void TestStartup::missingBannerPicture() {
    Fixture f;
    // Takes the picture name from the table, so the file removed is one that the start will
    // certainly look for, and the error must then name it.
    const QString name = f.value(QStringLiteral("SELECT max(BANNER_NAME) FROM Banners_Tab"));
    QVERIFY(f.remove(QStringLiteral("Banners/%1.jpg").arg(name)));
    Start s(f);
    QVERIFY(!s.ok);
    QVERIFY(s.errors.value(0).contains(name + QStringLiteral(".jpg")));
}

void TestStartup::unreadableDirectory() {
    Fixture f;
    // A file of the right name and a plausible size but without SQLite's header, so it is the
    // engine that refuses it and not the check for missing files.
    QVERIFY(f.write(QStringLiteral("Data.dat"), QByteArray(10000, '\x01')));
    Start s(f);
    QVERIFY(!s.ok);
    QCOMPARE(s.errors.size(), 1);
    QVERIFY2(s.errors[0].contains(QStringLiteral("not a database")), qPrintable(s.errors[0]));
}

// The layers are read while the window comes up: a broken one is found after it showed and
// ends the program with the same dialog, whether the layers arrive by themselves or are
// waited for because the map is wanted.
void TestStartup::brokenMapLayer_data() {
    QTest::addColumn<bool>("mapWanted");
    QTest::newRow("arriving") << false;
    QTest::newRow("map shown at once") << true;
}

void TestStartup::brokenMapLayer() {
    QFETCH(bool, mapWanted);
    Fixture f;
    QVERIFY(f.write(QStringLiteral("Map/buildings.dat"), QByteArray("not a shapefile")));
    QString expected;
    // The expected text comes from the reader itself, run on the same broken file. If it did not
    // throw, expected would stay empty and the check below would fail.
    try {
        vg::map::readBaseMap(f.path());
    } catch (const vg::map::LayerError& e) {
        expected = QString::fromUtf8(e.what());
    }
    QVERIFY(expected.contains(QStringLiteral("buildings.dat")));
    QStringList handlerErrors;
    vg::app::VgApplication::setErrorSink([&](const QString& m) { handlerErrors << m; });
    {
        Start s(f);
        QVERIFY(s.ok);
        QSignalSpy abandoned(&s.window, &MainWindow::startAbandoned);
        s.window.show();
        // Asking for the map page makes the program wait for the layers right there, instead of
        // receiving them from the event loop.
        if (mapWanted)
            s.window.firmsTab()->showMapPage();
        QTRY_COMPARE(s.errors.size(), 1);
        QCOMPARE(s.errors[0], expected);
        // The failure must end the start once and in full: one signal, the window hidden, the
        // timers stopped and no layer taken over.
        QCOMPARE(abandoned.count(), 1);
        QVERIFY(s.window.startFailed());
        QVERIFY(!s.window.isVisible());
        QVERIFY(!s.window.findChild<QTimer*>(QStringLiteral("Timer_Firm"))->isActive());
        QCOMPARE(s.window.mapPage()->viewer()->layerCount(), 0);
        // Time for a second report of the same failure, which must not come.
        QTest::qWait(300);
        QCOMPARE(s.errors.size(), 1);
    }
    vg::app::VgApplication::setErrorSink({});
    QCOMPARE(handlerErrors, QStringList());
}

// What needs the map or the street lists before they have arrived waits for them.
void TestStartup::requestsBeforeTheDeferredStart() {
    Fixture f;
    Start s(f);
    QVERIFY(s.ok);
    auto* dialogStreets = s.window.searchForm()->streetsCombo();
    // Stays at -1 if the dialog is not opened at all, which the check below also catches.
    int streetsWhenOpen = -1;
    // The street count has to be taken at the moment the dialog opens, since a list filled
    // afterwards would look the same. Errors still go to s.errors for the check at the end.
    s.window.setDialogs({[&](QWidget*, const QString& d) { s.errors << d; }, [](QWidget*, const QString&) {},
                         [&](QDialog&) { streetsWhenOpen = dialogStreets->count(); }});
    s.window.openSearch(); // no event has run since create()
    QVERIFY(streetsWhenOpen > 1);

    // A firm's address located and shown on the map before the layers have arrived: the view
    // goes to it and stays there when the event loop runs again.
    Start m(f);
    QVERIFY(m.ok);
    vg::map::MapPage* map = m.window.mapPage();
    vg::map::GisViewer* gis = map->viewer();
    // No layers yet: this shows that the requests below really come ahead of the postponed load.
    QCOMPARE(gis->layerCount(), 0);
    vg::data::Query house(m.window.baseOrt());
    house.setSql(QStringLiteral("SELECT S.NAME, B.NUMBER, B.X, B.Y FROM MAP_LINK_TAB B "
                                "JOIN MAP_STREET_LINKS S ON S.ID = B.STREET_ID LIMIT 1"));
    house.run();
    const QString street = house.textAt(1, 0);
    // The name is cut at its first space: "AB CD EF" has it at index 2 and gives "AB" and "CD EF".
    const int space = int(street.indexOf(u' '));
    map->mapAddresses().add(street.left(space), street.mid(space + 1), house.textAt(1, 1));
    map->locateAddresses();
    QVERIFY(map->firmOnMap());
    const QPointF point(house.real(u"X"), house.real(u"Y"));
    // Has to bring in the layers itself before it returns, for the next line counts them with no
    // event run in between.
    QVERIFY(map->showFirmOnMap());
    QCOMPARE(gis->layerCount(), 8);
    QCOMPARE(gis->zoomLevel(), vg::map::MapPage::streetLevel);
    // Lets the postponed start run after the request. It must neither add the layers a second time
    // nor move the view back.
    QTest::qWait(200);
    QCOMPARE(gis->layerCount(), 8);
    QCOMPARE(gis->zoomLevel(), vg::map::MapPage::streetLevel);
    QVERIFY(QLineF(gis->center(), point).length() < 1);

    // The map page shown at once has its layers when it shows.
    Start shown(f);
    QVERIFY(shown.ok);
    shown.window.show();
    shown.window.firmsTab()->showMapPage();
    QCOMPARE(shown.window.mapPage()->viewer()->layerCount(), 8);
    QVERIFY(s.errors.isEmpty() && m.errors.isEmpty() && shown.errors.isEmpty());
}

// The plain case: the update is checked, takes the place of "Data.dat" during the start, and
// neither backup nor journal remains.
void TestStartup::goodUpdateIsSwappedIn() {
    Fixture f;
    QVERIFY(makeUpdate(f, QStringLiteral("UPDATE FIRM SET NAME = 'НОВАЯ БАЗА' WHERE ID = 1")));
    Trial t(f);
    QVERIFY2(t.window, qPrintable(t.errors.join(u'\n')));
    QVERIFY(t.window->baseUpdated());
    QCOMPARE(t.starts, 1);
    QCOMPARE(firstName(f), QStringLiteral("НОВАЯ БАЗА"));
    QCOMPARE(leftovers(f), QStringList());
    t.window->show();
    // The success note is a dialog, so it is counted in execs and not in messages. Once it has
    // been shown, baseUpdated() goes back to false and the note cannot come twice.
    QTRY_COMPARE(t.execs, 1); // the success note when the window is shown
    QVERIFY(t.messages.isEmpty());
    QVERIFY(!t.window->baseUpdated());
}

void TestStartup::damagedUpdateKeepsDatabase() {
    Fixture f;
    QByteArray half;
    {
        QFile whole(f.dataFile());
        QVERIFY(whole.open(QIODevice::ReadOnly));
        // The first half still has a proper SQLite header, so the file opens as a database and
        // only a look at its content shows the damage.
        half = whole.read(whole.size() / 2);
    }
    QVERIFY(f.write(QStringLiteral("Data_Update.dat"), half));
    const QString name = firstName(f);
    Trial t(f);
    QVERIFY2(t.window, qPrintable(t.errors.join(u'\n')));
    QVERIFY(!t.window->baseUpdated());
    QCOMPARE(firstName(f), name);
    // The refused file is kept under another name, so the next start does not find it as an update
    // again.
    QCOMPARE(leftovers(f), QStringList{QStringLiteral("Data_Update.bad")});
    t.window->show();
    QTRY_COMPARE(t.messages.size(), 1);
    QCOMPARE(t.messages[0], vg::app::updateFailedText());
}

void TestStartup::updateThatCannotStartIsRolledBack_data() {
    QTest::addColumn<QString>("damage");
    // SQLite does not drop a column that an index uses, so the index has to go first.
    QTest::newRow("firm list column missing") << "DROP INDEX FIRM_NAME_IDX; ALTER TABLE FIRM DROP COLUMN HTML_BOOL";
    QTest::newRow("45 banner rows") << "DELETE FROM Banners_Tab WHERE rowid NOT IN "
                                       "(SELECT rowid FROM Banners_Tab ORDER BY rowid LIMIT 45)";
    QTest::newRow("banner picture missing")
        << "UPDATE Banners_Tab SET BANNER_NAME = 987654 WHERE rowid = (SELECT min(rowid) FROM Banners_Tab)";
    QTest::newRow("rubric list column missing") << "ALTER TABLE ACTIVITY DROP COLUMN PARENT_ID";
}

void TestStartup::updateThatCannotStartIsRolledBack() {
    QFETCH(QString, damage);
    Fixture f;
    // The rename comes before the damage in the same script, so the marker firm would give away a
    // damaged update that had stayed in place.
    QVERIFY(makeUpdate(f, QStringLiteral("UPDATE FIRM SET NAME = 'НОВАЯ БАЗА' WHERE ID = 1;") + damage));
    const QString name = firstName(f);
    Trial t(f);
    QVERIFY2(t.window, qPrintable(t.errors.join(u'\n')));
    QCOMPARE(t.starts, 1); // the check before the swap sees what the start would refuse
    QVERIFY(t.errors.isEmpty()); // no error dialog: the old directory simply starts
    QVERIFY(!t.window->baseUpdated());
    t.window->show();
    QTRY_COMPARE(t.messages.size(), 1);
    QCOMPARE(t.messages.join(u'|'), vg::app::updateFailedText());
    // Closes the program first, so the checks below see the file as it is left after a complete
    // run.
    t.window.reset();
    QCOMPARE(firstName(f), name);
    QCOMPARE(quickCheck(f.dataFile(), f), QStringLiteral("ok"));
    QCOMPARE(leftovers(f), QStringList{QStringLiteral("Data_Update.bad")});
}

void TestStartup::failingRenameKeepsBothFiles_data() {
    QTest::addColumn<QString>("failingFrom");
    QTest::newRow("old file to backup") << "Data.dat";
    QTest::newRow("update into place") << "Data_Update.dat";
}

void TestStartup::failingRenameKeepsBothFiles() {
    QFETCH(QString, failingFrom);
    Fixture f;
    QVERIFY(makeUpdate(f, QStringLiteral("UPDATE FIRM SET NAME = 'НОВАЯ БАЗА' WHERE ID = 1")));
    const QString name = firstName(f);
    // Refuses just the rename whose source has this file name. For "Data.dat" the move to the
    // backup fails; for "Data_Update.dat" the move to the backup works and the next one fails, so
    // the old file has to be brought back.
    vg::app::setRenameFunction([&](const QString& from, const QString& to) {
        return !from.endsWith(u'/' + failingFrom) && QDir().rename(from, to);
    });
    {
        Trial t(f);
        // The swap is over once the Trial has been built. The function refers to local variables,
        // so it is taken away before a check can leave the test.
        vg::app::setRenameFunction({});
        QVERIFY2(t.window, qPrintable(t.errors.join(u'\n')));
        QVERIFY(!t.window->baseUpdated());
        t.window->show();
        QTRY_COMPARE(t.messages.size(), 1);
        QCOMPARE(t.messages[0], vg::app::updateDeferredText());
    }
    QCOMPARE(firstName(f), name);
    QCOMPARE(leftovers(f), QStringList{QStringLiteral("Data_Update.dat")}); // tried again next time
    Trial again(f);
    // With renames working again the same update goes in, so a failed attempt has cost nothing but
    // time.
    QVERIFY(again.window && again.window->baseUpdated());
    QCOMPARE(firstName(f), QStringLiteral("НОВАЯ БАЗА"));
}

// Two starts over one fixture: the first while another process is writing, the second after that
// process has been killed and has left half-written pages in the old file.
void TestStartup::updateAfterKilledWriter() {
    Fixture f;
    QVERIFY(makeUpdate(f, QStringLiteral("UPDATE FIRM SET NAME = 'НОВАЯ БАЗА' WHERE ID = 1")));
    // SQLite names the rollback journal after the database file. If a new "Data.dat" were put
    // beside the old journal, the engine would play the old pages back into it.
    const QString journal = f.dataFile() + QStringLiteral("-journal");
    {
        // While another program is inside a write, the swap waits.
        Writer writer(f);
        QVERIFY2(writer.start(), qPrintable(writer.output()));
        QVERIFY(QFileInfo::exists(journal));
        // Only the files are checked here, not the window: what matters is that the update is
        // still waiting and no backup has been made.
        Trial t(f);
        QVERIFY(QFileInfo::exists(f.file(QStringLiteral("Data_Update.dat"))));
        QVERIFY(!QFileInfo::exists(f.file(QStringLiteral("Data.bak"))));
        writer.kill(); // and now it dies in the middle of it
    }
    QVERIFY(QFileInfo::exists(journal)); // hot: the old file holds half a write
    Trial t(f);
    QVERIFY2(t.window, qPrintable(t.errors.join(u'\n')));
    QVERIFY(t.window->baseUpdated());
    t.window.reset();
    QCOMPARE(quickCheck(f.dataFile(), f), QStringLiteral("ok"));
    QCOMPARE(firstName(f), QStringLiteral("НОВАЯ БАЗА"));
    // The writer had added its word to the names of the firms; a single hit would mean that pages
    // of the unfinished write had survived.
    QCOMPARE(f.value(QStringLiteral("SELECT count(*) FROM FIRM WHERE NAME LIKE '%УБИТ%'")), QStringLiteral("0"));
    QCOMPARE(leftovers(f), QStringList());
}

// Builds an update file with a foreign journal beside it. Opening it in the usual way would let
// SQLite roll the dead writer's pages into it, so it must be rejected with its content untouched.
void TestStartup::staleJournalOfTheUpdateNeverRollsIntoIt() {
    Fixture f;
    const QString name = firstName(f);
    QVERIFY(makeUpdate(f, QStringLiteral("UPDATE FIRM SET NAME = 'РАННЕЕ' WHERE ID = 1")));
    const QString update = f.file(QStringLiteral("Data_Update.dat"));
    {
        // A writer of an earlier file of that name dies inside its write.
        Writer writer(f, QStringLiteral("Data_Update.dat"));
        QVERIFY2(writer.start(), qPrintable(writer.output()));
        writer.kill();
    }
    QVERIFY(QFileInfo::exists(update + QStringLiteral("-journal")));
    // A fresh update, made apart, is put in place; the dead writer's journal stays beside it.
    const QString fresh = f.file(QStringLiteral("fresh.tmp"));
    QVERIFY(QFile::copy(f.dataFile(), fresh));
    runOn(fresh, f, QStringLiteral("UPDATE FIRM SET NAME = 'СВЕЖЕЕ' WHERE ID = 1"));
    // Only the database file is replaced; the journal keeps its name and so now appears to belong
    // to the fresh file.
    QVERIFY(QFile::remove(update));
    QVERIFY(QFile::rename(fresh, update));
    Trial t(f);
    QVERIFY2(t.window, qPrintable(t.errors.join(u'\n')));
    QVERIFY(!t.window->baseUpdated());
    t.window->show();
    QTRY_COMPARE(t.messages.size(), 1);
    QCOMPARE(t.messages.join(u'|'), vg::app::updateFailedText());
    t.window.reset();
    QCOMPARE(firstName(f), name);
    QCOMPARE(quickCheck(f.dataFile(), f), QStringLiteral("ok"));
    // The pattern also covers journals of the update, so this shows that the stale one is gone
    // from beside the rejected file.
    QCOMPARE(leftovers(f), QStringList{QStringLiteral("Data_Update.bad")});
    QCOMPARE(quickCheck(f.file(QStringLiteral("Data_Update.bad")), f), QStringLiteral("ok")); // never replayed
}

// An update held by another process is not a bad one: the start goes on with the old directory,
// says that the update is put off, and leaves the file for a later start.
void TestStartup::lockedUpdateWaits() {
    Fixture f;
    const QString name = firstName(f);
    QVERIFY(makeUpdate(f, QStringLiteral("UPDATE FIRM SET NAME = 'НОВАЯ БАЗА' WHERE ID = 1")));
    const QString update = f.file(QStringLiteral("Data_Update.dat"));
    Writer writer(f, QStringLiteral("Data_Update.dat"));
    QVERIFY2(writer.start(), qPrintable(writer.output()));
    {
        Trial t(f);
        QVERIFY2(t.window, qPrintable(t.errors.join(u'\n')));
        QVERIFY(!t.window->baseUpdated());
        t.window->show();
        QTRY_COMPARE(t.messages.size(), 1);
        QCOMPARE(t.messages.join(u'|'), vg::app::updateDeferredText());
    }
    QCOMPARE(firstName(f), name);
    // Left to its owner as it was: no ".bad", the journal under its own name.
    QCOMPARE(leftovers(f), (QStringList{QStringLiteral("Data_Update.dat"), QStringLiteral("Data_Update.dat-journal")}));
    writer.kill();
}

// Another program holding the directory at start is no broken installation: the box says the
// file is busy rather than asking for the program to be installed again.
void TestStartup::heldDirectoryIsNamedBusy() {
    // The lock is held from within this process, by a second connection that lives as long as the
    // inner block. The texts are compared after that, when it has gone.
    Fixture f;
    QStringList errors;
    {
        vg::data::Connection other(QStringLiteral("Other"));
        other.setEngineFile(f.engineFile());
        other.setDatabaseFile(f.dataFile());
        vg::data::Query hold(other);
        // An exclusive transaction keeps out readers as well, so the start cannot even read the
        // directory.
        hold.setSql(QStringLiteral("BEGIN EXCLUSIVE"));
        hold.run();
        Start s(f);
        QVERIFY(!s.ok);
        errors = s.errors;
    }
    QCOMPARE(errors.size(), 1);
    // The box is modal and blocks its caller, so a timer set beforehand reads the text and closes
    // it from within the box's own event loop.
    const auto textOfBox = [](const QString& details) {
        QString text;
        QTimer::singleShot(50, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                text = box->text();
                box->close();
            }
        });
        vg::app::showStartupErrorDialog(nullptr, details);
        return text;
    };
    // The choice of text is made from the details alone, so the error recorded by the failed start
    // has to carry the fact that the file was busy.
    QCOMPARE(textOfBox(errors.first()), vg::app::startupBusyText());
    // Any other failure keeps the installation's text.
    QCOMPARE(textOfBox(QStringLiteral("no such table: FIRM")), vg::app::startupErrorText());
}

void TestStartup::leftoverPartialDownloadIsRemoved() {
    Fixture f;
    QVERIFY(f.write(QStringLiteral("Data_Update.part"), QByteArray(4096, 'x')));
    // Start is enough here, without Trial: the removal belongs to the window's own start and not
    // to the handling of a finished update.
    Start s(f);
    QVERIFY(s.ok);
    QVERIFY(!QFileInfo::exists(f.file(QStringLiteral("Data_Update.part"))));
    QVERIFY(!s.window.baseUpdated());
}

// Files of an installation that cannot be written: immutable where the file system allows it
// (also for root), else without write permission. Writable again when it goes.
struct ReadOnlyFiles {
    QStringList paths;
    bool immutable = false;
    bool ok = false;
    explicit ReadOnlyFiles(QStringList files) : paths(std::move(files)) {
        // A missing chattr or a refused flag both give a result other than 0, and plain
        // permissions are used instead.
        immutable = QProcess::execute(QStringLiteral("chattr"), QStringList{QStringLiteral("+i")} + paths) == 0;
        if (!immutable) {
            for (const QString& p : paths)
                QFile::setPermissions(p, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
        }
        // Tried out rather than assumed: opening for reading and writing changes nothing in the
        // file, and one success is enough to make the whole attempt unusable.
        ok = true;
        for (const QString& p : paths) {
            QFile probe(p);
            if (probe.open(QIODevice::ReadWrite)) // root passes permissions by
                ok = false;
        }
    }
    // The flag goes first, since permissions of an immutable file cannot be changed. Declared
    // after the Fixture, this object is destroyed before it, so the files are writable again by
    // then.
    ~ReadOnlyFiles() {
        if (immutable)
            QProcess::execute(QStringLiteral("chattr"), QStringList{QStringLiteral("-i")} + paths);
        for (const QString& p : paths)
            QFile::setPermissions(p, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                         QFileDevice::ReadOther);
    }
};

void TestStartup::readOnlyInstallationStarts() {
    Fixture f;
    const QString mark = lastMainBanner(f);
    // All counters in one string, so a single comparison finds any change: rows of 1, 0, 2 and 0,
    // 0, 0 give "1/0/2,0/0/0".
    const QString counts = f.value(QStringLiteral("SELECT group_concat(COUNTER || '/' || COUNTER1 || '/' || COUNTER2) "
                                                  "FROM Banners_Tab"));
    // The second firm by name is bookmarked, which leaves the first row's firm free for the
    // attempt to add a bookmark below. The insert has to come before the files are locked.
    const QString bookmarked = f.value(QStringLiteral("SELECT ID FROM FIRM ORDER BY NAME LIMIT 1 OFFSET 1"));
    f.exec(QStringLiteral("INSERT INTO Favore_Firms (FIRM_ID, FAVORE_ID) VALUES (%1, 0)").arg(bookmarked),
           Fixture::Db::User);
    ReadOnlyFiles files({f.dataFile(), f.userFile()});
    if (!files.ok)
        QSKIP("the files cannot be made read-only here");
    QStringList handlerErrors;
    vg::app::VgApplication::setErrorSink([&](const QString& m) { handlerErrors << m; });
    {
        Start s(f);
        QVERIFY2(s.ok, qPrintable(s.errors.join(u'\n')));
        QVERIFY(s.errors.isEmpty()); // no dialog
        QVERIFY(s.window.rotation()->chooser().isReadOnly());
        QVERIFY(!s.window.rotation()->hasOwedWrites()); // nothing waits to be written
        s.window.show();
        auto* firms = s.window.firmsTab();
        QTRY_COMPARE(firms->lastFirmRow(), 1);
        // The usual interval is 11000 ms, far too long to see a turn of the banner in a test.
        s.window.rotation()->timerBanner()->setInterval(50); // a few turns of the firm banner
        QTest::qWait(300);
        QVERIFY(!s.window.rotation()->hasOwedWrites());
        QVERIFY(handlerErrors.isEmpty());
        // A bookmark change is refused in Russian.
        s.window.favourites()->menus().subMenu(vg::favourites::AddOperation::SelectedFirm)
            ->findChild<QAction*>(QStringLiteral("N0"))->trigger();
        // The sink takes the place of the box, and lastBoxText() still gives the wording the user
        // would have read.
        QCOMPARE(handlerErrors.size(), 1);
        QCOMPARE(vg::app::VgApplication::lastBoxText(), vg::app::VgApplication::readOnlyBoxText());
        // So is a removal in the favourites tab, and the firm stays listed.
        s.window.findChild<QTabWidget*>(QStringLiteral("Main_Page_Control"))->setCurrentIndex(4);
        vg::favourites::FavoritTab* fav = s.window.favourites()->tab();
        // The favourites list is filled through the event loop, and the Delete key needs a listed
        // firm to act on.
        QTRY_COMPARE(fav->lastFavoreFirmRow(), 1);
        QTest::keyClick(fav->grid(), Qt::Key_Delete);
        QCOMPARE(handlerErrors.size(), 2);
        QCOMPARE(vg::app::VgApplication::lastBoxText(), vg::app::VgApplication::readOnlyBoxText());
        QCOMPARE(fav->grid()->rowCount(), 1);
    }
    QCOMPARE(f.value(QStringLiteral("SELECT COUNT(*) FROM Favore_Firms"), Fixture::Db::User), QStringLiteral("1"));
    vg::app::VgApplication::setErrorSink({});
    QCOMPARE(lastMainBanner(f), mark);
    QCOMPARE(f.value(QStringLiteral("SELECT group_concat(COUNTER || '/' || COUNTER1 || '/' || COUNTER2) FROM Banners_Tab")),
             counts);
}

void TestStartup::interruptedSwapIsFinished_data() {
    QTest::addColumn<QString>("state");
    QTest::addColumn<bool>("newStays");
    // The swap first moves "Data.dat" to the backup and then the update into its place; each row
    // is a state that an end at some point would leave on disk.
    QTest::newRow("killed between the renames") << "backup only" << false;
    QTest::newRow("killed during the trial") << "backup and new" << true;
    QTest::newRow("killed during a failing trial") << "backup and bad new" << false;
}

void TestStartup::interruptedSwapIsFinished() {
    QFETCH(QString, state);
    QFETCH(bool, newStays);
    Fixture f;
    const QString name = firstName(f);
    const QString backup = f.file(QStringLiteral("Data.bak"));
    // The copy plays the old directory set aside. Without "Data.dat" beside it this is the gap
    // between the renames; with a changed "Data.dat" it is a new directory whose trial was not
    // finished.
    QVERIFY(QFile::copy(f.dataFile(), backup));
    if (state == QLatin1String("backup only")) {
        QVERIFY(f.remove(QStringLiteral("Data.dat")));
    } else {
        f.exec(QStringLiteral("UPDATE FIRM SET NAME = 'НОВАЯ БАЗА' WHERE ID = 1"));
        // True for the last row only, since "backup" does not contain "bad".
        if (state.contains(QLatin1String("bad")))
            f.exec(QStringLiteral("DROP INDEX FIRM_NAME_IDX; ALTER TABLE FIRM DROP COLUMN HTML_BOOL"));
    }
    Trial t(f);
    QVERIFY2(t.window, qPrintable(t.errors.join(u'\n')));
    QVERIFY(t.errors.isEmpty());
    // A new directory that starts is kept and reported as an update; a failing or absent one gives
    // way to the backup. The backup file itself is gone in all three cases.
    QCOMPARE(t.window->baseUpdated(), newStays);
    t.window.reset();
    QCOMPARE(firstName(f), newStays ? QStringLiteral("НОВАЯ БАЗА") : name);
    QCOMPARE(quickCheck(f.dataFile(), f), QStringLiteral("ok"));
    QVERIFY(!QFileInfo::exists(backup));
}

void TestStartup::mainBannerTakesItsTurnAcrossStarts() {
    Fixture f;
    const QStringList ids = f.value(QStringLiteral("SELECT group_concat(ID) FROM "
                                                   "(SELECT ID FROM Banners_Main_Tab ORDER BY rowid)"))
                                .split(u',');
    QVERIFY(ids.size() >= 10);
    // Puts the mark on the last row, so two starts show both the wrap and the plain step: from the
    // last ID to ids[0], then to ids[1].
    f.exec(QStringLiteral("UPDATE Banners_Main_Tab SET Last = 'False'; "
                          "UPDATE Banners_Main_Tab SET Last = 'True' WHERE ID = %1").arg(ids.last()));
    {
        // The window is not shown, which proves that the turn is taken within create().
        Start s(f);
        QVERIFY(s.ok);
    }
    QCOMPARE(lastMainBanner(f), ids[0]); // after the last row comes the first
    {
        Start s(f);
        QVERIFY(s.ok);
    }
    QCOMPARE(lastMainBanner(f), ids[1]);
    // The old mark must be cleared when the new one is set; two marked rows would leave the next
    // turn undecided.
    QCOMPARE(f.value(QStringLiteral("SELECT count(*) FROM Banners_Main_Tab WHERE Last = 'True'")),
             QStringLiteral("1"));
}

// Another tool may write the directory with every text as a BLOB: the program reads, finds
// and updates the same rows.
void TestStartup::textsStoredAsBlobs() {
    // Both databases are converted before the first start, since a comparison of a BLOB with a
    // text finds no row in SQLite even when the bytes are the same.
    Fixture f;
    storeTextsAsBlobs(f.dataFile(), f);
    storeTextsAsBlobs(f.userFile(), f);
    QCOMPARE(f.value(QStringLiteral("SELECT typeof(NAME) FROM MAP_STREET_LINKS LIMIT 1")), QStringLiteral("blob"));
    QCOMPARE(f.value(QStringLiteral("SELECT typeof(Last) FROM Banners_Main_Tab LIMIT 1")), QStringLiteral("blob"));
    // The cast counts marks of either storage type, so an old mark that had stayed behind as a
    // BLOB would be seen.
    const auto yesRows = [&] {
        return f.value(QStringLiteral("SELECT count(*) FROM Banners_Main_Tab WHERE CAST(Last AS TEXT) = 'True'"));
    };
    // The first start meets the marks as converted, the second meets what the first has written.
    for (int start = 0; start < 2; ++start) {
        Start s(f);
        QVERIFY2(s.ok, qPrintable(s.errors.join(u'\n')));
        QVERIFY(!s.window.firmsTab()->grid()->nameAt(1).isEmpty());
        if (start == 1) {
            // The map lookups find their rows.
            vg::data::Query street(s.window.baseOrt());
            street.setSql(QStringLiteral("SELECT S.NAME, B.NUMBER FROM MAP_LINK_TAB B "
                                         "JOIN MAP_STREET_LINKS S ON S.ID = B.STREET_ID LIMIT 1"));
            street.run();
            const QString full = street.textAt(1, 0);
            const int space = int(full.indexOf(u' '));
            vg::map::MapAddresses addresses;
            addresses.add(full.left(space), full.mid(space + 1), street.textAt(1, 1));
            QVERIFY2(vg::map::searchAddresses(s.window.baseOrt(), addresses), qPrintable(full));
            QVERIFY(addresses.at(1).located());
            street.setSql(QStringLiteral("SELECT NAME FROM MAP_STREET_NAMES LIMIT 1"));
            street.run();
            const QString label = street.textAt(1, 0);
            // Split at the first space as above, but searchStreetPoint() takes the part after the
            // space first, the reverse of add().
            const int gap = int(label.indexOf(u' '));
            QVERIFY2(vg::map::searchStreetPoint(s.window.baseOrt(), label.mid(gap + 1), label.left(gap)).found,
                     qPrintable(label));
        }
    }
    QCOMPARE(yesRows(), QStringLiteral("1")); // the old mark was cleared at each start
    // The update offers find their SETTINGS rows and store the user's choice in them.
    vg::data::Connection c(QStringLiteral("Test"));
    c.setEngineFile(f.engineFile());
    c.setDatabaseFile(f.dataFile());
    QVERIFY(vg::update::readUpdateRow(c, QStringLiteral("Base_Update")).found);
    // Writing and reading back shows that the row is found by its key for the update too, not just
    // for the read.
    vg::update::writeRemember(c, QStringLiteral("Base_Update"), true);
    QVERIFY(vg::update::readUpdateRow(c, QStringLiteral("Base_Update")).remember);
    vg::data::Connection user(QStringLiteral("User"));
    user.setEngineFile(f.engineFile());
    user.setDatabaseFile(f.userFile());
    QVERIFY(vg::favourites::BookmarkStore(user).nameExists(vg::favourites::defaultBookmarkName()));
}

// The main window keeps its place in "vestgrad.ini" when it is closed and takes it back at the
// next start; a file that cannot be written is reported with the reason.
void TestStartup::windowPositionAcrossRuns() {
    Fixture f;
    const QString ini = f.file(QStringLiteral("vestgrad.ini"));
    // Larger than the smallest window size of 800 x 600, so the window takes the rectangle as it
    // is.
    const QRect place(30, 40, 820, 610);
    {
        Start s(f);
        QVERIFY(s.ok);
        s.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&s.window));
        // With no settings file there is nothing to restore, and the window comes up in its
        // default size.
        QCOMPARE(s.window.size(), QSize(892, 613)); // first start
        s.window.setGeometry(place);
        QVERIFY(s.window.close());
        QVERIFY(s.messages.isEmpty());
    }
    {
        QSettings read(ini, QSettings::IniFormat);
        read.beginGroup(QStringLiteral("Form_MainFormState"));
        QCOMPARE(read.value(QStringLiteral("Saved")).toString(), QStringLiteral("True"));
        QCOMPARE(read.value(QStringLiteral("Maximized")).toString(), QStringLiteral("False"));
        QCOMPARE(read.value(QStringLiteral("Left")).toInt(), place.left());
        QCOMPARE(read.value(QStringLiteral("Top")).toInt(), place.top());
        // Right and Bottom are stored as left plus width and top plus height: 30 + 820 = 850 and
        // 40 + 610 = 650. QRect::right() would give 849, one less.
        QCOMPARE(read.value(QStringLiteral("Right")).toInt(), place.left() + place.width());
        QCOMPARE(read.value(QStringLiteral("Bottom")).toInt(), place.top() + place.height());
    }
    {
        Start s(f);
        QVERIFY(s.ok);
        s.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&s.window));
        QCOMPARE(s.window.geometry(), place);
        s.window.showMaximized();
        QTRY_VERIFY(s.window.isMaximized());
        QVERIFY(s.window.close());
    }
    QCOMPARE(QSettings(ini, QSettings::IniFormat).value(QStringLiteral("Form_MainFormState/Maximized")).toString(),
             QStringLiteral("True"));
    {
        Start s(f);
        QVERIFY(s.ok);
        s.window.show();
        QTRY_VERIFY(s.window.isMaximized());
        s.window.showNormal(); // the rectangle from before it was maximised
        QTRY_COMPARE(s.window.geometry(), place);
    }
    // A settings file that cannot be written: a warning that says why.
    QVERIFY(QFile::remove(ini));
    // A directory under the name of the settings file cannot be opened for writing by any user, so
    // the failure does not depend on permissions.
    QVERIFY(QDir().mkpath(ini));
    Start s(f);
    QVERIFY(s.ok);
    QStringList warnings;
    // The fourth function receives warnings; the closing window must call it once, with the reason
    // in the text.
    s.window.setDialogs({[](QWidget*, const QString&) {}, [](QWidget*, const QString&) {}, [](QDialog&) {},
                         [&](QWidget*, const QString& t) { warnings << t; }});
    s.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&s.window));
    s.window.close();
    QCOMPARE(warnings.size(), 1);
    QVERIFY2(warnings[0].contains(QStringLiteral("нет права записи")), qPrintable(warnings[0]));
}

// 800 x 600 is the smallest size the window allows: every tab caption is still in view.
void TestStartup::fiveTabsAt800x600() {
    // Font and style belong to the whole process. They are noted here and put back at the end, so
    // that later tests run with the look they would have had.
    const QFont before = QApplication::font();
    const QString style = QApplication::style()->name();
    // The width of the captions depends on font, style and language, so the application is set up
    // as the program does it.
    vg::app::setUpApplication(*qApp);
    {
        Fixture f;
        Start s(f);
        QVERIFY(s.ok);
        s.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&s.window));
        s.window.resize(800, 600);
        QTRY_COMPARE(s.window.size(), QSize(800, 600));
        auto* tabs = s.window.findChild<QTabWidget*>(QStringLiteral("Main_Page_Control"));
        QTabBar* bar = tabs->tabBar();
        QCOMPARE(bar->count(), 5);
        QTRY_VERIFY(bar->width() <= tabs->width());
        for (int i = 0; i < bar->count(); ++i) {
            // right() is the last pixel inside the tab: in a bar 800 wide a tab may end at 799 at
            // most.
            QVERIFY2(bar->tabRect(i).right() < bar->width(),
                     qPrintable(QStringLiteral("%1: %2 of %3").arg(bar->tabText(i)).arg(bar->tabRect(i).right()).arg(bar->width())));
        }
        // QTabBar shows its scroll arrows, which are tool buttons, when the tabs do not fit.
        for (QToolButton* arrow : bar->findChildren<QToolButton*>())
            QVERIFY(!arrow->isVisible());
    }
    QApplication::setFont(before);
    QApplication::setStyle(style);
    // A translator takes itself out of the application when it is deleted, so the texts go back to
    // the untranslated ones.
    qDeleteAll(qApp->findChildren<QTranslator*>(Qt::FindDirectChildrenOnly)); // the kit's Russian texts
}

void TestStartup::windowKeysFromAnyControl() {
    Fixture f;
    Start s(f);
    QVERIFY(s.ok);
    s.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&s.window));
    QSignalSpy search(&s.window, &MainWindow::searchRequested);
    QWidget* control = s.window.mapPage()->findChild<QWidget*>(QStringLiteral("Streets_Combo"));
    QVERIFY(control);
    control->setFocus();
    // The keys are sent to a combo box that has the focus, so they work only if the window handles
    // them ahead of the control.
    QTest::keyClick(control, Qt::Key_F, Qt::ControlModifier);
    QCOMPARE(search.count(), 1);
    QCOMPARE(s.execs, 1); // the search dialog
    QTest::keyClick(control, Qt::Key_F1);
    QVERIFY(s.window.help().window());
    QWidget* first = s.window.help().window();
    QTest::keyClick(control, Qt::Key_F1);
    // The second F1 must bring back the same help window and not open another.
    QCOMPARE(s.window.help().window(), first);
    first->close();
}

void TestStartup::referencePagesLoadOnce() {
    Fixture f;
    Start s(f);
    QVERIFY(s.ok);
    s.window.show();
    auto* pages = s.window.findChild<QTabWidget*>(QStringLiteral("Main_Page_Control"));
    QVERIFY(pages);
    QTRY_VERIFY(s.window.timerBanner()->isActive());
    // Tab 2 reports source 3 and tab 3 source 4. Leaving tab 2 and coming back must use the page
    // already loaded, so its load count stays at 1.
    pages->setCurrentIndex(2);
    QCOMPARE(s.window.reportSource(), 3);
    QVERIFY(!s.window.timerBanner()->isActive()); // reference pages hide the banner
    pages->setCurrentIndex(0);
    pages->setCurrentIndex(2);
    pages->setCurrentIndex(3);
    QCOMPARE(s.window.reportSource(), 4);
    QCOMPARE(s.window.servicesPage()->loadCount(), 1);
    QCOMPARE(s.window.stateBodiesPage()->loadCount(), 1);
    // Read through the property system, so the test needs to know nothing of the browser widget's
    // class.
    QVERIFY(!s.window.servicesPage()->findChild<QWidget*>(QStringLiteral("HTML_SPR"))
                 ->property("plainText").toString().isEmpty());
    auto* save = s.window.findChild<QWidget*>(QStringLiteral("Save_Button"));
    auto* print = s.window.findChild<QWidget*>(QStringLiteral("Print_Button"));
    QVERIFY(!save->isEnabled());
    QVERIFY(print->isEnabled());
}

int main(int argc, char** argv) {
    // Has to come before the application object: the child started by Writer must not run the
    // tests or open a window, and runWriter() does not come back.
    if (const QByteArray dir = qgetenv("VG_TEST_WRITER"); !dir.isEmpty())
        return runWriter(QString::fromLocal8Bit(dir), qEnvironmentVariable("VG_TEST_WRITER_FILE"));
    // Widgets need a living application object, so it is created before the tests and outlives
    // them.
    vg::app::VgApplication app(argc, argv);
    TestStartup t;
    return QTest::qExec(&t, argc, argv);
}
#include "test_startup.moc"
