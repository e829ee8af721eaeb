#include "updatefixture.h"

#include "update/databasecheck.h"
#include "update/downloadwindow.h"
#include "update/serversetting.h"
#include "update/updaterow.h"

#include "data/connection.h"
#include "data/query.h"

#include <QFile>
#include <QLocale>
#include <QtTest>

using vg::testsupport::Fixture;
using namespace vg::update;

// The pure pieces of the updates: dates of SETTINGS, the server setting, the database check.
class TestUpdateFiles : public QObject {
    Q_OBJECT
private slots:
    void dates_data();
    void dates();
    void systemDateFormat();
    void rowsOfTheDirectory();
    void serverSetting_data();
    void serverSetting();
    void databaseCheck_data();
    void databaseCheck();
    void sizeTexts();
};

void TestUpdateFiles::dates_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDateTime>("expected");
    const QDate d(2009, 3, 10);
    QTest::newRow("day.month.year") << "10.03.2009" << d.startOfDay();
    QTest::newRow("short day and month") << "10.3.2009" << d.startOfDay();
    QTest::newRow("with time") << "10.03.2009 14:30" << QDateTime(d, QTime(14, 30));
    QTest::newRow("with seconds") << "10.03.2009 14:30:15" << QDateTime(d, QTime(14, 30, 15));
    QTest::newRow("ISO date") << "2009-03-10" << d.startOfDay();
    QTest::newRow("ISO date and time") << "2009-03-10T14:30:00" << QDateTime(d, QTime(14, 30));
    QTest::newRow("ISO with a space") << "2009-03-10 14:30" << QDateTime(d, QTime(14, 30));
    QTest::newRow("spaces around") << "  10.03.2009 " << d.startOfDay();
    QTest::newRow("two-digit year") << "01.01.00" << QDate(2000, 1, 1).startOfDay();
    QTest::newRow("two-digit year, slashes") << "1/1/00" << QDate(2000, 1, 1).startOfDay();
    QTest::newRow("two-digit year 99") << "31.12.99" << QDate(2099, 12, 31).startOfDay();
    QTest::newRow("two-digit year with time") << "10.03.09 14:30" << QDateTime(d, QTime(14, 30));
    QTest::newRow("empty") << "" << QDateTime();
    QTest::newRow("no date") << "скоро" << QDateTime();
    QTest::newRow("no such day") << "31.02.2009" << QDateTime();
    QTest::newRow("month 13") << "2009-13-01" << QDateTime();
}

void TestUpdateFiles::dates() {
    QFETCH(QString, text);
    QFETCH(QDateTime, expected);
    QCOMPARE(parseUpdateDate(text), expected);
}

void TestUpdateFiles::systemDateFormat() {
    // Whatever the system's short format is, a date written in it is read back, with a
    // two-digit year in this century.
    const QLocale system = QLocale::system();
    const QDate d(2009, 3, 10);
    QCOMPARE(parseUpdateDate(system.toString(d, QLocale::ShortFormat)), d.startOfDay());
    const QDateTime dt(d, QTime(9, 5));
    QCOMPARE(parseUpdateDate(system.toString(dt, QLocale::ShortFormat)).date(), d);
}

void TestUpdateFiles::rowsOfTheDirectory() {
    Fixture f;
    QVERIFY2(f.isValid(), qPrintable(f.error()));
    vg::testsupport::setUpdateRow(f, QStringLiteral("Base_Update"), QStringLiteral("01.02.2009"), true);
    f.exec(QStringLiteral("DELETE FROM SETTINGS WHERE NAME = 'Prg_Update'"));
    vg::data::Connection c;
    c.setEngineFile(f.engineFile());
    c.setDatabaseFile(f.dataFile());
    const UpdateRow base = readUpdateRow(c, QStringLiteral("Base_Update"));
    QVERIFY(base.found);
    QVERIFY(base.remember);
    QCOMPARE(base.from, QDate(2009, 2, 1).startOfDay());
    QVERIFY(base.due(QDate(2009, 2, 1).startOfDay())); // at the moment itself
    QVERIFY(!base.due(QDateTime(QDate(2009, 1, 31), QTime(23, 59, 59))));
    QVERIFY(!readUpdateRow(c, QStringLiteral("Prg_Update")).found);

    writeRemember(c, QStringLiteral("Base_Update"), false);
    QCOMPARE(f.value(QStringLiteral("SELECT Remember FROM SETTINGS WHERE NAME = 'Base_Update'")),
             QStringLiteral("False"));

    // Texts written as BLOBs by another tool are read and written all the same.
    c.disconnect();
    f.exec(QStringLiteral("UPDATE SETTINGS SET NAME = CAST(NAME AS BLOB), \"Set\" = CAST(\"Set\" AS BLOB), "
                          "Remember = CAST('True' AS BLOB)"));
    const UpdateRow blob = readUpdateRow(c, QStringLiteral("Base_Update"));
    QVERIFY(blob.found);
    QVERIFY(blob.remember);
    QCOMPARE(blob.from, QDate(2009, 2, 1).startOfDay());
    writeRemember(c, QStringLiteral("Base_Update"), false);
    QVERIFY(!readUpdateRow(c, QStringLiteral("Base_Update")).remember);

    c.disconnect();
    f.exec(QStringLiteral("DROP TABLE SETTINGS"));
    QVERIFY(!readUpdateRow(c, QStringLiteral("Base_Update")).found); // nothing offered, no throw
}

