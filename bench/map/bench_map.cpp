// Map benchmarks over a generated installation, with the viewer at the size the map pane has at
// the first window size: the first load of the eight layers, and at every zoom level of the zoom
// rule table, from the whole map to the largest zoom, a full repaint and an overlay repaint (the
// firm's flags, a street marker and a building callout over the cached picture), each against a
// bare QPainter loop that draws the same visible, clipped shapes and labels the cheapest way.
//   bench_map DIR            an installation (vestgrad-makedata DIR --firms N)
//   bench_map --firms N      an installation of N firms generated here (default 3000)
#include "map/basemap.h"
#include "map/clip.h"
#include "map/labelpass.h"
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

// Style 1 becomes dashes; every other value is drawn as a solid line.
Qt::PenStyle barePen(int style) { return style == 1 ? Qt::DashLine : Qt::SolidLine; }

// The picture of the current view with plain QPainter calls: the layer's R-tree gives the shapes
// in view, each is moved to the screen and cut to it, one pen and brush a layer, translucent
// layers drawn opaque into one image and blended once, then the labels that do not overlap an
// earlier one, in one font a layer.
void bareRender(QPainter& p, const GisViewer& gis, const MapPage& page, QImage& layerImage) {
    const QRectF view = gis.visibleExtent();
    const double z = gis.zoom();
    // ox, oy is the map point at the top left corner of the viewer. Map y grows upwards and screen
    // y downwards, so half the height is added and toScreen subtracts y from oy. With width 365,
    // zoom 2 and centre x 100, ox is 100 - 182.5 / 2 = 8.75, and x 100 lands at (100 - 8.75) * 2 =
    // 182.5, the middle.
    const double ox = gis.center().x() - gis.width() / 2.0 / z, oy = gis.center().y() + gis.height() / 2.0 / z;
    const QRectF screen(0, 0, gis.width(), gis.height());
    // These buffers are shared by all shapes and layers so that their memory is reused. Each call
    // of toScreen overwrites buf, so a part has to be clipped before the next one is converted.
    QPolygonF buf, cut;
    std::vector<QPolygonF> pieces;
    std::vector<int> ids;
    auto toScreen = [&](const PointRun& part) {
        buf.resize(part.size());
        for (qsizetype i = 0; i < part.size(); ++i)
            buf[i] = QPointF((part[i].x() - ox) * z, (oy - part[i].y()) * z);
    };
    // Layers are painted in index order, so a later layer covers an earlier one.
    for (int li = 0; li < gis.layerCount(); ++li) {
        const VectorLayer& l = *gis.layer(li);
        // transparency works as opacity in percent: 0 or less skips the layer, 100 draws it
        // straight to p, and values between go through layerImage.
        const LayerStyle& s = l.style();
        if (!l.isVisible() || s.transparency <= 0)
            continue;
        l.query(view, ids);
        if (ids.empty())
            continue;
        const bool translucent = s.transparency < 100;
        // The image is shared by all translucent layers, so the previous layer's pixels must be
        // cleared first.
        if (translucent)
            layerImage.fill(Qt::transparent);
        QPainter layerPainter;
        if (translucent)
            layerPainter.begin(&layerImage);
        // From here on the drawing code is the same for both cases; q is either the caller's
        // painter or the one on layerImage. layerPainter stays inactive for an opaque layer.
        QPainter& q = translucent ? layerPainter : p;
        q.setRenderHint(QPainter::Antialiasing, l.isAntialiased());
        const double aw = gis.sizeToPixels(s.area.outlineWidth), lw = gis.sizeToPixels(s.line.width);
        const double low = gis.sizeToPixels(s.line.outlineWidth);
        const double areaSmart = gis.sizeToPixels(s.area.smartSize), lineSmart = gis.sizeToPixels(s.line.smartSize);
        // The clip is wider than the screen by the outline width and 16 px, so the edges that
        // clipping adds along the border, and their outline, fall outside the picture. An outline
        // of 2 px gives a margin of 18 px on each side.
        const QRectF areaClip = screen.adjusted(-aw - 16, -aw - 16, aw + 16, aw + 16);
        // Half the line, its outline and 16 px to spare: a 6 px line with a 1 px outline gives 3 +
        // 1 + 16 = 20 px.
        const double reach = lw / 2 + low + 16;
        const QRectF lineClip = screen.adjusted(-reach, -reach, reach, reach);
        // QPainter draws a pen of width 0 as a one pixel line, so an area without an outline needs
        // NoPen instead.
        const QPen areaPen = aw > 0 ? QPen(s.area.outlineColor, aw, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin)
                                    : QPen(Qt::NoPen);
        // The outline is a wider line underneath the real one. With lw 6 and low 1 it is 8 px
        // wide, which leaves 1 px showing on each side once linePen is drawn over it.
        const QPen outlinePen(s.line.outlineColor, lw + 2 * low, barePen(s.line.outlineStyle), Qt::FlatCap, Qt::RoundJoin);
        const QPen linePen(s.line.color, lw, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin);
        q.setPen(areaPen);
        q.setBrush(QBrush(s.area.color));
        for (int i : ids) {
            const Shape& sh = l.shape(i);
            // Width plus height of the bounds in pixels, the measure the smart sizes are compared
            // with. A shape of 3 by 2 units at zoom 2 gives 10, so a limit of 10 or more drops it;
            // a limit of 0 drops nothing.
            const double onScreen = (sh.bounds.width() + sh.bounds.height()) * z;
            if (sh.kind == ShapeKind::Area) {
                if (areaSmart > 0 && onScreen <= areaSmart)
                    continue;
                // A single ring needs no path and goes straight to drawPolygon.
                if (sh.parts.size() == 1) {
                    toScreen(sh.parts.front());
                    clipRing(buf, areaClip, cut);
                    if (!cut.isEmpty())
                        q.drawPolygon(cut, Qt::OddEvenFill);
                } else {
                    // All rings go into one path, because the odd-even rule leaves an inner ring
                    // open as a hole only when it is filled together with the outer one.
                    QPainterPath path;
                    path.setFillRule(Qt::OddEvenFill);
                    for (const PointRun part : sh.parts) {
                        toScreen(part);
                        clipRing(buf, areaClip, cut);
                        path.addPolygon(cut);
                        path.closeSubpath();
                    }
                    q.drawPath(path);
                }
            } else if (sh.kind == ShapeKind::Line) {
                if (lineSmart > 0 && onScreen <= lineSmart)
                    continue;
                // Cleared once a shape and not once a part: the pieces of all parts are gathered
                // first, so that every outline is drawn before any of the lines on top.
                pieces.clear();
                for (const PointRun part : sh.parts) {
                    toScreen(part);
                    clipPolyline(buf, lineClip, pieces);
                }
                q.setBrush(Qt::NoBrush);
                if (low > 0) {
                    q.setPen(outlinePen);
                    for (const QPolygonF& piece : pieces)
                        q.drawPolyline(piece);
                }
                if (lw > 0) {
                    q.setPen(linePen);
                    for (const QPolygonF& piece : pieces)
                        q.drawPolyline(piece);
                }
                // Areas and lines can share a layer, and the area pen and brush are set only once
                // before the loop, so a line has to put them back for the next area.
                q.setPen(areaPen);
                q.setBrush(QBrush(s.area.color));
            }
        }
        // Blending the finished layer once keeps overlapping shapes within it from adding up to a
        // denser colour. The painter must end before its image is read, and the opacity goes back
        // to 1 for the layers and labels that follow.
        if (translucent) {
            layerPainter.end();
            p.setOpacity(s.transparency / 100.0);
            p.drawImage(0, 0, layerImage);
            p.setOpacity(1);
        }
    }
    // Labels come after the whole layer loop, so no shape can cover them.
    const double level = gis.zoomLevel();
    const VectorLayer& roads = *const_cast<GisViewer&>(gis).layer(QStringLiteral("Roads"));
    for (const char* name : {"Street_Names", "buildings"}) {
        const VectorLayer& l = *const_cast<GisViewer&>(gis).layer(QString::fromLatin1(name));
        const bool streets = l.name() == u"Street_Names";
        // The limits are exclusive: at level 3 there are no names yet, at level 5 street names
        // only, at level 8 house numbers as well.
        if (level <= (streets ? 3 : 7))
            continue;
        const int fText = l.fieldIndex(streets ? u"Tab_label" : u"Number");
        const int fRot = l.fieldIndex(u"ROTATION");
        const int cell = streets ? page.streetLabelSize() : page.houseLabelSize();
        const QFont font = mapFont(cell, 400);
        p.setFont(font);
        // drawText places the baseline while a MapText gives the top left corner, so the ascent is
        // added to y when drawing.
        const double ascent = QFontMetricsF(font).ascent();
        const QFontMetricsF fm(font);
        // Each of the two label layers gets its own pass, so house numbers are not tested against
        // the street names already drawn.
        LabelPass pass;
        // Street names above level 12 repeat along their road, from name points up to 400 px off.
        const bool repeat = streets && level > 12;
        // 400 px expressed in map units, because the query works on the map: 200 units at zoom 2.
        const double reach = repeat ? 400 / z : 0;
        l.query(view.adjusted(-reach, -reach, reach, reach), ids);
        bool penSet = false;
        auto draw = [&](const MapText& t) {
            if (!pass.place(t))
                return;
            // The colour of the first label drawn is kept for the rest of the layer.
            if (!penSet) {
                p.setPen(t.color);
                penSet = true;
            }
            // Angles are in tenths of a degree, counter-clockwise, while QPainter turns clockwise
            // on the screen, hence the minus sign: 900 becomes rotate(-90), text running upwards.
            // save and restore keep the rotation from reaching the next label.
            if (t.angle) {
                p.save();
                p.translate(t.topLeft);
                p.rotate(-t.angle / 10.0);
                p.drawText(QPointF(0, ascent), t.text);
                p.restore();
            } else {
                p.drawText(t.topLeft + QPointF(0, ascent), t.text);
            }
        };
        // A turned label may extend its full width in any direction, so the same margin of w + 20
        // applies on all four sides. With w 80 on a 365 px wide viewer, x may lie between -100 and
        // 465.
        auto meetsView = [&](const MapText& t, double w) {
            return t.topLeft.x() >= -w - 20 && t.topLeft.x() <= screen.width() + w + 20 && t.topLeft.y() >= -w - 20
                   && t.topLeft.y() <= screen.height() + w + 20;
        };
        for (int i : ids) {
            const Shape& sh = l.shape(i);
            const QPointF at((sh.centroid.x() - ox) * z, (oy - sh.centroid.y()) * z);
            const auto t = streets ? streetLabel(l.fieldAt(i, fText), l.fieldAt(i, fRot).toDouble(), level, at, cell)
                                   : houseLabel(l.fieldAt(i, fText), level, at, cell);
            if (!t)
                continue;
            if (!streets) {
                draw(*t);
                continue;
            }
            const double w = fm.horizontalAdvance(t->text), h = fm.height();
            // A street can have several name points, so a name is left out when the same text
            // already stands within its width plus 60 px. The repeats below are still tried in
            // that case, and also when the name point itself is out of view.
            if (meetsView(*t, w) && !pass.sameTextNear(*t, w + 60))
                draw(*t);
            if (!repeat)
                continue;
            std::vector<int> under;
            // The small box around the name point only narrows the candidates through the index;
            // the loop then keeps an area that really contains the point. If several do, the last
            // one found is used.
            roads.query(QRectF(sh.centroid - QPointF(0.5, 0.5), QSizeF(1, 1)), under);
            const Shape* road = nullptr;
            for (int r : under)
                if (roads.shape(r).kind == ShapeKind::Area && distanceToShape(roads.shape(r), sh.centroid) == 0)
                    road = &roads.shape(r);
            if (!road)
                continue;
            // Unit vectors on the screen, where y points down: along follows the text, across goes
            // from its top to its bottom. Angle 0 gives (1, 0) and (0, 1); angle 900 gives (0, -1)
            // and (1, 0).
            const double a = t->angle / 10.0 * 3.14159265358979323846 / 180;
            const QPointF along(std::cos(a), -std::sin(a)), across(std::sin(a), std::cos(a));
            // Reverses the toScreen formula to get back to map units; the cheap bounds test comes
            // before the exact distance.
            auto onRoad = [&](QPointF q) {
                const QPointF m(q.x() / z + ox, oy - q.y() / z);
                return road->bounds.contains(m) && distanceToShape(*road, m) == 0;
            };
            for (int dir : {1, -1}) {
                // Copies step away from the name point by the text width plus 120 px, so a name 80
                // px wide repeats at 200, 400, 600 px and so on. The first copy with either end of
                // its middle line off the road, or more than 4000 px out, ends this direction.
                for (int k = 1; k < 200; ++k) {
                    MapText copy = *t;
                    copy.topLeft = t->topLeft + along * (dir * k * (w + 120));
                    const QPointF start = copy.topLeft + across * (h / 2);
                    if (std::abs(copy.topLeft.x()) > 4000 || std::abs(copy.topLeft.y()) > 4000 || !onRoad(start)
                        || !onRoad(start + along * w))
                        break;
                    // The distance is a little under one step, 180 px for a step of 200, so
                    // neighbours in the same row do not suppress each other, while rows started
                    // from other name points of the street do not double up.
                    if (meetsView(copy, w) && !pass.sameTextNear(copy, (w + 120) * 0.9))
                        draw(copy);
                }
            }
        }
    }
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
    // The view limits are written as plain decimals with three places. BETWEEN needs the smaller
    // value first, so top() has to be the lower y of the extent. There is no ORDER BY: which
    // twenty points come back does not matter.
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
        // The text before the first space is passed as the street type and the rest as the name.
        // Without a space indexOf gives -1, and both left(-1) and mid(0) return the whole text.
        const qsizetype space = street.indexOf(u' ');
        page.mapAddresses().add(street.left(space), street.mid(space + 1), q.longText(u"H"));
        q.next();
    }
    q.close();
    page.SearchAddress();
    gis.invalidate();
    gis.repaintNow();
    // The same limit as for house numbers in bareRender; at level 7 or lower no building is
    // clicked.
    if (gis.zoomLevel() > 7) {
        const QPointF middle(gis.width() / 2.0, gis.height() / 2.0);
        int best = -1;
        double bestDistance = 1e300;
        // Picks the numbered building whose centroid is nearest the middle of the viewer. Those
        // with an empty or placeholder number are passed over, and best stays -1 if none is left.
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

// One row of the table. Times are medians in milliseconds, and level is what the viewer reports
// after zooming, not the level asked for.
struct LevelFigures {
    QString name;
    double level = 0;
    double full = 0, bareFull = 0, overlay = 0, bareOverlay = 0;
    int flags = 0;
    bool callout = false;
};

} // namespace

