/*
 * Checks the rules that decide how map labels, balloons and marks look and which of them are
 * drawn. Most tests are pairs: a function ending in _data fills a table, and Qt runs the slot of
 * the same name once per row, with QFETCH reading the columns by name. The inputs go straight into
 * functions such as zoomRule, streetLabel or makeBalloon, and the returned values are compared
 * with exact numbers. The overlap tests instead fill a LabelPass, where the order of calls matters
 * because earlier labels block later ones. The class has no fields, so no test depends on another.
 */
#include "map/labelpass.h"
#include "map/labels.h"
#include "map/marks.h"
#include "map/zoomrule.h"

#include <QtTest>

using namespace vg::map;

// addColumn and QFETCH carry values through Qt's meta-type system, and this makes ZoomStyle known
// to it.
Q_DECLARE_METATYPE(ZoomStyle)

class TestLabels : public QObject {
    Q_OBJECT
private slots:
    // Each band includes its upper limit: 1.0 still gives the first style, while 1.0001 already
    // gives the one that 3.0 also has. Likewise 50.0 belongs to the last limited band and 50.001
    // to the open one that 1e9 falls into. Zero and negative levels yield no style at all, so the
    // empty ZoomStyle in those two rows only fills the column and is not compared.
    void zoomRuleRows_data() {
        QTest::addColumn<double>("level");
        QTest::addColumn<bool>("applies");
        QTest::addColumn<ZoomStyle>("style");
        QTest::newRow("0 changes nothing") << 0.0 << false << ZoomStyle{};
        QTest::newRow("negative") << -1.0 << false << ZoomStyle{};
        QTest::newRow("tiny") << 0.001 << true << ZoomStyle{0, 100, 50, 11, 11};
        QTest::newRow("1") << 1.0 << true << ZoomStyle{0, 100, 50, 11, 11};
        QTest::newRow("just above 1") << 1.0001 << true << ZoomStyle{30, 100, 50, 11, 11};
        QTest::newRow("3") << 3.0 << true << ZoomStyle{30, 100, 50, 11, 11};
        QTest::newRow("5") << 5.0 << true << ZoomStyle{40, 95, 50, 11, 12};
        QTest::newRow("8") << 8.0 << true << ZoomStyle{50, 90, 50, 12, 12};
        QTest::newRow("12") << 12.0 << true << ZoomStyle{55, 85, 55, 13, 12};
        QTest::newRow("18") << 18.0 << true << ZoomStyle{70, 80, 55, 14, 12};
        QTest::newRow("22") << 22.0 << true << ZoomStyle{70, 75, 60, 15, 13};
        QTest::newRow("23") << 23.0 << true << ZoomStyle{70, 70, 65, 16, 14};
        QTest::newRow("27") << 27.0 << true << ZoomStyle{75, 70, 70, 17, 15};
        QTest::newRow("33") << 33.0 << true << ZoomStyle{85, 70, 75, 19, 16};
        QTest::newRow("50") << 50.0 << true << ZoomStyle{85, 70, 75, 24, 17};
        QTest::newRow("just above 50") << 50.001 << true << ZoomStyle{85, 70, 75, 26, 19};
        QTest::newRow("huge") << 1e9 << true << ZoomStyle{85, 70, 75, 26, 19};
    }
    void zoomRuleRows() {
        QFETCH(double, level);
        QFETCH(bool, applies);
        QFETCH(ZoomStyle, style);
        const auto got = zoomRule(level);
        // Checking for a value first keeps the dereference below valid, and also fails a row where
        // a style appears or is missing unexpectedly.
        QCOMPARE(got.has_value(), applies);
        if (got)
            QVERIFY(*got == style);
    }

    // Degrees become tenths, with exact halves going to the even neighbour: 0.25 is 2.5 tenths and
    // gives 2, while 0.75 is 7.5 tenths and gives 8. The result then wraps like a signed 16-bit
    // number and is not reduced to one turn: 4000 degrees is 40000 tenths, and 40000 - 65536 =
    // -25536.
    void rotation_data() {
        QTest::addColumn<double>("degrees");
        QTest::addColumn<int>("tenths");
        QTest::newRow("whole") << 250.0 << 2500;
        QTest::newRow("tenth") << 250.1 << 2501;
        QTest::newRow("half to even down") << 0.25 << 2;
        QTest::newRow("half to even up") << 0.75 << 8;
        QTest::newRow("negative half") << -0.25 << -2;
        QTest::newRow("wraps to 16 bits") << 3276.8 << -32768;
        QTest::newRow("wraps past a turn") << 4000.0 << -25536;
    }
    void rotation() {
        QFETCH(double, degrees);
        QFETCH(int, tenths);
        QCOMPARE(rotationTenths(degrees), tenths);
    }

