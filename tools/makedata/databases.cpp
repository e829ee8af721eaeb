/*
 * Fills two SQLite files, the directory database and the user database, from data already built in
 * memory. For the directory, one open file is passed through a chain of helpers that each prepare
 * an INSERT, rebind its one-based parameters for every record and insert. The rows refer to each
 * other by ids the input already carries or by position in a list, so nothing is read back while
 * writing. The schema has to run before the first helper, and the single commit comes after the
 * last.
 */
#include "databases.h"

#include "editions.h"

#include "schema.h"
#include "sqlitefile.h"

#include "data/streetlist.h"
#include "data/streetname.h"
#include "data/yesno.h"

namespace vg::makedata {
namespace {

using Statement = SqliteFile::Statement;

void writeFirms(SqliteFile& db, const Directory& d) {
    Statement firm(db, "INSERT INTO FIRM (ID, NAME, HTML_BOOL, HTML_PATH, PRIVATE_ID, NOTE_ID, "
                       "NOTE) VALUES (?,?,?,?,?,?,?)");
    Statement full(db, "INSERT INTO FIRM_FULL_NAME (FIRM_ID, FULL_NAME) VALUES (?,?)");
    for (const Firm& f : d.firms) {
        // HTML_BOOL is derived from the path here, so the flag and HTML_PATH cannot disagree.
        firm.bind(1, f.id)
            .bind(2, f.name)
            .bind(3, data::yesNoText(!f.htmlPath.isEmpty()))
            .bind(4, f.htmlPath)
            .bind(5, f.privateId)
            .bind(6, f.noteId)
            .bind(7, f.note)
            .insert();
        // A firm without a full name gets no row at all, so a reader has to expect the join to
        // come back empty.
        if (!f.fullName.isEmpty())
            full.bind(1, f.id).bind(2, f.fullName).insert();
    }
    Statement email(db, "INSERT INTO EMAIL (FIRM_ID, NAME) VALUES (?,?)");
    for (const FirmText& e : d.emails)
        email.bind(1, e.firmId).bind(2, e.name).insert();
    Statement www(db, "INSERT INTO WWW (FIRM_ID, NAME) VALUES (?,?)");
    for (const FirmText& w : d.webs)
        www.bind(1, w.firmId).bind(2, w.name).insert();
}

void writeAddresses(SqliteFile& db, const Directory& d) {
    Statement address(db, "INSERT INTO ADDRESS (ID, FIRM_ID, STREET_ID, BUILDING_NUMBER, "
                          "BUILDING_CHAR, OFFICE, NOTE, CITY_ID) VALUES (?,?,?,?,?,?,?,?)");
    // A street-only address keeps its number of 0, which is stored as 0 rather than NULL.
    for (const Address& a : d.addresses) {
        address.bind(1, a.id)
            .bind(2, a.firmId)
            .bind(3, a.streetId)
            .bind(4, a.number)
            .bind(5, a.letter)
            .bind(6, a.office)
            .bind(7, a.note)
            .bind(8, a.cityId)
            .insert();
    }
    // NOTE_ID is the one-based position of the remark in phoneNotes, the same numbering writeLists
    // gives Phone_Note.
    Statement phone(db, "INSERT INTO Phone (ADDRESS_ID, NAME, NOTE_ID) VALUES (?,?,?)");
    for (const Phone& p : d.phones)
        phone.bind(1, p.addressId).bind(2, p.name).bind(3, p.noteId).insert();
    Statement link(db, "INSERT INTO ADDRESS_ACTIVITY (ADDRESS_ID, ACTIVITY_ID, BANNER_BOOL) "
                       "VALUES (?,?,?)");
    for (const AddressRubric& r : d.addressRubrics)
        link.bind(1, r.addressId).bind(2, r.activityId).bind(3, data::yesNoText(r.banner)).insert();
}

void writeLists(SqliteFile& db, const Directory& d) {
    // The ID is the position in the list plus one, which is how the directory builder forms its
    // references: the first note is 1, and 0 matches no row. Reordering or filtering a list here
    // would silently point firms, phones and addresses at other texts.
    auto list = [&](const char* sql, const QStringList& names) {
        Statement s(db, sql);
        for (int i = 0; i < names.size(); ++i)
            s.bind(1, i + 1).bind(2, names[i]).insert();
    };
    list("INSERT INTO CITY (ID, NAME) VALUES (?,?)", d.cities);
    list("INSERT INTO Phone_Note (ID, NAME) VALUES (?,?)", d.phoneNotes);
    list("INSERT INTO NOTE (ID, NAME) VALUES (?,?)", d.notes);
    list("INSERT INTO PRIVATE (ID, NAME) VALUES (?,?)", d.privates);
    Statement street(db, "INSERT INTO STREET (ID, NAME) VALUES (?,?)");
    for (const Street& s : d.streets)
        street.bind(1, s.id).bind(2, s.name).insert();
    // A top rubric has PARENT_ID 0; a child of the rubric at index 4 has PARENT_ID 5.
    Statement rubric(db, "INSERT INTO ACTIVITY (ID, NAME, PARENT_ID) VALUES (?,?,?)");
    for (const Rubric& r : d.rubrics)
        rubric.bind(1, r.id).bind(2, r.name).bind(3, r.parentId).insert();
}

void writeBanners(SqliteFile& db, const Directory& d, const std::vector<MainBanner>& mains) {
    Statement banner(db, "INSERT INTO Banners_Tab (BANNER_NAME, ADDRESS_ID, ACTIVITY_ID, "
                         "BANNER_PRIORITY, COUNTER, COUNTER1, COUNTER2) VALUES (?,?,?,?,0,0,0)");
    for (const BannerRow& b : d.banners)
        banner.bind(1, b.name).bind(2, b.addressId).bind(3, b.activityId).bind(4, b.priority).insert();
    // The picture goes in through bindBlob, as raw bytes rather than text.
    Statement main(db, "INSERT INTO Banners_Main_Tab (ID, Image, Last) VALUES (?,?,?)");
    for (const MainBanner& m : mains)
        main.bind(1, m.id).bindBlob(2, m.jpeg).bind(3, data::yesNoText(m.last)).insert();
}

void writeSettings(SqliteFile& db, const Options& o) {
    // "Set" is quoted because SET is an SQL keyword.
    Statement s(db, "INSERT INTO SETTINGS (NAME, \"Set\", Remember) VALUES (?,?,?)");
    // Dates are stored as day-first text, such as 05.03.2009, so comparing the strings does not
    // order them by time.
    const QString date = o.updateDate.toString(QStringLiteral("dd.MM.yyyy"));
    for (const char* name : {"Prg_Update", "Base_Update"})
        s.bind(1, name).bind(2, date).bind(3, data::yesNoText(false)).insert();
    // The edition this file is; later editions move the date on.
    s.bind(1, "Base_Edition").bind(2, editionDate(1).toString(QStringLiteral("dd.MM.yyyy")))
        .bind(3, data::yesNoText(false))
        .insert();
}

// The lookup tables, keyed exactly as the firm card and the street search form their keys.
void writeMapLinks(SqliteFile& db, const City& city) {
    using namespace vg::data;
    Statement link(db, "INSERT INTO MAP_STREET_LINKS (ID, NAME) VALUES (?,?)");
    Statement name(db, "INSERT INTO MAP_STREET_NAMES (ID, NAME, X, Y) VALUES (?,?,?,?)");
    for (const MapStreet& s : city.streets) {
        // The same directory name is normalised twice, for two uses, and the two keys may differ.
        // Each has to change together with the code that looks it up.
        const StreetParts firm =
            normaliseStreet(stripStreetAbbreviation(s.name.directory), StreetUse::FirmAddress);
        link.bind(1, s.id).bind(2, mapStreetKey(firm)).insert();
        const StreetParts search = normaliseStreet(
            removeStreetAbbreviation(s.name.directory).trimmed(), StreetUse::StreetSearch);
        // The search point is converted to world coordinates before it is stored.
        const Pt p = city.placement.toWorld(s.searchPoint);
        name.bind(1, s.id).bind(2, search.type + u' ' + search.name).bind(3, p.x).bind(4, p.y).insert();
    }
    Statement house(db, "INSERT INTO MAP_LINK_TAB (ID, STREET_ID, NUMBER, X, Y) VALUES (?,?,?,?,?)");
    qint64 id = 0;
    for (const Building& b : city.buildings) {
        // Counted before the skip below, so an ID is the building's position in city.buildings
        // plus one. Buildings numbered 5, 0 and 7 give rows 1 and 3.
        ++id;
        if (b.number <= 0)
            continue;
        const Pt p = worldCentroid(city.placement, b.ring);
        // The building holds an index into city.streets; the row needs that street's id, as in
        // MAP_STREET_LINKS.
        house.bind(1, id)
            .bind(2, city.streets[std::size_t(b.street)].id)
            .bind(3, mapHouseNumber(b.number, b.letter))
            .bind(4, p.x)
            .bind(5, p.y)
            .insert();
    }
}

} // namespace

QString mapHouseNumber(int number, const QString& letter) {
    QString n = QString::number(number).left(7);
    // The cut is repeated after joining, so the limit covers number, space and letter together:
    // 1234 with "корп" gives "1234 ко". Lower case makes "А" and "а" one key, and a blank letter
    // leaves the bare number.
    if (!letter.trimmed().isEmpty())
        n = (n + u' ' + letter.trimmed().toLower()).left(7);
    return n;
}

void writeDirectoryDatabase(const QString& path, const Directory& d, const City& city,
                            const std::vector<MainBanner>& mainBanners, const Options& o) {
    SqliteFile db(path);
    db.runSchema(directorySchema());
    writeLists(db, d);
    writeFirms(db, d);
    writeAddresses(db, d);
    writeBanners(db, d, mainBanners);
    writeSettings(db, o);
    writeMapLinks(db, city);
    // None of the helpers commits, so this one call covers the schema's rows and theirs alike.
    db.commit();
}

void writeUserDatabase(const QString& path) {
    SqliteFile db(path);
    db.runSchema(userSchema());
    {
        // The inner block ends the statement's life before the commit.
        SqliteFile::Statement s(db, "INSERT INTO Favore_Tab (ID, NAME) VALUES (?,?)");
        // This row takes ID 0, unlike the directory's lists, which count from 1.
        s.bind(1, 0).bind(2, QStringLiteral("По умолчанию")).insert();
    }
    db.commit();
}

} // namespace vg::makedata
