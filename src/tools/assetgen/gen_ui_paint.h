#pragma once
// Shared painting for the interface art generators: the interface palette, hex shapes, glows
// and a path builder from the same SVG-like syntax the interface icons use.

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QString>

namespace qdr::assetgen::ui {

inline const QColor NAVY("#090E1A");
inline const QColor PANEL("#0B1626");
inline const QColor CYAN("#38BDF8");
inline const QColor CYAN_LIGHT("#7DD3FC");
inline const QColor GOLD("#E1AC53");
inline const QColor GOLD_LIGHT("#F7D58B");
inline const QColor GOLD_DARK("#8A5A22");
inline const QColor RED("#EF4444");
inline const QColor PURPLE("#C084FC");
inline const QColor GREEN("#6EE7B7");

QImage blank(int w, int h);
QPainterPath hex_path(QPointF c, qreal r, bool flat_top = false);
// M/L/H/V/Z path in a 24 x 24 square, scaled by `s` and moved to `at`.
QPainterPath glyph(const QString& d, qreal s, QPointF at);
void glow(QPainter& p, QPointF c, qreal r, QColor color, qreal strength = 1.0);
// A hex badge: dark body, coloured rim and inner bevel, with a glow behind.
void hex_badge(QPainter& p, QPointF c, qreal r, const QColor& accent);
// Strokes a glyph in `color` with a soft glow.
void stroke_glyph(QPainter& p, const QPainterPath& path, const QColor& color, qreal width);

}  // namespace qdr::assetgen::ui
