// Row deltas between editions: the content hash, the publisher's diff, the delta's form and
// its application to a copy of the user's directory.
#include "support/fixture.h"

#include "tools/publish/publisher.h"
#include "tools/publish/rowdiff.h"
#include "update/contenthash.h"
#include "update/deltaapply.h"
#include "update/directoryschema.h"
#include "update/edition.h"
#include "update/manifest.h"
#include "update/rowdelta.h"

#include "data/connection.h"
#include "data/statement.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace vg;
using testsupport::Fixture;

namespace {

makedata::Options edition(int k) {
    makedata::Options o = Fixture::smallOptions();
    o.edition = k;
    return o;
}

QByteArray hashOf(const QString& path) {
    data::Connection c;
    c.setEngineFile(QStringLiteral(VG_ENGINE_PATH));
    c.setDatabaseFile(path);
    return update::directoryContentHash(c);
}

update::RowDelta diff(const QString& from, const QString& to) {
    data::Connection a, b;
    for (auto [c, p] : {std::pair{&a, from}, std::pair{&b, to}}) {
        c->setEngineFile(QStringLiteral(VG_ENGINE_PATH));
        c->setDatabaseFile(p);
    }
    return publish::diffDirectories(a, b);
}

QString applyTo(const QString& path, const update::RowDelta& d) {
    data::Connection c;
    c.setEngineFile(QStringLiteral(VG_ENGINE_PATH));
    c.setDatabaseFile(path);
    return update::applyRowDelta(c, d);
}

} // namespace

class TestRowDelta : public QObject {
    Q_OBJECT
private slots:
    void hashTellsStorageClassesApart();
    void hashIgnoresPageLayout();
    void editionTwoChangesAMonth();
    void deltaTurnsOneEditionIntoTheNext();
    void rowidsAtBothEndsRoundTrip();
    void damagedDeltasAreRefused_data();
    void damagedDeltasAreRefused();
    void foreignNamesNeverReachAStatement_data();
    void foreignNamesNeverReachAStatement();
    void publisherWritesManifestAndLeavesOutLargeDeltas();
    void manifestRefusesPathsAndBadHashes_data();
    void manifestRefusesPathsAndBadHashes();
};

void TestRowDelta::hashTellsStorageClassesApart() {
    Fixture f;
    QVERIFY2(f.isValid(), qPrintable(f.error()));
    const QByteArray before = hashOf(f.dataFile());
    QCOMPARE(before.size(), 32);
    f.exec(QStringLiteral("UPDATE CITY SET NAME = CAST(NAME AS BLOB) WHERE ID = 1"));
    const QByteArray blob = hashOf(f.dataFile());
    QVERIFY(blob != before);
    f.exec(QStringLiteral("UPDATE CITY SET NAME = CAST(NAME AS TEXT) WHERE ID = 1"));
    QCOMPARE(hashOf(f.dataFile()), before);
    f.exec(QStringLiteral("UPDATE FIRM SET PRIVATE_ID = '1' WHERE ID = (SELECT MIN(ID) FROM FIRM)"));
    QVERIFY(hashOf(f.dataFile()) != before); // the column has no type: '1' stays text
}

void TestRowDelta::hashIgnoresPageLayout() {
    Fixture f;
    QVERIFY2(f.isValid(), qPrintable(f.error()));
    const QByteArray before = hashOf(f.dataFile());
    f.exec(QStringLiteral("PRAGMA page_size = 1024; VACUUM"));
    QCOMPARE(hashOf(f.dataFile()), before);
}

void TestRowDelta::editionTwoChangesAMonth() {
    Fixture one(edition(1)), two(edition(2)), twoAgain(edition(2));
    QVERIFY2(one.isValid() && two.isValid(), qPrintable(one.error() + two.error()));
    QCOMPARE(one.value(QStringLiteral("SELECT \"Set\" FROM SETTINGS WHERE NAME = 'Base_Edition'")),
             QStringLiteral("01.01.2008"));
    QCOMPARE(two.value(QStringLiteral("SELECT \"Set\" FROM SETTINGS WHERE NAME = 'Base_Edition'")),
             QStringLiteral("01.02.2008"));
    QCOMPARE(hashOf(two.dataFile()), hashOf(twoAgain.dataFile()));
    const update::RowDelta d = diff(one.dataFile(), two.dataFile());
    const auto table = [&](const char* name) -> const update::TableDelta* {
        for (const auto& t : d.tables)
            if (t.table == QLatin1String(name))
                return &t;
        return nullptr;
    };
    QVERIFY(table("FIRM"));
    const int firms = one.value(QStringLiteral("SELECT COUNT(*) FROM FIRM")).toInt();
    QCOMPARE(int(table("FIRM")->deleted.size()), std::max(1, firms / 200));
    QVERIFY(table("FIRM")->written.size() >= std::size_t(std::max(1, firms / 100)));
    QVERIFY(table("Banners_Tab") && table("Banners_Tab")->whole);
    QVERIFY(!table("MAP_LINK_TAB")); // the city did not move
    // Every address of a new firm is a house the map knows.
    QCOMPARE(two.value(QStringLiteral("SELECT COUNT(*) FROM ADDRESS WHERE FIRM_ID NOT IN (SELECT ID FROM FIRM)")),
             QStringLiteral("0"));
}

