// The map's ruler and the map on paper.
#include "layerfixture.h"

#include "map/mappage.h"
#include "map/mapruler.h"

#include <QPainter>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

using namespace vg::map;

namespace {

constexpr double cityWidth = 5000;

// Rounds to a whole pixel, so a clicked map point can land half a pixel off on each axis. At zoom
// 0.2 a pixel is 5 m, which is why the length checks below allow some metres.
void click(QWidget* w, QPointF at) {
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, at.toPoint());
}

// The mean difference of two pictures of one size, 0..255 a channel.
double meanDifference(const QImage& a, const QImage& b) {
    // In RGB32 each pixel is one QRgb, so the rows can be read through the casts below. The loops
    // run over the first picture's size, so the second must be at least as wide and high.
    const QImage x = a.convertToFormat(QImage::Format_RGB32), y = b.convertToFormat(QImage::Format_RGB32);
    double sum = 0;
    for (int row = 0; row < x.height(); ++row) {
        const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
        const auto* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col)
            sum += std::abs(qRed(p[col]) - qRed(q[col])) + std::abs(qGreen(p[col]) - qGreen(q[col])) +
                   std::abs(qBlue(p[col]) - qBlue(q[col]));
    }
    // Divided by the three channels as well as by the pixels: white against black gives 255, and a
    // difference of 30 in red alone gives 10.
    return sum / (3.0 * x.width() * x.height());
}

} // namespace

