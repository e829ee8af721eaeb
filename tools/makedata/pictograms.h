#pragma once

#include <QColor>
#include <QRectF>
#include <QString>

class QPainter;

namespace vg::makedata {

// Silhouettes of what firms offer, drawn on banners.
enum class Glyph {
    Car, Wrench, Tyre, Pump, Truck, Bus, Plane, Cup, Dish, Beer, Pizza, Bread, Bottle, Basket, Bag,
    Shirt, Shoe, House, Crane, Window, Drop, Bulb, Cross, Tooth, Coins, Shield, Bed, Scissors, Dumbbell,
    Flower, Gem, Sofa, Screen, Phone, Book, Key, Camera, Paw, Gear, Tree, Wheat, Paper, Gift, Building
};

// What a firm of the rubric (ACTIVITY.NAME) shows; `kind` is its profile, for rubrics without one.
Glyph glyphOf(const QString& rubric, const QString& kind);

// Draws the glyph filling the square centred in `box`.
void drawGlyph(QPainter& p, const QRectF& box, Glyph g, QColor ink);

} // namespace vg::makedata
