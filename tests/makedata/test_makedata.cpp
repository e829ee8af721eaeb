// Consistency of generated installations: what the program checks at start, what the firm
// card and the street search look up, what the map reads.
#include "support/fixture.h"

#include "tools/makedata/adverts.h"
#include "tools/makedata/banners.h"
#include "tools/makedata/brandroots.h"
#include "tools/makedata/city.h"
#include "tools/makedata/directory.h"
#include "tools/makedata/error.h"
#include "tools/makedata/firmnames.h"
#include "tools/makedata/generator.h"
#include "tools/makedata/kinds.h"
#include "tools/makedata/names.h"
#include "tools/makedata/pictures.h"
#include "tools/makedata/rubrics.h"
#include "tools/makedata/sqlitefile.h"
#include "tools/makedata/streetnames.h"
#include "tools/makedata/text.h"

#include "data/connection.h"
#include "data/cp1251.h"
#include "data/dberror.h"
#include "data/query.h"
#include "data/streetlist.h"
#include "data/streetname.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QPixmap>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>
#include <cpl_vsi.h>
#include <gdal_priv.h>
#include <ogrsf_frmts.h>
#include <array>
#include <memory>
#include <optional>

using vg::testsupport::Fixture;
using namespace vg::data;
namespace md = vg::makedata;

namespace {

// A connection to a database of a fixture through its own engine.
struct Db {
    // Connection to the chosen database; the tests hand it to each Query they build.
    Connection conn;
    // Opens the directory database unless user is true, which picks the user's own one, the
    // database holding the favourites. Both go through the engine file that lies in the fixture.
    explicit Db(const Fixture& f, bool user = false) {
        conn.setEngineFile(f.engineFile());
        conn.setDatabaseFile(user ? f.userFile() : f.dataFile());
    }
};

// A map layer opened as the program opens it: copied into GDAL's memory file system under
// its real extension, with its companions.
class MemLayer {
public:
    // Loads one layer under its name without extension. With mif set, Map/Roads.dat becomes
    // Roads.mif with Roads.mid beside it; otherwise the .dat is taken for a .shp and its .dbf and
    // .shx come along. GDAL picks its driver by content and extension and looks for companions
    // beside the main file, so they share one folder and one base name.
    MemLayer(const QString& mapDir, const QString& name, bool mif) {
        // Each instance gets a folder of its own in GDAL's process-wide memory file system: the
        // first is /vsimem/makedata_test_1/, the next /vsimem/makedata_test_2/. Two layers of one
        // name can then be open at once.
        static int serial = 0;
        base_ = QStringLiteral("/vsimem/makedata_test_%1/").arg(++serial);
        const QString ext = mif ? QStringLiteral(".mif") : QStringLiteral(".shp");
        const QStringList companions = mif ? QStringList{QStringLiteral(".mid")}
                                           : QStringList{QStringLiteral(".dbf"), QStringLiteral(".shx")};
        // Only the main file changes its extension on the way in; the companions in the loop below
        // keep the one they have on disk.
        put(mapDir + u'/' + name + QStringLiteral(".dat"), name + ext);
        for (const QString& c : companions)
            put(mapDir + u'/' + name + c, name + c);
        // A failed open leaves a null dataset. The constructor does not report it: layer() then
        // returns null, which the tests check before they read.
        ds_ = GDALDataset::Open((base_ + name + ext).toUtf8().constData(), GDAL_OF_VECTOR);
    }
    // The dataset is closed before its files are unlinked, since it still reads from them until
    // then. GDALClose is skipped when the open failed, but the copied files are removed in either
    // case.
    ~MemLayer() {
        if (ds_)
            GDALClose(ds_);
        for (const QString& f : files_)
            VSIUnlink(f.toUtf8().constData());
    }
    // The first layer of the dataset, or null when nothing could be opened. The pointer belongs to
    // the dataset, so it is good only as long as this MemLayer lives.
    OGRLayer* layer() const { return ds_ ? ds_->GetLayer(0) : nullptr; }

private:
    // Copies one file from disk into the memory folder under the name `as`. A source that cannot
    // be read is passed over without a word, and shows later as a failed open or as absent fields.
    void put(const QString& from, const QString& as) {
        QFile f(from);
        if (!f.open(QIODevice::ReadOnly))
            return;
        const QByteArray bytes = f.readAll();
        // The extra byte keeps the request above zero for an empty file, for which an allocation
        // of nothing could return null. VSIMalloc is used because GDAL will free the block itself.
        auto* copy = static_cast<GByte*>(VSIMalloc(std::size_t(bytes.size()) + 1));
        memcpy(copy, bytes.constData(), std::size_t(bytes.size()));
        // Remembered so that the destructor can unlink it; the memory file would otherwise stay
        // for the life of the process.
        files_ << base_ + as;
        // TRUE hands the buffer over to GDAL, which frees it when the file is unlinked, so it must
        // not be freed here. Closing the handle ends only this access: the file stays in the
        // folder for Open to find.
        VSIFCloseL(VSIFileFromMemBuffer(files_.back().toUtf8().constData(), copy,
                                        vsi_l_offset(bytes.size()), TRUE));
    }
    QString base_;
    QStringList files_;
    GDALDataset* ds_ = nullptr;
};

// Reads an attribute as UTF-8, the encoding in which GDAL hands out strings. Bytes that are not
// valid UTF-8 turn into replacement characters, which mapLayers looks for.
QString field(OGRFeature* f, const char* name) {
    return QString::fromUtf8(f->GetFieldAsString(name));
}

// SHA-1 of a file's content, or an empty array when it cannot be opened. Two unreadable files
// would therefore compare equal, so a caller has to check for an empty digest before it compares.
QByteArray digest(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha1);
}

// The card's map entry for one address (street text, house number, letter), as the firm
// card forms it; empty key when the card forms none.
struct Entry {
    // The street in the form of the map's links table and the house as its NUMBER column writes
    // it; both are bound as parameters of the map lookup.
    QString key, number;
};
// No street or house number 0 gives the empty entry. Otherwise number and letter are joined by a
// space, the letter trimmed and made small, and the whole cut to seven characters: 12 with "А"
// gives "12 а". The street loses its abbreviation, is normalised as a firm's address and then
// turned into the map's key.
Entry cardEntry(const QString& street, qint64 number, const QString& letter) {
    if (street.isEmpty() || number == 0)
        return {};
    QString house = QString::number(number).left(7);
    if (!letter.isEmpty())
        house = (house + u' ' + letter.trimmed().toLower()).left(7);
    return {mapStreetKey(normaliseStreet(stripStreetAbbreviation(street), StreetUse::FirmAddress)),
            house};
}

// The small fixture with the banner images drawn, for startUpFiles, which decodes them and
// measures their size.
md::Options withPictures() {
    md::Options o = Fixture::smallOptions();
    o.pictures = true;
    return o;
}

// A directory of the command's default size, with a small map.
md::Options cityDirectory() {
    md::Options o = Fixture::smallOptions();
    // Several tests lean on this count: firmNamesAreVaried and rubricsFollowTheFirmsKind compare
    // with 3000 exactly, and the limits in proportionsOfACity_data and the shares of individuals
    // are set for it. A change here means new numbers there.
    o.firms = 3000;
    o.buildings = 1500;
    o.testRows = false; // the sample a user sees
    return o;
}

// Firm names and, per firm, the rubrics of each of its addresses.
struct FirmRubrics {
    // Firm ID to its name in capitals, as the FIRM table holds it.
    QHash<qint64, QString> names;
    QHash<qint64, QHash<qint64, QSet<QString>>> byFirm; // firm -> address -> rubric names
};
// The join yields a row for each pair of address and rubric: a firm with two addresses of three
// rubrics each comes back six times, and the nested containers fold these rows together. A firm
// without an address or without a rubric would not appear, so comparing the size of byFirm with
// the number of firms also shows that none lacks them.
FirmRubrics firmRubrics(const Fixture& f) {
    Db db(f);
    Query q(db.conn);
    q.setSql(QStringLiteral("SELECT FIRM.ID AS FIRM_ID, FIRM.NAME AS FIRM_NAME, ADDRESS.ID AS ADDRESS_ID, "
                            "ACTIVITY.NAME AS RUBRIC FROM FIRM, ADDRESS, ADDRESS_ACTIVITY, ACTIVITY "
                            "WHERE ADDRESS.FIRM_ID = FIRM.ID AND ADDRESS_ACTIVITY.ADDRESS_ID = ADDRESS.ID "
                            "AND ACTIVITY.ID = ADDRESS_ACTIVITY.ACTIVITY_ID"));
    q.run();
    FirmRubrics out;
    for (q.first(); !q.eof(); q.next()) {
        const qint64 firm = q.integer(u"FIRM_ID");
        out.names.insert(firm, q.text(u"FIRM_NAME", 100));
        out.byFirm[firm][q.integer(u"ADDRESS_ID")].insert(q.text(u"RUBRIC", 80));
    }
    return out;
}

// A line set alone with one word: allowed only for a long word on a line half as wide as the
// widest of its text, never a short one left over ("рублей").
bool lonelyWord(const md::SetText& t, const QString& line) {
    // A text set on one line has no word left over, and a line of two words or more is not lonely.
    // Empty parts are skipped so that double spaces do not count as words.
    if (t.lines.size() < 2 || line.split(u' ', Qt::SkipEmptyParts).size() >= 2)
        return false;
    // Widths are measured in the font the text was finally set in, since setting may choose the
    // size.
    const QFontMetricsF m(t.font);
    double widest = 0;
    for (const QString& l : t.lines)
        widest = std::max(widest, m.horizontalAdvance(l));
    // With a widest line of 200, a lone word 90 wide is lonely and one 110 wide is not; exactly
    // half, 100, still passes.
    return m.horizontalAdvance(line) < widest / 2;
}

// The banners of a directory as the generator plans them, from the same planners and seeds.
struct PlannedBanners {
    // Holds the addresses and banner rows. bannersOfTheSampleReadWhole keeps pointers into it, so
    // the struct must outlive them.
    md::Directory directory;
    std::vector<md::BannerPicture> pictures;
};
// Runs the planners without writing any files. The steps depend on each other: the city gives the
// buildings for the directory, planBanners adds its rows to that directory, and bannerPictures
// reads them. The fork numbers 1, 2 and 3 give each stage its own random stream and have to agree
// with the generator's, or this would examine banners other than those it produces.
PlannedBanners plannedBanners(const md::Options& o, int buildings) {
    const md::Rng root(o.seed);
    const md::City city = md::planCity(root.fork(1), buildings, o.testRows);
    PlannedBanners out{md::buildDirectory(root.fork(2), city, o), {}};
    md::planBanners(root.fork(3), out.directory, o.bannerRows);
    out.pictures = md::bannerPictures(out.directory, o.seed);
    return out;
}

} // namespace

// Qt Test calls the private slots in the order they are declared, initTestCase first, and a slot
// ending in _data supplies the rows for the slot of the same name. Each test builds its own data:
// the small default fixture where structure matters, cityDirectory() where shares and variety do,
// and the planners or text functions alone where no database is needed.
class TestMakedata : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void startUpFiles();
    void bannerRules();
    void bannerCounts_data();
    void bannerCounts();
    void addressesAreLocatedOnTheirBuildings();
    void streetSearchFindsEveryStreet();
    void mapLayers_data();
    void mapLayers();
    void houseNumbersAndLabels();
    void directoryContent();
    void textsAre1251();
    void rowTextsKeptExactly_data();
    void rowTextsKeptExactly();
    void firmNamesAreVaried();
    void rubricsFollowTheFirmsKind();
    void nameTellsTheRubric_data();
    void nameTellsTheRubric();
    void streetNamesNeverRunOut();
    void streetsNumberedOnlyPastTheNames();
    void streetAdjectivesSpeltAsTheyAre();
    void personsInTheGenitive_data();
    void personsInTheGenitive();
    void brandsInFullNames_data();
    void brandsInFullNames();
    void brandRepeatsTheNoun_data();
    void brandRepeatsTheNoun();
    void brandsFitTheirTrade_data();
    void brandsFitTheirTrade();
    void brandRootsAreOneTradesEach();
    void bannerHeadlines_data();
    void bannerHeadlines();
    void bannerLinesKeepWordsTogether_data();
    void bannerLinesKeepWordsTogether();
    void bannersOfTheSampleReadWhole_data();
    void bannersOfTheSampleReadWhole();
    void contactsAreWholeAndOwn();
    void formsAndLinesFitTheKind();
    void notesFitTheRubric();
    void streetsSpeltOnce();
    void bodiesOfTheCity();
    void bodiesStandOnMainStreets();
    void proportionsOfACity_data();
    void proportionsOfACity();
    void chainsAndLinesOfATrade();
    void referencePagesFromTheDirectory();
    void firmPagesSayWhereAndHow();
    void deterministicForASeed();
    void engineKeptAndBadOptionsRefused();
    void fixtureCopiesAreIndependent();
};

// GDAL knows no format until its drivers are registered, so this has to run before the first
// MemLayer opens a file.
void TestMakedata::initTestCase() { GDALAllRegister(); }