void TestUpdateFiles::serverSetting_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("database");
    QTest::addColumn<QString>("page");
    QTest::newRow("bare host") << "update.example.org" << "http://update.example.org/download/base/vst/Data_Update.dat"
                               << "http://update.example.org/index.cfm?Part=7";
    QTest::newRow("host and port") << "127.0.0.1:8008" << "http://127.0.0.1:8008/download/base/vst/Data_Update.dat"
                                   << "http://127.0.0.1:8008/index.cfm?Part=7";
    QTest::newRow("HTTPS kept") << "https://update.example.org/" << "https://update.example.org/download/base/vst/Data_Update.dat"
                                << "https://update.example.org/index.cfm?Part=7";
    QTest::newRow("scheme in capitals") << "HTTPS://h.example" << "https://h.example/download/base/vst/Data_Update.dat"
                                        << "https://h.example/index.cfm?Part=7";
    QTest::newRow("folder on the server") << "http://h.example/vestgrad/" << "http://h.example/vestgrad/download/base/vst/Data_Update.dat"
                                          << "http://h.example/vestgrad/index.cfm?Part=7";
    QTest::newRow("empty") << "" << "" << "";
    QTest::newRow("spaces only") << "   " << "" << "";
    QTest::newRow("other scheme") << "ftp://h.example" << "" << "";
    QTest::newRow("local file") << "file:///etc" << "" << "";
    QTest::newRow("with a password") << "http://user:secret@h.example" << "" << "";
    QTest::newRow("with a query") << "http://h.example/?a=1" << "" << "";
}

void TestUpdateFiles::serverSetting() {
    QFETCH(QString, text);
    QFETCH(QString, database);
    QFETCH(QString, page);
    const ServerSetting s = ServerSetting::fromText(text);
    QCOMPARE(s.isValid(), !database.isEmpty());
    QCOMPARE(s.databaseUrl().toString(), database);
    QCOMPARE(s.programPageUrl().toString(), page);
}

void TestUpdateFiles::databaseCheck_data() {
    QTest::addColumn<QString>("damage");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("the directory") << "" << true;
    QTest::newRow("half of it") << "half" << false;
    QTest::newRow("one page short") << "page" << false;
    QTest::newRow("an HTML page") << "html" << false;
    QTest::newRow("empty") << "empty" << false;
    QTest::newRow("a table missing") << "table" << false;
    QTest::newRow("another SQLite database") << "user" << false;
    QTest::newRow("FIRM without NAME") << "ALTER TABLE FIRM RENAME COLUMN NAME TO TITLE" << false;
    QTest::newRow("a banner table without COUNTER2") << "ALTER TABLE Banners_Tab RENAME COLUMN COUNTER2 TO C2" << false;
    QTest::newRow("no banners") << "DELETE FROM Banners_Tab" << false;
    QTest::newRow("45 banners") << "DELETE FROM Banners_Tab WHERE rowid NOT IN (SELECT rowid FROM Banners_Tab LIMIT 45)"
                                << false;
    QTest::newRow("46 banners") << "DELETE FROM Banners_Tab WHERE rowid NOT IN (SELECT rowid FROM Banners_Tab LIMIT 46)"
                                << true;
    QTest::newRow("a banner without its picture")
        << "UPDATE Banners_Tab SET BANNER_NAME = 987654 WHERE rowid = (SELECT min(rowid) FROM Banners_Tab)" << false;
    QTest::newRow("9 main banners")
        << "DELETE FROM Banners_Main_Tab WHERE rowid NOT IN (SELECT rowid FROM Banners_Main_Tab LIMIT 9)" << false;
    QTest::newRow("10 main banners")
        << "DELETE FROM Banners_Main_Tab WHERE rowid NOT IN (SELECT rowid FROM Banners_Main_Tab LIMIT 10)" << true;
}

void TestUpdateFiles::databaseCheck() {
    QFETCH(QString, damage);
    QFETCH(bool, accepted);
    Fixture f;
    QVERIFY2(f.isValid(), qPrintable(f.error()));
    const QString path = f.file(QStringLiteral("candidate.dat"));
    QVERIFY(QFile::copy(damage == u"user" ? f.userFile() : f.dataFile(), path));
    QFile file(path);
    if (damage == u"half" || damage == u"page") {
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.resize(damage == u"half" ? file.size() / 2 : file.size() - 4096));
        file.close();
    } else if (damage == u"html" || damage == u"empty") {
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        if (damage == u"html")
            file.write("<html><body>Not found</body></html>");
        file.close();
    } else if (damage == u"table" || damage.contains(u' ')) {
        vg::data::Connection c;
        c.setEngineFile(f.engineFile());
        c.setDatabaseFile(path);
        vg::data::Query q(c);
        q.setSql(damage == u"table" ? QStringLiteral("DROP TABLE MAP_STREET_NAMES") : damage);
        q.run();
    }
    const QString why = checkDirectoryDatabase(path, f.engineFile(), f.path());
    QVERIFY2(why.isEmpty() == accepted, qPrintable(why));
}

void TestUpdateFiles::sizeTexts() {
    QCOMPARE(DownloadWindow::sizeText(512), QStringLiteral("512 байт"));
    QCOMPARE(DownloadWindow::sizeText(1536), QStringLiteral("1,5 КБ"));
    QCOMPARE(DownloadWindow::sizeText(3 * 1024 * 1024), QStringLiteral("3,0 МБ"));
    QCOMPARE(DownloadWindow::timeText(75), QStringLiteral("1:15"));
    QCOMPARE(DownloadWindow::timeText(3723), QStringLiteral("1:02:03"));
}

QObject* newTestUpdateFiles() { return new TestUpdateFiles; }

#include "test_updatefiles.moc"