    // With the anchor at (100, 200), the label starts one pixel to its left for rotations up to
    // and including 250 degrees and one pixel to its right beyond that, so x is 99 or 101. The
    // text is trimmed, lowered and cut to 100 characters, and a label of blanks alone is not
    // drawn. Without a zoom range, level 3 itself still hides the label.
    void streetLabels_data() {
        QTest::addColumn<QString>("label");
        QTest::addColumn<double>("rotation");
        QTest::addColumn<double>("level");
        QTest::addColumn<bool>("drawn");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QPointF>("at");
        QTest::newRow("level 3 hides") << "Ленина" << 0.0 << 3.0 << false << "" << QPointF();
        QTest::newRow("above 3 shows, lower case") << " ЛеНИНа " << 0.0 << 3.01 << true << "ленина" << QPointF(99, 193);
        QTest::newRow("250 degrees: left") << "Мира" << 250.0 << 10.0 << true << "мира" << QPointF(99, 193);
        QTest::newRow("250.1 degrees: right") << "Мира" << 250.1 << 10.0 << true << "мира" << QPointF(101, 193);
        QTest::newRow("blank label") << "   " << 0.0 << 10.0 << false << "" << QPointF();
        QTest::newRow("cut to 100") << QString(120, u'я') << 0.0 << 10.0 << true << QString(100, u'я') << QPointF(99, 193);
    }
    void streetLabels() {
        QFETCH(QString, label);
        QFETCH(double, rotation);
        QFETCH(double, level);
        QFETCH(bool, drawn);
        QFETCH(QString, text);
        QFETCH(QPointF, at);
        const auto t = streetLabel(label, rotation, level, QPointF(100, 200), 13);
        QCOMPARE(t.has_value(), drawn);
        if (!t)
            return;
        QCOMPARE(t->text, text);
        QCOMPARE(t->topLeft, at);
        // The angle is compared through rotationTenths, so this test relies on rotation() to prove
        // the conversion itself.
        QCOMPARE(t->angle, rotationTenths(rotation));
        QCOMPARE(t->cellHeight, 13);
        QCOMPARE(t->color, QColor(0x81, 0x81, 0x81));
    }

    // The start of a range is exclusive and the end inclusive: \"3\" to \"0\" hides at 3.0, and
    // \"0\" to \"4\" still shows at 4.0. An end of \"0\" means no end. Empty, unreadable or
    // negative levels fall back to the street rule, shown only above 3. The last two rows use
    // level 1.0 to tell this apart from a start of 0, which would draw there.
    void namesWithZoomLevels_data() {
        QTest::addColumn<QString>("minZoom");
        QTest::addColumn<QString>("maxZoom");
        QTest::addColumn<double>("level");
        QTest::addColumn<bool>("drawn");
        QTest::newRow("no levels: 3 hides") << "" << "" << 3.0 << false;
        QTest::newRow("no levels: above 3 shows") << "" << "" << 3.01 << true;
        QTest::newRow("no levels: no end") << "" << "" << 60.0 << true;
        QTest::newRow("whole map") << "0" << "4" << 1.0 << true;
        QTest::newRow("up to its end") << "0" << "4" << 4.0 << true;
        QTest::newRow("past its end") << "0" << "4" << 4.01 << false;
        QTest::newRow("no end: street level") << "0" << "0" << 60.0 << true;
        QTest::newRow("from its start on") << "3" << "0" << 3.0 << false;
        QTest::newRow("unreadable: as a street") << "x" << "y" << 1.0 << false;
        QTest::newRow("negative: as a street") << "-1" << " " << 1.0 << false;
    }
    void namesWithZoomLevels() {
        QFETCH(QString, minZoom);
        QFETCH(QString, maxZoom);
        QFETCH(double, level);
        QFETCH(bool, drawn);
        const auto t = streetLabel(QStringLiteral("Ленинский район"), 0, level, QPointF(100, 200), 11,
                                   zoomRangeOf(minZoom, maxZoom));
        QCOMPARE(t.has_value(), drawn);
        if (t)
            QCOMPARE(t->text, QStringLiteral("ленинский район"));
    }

