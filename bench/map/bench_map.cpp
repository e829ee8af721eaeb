// Map benchmarks over a generated installation, with the viewer at the size the map pane has at
// the first window size: the first load of the eight layers, and at every zoom level of the zoom
// rule table, from the whole map to the largest zoom, a full repaint and an overlay repaint (the
// firm's flags, a street marker and a building callout over the cached picture). Each full
// repaint is set against a bare loop of its own (barerender.h) that draws the same visible
// shapes and labels the cheapest way ("diff %": the pixels where its picture is not the viewer's).
// The full repaints are run a second time with a forest of a
// million vertices and a railway of a million vertices added to the city (heavyshapes.h).
//   bench_map DIR            an installation (vestgrad-makedata DIR --firms N)
//   bench_map --firms N      an installation of N firms generated here (default 3000)
#include "barerender.h"
#include "heavyshapes.h"

#include "map/basemap.h"
#include "map/labels.h"
#include "map/mappage.h"
#include "map/marks.h"
#include "map/zoomrule.h"

#include "data/connection.h"
#include "data/filenames.h"
#include "data/query.h"

#include "support/benchkit.h"
#include "support/exposed.h"
#include "tools/makedata/generator.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFontMetricsF>
#include <QLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTemporaryDir>
#include <QThread>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace vg::map;

