#include "app/helpwindow.h"
#include "app/mainwindow.h"
#include "app/referencepage.h"
#include "app/vgapplication.h"

#include "banners/bannerrotation.h"
#include "browse/activitytab.h"
#include "browse/firmstab.h"
#include "browse/listgrid.h"
#include "support/fixture.h"

#include <QClipboard>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTabWidget>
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

    explicit Start(const Fixture& f) : window(f.path()) {
        window.setDialogs({[this](QWidget*, const QString& d) { errors << d; },
                           [this](QWidget*, const QString& t) { messages << t; },
                           [this](QDialog&) {
                               ++execs;
                               pausedWhileOpen = window.rotation() && window.rotation()->isPaused() &&
                                                 !window.timerBanner()->isActive();
                           }});
        ok = window.create();
    }
};

QString lastMainBanner(const Fixture& f) {
    return f.value(QStringLiteral("SELECT ID FROM Banners_Main_Tab WHERE Last = 'True'"));
}

} // namespace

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
    void brokenMapLayer();
    void goodUpdateIsSwappedIn();
    void damagedUpdateKeepsDatabase();
    void mainBannerTakesItsTurnAcrossStarts();
    void windowKeysFromAnyControl();
    void referencePagesLoadOnce();
    void aboutBoxPausesTheBanner();
    void nothingRunsBehindTheErrorDialog_data();
    void nothingRunsBehindTheErrorDialog();
    void copyCardToClipboard();
    void bannerClickOpensItsFirm();
};

void TestStartup::bannerClickOpensItsFirm() {
    Fixture f;
    Start s(f);
    QVERIFY(s.ok);
    s.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&s.window));
    auto* pages = s.window.findChild<QTabWidget*>(QStringLiteral("Main_Page_Control"));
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
    QTRY_COMPARE(s.window.firmsTab()->lastFirmRow(), grid->currentRow());
}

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
    s.window.CopyClick();
    const QString town = f.value(QStringLiteral("SELECT NAME FROM CITY WHERE ID = 1"));
    QCOMPARE(QGuiApplication::clipboard()->text(),
             QStringLiteral("ААА КОПИЯ\r\n%1\r\n(4212) 11-22-33\r\n(4212) 44-55-66\r\nкопирование").arg(town));

    // The rubric tab copies its rubric lines as stored, capital included.
    auto* activity = s.window.activityTab();
    auto* rubrics = activity->rubricGrid();
    int row = 0;
    for (int r = 1; r <= rubrics->rowCount() && row == 0; ++r)
        row = rubrics->keyAt(r) == 9000 ? r : 0;
    QVERIFY(row > 0);
    rubrics->setCurrentRow(row, true);
    activity->readActivity();
    QCOMPARE(activity->firmGrid()->rowCount(), 1);
    s.window.MenuCopyActivityFirmClick();
    QVERIFY(QGuiApplication::clipboard()->text().startsWith(QStringLiteral("ААА КОПИЯ\r\n")));
    QVERIFY(QGuiApplication::clipboard()->text().endsWith(QStringLiteral("\r\nКопирование")));
}

void TestStartup::nothingRunsBehindTheErrorDialog_data() {
    QTest::addColumn<QString>("damage");
    QTest::newRow("missing user database") << "remove User.dat";
    QTest::newRow("missing table at the map step") << "DROP TABLE STREET";
}

void TestStartup::nothingRunsBehindTheErrorDialog() {
    QFETCH(QString, damage);
    Fixture f;
    if (damage.startsWith(QLatin1String("remove ")))
        QVERIFY(f.remove(damage.mid(7)));
    else
        f.exec(damage);
    QStringList handlerErrors;
    vg::app::VgApplication::setErrorSink([&](const QString& m) { handlerErrors << m; });
    MainWindow window(f.path());
    int shown = 0;
    // The dialog's own event loop runs for a while, as a user reads it.
    window.setDialogs({[&](QWidget*, const QString&) {
                           ++shown;
                           QTest::qWait(400);
                       },
                       [](QWidget*, const QString&) {}, [](QDialog&) {}});
    QVERIFY(!window.create());
    QCOMPARE(shown, 1);
    QCOMPARE(handlerErrors, QStringList());
    vg::app::VgApplication::setErrorSink({});
}

