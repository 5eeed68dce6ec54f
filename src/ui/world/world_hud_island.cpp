/*
 * Paints a StyleBox as a widget's background and turns a touch or left click into one signal. The
 * box sets both look and padding: set_box copies its content margins onto the widget, and set_fill
 * ends there too. The accept-touch attribute doubles as the pressable flag, which both the touch
 * and the mouse path test before emitting.
 */
#include "ui/world/world_hud_island.h"

#include <QEvent>
#include <QLayout>
#include <QMouseEvent>
#include <QPainter>

namespace qdr {

WorldHudIsland::WorldHudIsland(QWidget* parent) : QWidget(parent) { set_box(island_box()); }

StyleBox WorldHudIsland::island_box(int margin_x, int margin_y) {
  StyleBox b;
  b.bg = QColor(7, 16, 32, 214);
  b.border = QColor(56, 189, 248, 90);
  b.set_border_width_all(1);
  b.radius_tl = b.radius_br = 10;
  b.radius_tr = b.radius_bl = 2;
  b.shadow_size = 6;
  b.shadow_color = QColor(0, 0, 0, 90);
  b.shadow_offset = QPoint(0, 2);
  b.set_margins(margin_x, margin_y);
  return b;
}

void WorldHudIsland::set_box(const StyleBox& box) {
  _box = box;
  setContentsMargins(box.content_margins());
  update();
}

void WorldHudIsland::set_fill(const QColor& color, int radius) {
  // Border and shadow are compared too, so an island still wearing the default box (border 1,
  // shadow 6) takes the fill even when colour and radius already match.
  if (_box.bg == color && _box.radius_tl == radius && _box.border_left == 0 && _box.shadow_size == 0) return;
  StyleBox b;
  b.bg = color;
  b.set_radius_all(radius);
  set_box(b);
}

void WorldHudIsland::paintEvent(QPaintEvent*) {
  if (_box.is_empty()) return;
  QPainter p(this);
  _box.paint(p, rect());
}

bool WorldHudIsland::event(QEvent* e) {
  // A layout's new minimum reaches the HUD's layout pass through this.
  if (e->type() == QEvent::LayoutRequest) emit min_size_changed();
  if (e->type() == QEvent::TouchBegin && testAttribute(Qt::WA_AcceptTouchEvents)) {
    emit pressed();
    e->accept();
    return true;
  }
  return QWidget::event(e);
}

}  // namespace qdr

namespace qdr {

void WorldHudIsland::set_pressable(bool on) {
  setAttribute(Qt::WA_AcceptTouchEvents, on);
  setCursor(on ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void WorldHudIsland::mousePressEvent(QMouseEvent* e) {
  // A click synthesized from a touch goes on to QWidget, since TouchBegin has already emitted for
  // it.
  if (testAttribute(Qt::WA_AcceptTouchEvents) && e->button() == Qt::LeftButton &&
      e->source() == Qt::MouseEventNotSynthesized) {
    emit pressed();
    e->accept();
    return;
  }
  QWidget::mousePressEvent(e);
}

}  // namespace qdr