namespace {

const QSize viewerSize(365, 375); // the map pane at the first window size
// Both the bare picture and its translucent layers blend over this colour; main fills the image
// with it before each bareRender run.
const QColor background(0xF8, 0xF8, 0xF8);

// Runs f the given number of times, times each run alone and returns the middle one after sorting,
// so a single slow run does not move the result. With 9 runs that is the fifth smallest, t[4];
// with 31 it is t[15]. runs must be at least 1, because the middle element is read without a
// check.
double medianMs(int runs, const std::function<void()>& f) {
    std::vector<double> t;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        f();
        t.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
}

// The overlay alone over a copy of the picture: the marks of the last repaint drawn directly.
void bareOverlay(QPainter& p, const QImage& picture, const GisViewer& gis, const PaintedMarks& marks) {
    // The opaque picture covers the whole image and so wipes the marks of the previous run.
    p.drawImage(0, 0, picture);
    p.setRenderHint(QPainter::Antialiasing, true);
    for (const QPoint& f : marks.flags)
        drawFlag(p, f);
    if (marks.streetMarker)
        drawStreetMarker(p, *marks.streetMarker);
    if (marks.streetBalloon)
        drawBalloon(p, *marks.streetBalloon);
    // A negative index means that no building is highlighted. The search below ends only at a
    // layer named buildings, so the viewer must have one.
    if (marks.highlightedShape >= 0) {
        int layer = 0;
        while (gis.layer(layer)->name() != u"buildings")
            ++layer;
        // Works on a copy, so the layer keeps its own style. The size limit is set to 0 so that a
        // small building is not dropped.
        LayerStyle highlight = gis.layer(layer)->style();
        highlight.area.color = QColor(0xFF, 0xBA, 0x1A);
        highlight.area.outlineColor = QColor(0xE9, 0x8F, 0x36);
        highlight.area.smartSize = 0;
        gis.drawShape(p, layer, marks.highlightedShape, highlight);
    }
    if (marks.buildingBalloon)
        drawBalloon(p, *marks.buildingBalloon);
}

// sendEvent delivers at once, so the widget has handled both press and release when this returns
// and the marks can be read straight after. As Qt expects, buttons() holds the left button during
// the press and nothing on release.
void sendClick(QWidget* w, QPoint at) {
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent e(type, QPointF(at), w->mapToGlobal(QPointF(at)), Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    }
}

// The firm's flags on up to twenty buildings in view, a street marker at the view's middle and,
// where the zoom allows, the callout of the building nearest the middle.
void showOverlays(MapPage& page, vg::data::Connection& base) {
    GisViewer& gis = *page.viewer();
    VectorLayer& houses = *gis.layer(QStringLiteral("buildings"));
    std::vector<int> ids;
    houses.query(gis.visibleExtent(), ids);
    page.clearMapAddresses();
    const int fNumber = houses.fieldIndex(u"Number");
    // Twenty house points of the lookup table in view, as a firm's card would list them.
    const QRectF v = gis.visibleExtent();
    vg::data::Query q(base);
    q.setSql(QStringLiteral("SELECT MAP_STREET_LINKS.NAME AS N, MAP_LINK_TAB.NUMBER AS H FROM MAP_LINK_TAB"
                            " JOIN MAP_STREET_LINKS ON MAP_LINK_TAB.STREET_ID = MAP_STREET_LINKS.ID"
                            " WHERE X BETWEEN %1 AND %2 AND Y BETWEEN %3 AND %4 LIMIT 20")
                 .arg(v.left(), 0, 'f', 3)
                 .arg(v.right(), 0, 'f', 3)
                 .arg(v.top(), 0, 'f', 3)
                 .arg(v.bottom(), 0, 'f', 3));
    q.run();
    while (!q.eof()) {
        const QString street = q.longText(u"N");
        const qsizetype space = street.indexOf(u' ');
        page.mapAddresses().add(street.left(space), street.mid(space + 1), q.longText(u"H"));
        q.next();
    }
    q.close();
    page.locateAddresses();
    gis.invalidate();
    gis.repaintNow();
    if (gis.zoomLevel() > 7) {
        const QPointF middle(gis.width() / 2.0, gis.height() / 2.0);
        int best = -1;
        double bestDistance = 1e300;
        for (int i : ids) {
            const QString n = houses.fieldAt(i, fNumber).trimmed();
            if (n.isEmpty() || isPlaceholderNumber(n))
                continue;
            const QPointF s = gis.mapToScreen(houses.shape(i).centroid);
            const double d = std::hypot(s.x() - middle.x(), s.y() - middle.y());
            if (d < bestDistance) {
                bestDistance = d;
                best = i;
            }
        }
        if (best >= 0)
            sendClick(&gis, gis.mapToScreen(houses.shape(best).centroid).toPoint());
    }
}

struct LevelFigures {
    QString name;
    double level = 0;
    double full = 0, bareFull = 0, overlay = 0, bareOverlay = 0;
    double differ = 0; // percent of pixels where the bare picture is not the viewer's
    int flags = 0;
    bool callout = false;
};

// The share of pixels (percent) where the two pictures differ by more than a shade: the bare
// side draws what the viewer draws.
double differingPixels(const QImage& a, const QImage& b) {
    if (a.size() != b.size())
        return 100;
    qint64 differ = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            if (std::abs(qRed(p) - qRed(q)) > 8 || std::abs(qGreen(p) - qGreen(q)) > 8 || std::abs(qBlue(p) - qBlue(q)) > 8)
                ++differ;
        }
    return 100.0 * double(differ) / double(a.width() * a.height());
}

BareMap::ViewState viewOf(const GisViewer& gis, const MapPage& page) {
    BareMap::ViewState v;
    v.zoom = gis.zoom();
    v.center = gis.center();
    v.size = gis.size();
    v.level = gis.zoomLevel();
    for (int i = 0; i < gis.layerCount(); ++i)
        v.opacity.push_back(gis.layer(i)->isVisible() ? gis.layer(i)->style().transparency : 0);
    v.streetCell = page.streetLabelSize();
    v.houseCell = page.houseLabelSize();
    return v;
}

// The whole map, the upper bound of every row of the zoom rule table, the largest zoom.
std::vector<std::pair<QString, double>> views() {
    std::vector<std::pair<QString, double>> out{{QStringLiteral("whole map"), 0}};
    for (double level : {1.0, 3.0, 5.0, 8.0, 12.0, 18.0, 22.0, 23.0, 27.0, 33.0, 50.0})
        out.emplace_back(QStringLiteral("level %1").arg(level), level);
    out.emplace_back(QStringLiteral("largest zoom"), -1);
    return out;
}

// Puts the view of one row in place; false when the level is below the whole map.
bool showView(GisViewer& gis, double level, QPointF middle) {
    if (level == 0) {
        gis.fullExtent();
        return true;
    }
    const double z = level < 0 ? GisViewer::largestZoom : gis.levelToZoom(level);
    if (z < gis.fitZoom())
        return false;
    gis.setZoom(z);
    gis.setCenter(middle);
    return true;
}

