/*
 * Tests the parts around the directory windows: startup checks, a database update put in place,
 * window placement, dialogs, icons, the log and the command line. Many tests use a QTemporaryDir
 * as the installation folder, fill it with touch() or writeDirectoryDb(), call the app code and
 * examine the files or widgets that result. Rows from a _data method reach the test of the same
 * name through QFETCH. Modal boxes block their caller, so they are examined and closed by a timer
 * set beforehand. Font and style belong to the whole process, so tests that change them put them
 * back for those that follow.
 */
#include "app/aboutbox.h"
#include "app/applicationsetup.h"
#include "app/programlog.h"
#include "app/icons.h"
#include "app/vgapplication.h"
#include "app/errordialog.h"
#include "app/helpwindow.h"
#include "app/pendingupdate.h"
#include "app/referencepage.h"
#include "app/startupchecks.h"
#include "app/windowstate.h"

#include "browse/icons.h"
#include "favourites/icons.h"
#include "map/mapicons.h"
#include "map/paintedicon.h"
#include "reports/previewdialog.h"
#include "reports/printericon.h"

#include "data/connection.h"
#include "data/query.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QScopeGuard>
#include <QMainWindow>
#include <QAbstractButton>
#include <QAction>
#include <QPainter>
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

// Makes the parent folders first, since QFile::open() creates none, and truncates a file that is
// already there. QVERIFY returns from this helper alone: a failure is recorded, but the calling
// test runs on.
void touch(const QString& path, const QByteArray& content = {}) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
}

// Gives an empty string for a file that can't be opened, so a missing file looks like an empty one
// to the caller. Decoding as UTF-8 matters for the Cyrillic log lines.
QString readFile(const QString& path) {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return QString::fromUtf8(f.readAll());
}

// A directory database with every table and one marker row, written through the query
// component from the schema notes.
void writeDirectoryDb(const QString& path, const QString& marker) {
    // Empties the file if it exists, so the schema always meets a blank one; SQLite takes a file
    // of zero bytes as a new database.
    touch(path);
    data::Connection c;
    c.setEngineFile(QStringLiteral(VG_ENGINE_PATH));
    c.setDatabaseFile(path);
    data::Query q(c);
    q.setSql(readFile(QStringLiteral(VG_SOURCE_DIR "/data/schema.sql")));
    q.run();
    q.setSql(QStringLiteral("INSERT INTO FIRM (ID, NAME) VALUES (1, :N)"));
    // The firm's name is the marker: markerOf() reads it back to tell which database now lies
    // under a file name.
    q.setParam(QStringLiteral("N"), marker);
    q.run();
    // Banner data as a start takes it: more than 45 rows with their pictures, more than 9
    // main banners.
    const QDir folder = QFileInfo(path).dir();
    folder.mkpath(QStringLiteral("Banners"));
    // Each counter starts at 1 and adds a row while i is below the bound: 45 still yields 46, then
    // 46 < 46 ends it. That gives 46 banners and 10 main banners, one more than each limit named
    // above.
    q.setSql(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 46) "
                            "INSERT INTO Banners_Tab (BANNER_NAME) SELECT i FROM n; "
                            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 10) "
                            "INSERT INTO Banners_Main_Tab (ID, Last) SELECT i, 'False' FROM n"));
    q.run();
    // Empty pictures 1.jpg to 46.jpg, matching the numbers stored in BANNER_NAME.
    for (int i = 1; i <= 46; ++i)
        touch(folder.filePath(QStringLiteral("Banners/%1.jpg").arg(i)));
}

// Query and connection are locals and end on return, so none of them outlives the read when the
// caller goes on to replace or remove the file.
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