// Checks an installation the way a start of the program meets it: the files in place, the engine
// linked, enough banners with readable pictures, settings and favourites filled in, cursors and
// pages that can be read.
void TestMakedata::startUpFiles() {
    const Fixture f(withPictures());
    QVERIFY2(f.isValid(), qPrintable(f.error()));
    for (const char* name : {"Data.dat", "User.dat", "Data.dll", "Html/Slujbi/Spravka.html",
                             "Html/Slujbi/Gosorgany.html", "Help/index.html",
                             "Cursors/zoom.cur", "Cursors/move.cur"})
        QVERIFY2(QFileInfo::exists(f.file(QString::fromLatin1(name))), name);
    // The fixture links to the engine instead of copying it; engineKeptAndBadOptionsRefused covers
    // the case where a real file is already there.
    QVERIFY(QFileInfo(f.engineFile()).isSymLink());

    Db db(f);
    Query banners(db.conn);
    banners.setSql(QStringLiteral("SELECT ADDRESS_ID, BANNER_NAME FROM Banners_Tab ORDER BY BANNER_NAME ASC"));
    banners.run();
    // At least 46 rows, the start-up minimum that bannerCounts_data steps around.
    QVERIFY(banners.rowCount() > 45);
    for (banners.first(); !banners.eof(); banners.next()) {
        // The picture of a banner is found by its number alone: BANNER_NAME 7 stands for
        // Banners/7.jpg. Rows that share a number share the file, so one picture may be checked
        // more than once.
        const QString pic = f.file(QStringLiteral("Banners/%1.jpg").arg(banners.integer(u"BANNER_NAME")));
        const QImage img(pic);
        QVERIFY2(!img.isNull(), qPrintable(pic));
        QCOMPARE(img.size(), QSize(454, 208));
    }

    Query mains(db.conn);
    mains.setSql(QStringList{QStringLiteral("SELECT ID, Image, Last"), QStringLiteral("FROM Banners_Main_Tab")});
    mains.run();
    // At least ten, the minimum for the main banners.
    QVERIFY(mains.rowCount() > 9);
    int last = 0;
    for (mains.first(); !mains.eof(); mains.next()) {
        // The ID has to be positive and fit in 16 bits.
        QVERIFY(mains.integer(u"ID") > 0 && mains.integer(u"ID") < 65536);
        QImage img;
        // The main banners lie in the database itself as JPEG bytes, unlike the others, which are
        // files. Naming the format makes data of another kind fail here.
        QVERIFY(img.loadFromData(mains.bytes(u"Image"), "JPG"));
        QCOMPARE(img.size(), QSize(450, 60));
        // yesNo adds 1 for a row marked as last, so the sum counts the marks; exactly one main
        // banner may carry it.
        last += mains.yesNo(u"Last");
    }
    QCOMPARE(last, 1);

    Query settings(db.conn);
    // Each setting has to be there exactly once, with its date on 1 January 2099 and its Remember
    // flag off. The values are read straight after run(), which leaves the query on its first row.
    for (const char* name : {"Prg_Update", "Base_Update"}) {
        settings.setSql(QStringLiteral("SELECT * FROM SETTINGS WHERE NAME = '%1'").arg(QLatin1String(name)));
        settings.run();
        QCOMPARE(settings.rowCount(), 1);
        QCOMPARE(settings.dateTime(u"Set").date(), QDate(2099, 1, 1));
        QVERIFY(!settings.yesNo(u"Remember"));
    }

    // The favourites live in the user's database, so this needs a second connection beside the one
    // to the directory.
    Db user(f, true);
    Query favourites(user.conn);
    favourites.setSql(QStringLiteral("SELECT ID, NAME FROM Favore_Tab"));
    favourites.run();
    // A new installation has one folder of favourites, with ID 0; fixtureCopiesAreIndependent
    // counts on this row too when it expects two after adding one.
    QCOMPARE(favourites.rowCount(), 1);
    QCOMPARE(favourites.integer(u"ID"), 0);
    QCOMPARE(favourites.text(u"NAME", 25), QStringLiteral("По умолчанию"));

    // Cursors: Windows cursor files (type 2) with their hot spot, readable by Qt.
    for (const char* name : {"Cursors/zoom.cur", "Cursors/move.cur"}) {
        QFile cur(f.file(QString::fromLatin1(name)));
        QVERIFY(cur.open(QIODevice::ReadOnly));
        // Fourteen bytes reach just far enough: six of file header, then the first eight of the
        // image entry, of which bytes 10 and 11 hold the hot spot's x and 12 and 13 its y, low
        // byte first.
        const QByteArray head = cur.read(14);
        // Reserved word 0, type 2 for a cursor (an icon would have 1), and one image. The length 6
        // is given because the text contains zero bytes, at which a plain C string would end.
        QCOMPARE(head.left(6), QByteArray("\0\0\2\0\1\0", 6));
        QVERIFY(head[10] != 0 || head[12] != 0); // the hot spot is not the corner
        const QPixmap pixmap(f.file(QString::fromLatin1(name)));
        QVERIFY2(!pixmap.isNull(), name);
        QCOMPARE(pixmap.size(), QSize(32, 32));
    }

    for (const char* page : {"Html/Slujbi/Spravka.html", "Html/Slujbi/Gosorgany.html", "Help/index.html"}) {
        QFile html(f.file(QString::fromLatin1(page)));
        QVERIFY(html.open(QIODevice::ReadOnly));
        // Decoding as UTF-8 tests the page against its own charset line: in another encoding the
        // Cyrillic letters would come out as replacement characters, and no five of them would
        // stand in a row.
        const QString text = QString::fromUtf8(html.readAll());
        QVERIFY2(text.contains(QStringLiteral("charset=utf-8")), page);
        QVERIFY2(text.contains(QRegularExpression(QStringLiteral("[А-Яа-я]{5}"))), page);
    }
    QFile services(f.file(QStringLiteral("Html/Slujbi/Spravka.html")));
    QVERIFY(services.open(QIODevice::ReadOnly));
    // The services page has to show at least one number with the city's code.
    QVERIFY(QString::fromUtf8(services.readAll()).contains(QStringLiteral("(4212) ")));
}

// Reads the banner rows once into sets and then asks about the whole: every priority in use,
// banners shared between rubrics, addresses with several banners. Two queries then compare the
// rows with the flags in ADDRESS_ACTIVITY, in both directions.
void TestMakedata::bannerRules() {
    const Fixture f;
    QVERIFY2(f.isValid(), qPrintable(f.error()));
    Db db(f);
    Query q(db.conn);
    q.setSql(QStringLiteral("SELECT BANNER_NAME, ADDRESS_ID, ACTIVITY_ID, BANNER_PRIORITY, COUNTER, "
                            "COUNTER1, COUNTER2 FROM Banners_Tab"));
    q.run();
    QSet<qint64> priorities;
    // Sets, not counts: several rows with the same banner number must not pass for different
    // banners of one address.
    QHash<qint64, QSet<qint64>> rubricsOfBanner, bannersOfAddress;
    QHash<qint64, QSet<qint64>> levelsOfRubric;
    QHash<qint64, int> rowsOfRubric;
    for (q.first(); !q.eof(); q.next()) {
        priorities.insert(q.integer(u"BANNER_PRIORITY"));
        // No banner has been shown yet in a new directory, so its three counters add up to
        // nothing.
        QCOMPARE(q.integer(u"COUNTER") + q.integer(u"COUNTER1") + q.integer(u"COUNTER2"), 0);
        rubricsOfBanner[q.integer(u"BANNER_NAME")].insert(q.integer(u"ACTIVITY_ID"));
        bannersOfAddress[q.integer(u"ADDRESS_ID")].insert(q.integer(u"BANNER_NAME"));
        levelsOfRubric[q.integer(u"ACTIVITY_ID")].insert(q.integer(u"BANNER_PRIORITY"));
        ++rowsOfRubric[q.integer(u"ACTIVITY_ID")];
    }
    // Equality of the sets means that each of the four priorities occurs and that there is no
    // fifth.
    QCOMPARE(priorities, (QSet<qint64>{1, 2, 3, 4}));
    // At least one banner is listed under two rubrics or more, and, in the next check, at least
    // one address has two different banners. Without such cases the other tests would not meet
    // them.
    QVERIFY(std::any_of(rubricsOfBanner.cbegin(), rubricsOfBanner.cend(),
                        [](const QSet<qint64>& s) { return s.size() >= 2; }));
    QVERIFY(std::any_of(bannersOfAddress.cbegin(), bannersOfAddress.cend(),
                        [](const QSet<qint64>& s) { return s.size() >= 2; }));
    // Looks for a rubric whose banners are all of priority 2 and which has three rows or more. A
    // rubric with priorities 2 and 3 does not count, nor one with only two rows.
    bool onlyLevelTwo = false;
    for (auto it = levelsOfRubric.cbegin(); it != levelsOfRubric.cend(); ++it)
        onlyLevelTwo = onlyLevelTwo || (it.value() == QSet<qint64>{2} && rowsOfRubric[it.key()] >= 3);
    QVERIFY(onlyLevelTwo);

    // The card finds each banner: its address is its firm's first, the rubric row says so.
    Query check(db.conn);
    // Counts the banners that break a rule, so the answer must be 0. The subquery goes from the
    // banner's address to its firm and takes the lowest address ID there: for a firm with
    // addresses 40, 41 and 42, a banner on 41 would be counted.
    check.setSql(QStringLiteral(
        "SELECT COUNT(*) AS N FROM Banners_Tab B WHERE NOT EXISTS (SELECT 1 FROM ADDRESS_ACTIVITY AA "
        "WHERE AA.ADDRESS_ID = B.ADDRESS_ID AND AA.ACTIVITY_ID = B.ACTIVITY_ID AND AA.BANNER_BOOL = 'True') "
        "OR B.ADDRESS_ID <> (SELECT MIN(A2.ID) FROM ADDRESS A, ADDRESS A2 "
        "WHERE A.ID = B.ADDRESS_ID AND A2.FIRM_ID = A.FIRM_ID)"));
    check.run();
    QCOMPARE(check.integer(u"N"), 0);
    // The other direction: a rubric row flagged as having a banner needs a row in Banners_Tab for
    // the same address and rubric. With the query above, flags and banners match one to one by
    // address and rubric.
    check.setSql(QStringLiteral("SELECT COUNT(*) AS N FROM ADDRESS_ACTIVITY AA WHERE BANNER_BOOL = 'True' "
                                "AND NOT EXISTS (SELECT 1 FROM Banners_Tab B WHERE B.ADDRESS_ID = "
                                "AA.ADDRESS_ID AND B.ACTIVITY_ID = AA.ACTIVITY_ID)"));
    check.run();
    QCOMPARE(check.integer(u"N"), 0);
}

// The first row lies just below the limits startUpFiles checks (46 and 10). The generator must
// accept such counts too, so that a start with too few banners can be tried.
void TestMakedata::bannerCounts_data() {
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("mains");
    QTest::newRow("one short of the start-up minimum") << 45 << 9;
    QTest::newRow("the minimum") << 46 << 10;
    QTest::newRow("default") << 60 << 12;
}

// The counts asked for must come out exactly, whatever their size, and the mark of the last main
// banner must stay on one row.
void TestMakedata::bannerCounts() {
    QFETCH(int, rows);
    QFETCH(int, mains);
    md::Options o = Fixture::smallOptions();
    o.bannerRows = rows;
    o.mainBanners = mains;
    const Fixture f(o);
    QVERIFY2(f.isValid(), qPrintable(f.error()));
    QCOMPARE(f.value(QStringLiteral("SELECT COUNT(*) FROM Banners_Tab")).toInt(), rows);
    QCOMPARE(f.value(QStringLiteral("SELECT COUNT(*) FROM Banners_Main_Tab")).toInt(), mains);
    QCOMPARE(f.value(QStringLiteral("SELECT COUNT(*) FROM Banners_Main_Tab WHERE Last = 'True'")).toInt(), 1);
    // Files are compared with distinct numbers, not with rows: a banner listed under two rubrics
    // has two rows and one picture.
    const int pictures = int(QDir(f.file(QStringLiteral("Banners"))).entryList(QDir::Files).size());
    QCOMPARE(pictures, f.value(QStringLiteral("SELECT COUNT(DISTINCT BANNER_NAME) FROM Banners_Tab")).toInt());
    QCOMPARE(f.summary().bannerRows, rows);
}

// Follows an address the way the firm card does. The buildings layer is indexed by centre, each
// address of the city is turned into a map entry and looked up, and the point that comes back has
// to be the centre of a building with the same street and number. This ties together three outputs
// that are written separately: directory, links table and map.
void TestMakedata::addressesAreLocatedOnTheirBuildings() {
    const Fixture f;
    QVERIFY2(f.isValid(), qPrintable(f.error()));

    // Buildings of the map by their centre.
    QHash<QPair<qint64, qint64>, QStringList> buildings; // centre in cm -> number, type, name
    {
        // The inner block closes the layer and drops its memory files as soon as the index is
        // built.
        MemLayer layer(f.file(QStringLiteral("Map")), QStringLiteral("buildings"), false);
        QVERIFY(layer.layer());
        for (auto& feature : *layer.layer()) {
            OGRPoint c;
            QCOMPARE(feature->GetGeometryRef()->Centroid(&c), OGRERR_NONE);
            // Centres are keyed in whole centimetres, because the database and the shape file may
            // differ in the last digits of a floating number: 1234.5678 m becomes 123457. Should
            // two buildings share a centre, the later one replaces the earlier.
            buildings.insert({qRound64(c.getX() * 100), qRound64(c.getY() * 100)},
                             {field(feature.get(), "Number"), field(feature.get(), "TypeStreet"),
                              field(feature.get(), "NameStreet")});
        }
    }

    Db db(f);
    Query addresses(db.conn);
    // The left join keeps an address whose street is not found. Its name then reads as empty,
    // cardEntry forms no key and the loop passes over it. Only city 1 is asked for, the one the
    // map shows.
    addresses.setSql(QStringLiteral("SELECT ADDRESS.ID, STREET.NAME, BUILDING_NUMBER, BUILDING_CHAR "
                                    "FROM ADDRESS LEFT JOIN STREET ON STREET.ID = ADDRESS.STREET_ID "
                                    "WHERE CITY_ID = 1"));
    addresses.run();
    Query lookup(db.conn, QStringLiteral("Q_SearchMapAddress"));
    // The statement is set once and only its two parameters change per address.
    lookup.setSql(QStringLiteral("SELECT MAP_LINK_TAB.ID, X, Y FROM MAP_LINK_TAB, MAP_STREET_LINKS "
                                 "WHERE MAP_LINK_TAB.STREET_ID = MAP_STREET_LINKS.ID "
                                 "AND MAP_STREET_LINKS.NAME = :STREET AND NUMBER = :NUMBER"));
    // With a limit of one row, a row count of 1 below means that the address was found, not that
    // it is unique.
    lookup.setRowLimit(1);
    // Addresses the generator left off the map on purpose, as its summary lists them. There must
    // be some, so that the card's case of finding nothing is present as well.
    const QList<qint64> unmapped = f.summary().unmappedAddressIds;
    QVERIFY(!unmapped.isEmpty());
    int located = 0;
    for (addresses.first(); !addresses.eof(); addresses.next()) {
        const QString street = addresses.text(u"NAME", 50);
        const Entry e = cardEntry(street, addresses.integer(u"BUILDING_NUMBER"),
                                  addresses.text(u"BUILDING_CHAR", 5));
        // Addresses without a street or with house number 0 have no place on the map to look for.
        if (e.key.isEmpty())
            continue;
        lookup.setParam(QStringLiteral("STREET"), e.key);
        lookup.setParam(QStringLiteral("NUMBER"), e.number);
        lookup.run();
        const qint64 id = addresses.integer(u"ID");
        // For these the lookup has to fail: a point found would mean that the summary and the
        // links table disagree.
        if (unmapped.contains(id)) {
            QVERIFY2(lookup.rowCount() == 0, qPrintable(street));
            continue;
        }
        QVERIFY2(lookup.rowCount() == 1, qPrintable(QStringLiteral("%1 %2").arg(e.key, e.number)));
        ++located;
        // The point is the centre of a building that carries this street and number.
        const auto key = qMakePair(qRound64(lookup.real(u"X") * 100), qRound64(lookup.real(u"Y") * 100));
        QVERIFY2(buildings.contains(key), qPrintable(e.key));
        const QStringList b = buildings.value(key);
        // The building writes number and letter without a space, "33а", while the map entry has
        // "33 а"; so the comparison is built from the address's own columns. Both sides are made
        // small, as the case of the letter does not matter here.
        QCOMPARE(b[0].toLower(), (QString::number(addresses.integer(u"BUILDING_NUMBER")) +
                                  addresses.text(u"BUILDING_CHAR", 5)).toLower());
        const StreetParts parts = normaliseStreet(stripStreetAbbreviation(street), StreetUse::FirmAddress);
        // The normalised name comes in small letters, so the building's street name is lowered to
        // meet it.
        QCOMPARE(b[2].toLower(), parts.name);
    }
    // Keeps the loop honest: if most addresses were skipped, the checks inside would pass without
    // having tested much.
    QVERIFY(located > 150);
}

