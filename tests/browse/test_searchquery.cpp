/*
 * Checks the search statement as text: nothing here runs the SQL, the built string and its bound
 * values are compared with literal expectations. Qt Test pairs each slot with the one of the same
 * name ending in _data and runs it once per row of that table, handing the columns over by name.
 * The house and phone tables test the splitting and the pattern building on their own, while the
 * statement rows show the same results inside a complete query.
 */
#include "browse/searchquery.h"

#include <QtTest>

using vg::browse::SearchCriteria;
// Needed for a SearchCriteria to be a column type in addColumn and QFETCH. The macro must stand
// outside any namespace, hence the full name.
Q_DECLARE_METATYPE(vg::browse::SearchCriteria)

namespace {

using Params = QList<QPair<QString, QString>>;

// The left join keeps firms that have no address, and DISTINCT folds a firm with several addresses
// into one row. The trailing blank lets a join or WHERE follow directly.
const QString kBase = QStringLiteral(
    "SELECT DISTINCT (FIRM.ID),FIRM.NAME, FIRM.HTML_BOOL FROM FIRM LEFT OUTER JOIN ADDRESS ON "
    "(FIRM.ID = ADDRESS.FIRM_ID) ");
// Conditions already end in a blank, so the expected text has two before ORDER BY. The comparison
// is exact, so spacing counts.
const QString kOrder = QStringLiteral(" ORDER BY FIRM.NAME ASC");

SearchCriteria named(const QString& name, bool anywhere) {
    SearchCriteria c;
    c.name = name;
    c.nameAnywhere = anywhere;
    return c;
}

} // namespace

// The statement the search dialog builds, piece by piece, for each kind of criterion.
class TestSearchQuery : public QObject {
    Q_OBJECT
private slots:
    void statement_data();
    void statement();
    void house_data();
    void house();
    void phone_data();
    void phone();
    void filledCriteria();
};