int main(int argc, char** argv) {
    // Qt picks its platform plugin while QApplication is constructed, so the variable must be set
    // before that. A value set by the user is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    // The folder is deleted when this object goes, so it is declared before the page and the
    // connection, which are destroyed first.
    QTemporaryDir work;
    const QString dir = vg::bench::installationFor(args, work, 3000);
    std::printf("installation: %s\ncores (nproc): %d\n", qPrintable(dir), QThread::idealThreadCount());

    MapPage page;
    page.resize(600, 600);
    vg::bench::showExposed(page);
    GisViewer* gis = page.viewer();
    gis->setFixedSize(viewerSize); // the tool bar may ask for more width than the pane has
    // Applies the layout now instead of at the next event, so the sizes used below are already
    // final.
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
    // The results are thrown away, only the time counts. page.setup has read the same files just
    // before, so the system may serve them from its file cache.
    for (const BaseLayer& l : baseLayers()) {
        QElapsedTimer t;
        t.start();
        readLayerFile(vg::data::findFileNoCase(dir, l.path), l.format, l.name, l.fields);
        std::printf(" %s %.0f ms;", qPrintable(l.name), double(t.nsecsElapsed()) / 1e6);
    }
    std::printf("\n");

    // Opened after the load was timed, so the database has no part in that figure.
    vg::data::Connection base;
    base.setEngineFile(QDir(dir).filePath(QStringLiteral("Data.dll")));
    base.setDatabaseFile(QDir(dir).filePath(QStringLiteral("Data.dat")));
    page.setDirectory(&base);

    // The whole map, the upper bound of every row of the zoom rule table, the largest zoom.
    std::vector<std::pair<QString, double>> views{{QStringLiteral("whole map"), 0}};
    for (double level : {1.0, 3.0, 5.0, 8.0, 12.0, 18.0, 22.0, 23.0, 27.0, 33.0, 50.0})
        views.emplace_back(QStringLiteral("level %1").arg(level), level);
    views.emplace_back(QStringLiteral("largest zoom"), -1);

    const QPointF middle = gis->extent().center();
    // Both images must match the viewer's size, since bareRender draws in its screen coordinates.
    // layerImage needs an alpha channel to be blended; image is opaque.
    QImage image(gis->size(), QImage::Format_RGB32);
    QImage layerImage(gis->size(), QImage::Format_ARGB32_Premultiplied);
    std::vector<LevelFigures> figures;
    std::printf("\n%-14s %8s %10s %10s %7s %10s %10s %6s\n", "view", "level", "full ms", "bare ms", "ratio",
                "overlay ms", "bare ms", "marks");
    for (const auto& [name, level] : views) {
        // 0 and -1 in the list are markers, not levels: 0 shows the whole map, a negative value
        // takes the largest zoom.
        if (level == 0) {
            gis->fullExtent();
        } else {
            const double z = level < 0 ? GisViewer::largestZoom : gis->levelToZoom(level);
            // On a small map a low level may lie below the zoom that fits it all; such a row is
            // printed without figures.
            if (z < gis->fitZoom()) {
                std::printf("%-14s %8.3f   (below the whole map)\n", qPrintable(name), level);
                continue;
            }
            gis->setZoom(z);
            gis->setCenter(middle);
        }
        // Removes the addresses of the previous view, and one untimed repaint follows before the
        // measuring starts.
        page.clearMapAddresses();
        page.repaintNow();
        LevelFigures f;
        f.name = name;
        f.level = gis->zoomLevel();
        f.full = medianMs(9, [&] {
            // Without this each repaint would reuse the cached picture and measure the overlay
            // only.
            gis->invalidate();
            gis->repaintNow();
        });
        f.bareFull = medianMs(9, [&] {
            image.fill(background);
            QPainter p(&image);
            bareRender(p, *gis, page, layerImage);
        });
        // The marks are added only after both full repaints were measured. They are then copied,
        // so that bareOverlay draws the same ones in every run.
        showOverlays(page, base);
        const PaintedMarks marks = page.paintedMarks();
        f.flags = int(marks.flags.size());
        f.callout = marks.buildingBalloon.has_value();
        // No invalidate here: the picture stays cached and only the marks are painted again.
        f.overlay = medianMs(31, [&] { gis->repaintNow(); });
        QImage picture(gis->size(), QImage::Format_RGB32);
        {
            // Rendered once outside the timing, so the bare loop pays only for copying it. The
            // inner block ends this painter before the picture is read.
            QPainter p(&picture);
            gis->render(p);
        }
        f.bareOverlay = medianMs(31, [&] {
            QPainter p(&image);
            bareOverlay(p, picture, *gis, marks);
        });
        // A ratio above 1 means that the viewer takes longer than the bare loop.
        std::printf("%-14s %8.3f %10.2f %10.2f %7.2f %10.3f %10.3f %3d%s\n", qPrintable(name), f.level, f.full,
                    f.bareFull, f.full / f.bareFull, f.overlay, f.bareOverlay, f.flags, f.callout ? " +callout" : "");
        // Shows each row as soon as it is measured, even when the output goes to a pipe or a file.
        std::fflush(stdout);
        figures.push_back(f);
    }
    // max_element on an empty list returns end(), which must not be dereferenced.
    if (figures.empty())
        return 1;
    const auto worstFull = *std::max_element(figures.begin(), figures.end(),
                                             [](const auto& a, const auto& b) { return a.full < b.full; });
    const auto worstOverlay = *std::max_element(figures.begin(), figures.end(),
                                                [](const auto& a, const auto& b) { return a.overlay < b.overlay; });
    // Compares the ratios, not the times: 4 ms against 2 ms (2.0) ranks as worse than 20 ms
    // against 16 ms (1.25). The three worst rows may therefore come from different views.
    const auto worstRatio = *std::max_element(figures.begin(), figures.end(), [](const auto& a, const auto& b) {
        return a.full / a.bareFull < b.full / b.bareFull;
    });
    // The goals are printed beside the figures for the reader and not tested, so the exit code
    // does not depend on them.
    std::printf("\nworst levels (goal):\n");
    std::printf("  layer load, first in this process     %9.1f ms   (< 1000)\n", load);
    std::printf("  full repaint    %-14s (%.3f) %9.2f ms   (< 30)\n", qPrintable(worstFull.name), worstFull.level,
                worstFull.full);
    std::printf("  overlay repaint %-14s (%.3f) %9.3f ms   (< 3)\n", qPrintable(worstOverlay.name), worstOverlay.level,
                worstOverlay.overlay);
    std::printf("  ratio full / bare %-12s (%.3f) %9.2f\n", qPrintable(worstRatio.name), worstRatio.level,
                worstRatio.full / worstRatio.bareFull);
    return 0;
}