// Takes each street of the city from the list the search offers, normalises it as the search does
// and looks it up among the map's names. The second half checks that each type of street occurs at
// least once in the links table.
void TestMakedata::streetSearchFindsEveryStreet() {
    const Fixture f;
    QVERIFY2(f.isValid(), qPrintable(f.error()));
    Db db(f);
    Query q(db.conn);
    // The map may write a name with its type after it or before it, so both orders are tried in
    // one query, and one hit is enough.
    q.setSql(QStringLiteral("SELECT ID, X, Y FROM MAP_STREET_NAMES WHERE Name = :A OR Name = :B"));
    q.setRowLimit(1);
    int streets = 0;
    for (const StreetEntry& s : readStreetList(db.conn)) {
        // Streets of the other towns are in the list too, but the map covers city 1 only.
        if (s.cityId != 1)
            continue;
        ++streets;
        const StreetParts p = normaliseStreet(s.text, StreetUse::StreetSearch);
        q.setParam(QStringLiteral("A"), p.name + u' ' + p.type);
        q.setParam(QStringLiteral("B"), p.type + u' ' + p.name);
        q.run();
        QVERIFY2(q.rowCount() == 1, qPrintable(s.text));
        // A street that is found also needs a place to centre the map on; 0 would be an empty
        // coordinate.
        QVERIFY(q.real(u"X") != 0 && q.real(u"Y") != 0);
    }
    QVERIFY(streets > 10);
    // Every type of street the normalisation knows is on the map.
    Query types(db.conn);
    // The links table puts the type first in its names, so the first word of each is the type:
    // "ул." from a name that begins "ул. ".
    types.setSql(QStringLiteral("SELECT NAME FROM MAP_STREET_LINKS"));
    types.run();
    QSet<QString> seen;
    for (types.first(); !types.eof(); types.next())
        seen.insert(types.text(u"NAME", 0).section(u' ', 0, 0));
    // The spellings are those of the links table: whole words for avenue and boulevard, "пл"
    // without a dot. The buildings layer writes "пр.", "б-р" and "пл." for the same types.
    for (const char* t : {"ул.", "пер.", "проспект", "бульвар", "шоссе", "пл"})
        QVERIFY2(seen.contains(QString::fromUtf8(t)), t);
}

// One row per layer with its format, its geometry and the attribute names that are read from it.
// Roads is the one layer in MapInfo's text format; the others are shape files.
void TestMakedata::mapLayers_data() {
    QTest::addColumn<QString>("layer");
    QTest::addColumn<bool>("mif");
    QTest::addColumn<int>("geometry");
    QTest::addColumn<QStringList>("fields");
    // The GDAL constants are kept as plain int, which Qt Test can hold in a column without a
    // registered type.
    const int area = wkbPolygon, line = wkbLineString, point = wkbPoint;
    QTest::newRow("Rivers") << "Rivers" << false << area << QStringList{};
    QTest::newRow("Forest") << "Forest" << false << area << QStringList{};
    QTest::newRow("Yellow_mask") << "Yellow_mask" << false << area << QStringList{};
    QTest::newRow("Roads") << "Roads" << true << area << QStringList{"Name"};
    QTest::newRow("Street_Names") << "Street_Names" << false << point << QStringList{"Tab_label", "ROTATION"};
    QTest::newRow("buildings") << "buildings" << false << area
                               << QStringList{"Number", "TypeStreet", "NameStreet"};
    QTest::newRow("Bridge") << "Bridge" << false << area << QStringList{};
    QTest::newRow("Railways") << "Railways" << false << line << QStringList{};
}

// Opens the layer and checks its kind, its fields, its texts and where it lies. A layer that will
// not open fails with GDAL's own message.
void TestMakedata::mapLayers() {
    QFETCH(QString, layer);
    QFETCH(bool, mif);
    QFETCH(int, geometry);
    QFETCH(QStringList, fields);
    const Fixture f;
    QVERIFY2(f.isValid(), qPrintable(f.error()));
    MemLayer m(f.file(QStringLiteral("Map")), layer, mif);
    QVERIFY2(m.layer(), CPLGetLastErrorMsg());
    QVERIFY(m.layer()->GetFeatureCount() > 0);
    OGRFeatureDefn* defn = m.layer()->GetLayerDefn();
    for (const QString& name : fields)
        QVERIFY2(defn->GetFieldIndex(name.toLatin1().constData()) >= 0, qPrintable(name));
    const QRegularExpression cyrillic(QStringLiteral("[А-Яа-яЁё]"));
    // Starts as true for a layer without fields, which has no text to show. For the others at
    // least one value must contain a Cyrillic letter; a layer with wrongly decoded text would not
    // have one.
    bool sawCyrillic = fields.isEmpty();
    for (auto& feature : *m.layer()) {
        // wkbFlatten drops the marks for height and measure, so a polygon with z values still
        // compares equal to wkbPolygon.
        const int type = int(wkbFlatten(feature->GetGeometryRef()->getGeometryType()));
        // A piece of ground with holes touching its outline reads as several polygons.
        QVERIFY2(type == geometry || (geometry == wkbPolygon && type == wkbMultiPolygon), qPrintable(QString::number(type)));
        for (const QString& name : fields) {
            const QString text = field(feature.get(), name.toLatin1().constData());
            // Both signs mark a lost letter: '?' is what a conversion to the code page leaves
            // behind, the replacement character what a failed decoding does.
            QVERIFY2(!text.contains(QChar::ReplacementCharacter) && !text.contains(u'?'), qPrintable(text));
            sawCyrillic = sawCyrillic || text.contains(cyrillic);
        }
    }
    QVERIFY(sawCyrillic);
    // The map's extent: a city of about ten by eight kilometres in projected metres.
    OGREnvelope e;
    // The extent also tells the units: degrees would never go past 180, so a least x above 100000
    // shows projected metres. Neither side may reach 16 km, so a single stray point far outside
    // the city would fail here.
    QCOMPARE(m.layer()->GetExtent(&e), OGRERR_NONE);
    QVERIFY(e.MinX > 100000 && e.MaxX - e.MinX < 16000 && e.MaxY - e.MinY < 16000);
}

// First the buildings: the form of their numbers, the street types, and both sides of the streets
// in use. Then the labels of the streets: their angles, how they change along one street and how
// they spread over the directions.
void TestMakedata::houseNumbersAndLabels() {
    const Fixture f;
    QVERIFY2(f.isValid(), qPrintable(f.error()));
    {
        MemLayer m(f.file(QStringLiteral("Map")), QStringLiteral("buildings"), false);
        QVERIFY(m.layer());
        int zero = 0, lettered = 0, odd = 0, even = 0;
        // The abbreviations as the buildings layer writes them, an exact set: another spelling of
        // the same type fails.
        const QSet<QString> types{"ул.", "пер.", "пр.", "б-р", "шоссе", "пл."};
        QSet<QString> seen;
        // Either a bare 0 for a building without a number, or a number with no leading zero and at
        // most one letter from а to в. "12б" and "0" pass; "012", "12 б" and "0а" do not.
        const QRegularExpression form(QStringLiteral("^(0|[1-9][0-9]*[а-в]?)$"));
        for (auto& feature : *m.layer()) {
            const QString n = field(feature.get(), "Number");
            QVERIFY2(form.match(n).hasMatch(), qPrintable(n));
            QVERIFY(types.contains(field(feature.get(), "TypeStreet")));
            QVERIFY(!field(feature.get(), "NameStreet").isEmpty());
            seen.insert(n);
            zero += n == u"0";
            lettered += n.back().isLetter();
            // The letter is cut off before the number is read, so "33а" counts as odd and "12б" as
            // even. A building with number 0 adds to neither side.
            const int value = QStringView(n).left(n.back().isLetter() ? n.size() - 1 : n.size()).toInt();
            (value % 2 ? odd : even) += value > 0;
        }
        QVERIFY(zero > 0 && lettered > 0 && odd > 50 && even > 50);
        // No building may be lost between the plan and the file, including those without a number.
        QCOMPARE(int(m.layer()->GetFeatureCount()), f.summary().buildings);
    }
    MemLayer labels(f.file(QStringLiteral("Map")), QStringLiteral("Street_Names"), false);
    QVERIFY(labels.layer());
    // Text directions a line apart: 0 to 90 degrees.
    auto apart = [](double a, double b) {
        // A line has no front or back, so angles 180 degrees apart are the same. For 85 and -80
        // the difference is 165, and the smaller of 165 and 15 gives 15.
        const double d = std::fmod(std::abs(a - b), 180);
        return std::min(d, 180 - d);
    };
    // The streets bend, so their labels turn with them, gently from one label to the next (a
    // street's labels follow each other along it); the districts' streets run every way, not in
    // the two directions of one grid.
    std::array<int, 12> bins{}; // of 15 degrees
    // Labels in the layer, the whole against which each direction's share is measured.
    int total = 0;
    // The label before this one. Only neighbours in the file with the same name are compared, so
    // the check relies on the labels of a street being written one after another.
    QString last;
    double lastAngle = 0;
    for (auto& feature : *labels.layer()) {
        // The range leaves out -90 and includes 90: each direction of a line then has one angle
        // only, and no label stands upside down.
        const double r = feature->GetFieldAsDouble("ROTATION");
        QVERIFY2(r > -90 && r <= 90, qPrintable(QString::number(r)));
        const QString name = field(feature.get(), "Tab_label").trimmed();
        QVERIFY(!name.isEmpty());
        if (name == last)
            QVERIFY2(apart(r, lastAngle) < 45, qPrintable(name + u' ' + QString::number(r)));
        last = name;
        lastAngle = r;
        // Shifts the angle to 0 to 180 and cuts it into steps of 15: 0 degrees falls in bin 6. An
        // angle of 90 would give bin 12, which the clamp brings back to 11.
        ++bins[std::size_t(std::clamp(int((r + 90) / 15), 0, 11))];
        ++total;
    }
    // A direction counts when it holds at least a twentieth of the labels, 20 out of 400. Half of
    // the twelve must do so.
    int spread = 0;
    for (int b : bins)
        spread += b * 20 >= total;
    QVERIFY2(spread >= 6, qPrintable(QString::number(spread)));
}

// Goes through the directory table by table: each table filled, names in capitals, phones in their
// written forms, the special cases of the firm card present, broken references absent, and the
// firms' pages on disk.
void TestMakedata::directoryContent() {
    const Fixture f;
    QVERIFY2(f.isValid(), qPrintable(f.error()));
    Db db(f);
    // Every table of the schema, no other.
    {
        // The table names are taken from the schema in the source tree, so a table added there is
        // asked for here without touching the test.
        QFile schema(QStringLiteral(VG_SOURCE_DIR "/data/schema.sql"));
        QVERIFY(schema.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(schema.readAll());
        QRegularExpression table(QStringLiteral("CREATE TABLE (\\w+)"));
        for (const auto& m : table.globalMatch(text)) {
            const QString n = m.captured(1);
            QVERIFY2(f.value(QStringLiteral("SELECT COUNT(*) FROM %1").arg(n)).toInt() > 0, qPrintable(n));
        }
    }

    Query q(db.conn);
    // Runs a counting query and returns its column N, so the text must name its result so. It uses
    // q itself: a result that is still being read from q would be lost.
    auto count = [&](const QString& sql) {
        q.setSql(sql);
        q.run();
        return q.integer(u"N");
    };
    // Names in capitals (the name searches compare upper-cased input with LIKE).
    q.setSql(QStringLiteral("SELECT NAME FROM FIRM UNION ALL SELECT NAME FROM ACTIVITY"));
    q.run();
    for (q.first(); !q.eof(); q.next()) {
        const QString n = q.text(u"NAME", 100);
        QVERIFY2(!n.isEmpty() && n == n.toUpper(), qPrintable(n));
    }
    const int rubrics = int(count(QStringLiteral("SELECT COUNT(*) AS N FROM ACTIVITY")));
    // Counts the groups together with the rubrics under them, since both are rows of ACTIVITY.
    QVERIFY(rubrics >= 100 && rubrics <= 200);

    // Phones as the city writes them.
    const QRegularExpression phone(QStringLiteral(
        "^(\\(4212\\) \\d\\d-\\d\\d-\\d\\d|\\(\\d{5}\\) \\d-\\d\\d-\\d\\d|8-9\\d\\d-\\d{3}-\\d\\d-\\d\\d)$"));
    // The pattern allows three forms: a city number like "(4212) 12-34-56", a town with a
    // five-digit code and five digits after it, and a mobile beginning 8-9.
    q.setSql(QStringLiteral("SELECT NAME FROM Phone"));
    q.run();
    for (q.first(); !q.eof(); q.next())
        QVERIFY2(phone.match(q.text(u"NAME", 30)).hasMatch(), qPrintable(q.text(u"NAME", 30)));
    // NOTE_ID 0 stands for no remark, so at least one phone has to carry one.
    QVERIFY(count(QStringLiteral("SELECT COUNT(*) AS N FROM Phone WHERE NOTE_ID <> 0")) > 0);

    // The cases the card has to get right are all there.
    const char* const present[] = {
        "SELECT COUNT(*) AS N FROM FIRM WHERE ID NOT IN (SELECT FIRM_ID FROM FIRM_FULL_NAME)",
        "SELECT COUNT(*) AS N FROM WWW WHERE NAME LIKE 'http://%'",
        "SELECT COUNT(*) AS N FROM WWW WHERE NAME LIKE 'www.%'",
        "SELECT COUNT(*) AS N FROM WWW WHERE NAME NOT LIKE 'www.%' AND NAME NOT LIKE 'http%'",
        "SELECT COUNT(*) AS N FROM WWW WHERE LENGTH(NAME) = 2",
        "SELECT COUNT(*) AS N FROM EMAIL WHERE NAME LIKE '%@%.%'",
        "SELECT COUNT(*) AS N FROM ADDRESS WHERE CITY_ID = 1 AND BUILDING_NUMBER = 0",
        "SELECT COUNT(*) AS N FROM ADDRESS WHERE BUILDING_CHAR <> ''",
        "SELECT COUNT(*) AS N FROM ADDRESS WHERE OFFICE <> ''",
        "SELECT COUNT(*) AS N FROM ADDRESS WHERE NOTE <> ''",
        "SELECT COUNT(*) AS N FROM FIRM WHERE NOTE <> ''",
        "SELECT COUNT(*) AS N FROM FIRM WHERE NOTE_ID IN (SELECT ID FROM NOTE WHERE TRIM(NAME) = '')",
        "SELECT COUNT(*) AS N FROM FIRM WHERE NOTE_ID IN (SELECT ID FROM NOTE WHERE NAME <> '')",
        ("SELECT COUNT(*) AS N FROM (SELECT FIRM_ID FROM ADDRESS GROUP BY FIRM_ID "
         "HAVING COUNT(DISTINCT CITY_ID) > 1)"),
        "SELECT COUNT(*) AS N FROM (SELECT FIRM_ID FROM ADDRESS GROUP BY FIRM_ID HAVING COUNT(*) = 81)",
        ("SELECT COUNT(*) AS N FROM (SELECT ADDRESS_ID FROM ADDRESS_ACTIVITY GROUP BY ADDRESS_ID "
         "HAVING COUNT(*) >= 3)"),
        "SELECT COUNT(*) AS N FROM FIRM WHERE HTML_BOOL = 'False' AND HTML_PATH = ''",
        "SELECT COUNT(*) AS N FROM CITY WHERE ID > 1",
    };
    // Each query must find at least one row. They cover odd data as well as plain: a site name of
    // two characters, a note of blanks only, a firm with 81 addresses, an address without a house
    // number. Tests of the card that use this fixture can count on finding these.
    for (const char* sql : present)
        QVERIFY2(count(QString::fromLatin1(sql)) > 0, sql);
    // Queries that count violations and so must give 0. Flags are the texts 'True' and 'False' and
    // nothing else, an address has one to four rubrics and an existing street, and a firm marked
    // as having a page names it.
    const char* const absent[] = {
        "SELECT COUNT(*) AS N FROM FIRM WHERE HTML_BOOL NOT IN ('True', 'False')",
        "SELECT COUNT(*) AS N FROM ADDRESS_ACTIVITY WHERE BANNER_BOOL NOT IN ('True', 'False')",
        ("SELECT COUNT(*) AS N FROM (SELECT ADDRESS_ID FROM ADDRESS_ACTIVITY GROUP BY ADDRESS_ID "
         "HAVING COUNT(*) > 4)"),
        "SELECT COUNT(*) AS N FROM ADDRESS WHERE ID NOT IN (SELECT ADDRESS_ID FROM ADDRESS_ACTIVITY)",
        "SELECT COUNT(*) AS N FROM ADDRESS WHERE STREET_ID NOT IN (SELECT ID FROM STREET)",
        "SELECT COUNT(*) AS N FROM FIRM WHERE HTML_BOOL = 'True' AND HTML_PATH = ''",
    };
    for (const char* sql : absent)
        QCOMPARE(count(QString::fromLatin1(sql)), 0);
    // The summary's chain firm must be the one with 81 addresses; the query in the list above
    // shows only that some firm has so many.
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) AS N FROM ADDRESS WHERE FIRM_ID = %1")
                       .arg(f.summary().chainFirmId)),
             81);

    // Extra pages are where the firms say.
    q.setSql(QStringLiteral("SELECT HTML_PATH FROM FIRM WHERE HTML_BOOL = 'True'"));
    q.run();
    // The paths in the table are relative to the Html folder. Each page has to exist and to
    // declare UTF-8.
    QVERIFY(q.rowCount() >= 8);
    for (q.first(); !q.eof(); q.next()) {
        const QString path = q.text(u"HTML_PATH", 50);
        QFile page(f.file(QStringLiteral("Html/") + path));
        QVERIFY2(page.open(QIODevice::ReadOnly), qPrintable(path));
        QVERIFY(page.readAll().contains("charset=utf-8"));
    }
}