    // Numbers appear above level 7 and turn dark above level 10, with both limits belonging to the
    // band below. The excluded zero forms are matched exactly: \"0  у\" with two blanks is hidden,
    // \"0 у\" with one is drawn. Unlike a blank street label, an empty number still yields a
    // label.
    void houseNumbers_data() {
        QTest::addColumn<QString>("number");
        QTest::addColumn<double>("level");
        QTest::addColumn<bool>("drawn");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QColor>("colour");
        const QColor light(0x6B, 0x44, 0x18), dark(0x3D, 0x26, 0x08);
        QTest::newRow("level 7 hides") << "12" << 7.0 << false << "" << light;
        QTest::newRow("above 7 light") << "12" << 7.5 << true << "12" << light;
        QTest::newRow("10 still light") << "12" << 10.0 << true << "12" << light;
        QTest::newRow("above 10 dark") << "12" << 10.5 << true << "12" << dark;
        QTest::newRow("capital letter lowered") << " 5А " << 20.0 << true << "5а" << dark;
        QTest::newRow("zero") << "0" << 20.0 << false << "" << dark;
        QTest::newRow("zero with b") << "0 б/" << 20.0 << false << "" << dark;
        QTest::newRow("zero with u") << "0  у" << 20.0 << false << "" << dark;
        QTest::newRow("zero one blank") << "0 у" << 20.0 << true << "0 у" << dark;
        QTest::newRow("empty is not excluded") << "" << 20.0 << true << "" << dark;
    }
    void houseNumbers() {
        QFETCH(QString, number);
        QFETCH(double, level);
        QFETCH(bool, drawn);
        QFETCH(QString, text);
        QFETCH(QColor, colour);
        const auto t = houseLabel(number, level, QPointF(100, 200), 12);
        QCOMPARE(t.has_value(), drawn);
        if (!t)
            return;
        QCOMPARE(t->text, text);
        QCOMPARE(t->topLeft, QPointF(93, 196));
        QCOMPARE(t->angle, 0);
        QCOMPARE(t->color, colour);
    }

    void balloonOpensAwayFromTheRightEdge_data() {
        QTest::addColumn<int>("room"); // pixels between the balloon's right side and the edge
        QTest::addColumn<bool>("right");
        QTest::newRow("room on the right") << 1 << true;
        QTest::newRow("exactly at the edge") << 0 << false;
    }
    void balloonOpensAwayFromTheRightEdge() {
        QFETCH(int, room);
        QFETCH(bool, right);
        const QString text = QStringLiteral("ул. широкая-1042");
        // Rounded up because the outline has whole-pixel corners. The figure must agree with the
        // width makeBalloon uses, as all expected corners below derive from it.
        const int w = int(std::ceil(QFontMetricsF(mapFont(14, 500)).horizontalAdvance(text)));
        QVERIFY(w > 6 * int(text.size())); // the old estimate of six pixels a character ran short
        // Solved from the right side of a balloon opening right, x + w + 21 = 400 - room. With
        // room 1 that side lies at 399 and fits; with room 0 it lies at 400, which already counts
        // as too far, so the balloon flips.
        const int x = 400 - room - w - 21;
        const Balloon b = makeBalloon(QPoint(x, 50), text, 400, 500, Qt::black);
        QCOMPARE(b.opensRight, right);
        // The two outlines are mirror images about x: the tip is 3 pixels from the anchor, the box
        // runs from 10 to w + 21 pixels away, and the vertical positions are the same. The text is
        // not mirrored, so its left end has to be computed separately for each side.
        if (right) {
            QCOMPARE(b.outline, QPolygon({QPoint(x + 3, 53), QPoint(x + 10, 60), QPoint(x + w + 21, 60),
                                          QPoint(x + w + 21, 77), QPoint(x + 10, 77), QPoint(x + 3, 53)}));
            QCOMPARE(b.text.topLeft, QPointF(x + 16, 62));
        } else {
            QCOMPARE(b.outline, QPolygon({QPoint(x - 3, 53), QPoint(x - 10, 60), QPoint(x - w - 21, 60),
                                          QPoint(x - w - 21, 77), QPoint(x - 10, 77), QPoint(x - 3, 53)}));
            QCOMPARE(b.text.topLeft, QPointF(x - w - 14, 62));
        }
        QCOMPARE(b.text.cellHeight, 14);
        QCOMPARE(b.text.weight, 500);
    }

    // The given point is the bottom of the pole, which rises 15 pixels from y 20 to y 5, with the
    // cloth 8 wide and 5 high at its top. The marker rectangle is built from inclusive corners, so
    // 7 to 14 means 8 pixels each way.
    void flagStandsOnItsFoot() {
        const QPolygon f = flagPolygon(QPoint(10, 20));
        QCOMPARE(f, QPolygon({QPoint(10, 5), QPoint(9, 5), QPoint(9, 20), QPoint(10, 20), QPoint(10, 5),
                              QPoint(18, 5), QPoint(18, 10), QPoint(10, 10)}));
        QCOMPARE(streetMarkerRect(QPoint(10, 20)), QRect(QPoint(7, 17), QPoint(14, 24)));
    }