// Qt Test calls these slots in the order declared, each test once per row of its _data method.
// Process-wide changes left by one test would reach the tests declared after it.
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
    void windowPlaceFromHostileFile_data();
    void windowPlaceFromHostileFile();
    void errorDialogEndsEitherWay_data();
    void errorDialogEndsEitherWay();
    void aboutCreditsRestartFromTop();
    void aboutTextsFitALargeFont();
    void referencePageLoadsOnce();
    void helpRaisesInsteadOfSecondWindow();
    void printIconLooksEnabled();
    void iconsSharpAtAnyScale_data();
    void iconsSharpAtAnyScale();
    void previewShowsAPrinterAndMagnifiers();
    void errorDialogCentredOnScreen();
    void errorDialogCentredAfterItsFinalSize();
    void handlerErrorBoxSpeaksRussian_data();
    void handlerErrorBoxSpeaksRussian();
    void logRotatesAndIsNamed();
    void noGraphicalSession();
    void commandLine_data();
    void commandLine();
    void windowTitlesAsGiven();
};

void TestShell::requiredFiles_data() {
    QTest::addColumn<QStringList>("present");
    // Empty when nothing is missing. Otherwise it is the exact spelling the check returns, which
    // is its own and not the folder's: "User.Dat" is expected although the other rows create
    // "User.dat".
    QTest::addColumn<QString>("missing");
    QTest::newRow("all") << QStringList{"Data.dat", "User.dat", "Data.dll"} << "";
    // Must count as present, so the search has to ignore case even on a file system that does not.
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
    // Both ends of a trial run in the same folder. Each round begins with an old Data.dat and a
    // new Data_Update.dat; after the update Data.dat holds the new marker and Data.bak the old
    // one.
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
            // Accepting keeps the new Data.dat and drops the backup, which ends the trial.
            app::acceptUpdate(dir.path());
            QCOMPARE(markerOf(data), QStringLiteral("НОВАЯ"));
        } else {
            // Rolling back puts the old database under Data.dat again and keeps the new one aside
            // as Data_Update.bad, a name that no later start takes for a pending update.
            QVERIFY(app::rollBackUpdate(dir.path()));
            QCOMPARE(markerOf(data), QStringLiteral("СТАРАЯ"));
            QCOMPARE(markerOf(dir.filePath(QStringLiteral("Data_Update.bad"))), QStringLiteral("НОВАЯ"));
        }
        QVERIFY(!QFile::exists(backup));
        // Nothing pending: nothing happens.
        QVERIFY(!app::applyPendingUpdate(dir.path(), QStringLiteral(VG_ENGINE_PATH)).applied);
        // Clears the folder for the second round, and proves that the file can be removed.
        QVERIFY(QFile::remove(data));
    }
}

void TestShell::pendingUpdateRejected_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("not a database") << QByteArray(8192, 'z');
    // The length is given because a QByteArray built from a plain C string stops at the first zero
    // byte. These 16 bytes are the 15 characters and that zero: a valid SQLite header with nothing
    // behind it.
    QTest::newRow("truncated download") << QByteArray("SQLite format 3\0", 16);
    // SQLite opens an empty file without an error, so this one can't be refused on opening alone:
    // its lack of the expected tables has to count.
    QTest::newRow("empty database") << QByteArray();
}

void TestShell::pendingUpdateRejected() {
    QFETCH(QByteArray, content);
    QTemporaryDir dir;
    writeDirectoryDb(dir.filePath(QStringLiteral("Data.dat")), QStringLiteral("СТАРАЯ"));
    touch(dir.filePath(QStringLiteral("Data_Update.dat")), content);
    const auto r = app::applyPendingUpdate(dir.path(), QStringLiteral(VG_ENGINE_PATH));
    QVERIFY(!r.applied);
    // The error is the fixed sentence for the user, whatever was wrong with the file.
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
    // No file exists yet, which must read as "nothing saved" and not as a failure.
    QVERIFY(!state.saved());
    {
        // Each block stands for one run of the program: the window dies at its end, and the next
        // one gets its place from WindowState.
        QMainWindow w;
        w.setGeometry(40, 50, 700, 500);
        w.show();
        // Before the window is exposed, the window system may not have applied its geometry, and
        // save() could record another one.
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // save() returns an error text, so empty means that it was written.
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
        // Maximizing is a request to the window system and can take effect later, hence the retry
        // before saving.
        QTRY_VERIFY(w.isMaximized());
        QVERIFY(state.save(w).isEmpty());
    }
    QVERIFY(readFile(ini).contains(QStringLiteral("Maximized=True")));
    {
        QMainWindow w;
        state.restore(w);
        // The window is not shown here; restore() has to set the state itself, so that the first
        // show is already maximized.
        QVERIFY(w.windowState() & Qt::WindowMaximized);
        w.setWindowState(Qt::WindowNoState); // restoring gives back the rectangle from before
        QCOMPARE(w.geometry(), QRect(40, 50, 700, 500));
    }
}