// Looks at the stored bytes first and at the decoded texts after that, then sends a Cyrillic
// parameter the other way, from the program to the database.
void TestMakedata::textsAre1251() {
    const Fixture f;
    QVERIFY2(f.isValid(), qPrintable(f.error()));
    Db db(f);
    Query q(db.conn);
    q.setSql(QStringLiteral("SELECT NAME FROM CITY WHERE ID = 1"));
    q.run();
    // rawAt gives the value before decoding, its row counted from 1 and its column from 0.
    // Comparing bytes shows the encoding itself, where a decoded text might hide a matching
    // mistake on both sides.
    QCOMPARE(q.rawAt(1, 0).toByteArray(), toCp1251(u"Вестград"));
    QCOMPARE(q.text(u"NAME", 20), QStringLiteral("Вестград"));
    // Every text of the directory reads back without a character the code page lacks.
    q.setSql(QStringLiteral("SELECT NAME FROM STREET UNION ALL SELECT FULL_NAME FROM FIRM_FULL_NAME "
                            "UNION ALL SELECT NAME FROM Phone_Note UNION ALL SELECT NAME FROM NOTE"));
    q.run();
    for (q.first(); !q.eof(); q.next()) {
        // None of these texts has a question mark of its own, so one that appears stands for a
        // letter lost in conversion.
        const QString t = q.longText(u"NAME");
        QVERIFY2(!t.contains(u'?') && !t.contains(QChar::ReplacementCharacter), qPrintable(t));
    }
    // A parameter has to be converted to the code page as well, or it would not equal the stored
    // bytes and the count would be 0.
    q.setSql(QStringLiteral("SELECT COUNT(*) AS N FROM Phone_Note WHERE NAME = :N"));
    q.setParam(QStringLiteral("N"), QStringLiteral("приёмная"));
    q.run();
    QCOMPARE(q.integer(u"N"), 1);
}

// Texts around the border between short and long storage, the empty text, and letters outside the
// code page in both lengths. The last ones have to survive in memory although the file can only
// hold '?' for them.
void TestMakedata::rowTextsKeptExactly_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << QString();
    QTest::newRow("short") << QStringLiteral("ДОМ");
    QTest::newRow("15 letters, the most held inline") << QStringLiteral("АПТЕКА \"ЛОТОС\"");
    QTest::newRow("16 letters, the least on the heap") << QStringLiteral("АПТЕКА \"ЛОТОСЫ\"");
    QTest::newRow("long") << QStringLiteral("Общество с ограниченной ответственностью ").repeated(4);
    QTest::newRow("signs of the code page") << QStringLiteral("«Ёлка» № 5 — €, ?");
    QTest::newRow("letters the code page lacks, inline") << QStringLiteral("東京 ẞ");
    QTest::newRow("letters the code page lacks, long") << QStringLiteral("Кафе \"Toyō\" 😀 у дома № 12");
    QTest::newRow("the replacement character") << QString(QChar::ReplacementCharacter);
}

// A row's text reads back as it was given, through copies and moves, and is written as the
// QString would be (a letter the code page lacks as '?').
void TestMakedata::rowTextsKeptExactly() {
    // First the text in memory, through copies, moves and self-assignment; then in a database
    // file, where a Text and a QString bound side by side must leave the same bytes.
    QFETCH(QString, text);
    const md::Text kept(text);
    QCOMPARE(kept.toString(), text);
    QCOMPARE(kept.isEmpty(), text.isEmpty());
    // Three copies and then another, longer text: the steps below shuffle them so that each kind
    // of assignment meets a target that already holds something.
    std::vector<md::Text> copies(3, kept);
    copies.push_back(md::Text(QStringLiteral("другой текст, длиннее пятнадцати")));
    copies.reserve(100); // moves them
    // Copy over a filled target: element 1 gives up the tested text and takes the other one.
    copies[1] = copies[3];
    // Move over a filled target: element 3 gives up the other text and takes the tested one from
    // element 0, which must be empty afterwards.
    copies[3] = std::move(copies[0]);
    // Assigning an element to itself must keep its text; an assignment that released its own
    // storage before copying would lose it.
    copies[2] = copies[2];
    QCOMPARE(copies[3].toString(), text);
    QCOMPARE(copies[2].toString(), text);
    QCOMPARE(copies[1].toString(), QStringLiteral("другой текст, длиннее пятнадцати"));
    QVERIFY(copies[0].isEmpty());

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.dat"));
    {
        // The block ends the writing before the file is opened again for reading: the row is
        // committed and the SqliteFile gone when Connection comes to it.
        md::SqliteFile file(path);
        file.exec(QStringLiteral("CREATE TABLE T (A TEXT, B TEXT)"));
        md::SqliteFile::Statement row(file, "INSERT INTO T (A, B) VALUES (?,?)");
        // The first column takes the QString and the second the Text made from it, so the two ways
        // of writing can be compared in one row.
        row.bind(1, text).bind(2, kept).insert();
        file.commit();
    }
    Connection conn;
    conn.setEngineFile(QStringLiteral(VG_ENGINE_PATH));
    conn.setDatabaseFile(path);
    Query q(conn);
    q.setSql(QStringLiteral("SELECT A, B FROM T"));
    q.run();
    QCOMPARE(q.rawAt(1, 1).toByteArray(), q.rawAt(1, 0).toByteArray());
    // Equal columns could still both be wrong, so the bytes are also held against the program's
    // own conversion, which writes '?' for letters the code page lacks.
    QCOMPARE(q.rawAt(1, 1).toByteArray(), toCp1251(text));
}

// Sorts the names into branded ones (a form and a name in quotes) and persons in business, and
// measures repetition: of whole names, of brands, of fashionable endings and of forms.
void TestMakedata::firmNamesAreVaried() {
    const Fixture f(cityDirectory());
    QVERIFY2(f.isValid(), qPrintable(f.error()));
    Db db(f);
    Query q(db.conn);
    q.setSql(QStringLiteral("SELECT FIRM.NAME, FULL_NAME FROM FIRM LEFT JOIN FIRM_FULL_NAME "
                            "ON FIRM_FULL_NAME.FIRM_ID = FIRM.ID"));
    q.run();
    // The left join keeps firms without a full name. A firm with two full names would come twice,
    // so this count also shows that no firm has more than one.
    QCOMPARE(q.rowCount(), 3000);
    QHash<QString, int> names, brands;
    QSet<QString> forms;
    int individuals = 0;
    // A surname and two initials, all in capitals; the surname is captured to be found again in
    // the full name.
    const QRegularExpression individual(QStringLiteral("^ИП ([А-ЯЁ]+) [А-ЯЁ]\\.[А-ЯЁ]\\.$"));
    const QRegularExpression brand(QStringLiteral("^(.*) \"(.+)\"$"));
    for (q.first(); !q.eof(); q.next()) {
        const QString name = q.text(u"NAME", 100);
        ++names[name];
        // The first group is the form with its noun, the second the brand: a pharmacy "ЛОТОС"
        // gives "АПТЕКА" and "ЛОТОС".
        if (const auto m = brand.match(name); m.hasMatch()) {
            forms.insert(m.captured(1));
            ++brands[m.captured(2)];
        } else if (name.startsWith(QStringLiteral("ИП "))) {
            const auto ip = individual.match(name);
            QVERIFY2(ip.hasMatch(), qPrintable(name));
            ++individuals;
            // The full name spells out the same person.
            const QString full = q.longText(u"FULL_NAME");
            // The surname goes from capitals to a capital with small letters, "ИВАНОВ" to
            // "Иванов". The blank after it makes sure the whole surname matches and not just its
            // start.
            if (!full.isEmpty())
                QVERIFY2(full.startsWith(QStringLiteral("Индивидуальный предприниматель ") +
                                         ip.captured(1).left(1) + ip.captured(1).mid(1).toLower() + u' '),
                         qPrintable(full));
        }
    }
    // Two firms of one name happen in a real directory, but only now and then.
    int repeated = 0;
    // Counts the firms beyond the first of each name: a name borne by three firms adds 2. At least
    // one repetition is asked for and no more than five.
    for (auto it = names.cbegin(); it != names.cend(); ++it)
        repeated += it.value() > 1 ? it.value() - 1 : 0;
    QVERIFY2(repeated >= 1 && repeated <= 5, qPrintable(QString::number(repeated)));
    // No brand is everybody's, and firms call themselves in many ways.
    int commonest = 0;
    // At most 15 of the 3000 firms may share the same brand.
    for (int n : std::as_const(brands))
        commonest = std::max(commonest, n);
    QVERIFY2(commonest <= 15, qPrintable(QString::number(commonest)));
    // "-СИТИ", "-ЛАЙН", "-ПРО", "-ДВ" on a few brands, not on every eleventh.
    int branded = 0, fashionable = 0;
    for (auto it = brands.cbegin(); it != brands.cend(); ++it) {
        branded += it.value();
        // A brand is looked at word by word, since its parts are joined by hyphens or blanks. If
        // one word is fashionable, the number of firms with that brand is added, not 1, so a
        // popular brand weighs more.
        const QList<QStringView> words = md::nameWords(it.key());
        fashionable += std::any_of(words.cbegin(), words.cend(), [](QStringView w) {
                           return w == u"ДВ" || w == u"ПРО" || w.endsWith(u"СИТИ") || w.endsWith(u"ЛАЙН");
                       }) ? it.value() : 0;
    }
    // At most 3 in 100 branded firms, written as a product to stay in whole numbers.
    QVERIFY2(fashionable * 100 <= branded * 3, qPrintable(QStringLiteral("%1 of %2").arg(fashionable).arg(branded)));
    QVERIFY2(forms.size() >= 60, qPrintable(QString::number(forms.size())));
    // Between 3 and 30 percent of the 3000 firms.
    QVERIFY(individuals >= 90 && individuals <= 900);
}

// For each rubric a family is built from the generator's table: itself, its group and its related
// rubrics. A firm is coherent when one rubric stands on all of its addresses and everything it
// lists lies in that rubric's family.
void TestMakedata::rubricsFollowTheFirmsKind() {
    const Fixture f(cityDirectory());
    QVERIFY2(f.isValid(), qPrintable(f.error()));
    // The rubrics a firm of a kind may list besides its own: the related ones and the group.
    QHash<QString, QSet<QString>> family;
    const auto& table = md::names::rubrics();
    for (const md::names::RubricDef& r : table) {
        // A group is never a firm's own trade, so it gets no family; it enters only as the parent
        // of others.
        if (r.isGroup())
            continue;
        QSet<QString>& mates = family[r.name];
        mates << r.name << table[std::size_t(r.parent)].name;
        for (int k : r.related)
            mates << table[std::size_t(k)].name;
    }
    const FirmRubrics all = firmRubrics(f);
    // A firm that no address ties to a rubric would be absent from the join and make this number
    // smaller.
    QCOMPARE(all.byFirm.size(), 3000);
    int withRelated = 0;
    for (auto firm = all.byFirm.cbegin(); firm != all.byFirm.cend(); ++firm) {
        // The firm's own rubric is on each of its addresses, and the rest go with it.
        QSet<QString> shared = firm.value().cbegin().value(), listed;
        // shared shrinks to the rubrics common to all addresses, listed grows to everything named
        // anywhere. For addresses with {A, B} and {A, C} they end as {A} and {A, B, C}, and the
        // family of A has to hold B and C. The address taken first does not matter.
        for (const QSet<QString>& rubrics : firm.value()) {
            shared &= rubrics;
            listed |= rubrics;
        }
        const bool coherent = std::any_of(shared.cbegin(), shared.cend(), [&](const QString& own) {
            // The test with contains comes first because operator[] would add an empty family for
            // a group's name.
            return family.contains(own) && family[own].contains(listed);
        });
        QVERIFY2(coherent, qPrintable(all.names[firm.key()] + QStringLiteral(": ") +
                                      QStringList(listed.cbegin(), listed.cend()).join(u", ")));
        withRelated += listed.size() > 1;
    }
    // More than a tenth of the firms have to list something besides their own rubric; otherwise
    // the check above would hold without saying much.
    QVERIFY(withRelated > 300);
}

// The start of a name and the rubric it promises. Most starts include the opening quote, so the
// noun has to end there and a longer noun with the same beginning does not match.
void TestMakedata::nameTellsTheRubric_data() {
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("rubric");
    QTest::newRow("pharmacy") << "АПТЕКА \"" << "АПТЕКИ";
    QTest::newRow("chain of pharmacies") << "АПТЕЧНАЯ СЕТЬ \"" << "АПТЕКИ";
    QTest::newRow("car service") << "АВТОСЕРВИС \"" << "АВТОСЕРВИСЫ";
    QTest::newRow("restaurant") << "РЕСТОРАН \"" << "РЕСТОРАНЫ";
    QTest::newRow("numbered school") << "СРЕДНЯЯ ШКОЛА №" << "ШКОЛЫ";
    QTest::newRow("notary in person") << "НОТАРИУС " << "НОТАРИУСЫ";
}

// Each address of a matching firm must carry the rubric, not just one of them, since a search by
// rubric finds addresses.
void TestMakedata::nameTellsTheRubric() {
    QFETCH(QString, start);
    QFETCH(QString, rubric);
    const Fixture f(cityDirectory());
    QVERIFY2(f.isValid(), qPrintable(f.error()));
    const FirmRubrics all = firmRubrics(f);
    int firms = 0;
    for (auto it = all.names.cbegin(); it != all.names.cend(); ++it) {
        if (!it.value().startsWith(start))
            continue;
        ++firms;
        for (const QSet<QString>& rubrics : all.byFirm[it.key()])
            QVERIFY2(rubrics.contains(rubric), qPrintable(it.value()));
    }
    // Without a single firm of this start the loop would have checked nothing.
    QVERIFY(firms > 0);
}