void TestSearchQuery::statement_data() {
    QTest::addColumn<SearchCriteria>("criteria");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<Params>("params");

    // Without a name the WHERE starts with (FIRM.ID <> 0), so that every other condition can be
    // appended with AND. IDs are written into the SQL as numbers and typed text is bound, which
    // leaves the parameter list empty here.
    SearchCriteria rubric;
    rubric.rubricId = 4;
    QTest::newRow("rubric alone")
        << rubric
        << kBase + "INNER JOIN ADDRESS_ACTIVITY ON (Address.ID=ADDRESS_ACTIVITY.address_id) INNER JOIN "
                   "ACTIVITY ON (ADDRESS_ACTIVITY.activity_id=ACTIVITY.id) WHERE (FIRM.ID <> 0) "
                   "AND (ACTIVITY.id = 4) " + kOrder
        << Params{};

    // The name is trimmed and put in upper case before the % is added. NOTE is joined even though
    // only the firm name is compared.
    QTest::newRow("name, first letters")
        << named(QStringLiteral("  кофе "), false)
        << kBase + "LEFT OUTER JOIN NOTE ON (FIRM.NOTE_ID=NOTE.ID) WHERE (FIRM.NAME LIKE :FIRM_NAME) " + kOrder
        << Params{{"FIRM_NAME", "КОФЕ%"}};

    // AND binds tighter than OR, so the street condition is repeated after each alternative.
    // Written once, it would let a match in the note bring in firms from any street.
    SearchCriteria nameStreet = named(QStringLiteral("КОФЕ"), true);
    nameStreet.streetId = 17;
    QTest::newRow("name anywhere with a street: the street holds for both alternatives")
        << nameStreet
        << kBase + "LEFT OUTER JOIN NOTE ON (FIRM.NOTE_ID=NOTE.ID) LEFT OUTER JOIN Street ON "
                   "(Address.Street_ID=Street.id) WHERE (FIRM.NAME LIKE :FIRM_NAME) AND (Street.id = 17) "
                   "OR (NOTE.NAME LIKE :FIRM_NOTE) AND (Street.id = 17) " + kOrder
        << Params{{"FIRM_NAME", "%КОФЕ%"}, {"FIRM_NOTE", "%КОФЕ%"}};

    SearchCriteria streetOfTown;
    streetOfTown.streetId = 2;
    streetOfTown.streetCityId = 6;
    QTest::newRow("street entry of a town: the town is an address condition too")
        << streetOfTown
        << kBase + "LEFT OUTER JOIN Street ON (Address.Street_ID=Street.id) WHERE (FIRM.ID <> 0) "
                   "AND (Street.id = 2) AND (Address.CITY_ID = 6) " + kOrder
        << Params{};

    // Unlike the name, the letter is bound in lower case. It is compared with LIKE but gets no %
    // of its own, so 12А does not find 12АБ.
    SearchCriteria house;
    house.house = QStringLiteral(" 12А ");
    QTest::newRow("house number and letter")
        << house
        << kBase + "WHERE (FIRM.ID <> 0) AND (Address.BUILDING_NUMBER = :BUILDING_NUMBER) "
                   "AND (Address.BUILDING_CHAR LIKE :BUILDING_CHAR ESCAPE '\\') " + kOrder
        << Params{{"BUILDING_NUMBER", "12"}, {"BUILDING_CHAR", "а"}};

    SearchCriteria letterOnly;
    letterOnly.house = QStringLiteral("А12");
    QTest::newRow("house letter only")
        << letterOnly
        << kBase + "WHERE (FIRM.ID <> 0) AND (Address.BUILDING_CHAR LIKE :BUILDING_CHAR ESCAPE '\\') " + kOrder
        << Params{{"BUILDING_CHAR", "а12"}};

    SearchCriteria wildcards;
    wildcards.house = QStringLiteral("5_%\\");
    wildcards.office = QStringLiteral(" 1%Б ");
    QTest::newRow("wildcards of house and office match themselves")
        << wildcards
        << kBase + "WHERE (FIRM.ID <> 0) AND (Address.BUILDING_NUMBER = :BUILDING_NUMBER) "
                   "AND (Address.BUILDING_CHAR LIKE :BUILDING_CHAR ESCAPE '\\') "
                   "AND (Address.Office LIKE :OFFICE ESCAPE '\\') " + kOrder
        << Params{{"BUILDING_NUMBER", "5"}, {"BUILDING_CHAR", "\\_\\%\\\\"}, {"OFFICE", "1\\%б"}};

    SearchCriteria phone;
    phone.phone = QStringLiteral("12'34");
    phone.phoneAnywhere = false;
    QTest::newRow("phone, a quote stays in the bound value")
        << phone
        << kBase + "LEFT OUTER JOIN Phone ON (Address.ID=Phone.address_id) WHERE (FIRM.ID <> 0) "
                   "AND (Phone.name like :PHONE) " + kOrder
        << Params{{"PHONE", "%) 12'34%"}};

    // phoneAnywhere keeps its default here, which gives %8-924% and not 8-924%.
    SearchCriteria all = named(QStringLiteral("АЛЬ"), true);
    all.phone = QStringLiteral("8-924");
    all.streetId = 1;
    all.streetCityId = 1;
    all.house = QStringLiteral("12А");
    all.office = QStringLiteral("5");
    all.rubricId = 0; // a rubric whose ID is 0 is still a chosen rubric
    // Used twice below, once for the name and once for the note alternative.
    const QString conds = QStringLiteral(
        "AND (Street.id = 1) AND (Address.CITY_ID = 1) AND (Address.BUILDING_NUMBER = :BUILDING_NUMBER) "
        "AND (Address.BUILDING_CHAR LIKE :BUILDING_CHAR ESCAPE '\\') "
        "AND (Address.Office LIKE :OFFICE ESCAPE '\\') AND (Phone.name like :PHONE) "
        "AND (ACTIVITY.id = 0) ");
    // Name and note are bound last although :FIRM_NAME comes first in the text. A placeholder that
    // occurs twice in the SQL is listed once.
    QTest::newRow("every criterion, pieces in their order")
        << all
        << kBase + "LEFT OUTER JOIN NOTE ON (FIRM.NOTE_ID=NOTE.ID) LEFT OUTER JOIN Street ON "
                   "(Address.Street_ID=Street.id) LEFT OUTER JOIN Phone ON (Address.ID=Phone.address_id) "
                   "INNER JOIN ADDRESS_ACTIVITY ON (Address.ID=ADDRESS_ACTIVITY.address_id) INNER JOIN "
                   "ACTIVITY ON (ADDRESS_ACTIVITY.activity_id=ACTIVITY.id) "
                   "WHERE (FIRM.NAME LIKE :FIRM_NAME) " + conds + "OR (NOTE.NAME LIKE :FIRM_NOTE) " +
               conds + kOrder
        << Params{{"BUILDING_NUMBER", "12"}, {"BUILDING_CHAR", "а"}, {"OFFICE", "5"},
                  {"PHONE", "%8-924%"}, {"FIRM_NAME", "%АЛЬ%"}, {"FIRM_NOTE", "%АЛЬ%"}};
}

