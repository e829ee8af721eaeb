/*
 * Draws the map's two cursors in memory and returns each as the bytes of a complete .cur file. A
 * drawing starts on a transparent 32 x 32 canvas, gets black shapes with a white edge that stays
 * visible on dark ground, and is then serialised together with its hot spot. The calls share no
 * state, and nothing is written to disk here.
 */
#include "cursors.h"

#include <QDataStream>
#include <QIODevice>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

namespace vg::makedata {
namespace {

constexpr int kSide = 32;

QByteArray curFile(const QImage& argb, int hotX, int hotY) {
    // The canvas holds premultiplied colour; the channels written below must be straight, so
    // convert before reading them.
    const QImage img = argb.convertToFormat(QImage::Format_ARGB32);
    const int maskRow = 4; // 32 one-bit pixels, padded to 32 bits
    // 40 + 4096 + 128 = 4264 bytes: bitmap header, colour rows, mask rows.
    const quint32 imageBytes = 40 + kSide * kSide * 4 + kSide * maskRow;
    QByteArray out;
    QDataStream s(&out, QIODevice::WriteOnly);
    s.setByteOrder(QDataStream::LittleEndian);
    s << quint16(0) << quint16(2) << quint16(1);                  // header: a cursor, one image
    s << quint8(kSide) << quint8(kSide) << quint8(0) << quint8(0); // size, no palette
    s << quint16(hotX) << quint16(hotY) << imageBytes << quint32(6 + 16);
    // The image: a bitmap header with twice the height (colour rows, then the mask rows).
    s << quint32(40) << qint32(kSide) << qint32(kSide * 2) << quint16(1) << quint16(32)
      << quint32(0) << quint32(kSide * kSide * 4 + kSide * maskRow) << qint32(0) << qint32(0)
      << quint32(0) << quint32(0);
    for (int y = kSide - 1; y >= 0; --y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < kSide; ++x)
            s << quint8(qBlue(line[x])) << quint8(qGreen(line[x])) << quint8(qRed(line[x]))
              << quint8(qAlpha(line[x]));
    }
    // A mask bit is set only for a fully transparent pixel, the leftmost in the highest bit. The
    // bytes go out one by one, high first, because the little-endian stream would reverse a whole
    // quint32.
    for (int y = kSide - 1; y >= 0; --y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        quint32 bits = 0;
        for (int x = 0; x < kSide; ++x)
            if (qAlpha(line[x]) == 0)
                bits |= 0x80000000u >> x;
        s << quint8(bits >> 24) << quint8(bits >> 16) << quint8(bits >> 8) << quint8(bits);
    }
    return out;
}

QImage canvas() {
    QImage img(kSide, kSide, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    return img;
}

} // namespace

QByteArray zoomCursor() {
    QImage img = canvas();
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c(12, 12);
    p.setPen(QPen(Qt::white, 7, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(18, 18), QPointF(29, 29));
    p.setPen(QPen(Qt::black, 4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(18, 18), QPointF(29, 29));
    p.setPen(QPen(Qt::white, 4));
    p.setBrush(QColor(200, 230, 255, 170));
    p.drawEllipse(c, 9, 9);
    p.setPen(QPen(Qt::black, 2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(c, 9, 9);
    p.drawLine(QPointF(8, 12), QPointF(16, 12));
    p.drawLine(QPointF(12, 8), QPointF(12, 16));
    p.end();
    return curFile(img, 12, 12);
}

QByteArray moveCursor() {
    QImage img = canvas();
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath arrows;
    const double c = 16, arm = 13, head = 5, shaft = 1.5;
    for (int k = 0; k < 4; ++k) {
        QPainterPath a;
        a.moveTo(c - shaft, c);
        a.lineTo(c - shaft, c - arm + head);
        a.lineTo(c - head, c - arm + head);
        a.lineTo(c, c - arm);
        a.lineTo(c + head, c - arm + head);
        a.lineTo(c + shaft, c - arm + head);
        a.lineTo(c + shaft, c);
        a.closeSubpath();
        // QTransform applies the last call first: centre to the origin, quarter turn, then back.
        QTransform t;
        t.translate(c, c);
        t.rotate(90 * k);
        t.translate(-c, -c);
        arrows = arrows.united(t.map(a));
    }
    p.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::black);
    p.drawPath(arrows);
    // The 3-pixel pen also covers 1.5 pixels inside the edge, which would turn the 3-pixel shaft
    // white; filling again without a pen restores the black.
    p.setPen(Qt::NoPen);
    p.drawPath(arrows);
    p.end();
    return curFile(img, 16, 16);
}

} // namespace vg::makedata