void TestMakedata::streetNamesNeverRunOut() {
    // A city of half a million firms has thousands of streets of one kind.
    md::StreetNamer namer(md::Rng(7), false);
    // A set drops repetitions, so its size equals the number of calls only if each name was new.
    QSet<QString> names;
    for (int i = 0; i < 2500; ++i)
        names.insert(namer.make(md::StreetKind::Street).directory);
    QCOMPARE(names.size(), 2500);
    // Highways go into the same set as the streets: their names must differ from those 2500 as
    // well as among themselves.
    for (int i = 0; i < 100; ++i)
        names.insert(namer.make(md::StreetKind::Highway).directory);
    QCOMPARE(names.size(), 2600);
}

void TestMakedata::streetsNumberedOnlyPastTheNames() {
    // The streets of the sample city of 14,000 houses: its names suffice for all of them.
    const std::pair<md::StreetKind, int> city[] = {{md::StreetKind::Street, 560}, {md::StreetKind::Lane, 150},
                                                   {md::StreetKind::Avenue, 10},  {md::StreetKind::Boulevard, 8},
                                                   {md::StreetKind::Highway, 6},  {md::StreetKind::Square, 9}};
    // One namer serves all the kinds, as in a city, so the 743 names draw on the same stock and
    // the kinds cannot be tried apart.
    md::StreetNamer namer(md::Rng(5), false);
    QStringList numbered;
    for (const auto& [kind, count] : city)
        for (int i = 0; i < count; ++i)
            if (const QString name = namer.make(kind).directory; name.front().isDigit())
                numbered << name;
    QVERIFY2(numbered.isEmpty(), qPrintable(numbered.join(u", ")));
}

void TestMakedata::streetAdjectivesSpeltAsTheyAre() {
    // Forms a rule of endings would make and Russian does not have.
    const QStringList wrong{"Ключевый", "Костромский", "Тверский", "Прудовый", "Заводский", "Лесный",
                            "Полевый",  "Луговый",     "Речный",   "Трудовый", "Мостовый",  "Береговый",
                            "Городский", "Морский",    "Донский",  "Степный",  "Дальный",   "Верхный",
                            "Нижный",   "Летный",      "Зимный",   "Осенный",  "Дальная",   "Летная",
                            "Зимное",   "Амурскяя",    "Тихяя",    "Широкее"};
    // 400 names of each kind from a fixed seed, split into words. Whole words are compared, so
    // "Лесный" is found as a word of its own and not inside another.
    md::StreetNamer namer(md::Rng(11), false);
    QSet<QString> words;
    for (int k = 0; k < md::kStreetKinds; ++k)
        for (int i = 0; i < 400; ++i)
            for (const QString& w : namer.make(md::StreetKind(k)).directory.split(u' '))
                words.insert(w);
    for (const QString& w : wrong)
        QVERIFY2(!words.contains(w), qPrintable(w));
    // The correct forms must turn up, which shows that the namer really made adjectives of these
    // stems and did not pass by avoiding them.
    for (const char* right : {"Ключевая", "Тверская", "Лесной", "Дальняя", "Амурский"})
        QVERIFY2(words.contains(QString::fromUtf8(right)), right);
}

// One row per rule of declension: ending of the surname, of the first name and sex. The initials
// keep their letters and only the surname is declined in them.
void TestMakedata::personsInTheGenitive_data() {
    QTest::addColumn<QString>("surname");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("patronymic");
    QTest::addColumn<bool>("female");
    QTest::addColumn<QString>("full");
    QTest::addColumn<QString>("initials");
    QTest::newRow("-ов") << "Родионов" << "Владимир" << "Леонидович" << false
                         << "Родионова Владимира Леонидовича" << "РОДИОНОВА В.Л.";
    QTest::newRow("-енко, -оя") << "Бондаренко" << "Зоя" << "Петровна" << true << "Бондаренко Зои Петровны"
                                << "БОНДАРЕНКО З.П.";
    QTest::newRow("-ова, -ия") << "Иванова" << "Виктория" << "Сергеевна" << true
                               << "Ивановой Виктории Сергеевны" << "ИВАНОВОЙ В.С.";
    QTest::newRow("-ский, -ей") << "Вишневский" << "Андрей" << "Игоревич" << false
                                << "Вишневского Андрея Игоревича" << "ВИШНЕВСКОГО А.И.";
    // A man's surname in a consonant takes an ending, "Шевчука", while the woman in the last row
    // stays "Ким"; this is why the flag for sex is needed. "Павел" loses its vowel: "Павла".
    QTest::newRow("consonant, Павел") << "Шевчук" << "Павел" << "Юрьевич" << false << "Шевчука Павла Юрьевича"
                                      << "ШЕВЧУКА П.Ю.";
    // Surnames in -ых do not change, whoever bears them.
    QTest::newRow("-ых, -ь") << "Черных" << "Игорь" << "Олегович" << false << "Черных Игоря Олеговича"
                             << "ЧЕРНЫХ И.О.";
    // The name "Любовь" keeps its vowel, "Любови", where the common noun would drop it.
    QTest::newRow("-ая, Любовь") << "Вишневская" << "Любовь" << "Павловна" << true
                                 << "Вишневской Любови Павловны" << "ВИШНЕВСКОЙ Л.П.";
    // After г the ending is и, not ы: "Ольги".
    QTest::newRow("Ольга after г") << "Ким" << "Ольга" << "Ивановна" << true << "Ким Ольги Ивановны"
                                   << "КИМ О.И.";
}

void TestMakedata::personsInTheGenitive() {
    QFETCH(QString, surname);
    QFETCH(QString, first);
    QFETCH(QString, patronymic);
    QFETCH(bool, female);
    // The fields in order: surname, first name, patronymic, female.
    md::names::Person p{surname, first, patronymic, female};
    QTEST(p.fullGenitive(), "full");
    QTEST(p.initialsGenitive(), "initials");
}

// A brand in capitals becomes normal spelling: a capital at the start, small letters after it,
// except for names and abbreviations inside.
void TestMakedata::brandsInFullNames_data() {
    QTest::addColumn<QString>("brand");
    QTest::addColumn<QString>("written");
    QTest::newRow("two words") << "МОРСКОЙ ЛЕВ" << "Морской лев";
    QTest::newRow("hyphen") << "АМУР-СТРОЙ" << "Амур-Строй";
    QTest::newRow("the city") << "ВЕСТГРАДСКИЕ ВЕДОМОСТИ" << "Вестградские ведомости";
    // "Амур" keeps its capital in second place because it is a name, where "лев" in the first row
    // does not.
    QTest::newRow("a river inside") << "ЗОЛОТОЙ АМУР" << "Золотой Амур";
    QTest::newRow("partners") << "ФЁДОРОВ И ПАРТНЁРЫ" << "Фёдоров и партнёры";
    // After "Братья" comes a surname and keeps its capital, unlike "партнёры" in the row before.
    QTest::newRow("brothers") << "БРАТЬЯ КАЛИНИНЫ" << "Братья Калинины";
    // The abbreviation after the hyphen stays in capitals, where "Строй" in the second row became
    // a word.
    QTest::newRow("abbreviation") << "ПРОФИ-ДВ" << "Профи-ДВ";
}

void TestMakedata::brandsInFullNames() {
    QFETCH(QString, brand);
    QTEST(md::names::sentenceCase(brand), "written");
}

// Pairs in which the brand would say the noun again, and pairs in which it would not. The
// comparison has to see through endings: "РИТУАЛЬНАЯ" and "РИТУАЛ" share a stem.
void TestMakedata::brandRepeatsTheNoun_data() {
    QTest::addColumn<QString>("noun");
    QTest::addColumn<QString>("brand");
    QTest::addColumn<bool>("repeats");
    QTest::newRow("same word") << "ГАСТРОНОМ" << "ГАСТРОНОМ" << true;
    QTest::newRow("the noun's stem") << "РИТУАЛЬНАЯ СЛУЖБА" << "РИТУАЛ" << true;
    QTest::newRow("a word of two") << "АПТЕКА" << "ЗЕЛЁНАЯ АПТЕКА" << true;
    // Neither word contains the other; they have only their beginning in common and still count as
    // a repetition.
    QTest::newRow("adjective and agent") << "ОХОТНИЧИЙ МАГАЗИН" << "ОХОТНИК" << true;
    QTest::newRow("a new word") << "АПТЕКА" << "ПАНАЦЕЯ" << false;
    // The shared part stands at the start of one compound and at the end of the other, which does
    // not count.
    QTest::newRow("the trade inside a compound") << "МАГАЗИН СПОРТТОВАРОВ" << "ХИНГАНСПОРТ" << false;
}

void TestMakedata::brandRepeatsTheNoun() {
    QFETCH(QString, noun);
    QFETCH(QString, brand);
    QTEST(md::repeatsNoun(noun, brand), "repeats");
}

void TestMakedata::brandsFitTheirTrade_data() {
    // Words a firm of the trade is never called by, in the brand or beside its noun.
    QTest::addColumn<QString>("rubric");
    // Words separated by blanks. They are compared with the ends of a brand's words, so each also
    // rules out compounds that finish with it.
    QTest::addColumn<QString>("never");
    QTest::newRow("clinic") << "МЕДИЦИНСКИЕ ЦЕНТРЫ" << "СТЕРХ ФРЕГАТ КОРВЕТ БАСТИОН ЛЕГИОН АРСЕНАЛ ТОРНАДО КАПИТАЛ ЯКОРЬ";
    QTest::newRow("pharmacy") << "АПТЕКИ" << "СТЕРХ ФРЕГАТ БАСТИОН ЛЕГИОН ТРАНЗИТ МАГНАТ ВАРЯГ";
    QTest::newRow("shoe repair") << "РЕМОНТ ОБУВИ" << "СТЕРХ ФРЕГАТ КАПИТАЛ ТРАНЗИТ БАСТИОН ГАЛАКТИКА";
    QTest::newRow("shipyard") << "СУДОРЕМОНТ" << "ЛОТОС САКУРА КАПРИЗ ГЛОРИЯ ЖЕМЧУЖИНА СТЕРХ ВИКТОРИЯ";
    QTest::newRow("furniture") << "МЕБЕЛЬ" << "СТЕРХ ФРЕГАТ ЛЕГИОН ТРАНЗИТ КВАНТ";
    QTest::newRow("security") << "ОХРАННЫЕ ПРЕДПРИЯТИЯ" << "ЛОТОС КАПРИЗ САКУРА ГЛОРИЯ ФЛОРА";
    QTest::newRow("bank") << "БАНКИ" << "ЛОТОС КАПРИЗ САКУРА ЧАЙКА ЯКОРЬ";
    // "МЯСОКОМБИНАТ "ХЛЕБОКОМБИНАТ"": a works is not named after another works.
    QTest::newRow("food works") << "ПИЩЕВАЯ ПРОМЫШЛЕННОСТЬ" << "ХЛЕБОКОМБИНАТ МЯСОКОМБИНАТ ХЛЕБ САКУРА";
    // "БУТИК "АМУРТОРГ"": a boutique is not a trading house.
    QTest::newRow("boutique") << "ОДЕЖДА" << "ТОРГ ОПТ СНАБ ТРЕЙД";
}

// Draws 600 names for one trade from one namer, far more than its roots allow, and looks in each
// for words that do not suit the trade.
void TestMakedata::brandsFitTheirTrade() {
    QFETCH(QString, rubric);
    QFETCH(QString, never);
    const auto& table = md::names::rubrics();
    // The rubric's index in the table is the kind the namer is asked for, so the name is searched
    // for here.
    int kind = 0;
    while (table[std::size_t(kind)].name != rubric)
        ++kind;
    const QStringList misfits = never.split(u' ');
    // The trade's firms in a directory of tens of thousands: its roots are soon all taken, and
    // the names that follow must still come and still fit.
    md::FirmNamer namer(3000);
    md::Rng rng(17);
    int given = 0;
    for (int i = 0; i < 600; ++i) {
        const std::optional<md::FirmName> n = namer.name(rng, kind);
        // The namer may give up on a name; such tries are not counted and the last line allows ten
        // of them in 600.
        if (!n)
            continue;
        ++given;
        // Comparing ends catches compounds: the word "ТОРГ" finds "АМУРТОРГ" but would let a word
        // pass that only begins with it.
        for (const QStringView w : md::nameWords(n->brand))
            for (const QString& m : misfits)
                QVERIFY2(!w.endsWith(m), qPrintable(n->name));
    }
    QVERIFY2(given >= 590, qPrintable(QString::number(given)));
}

// Gathers for each known root the trades of the firms whose brand contains it, and asks for
// exactly one trade per root.
void TestMakedata::brandRootsAreOneTradesEach() {
    const Fixture f(cityDirectory());
    QVERIFY2(f.isValid(), qPrintable(f.error()));
    const QSet<QString> roots(md::BrandRoots::words().cbegin(), md::BrandRoots::words().cend());
    Db db(f);
    Query q(db.conn);
    // A firm's trade is the first rubric of its first address.
    q.setSql(QStringLiteral("SELECT FIRM.NAME AS FIRM_NAME, (SELECT ACTIVITY.NAME FROM ADDRESS A "
                            "JOIN ADDRESS_ACTIVITY AA ON AA.ADDRESS_ID = A.ID JOIN ACTIVITY ON ACTIVITY.ID = AA.ACTIVITY_ID "
                            "WHERE A.FIRM_ID = FIRM.ID ORDER BY A.ID, AA.rowid LIMIT 1) AS RUBRIC FROM FIRM"));
    q.run();
    // Sets of trades, so that any number of firms of the same trade still count as one.
    QHash<QString, QSet<QString>> trades; // root -> the trades of the firms it names
    const QRegularExpression branded(QStringLiteral("^.* \"(.+)\"$"));
    for (q.first(); !q.eof(); q.next()) {
        const auto m = branded.match(q.text(u"FIRM_NAME", 100));
        if (!m.hasMatch())
            continue;
        const QString brand = m.captured(1);
        // A brand is cut into its words and only words on the root list are noted; additions such
        // as a single letter after a hyphen are passed over.
        for (const QStringView w : md::nameWords(brand))
            if (roots.contains(w.toString()))
                trades[w.toString()].insert(q.text(u"RUBRIC", 80));
    }
    // Enough different roots have to occur in the sample for the check below to mean something.
    QVERIFY(trades.size() > 100);
    // Never "ПАРУС" a hotel and a tailor; "ПАРУС" and "ПАРУС-М" are two hotels of a chain.
    for (auto it = trades.cbegin(); it != trades.cend(); ++it)
        QVERIFY2(it.value().size() == 1,
                 qPrintable(it.key() + QStringLiteral(": ") + QStringList(it.value().cbegin(), it.value().cend()).join(u", ")));
}