void TestShell::windowPlaceOnNoMonitor() {
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("vestgrad.ini"));
    // The size follows from the edges: 5800 - 5000 = 800 wide and 4600 - 4000 = 600 high. As no
    // screen holds that spot, the size is kept and the window moves to the origin.
    touch(ini, "[Form_MainFormState]\nLeft=5000\nTop=4000\nRight=5800\nBottom=4600\nSaved=True\n");
    QMainWindow w;
    app::WindowState(ini).restore(w);
    QCOMPARE(w.geometry(), QRect(0, 0, 800, 600));
}

// Whatever another tool or a damaged disk left in the file, the window opens whole, on a screen,
// and no larger than the desktop or the size it was made with.
void TestShell::windowPlaceFromHostileFile_data() {
    QTest::addColumn<QByteArray>("values");
    // Right minus Left is 4294967295, beyond a 32-bit int, so a size computed in int would
    // overflow.
    QTest::newRow("int extremes") << QByteArray("Left=-2147483648\nTop=-2147483648\nRight=2147483647\nBottom=2147483647");
    // These values don't fit in an int even before a subtraction, and Bottom is the largest signed
    // 64-bit number.
    QTest::newRow("beyond int") << QByteArray("Left=-99999999999\nTop=0\nRight=99999999999\nBottom=9223372036854775807");
    // Right and Bottom lie before Left and Top: the width comes to -300 - 500 = -800 and the
    // height to -200 - 400 = -600.
    QTest::newRow("negative size") << QByteArray("Left=500\nTop=400\nRight=-300\nBottom=-200");
    QTest::newRow("larger than the desktop") << QByteArray("Left=0\nTop=0\nRight=100000\nBottom=100000");
    // "1e300" and "nan" are numbers to a floating-point parser though not to an integer one, so
    // reading through a double needs care too.
    QTest::newRow("text") << QByteArray("Left=abc\nTop=1e300\nRight=nan\nBottom=\"\"");
}

void TestShell::windowPlaceFromHostileFile() {
    QFETCH(QByteArray, values);
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("vestgrad.ini"));
    touch(ini, "[Form_MainFormState]\n" + values + "\nSaved=True\n");
    QMainWindow w;
    // Taken before restore(), as it is the other bound below: a window made larger than a small
    // desktop may keep that size.
    const QSize made = w.size();
    app::WindowState(ini).restore(w);
    const QRect desktop = QGuiApplication::primaryScreen()->virtualGeometry();
    QVERIFY2(w.geometry().isValid(), qPrintable(QStringLiteral("%1,%2 %3x%4").arg(w.x()).arg(w.y()).arg(w.width()).arg(w.height())));
    QVERIFY(w.width() <= std::max(desktop.width(), made.width()));
    QVERIFY(w.height() <= std::max(desktop.height(), made.height()));
    // screenAt() gives null for a point on no screen, so this demands that the top left corner,
    // where the title bar starts, can be reached.
    QVERIFY(QGuiApplication::screenAt(w.geometry().topLeft()));
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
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
    // Must be set before the call below, which blocks in the box's own event loop. What the box
    // showed is copied into locals, since the box may be gone once the call returns.
    QTimer::singleShot(50, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // Leaves the locals at their defaults, so the comparisons fail instead of a null pointer
        // being used.
        if (!box)
            return;
        name = box->objectName();
        title = box->windowTitle();
        text = box->text();
        icon = box->icon();
        buttons = box->buttons().size();
        // Closing works like OK because QMessageBox takes a sole button as its escape button as
        // well.
        if (byOk)
            box->button(QMessageBox::Ok)->click();
        else
            box->close();
    });
    app::showStartupErrorDialog(nullptr, QStringLiteral("Нет файла"));
    // The call returns however the box was closed: the caller then ends the program.
    QCOMPARE(name, QStringLiteral("Error_Dialog"));
    QCOMPARE(title, app::startupErrorTitle());
    // The text is fixed wording: the reason handed to the call is not expected in it.
    QCOMPARE(text, app::startupErrorText());
    QCOMPARE(icon, QMessageBox::Critical);
    QCOMPARE(buttons, 1);
}