void TestStartup::aboutBoxPausesTheBanner() {
    Fixture f;
    Start s(f);
    QVERIFY(s.ok);
    s.window.show();
    QTRY_VERIFY(s.window.timerBanner()->isActive());
    s.window.About_Open_ButtonClick();
    QCOMPARE(s.execs, 1);
    QVERIFY(s.pausedWhileOpen);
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
    QSignalSpy cards(s.window.firmsTab(), &vg::browse::FirmsTab::cardBuilt);
    for (QTimer* t : {s.window.timerFirm(), s.window.timerActivity()})
        QVERIFY(t && t->isActive());
    // The first banner fades in at once; its timer runs again when the fade has ended.
    QVERIFY(s.window.timerBanner());
    QTRY_VERIFY(s.window.timerBanner()->isActive());
    QCOMPARE(s.window.timerFirm()->interval(), 100);
    QCOMPARE(s.window.timerActivity()->interval(), 200);
    QCOMPARE(s.window.timerBanner()->interval(), 11000);
    QCOMPARE(s.window.windowTitle(), QStringLiteral("Вестград 2008"));
    s.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&s.window));
    QTRY_COMPARE(s.window.findChild<QTabWidget*>(QStringLiteral("Main_Page_Control"))->currentIndex(), 0);
    QCOMPARE(s.window.reportSource(), 0);
    QVERIFY(s.messages.isEmpty());
    // The first firm's card comes by itself, without any user action.
    QTRY_COMPARE(cards.count(), 1);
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
    const QString lastBefore = lastMainBanner(f);
    QVERIFY(f.remove(file));
    Start s(f);
    QVERIFY(!s.ok);
    QVERIFY(s.window.startFailed());
    QCOMPARE(s.errors.size(), 1);
    QVERIFY2(s.errors[0].contains(file, Qt::CaseInsensitive), qPrintable(s.errors[0]));
    QVERIFY(!s.window.baseOrt().isConnected()); // nothing was opened
    if (file != QLatin1String("Data.dat") && file != QLatin1String("Data.dll"))
        QCOMPARE(lastMainBanner(f), lastBefore);
}

void TestStartup::userFileInOtherCase() {
    Fixture f;
    QVERIFY(QFile::rename(f.userFile(), f.file(QStringLiteral("USER.DAT"))));
    Start s(f);
    QVERIFY2(s.ok, qPrintable(s.errors.join(u'\n')));
}

void TestStartup::bannerCounts_data() {
    QTest::addColumn<int>("bannerRows");
    QTest::addColumn<int>("mainBanners");
    QTest::addColumn<bool>("ok");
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
    const QString name = f.value(QStringLiteral("SELECT max(BANNER_NAME) FROM Banners_Tab"));
    QVERIFY(f.remove(QStringLiteral("Banners/%1.jpg").arg(name)));
    Start s(f);
    QVERIFY(!s.ok);
    QVERIFY(s.errors.value(0).contains(name + QStringLiteral(".jpg")));
}

void TestStartup::unreadableDirectory() {
    Fixture f;
    QVERIFY(f.write(QStringLiteral("Data.dat"), QByteArray(10000, '\x01')));
    Start s(f);
    QVERIFY(!s.ok);
    QCOMPARE(s.errors.size(), 1);
    QVERIFY2(s.errors[0].contains(QStringLiteral("not a database")), qPrintable(s.errors[0]));
}

void TestStartup::brokenMapLayer() {
    Fixture f;
    QVERIFY(f.write(QStringLiteral("Map/buildings.dat"), QByteArray("not a shapefile")));
    Start s(f);
    QVERIFY(!s.ok);
    QCOMPARE(s.errors.size(), 1);
}

void TestStartup::goodUpdateIsSwappedIn() {
    Fixture f;
    QVERIFY(QFile::copy(f.dataFile(), f.file(QStringLiteral("Data_Update.dat"))));
    f.exec(QStringLiteral("UPDATE FIRM SET NAME = 'СТАРАЯ БАЗА' WHERE ID = 1"));
    Start s(f);
    QVERIFY2(s.ok, qPrintable(s.errors.join(u'\n')));
    QVERIFY(s.window.baseUpdated());
    QVERIFY(!QFile::exists(f.file(QStringLiteral("Data_Update.dat"))));
    QVERIFY(f.value(QStringLiteral("SELECT NAME FROM FIRM WHERE ID = 1")) != QLatin1String("СТАРАЯ БАЗА"));
    s.window.show();
    QTRY_COMPARE(s.execs, 1); // the success note when the window is shown
    QVERIFY(s.messages.isEmpty());
    QVERIFY(!s.window.baseUpdated());
}