// How a firm's name is shared between the small line above (kicker) and the large one (title), a
// row for each form of name.
void TestMakedata::bannerHeadlines_data() {
    QTest::addColumn<QString>("firm");
    QTest::addColumn<QString>("rubric");
    QTest::addColumn<QString>("kicker");
    QTest::addColumn<QString>("title");
    // An advertisement names the trade and the brand, never the legal form.
    QTest::newRow("company") << "ООО \"АМУР-СТРОЙ\"" << "СТРОИТЕЛЬНЫЕ КОМПАНИИ" << "СТРОИТЕЛЬНАЯ КОМПАНИЯ"
                             << "«АМУР-СТРОЙ»";
    // A rubric that names goods has no singular for a single firm and is taken as it stands, where
    // the row above turns companies into one company.
    QTest::newRow("goods rubric") << "ЗАО \"ДЕТАЛЬ\"" << "АВТОЗАПЧАСТИ" << "АВТОЗАПЧАСТИ" << "«ДЕТАЛЬ»";
    // When the name has a noun of its own, it is used in place of the rubric.
    QTest::newRow("noun of the kind") << "САЛОН ОКОН И ДВЕРЕЙ \"ПРОФИЛЬ\"" << "ОКНА, ДВЕРИ"
                                      << "САЛОН ОКОН И ДВЕРЕЙ" << "«ПРОФИЛЬ»";
    // A person has no brand to show large, so the places are exchanged: the person goes above and
    // the trade, in the singular, becomes the title.
    QTest::newRow("person") << "ИП ИВАНОВ И.П." << "АВТОСЕРВИСЫ" << "ИП Иванов И.П." << "АВТОСЕРВИС";
    // A name without quotes that is no "ИП" either is shown whole, with nothing above it.
    QTest::newRow("whole name") << "КФХ ПОПОВА Р.В." << "ФЕРМЕРСКИЕ ХОЗЯЙСТВА" << "" << "КФХ ПОПОВА Р.В.";
}

void TestMakedata::bannerHeadlines() {
    QFETCH(QString, firm);
    QFETCH(QString, rubric);
    const md::Headline h = md::headlineOf(firm, rubric);
    QTEST(h.kicker, "kicker");
    QTEST(h.title, "title");
}

// Texts with the width they are set in. An empty list means that only the general rules apply: at
// most two lines, no lonely word, nothing wider than the box.
void TestMakedata::bannerLinesKeepWordsTogether_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width");
    QTest::addColumn<QStringList>("together"); // pieces no line break may part
    // Each once broke with a word alone on the last line.
    QTest::newRow("price") << "Бизнес-ланч с 12 до 15 — 150 рублей" << 260 << QStringList{"150 рублей", "с 12", "15 —"};
    QTest::newRow("list") << "Костюмы, платья, верхняя одежда" << 240 << QStringList{};
    QTest::newRow("condition") << "Диагностика бесплатно при ремонте" << 250 << QStringList{"при ремонте"};
    QTest::newRow("time") << "Пенсионерам скидка 5% до 12:00" << 220 << QStringList{"до 12:00"};
    QTest::newRow("three words") << "Доставка товара бесплатно" << 200 << QStringList{};
    QTest::newRow("long name") << "«ДАЛЬНЕВОСТОЧНАЯ СТРОИТЕЛЬНАЯ КОМПАНИЯ»" << 258 << QStringList{};
}

void TestMakedata::bannerLinesKeepWordsTogether() {
    QFETCH(QString, text);
    QFETCH(int, width);
    QFETCH(QStringList, together);
    const md::SetText t = md::setText(text, QRect(0, 0, width, 60), 19, 13, QFont());
    QVERIFY(t.fits);
    // The lines joined by blanks must give the text back, so no word was dropped, cut or divided.
    QCOMPARE(t.lines.join(u' '), text);
    QVERIFY2(t.lines.size() <= 2, qPrintable(t.lines.join(u'|')));
    for (const QString& line : t.lines) {
        // Measured in the font that was chosen, not in the one passed in.
        QVERIFY(QFontMetricsF(t.font).horizontalAdvance(line) <= width);
        QVERIFY2(!lonelyWord(t, line), qPrintable(t.lines.join(u'|')));
    }
    // A piece counts as whole when a single line contains it; a break inside it would leave no
    // such line.
    for (const QString& piece : together)
        QVERIFY2(std::any_of(t.lines.cbegin(), t.lines.cend(), [&](const QString& l) { return l.contains(piece); }),
                 qPrintable(t.lines.join(u'|')));
}

// Seeds with the number of buildings to plan; the first row is the large city, the other two are
// smaller to keep the time down.
void TestMakedata::bannersOfTheSampleReadWhole_data() {
    QTest::addColumn<quint64>("seed");
    QTest::addColumn<int>("buildings");
    // The command's default sample (its least number of buildings), and two others.
    QTest::newRow("the sample") << quint64(2008) << 14000;
    QTest::newRow("seed 7") << quint64(7) << 3000;
    QTest::newRow("seed 31337") << quint64(31337) << 3000;
}

// Plans the banners without drawing them and checks the layout of each, then the offers: different
// between the firms of a trade and between the banners of one firm.
void TestMakedata::bannersOfTheSampleReadWhole() {
    QFETCH(quint64, seed);
    QFETCH(int, buildings);
    // The generator's own defaults, not the fixture's small options, since this is about the
    // sample a user gets.
    md::Options o;
    o.seed = seed;
    const PlannedBanners planned = plannedBanners(o, buildings);
    const md::Directory& d = planned.directory;
    QVERIFY(planned.pictures.size() >= 40);
    // Pointers into the directory that planned holds; it is not changed after this. Several rows
    // of one banner simply set the same entry again.
    QHash<int, const md::Address*> addressOf; // BANNER_NAME -> the address it advertises
    for (const md::BannerRow& row : d.banners)
        addressOf.insert(row.name, &d.addressById(row.addressId));
    QHash<QString, QHash<QString, qint64>> offerOf; // trade -> offer -> firm
    QHash<qint64, QSet<QString>> offersOfFirm;
    QHash<qint64, int> picturesOfFirm;
    for (const md::BannerPicture& b : planned.pictures) {
        // The plan gives the texts as they are set, with their boxes, and the rectangles of the
        // pictures, so overlaps can be found without looking at pixels.
        const md::BannerPlan plan = md::planBanner(b.ad);
        const QString where = QString::number(b.name) + u' ' + b.ad.firm;
        for (const md::SetText& t : plan.texts) {
            const QString lines = where + QStringLiteral(": ") + t.lines.join(u'|');
            QVERIFY2(t.fits, qPrintable(lines));
            for (const QString& line : t.lines) {
                // No word is left alone on a line; the set lines stay inside their box.
                QVERIFY2(!lonelyWord(t, line), qPrintable(lines));
                QVERIFY2(QFontMetricsF(t.font).horizontalAdvance(line) <= t.box.width(), qPrintable(lines));
            }
            // One unit of slack, since the height is a sum of font measures and the box has whole
            // numbers.
            QVERIFY2(t.height() <= t.box.height() + 1, qPrintable(lines));
            // No text over a picture.
            for (const QRectF& picture : plan.pictures)
                QVERIFY2(!picture.intersects(QRectF(t.box)), qPrintable(lines));
        }
        // Offers differ between the firms of one trade, and between a firm's banners.
        const md::Address* a = addressOf.value(b.name);
        QVERIFY(a);
        const qint64 firm = a->firmId;
        // If the offer is new to the trade, value() returns the given default, the firm itself,
        // and the check passes. If another firm has used it, that firm's ID comes back and the
        // check fails.
        const qint64 other = offerOf[b.ad.rubric].value(b.ad.slogan, firm);
        QVERIFY2(other == firm, qPrintable(b.ad.rubric + QStringLiteral(": ") + b.ad.slogan + QStringLiteral(" — ") + b.ad.firm));
        offerOf[b.ad.rubric].insert(b.ad.slogan, firm);
        // Offers go into a set and pictures are counted: a firm with two pictures and the same
        // offer on both would end with 1 against 2.
        offersOfFirm[firm].insert(b.ad.slogan);
        ++picturesOfFirm[firm];
        // The house as the directory writes it, its letter small: "33а".
        const QString letter = a->letter.toString();
        QVERIFY2(letter == letter.toLower(), qPrintable(letter));
        // The address on the banner ends with the house as ", 33а"; a firm without a house number
        // has nothing to compare.
        if (a->number > 0)
            QVERIFY2(b.ad.address.endsWith(QStringLiteral(", ") + QString::number(a->number) + letter), qPrintable(b.ad.address));
    }
    for (auto it = picturesOfFirm.cbegin(); it != picturesOfFirm.cend(); ++it)
        QCOMPARE(offersOfFirm.value(it.key()).size(), it.value());
    // At least one firm must have two banners, or the comparison above would only have looked at
    // single ones.
    QVERIFY(std::any_of(picturesOfFirm.cbegin(), picturesOfFirm.cend(), [](int n) { return n >= 2; }));
    // Shows that houses with letters occur at all, so that the check for small letters had
    // something to look at.
    const int lettered = int(std::count_if(d.addresses.cbegin(), d.addresses.cend(), [](const md::Address& a) {
        return !a.letter.isEmpty() && a.letter.toString() == a.letter.toString().toLower();
    }));
    QVERIFY(lettered > 0);
}

void TestMakedata::contactsAreWholeAndOwn() {
    const Fixture f(cityDirectory());
    QVERIFY2(f.isValid(), qPrintable(f.error()));
    Db db(f);
    const QRegularExpression mail(QStringLiteral("^[a-z0-9][a-z0-9._-]*@[a-z0-9-]+(\\.[a-z0-9-]+)*\\.ru$"));
    const QRegularExpression web(QStringLiteral("^(http://)?www\\.[a-z0-9-]+(\\.[a-z0-9-]+)*\\.ru$"));
    // Both tables have the same columns, so one loop serves them, each with its own pattern.
    for (const auto& [table, form] : {std::pair{"EMAIL", &mail}, std::pair{"WWW", &web}}) {
        Query q(db.conn);
        q.setSql(QStringLiteral("SELECT FIRM_ID, NAME FROM %1").arg(QLatin1String(table)));
        q.run();
        QVERIFY(q.rowCount() > 100);
        // Mailbox or host to the firm that was first seen with it.
        QHash<QString, qint64> owner;
        for (q.first(); !q.eof(); q.next()) {
            const QString name = q.text(u"NAME", 0);
            // Whole (a domain at the end, never cut at the column's width) and nobody else's:
            // mailboxes at free services and the city administration's are one firm's each.
            QVERIFY2(form->match(name).hasMatch(), qPrintable(name));
            // Borrowed words in their own spelling, as a firm registers them.
            for (const char* letters : {"mobayl", "-layn", "siti", "treyd", "servis", "dizayn", "ekspert", "konsalt",
                                        "lyuks", "yy.", "yy-", "priamure"})
                QVERIFY2(!name.contains(QLatin1String(letters)), qPrintable(name));
            QString host = name.section(u'@', -1);
            host.remove(QStringLiteral("http://")).remove(QStringLiteral("www."));
            // A name of two words takes no region's mark besides: no "kompas-mobile-vg.ru".
            const QString label = host.section(u'.', 0, 0);
            // A mark of the region may only follow or precede a single word, so the first part of
            // the host then has exactly one hyphen.
            if (label.endsWith(QStringLiteral("-vg")) || label.endsWith(QStringLiteral("-dv")) ||
                label.startsWith(QStringLiteral("vg-")))
                QVERIFY2(label.count(u'-') == 1, qPrintable(name));
            // At the shared hosts the whole mailbox has to be a firm's own, elsewhere the host
            // itself. Two firms may both write from mail.ru, but not from the same box, and a
            // private domain belongs to one firm with any number of boxes. For sites the host
            // always counts.
            const QString key = QLatin1String(table) == u"EMAIL" && QStringList{"mail.ru", "yandex.ru", "rambler.ru",
                                                                                 "list.ru", "inbox.ru",
                                                                                 "admvestgrad.ru"}.contains(host)
                                    ? name
                                    : host;
            // A key not seen before returns the firm's own ID as default and passes; one noted for
            // another firm fails. A firm may come back to its own host.
            QVERIFY2(owner.value(key, q.integer(u"FIRM_ID")) == q.integer(u"FIRM_ID"), qPrintable(name));
            owner.insert(key, q.integer(u"FIRM_ID"));
        }
    }
    // State bodies have no commercial domain: the administration's own site or none.
    Query state(db.conn);
    state.setSql(QStringLiteral("SELECT WWW.NAME FROM WWW JOIN ADDRESS ON ADDRESS.FIRM_ID = WWW.FIRM_ID "
                                "JOIN ADDRESS_ACTIVITY ON ADDRESS_ACTIVITY.ADDRESS_ID = ADDRESS.ID "
                                "JOIN ACTIVITY ON ACTIVITY.ID = ADDRESS_ACTIVITY.ACTIVITY_ID "
                                "JOIN ACTIVITY G ON G.ID = ACTIVITY.PARENT_ID JOIN FIRM ON FIRM.ID = WWW.FIRM_ID "
                                "WHERE G.NAME = :G AND FIRM.PRIVATE_ID IN (2, 3)"));
    // The group is matched by the name of the rubric's parent, so a rubric added to it is covered
    // too.
    state.setParam(QStringLiteral("G"), QStringLiteral("ГОСУДАРСТВЕННЫЕ УЧРЕЖДЕНИЯ"));
    state.run();
    for (state.first(); !state.eof(); state.next())
        QCOMPARE(state.text(u"NAME", 0), QStringLiteral("http://www.admvestgrad.ru"));
}