void TestShell::aboutCreditsRestartFromTop() {
    app::AboutBox box;
    box.show();
    QCOMPARE(box.credits()->position(), 180);
    // Asks for more than five steps down, so that a single tick at the start doesn't pass for
    // scrolling.
    QTRY_VERIFY(box.credits()->position() < 175); // it scrolls
    box.close();
    QVERIFY(!box.scrollTimer()->isActive());
    const int stopped = box.credits()->position();
    QTest::qWait(50);
    QCOMPARE(box.credits()->position(), stopped); // nothing moves while closed
    box.show();
    // No event loop has run since show(), so the timer can't have moved the text yet and the exact
    // start value can be compared.
    QCOMPARE(box.credits()->position(), 180); // from the top again, not from where it stopped
    QTRY_VERIFY(box.credits()->position() < 180);
    box.close();
    // The lowest position is one line height per credit line; past it the list starts over.
    auto* credits = box.credits();
    // The box is closed by now, and the steps are made by hand to count them exactly.
    credits->start();
    QCOMPARE(credits->lowest(), -15 * int(credits->lines().size()));
    // One tick moves one pixel, so the distance is the number of ticks: with 20 lines the lowest
    // is -300, reached after 180 + 300 = 480 ticks. One more starts over at 180.
    for (int i = 0; i < 180 - credits->lowest(); ++i)
        credits->tick();
    QCOMPARE(credits->position(), credits->lowest());
    credits->tick();
    QCOMPARE(credits->position(), 180);
}

void TestShell::aboutTextsFitALargeFont() {
    // A 144-dpi font without pixel scaling: the same font half again as large.
    const QFont normal = QApplication::font();
    for (const double scale : {1.0, 1.5}) {
        // Relies on the application font being sized in points: pointSizeF() gives -1 for a font
        // set in pixels. A 10-point font becomes 15 points in the second round.
        QFont font = normal;
        font.setPointSizeF(normal.pointSizeF() * scale);
        QApplication::setFont(font);
        app::AboutBox box;
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        QVERIFY(box.width() >= 397 && box.height() >= 322);
        const QRect inside = box.rect();
        for (QLabel* label : box.findChildren<QLabel*>()) {
            if (label->isHidden())
                continue;
            // The hint follows from the text and the current font, so a label smaller than its
            // hint would cut its text off.
            const QSize need = label->sizeHint();
            QVERIFY2(label->width() >= need.width() && label->height() >= need.height(),
                     qPrintable(label->text()));
            // A label may sit inside another widget, so its corner is mapped to the box before it
            // is compared with the box's rectangle.
            QVERIFY2(inside.contains(QRect(label->mapTo(&box, QPoint(0, 0)), label->size())), qPrintable(label->text()));
        }
        box.close();
    }
    // Later tests share this QApplication and would otherwise run with the larger font.
    QApplication::setFont(normal);
}

void TestShell::referencePageLoadsOnce() {
    QTemporaryDir dir;
    // As copied from a CD: every name in capitals.
    touch(dir.filePath(QStringLiteral("HTML/SLUJBI/SPRAVKA.HTML")),
          "<html><body><p>Скорая помощь 03</p></body></html>");
    // The relative path differs in case from the file in both folders and in the name, so each
    // part of the path has to be matched without regard to case.
    app::ReferencePage p(QStringLiteral("HTML_SPR"), dir.path(), QStringLiteral("Html/Slujbi/Spravka.html"));
    p.loadOnce();
    p.loadOnce();
    QCOMPARE(p.loadCount(), 1);
    QVERIFY(p.viewer()->toPlainText().contains(QStringLiteral("Скорая помощь")));

    // A page whose file is absent stays empty and must not disturb the start.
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
    // The same pointer means that the open window was reused. The count below also rules out a
    // second window that the launcher no longer tracks.
    QCOMPARE(help.window(), first);
    int helpWindows = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        helpWindows += w->objectName() == QLatin1String("Help_Window") && w->isVisible();
    QCOMPARE(helpWindows, 1);
    first->close();
    // The window may be deleted only when the event loop next runs, so the launcher's pointer is
    // polled until it is null.
    QTRY_VERIFY(!help.window());
}