void TestRowDelta::deltaTurnsOneEditionIntoTheNext() {
    Fixture one(edition(1)), two(edition(2));
    QVERIFY2(one.isValid() && two.isValid(), qPrintable(one.error() + two.error()));
    // The user's copy has counted banners and marked a main banner since.
    one.exec(QStringLiteral("UPDATE Banners_Tab SET COUNTER = COUNTER + 5; UPDATE Banners_Main_Tab SET Last = 'True'"));
    QString why;
    const auto d = update::decodeRowDelta(update::encodeRowDelta(diff(one.dataFile(), two.dataFile())), 64 << 20, &why);
    QVERIFY2(d, qPrintable(why));
    QTemporaryDir work;
    const QString copy = work.filePath(QStringLiteral("copy.dat"));
    QCOMPARE(update::copyDatabase(one.dataFile(), copy, QStringLiteral(VG_ENGINE_PATH)), QString());
    QCOMPARE(applyTo(copy, *d), QString());
    QCOMPARE(hashOf(copy), hashOf(two.dataFile()));
}

// Rowids anywhere in 64 bits, as another tool may have written them, and steps between them
// that run past either end: the delta comes back as it went.
void TestRowDelta::rowidsAtBothEndsRoundTrip() {
    const qint64 low = std::numeric_limits<qint64>::min(), high = std::numeric_limits<qint64>::max();
    update::TableDelta t;
    t.table = QStringLiteral("FIRM");
    t.columns = {QStringLiteral("NAME")};
    t.deleted = {low, qint64(-1), qint64(0), high};
    for (const qint64 rowid : {high, low, low + 1, high - 1}) {
        update::StoredRow row;
        row.rowid = rowid;
        update::StoredValue v;
        v.type = 1;
        v.integer = rowid;
        row.values.push_back(v);
        t.written.push_back(row);
    }
    update::RowDelta delta;
    delta.tables.push_back(t);
    QString why;
    const auto back = update::decodeRowDelta(update::encodeRowDelta(delta), 1 << 20, &why);
    QVERIFY2(back, qPrintable(why));
    QCOMPARE(back->tables.size(), std::size_t(1));
    const update::TableDelta& b = back->tables.front();
    QCOMPARE(b.deleted, t.deleted);
    QCOMPARE(b.written.size(), t.written.size());
    for (std::size_t i = 0; i < t.written.size(); ++i) {
        QCOMPARE(b.written[i].rowid, t.written[i].rowid);
        QCOMPARE(b.written[i].values.front().integer, t.written[i].rowid);
    }
}

void TestRowDelta::damagedDeltasAreRefused_data() {
    QTest::addColumn<int>("cut"); // bytes of the packed delta kept; -1 flips a byte in the middle
    QTest::newRow("empty") << 0;
    QTest::newRow("header only") << 9;
    QTest::newRow("half") << -2;
    QTest::newRow("one byte short") << -3;
    QTest::newRow("a byte flipped") << -1;
}

void TestRowDelta::damagedDeltasAreRefused() {
    QFETCH(int, cut);
    Fixture one(edition(1)), two(edition(2));
    QVERIFY(one.isValid() && two.isValid());
    QByteArray packed = update::encodeRowDelta(diff(one.dataFile(), two.dataFile()));
    if (cut == -1)
        packed[packed.size() / 2] = char(packed[packed.size() / 2] ^ 0x5a);
    else if (cut == -2)
        packed.truncate(packed.size() / 2);
    else if (cut == -3)
        packed.chop(1);
    else
        packed.truncate(cut);
    QVERIFY(!update::decodeRowDelta(packed, 64 << 20));
    // A bomb: within bounds packed, far beyond them unpacked.
    QVERIFY(!update::decodeRowDelta(update::zstdCompress(QByteArray(8 << 20, 'x')), 1 << 20));
}