// Full repaints of the viewer and of the bare loop at every level; with overlays, also the
// overlay repaints over the cached picture.
std::vector<LevelFigures> runViews(MapPage& page, vg::data::Connection& base, bool overlays, bool withGoal = true) {
    GisViewer* gis = page.viewer();
    BareMap bare(*gis);
    const QPointF middle = gis->extent().center();
    QImage image(gis->size(), QImage::Format_RGB32);
    std::vector<LevelFigures> figures;
    if (overlays)
        std::printf("\n%-14s %8s %10s %10s %7s %7s %10s %10s %6s\n", "view", "level", "full ms", "bare ms", "ratio",
                    "diff %", "overlay ms", "bare ms", "marks");
    else
        std::printf("\n%-14s %8s %10s %10s %7s %8s %7s\n", "view", "level", "full ms", "bare ms", "ratio", "goal ms",
                    "diff %");
    for (const auto& [name, level] : views()) {
        if (!showView(*gis, level, middle)) {
            std::printf("%-14s %8.3f   (below the whole map)\n", qPrintable(name), level);
            continue;
        }
        page.clearMapAddresses();
        page.repaintNow();
        LevelFigures f;
        f.name = name;
        f.level = gis->zoomLevel();
        const BareMap::ViewState state = viewOf(*gis, page);
        f.full = medianMs(9, [&] {
            gis->invalidate();
            gis->repaintNow();
        });
        f.bareFull = medianMs(9, [&] {
            image.fill(background);
            QPainter p(&image);
            bare.render(p, state);
        });
        {
            QImage ours(gis->size(), QImage::Format_RGB32);
            ours.fill(background);
            QPainter p(&ours);
            gis->render(p);
            p.end();
            f.differ = differingPixels(ours, image);
        }
        if (!overlays) {
            std::printf("%-14s %8.3f %10.2f %10.2f %7.2f %8s %7.2f\n", qPrintable(name), f.level, f.full, f.bareFull,
                        f.full / f.bareFull, withGoal ? "< 30" : "-", f.differ);
            std::fflush(stdout);
            figures.push_back(f);
            continue;
        }
        showOverlays(page, base);
        const PaintedMarks marks = page.paintedMarks();
        f.flags = int(marks.flags.size());
        f.callout = marks.buildingBalloon.has_value();
        f.overlay = medianMs(31, [&] { gis->repaintNow(); });
        QImage picture(gis->size(), QImage::Format_RGB32);
        {
            QPainter p(&picture);
            gis->render(p);
        }
        f.bareOverlay = medianMs(31, [&] {
            QPainter p(&image);
            bareOverlay(p, picture, *gis, marks);
        });
        std::printf("%-14s %8.3f %10.2f %10.2f %7.2f %7.2f %10.3f %10.3f %3d%s\n", qPrintable(name), f.level, f.full,
                    f.bareFull, f.full / f.bareFull, f.differ, f.overlay, f.bareOverlay, f.flags,
                    f.callout ? " +callout" : "");
        std::fflush(stdout);
        figures.push_back(f);
    }
    return figures;
}

const LevelFigures& worst(const std::vector<LevelFigures>& figures, double LevelFigures::*field) {
    return *std::max_element(figures.begin(), figures.end(),
                             [field](const auto& a, const auto& b) { return a.*field < b.*field; });
}