    void labelOverlappingAnEarlierOneIsSkipped_data() {
        QTest::addColumn<QPointF>("at");
        QTest::addColumn<int>("angle");
        QTest::addColumn<bool>("kept");
        // The first label "12" stands at (100, 100), about 14 x 13 pixels.
        QTest::newRow("same place") << QPointF(100, 100) << 0 << false;
        QTest::newRow("half over") << QPointF(106, 104) << 0 << false;
        QTest::newRow("beside") << QPointF(130, 100) << 0 << true;
        QTest::newRow("below") << QPointF(100, 120) << 0 << true;
        // Angles are in tenths of a degree, so 900 is a quarter turn and 450 an eighth.
        QTest::newRow("turned across it") << QPointF(90, 120) << 900 << false;
        QTest::newRow("turned, clear of its box") << QPointF(95, 140) << 450 << true;
    }
    void labelOverlappingAnEarlierOneIsSkipped() {
        QFETCH(QPointF, at);
        QFETCH(int, angle);
        QFETCH(bool, kept);
        LabelPass pass;
        MapText first;
        first.text = QStringLiteral("12");
        first.topLeft = QPointF(100, 100);
        first.cellHeight = 12;
        QVERIFY(pass.place(first));
        MapText second = first;
        second.text = QStringLiteral("ленина");
        second.topLeft = at;
        second.angle = angle;
        QCOMPARE(pass.place(second), kept);
        QCOMPARE(pass.placed().size(), std::size_t(kept ? 2 : 1));
        // Holds in every row: a refused label must leave no trace in the pass, and a kept one lies
        // away from this corner of the first.
        QCOMPARE(pass.meeting(QRectF(100, 100, 2, 2)).size(), std::size_t(1));
        // After clearing, the same label must fit, which shows that only the first label stood in
        // its way.
        pass.clear();
        QVERIFY(pass.place(second));
    }

    // "25" beside "16" must not read "2516": a label keeps a space's width from the ones before.
    void neighbouringNumbersKeepASpaceApart_data() {
        QTest::addColumn<bool>("beside"); // else below
        QTest::addColumn<double>("spaces");
        QTest::addColumn<bool>("kept");
        QTest::newRow("touching beside") << true << 0.0 << false;
        QTest::newRow("half a space beside") << true << 0.5 << false;
        // Slightly more than one space, so that rounding in the measured widths cannot tip the row
        // to the refused side.
        QTest::newRow("a space beside") << true << 1.05 << true;
        QTest::newRow("touching below") << false << 0.0 << false;
        QTest::newRow("a space below") << false << 1.05 << true;
    }
    void neighbouringNumbersKeepASpaceApart() {
        QFETCH(bool, beside);
        QFETCH(double, spaces);
        QFETCH(bool, kept);
        LabelPass pass;
        MapText first;
        first.text = QStringLiteral("25");
        first.topLeft = QPointF(100, 100);
        first.cellHeight = 12;
        QVERIFY(pass.place(first));
        const QSizeF size = mapTextSize(first);
        const double gap = spaces * mapSpaceWidth(first);
        // A space width of zero would turn the rows with a gap into touching ones, so the gap is
        // checked before use.
        QVERIFY(gap > 0 || spaces == 0);
        MapText second = first;
        second.text = QStringLiteral("16");
        // The second label starts where the measured box of the first ends, plus the gap. At half
        // a space the boxes do not overlap, yet the label must still be refused.
        second.topLeft = beside ? QPointF(100 + size.width() + gap, 100) : QPointF(100, 100 + size.height() + gap);
        QCOMPARE(pass.place(second), kept);
    }

    // The cell size is meant as the full line height, not the em size. Fonts scale in steps, so up
    // to 1.5 pixels of difference is accepted.
    void mapFontSizedByCellHeight() {
        for (int cell : {11, 14, 19, 26}) {
            const QFontMetricsF fm(mapFont(cell, 400));
            QVERIFY2(qAbs(fm.height() - cell) <= 1.5, qPrintable(QString::number(fm.height())));
        }
        QCOMPARE(mapFont(14, 500).weight(), QFont::Medium);
    }
};

// The class is local to this source file, so callers create it here. It has no parent, and the
// caller takes ownership.
QObject* newTestLabels() { return new TestLabels; }

#include "test_labels.moc"