// Checks the ruler and the paper output through a shown MapPage. One city is written for the whole
// run and init builds a new page over it for each test, so points, zoom and the ruler's state
// never carry over.
class TestMapMeasure : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        QVERIFY(city_.isValid());
        writeCity(city_.path(), cityWidth);
    }
    void init() {
        page_ = std::make_unique<MapPage>();
        page_->resize(800, 520);
        page_->show();
        QVERIFY(QTest::qWaitForWindowExposed(page_.get()));
        page_->setup(city_.path());
        gis_ = page_->viewer();
        button_ = page_->findChild<QToolButton*>(QStringLiteral("btnRuler"));
        QVERIFY(button_);
    }
    void cleanup() { page_.reset(); }

    void distancesReadAsTheMapSaysThem_data() {
        QTest::addColumn<double>("metres");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("text");
        QTest::newRow("metres") << 240.4 << 2 << QStringLiteral("240 м");
        QTest::newRow("nothing") << 0.0 << 2 << QStringLiteral("0 м");
        QTest::newRow("just under a km") << 999.4 << 2 << QStringLiteral("999 м");
        // The unit is chosen after rounding: 999.6 rounds to 1000 m and so reads in kilometres,
        // while 999.4 stays 999 m.
        QTest::newRow("rounds to a km") << 999.6 << 2 << QStringLiteral("1,00 км");
        QTest::newRow("kilometres") << 1350.0 << 2 << QStringLiteral("1,35 км");
        QTest::newRow("one decimal") << 1234.0 << 1 << QStringLiteral("1,2 км");
        QTest::newRow("not a number") << std::nan("") << 2 << QStringLiteral("0 м");
    }
    void distancesReadAsTheMapSaysThem() {
        QFETCH(double, metres);
        QFETCH(int, decimals);
        QFETCH(QString, text);
        QCOMPARE(distanceText(metres, decimals), text);
    }

    void clicksSetPointsAndTheLineKeepsThroughPanAndZoom() {
        MapRuler* ruler = page_->ruler();
        gis_->setView(0.2, QPointF(cityWidth / 2, cityWidth / 2));
        click(gis_, gis_->mapToScreen({2000, 2000})); // the ruler is off: nothing is set
        QVERIFY(ruler->points().empty());
        button_->click();
        QVERIFY(ruler->isActive());
        // Legs of 300 m and 400 m: 700 m in all.
        for (const QPointF m : {QPointF(2000, 2000), QPointF(2300, 2000), QPointF(2300, 2400)})
            click(gis_, gis_->mapToScreen(m));
        QCOMPARE(int(ruler->points().size()), 3);
        // Three pixels of room for the rounding in click: 15 m at zoom 0.2.
        QVERIFY(std::abs(ruler->totalLength() - 700) < 1 / gis_->zoom() * 3);
        QVERIFY(button_->accessibleDescription().contains(QStringLiteral("Измерено")));
        gis_->setView(0.5, QPointF(2100, 2100));
        QCOMPARE(int(ruler->points().size()), 3);
        // The points were set at 5 m a pixel and that error stays in the length after the zoom to
        // 0.5, where three pixels would be only 6 m.
        QVERIFY(std::abs(ruler->totalLength() - 700) < 20);

        // Enter ends the line; the next click begins a new one.
        gis_->setFocus();
        QTest::keyClick(gis_, Qt::Key_Return);
        QVERIFY(ruler->isFinished());
        click(gis_, gis_->mapToScreen({2100, 2100}));
        QCOMPARE(int(ruler->points().size()), 1);
        // Escape clears; the button again switches it off.
        QTest::keyClick(gis_, Qt::Key_Escape);
        QVERIFY(ruler->points().empty());
        // Escape must leave the ruler on: had it switched it off, this click would switch it on
        // again and the next check would fail.
        button_->click();
        QVERIFY(!ruler->isActive());
    }

    void keyboardSetsPointsAtTheCross() {
        MapRuler* ruler = page_->ruler();
        gis_->setView(0.2, QPointF(2000, 2000));
        button_->click();
        gis_->setFocus();
        QTest::keyClick(gis_, Qt::Key_Space);
        QTest::keyClick(gis_, Qt::Key_Right); // the map moves a quarter of its width
        QTest::keyClick(gis_, Qt::Key_Space);
        QCOMPARE(int(ruler->points().size()), 2);
        // The leg in metres is a quarter of the view's width divided by the zoom: a view of 800
        // pixels at 0.2 gives 200 / 0.2 = 1000 m.
        QVERIFY(std::abs(ruler->totalLength() - 0.25 * gis_->width() / gis_->zoom()) < 2 / gis_->zoom());
        QTest::keyClick(gis_, Qt::Key_Return);
        QVERIFY(ruler->isFinished());
    }

    void doubleClickEndsTheLineWithoutAPointTwice() {
        MapRuler* ruler = page_->ruler();
        gis_->setView(0.2, QPointF(2000, 2000));
        button_->click();
        click(gis_, gis_->mapToScreen({1900, 2000}));
        const QPoint last = gis_->mapToScreen({2100, 2000}).toPoint();
        QTest::mouseClick(gis_, Qt::LeftButton, Qt::NoModifier, last);
        // The click before has already set the second point on this pixel, so the double click
        // must end the line without adding a third.
        QTest::mouseDClick(gis_, Qt::LeftButton, Qt::NoModifier, last);
        QVERIFY(ruler->isFinished());
        QCOMPARE(int(ruler->points().size()), 2);
    }

    void farPointsAndTheLargestZoomDrawCheaply() {
        MapRuler* ruler = page_->ruler();
        button_->click();
        ruler->addPoint({-1e12, -1e12});
        ruler->addPoint({1e12, 1e12});
        ruler->addPoint({std::nan(""), 0}); // refused
        QCOMPARE(int(ruler->points().size()), 2);
        gis_->setZoom(GisViewer::largestZoom);
        gis_->repaintNow(); // the line is cut to the view before the painter
    }

    void printedMapIsTheScreensDrawing() {
        gis_->setView(0.3, QPointF(cityWidth / 2, cityWidth / 2));
        button_->click();
        page_->ruler()->addPoint({2400, 2400});
        page_->ruler()->addPoint({2700, 2600});
        gis_->repaintNow();
        const QImage screen = gis_->grab().toImage();
        // The sheet at twice the screen's size, its map part scaled back, against the screen.
        const QSize size = gis_->size();
        // The map takes the upper 95 % of the sheet and is to be twice the view's size, hence the
        // division. A view 500 high gives 1052.6, cut to 1052; the 1 added keeps the map part from
        // falling short.
        QImage sheet(size.width() * 2, int(size.height() * 2 / 0.95) + 1, QImage::Format_RGB32);
        sheet.fill(Qt::white);
        {
            QPainter p(&sheet);
            page_->paintSheet(p, QRectF(QPointF(0, 0), QSizeF(sheet.size())));
        }
        const QImage mapPart = sheet.copy(QRect(QPoint(0, 0), size * 2)).scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        const QImage inner = mapPart.copy(QRect(20, 20, size.width() - 120, size.height() - 60));
        // On a scaled display grab gives more pixels than the view's own size, so the picture is
        // brought to that size before the same inner part is cut from it.
        const QImage innerScreen = screen.scaled(size).copy(QRect(20, 20, size.width() - 120, size.height() - 60));
        QVERIFY2(meanDifference(inner, innerScreen) < 6, qPrintable(QString::number(meanDifference(inner, innerScreen))));
        QVERIFY(meanDifference(inner, QImage(inner.size(), QImage::Format_RGB32)) > 20); // not blank
    }

    void savedAsPngAndPdf() {
        QTemporaryDir out;
        const QString png = out.filePath(QStringLiteral("карта.png"));
        const QString pdf = out.filePath(QStringLiteral("карта.pdf"));
        // saveMapTo answers with an error text, which is empty when the file was written.
        QCOMPARE(page_->saveMapTo(png), QString());
        QCOMPARE(page_->saveMapTo(pdf), QString());
        const QImage image(png);
        QVERIFY(image.width() >= gis_->width() * 3);
        QFile f(pdf);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(f.read(5) == "%PDF-");
        // A folder that cannot be written is said, and nothing is left behind.
        QVERIFY(!page_->saveMapTo(out.filePath(QStringLiteral("нет/карта.png"))).isEmpty());
    }

private:
    QTemporaryDir city_;
    std::unique_ptr<MapPage> page_;
    GisViewer* gis_ = nullptr;
    QToolButton* button_ = nullptr;
};

// The caller owns the object, as it gets no parent here.
QObject* newTestMapMeasure() { return new TestMapMeasure; }

#include "test_mapmeasure.moc"