const LevelFigures& worstRatio(const std::vector<LevelFigures>& figures) {
    return *std::max_element(figures.begin(), figures.end(), [](const auto& a, const auto& b) {
        return a.full / a.bareFull < b.full / b.bareFull;
    });
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    QTemporaryDir work;
    const QString dir = vg::bench::installationFor(args, work, 3000);
    std::printf("installation: %s\ncores (nproc): %d\n", qPrintable(dir), QThread::idealThreadCount());

    MapPage page;
    page.resize(600, 600);
    vg::bench::showExposed(page);
    GisViewer* gis = page.viewer();
    gis->setFixedSize(viewerSize); // the tool bar may ask for more width than the pane has
    page.layout()->activate();

    QElapsedTimer loadTimer;
    loadTimer.start();
    page.setup(dir);
    const double load = double(loadTimer.nsecsElapsed()) / 1e6;
    int shapes = 0;
    for (int i = 0; i < gis->layerCount(); ++i)
        shapes += gis->layer(i)->shapeCount();
    std::printf("layers: %d, shapes: %d (buildings %d), viewer %dx%d\n", gis->layerCount(), shapes,
                gis->layer(QStringLiteral("buildings"))->shapeCount(), gis->width(), gis->height());

    // Each layer read alone: the layers load in parallel, so the slowest sets the load time.
    std::printf("layers read alone:");
    for (const BaseLayer& l : baseLayers()) {
        QElapsedTimer t;
        t.start();
        readLayerFile(vg::data::findFileNoCase(dir, l.path), l.format, l.name, l.fields);
        std::printf(" %s %.0f ms;", qPrintable(l.name), double(t.nsecsElapsed()) / 1e6);
    }
    std::printf("\n");

    vg::data::Connection base;
    base.setEngineFile(QDir(dir).filePath(QStringLiteral("Data.dll")));
    base.setDatabaseFile(QDir(dir).filePath(QStringLiteral("Data.dat")));
    page.setDirectory(&base);

    const std::vector<LevelFigures> figures = runViews(page, base, true);
    if (figures.empty())
        return 1;

    // The same city with a forest and a railway of a million vertices each: with the fine
    // saw-tooth of traced edges (the goal's rows), then with a comb of half-metre teeth, where
    // from level 8 on every vertex is a tooth of its own on the screen and costs its ink.
    std::vector<LevelFigures> heavy;
    for (const double tooth : {0.02, 0.5}) {
        const QString heavyDir = work.filePath(QStringLiteral("heavy%1").arg(tooth));
        writeHeavyCity(dir, heavyDir, gis->extent(), tooth);
        page.clearMapAddresses();
        page.setup(heavyDir);
        std::printf("\nwith a forest and a railway of %d vertices each added, teeth of %.2f m (Forest %d shapes,"
                    " Railways %d):",
                    1'000'000, tooth, gis->layer(QStringLiteral("Forest"))->shapeCount(),
                    gis->layer(QStringLiteral("Railways"))->shapeCount());
        std::vector<LevelFigures> rows = runViews(page, base, false, tooth < 0.1);
        if (rows.empty())
            return 1;
        if (heavy.empty())
            heavy = std::move(rows);
    }

    const auto& worstFull = worst(figures, &LevelFigures::full);
    const auto& worstOverlay = worst(figures, &LevelFigures::overlay);
    const auto& worstPlain = worstRatio(figures);
    const auto& worstHeavy = worst(heavy, &LevelFigures::full);
    const auto& worstHeavyRatio = worstRatio(heavy);
    std::printf("\nworst levels (goal):\n");
    std::printf("  layer load, first in this process     %9.1f ms   (< 1000)\n", load);
    std::printf("  full repaint    %-14s (%.3f) %9.2f ms   (< 30)\n", qPrintable(worstFull.name), worstFull.level,
                worstFull.full);
    std::printf("  overlay repaint %-14s (%.3f) %9.3f ms   (< 3)\n", qPrintable(worstOverlay.name), worstOverlay.level,
                worstOverlay.overlay);
    std::printf("  ratio full / bare %-12s (%.3f) %9.2f\n", qPrintable(worstPlain.name), worstPlain.level,
                worstPlain.full / worstPlain.bareFull);
    std::printf("  full repaint, million-vertex traced shapes %-14s (%.3f) %9.2f ms   (< 30)\n", qPrintable(worstHeavy.name),
                worstHeavy.level, worstHeavy.full);
    std::printf("  ratio full / bare, million-vertex traced shapes %-12s (%.3f) %9.2f\n", qPrintable(worstHeavyRatio.name),
                worstHeavyRatio.level, worstHeavyRatio.full / worstHeavyRatio.bareFull);
    return 0;
}