void TestRowDelta::foreignNamesNeverReachAStatement_data() {
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column");
    QTest::newRow("master table") << QStringLiteral("sqlite_master") << QStringLiteral("sql");
    QTest::newRow("statement in a name") << QStringLiteral("FIRM\"; DROP TABLE FIRM; --") << QStringLiteral("ID");
    QTest::newRow("column outside") << QStringLiteral("FIRM") << QStringLiteral("PASSWORD");
    QTest::newRow("letter case") << QStringLiteral("firm") << QStringLiteral("ID");
}

void TestRowDelta::foreignNamesNeverReachAStatement() {
    QFETCH(QString, table);
    QFETCH(QString, column);
    Fixture f;
    QVERIFY(f.isValid());
    const QByteArray before = hashOf(f.dataFile());
    update::RowDelta d;
    // A harmless change first: refusing must leave it undone too.
    d.tables.push_back({QStringLiteral("CITY"), update::findSchemaTable(QStringLiteral("CITY"))->columns, true, {}, {}});
    update::TableDelta bad{table, {column}, false, {1}, {}};
    bad.written.push_back({1, {update::StoredValue{3, 0, 0, "x"}}});
    d.tables.push_back(bad);
    QVERIFY(!applyTo(f.dataFile(), d).isEmpty());
    QCOMPARE(hashOf(f.dataFile()), before);
}

void TestRowDelta::publisherWritesManifestAndLeavesOutLargeDeltas() {
    Fixture one(edition(1)), two(edition(2)), older(edition(1));
    QVERIFY(one.isValid() && two.isValid() && older.isValid());
    // From the older file, the new edition differs by a picture that does not compress: its
    // delta costs about what the whole file does.
    older.exec(QStringLiteral("UPDATE SETTINGS SET \"Set\" = '01.12.2007' WHERE NAME = 'Base_Edition'"));
    two.exec(QStringLiteral("UPDATE FIRM SET NOTE = randomblob(300000) WHERE ID = (SELECT MIN(ID) FROM FIRM)"));
    // The previous edition: the same file but for its date and one phone.
    QFile::remove(one.dataFile());
    QVERIFY(QFile::copy(two.dataFile(), one.dataFile()));
    one.exec(QStringLiteral("UPDATE SETTINGS SET \"Set\" = '01.01.2008' WHERE NAME = 'Base_Edition'; "
                            "UPDATE Phone SET NAME = '(4212) 00-00-00' WHERE rowid = 1"));
    QTemporaryDir out;
    const publish::PublishReport r = publish::publishEdition(out.path(), two.dataFile(),
                                                             {one.dataFile(), older.dataFile()},
                                                             QStringLiteral(VG_ENGINE_PATH));
    QCOMPARE(r.edition, QStringLiteral("01.02.2008"));
    QFile f(out.filePath(QStringLiteral("manifest.json")));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QString why;
    const auto m = update::readManifest(f.readAll(), &why);
    QVERIFY2(m, qPrintable(why));
    QCOMPARE(m->edition, QStringLiteral("01.02.2008"));
    QCOMPARE(m->contentHash, hashOf(two.dataFile()));
    QCOMPARE(int(m->deltas.size()), 1);
    QVERIFY(m->deltaFrom(QStringLiteral("01.01.2008")));
    QVERIFY(!m->deltaFrom(QStringLiteral("01.12.2007")));
    QCOMPARE(QFileInfo(out.filePath(m->whole.file)).size(), m->whole.size);
    QCOMPARE(QFileInfo(out.filePath(m->deltas[0].file)).size(), m->deltas[0].size);
    QVERIFY(m->deltas[0].size * 20 < m->whole.size);
}

void TestRowDelta::manifestRefusesPathsAndBadHashes_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("hash");
    const QString good = QString(64, u'a');
    QTest::newRow("path") << QStringLiteral("../../etc/passwd") << good;
    QTest::newRow("absolute") << QStringLiteral("/tmp/x") << good;
    QTest::newRow("url") << QStringLiteral("http://evil/x") << good;
    QTest::newRow("short hash") << QStringLiteral("Data.zst") << QStringLiteral("abcd");
    QTest::newRow("fine") << QStringLiteral("Data.zst") << good;
}

void TestRowDelta::manifestRefusesPathsAndBadHashes() {
    QFETCH(QString, file);
    QFETCH(QString, hash);
    update::Manifest m;
    m.edition = QStringLiteral("01.02.2008");
    m.contentHash = QByteArray(32, 'h');
    m.unpackedSize = 100;
    m.whole = {file, 10, QByteArray::fromHex(hash.toLatin1())};
    const bool fine = QTest::currentDataTag() == QLatin1String("fine");
    QCOMPARE(bool(update::readManifest(update::writeManifest(m))), fine);
}

QTEST_GUILESS_MAIN(TestRowDelta)
#include "test_rowdelta.moc"
