// The map on paper: the visible map drawn on a page by the screen's own renderer, with its
// marks, the scale bar, a north arrow, the copyright line and the date; printed through the
// print preview or saved as PNG or PDF.
#include "map/mappage.h"

#include <QDate>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPageLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QSaveFile>
#include <QStandardPaths>

namespace vg::map {
namespace {

// The pictures saved as PNG are this many times the map's size on screen.
constexpr int pngScale = 3;

// Each measure is a fraction of the box's height, so the arrow looks alike on a screen-sized
// picture and on a 300 dpi page. The notched head takes the top 62% and the letter the band from
// 64% down. The painter's pen, brush and bold font stay changed, so callers wrap the call in
// save() and restore().
void drawNorthArrow(QPainter& p, QRectF box) {
    const double h = box.height();
    const QPointF tip(box.center().x(), box.top());
    QPainterPath arrow;
    arrow.moveTo(tip);
    arrow.lineTo(box.center().x() + h * 0.22, box.top() + h * 0.62);
    arrow.lineTo(box.center().x(), box.top() + h * 0.5);
    arrow.lineTo(box.center().x() - h * 0.22, box.top() + h * 0.62);
    arrow.closeSubpath();
    p.setPen(QPen(Qt::white, h * 0.06));
    p.setBrush(QColor(0x3C, 0, 0));
    p.drawPath(arrow);
    QFont f = p.font();
    f.setBold(true);
    // QFont takes only pixel sizes above zero; a box 2 units high would give int(0.68) = 0.
    f.setPixelSize(std::max(1, int(h * 0.34)));
    p.setFont(f);
    p.setPen(QColor(0x3C, 0, 0));
    p.drawText(QRectF(box.left(), box.top() + h * 0.64, box.width(), h * 0.36), Qt::AlignCenter,
               QStringLiteral("С"));
}

} // namespace

// Shared by the print preview, the PDF and the PNG: `page` is in the painter's own units, and
// sizes on it come from the page or from the scale found here.
void MapPage::paintSheet(QPainter& p, const QRectF& page) {
    const QSizeF view = gis_->size();
    // An empty view would make the scale below divide by zero.
    if (view.isEmpty() || page.isEmpty())
        return;
    // The map takes the page above a line of small print.
    const double footer = std::max(page.height() * 0.05, 1.0);
    const QRectF area(page.left(), page.top(), page.width(), page.height() - footer);
    // The smaller ratio keeps the map whole and undistorted. A 1000 x 800 view on a 2000 x 3000
    // page leaves an area of 2000 x 2850; the ratios are 2 and 3.56, so the map is drawn 2000 x
    // 1600 at the top of the page.
    const double scale = std::min(area.width() / view.width(), area.height() / view.height());
    const QRectF mapRect(area.left() + (area.width() - view.width() * scale) / 2, area.top(), view.width() * scale,
                         view.height() * scale);
    p.save();
    // Clipped before the painter is moved and scaled, because mapRect is in page units. Without
    // the clip, whatever is drawn past the view's edges would run into the footer.
    p.setClipRect(mapRect);
    p.translate(mapRect.topLeft());
    p.scale(scale, scale);
    // The same drawing as the screen's, at the device's resolution: layers and labels, then
    // every mark the page draws after a paint (flags, callout, marker, ruler, scale bar).
    printing_ = true;
    gis_->render(p);
    // Directly connected slots run inside this emit, so they draw in the same scaled coordinates
    // while printing_ is still set.
    emit gis_->afterPaint(p);
    printing_ = false;
    p.restore();

    // The restore above brought back page units and lifted the clip; the frame and the small print
    // need both.
    p.save();
    p.setPen(QPen(QColor(0x70, 0x70, 0x70), std::max(1.0, scale * 0.5)));
    p.setBrush(Qt::NoBrush);
    p.drawRect(mapRect);
    // On a 2000 x 1600 map the arrow is 128 high and its box ends 51 short of the right edge. It
    // is drawn after the map, so it lies on top.
    const double arrow = std::min(mapRect.width(), mapRect.height()) * 0.08;
    drawNorthArrow(p, QRectF(mapRect.right() - arrow * 1.2, mapRect.top() + arrow * 0.3, arrow * 0.8, arrow));
    QFont f = p.font();
    // The painter's font is still the bold one drawNorthArrow() set.
    f.setBold(false);
    f.setPixelSize(std::max(1, int(footer * 0.42)));
    p.setFont(f);
    p.setPen(QColor(0x50, 0x50, 0x50));
    // Hung from the map's bottom edge and not the page's, so the line stays next to a map shorter
    // than its area.
    const QRectF line(mapRect.left(), mapRect.bottom() + footer * 0.15, mapRect.width(), footer * 0.8);
    // The locale is fixed so that the month's name is Russian whatever the system's language.
    const QString date = QLocale(QLocale::Russian, QLocale::Russia).toString(QDate::currentDate(), QStringLiteral("d MMMM yyyy"));
    p.drawText(line, Qt::AlignLeft | Qt::AlignVCenter, labelGeo_->text());
    p.drawText(line, Qt::AlignRight | Qt::AlignVCenter, date);
    p.restore();
}

void MapPage::printMap() {
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(gis_->width() >= gis_->height() ? QPageLayout::Landscape : QPageLayout::Portrait);
    printer.setDocName(QStringLiteral("Схема города"));
    QPrintPreviewDialog preview(&printer, window());
    preview.setObjectName(QStringLiteral("Map_Print_Preview"));
    preview.setWindowTitle(QStringLiteral("Печать схемы города"));
    // The preview asks for the pages again whenever its settings change, so the layout is read
    // from the target each time and not from the orientation set above.
    connect(&preview, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter* target) {
        QPainter p(target);
        paintSheet(p, target->pageLayout().paintRectPixels(target->resolution()));
    });
    preview.exec();
}

