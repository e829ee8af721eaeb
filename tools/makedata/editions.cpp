/*
 * Ages a finished directory database month by month inside one transaction. advanceEdition opens
 * the file and runs advanceOneMonth for each edition from 2 up. That step shuffles the firm IDs
 * and deletes a first slice, then alters the next one, then adds firms modelled on the ones that
 * are left, and last updates the banners and the edition date. The helpers issue their SQL through
 * the one connection and draw random values from the month's generator, so the order of the calls
 * decides the content.
 */
#include "editions.h"

#include "error.h"
#include "rng.h"

#include "data/connection.h"
#include "data/cp1251.h"
#include "data/dberror.h"
#include "data/statement.h"

#include <QStringList>
#include <vector>

namespace vg::makedata {
namespace {

using data::Statement;

std::vector<qint64> column(data::Connection& c, const QByteArray& sql) {
    std::vector<qint64> out;
    Statement s(c, sql);
    while (s.step())
        out.push_back(s.integer(0));
    return out;
}

// Binds the key to ?1 and returns the first column of the first row, or 0 when there is no row;
// callers take 0 to mean nothing was found.
qint64 single(data::Connection& c, const QByteArray& sql, qint64 key) {
    Statement s(c, sql);
    s.bindInteger(1, key);
    return s.step() ? s.integer(0) : 0;
}

// The keys fill ?1, ?2 and so on in list order, so each call's list must follow the numbering in
// its SQL.
void run(data::Connection& c, const QByteArray& sql, std::initializer_list<qint64> keys) {
    Statement s(c, sql);
    int i = 0;
    for (const qint64 k : keys)
        s.bindInteger(++i, k);
    while (s.step()) {
    }
}

QByteArray phoneNumber(Rng& rng) {
    return QStringLiteral("(4212) %1-%2-%3")
        .arg(rng.range(20, 79))
        .arg(rng.range(10, 99))
        .arg(rng.range(10, 99))
        .toLatin1();
}

// The order matters: renamed() moves a firm to the next form in this list, and the last wraps
// round to the first.
const QStringList& legalForms() {
    static const QStringList forms = {QStringLiteral("ООО"), QStringLiteral("АО"), QStringLiteral("ЗАО"),
                                      QStringLiteral("ПАО")};
    return forms;
}

// A firm that changed its form of ownership, or opened a branch under its name.
QString renamed(const QString& name) {
    // ООО "КЕДР" becomes АО "КЕДР", and a ПАО becomes an ООО. Without a space the index is -1 and
    // left() returns the whole name, so the test for space > 0 is what keeps a one-word name out
    // of the first branch.
    const int space = name.indexOf(u' ');
    const int form = legalForms().indexOf(name.left(space));
    if (space > 0 && form >= 0)
        return legalForms()[(form + 1) % legalForms().size()] + name.mid(space);
    return name + QStringLiteral(", ФИЛИАЛ");
}

// There are 13 × 10 = 130 possible names and no check against those in use, so two firms may share
// one; the ID tells them apart.
QString newFirmName(Rng& rng) {
    static const char16_t* const first[] = {u"АМУР", u"ВОСТОК", u"ГАРАНТ", u"ДАЛЬ", u"ЗАРЯ", u"КЕДР", u"МАЯК",
                                            u"ОКЕАН", u"РАССВЕТ", u"СОЮЗ", u"ТАЙГА", u"УССУРИ", u"СИРИУС"};
    static const char16_t* const second[] = {u"ЛЕС", u"СТРОЙ", u"МЕД", u"АВТО", u"СЕРВИС", u"ТРАНС",
                                             u"КОМ", u"ТОРГ", u"ПЛАСТ", u"ЭНЕРГО"};
    return QStringLiteral("ООО \"%1%2\"")
        .arg(QString::fromUtf16(rng.pick(first)), QString::fromUtf16(rng.pick(second)));
}

void changePhone(data::Connection& c, Rng& rng, qint64 firm) {
    const qint64 phone = single(c,
                                "SELECT Phone.rowid FROM Phone JOIN ADDRESS ON ADDRESS.ID = Phone.ADDRESS_ID "
                                "WHERE ADDRESS.FIRM_ID = ?1 ORDER BY Phone.rowid LIMIT 1",
                                firm);
    // A firm without a phone is left as it is, and no random numbers are drawn for it.
    if (!phone)
        return;
    Statement s(c, "UPDATE Phone SET NAME = ?1 WHERE rowid = ?2");
    s.bindText(1, phoneNumber(rng));
    s.bindInteger(2, phone);
    s.step();
}

void changeName(data::Connection& c, qint64 firm) {
    Statement get(c, "SELECT NAME FROM FIRM WHERE ID = ?1");
    get.bindInteger(1, firm);
    if (!get.step())
        return;
    // Names are stored as CP1251 bytes: they are decoded so that renamed() works on characters,
    // then encoded again for the row.
    const QByteArray name = data::toCp1251(renamed(data::fromCp1251(get.bytes(0))));
    Statement s(c, "UPDATE FIRM SET NAME = ?1 WHERE ID = ?2");
    s.bindText(1, name);
    s.bindInteger(2, firm);
    s.step();
}

// The firm moved to the house of another address, so the map still finds it.
void changeAddress(data::Connection& c, qint64 firm, qint64 otherAddress) {
    const qint64 address = single(c, "SELECT MIN(ID) FROM ADDRESS WHERE FIRM_ID = ?1", firm);
    if (!address || address == otherAddress)
        return;
    // Only the house is copied. The row keeps its ID, so the phones and rubrics that refer to it
    // stay attached, and its office and note do not change.
    run(c,
        "UPDATE ADDRESS SET (STREET_ID, BUILDING_NUMBER, BUILDING_CHAR, CITY_ID) = "
        "(SELECT STREET_ID, BUILDING_NUMBER, BUILDING_CHAR, CITY_ID FROM ADDRESS WHERE ID = ?2) "
        "WHERE ID = ?1",
        {address, otherAddress});
}

// The order is binding: phones, rubrics and banners are found through the firm's ADDRESS rows, so
// those rows must outlive them. With ADDRESS emptied first, the subqueries would match nothing and
// leave orphans.
void deleteFirm(data::Connection& c, qint64 firm) {
    const char* const byAddress[] = {"DELETE FROM Phone WHERE ADDRESS_ID IN (SELECT ID FROM ADDRESS WHERE FIRM_ID = ?1)",
                                     "DELETE FROM ADDRESS_ACTIVITY WHERE ADDRESS_ID IN (SELECT ID FROM ADDRESS WHERE FIRM_ID = ?1)",
                                     "DELETE FROM Banners_Tab WHERE ADDRESS_ID IN (SELECT ID FROM ADDRESS WHERE FIRM_ID = ?1)",
                                     "DELETE FROM ADDRESS WHERE FIRM_ID = ?1",
                                     "DELETE FROM FIRM_FULL_NAME WHERE FIRM_ID = ?1",
                                     "DELETE FROM EMAIL WHERE FIRM_ID = ?1",
                                     "DELETE FROM WWW WHERE FIRM_ID = ?1",
                                     "DELETE FROM FIRM WHERE ID = ?1"};
    for (const char* sql : byAddress)
        run(c, sql, {firm});
}

// A new firm in the house of an existing one, under the same rubrics.
void addFirm(data::Connection& c, Rng& rng, qint64 id, qint64 addressId, qint64 templateFirm) {
    const qint64 templateAddress = single(c, "SELECT MIN(ID) FROM ADDRESS WHERE FIRM_ID = ?1", templateFirm);
    // A template without an address gives no new firm; the caller has already advanced both IDs,
    // which leaves a gap in the numbering.
    if (!templateAddress)
        return;
    Statement firm(c, "INSERT INTO FIRM (ID, NAME, HTML_BOOL, HTML_PATH, PRIVATE_ID, NOTE_ID, NOTE) "
                      "SELECT ?1, ?2, 'False', '', PRIVATE_ID, NOTE_ID, '' FROM FIRM WHERE ID = ?3");
    firm.bindInteger(1, id);
    firm.bindText(2, data::toCp1251(newFirmName(rng)));
    firm.bindInteger(3, templateFirm);
    firm.step();
    run(c,
        "INSERT INTO ADDRESS (ID, FIRM_ID, STREET_ID, BUILDING_NUMBER, BUILDING_CHAR, OFFICE, NOTE, CITY_ID) "
        "SELECT ?1, ?2, STREET_ID, BUILDING_NUMBER, BUILDING_CHAR, '', '', CITY_ID FROM ADDRESS WHERE ID = ?3",
        {addressId, id, templateAddress});
    Statement phone(c, "INSERT INTO Phone (ADDRESS_ID, NAME, NOTE_ID) VALUES (?1, ?2, 0)");
    phone.bindInteger(1, addressId);
    phone.bindText(2, phoneNumber(rng));
    phone.step();
    // Reading in rowid order gives the new address its rubrics in the template's order. The banner
    // flag starts as 'False' because no banner row is made for this address.
    run(c,
        "INSERT INTO ADDRESS_ACTIVITY (ADDRESS_ID, ACTIVITY_ID, BANNER_BOOL) "
        "SELECT ?1, ACTIVITY_ID, 'False' FROM ADDRESS_ACTIVITY WHERE ADDRESS_ID = ?2 ORDER BY rowid",
        {addressId, templateAddress});
}

void advanceOneMonth(data::Connection& c, Rng rng, int edition) {
    // ORDER BY gives the shuffle a fixed starting order, which the same seed needs to give the
    // same result.
    std::vector<qint64> firms = column(c, "SELECT ID FROM FIRM ORDER BY ID");
    const std::vector<qint64> addresses = column(c, "SELECT ID FROM ADDRESS ORDER BY ID");
    if (firms.size() < 4 || addresses.empty())
        throw GenerateError(QStringLiteral("the directory is too small for an edition"));
    const std::size_t n = firms.size();
    // For 1000 firms this gives 5 deleted, 20 changed and 10 added. The lower bound of 1 makes
    // each kind of change happen in a small directory too.
    const std::size_t gone = std::max<std::size_t>(1, n / 200);
    const std::size_t changed = std::max<std::size_t>(1, n / 50);
    const std::size_t added = std::max<std::size_t>(1, n / 100);
    rng.shuffle(firms);
    for (std::size_t i = 0; i < gone; ++i)
        deleteFirm(c, firms[i]);
    // The slice starts where the deletions ended, so no deleted firm is altered and none is
    // altered twice. With 1000 firms it covers indices 5 to 24.
    for (std::size_t i = gone; i < gone + changed && i < n; ++i) {
        switch (i % 3) {
        case 0:
            changePhone(c, rng, firms[i]);
            break;
        case 1:
            changeName(c, firms[i]);
            break;
        default:
            changeAddress(c, firms[i], rng.pick(addresses));
        }
    }
    // The 1 bound here is the increment, not a key: the result is the first ID above the highest
    // one left after the deletions.
    qint64 nextFirm = single(c, "SELECT MAX(ID) + ?1 FROM FIRM", 1);
    qint64 nextAddress = single(c, "SELECT MAX(ID) + ?1 FROM ADDRESS", 1);
    for (std::size_t i = 0; i < added; ++i)
        addFirm(c, rng, nextFirm++, nextAddress++, firms[gone + std::size_t(rng.range(0, int(n - gone) - 1))]);

    // Five main banners show other pictures; the counters went on counting.
    const std::vector<qint64> mains = column(c, "SELECT ID FROM Banners_Main_Tab ORDER BY ID");
    // For edition 2 and ten banners, the first takes the third's picture, the second the fourth's,
    // and so on. The last banner in the list is not rewritten, though it can serve as a source.
    for (std::size_t i = 0; i + 1 < mains.size() && i < 5; ++i)
        run(c, "UPDATE Banners_Main_Tab SET Image = (SELECT Image FROM Banners_Main_Tab WHERE ID = ?2) WHERE ID = ?1",
            {mains[i], mains[(i + std::size_t(edition)) % mains.size()]});
    // A missing counter counts as 0. In edition 3 the row with rowid 10 gains 3 + 3 = 6 in
    // COUNTER, 1 in COUNTER1 and 1 in COUNTER2.
    run(c,
        "UPDATE Banners_Tab SET COUNTER = COALESCE(COUNTER, 0) + (rowid % 7) + ?1, "
        "COUNTER1 = COALESCE(COUNTER1, 0) + (rowid % 3), COUNTER2 = COALESCE(COUNTER2, 0) + 1",
        {edition});
    Statement date(c, "UPDATE SETTINGS SET \"Set\" = ?1 WHERE NAME = 'Base_Edition'");
    date.bindText(1, editionDate(edition).toString(QStringLiteral("dd.MM.yyyy")).toLatin1());
    date.step();
}

} // namespace

// Edition 3 gives 1 March 2008 and edition 13 gives 1 January 2009; numbers below 1 count as
// edition 1.
QDate editionDate(int edition) { return QDate(2008, 1, 1).addMonths(std::max(edition, 1) - 1); }

void advanceEdition(const QString& path, int edition, quint64 seed) {
    if (edition <= 1)
        return;
    try {
        data::Connection c(QStringLiteral("Edition"));
        c.setEngineFile(QStringLiteral(VG_SYSTEM_SQLITE));
        c.setDatabaseFile(path);
        // All months share one transaction, so an exception in any of them skips the COMMIT for
        // the whole run.
        Statement::exec(c, "BEGIN IMMEDIATE");
        // Each month forks its own stream from a fresh generator, keyed by k. What month 3 draws
        // therefore does not depend on whether edition 3 or edition 10 was asked for.
        for (int k = 2; k <= edition; ++k)
            advanceOneMonth(c, Rng(seed).fork(0xED170000ULL + quint64(k)), k);
        Statement::exec(c, "COMMIT");
    } catch (const data::DbError& e) {
        // The number reported is the edition asked for, not the month that failed. The error for a
        // directory that is too small is not a DbError and passes through unchanged.
        throw GenerateError(QStringLiteral("edition %1: %2").arg(edition).arg(e.message()));
    }
}

} // namespace vg::makedata