void TestStartup::damagedUpdateKeepsDatabase() {
    Fixture f;
    QByteArray half;
    {
        QFile whole(f.dataFile());
        QVERIFY(whole.open(QIODevice::ReadOnly));
        half = whole.read(whole.size() / 2);
    }
    QVERIFY(f.write(QStringLiteral("Data_Update.dat"), half));
    const QString name = f.value(QStringLiteral("SELECT NAME FROM FIRM WHERE ID = 1"));
    Start s(f);
    QVERIFY2(s.ok, qPrintable(s.errors.join(u'\n')));
    QVERIFY(!s.window.baseUpdated());
    QCOMPARE(f.value(QStringLiteral("SELECT NAME FROM FIRM WHERE ID = 1")), name);
    QVERIFY(!QFile::exists(f.file(QStringLiteral("Data_Update.dat"))));
    s.window.show();
    QTRY_COMPARE(s.messages.size(), 1);
    QVERIFY(s.messages[0].contains(QStringLiteral("Не удалось установить обновление")));
}

void TestStartup::mainBannerTakesItsTurnAcrossStarts() {
    Fixture f;
    const QStringList ids = f.value(QStringLiteral("SELECT group_concat(ID) FROM "
                                                   "(SELECT ID FROM Banners_Main_Tab ORDER BY rowid)"))
                                .split(u',');
    QVERIFY(ids.size() >= 10);
    f.exec(QStringLiteral("UPDATE Banners_Main_Tab SET Last = 'False'; "
                          "UPDATE Banners_Main_Tab SET Last = 'True' WHERE ID = %1").arg(ids.last()));
    {
        Start s(f);
        QVERIFY(s.ok);
    }
    QCOMPARE(lastMainBanner(f), ids[0]); // after the last row comes the first
    {
        Start s(f);
        QVERIFY(s.ok);
    }
    QCOMPARE(lastMainBanner(f), ids[1]);
    QCOMPARE(f.value(QStringLiteral("SELECT count(*) FROM Banners_Main_Tab WHERE Last = 'True'")),
             QStringLiteral("1"));
}

void TestStartup::windowKeysFromAnyControl() {
    Fixture f;
    Start s(f);
    QVERIFY(s.ok);
    s.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&s.window));
    QSignalSpy search(&s.window, &MainWindow::searchRequested);
    QWidget* control = s.window.findChild<QWidget*>(QStringLiteral("Streets_Combo"));
    QVERIFY(control);
    control->setFocus();
    QTest::keyClick(control, Qt::Key_F, Qt::ControlModifier);
    QCOMPARE(search.count(), 1);
    QTRY_COMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("Find_edit"));
    QTest::keyClick(control, Qt::Key_F1);
    QVERIFY(s.window.help().window());
    QWidget* first = s.window.help().window();
    QTest::keyClick(control, Qt::Key_F1);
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
    pages->setCurrentIndex(2);
    QCOMPARE(s.window.reportSource(), 3);
    QVERIFY(!s.window.timerBanner()->isActive()); // reference pages hide the banner
    pages->setCurrentIndex(0);
    pages->setCurrentIndex(2);
    pages->setCurrentIndex(3);
    QCOMPARE(s.window.reportSource(), 4);
    QCOMPARE(s.window.servicesPage()->loadCount(), 1);
    QCOMPARE(s.window.stateBodiesPage()->loadCount(), 1);
    QVERIFY(!s.window.servicesPage()->findChild<QWidget*>(QStringLiteral("HTML_SPR"))
                 ->property("plainText").toString().isEmpty());
    auto* save = s.window.findChild<QWidget*>(QStringLiteral("Save_Button"));
    auto* print = s.window.findChild<QWidget*>(QStringLiteral("Print_Button"));
    QVERIFY(!save->isEnabled());
    QVERIFY(print->isEnabled());
}

int main(int argc, char** argv) {
    vg::app::VgApplication app(argc, argv);
    TestStartup t;
    return QTest::qExec(&t, argc, argv);
}
#include "test_startup.moc"
