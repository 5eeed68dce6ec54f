/*
 * Paints one stored style box over the whole widget; an empty box paints nothing, and a new one
 * schedules a repaint.
 */
#include "ui/kit/box_panel.h"

#include <QPainter>

namespace qdr {

BoxPanel::BoxPanel(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TranslucentBackground, true); }

void BoxPanel::set_box(const StyleBox& box) {
  _box = box;
  update();
}

void BoxPanel::paintEvent(QPaintEvent*) {
  if (_box.is_empty()) return;
  QPainter p(this);
  _box.paint(p, rect());
}

}  // namespace qdr