// Goes once over every phone and holds it against the profile of the firm's own trade. On the way
// it collects, per person and per brand, what can only be judged at the end.
void TestMakedata::formsAndLinesFitTheKind() {
    const Fixture f(cityDirectory());
    QVERIFY2(f.isValid(), qPrintable(f.error()));
    // From a rubric's name in the database back to its index in the generator's table, by which
    // the profile is found.
    QHash<QString, int> rubricIndex;
    for (std::size_t i = 0; i < md::names::rubrics().size(); ++i)
        rubricIndex.insert(md::names::rubrics()[i].name, int(i));
    Db db(f);
    Query q(db.conn);
    // Every phone with its address and the firm's own rubric (the first of its first address).
    q.setSql(QStringLiteral(
        "SELECT FIRM.ID AS FIRM_ID, FIRM.NAME AS FIRM_NAME, ADDRESS.ID AS ADDRESS_ID, ADDRESS.CITY_ID AS CITY, "
        "ADDRESS.OFFICE AS OFFICE, Phone.NAME AS PHONE, Phone.NOTE_ID AS REMARK, "
        "(SELECT ACTIVITY.NAME FROM ADDRESS A JOIN ADDRESS_ACTIVITY AA ON AA.ADDRESS_ID = A.ID "
        " JOIN ACTIVITY ON ACTIVITY.ID = AA.ACTIVITY_ID WHERE A.FIRM_ID = FIRM.ID "
        " ORDER BY A.ID, AA.rowid LIMIT 1) AS RUBRIC "
        "FROM FIRM JOIN ADDRESS ON ADDRESS.FIRM_ID = FIRM.ID LEFT JOIN Phone ON Phone.ADDRESS_ID = ADDRESS.ID"));
    // An address without a phone still yields a row, with an empty number, so the checks of name
    // and office reach it too.
    q.run();
    QHash<qint64, QSet<qint64>> personAddresses, personTowns;
    QHash<qint64, int> personLines;
    // Keyed by trade and brand together: the same brand in another trade is not counted here. Sets
    // are needed because a firm returns with each of its phones.
    QHash<QString, QSet<qint64>> firmsOfBrand; // rubric|brand -> firms
    int jointStock = 0;
    for (q.first(); !q.eof(); q.next()) {
        const QString name = q.text(u"FIRM_NAME", 100);
        const QString rubric = q.text(u"RUBRIC", 80);
        QVERIFY2(rubricIndex.contains(rubric), qPrintable(name));
        const md::names::Profile& kind = md::names::profileOf(rubricIndex.value(rubric));
        const md::names::RubricDef& def = md::names::rubrics()[std::size_t(rubricIndex.value(rubric))];
        const QString phone = q.text(u"PHONE", 40);
        // The same beginning that directoryContent's pattern asks of mobile numbers.
        const bool mobile = phone.startsWith(QStringLiteral("8-9"));
        const QString what = name + QStringLiteral(" / ") + rubric + QStringLiteral(" / ") + phone;
        // A brand says something the noun before it does not.
        static const QRegularExpression branded(QStringLiteral("^([А-ЯЁ -]+) \"(.+)\"$"));
        if (const QRegularExpressionMatch m = branded.match(name); m.hasMatch()) {
            QVERIFY2(!md::repeatsNoun(m.captured(1), m.captured(2)), qPrintable(name));
            firmsOfBrand[rubric + u'|' + m.captured(2)].insert(q.integer(u"FIRM_ID"));
        }
        // An ОАО is an old large enterprise, never a café, a salon or a small shop.
        if (name.startsWith(QStringLiteral("ОАО "))) {
            QVERIFY2(kind.jointStock && !def.small, qPrintable(what));
            ++jointStock;
        }
        // Bodies of the city and the state answer on city lines; a mobile is nobody's desk.
        QVERIFY2(!(mobile && kind.publicBody), qPrintable(what));
        // Remarks name a desk or a department, and a mobile number must not have one.
        QVERIFY2(!(mobile && q.integer(u"REMARK") != 0), qPrintable(what));
        // Office numbers belong to firms in office blocks, not to a pub or a school.
        QVERIFY2(q.text(u"OFFICE", 20).isEmpty() || kind.office, qPrintable(what));
        if (name.startsWith(QStringLiteral("ИП "))) {
            const qint64 firm = q.integer(u"FIRM_ID");
            personAddresses[firm].insert(q.integer(u"ADDRESS_ID"));
            personTowns[firm].insert(q.integer(u"CITY"));
            // Counts rows, so an address without a phone adds one as well.
            ++personLines[firm];
        }
    }
    QVERIFY(jointStock > 0);
    // One bank "РЕГИОН" in the city: a brand repeats within a trade only as the rare namesake.
    const auto shared = std::count_if(firmsOfBrand.cbegin(), firmsOfBrand.cend(),
                                      [](const QSet<qint64>& firms) { return firms.size() > 1; });
    // The rare firms of one name that firmNamesAreVaried asks for show up here too, so the limit
    // is not zero.
    QVERIFY2(shared <= 3, qPrintable(QString::number(shared)));
    // A person in business keeps a shop or two in one town, with a line or two each.
    QVERIFY(personAddresses.size() > 50);
    for (auto it = personAddresses.cbegin(); it != personAddresses.cend(); ++it) {
        QVERIFY(it.value().size() <= 2);
        QCOMPARE(personTowns.value(it.key()).size(), 1);
        // Two lines for each address on average: a person with two shops may have three lines at
        // one and one at the other.
        QVERIFY(personLines.value(it.key()) <= 2 * int(it.value().size()));
    }
}

// Reads what each firm says of itself, its hours and the remarks at its phones, and looks for
// phrases that make no sense in its trade.
void TestMakedata::notesFitTheRubric() {
    const Fixture f(cityDirectory());
    QVERIFY2(f.isValid(), qPrintable(f.error()));
    Db db(f);
    Query q(db.conn);
    // Each firm's own rubric with what it says of itself, its hours and its phones' remarks.
    q.setSql(QStringLiteral(
        "SELECT FIRM.NAME AS FIRM_NAME, COALESCE(NOTE.NAME, '') AS SAYS, COALESCE(FIRM.NOTE, '') AS HOURS, "
        "COALESCE(Phone_Note.NAME, '') AS REMARK, "
        "(SELECT ACTIVITY.NAME FROM ADDRESS A JOIN ADDRESS_ACTIVITY AA ON AA.ADDRESS_ID = A.ID "
        " JOIN ACTIVITY ON ACTIVITY.ID = AA.ACTIVITY_ID WHERE A.FIRM_ID = FIRM.ID "
        " ORDER BY A.ID, AA.rowid LIMIT 1) AS RUBRIC "
        "FROM FIRM LEFT JOIN NOTE ON NOTE.ID = FIRM.NOTE_ID JOIN ADDRESS ON ADDRESS.FIRM_ID = FIRM.ID "
        "LEFT JOIN Phone ON Phone.ADDRESS_ID = ADDRESS.ID LEFT JOIN Phone_Note ON Phone_Note.ID = Phone.NOTE_ID"));
    q.run();
    // What a firm of the rubric never says.
    const std::pair<const char*, const char*> absurd[] = {
        {"СУДЫ", "Ремонт любой сложности"},       {"АВТОМОЙКИ", "Ремонт любой сложности"},
        {"РИТУАЛЬНЫЕ УСЛУГИ", "Ремонт любой сложности"}, {"РИТУАЛЬНЫЕ УСЛУГИ", "Выезд мастера на дом"},
        {"ДОСТАВКА ЕДЫ", "Летняя веранда"},       {"ЛОМБАРДЫ", "Сезонные распродажи"},
        {"СТОМАТОЛОГИЯ", "Выезд врача на дом"},   {"ВЕТЕРИНАРНЫЕ КЛИНИКИ", "Детский приём"},
        {"ТЕЛЕВИДЕНИЕ", "Свежий номер каждую неделю"}, {"ТЕЛЕВИДЕНИЕ", "отдел подписки"},
        {"ГАЗЕТЫ", "прямой эфир"},                {"ШКОЛЫ", "касса"},
        {"БАРЫ", "Режим работы: пн-пт 8:30-17:30, обед 12:30-13:30"}, {"ФЕРМЕРСКИЕ ХОЗЯЙСТВА", "директор"},
        {"ОПТОВАЯ ТОРГОВЛЯ", "Выезд специалиста на объект"}, {"ГРУЗОПЕРЕВОЗКИ", "Лицензия на все виды работ"},
    };
    // Rows met per rubric, to show at the end that each trade of the list was there.
    QHash<QString, int> seen;
    for (q.first(); !q.eof(); q.next()) {
        const QString rubric = q.text(u"RUBRIC", 80);
        ++seen[rubric];
        for (const auto& [where, never] : absurd) {
            if (rubric != QString::fromUtf8(where))
                continue;
            // The phrase is compared as a whole with each of the three texts, so it must be
            // written in the list exactly as the generator has it, or the check can never fail.
            const QString text = QString::fromUtf8(never);
            QVERIFY2(q.text(u"SAYS", 200) != text && q.text(u"HOURS", 200) != text && q.text(u"REMARK", 80) != text,
                     qPrintable(q.text(u"FIRM_NAME", 100) + QStringLiteral(": ") + text));
        }
    }
    // A trade that did not occur in the directory would leave its phrase untested.
    for (const auto& [where, never] : absurd)
        QVERIFY2(seen.value(QString::fromUtf8(where)) > 0, where);
}

// Each street stands in the directory in a single spelling: two names that lead to the same key of
// the map would be one street entered twice.
void TestMakedata::streetsSpeltOnce() {
    const Fixture f(cityDirectory());
    QVERIFY2(f.isValid(), qPrintable(f.error()));
    Db db(f);
    Query q(db.conn);
    // COUNT(ADDRESS.ID) gives 0 for a street no address uses, where COUNT(*) would count the empty
    // row of the left join as 1.
    q.setSql(QStringLiteral("SELECT STREET.NAME, COUNT(ADDRESS.ID) AS N FROM STREET "
                            "LEFT JOIN ADDRESS ON ADDRESS.STREET_ID = STREET.ID GROUP BY STREET.ID"));
    q.run();
    QSet<QString> keys;
    QHash<QString, int> firmsByType;
    for (q.first(); !q.eof(); q.next()) {
        const QString name = q.text(u"NAME", 0);
        // One form: "Садовая ул.", never "ул. Садовая" or "шос.".
        QVERIFY2(!name.startsWith(QStringLiteral("ул. ")) && !name.endsWith(QStringLiteral(" шос.")), qPrintable(name));
        // The same steps as in cardEntry, so streets are equal here exactly when the firm card
        // would look for the same one.
        const StreetParts parts = normaliseStreet(stripStreetAbbreviation(name), StreetUse::FirmAddress);
        const QString key = mapStreetKey(parts);
        QVERIFY2(!keys.contains(key), qPrintable(name));
        keys.insert(key);
        // The last word of the name is its type: "Садовая ул." adds to "ул.". The sum is of
        // addresses, so a firm with two on such streets counts twice.
        firmsByType[name.section(u' ', -1)] += int(q.integer(u"N"));
    }
    for (const char* type : {"ул.", "пер.", "пр.", "б-р", "шоссе", "пл."})
        QVERIFY2(firmsByType.value(QString::fromUtf8(type)) > 0, type);
}

// Three rules about official bodies: one office each in the city, notaries and advocates without a
// company's form, schools and kindergartens numbered without gaps.
void TestMakedata::bodiesOfTheCity() {
    const Fixture f(cityDirectory());
    QVERIFY2(f.isValid(), qPrintable(f.error()));
    Db db(f);
    Query q(db.conn);
    // Courts, tax offices and the like: one office in the city with a house number.
    q.setSql(QStringLiteral("SELECT FIRM.NAME, COUNT(*) AS N, MIN(ADDRESS.CITY_ID) AS C, MIN(BUILDING_NUMBER) AS B "
                            "FROM FIRM JOIN ADDRESS ON ADDRESS.FIRM_ID = FIRM.ID WHERE PRIVATE_ID = 3 "
                            "GROUP BY FIRM.ID"));
    q.run();
    QVERIFY(q.rowCount() >= 20);
    for (q.first(); !q.eof(); q.next()) {
        const QString name = q.text(u"NAME", 0);
        // With N equal to 1 the two minimums are simply the city and the house number of that one
        // address.
        QVERIFY2(q.integer(u"N") == 1 && q.integer(u"C") == 1 && q.integer(u"B") > 0, qPrintable(name));
    }
    // Notaries and advocates are persons or their bureaus, never companies.
    q.setSql(QStringLiteral("SELECT FIRM.NAME, ACTIVITY.NAME AS RUBRIC FROM FIRM "
                            "JOIN ADDRESS ON ADDRESS.FIRM_ID = FIRM.ID "
                            "JOIN ADDRESS_ACTIVITY ON ADDRESS_ACTIVITY.ADDRESS_ID = ADDRESS.ID "
                            "JOIN ACTIVITY ON ACTIVITY.ID = ADDRESS_ACTIVITY.ACTIVITY_ID "
                            "WHERE ACTIVITY.NAME IN (:A, :B)"));
    q.setParam(QStringLiteral("A"), QStringLiteral("НОТАРИУСЫ"));
    q.setParam(QStringLiteral("B"), QStringLiteral("АДВОКАТЫ"));
    q.run();
    QVERIFY(q.rowCount() > 0);
    // The blank after the abbreviation keeps out names that merely begin with the same letters.
    const QRegularExpression company(QStringLiteral("^(ООО|ЗАО|ОАО|ИП) "));
    for (q.first(); !q.eof(); q.next())
        QVERIFY2(!company.match(q.text(u"NAME", 0)).hasMatch(), qPrintable(q.text(u"NAME", 0)));
    // Schools are numbered 1, 2, 3, ... without a gap.
    q.setSql(QStringLiteral("SELECT FIRM.NAME FROM FIRM JOIN ADDRESS ON ADDRESS.FIRM_ID = FIRM.ID "
                            "JOIN ADDRESS_ACTIVITY ON ADDRESS_ACTIVITY.ADDRESS_ID = ADDRESS.ID "
                            "JOIN ACTIVITY ON ACTIVITY.ID = ADDRESS_ACTIVITY.ACTIVITY_ID WHERE ACTIVITY.NAME = :R"));
    // The query is set once and run again for each of the two rubrics with a new parameter.
    for (const char* rubric : {"ШКОЛЫ", "ДЕТСКИЕ САДЫ"}) {
        q.setParam(QStringLiteral("R"), QString::fromUtf8(rubric));
        q.run();
        QList<int> numbers;
        // The number is what follows the sign: "СРЕДНЯЯ ШКОЛА №12" gives 12. A name without the
        // sign gives 0, which then stands first in the list and fails.
        for (q.first(); !q.eof(); q.next())
            numbers << q.text(u"NAME", 0).section(u'№', 1).toInt();
        std::sort(numbers.begin(), numbers.end());
        // A school with two addresses, or two rubrics that both match, must not count twice, as
        // the size is compared below.
        numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
        QVERIFY2(!numbers.isEmpty(), rubric);
        // For sorted numbers without repetition, a first of 1 and a last equal to their count mean
        // 1, 2, 3 and so on with no gap. With 1, 2 and 4 the last would be 4 and the count 3.
        QCOMPARE(numbers.front(), 1);
        QCOMPARE(numbers.back(), int(numbers.size()));
    }
}

// Collects the firms of each building in the city, and for the administration, courts, police and
// hospitals the building they stand in. Such a body must be on a main street and have its building
// to itself.
void TestMakedata::bodiesStandOnMainStreets() {
    const Fixture f(cityDirectory());
    QVERIFY2(f.isValid(), qPrintable(f.error()));
    Db db(f);
    Query q(db.conn);
    q.setSql(QStringLiteral("SELECT FIRM.ID AS F, FIRM.NAME AS FIRM_NAME, STREET.NAME AS STREET_NAME, "
                            "BUILDING_NUMBER, BUILDING_CHAR, ACTIVITY.NAME AS RUBRIC FROM FIRM "
                            "JOIN ADDRESS ON ADDRESS.FIRM_ID = FIRM.ID JOIN STREET ON STREET.ID = ADDRESS.STREET_ID "
                            "JOIN ADDRESS_ACTIVITY ON ADDRESS_ACTIVITY.ADDRESS_ID = ADDRESS.ID "
                            "JOIN ACTIVITY ON ACTIVITY.ID = ADDRESS_ACTIVITY.ACTIVITY_ID "
                            "WHERE ADDRESS.CITY_ID = 1 AND BUILDING_NUMBER > 0"));
    q.run();
    QHash<QString, QSet<qint64>> firmsIn; // street, number, letter -> firms
    QHash<qint64, QString> bodies;        // firm -> its building
    for (q.first(); !q.eof(); q.next()) {
        const QString street = q.text(u"STREET_NAME", 100);
        const QString building = street + u' ' + QString::number(q.integer(u"BUILDING_NUMBER")) + q.text(u"BUILDING_CHAR", 10);
        // Every firm is entered before the rubric is looked at, since any neighbour counts, not
        // only another body.
        firmsIn[building].insert(q.integer(u"F"));
        const QString rubric = q.text(u"RUBRIC", 80);
        if (rubric != u"АДМИНИСТРАЦИЯ" && rubric != u"СУДЫ" && rubric != u"ПРАВООХРАНИТЕЛЬНЫЕ ОРГАНЫ" &&
            rubric != u"БОЛЬНИЦЫ")
            continue;
        // A body with several rubrics comes more than once and sets the same building again.
        bodies.insert(q.integer(u"F"), building);
        // On an avenue, a square or a street, never a lane, a highway or the station.
        QVERIFY2(!street.endsWith(QStringLiteral(" пер.")) && !street.endsWith(QStringLiteral(" шоссе")) &&
                     !street.startsWith(QStringLiteral("Привокзальная")) && !street.front().isDigit(),
                 qPrintable(q.text(u"FIRM_NAME", 100) + QStringLiteral(" — ") + building));
    }
    QVERIFY(bodies.size() >= 20);
    // The set must hold one firm, the body itself. It can only be judged after the loop, when all
    // the neighbours are known.
    for (auto it = bodies.cbegin(); it != bodies.cend(); ++it)
        QVERIFY2(firmsIn.value(it.value()).size() == 1, qPrintable(it.value()));
}

