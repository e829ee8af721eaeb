// What is near a building: the search against a brute-force distance computation over the
// sample installation, a building without map geometry, and the panel with its keys.
#include "map/buildingfirms.h"
#include "map/buildingfirmspanel.h"
#include "map/labels.h"
#include "map/mappage.h"
#include "map/mapruler.h"
#include "map/nearby.h"
#include "map/nearbypanel.h"
#include "map/vectorlayer.h"

#include "data/connection.h"
#include "data/query.h"
#include "data/streetname.h"

#include "support/fixture.h"

#include <QComboBox>
#include <QLabel>
#include <QSignalSpy>
#include <QTreeView>
#include <QtTest>

#include <cmath>
#include <limits>

using namespace vg::map;
using vg::testsupport::Fixture;

namespace {

// Rubric -> firm -> distance in metres to its nearest building in the radius.
using Expected = QMap<qint64, QMap<qint64, double>>;

// Lower-cases the house number and drops its spaces, so that "12 А" and "12а" both give
// "street|12а". The street is taken as it stands, so each caller must pass it in one form: the
// type, a space, the name.
QString houseKey(const QString& street, QString house) {
    house = house.toLower();
    house.remove(u' ');
    return street + u'|' + house;
}

// Every building of the layer, every address of the map's town: no tree, no index.
Expected bruteForce(const VectorLayer& houses, vg::data::Connection& base, QPointF centre, double radius,
                    QHash<qint64, QString>* names = nullptr) {
    const int number = houses.fieldIndex(u"Number"), type = houses.fieldIndex(u"TypeStreet"),
              name = houses.fieldIndex(u"NameStreet");
    QHash<QString, double> distanceOf;
    for (int i = 0; i < houses.shapeCount(); ++i) {
        const QString n = houses.fieldAt(i, number).trimmed();
        // A shape without a real number can match no address, so it gets no key.
        if (n.isEmpty() || isPlaceholderNumber(n))
            continue;
        const BuildingKey k = buildingKeyOf(houses.fieldAt(i, type), houses.fieldAt(i, name), n);
        const QPointF c = houses.shape(i).centroid;
        // Distances run from centroid to centroid, which puts the building searched from at
        // exactly 0.
        const double d = std::hypot(c.x() - centre.x(), c.y() - centre.y());
        const QString key = houseKey(k.streetType + u' ' + k.streetName, k.houseNumber);
        // Several shapes may carry one address, and the nearest counts. A missing key reads as
        // infinity, so the first shape sets the distance and later ones can only lower it. The
        // right side is evaluated before operator[] inserts a new 0, as C++17 orders assignments;
        // otherwise the minimum would always be 0.
        distanceOf[key] = std::min(distanceOf.value(key, std::numeric_limits<double>::infinity()), d);
    }
    vg::data::Query q(base, QStringLiteral("Query_Brute"));
    // One row per address and rubric, so a firm with two addresses in a rubric comes back twice
    // and is merged below. The inner joins leave out an address that has no rubric.
    q.setSql(QStringLiteral(
        "SELECT ADDRESS.FIRM_ID, STREET.NAME AS STREET_NAME, ADDRESS.BUILDING_NUMBER, ADDRESS.BUILDING_CHAR,"
        " ADDRESS_ACTIVITY.ACTIVITY_ID, FIRM.NAME AS FIRM_NAME FROM ADDRESS"
        " JOIN STREET ON STREET.ID = ADDRESS.STREET_ID"
        " JOIN ADDRESS_ACTIVITY ON ADDRESS_ACTIVITY.ADDRESS_ID = ADDRESS.ID"
        " JOIN ACTIVITY ON ACTIVITY.ID = ADDRESS_ACTIVITY.ACTIVITY_ID"
        " JOIN FIRM ON FIRM.ID = ADDRESS.FIRM_ID WHERE ADDRESS.CITY_ID = 1"));
    q.run();
    Expected out;
    for (q.first(); !q.eof(); q.next()) {
        const QString n = q.text(u"BUILDING_NUMBER", 0).trimmed();
        if (n.isEmpty() || n == u"0")
            continue;
        // The directory's street text is normalised into the "type name" form that the layer's
        // keys have; compared raw, the two sides would seldom meet.
        const auto parts = vg::data::normaliseStreet(vg::data::stripStreetAbbreviation(q.text(u"STREET_NAME", 50)),
                                                     vg::data::StreetUse::FirmAddress);
        const QString key = houseKey(vg::data::mapStreetKey(parts),
                                     vg::data::mapHouseNumber(n, q.text(u"BUILDING_CHAR", 5)));
        // An address whose house is not drawn reads as infinity and fails the test for any finite
        // radius. A distance equal to the radius is still inside.
        const double d = distanceOf.value(key, std::numeric_limits<double>::infinity());
        if (!(d <= radius))
            continue;
        // The rubric's entry is made only after the radius test, so no rubric ends up empty and
        // the number of rubrics can be compared with the search's.
        auto& firms = out[q.integer(u"ACTIVITY_ID")];
        const qint64 firm = q.integer(u"FIRM_ID");
        // For a firm not yet listed, value() falls back to d, so its first address sets the
        // distance and a nearer one replaces it: 120 and then 80 leaves 80.
        firms[firm] = std::min(firms.value(firm, d), d);
        if (names)
            names->insert(firm, q.text(u"FIRM_NAME", 100));
    }
    return out;
}

// An address of the map's town at the building with this key, keyed as the card keys it.
qint64 addressAt(vg::data::Connection& base, const BuildingKey& key) {
    vg::data::Query q(base, QStringLiteral("Query_Address_At"));
    q.setSql(QStringLiteral("SELECT ADDRESS.ID, STREET.NAME AS STREET_NAME, ADDRESS.BUILDING_NUMBER, ADDRESS.BUILDING_CHAR"
                            " FROM ADDRESS JOIN STREET ON STREET.ID = ADDRESS.STREET_ID WHERE ADDRESS.CITY_ID = 1"));
    q.run();
    // The wanted key and the row's key are built the same way as in bruteForce, so a building
    // found there is found here too.
    const QString wanted = houseKey(key.streetType + u' ' + key.streetName, key.houseNumber);
    for (q.first(); !q.eof(); q.next()) {
        const QString n = q.text(u"BUILDING_NUMBER", 0).trimmed();
        if (n.isEmpty() || n == u"0")
            continue;
        const auto parts = vg::data::normaliseStreet(vg::data::stripStreetAbbreviation(q.text(u"STREET_NAME", 50)),
                                                     vg::data::StreetUse::FirmAddress);
        if (houseKey(vg::data::mapStreetKey(parts), vg::data::mapHouseNumber(n, q.text(u"BUILDING_CHAR", 5))) == wanted)
            return q.integer(u"ID");
    }
    // No address at this building; the caller must test for 0 before putting the id into SQL.
    return 0;
}

// Buildings with firms, spread over the layer.
std::vector<int> originsWithFirms(const VectorLayer& houses, BuildingFirms& index, int wanted) {
    std::vector<int> withFirms;
    const BuildingFields f(houses);
    for (int i = 0; i < houses.shapeCount(); ++i)
        if (!index.firmsAt(buildingKeyOf(houses.fieldAt(i, f.type), houses.fieldAt(i, f.name),
                                         houses.fieldAt(i, f.number)))
                 .empty())
            withFirms.push_back(i);
    std::vector<int> out;
    // Picks at even steps: 10 candidates and 3 wanted give positions 0, 3 and 6. With fewer
    // candidates than wanted some repeat (2 candidates, 3 wanted: 0, 0, 1), and with none the
    // result is empty, so front() and back() need at least one building with firms.
    for (int k = 0; k < wanted && !withFirms.empty(); ++k)
        out.push_back(withFirms[withFirms.size() * std::size_t(k) / std::size_t(wanted)]);
    return out;
}

} // namespace