void TestShell::printIconLooksEnabled() {
    const QIcon icon = app::icons::print();
    const QImage normal = icon.pixmap(32, QIcon::Normal).toImage();
    const QImage disabled = icon.pixmap(32, QIcon::Disabled).toImage();
    // Counts pixels that are nearly opaque and strongly coloured. Grey has a saturation of 0 and
    // adds nothing, so an icon drawn in the greyed look of a disabled one fails; at a ratio of 1
    // the picture has 1024 pixels, of which more than 50 must count.
    int coloured = 0;
    for (int y = 0; y < normal.height(); ++y)
        for (int x = 0; x < normal.width(); ++x) {
            const QColor c = normal.pixelColor(x, y);
            coloured += c.alpha() > 200 && c.hsvSaturation() > 120;
        }
    QVERIFY2(coloured > 50, qPrintable(QString::number(coloured)));
    QVERIFY(normal != disabled);
}

void TestShell::iconsSharpAtAnyScale_data() {
    QTest::addColumn<QIcon>("icon");
    // Has to match the size used in the program, since the test asks for the icon at exactly this
    // side.
    QTest::addColumn<int>("side"); // as shown, in logical pixels
    const std::pair<const char*, QIcon> toolbar[] = {
        {"search", app::icons::search()}, {"print", app::icons::print()}, {"save", app::icons::save()},
        {"base update", app::icons::baseUpdate()}, {"program update", app::icons::programUpdate()},
        {"help", app::icons::help()}, {"about", app::icons::about()}};
    for (const auto& [name, icon] : toolbar)
        QTest::newRow(name) << icon << 32;
    for (int i = 0; i < 5; ++i)
        QTest::newRow(qPrintable(QStringLiteral("tab %1").arg(i))) << app::icons::tab(i) << 16;
    for (int i = 0; i < browse::CardIconCount; ++i)
        QTest::newRow(qPrintable(QStringLiteral("card %1").arg(i))) << browse::cardIcon(i) << 16;
    QTest::newRow("search face") << browse::searchFaceIcon() << 16;
    QTest::newRow("bookmark menu") << favourites::menuIcon(4) << 16;
    QTest::newRow("add bookmark") << favourites::addBookmarkIcon() << 16;
    QTest::newRow("map zoom in") << map::mapIcon(map::MapIcon::ZoomIn) << 22;
    QTest::newRow("map show firm") << map::mapIcon(map::MapIcon::ShowFirm) << 22;
}

void TestShell::iconsSharpAtAnyScale() {
    QFETCH(QIcon, icon);
    QFETCH(int, side);
    // Painted for the pixels of the screen, not a small picture stretched by the window system.
    for (const qreal ratio : {1.0, 1.5, 2.0}) {
        // A side of 16 at a ratio of 1.5 must give 24 real pixels, and 22 must give 33. The ratio
        // has to be set on the pixmap as well, or it would be shown at 24 logical pixels.
        const QPixmap pm = icon.pixmap(QSize(side, side), ratio);
        QCOMPARE(pm.size(), QSize(qRound(side * ratio), qRound(side * ratio)));
        QCOMPARE(pm.devicePixelRatio(), ratio);
    }
    const QImage sharp = icon.pixmap(QSize(side, side), 2.0).toImage();
    // What the window system would make of a picture with too few pixels: the one at ratio 1
    // enlarged to twice its side.
    const QImage stretched = icon.pixmap(QSize(side, side), 1.0).toImage().scaled(sharp.size());
    // QImage also compares the pixel format, so both are converted to the same one; otherwise they
    // could differ without a different pixel.
    QVERIFY(sharp.convertToFormat(QImage::Format_ARGB32) != stretched.convertToFormat(QImage::Format_ARGB32));
    // The labels' pictures too.
    const QPixmap label = map::paintedPixmap(QSize(20, 18), [](QPainter& p) { p.drawLine(0, 0, 20, 18); }, 1.5);
    // 20 x 1.5 = 30 and 18 x 1.5 = 27 real pixels, while the size in the layout stays 20 x 18.
    QCOMPARE(label.size(), QSize(30, 27));
    QCOMPARE(label.deviceIndependentSize(), QSizeF(20, 18));
}