void TestSearchQuery::statement() {
    QFETCH(SearchCriteria, criteria);
    QFETCH(QString, sql);
    QFETCH(Params, params);
    const vg::browse::SearchStatement s = vg::browse::buildSearchStatement(criteria);
    QCOMPARE(s.sql, sql);
    Params got;
    for (const auto& [name, value] : s.params)
        got.append({name, value});
    // Lists compare element by element, so the order of binding is checked along with names and
    // values.
    QCOMPARE(got, params);
}

void TestSearchQuery::house_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("letter");
    QTest::newRow("number and letter") << "12А" << "12" << "а";
    QTest::newRow("number and suffix") << "12/1" << "12" << "/1";
    QTest::newRow("letter first: all of it is the letter part") << "А12" << "" << "а12";
    QTest::newRow("number only") << "7" << "7" << "";
    QTest::newRow("digits after a letter stay in the letter part") << "3К2" << "3" << "к2";
    // QChar::isDigit accepts these characters, so a split relying on it would return them as the
    // number. Only 0 to 9 count.
    QTest::newRow("non-decimal digits are not a number") << "١٢" << "" << "١٢";
}

void TestSearchQuery::house() {
    QFETCH(QString, text);
    QFETCH(QString, number);
    QFETCH(QString, letter);
    const vg::browse::HouseParts parts = vg::browse::splitHouse(text);
    QCOMPARE(parts.number, number);
    QCOMPARE(parts.letter, letter);
}

// When not searching anywhere, a hyphen as second character anchors the pattern at the start of
// the stored phone: 8-924-5 becomes 8-924-5%. Other text is looked for after a closing bracket and
// a blank, so 23-45 becomes %) 23-45%.
void TestSearchQuery::phone_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("anywhere");
    QTest::addColumn<QString>("pattern");
    QTest::newRow("anywhere") << " 34-56 " << true << "%34-56%";
    QTest::newRow("first digits, mobile") << "8-924-5" << false << "8-924-5%";
    QTest::newRow("first digits, local") << "23-45" << false << "%) 23-45%";
    QTest::newRow("one character has no second") << "8" << false << "%) 8%";
    // The second character of the box text, not of the trimmed text, decides.
    QTest::newRow("leading blank") << " 8-924" << false << "%) 8-924%";
    // House and office text is escaped, phone text is not: _ and % typed here still act as
    // wildcards.
    QTest::newRow("wildcards keep their meaning") << "1_-%5" << true << "%1_-%5%";
}

void TestSearchQuery::phone() {
    QFETCH(QString, text);
    QFETCH(bool, anywhere);
    QFETCH(QString, pattern);
    QCOMPARE(vg::browse::phonePattern(text, anywhere), pattern);
}

// Text made only of blanks or tabs counts as no criterion.
void TestSearchQuery::filledCriteria() {
    SearchCriteria c;
    c.name = QStringLiteral("   ");
    c.phone = QStringLiteral(" ");
    c.house = QStringLiteral("  ");
    c.office = QStringLiteral("\t");
    QVERIFY(c.isEmpty());
    // An ID counts as chosen once it is set, even to 0, so emptiness cannot be tested by comparing
    // with zero.
    c.streetId = 0;
    QVERIFY(!c.isEmpty());
}

#include "test_searchquery.moc"
// The class has no header, so other sources get the test through this function. The object has no
// parent and is the caller's to delete.
QObject* newTestSearchQuery() { return new TestSearchQuery; }
