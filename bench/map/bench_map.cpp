// Map benchmarks: loading the eight layers, full and overlay-only repaints against bare QPainter
// drawing of the same shapes and labels, and the nearest-shape lookup.
//   bench_map [--dir INSTALLATION] [--blocks N]   (default: a generated city of 80 x 80 blocks)
#include "citygen.h"

#include "map/labels.h"
#include "map/mappage.h"
#include "map/marks.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFontMetricsF>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace vg::map;

namespace {

double medianMs(int runs, const std::function<void()>& f) {
    std::vector<double> t;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        f();
        t.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
}

// The same drawing with plain QPainter calls: a linear scan of every layer, one pen and brush per
// layer, the same labels.
void bareRender(QPainter& p, const GisViewer& gis, const MapPage& page) {
    p.setRenderHint(QPainter::Antialiasing, true);
    const QRectF view = gis.visibleExtent();
    const double z = gis.zoom();
    const double ox = gis.center().x() - gis.width() / 2.0 / z, oy = gis.center().y() + gis.height() / 2.0 / z;
    QPolygonF buf;
    auto toScreen = [&](const QPolygonF& part) {
        buf.resize(part.size());
        for (qsizetype i = 0; i < part.size(); ++i)
            buf[i] = QPointF((part[i].x() - ox) * z, (oy - part[i].y()) * z);
    };
    for (int li = 0; li < gis.layerCount(); ++li) {
        const VectorLayer& l = *gis.layer(li);
        const LayerStyle& s = l.style();
        if (s.transparency <= 0)
            continue;
        p.setOpacity(s.transparency / 100.0);
        const double aw = gis.sizeToPixels(s.area.outlineWidth), lw = gis.sizeToPixels(s.line.width);
        const double low = gis.sizeToPixels(s.line.outlineWidth);
        const double areaSmart = gis.sizeToPixels(s.area.smartSize), lineSmart = gis.sizeToPixels(s.line.smartSize);
        const QPen areaPen = aw > 0 ? QPen(s.area.outlineColor, aw, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin) : QPen(Qt::NoPen);
        const QBrush areaBrush(s.area.color);
        for (int i = 0; i < l.shapeCount(); ++i) {
            const Shape& sh = l.shape(i);
            if (!sh.bounds.intersects(view) && !view.contains(sh.bounds.topLeft()))
                continue;
            const double onScreen = (sh.bounds.width() + sh.bounds.height()) * z;
            if (sh.kind == ShapeKind::Area) {
                if (areaSmart > 0 && onScreen <= areaSmart)
                    continue;
                p.setPen(areaPen);
                p.setBrush(areaBrush);
                toScreen(sh.parts.front());
                p.drawPolygon(buf, Qt::OddEvenFill);
            } else if (sh.kind == ShapeKind::Line) {
                if (lineSmart > 0 && onScreen <= lineSmart)
                    continue;
                p.setBrush(Qt::NoBrush);
                for (const QPolygonF& part : sh.parts) {
                    toScreen(part);
                    if (low > 0) {
                        p.setPen(QPen(s.line.outlineColor, lw + 2 * low, Qt::DashLine, Qt::FlatCap, Qt::RoundJoin));
                        p.drawPolyline(buf);
                    }
                    if (lw > 0) {
                        p.setPen(QPen(s.line.color, lw, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin));
                        p.drawPolyline(buf);
                    }
                }
            }
        }
    }
    p.setOpacity(1);
    const double level = gis.zoomLevel();
    for (const char* name : {"Street_Names", "buildings"}) {
        const VectorLayer& l = *const_cast<GisViewer&>(gis).layer(QString::fromLatin1(name));
        const bool streets = l.name() == u"Street_Names";
        const int fText = l.fieldIndex(streets ? u"Tab_label" : u"Number");
        const int fRot = l.fieldIndex(u"ROTATION");
        const QFont font = mapFont(streets ? page.streetLabelSize() : page.houseLabelSize(), 400);
        p.setFont(font);
        const double ascent = QFontMetricsF(font).ascent();
        for (int i = 0; i < l.shapeCount(); ++i) {
            const Shape& sh = l.shape(i);
            if (!sh.bounds.intersects(view) && !view.contains(sh.bounds.topLeft()))
                continue;
            const QPointF at((sh.centroid.x() - ox) * z, (oy - sh.centroid.y()) * z);
            const auto t = streets ? streetLabel(l.fieldAt(i, fText), l.fieldAt(i, fRot).toDouble(), level, at,
                                                 page.streetLabelSize())
                                   : houseLabel(l.fieldAt(i, fText), level, at, page.houseLabelSize());
            if (!t)
                continue;
            p.setPen(t->color);
            if (t->angle) {
                p.save();
                p.translate(t->topLeft);
                p.rotate(-t->angle / 10.0);
                p.drawText(QPointF(0, ascent), t->text);
                p.restore();
            } else {
                p.drawText(t->topLeft + QPointF(0, ascent), t->text);
            }
        }
    }
}

void report(const char* what, double value, const char* unit, const char* target) {
    std::printf("%-52s %10.3f %s   (target %s)\n", what, value, unit, target);
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QString dir;
    int blocks = 80;
    for (int i = 1; i + 1 < argc; ++i) {
        if (qstrcmp(argv[i], "--dir") == 0)
            dir = QString::fromLocal8Bit(argv[++i]);
        else if (qstrcmp(argv[i], "--blocks") == 0)
            blocks = std::max(1, atoi(argv[++i]));
    }
    QTemporaryDir tmp;
    if (dir.isEmpty()) {
        dir = tmp.path();
        const int houses = writeBenchCity(dir, blocks);
        std::printf("generated city: %d buildings\n", houses);
    }
    std::printf("cores (nproc): %d\n", QThread::idealThreadCount());

    MapPage page;
    page.resize(1024, 768);
    page.show();
    QElapsedTimer exposed;
    exposed.start();
    while ((!page.windowHandle() || !page.windowHandle()->isExposed()) && exposed.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    GisViewer* gis = page.viewer();
    const double load = medianMs(3, [&] { page.setup(dir); });
    int shapes = 0;
    for (int i = 0; i < gis->layerCount(); ++i)
        shapes += gis->layer(i)->shapeCount();
    std::printf("layers: %d, shapes: %d, viewer %dx%d\n", gis->layerCount(), shapes, gis->width(), gis->height());
    report("load eight layers (median of 3)", load, "ms", "< 1000");

    QImage image(gis->size(), QImage::Format_RGB32);
    auto compare = [&](const char* name) {
        const double full = medianMs(15, [&] {
            gis->invalidate();
            gis->repaintNow();
        });
        const double viewer = medianMs(15, [&] {
            image.fill(Qt::white);
            QPainter p(&image);
            gis->render(p);
        });
        const double bare = medianMs(15, [&] {
            image.fill(Qt::white);
            QPainter p(&image);
            bareRender(p, *gis, page);
        });
        std::printf("-- %s (zoom level %.3f)\n", name, gis->zoomLevel());
        report("  full repaint of the viewer", full, "ms", "< 30");
        report("  viewer drawing into an image", viewer, "ms", "");
        report("  bare QPainter, same shapes and labels", bare, "ms", "");
        report("  ratio viewer / bare", viewer / bare, "", "<= 1.3");
    };
    gis->fullExtent();
    compare("whole map");
    gis->setZoom(gis->levelToZoom(20));
    gis->setCenter(gis->extent().center());
    compare("street level");

    // Overlays: twenty flags and a balloon over the cached picture.
    QObject::connect(gis, &GisViewer::afterPaint, [&](QPainter& p) {
        for (int i = 0; i < 20; ++i)
            drawFlag(p, QPoint(100 + i * 30, 200 + (i % 5) * 20));
        drawBalloon(p, makeBalloon(QPoint(300, 300), QStringLiteral("ул. ленина-12"), gis->width(), 400, Qt::black));
    });
    gis->repaintNow();
    report("overlay-only repaint at street level", medianMs(50, [&] { gis->repaintNow(); }), "ms", "< 3");

    QRandomGenerator rng(7);
    const QRectF view = gis->visibleExtent();
    std::vector<QPointF> points;
    for (int i = 0; i < 20000; ++i)
        points.emplace_back(view.left() + rng.generateDouble() * view.width(), view.top() + rng.generateDouble() * view.height());
    int found = 0;
    QElapsedTimer t;
    t.start();
    for (const QPointF& p : points)
        found += gis->locate(p, 5 / gis->zoom()).has_value();
    report("nearest shape within 5 px (mean of 20000)", t.nsecsElapsed() / 1e6 / double(points.size()), "ms", "< 1");
    std::printf("   (%d of %zu points hit a shape)\n", found, points.size());
    return 0;
}