void TestShell::previewShowsAPrinterAndMagnifiers() {
    reports::ReportPreview preview;
    // Finds the action by its object name, which therefore must not change, and draws its icon at
    // 44 x 44 real pixels. The expected icons are drawn with the same size and ratio, so equal
    // icons give equal images.
    auto iconOf = [&](const char* name) {
        return preview.findChild<QAction*>(QString::fromLatin1(name))->icon().pixmap(QSize(22, 22), 2.0).toImage();
    };
    QCOMPARE(iconOf("Preview_Print"), reports::printerIcon().pixmap(QSize(22, 22), 2.0).toImage());
    QCOMPARE(iconOf("Preview_Zoom_In"), map::mapIcon(map::MapIcon::ZoomIn).pixmap(QSize(22, 22), 2.0).toImage());
    QCOMPARE(iconOf("Preview_Zoom_Out"), map::mapIcon(map::MapIcon::ZoomOut).pixmap(QSize(22, 22), 2.0).toImage());
}

void TestShell::errorDialogCentredOnScreen() {
    // The main window of a failed start exists but is never shown.
    QMainWindow hidden;
    // Its centre lies near (945, 706). A box centred over its parent would land there, so on a
    // screen with another centre the check tells the two apart.
    hidden.setGeometry(500, 400, 892, 613);
    QPoint centre;
    QTimer::singleShot(50, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            // The frame is measured and not the contents: a title bar added by the window manager
            // shifts the centre of what the user sees.
            centre = box->frameGeometry().center();
            box->close();
        }
    });
    app::showStartupErrorDialog(&hidden, QStringLiteral("Нет файла"));
    const QPoint screen = QGuiApplication::primaryScreen()->availableGeometry().center();
    // Up to 4 pixels, both directions added, are allowed for rounding of odd sizes.
    QVERIFY2((centre - screen).manhattanLength() <= 4,
             qPrintable(QStringLiteral("%1,%2 vs %3,%4").arg(centre.x()).arg(centre.y()).arg(screen.x()).arg(screen.y())));
}

void TestShell::errorDialogCentredAfterItsFinalSize() {
    // The box grows once it is shown (its labels wrap, a window manager adds its frame): it is
    // centred again for its final size.
    QPoint centre;
    QTimer::singleShot(50, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            // With the top left corner held in place, this growth moves the centre by 120 and 60
            // pixels, far more than the 4 allowed below, so the test passes only if the box is
            // centred anew.
            box->resize(box->width() + 240, box->height() + 120);
            // Gives the box time to handle the resize before it is measured. With the box as
            // context, the timer is dropped if the box is destroyed first. The reference to centre
            // stays valid because the call below returns only after the box has closed.
            QTimer::singleShot(20, box, [&centre, box] {
                centre = box->frameGeometry().center();
                box->close();
            });
        }
    });
    app::showStartupErrorDialog(nullptr, QStringLiteral("Нет файла"));
    const QPoint screen = QGuiApplication::primaryScreen()->availableGeometry().center();
    QVERIFY2((centre - screen).manhattanLength() <= 4,
             qPrintable(QStringLiteral("%1,%2 vs %3,%4").arg(centre.x()).arg(centre.y()).arg(screen.x()).arg(screen.y())));
}