// Runs the slots in the order they are declared, over one page and one connection set up in
// initTestCase. The slot that inserts rows makes its own fixture, so the shared data stays as the
// others expect it.
class TestNearby : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        QVERIFY2(fixture_.isValid(), qPrintable(fixture_.error()));
        // The connection gets both file names before the page is handed its address, and the page
        // reads its map before a layer is asked for. Every later slot depends on houses_, so a
        // missing layer stops the run here.
        base_.setEngineFile(fixture_.engineFile());
        base_.setDatabaseFile(fixture_.dataFile());
        page_ = std::make_unique<MapPage>();
        page_->resize(900, 560);
        page_->setup(fixture_.path());
        page_->setDirectory(&base_);
        houses_ = page_->viewer()->layer(QStringLiteral("buildings"));
        QVERIFY(houses_);
    }
    // The page was given a pointer to base_, so it goes while the connection still exists. houses_
    // points into the page's viewer and must not be used after this.
    void cleanupTestCase() { page_.reset(); }

    void listMatchesBruteForce_data() {
        QTest::addColumn<double>("radius");
        // The rows come from nearbyRadii itself, so a radius added to that list is tested without
        // a change here.
        for (const double r : nearbyRadii)
            QTest::newRow(qPrintable(distanceText(r, 0))) << r;
    }
    void listMatchesBruteForce() {
        QFETCH(double, radius);
        BuildingFirms index(base_);
        const std::vector<int> origins = originsWithFirms(*houses_, index, 3);
        // Fails only when no building has firms, because originsWithFirms repeats candidates to
        // make up the number.
        QCOMPARE(origins.size(), std::size_t(3));
        for (const int origin : origins) {
            const QPointF centre = houses_->shape(origin).centroid;
            const NearbyPlaces places = findNearbyPlaces(*houses_, index, centre, radius);
            // Grouping comes first and the names are filled in rubric by rubric afterwards; the
            // name comparison below needs both steps.
            std::vector<NearbyRubric> rubrics = groupByRubric(index, places);
            for (NearbyRubric& r : rubrics)
                nameFirms(base_, r);
            QHash<qint64, QString> names;
            const Expected expected = bruteForce(*houses_, base_, centre, radius, &names);
            QVERIFY(!expected.isEmpty()); // the origin's own firms are at 0 m
            // Equal sizes here, with contains() for each rubric below, make the two sets the same
            // as long as no rubric is listed twice. The firms are checked by the same pair of
            // tests.
            QCOMPARE(qsizetype(rubrics.size()), expected.size());
            for (std::size_t i = 0; i < rubrics.size(); ++i) {
                const NearbyRubric& r = rubrics[i];
                QVERIFY2(expected.contains(r.id), qPrintable(r.name));
                const auto& firms = expected[r.id];
                // Each firm once, at the distance of its nearest building, nearest first.
                QCOMPARE(qsizetype(r.firms.size()), firms.size());
                for (std::size_t k = 0; k < r.firms.size(); ++k) {
                    const NearbyFirm& f = r.firms[k];
                    QVERIFY(firms.contains(f.firm));
                    QVERIFY(std::abs(f.distance - firms[f.firm]) < 1e-6);
                    QCOMPARE(f.name, names.value(f.firm));
                    QVERIFY(f.distance <= radius);
                    // f.building is an index into places.buildings. The distances must be exactly
                    // equal, which ties the firm to the building it was measured to; the flag on
                    // the map is placed from that building.
                    QCOMPARE(places.buildings[std::size_t(f.building)].distance, f.distance);
                    if (k > 0)
                        QVERIFY(r.firms[k - 1].distance <= f.distance);
                }
                // The most common rubric first.
                if (i > 0)
                    QVERIFY(rubrics[i - 1].firms.size() >= r.firms.size());
                // The sample is expected to have no firm left out for want of a drawn building;
                // the next test adds such firms.
                QCOMPARE(r.unmapped, 0);
            }
        }
    }

    // Inserts rows and therefore works on a fixture of its own. The geometry still comes from the
    // shared houses_, which relies on both fixtures holding the same map.
    void buildingWithoutGeometryIsCountedNotListed() {
        Fixture f;
        QVERIFY2(f.isValid(), qPrintable(f.error()));
        vg::data::Connection base(QStringLiteral("NearbyUnmapped"));
        base.setEngineFile(f.engineFile());
        base.setDatabaseFile(f.dataFile());
        BuildingFirms before(base);
        const int origin = originsWithFirms(*houses_, before, 1).front();
        const BuildingFields fields(*houses_);
        const BuildingKey key = buildingKeyOf(houses_->fieldAt(origin, fields.type),
                                              houses_->fieldAt(origin, fields.name),
                                              houses_->fieldAt(origin, fields.number));
        const qint64 there = addressAt(base, key);
        QVERIFY(there > 0);
        const QPointF c = houses_->shape(origin).centroid;
        // The link's id ties the extra houses to the origin's street in MAP_LINK_TAB. Without a
        // link for this street they could not be placed, hence the check that follows.
        const QString link = f.value(QStringLiteral("SELECT ID FROM MAP_STREET_LINKS WHERE NAME = '%1'")
                                         .arg(key.streetType + u' ' + key.streetName));
        QVERIFY(!link.isEmpty());
        // A firm in the origin building, one in a linked house 30 m off that the map does not
        // draw, one in such a house 5 km off; all of one new rubric.
        f.exec(QStringLiteral(
                   "INSERT INTO ACTIVITY (ID, NAME) VALUES (90001, 'ТЕСТ РЯДОМ');"
                   "INSERT INTO FIRM (ID, NAME) VALUES (90001, 'В ЗДАНИИ'), (90002, 'БЕЗ ЗДАНИЯ'),"
                   " (90003, 'БЕЗ ЗДАНИЯ ДАЛЕКО');"
                   "INSERT INTO ADDRESS (ID, FIRM_ID, STREET_ID, BUILDING_NUMBER, BUILDING_CHAR, CITY_ID)"
                   " SELECT 90001, 90001, STREET_ID, BUILDING_NUMBER, BUILDING_CHAR, 1 FROM ADDRESS WHERE ID = %1;"
                   "INSERT INTO ADDRESS (ID, FIRM_ID, STREET_ID, BUILDING_NUMBER, BUILDING_CHAR, CITY_ID)"
                   " SELECT 90002, 90002, STREET_ID, 9999, '', 1 FROM ADDRESS WHERE ID = %1;"
                   "INSERT INTO ADDRESS (ID, FIRM_ID, STREET_ID, BUILDING_NUMBER, BUILDING_CHAR, CITY_ID)"
                   " SELECT 90003, 90003, STREET_ID, 9998, '', 1 FROM ADDRESS WHERE ID = %1;"
                   "INSERT INTO ADDRESS_ACTIVITY (ADDRESS_ID, ACTIVITY_ID) VALUES (90001, 90001), (90002, 90001),"
                   " (90003, 90001);"
                   "INSERT INTO MAP_LINK_TAB (ID, STREET_ID, NUMBER, X, Y) VALUES (900001, %2, '9999', %3, %4),"
                   " (900002, %2, '9998', %5, %4)")
                   .arg(there)
                   .arg(link)
                   .arg(c.x() + 30, 0, 'f', 3)
                   .arg(c.y(), 0, 'f', 3)
                   .arg(c.x() + 5000, 0, 'f', 3));

        // A second index, made after the insert, so that the new rows are in it whatever the first
        // one has already loaded.
        BuildingFirms index(base);
        index.build();
        const NearbyPlaces places = findNearbyPlaces(*houses_, index, c, 1000);
        // With a radius of 1000 the house at 30 is counted and the one at 5000 is not. The firm in
        // the origin building has geometry, so it belongs to the list and not here.
        QCOMPARE(places.unmapped.size(), std::size_t(1));
        QCOMPARE(places.unmapped.front().firm, 90002);
        const std::vector<NearbyRubric> rubrics = groupByRubric(index, places);
        const auto test = std::find_if(rubrics.begin(), rubrics.end(), [](const NearbyRubric& r) { return r.id == 90001; });
        QVERIFY(test != rubrics.end());
        QCOMPARE(test->firms.size(), std::size_t(1));
        QCOMPARE(test->firms.front().firm, 90001);
        QCOMPARE(test->firms.front().distance, 0.0);
        QCOMPARE(test->unmapped, 1);
        // 6000 takes in both undrawn houses, at 30 and at 5000, which shows that the radius
        // applies to them as well.
        QCOMPARE(findNearbyPlaces(*houses_, index, c, 6000).unmapped.size(), std::size_t(2));

        // From a card: the address without a building says so; the one with it lists.
        MapPage page;
        page.resize(900, 560);
        page.setup(f.path());
        // The page is declared after the connection and so is destroyed before it.
        page.setDirectory(&base);
        auto* panel = page.findChild<NearbyPanel*>(QStringLiteral("Near_Panel"));
        QVERIFY(panel);
        page.showNearAddress(90002);
        // The search is brought to its end before the panel is read; without this the checks could
        // see the panel's former state.
        page.finishNearbySearch();
        QVERIFY(!panel->isHidden());
        QCOMPARE(panel->note(), QStringLiteral("Здания этого адреса нет на схеме города."));
        QVERIFY(panel->rubrics().empty());
        page.showNearAddress(90001);
        page.finishNearbySearch();
        QVERIFY(!panel->rubrics().empty());
        // The number in brackets counts listed firms only. The rubric has three firms: one is
        // listed, one is reported in the note and one lies beyond the radius.
        const int row = panel->rubricBox()->findText(QStringLiteral("ТЕСТ РЯДОМ (1)"));
        QVERIFY(row >= 0);
        // Choosing a rubric starts the fetch of its firms' names, so a second wait is needed
        // before the rows are read.
        panel->rubricBox()->setCurrentIndex(row);
        page.finishNearbySearch(); // its names
        const QAbstractItemModel* rows = panel->list()->model();
        QCOMPARE(rows->rowCount(), 1);
        QCOMPARE(rows->index(0, 0).data().toString(), QStringLiteral("В ЗДАНИИ"));
        QCOMPARE(rows->index(0, 1).data().toString(), QStringLiteral("0 м"));
        QCOMPARE(panel->note(), QStringLiteral("Не показаны предприятия без здания на схеме: 1"));
        QCOMPARE(page.viewer()->center(), c); // the building searched from in view
    }

    void panelFromTheCalloutByKeys() {
        // Focus and visibility are checked below, which needs a window that is really shown and
        // active.
        page_->show();
        QVERIFY(QTest::qWaitForWindowExposed(page_.get()));
        page_->activateWindow();
        GisViewer* gis = page_->viewer();
        BuildingFirms index(base_);
        // Of two origins the last is taken, the one halfway through the buildings with firms.
        const int origin = originsWithFirms(*houses_, index, 2).back();
        const QPointF c = houses_->shape(origin).centroid;
        // Return acts on the building at the middle of the view, so the view is centred on the
        // origin's centroid first.
        gis->setView(gis->levelToZoom(20), c);
        gis->setFocus(Qt::TabFocusReason);
        QTest::keyClick(gis, Qt::Key_Return); // the callout of the building under the cross
        auto* firms = page_->findChild<BuildingFirmsPanel*>(QStringLiteral("Building_Firms"));
        QVERIFY(firms && firms->isVisible());
        QCOMPARE(firms->texts().constLast(), QStringLiteral("Что рядом…"));
        QTest::keyClick(gis, Qt::Key_Tab);
        // The command stands after the firms, so its row is counted from the end, however many
        // firms the building has.
        firms->setCurrentRow(firms->count() - 1);
        QTest::keyClick(firms, Qt::Key_Return);

        auto* panel = page_->findChild<NearbyPanel*>(QStringLiteral("Near_Panel"));
        QVERIFY(panel && panel->isVisible());
        QVERIFY(!firms->isVisible()); // the callout gave way
        page_->finishNearbySearch();
        QCOMPARE(panel->radius(), 1000.0);
        const Expected expected = bruteForce(*houses_, base_, c, 1000);
        // The rubric box: every rubric within the radius with its count, the most common first.
        QComboBox* rubricBox = panel->findChild<QComboBox*>(QStringLiteral("Near_Rubric"));
        QCOMPARE(rubricBox->count(), expected.size());
        // The first rubric is taken from the panel, because the brute-force map is ordered by id
        // and says nothing about which of two equally common rubrics leads.
        const NearbyRubric& first = panel->rubrics().front();
        QCOMPARE(rubricBox->itemText(0), QStringLiteral("%1 (%2)").arg(first.name).arg(expected[first.id].size()));
        QVERIFY(rubricBox->accessibleName().contains(QStringLiteral("Рубрика")));
        QTreeView* list = panel->findChild<QTreeView*>(QStringLiteral("Near_List"));
        QCOMPARE(qsizetype(list->model()->rowCount()), expected[first.id].size());
        QCOMPARE(list->model()->index(0, 1).data().toString(), distanceText(first.firms.front().distance, 1));

        // Flags at the listed buildings, the current one larger; Enter opens the firm's card
        // and centres its flag. The nearest firm may stand beyond the building's view.
        gis->setView(gis->zoom(), panel->places()->buildings[std::size_t(first.firms.front().building)].centre);
        // grab() paints the page's map at once, so the marks read next belong to the view just
        // set.
        gis->grab();
        QVERIFY(page_->paintedMarks().nearbyChosen);
        list->setFocus(Qt::TabFocusReason);
        // The rows follow first.firms, nearest first, so the last row is the farthest firm and its
        // building is compared through firms.back().
        const int last = list->model()->rowCount() - 1;
        list->setCurrentIndex(list->model()->index(last, 0));
        QSignalSpy chosen(page_.get(), &MapPage::firmChosen);
        QTest::keyClick(list, Qt::Key_Return);
        QCOMPARE(chosen.count(), 1);
        QCOMPARE(chosen.at(0).at(0).toLongLong(), first.firms.back().firm);
        const QPointF flag = panel->places()->buildings[std::size_t(first.firms.back().building)].centre;
        QVERIFY(QLineF(gis->center(), flag).length() < 1e-6);
        gis->grab();
        QVERIFY(page_->paintedMarks().nearbyChosen);
        // QRect::center() works in whole pixels: for a side of 400 it gives 199 where the true
        // middle is 200. Two pixels cover that and the rounding of the mark.
        QVERIFY(QLineF(QPointF(*page_->paintedMarks().nearbyChosen), QPointF(gis->rect().center())).length() < 2);

        // A wider radius lists at least as many; Escape closes the panel and its flags.
        QComboBox* radius = panel->findChild<QComboBox*>(QStringLiteral("Near_Radius"));
        radius->setFocus(Qt::TabFocusReason);
        QTest::keyClick(radius, Qt::Key_Down);
        // The new search gives the panel new rubrics, so `first` is not read from here on.
        page_->finishNearbySearch();
        QCOMPARE(panel->radius(), 3000.0);
        // Everything within 1000 is also within 3000, so the number of rubrics can grow but not
        // shrink.
        QVERIFY(qsizetype(panel->rubrics().size()) >= expected.size());
        QTest::keyClick(radius, Qt::Key_Escape);
        QVERIFY(!panel->isVisible());
        QVERIFY(gis->hasFocus());
        // The marks are those of the last painting, so the map has to be painted again before
        // their absence means anything.
        gis->grab();
        QVERIFY(page_->paintedMarks().nearbyFlags.empty() && !page_->paintedMarks().nearbyChosen);
    }

private:
    // Members are destroyed in reverse order, so the page would go before the connection and the
    // connection before the files it reads. Keep this order.
    Fixture fixture_;
    vg::data::Connection base_{QStringLiteral("Nearby")};
    std::unique_ptr<MapPage> page_;
    // Not owned: the layer belongs to the viewer inside page_.
    const VectorLayer* houses_ = nullptr;
};

// The class has no header, so other code gets its instance here and takes ownership of it.
QObject* newTestNearby() { return new TestNearby; }

#include "test_nearby.moc"
