/*
 * Fills a firm card from the directory database: full name, addresses with their phones, e-mail,
 * web, ownership and note nodes in the info tree, and the rubrics of one address in a second tree.
 * The queries get their SQL once, in the constructor, and are rerun for one ID at a time, so a
 * loop over a query must not be interrupted by another use of it. build() nests the town, street
 * and phone lookups in the address loop and fills the rubrics at the first address. Later
 * selections go through rubricAddressFor() and showRubrics().
 */
#include "browse/cardbuilder.h"

#include "browse/cardtext.h"
#include "browse/cardtree.h"

namespace vg::browse {
namespace {

// The one City_ID whose addresses get map entries.
constexpr int kMapCity = 1;

// Closes the query first because it may still hold the rows of the previous ID. Position 1 fits
// each statement of this class, as each has exactly one parameter. The single-row lookups are read
// straight after this call, without first().
void runFor(vg::data::Query& query, qint64 id) {
    query.close();
    query.setParam(1, id);
    query.run();
}

} // namespace

CardBuilder::CardBuilder(vg::data::Connection& base)
    : address_(base, QStringLiteral("Query_ADDRESS")), city_(base, QStringLiteral("Query_City")),
      street_(base, QStringLiteral("Query_STREET")), phone_(base, QStringLiteral("Query_Phone")),
      phoneNote_(base, QStringLiteral("Query_Phone_Note")),
      activity_(base, QStringLiteral("Query_ACTIVITY")), email_(base, QStringLiteral("Query_Email")),
      www_(base, QStringLiteral("Query_WWW")), fullName_(base, QStringLiteral("Query_Firm_Full_Name")),
      additional_(base, QStringLiteral("Query_Firm_Additional")) {
    address_.setSql(QStringList{
        QStringLiteral("SELECT id as add_id, Street_id, building_number, building_char, office, note, City_ID"),
        QStringLiteral("FROM ADDRESS"), QStringLiteral("WHERE ADDRESS.firm_id = :ID_FIRM")});
    city_.setSql(QStringList{QStringLiteral("SELECT name"), QStringLiteral("FROM City"),
                             QStringLiteral("WHERE id = :CITY_ID")});
    street_.setSql(QStringList{QStringLiteral("SELECT NAME"), QStringLiteral("FROM STREET"),
                               QStringLiteral("WHERE STREET.ID = :ID_STREET")});
    phone_.setSql(QStringList{QStringLiteral("SELECT NAME as Phone_number, Note_ID"),
                              QStringLiteral("FROM Phone"),
                              QStringLiteral("WHERE Phone.address_id = :ID_ADDRESS")});
    phoneNote_.setSql(QStringList{QStringLiteral("SELECT NAME AS Phone_Info"),
                                  QStringLiteral("FROM Phone_Note"),
                                  QStringLiteral("WHERE id = :ID_Phone_Note")});
    activity_.setSql(QStringList{
        QStringLiteral("SELECT ACTIVITY.NAME AS ACTIVITY_NAME, ACTIVITY.ID AS ACTIVITY_ID, "
                       "ADDRESS_ACTIVITY.BANNER_BOOL, ADDRESS_ACTIVITY.ADDRESS_ID"),
        QStringLiteral("FROM ADDRESS_ACTIVITY, ACTIVITY"),
        QStringLiteral("WHERE ADDRESS_ACTIVITY.ADDRESS_ID= :ID_ADDRESS AND ACTIVITY.id=ADDRESS_ACTIVITY.ACTIVITY_ID"),
        QStringLiteral("ORDER BY ACTIVITY_NAME ASC")});
    email_.setSql(QStringList{QStringLiteral("SELECT NAME as EMAIL"), QStringLiteral("FROM EMAIL"),
                              QStringLiteral("WHERE EMAIL.firm_id = :ID_FIRM")});
    www_.setSql(QStringList{QStringLiteral("SELECT NAME "), QStringLiteral("FROM WWW"),
                            QStringLiteral("WHERE firm_id = :ID_FIRM")});
    fullName_.setSql(QStringLiteral("SELECT FULL_NAME FROM FIRM_FULL_NAME WHERE FIRM_ID = :ID_FIRM"));
    fullName_.setRowLimit(1);
    // The outer joins keep the FIRM row when it has no ownership or note, so HTML_PATH can still
    // be read.
    additional_.setSql(QStringLiteral(
        "SELECT NOTE.Name as NOTE, PRIVATE.NAME AS PRIVATE, FIRM.HTML_PATH FROM FIRM "
        "LEFT OUTER JOIN PRIVATE ON FIRM.PRIVATE_ID = PRIVATE.ID "
        "LEFT OUTER JOIN NOTE ON FIRM.NOTE_ID = NOTE.ID WHERE FIRM.ID = :ID_FIRM"));
    additional_.setRowLimit(1);
    city_.setRowLimit(1);
    street_.setRowLimit(1);
    phoneNote_.setRowLimit(1);
}

// Returns addressId when some rubric row has its banner flag set, else 0: the query admits only
// rows of this address, so the ADDRESS_ID read back is that same number. Selecting the first node
// changes the tree's selection while its painting is still off.
qint64 CardBuilder::fillRubrics(qint64 addressId, CardTree& rubrics) {
    CardTree::Freeze freeze(&rubrics);
    rubrics.clear();
    runFor(activity_, addressId);
    qint64 bannerAddress = 0;
    for (activity_.first(); !activity_.eof(); activity_.next()) {
        rubrics.addNode(NodeKind::Rubric, activity_.text(u"ACTIVITY_NAME", 80).toLower());
        if (bannerAddress == 0 && activity_.yesNo(u"BANNER_BOOL"))
            bannerAddress = activity_.integer(u"ADDRESS_ID");
    }
    if (rubrics.topLevelItemCount() > 0) {
        rubrics.scrollToTop();
        rubrics.setCurrentItem(rubrics.topLevelItem(0));
    }
    return bannerAddress;
}

void CardBuilder::showRubrics(qint64 addressId, CardTree& rubrics) { fillRubrics(addressId, rubrics); }

// The index counts all top-level nodes, not just addresses. With the full name at 0 and addresses
// at 1 and 2, selecting a phone under the second address while the index is 1 sets it to 2 and
// returns that address's ID; another phone of the same address then gives nothing, so the rubrics
// are not reloaded.
std::optional<qint64> CardBuilder::rubricAddressFor(const QTreeWidgetItem* selected,
                                                    int& rubricAddressIndex) {
    if (!selected)
        return std::nullopt;
    if (const QTreeWidgetItem* parent = selected->parent()) {
        const int index = parent->treeWidget()->indexOfTopLevelItem(const_cast<QTreeWidgetItem*>(parent));
        if (index == rubricAddressIndex)
            return std::nullopt;
        rubricAddressIndex = index;
        return CardTree::dataOf(parent);
    }
    // A top-level node with data 0, such as the full name or an e-mail address, belongs to no
    // address and leaves the index alone. An address node is returned even when its index is
    // already the current one.
    const qint64 data = CardTree::dataOf(selected);
    if (data == 0)
        return std::nullopt;
    rubricAddressIndex =
        selected->treeWidget()->indexOfTopLevelItem(const_cast<QTreeWidgetItem*>(selected));
    return data;
}

CardResult CardBuilder::build(qint64 firmId, CardTree& info, CardTree* rubrics, CardVariant variant) {
    const bool firmList = variant == CardVariant::FirmList;
    const ZeroHouse zero = firmList ? ZeroHouse::EndsLine : ZeroHouse::Written;
    CardResult result;

    // Runs before either tree is cleared, so an error here leaves the previous card standing.
    runFor(address_, firmId);
    // Needed here as well as in fillRubrics(), which a firm without addresses never reaches: the
    // old firm's rubrics would stay.
    if (rubrics)
        rubrics->clear();
    CardTree::Freeze freeze(&info);
    info.clear();

    runFor(fullName_, firmId);
    // A row with an empty value is no value: the kind then has no node.
    if (fullName_.rowCount() > 0) {
        const QString fullName = fullName_.longText(u"FULL_NAME");
        if (!fullName.trimmed().isEmpty())
            info.addNode(NodeKind::FullName, fullName);
    }

    bool first = true;
    // The lookups inside the loop use Query objects of their own, so address_ keeps its place.
    for (address_.first(); !address_.eof(); address_.next()) {
        AddressParts parts;
        runFor(city_, address_.integer(u"CITY_ID"));
        parts.town = city_.text(u"NAME", 20);
        runFor(street_, address_.integer(u"STREET_ID"));
        parts.street = street_.text(u"NAME", 50);
        // NULL and an empty text both mean no number, and the line then ends at the street. A
        // stored "0" does count as a number and is left to `zero`.
        parts.hasNumber = !address_.isNull(u"BUILDING_NUMBER") &&
                          !address_.text(u"BUILDING_NUMBER", 0).isEmpty();
        parts.number = address_.text(u"BUILDING_NUMBER", 0);
        parts.buildingChar = address_.text(u"BUILDING_CHAR", 5);
        parts.office = address_.text(u"OFFICE", 4);
        parts.note = address_.text(u"NOTE", 60);

        // Maps only an address whose printed line reaches the house. In the firm list number "12"
        // in city 1 gets an entry, while "0" ends the line at the street and gets none.
        if (firmList && lineHasHouse(parts, zero) && result.mapAddresses.size() < kMaxMapAddresses &&
            address_.integer(u"CITY_ID") == kMapCity)
            result.mapAddresses.append(mapAddressFor(parts.street, parts.number, parts.buildingChar));

        const qint64 addressId = address_.integer(u"add_id");
        if (first && rubrics) {
            result.bannerAddress = fillRubrics(addressId, *rubrics);
            result.rubricsShown = rubrics->topLevelItemCount() > 0;
        }
        first = false;

        // The address ID stored here is what rubricAddressFor() and the tree's context menu read
        // back. Phones below carry 0 and are traced to their address through the parent node.
        QTreeWidgetItem* node = info.addNode(NodeKind::Address, addressLine(parts, zero), addressId);
        runFor(phone_, addressId);
        for (phone_.first(); !phone_.eof(); phone_.next()) {
            QString remark;
            const qint64 noteId = phone_.integer(u"NOTE_ID");
            if (noteId != 0) {
                runFor(phoneNote_, noteId);
                remark = phoneNote_.text(u"Phone_Info", kPhoneRemarkWidth);
            }
            info.addNode(NodeKind::Phone, phoneText(phone_.text(u"Phone_number", 30), remark), 0, {},
                         node);
        }
    }

    // Runs even when no address could be mapped, with an empty list.
    if (firmList && afterAddresses)
        afterAddresses(result.mapAddresses);

    runFor(email_, firmId);
    for (email_.first(); !email_.eof(); email_.next()) {
        const QString email = email_.text(u"EMAIL", 50);
        // The address is not checked here: a malformed one still gets its node, and linkTarget()
        // refuses it when the link is opened.
        if (!email.trimmed().isEmpty())
            info.addNode(NodeKind::Email, email, 0, QStringLiteral("mailto:") + email);
    }
    runFor(www_, firmId);
    for (www_.first(); !www_.eof(); www_.next()) {
        const QString name = www_.text(u"NAME", 50);
        if (name.trimmed().isEmpty())
            continue;
        const WebNode web = webNode(name);
        info.addNode(NodeKind::Web, web.text, 0, web.link);
    }
    runFor(additional_, firmId);
    const QString ownership = additional_.text(u"PRIVATE", 30);
    if (!ownership.isEmpty())
        info.addNode(NodeKind::Ownership, QStringLiteral("Форма собственности: ") + ownership);
    const QString note = additional_.text(u"NOTE", 150);
    if (!note.trimmed().isEmpty())
        info.addNode(NodeKind::Note, note);
    if (firmList)
        result.htmlPath = additional_.text(u"HTML_PATH", 50);
    return result;
}

// The empty check matters because topLevelItem(0) would be null. Selecting comes last, when the
// tree is complete and expanded.
void CardBuilder::finish(CardTree& info) {
    if (info.topLevelItemCount() == 0)
        return;
    info.expandAll();
    info.scrollToTop();
    info.setCurrentItem(info.topLevelItem(0));
}

// Reruns the query behind the rubric tree, so the names come in the same alphabetical order.
QStringList CardBuilder::rubricNames(qint64 addressId) {
    runFor(activity_, addressId);
    QStringList names;
    for (activity_.first(); !activity_.eof(); activity_.next())
        names << activity_.text(u"ACTIVITY_NAME", 80);
    return names;
}

// Takes the first row of the query build() uses; it has no ORDER BY, so the database decides which
// address that is. Rerunning address_ would lose the place of an address loop in progress.
qint64 CardBuilder::firstAddressId(qint64 firmId) {
    runFor(address_, firmId);
    return address_.rowCount() > 0 ? address_.integer(u"add_id") : 0;
}

} // namespace vg::browse