void TestShell::handlerErrorBoxSpeaksRussian_data() {
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("reason"); // empty: none is told
    // A code of 0 says nothing, so here the cause has to be found in the message text.
    QTest::newRow("damaged, by the message") << "database disk image is malformed" << 0
                                             << "файл базы данных повреждён";
    QTest::newRow("not a database") << "file is not a database" << 26 << "файл базы данных повреждён";
    QTest::newRow("read-only") << "attempt to write a readonly database" << 8
                               << "файл базы данных доступен только для чтения";
    QTest::newRow("disk full") << "database or disk is full" << 13 << "на диске нет места";
    QTest::newRow("held by another program") << "database is locked" << 5 << "файл занят другой программой";
    // SQLite keeps the primary code in the low byte: 266 = 256 + 10, and 10 is its I/O error. A
    // comparison with the whole number would miss it.
    QTest::newRow("I/O error, extended code") << "disk I/O error" << 266 << "ошибка чтения или записи диска";
    // No reason is known for this cause, so the box falls back to its general sentence.
    QTest::newRow("another cause") << "no such table: FIRM" << 1 << "";
}

void TestShell::handlerErrorBoxSpeaksRussian() {
    QFETCH(QString, message);
    QFETCH(int, code);
    QFETCH(QString, reason);
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QTimer::singleShot(50, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            // All three text parts are joined, so that the engine's message is noticed wherever in
            // the box it turned up.
            text = box->text() + box->informativeText() + box->detailedText();
            icon = box->icon();
            box->close();
        }
    });
    // Has to come before the call. It also makes the test fail if the warning never appears, which
    // proves that the original message is logged.
    QTest::ignoreMessage(QtWarningMsg, qPrintable(message));
    app::VgApplication::showError(message, code);
    QCOMPARE(text, app::VgApplication::errorBoxText(reason));
    QCOMPARE(icon, QMessageBox::Critical);
    QVERIFY(text.startsWith(QStringLiteral("Не удалось выполнить действие: ошибка при работе с базой данных")));
    // With an empty reason this is true of any text; the comparison with errorBoxText() above
    // covers that row.
    QCOMPARE(text.contains(reason), true);
    QVERIFY(!text.contains(message)); // the engine's words only in the log
}

void TestShell::logRotatesAndIsNamed() {
    QTemporaryDir dir;
    // The folder does not exist yet, so starting the log has to create it, and its Cyrillic name
    // checks that paths aren't reduced to ASCII.
    const QString file = dir.filePath(QStringLiteral("журнал/vestgrad.log"));
    QVERIFY(app::startProgramLog(file, 4096));
    // Stops the log even when a QVERIFY returns early, since the messages of later tests would
    // otherwise still go to this folder. On the normal path it runs after the explicit stop below,
    // so stopping twice must be harmless.
    const auto stop = qScopeGuard([] { app::stopProgramLog(); });
    QCOMPARE(app::programLogFile(), file);
    // A line takes at least 95 bytes in UTF-8, 80 of them for the 40 letters at the end, so 200
    // lines come to 19000 bytes or more. Two files of 4096 hold 8192, which forces several
    // rotations and the loss of the oldest lines.
    for (int i = 0; i < 200; ++i)
        qWarning().noquote() << QStringLiteral("строка %1 ").arg(i) + QString(40, u'ж');
    // Kept small: the current file and one older, each within the limit.
    const QStringList files = QDir(dir.filePath(QStringLiteral("журнал"))).entryList(QDir::Files, QDir::Name);
    QCOMPARE(files, (QStringList{QStringLiteral("vestgrad.log"), QStringLiteral("vestgrad.log.1")}));
    for (const QString& f : files)
        QVERIFY(QFileInfo(dir.filePath(QStringLiteral("журнал/") + f)).size() <= 4096);
    // The newest line is in the current file, while the first one is no longer even in the older
    // file: a rotation replaces that file and doesn't append to it.
    QVERIFY(readFile(file).contains(QStringLiteral("warning: строка 199 ")));
    QVERIFY(!readFile(file + QStringLiteral(".1")).contains(QStringLiteral("строка 0 ")));

    // The error box and the About box name it.
    QVERIFY(app::VgApplication::errorBoxText().endsWith(QDir::toNativeSeparators(file)));
    app::AboutBox about;
    auto* where = about.findChild<QLabel*>(QStringLiteral("About_Log"));
    // The box is never shown here, so isVisible() would be false in any case; isHidden() tells
    // whether the label itself was hidden.
    QVERIFY(where && !where->isHidden());
    QVERIFY(where->text().contains(QDir::toNativeSeparators(file)));

    app::stopProgramLog();
    // After the stop no path may be offered, as a box would then point the user to a log that is
    // no longer written.
    QVERIFY(app::programLogFile().isEmpty());
    QVERIFY(!app::VgApplication::errorBoxText().contains(QDir::toNativeSeparators(file)));
    // An empty path is refused by the return value, and no log starts.
    QVERIFY(!app::startProgramLog(QString()));
}