// The limits are wide enough for chance but hold off a directory in which all trades are equally
// common.
void TestMakedata::proportionsOfACity_data() {
    // Firms listed under a rubric in the 3,000-firm directory of a city of about 600,000.
    QTest::addColumn<QString>("rubric");
    QTest::addColumn<int>("least");
    QTest::addColumn<int>("most");
    QTest::newRow("schools") << "ШКОЛЫ" << 60 << 100;
    QTest::newRow("kindergartens") << "ДЕТСКИЕ САДЫ" << 60 << 100;
    QTest::newRow("hospitals") << "БОЛЬНИЦЫ" << 5 << 14;
    QTest::newRow("clinics") << "ПОЛИКЛИНИКИ" << 5 << 12;
    QTest::newRow("museums") << "МУЗЕИ" << 3 << 10;
    QTest::newRow("theatres") << "ТЕАТРЫ" << 2 << 8;
    QTest::newRow("churches") << "РЕЛИГИОЗНЫЕ ОРГАНИЗАЦИИ" << 2 << 8;
    QTest::newRow("appraisers") << "ОЦЕНКА ИМУЩЕСТВА" << 1 << 8;
    QTest::newRow("solariums") << "СОЛЯРИИ" << 1 << 8;
    QTest::newRow("medical equipment") << "МЕДИЦИНСКАЯ ТЕХНИКА" << 2 << 15;
}

// Builds the directory again for each row and counts the firms of one rubric.
void TestMakedata::proportionsOfACity() {
    QFETCH(QString, rubric);
    QFETCH(int, least);
    QFETCH(int, most);
    const Fixture f(cityDirectory());
    QVERIFY2(f.isValid(), qPrintable(f.error()));
    Db db(f);
    Query q(db.conn);
    // Firms are counted, not addresses: a chain of clinics with five branches adds 1.
    q.setSql(QStringLiteral("SELECT COUNT(DISTINCT ADDRESS.FIRM_ID) AS N FROM ADDRESS "
                            "JOIN ADDRESS_ACTIVITY ON ADDRESS_ACTIVITY.ADDRESS_ID = ADDRESS.ID "
                            "JOIN ACTIVITY ON ACTIVITY.ID = ADDRESS_ACTIVITY.ACTIVITY_ID WHERE ACTIVITY.NAME = :R"));
    q.setParam(QStringLiteral("R"), rubric);
    q.run();
    const int n = int(q.integer(u"N"));
    QVERIFY2(n >= least && n <= most, qPrintable(QString::number(n)));
}

// Small trades must stay small: at most three such addresses per firm and two phones at each. Over
// the whole directory a firm may be in two towns at most, and some firms have to be chains.
void TestMakedata::chainsAndLinesOfATrade() {
    const Fixture f(cityDirectory());
    QVERIFY2(f.isValid(), qPrintable(f.error()));
    const FirmRubrics all = firmRubrics(f);
    // Shops of most trades are one or a few, with a line or two.
    const QSet<QString> small{"КАНЦЕЛЯРСКИЕ ТОВАРЫ", "МЕБЕЛЬ", "ОБУВЬ", "ПИЦЦЕРИИ", "ЦВЕТЫ", "КНИГИ"};
    Db db(f);
    Query q(db.conn);
    q.setSql(QStringLiteral("SELECT ADDRESS.FIRM_ID AS F, ADDRESS.ID AS A, COUNT(Phone.NAME) AS N FROM ADDRESS "
                            "LEFT JOIN Phone ON Phone.ADDRESS_ID = ADDRESS.ID GROUP BY ADDRESS.ID"));
    q.run();
    QHash<qint64, int> addressesOf;
    int checked = 0;
    for (q.first(); !q.eof(); q.next()) {
        const qint64 firm = q.integer(u"F");
        const QSet<QString> rubrics = all.byFirm.value(firm).value(q.integer(u"A"));
        // True only if the address has rubrics and every one of them is in the small list. An
        // address with furniture and something outside the list is left out, because the other
        // trade may allow more.
        if (!(rubrics & small).isEmpty() && (rubrics & small).size() == rubrics.size()) {
            ++checked;
            ++addressesOf[firm];
            // COUNT(Phone.NAME) is 0 for an address without phones, so none is fine here.
            QVERIFY2(q.integer(u"N") <= 2, qPrintable(all.names.value(firm)));
        }
    }
    QVERIFY(checked > 20);
    for (auto it = addressesOf.cbegin(); it != addressesOf.cend(); ++it)
        QVERIFY2(it.value() <= 3, qPrintable(all.names.value(it.key())));
    // Chains too keep to the city and one town at the most.
    q.setSql(QStringLiteral("SELECT FIRM_ID AS F, COUNT(*) AS N, COUNT(DISTINCT CITY_ID) AS TOWNS FROM ADDRESS "
                            "GROUP BY FIRM_ID"));
    q.run();
    int chains = 0;
    for (q.first(); !q.eof(); q.next()) {
        // Four addresses or more make a chain here, one above what the small trades are allowed.
        chains += q.integer(u"N") >= 4;
        QVERIFY2(q.integer(u"TOWNS") <= 2, qPrintable(all.names.value(q.integer(u"F"))));
    }
    QVERIFY(chains >= 5);
}

// Takes the numbers and names printed on the two reference pages and looks for them in the
// database, so that the pages cannot show firms the directory does not have.
void TestMakedata::referencePagesFromTheDirectory() {
    const Fixture f(cityDirectory());
    QVERIFY2(f.isValid(), qPrintable(f.error()));
    Db db(f);
    Query phone(db.conn);
    phone.setSql(QStringLiteral("SELECT COUNT(*) AS N FROM Phone WHERE NAME = :P"));
    // Looser than the pattern for phones in directoryContent: it only has to find numbers in
    // running text, and the lookup then decides whether they are real ones.
    const QRegularExpression number(QStringLiteral("\\(\\d{4,5}\\) [\\d-]+|8-9\\d\\d-[\\d-]+"));
    for (const char* page : {"Html/Slujbi/Spravka.html", "Html/Slujbi/Gosorgany.html"}) {
        QFile file(f.file(QString::fromLatin1(page)));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        int found = 0;
        for (const auto& m : number.globalMatch(text)) {
            phone.setParam(QStringLiteral("P"), m.captured(0));
            phone.run();
            // Exactly one row: the number exists and belongs to a single place, so the page does
            // not show a line shared by chance.
            QVERIFY2(phone.integer(u"N") == 1, qPrintable(m.captured(0)));
            ++found;
        }
        QVERIFY2(found >= 5, page);
    }
    // The administration on the page is the database's, with its address.
    const QString admin = f.value(QStringLiteral("SELECT FULL_NAME FROM FIRM_FULL_NAME JOIN FIRM ON FIRM.ID = FIRM_ID "
                                                 "WHERE FIRM.NAME = 'АДМИНИСТРАЦИЯ Г. ВЕСТГРАДА'"));
    // The full name is pinned to its text first; an empty result would otherwise be contained in
    // any page and make the next check worthless.
    QCOMPARE(admin, QStringLiteral("Администрация города Вестграда"));
    QFile state(f.file(QStringLiteral("Html/Slujbi/Gosorgany.html")));
    QVERIFY(state.open(QIODevice::ReadOnly));
    QVERIFY(QString::fromUtf8(state.readAll()).contains(admin));
    // The services page lists firms as the town calls them, in one kind of quotes.
    QFile services(f.file(QStringLiteral("Html/Slujbi/Spravka.html")));
    QVERIFY(services.open(QIODevice::ReadOnly));
    const QString listed = QString::fromUtf8(services.readAll());
    for (const char* never : {"&quot;", "Общество с ограниченной", "акционерное общество", "Муниципальное учреждение"})
        QVERIFY2(!listed.contains(QString::fromUtf8(never)), never);
    QVERIFY(listed.contains(QRegularExpression(QStringLiteral("ТАКСИ «[^»]+»"))));
    // The part without '<' keeps the match inside one element of the page. "АПТЕ" covers both the
    // single pharmacy and the chain.
    QVERIFY(listed.contains(QRegularExpression(QStringLiteral("АПТЕ[^<]* «[^»]+»"))));
}

// Each firm's page must show its first phone, and for a firm with one address the street as well.
void TestMakedata::firmPagesSayWhereAndHow() {
    const Fixture f(cityDirectory());
    QVERIFY2(f.isValid(), qPrintable(f.error()));
    Db db(f);
    Query q(db.conn);
    q.setSql(QStringLiteral(
        "SELECT HTML_PATH, (SELECT COUNT(*) FROM ADDRESS WHERE FIRM_ID = FIRM.ID) AS N, "
        "(SELECT STREET.NAME FROM ADDRESS JOIN STREET ON STREET.ID = ADDRESS.STREET_ID WHERE FIRM_ID = FIRM.ID "
        " ORDER BY ADDRESS.ID LIMIT 1) AS STREET_NAME, "
        "(SELECT Phone.NAME FROM ADDRESS JOIN Phone ON Phone.ADDRESS_ID = ADDRESS.ID WHERE FIRM_ID = FIRM.ID "
        " ORDER BY ADDRESS.ID, Phone.rowid LIMIT 1) AS PHONE FROM FIRM WHERE HTML_PATH IS NOT NULL AND HTML_PATH <> ''"));
    // First address and first phone are chosen by ID and rowid, the order in which the rows were
    // entered; the page has to follow the same order.
    q.run();
    QVERIFY(q.rowCount() >= 20);
    int single = 0;
    for (q.first(); !q.eof(); q.next()) {
        QFile file(f.file(QStringLiteral("Html/") + q.text(u"HTML_PATH", 50)));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        // The way to the firm and its phone, not only the town; the firm's name in «».
        QVERIFY2(text.contains(QStringLiteral("Телефон для справок: ") + q.text(u"PHONE", 50)), qPrintable(file.fileName()));
        QVERIFY2(!text.contains(QStringLiteral("&quot;")), qPrintable(file.fileName()));
        // The street is only asked for when there is one address, where it is clear which one the
        // page must give.
        if (q.integer(u"N") == 1) {
            ++single;
            // The page is HTML, so the street is escaped the same way before it is searched for.
            QVERIFY2(text.contains(QStringLiteral("по адресу: ") + q.text(u"STREET_NAME", 100).toHtmlEscaped()),
                     qPrintable(file.fileName()));
        }
    }
    QVERIFY(single > 0);
}

// Generates the same options twice and a third time with the next seed: the first two must agree
// byte for byte, the third must not. Anything taken from the clock, from addresses in memory or
// from the order of a hash would show here.
void TestMakedata::deterministicForASeed() {
    md::Options o;
    o.firms = 120;
    o.buildings = 400;
    o.bannerRows = 46;
    o.mainBanners = 10;
    QTemporaryDir a, b, c;
    const md::Summary sa = md::generate(a.path(), o);
    md::generate(b.path(), o);
    o.seed += 1;
    md::generate(c.path(), o);
    // A choice from each kind of output: both databases, shape and attribute files, the road layer
    // in its other format, and a picture.
    for (const char* file : {"Data.dat", "User.dat", "Map/buildings.dat", "Map/buildings.dbf",
                             "Map/Roads.dat", "Map/Roads.mid", "Map/Street_Names.dbf", "Banners/1.jpg"}) {
        const QString name = QString::fromLatin1(file);
        // digest() is empty for a file that cannot be read, and two empty ones would be equal, so
        // this comes before the comparison.
        QVERIFY2(!digest(a.filePath(name)).isEmpty(), file);
        QVERIFY2(digest(a.filePath(name)) == digest(b.filePath(name)), file);
    }
    // Shows that the seed reaches the content, without which equal files would prove nothing.
    QVERIFY(digest(a.filePath(QStringLiteral("Data.dat"))) != digest(c.filePath(QStringLiteral("Data.dat"))));
    QCOMPARE(sa.firms, 120);
    QCOMPARE(sa.bannerRows, 46);
}

// Two matters in one folder: an engine file already there is left alone, and options without
// meaning are refused with an exception.
void TestMakedata::engineKeptAndBadOptionsRefused() {
    QTemporaryDir dir;
    QFile engine(dir.filePath(QStringLiteral("Data.dll")));
    QVERIFY(engine.open(QIODevice::WriteOnly));
    engine.write("an engine of its own");
    // Closed so that its content is on disk before the generator meets the file.
    engine.close();
    md::Options o = Fixture::smallOptions();
    o.firms = 30;
    md::generate(dir.path(), o);
    QVERIFY(!QFileInfo(engine.fileName()).isSymLink());
    // The text written above has 20 characters; a copied engine would have another size, and a
    // link was ruled out just before.
    QCOMPARE(QFileInfo(engine.fileName()).size(), qint64(20));

    for (int firms : {0, -5}) {
        o.firms = firms;
        QVERIFY_THROWS_EXCEPTION(md::GenerateError, md::generate(dir.path(), o));
    }
    // The number of firms is made valid again, so that the empty date is the only thing left to
    // refuse.
    o.firms = 30;
    o.updateDate = QDate();
    QVERIFY_THROWS_EXCEPTION(md::GenerateError, md::generate(dir.path(), o));
}

// Changes one fixture in its databases and its files and checks that the other does not notice, so
// tests may alter what they are given.
void TestMakedata::fixtureCopiesAreIndependent() {
    const Fixture a, b;
    QVERIFY(a.isValid() && b.isValid());
    QVERIFY(a.path() != b.path());
    QVERIFY(QFileInfo(b.engineFile()).isSymLink());
    a.exec(QStringLiteral("INSERT INTO CITY (ID, NAME) VALUES (99, 'Новый')"));
    a.exec(QStringLiteral("INSERT INTO Favore_Tab (ID, NAME) VALUES (5, 'Работа')"), Fixture::Db::User);
    QCOMPARE(a.value(QStringLiteral("SELECT NAME FROM CITY WHERE ID = 99")), QStringLiteral("Новый"));
    // Two folders of favourites: the one every installation starts with and the one added above.
    // value() returns text, hence the quotes.
    QCOMPARE(a.value(QStringLiteral("SELECT COUNT(*) FROM Favore_Tab"), Fixture::Db::User), QStringLiteral("2"));
    // The second fixture must not have the new city, which it would if both shared one database
    // file.
    QCOMPARE(b.value(QStringLiteral("SELECT COUNT(*) FROM CITY WHERE ID = 99")), QStringLiteral("0"));
    // The picture is removed from one copy and has to remain in the other.
    QVERIFY(a.remove(QStringLiteral("Banners/1.jpg")));
    QVERIFY(!QFileInfo::exists(a.file(QStringLiteral("Banners/1.jpg"))));
    QVERIFY(QFileInfo::exists(b.file(QStringLiteral("Banners/1.jpg"))));
    // A failed statement must raise an exception rather than return quietly, or mistakes in the
    // set-up of a test would go unseen.
    QVERIFY_THROWS_EXCEPTION(DbError, a.exec(QStringLiteral("SELECT * FROM NO_SUCH_TABLE")));
}

// The pixmaps and font measures used here need a GUI application object, which the main without a
// GUI would not create.
QTEST_MAIN(TestMakedata)
#include "test_makedata.moc"