// Returns an empty string on success, else the reason. The suffix alone picks the format: ".pdf"
// in any case gives a PDF, anything else a PNG. QSaveFile replaces an existing file only at
// commit(), so the early returns leave the old one as it was.
QString MapPage::saveMapTo(const QString& path) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    if (path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive)) {
        QPdfWriter pdf(&file);
        pdf.setResolution(300);
        pdf.setTitle(QStringLiteral("Схема города"));
        pdf.setCreator(QStringLiteral("Вестград 2008"));
        pdf.setPageOrientation(gis_->width() >= gis_->height() ? QPageLayout::Landscape : QPageLayout::Portrait);
        QPainter p(&pdf);
        paintSheet(p, pdf.pageLayout().paintRectPixels(pdf.resolution()));
        // The PDF's closing parts are written when painting ends, so this must come before
        // commit().
        p.end();
    } else {
        const QSize view = gis_->size();
        // paintSheet() takes 5% of the whole height for its footer, so the footer added here is
        // 5/95 of the map's. A view 600 high gives 1800 + 94 = 1894 pixels; 5% of that leaves
        // about 1799 for the map, almost exactly three times its screen size.
        const int footer = std::max(1, int(view.height() * pngScale * 0.05 / 0.95));
        QImage image(view.width() * pngScale, view.height() * pngScale + footer, QImage::Format_RGB32);
        // A new QImage holds undefined pixels, and paintSheet() paints no background beside the
        // map or under the footer.
        image.fill(Qt::white);
        {
            // The inner block ends the painter before the image is encoded.
            QPainter p(&image);
            p.setRenderHint(QPainter::Antialiasing);
            paintSheet(p, QRectF(QPointF(0, 0), QSizeF(image.size())));
        }
        if (!image.save(&file, "PNG"))
            return QStringLiteral("PNG");
    }
    if (!file.commit())
        return file.errorString();
    return {};
}

void MapPage::saveMap() {
    if (saveFolder_.isEmpty())
        saveFolder_ = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QString filter;
    const QString png = QStringLiteral("Рисунок PNG (*.png)");
    const QString pdf = QStringLiteral("Документ PDF (*.pdf)");
    QString path = QFileDialog::getSaveFileName(window(), QStringLiteral("Сохранить схему города"),
                                                QDir(saveFolder_).filePath(QStringLiteral("Схема города.png")),
                                                png + QStringLiteral(";;") + pdf, &filter);
    if (path.isEmpty())
        return;
    // Used only when the name typed has neither suffix: "plan" under the PDF filter becomes
    // "plan.pdf", while "plan.pdf" under the PNG filter stays a PDF.
    const QString suffix = filter == pdf ? QStringLiteral(".pdf") : QStringLiteral(".png");
    if (!path.endsWith(QLatin1String(".png"), Qt::CaseInsensitive) && !path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        path += suffix;
    saveFolder_ = QFileInfo(path).absolutePath();
    if (const QString why = saveMapTo(path); !why.isEmpty()) {
        qWarning("map not saved to %s: %s", qPrintable(path), qPrintable(why));
        QMessageBox::warning(window(), QStringLiteral("Вестград 2008"),
                             QStringLiteral("Не удалось сохранить схему города в файл «%1».")
                                 .arg(QDir::toNativeSeparators(path)));
    }
}

} // namespace vg::map