void TestShell::noGraphicalSession() {
    QTemporaryDir home;
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Without these variables Qt finds neither a display nor a chosen platform, even when the
    // tests themselves run with one.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    // Sends the program's log to the temporary folder, where it is read below, and keeps the test
    // out of the user's own data.
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.path());
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(VG_PROGRAM_PATH), {});
    QVERIFY(program.waitForFinished(60000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit); // no abort
    QCOMPARE(program.exitCode(), 1);
    // Only the Russian sentence is shown; the library's English lines are in the log.
    const QString said = QString::fromLocal8Bit(program.readAllStandardError()).trimmed();
    // An exact comparison, so a single extra line from a library on standard error fails the test.
    QCOMPARE(said, app::noGraphicalSessionText());
    const QString log = readFile(home.filePath(QStringLiteral("vestgrad/vestgrad.log")));
    QVERIFY2(log.contains(QStringLiteral("platform plugin")), qPrintable(log));
}

void TestShell::commandLine_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    // Both texts are fragments that the stream must contain; an empty one demands that the stream
    // stays empty. Exit code 0 goes with an answer on standard output, 2 with a complaint on
    // standard error.
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");
    QTest::newRow("help") << QStringList{"--help"} << 0 << "Использование: vestgrad" << "";
    QTest::newRow("short help") << QStringList{"-h"} << 0 << "--version  показать версию" << "";
    QTest::newRow("version") << QStringList{"--version"} << 0 << "Вестград 2008, версия " << "";
    QTest::newRow("unknown option") << QStringList{"--map"} << 2 << ""
                                    << "vestgrad: неизвестный параметр «--map».";
    QTest::newRow("an argument") << QStringList{"Data.dat"} << 2 << "" << "vestgrad: лишний аргумент «Data.dat».";
    // The unknown option wins over the valid --help before it: the whole line is checked before
    // anything is answered.
    QTest::newRow("help with more") << QStringList{"--help", "-x"} << 2 << "" << "неизвестный параметр «-x»";
}

void TestShell::commandLine() {
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    QFETCH(QString, err);
    // Answered without a display.
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(VG_PROGRAM_PATH), arguments);
    QVERIFY(program.waitForFinished(60000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), exitCode);
    const QString said = QString::fromLocal8Bit(program.readAllStandardOutput());
    const QString complained = QString::fromLocal8Bit(program.readAllStandardError());
    // Needed beside contains(), which is true for an empty fragment whatever the program printed.
    QCOMPARE(said.isEmpty(), out.isEmpty());
    QVERIFY2(said.contains(out), qPrintable(said));
    QCOMPARE(complained.isEmpty(), err.isEmpty());
    QVERIFY2(complained.contains(err), qPrintable(complained));
    // Each complaint also has to name the option that lists the valid ones.
    if (!err.isEmpty())
        QVERIFY(complained.contains(QStringLiteral("vestgrad --help")));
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
    // Qt hands out the application name as long as no display name is set, so following the trial
    // name proves that none is.
    QCOMPARE(QGuiApplication::applicationDisplayName(), QStringLiteral("проба"));
    QApplication::setApplicationName(QStringLiteral("Вестград 2008"));
    QApplication::setStyle(style);
    QApplication::setFont(font);
    // Deleting a QTranslator also takes it out of the application, so texts created later are no
    // longer translated by it.
    qDeleteAll(qApp->findChildren<QTranslator*>(Qt::FindDirectChildrenOnly)); // the kit's Russian texts
}

// Builds a plain QApplication and not the program's own class, so the VgApplication functions used
// above are called as static members.
QTEST_MAIN(TestShell)
#include "test_shell.moc"
