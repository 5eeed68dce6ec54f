/*
 * Paints one style box across the widget, repaints when the box is replaced and draws nothing
 * while it is empty.
 */
#include "ui/town/town_panel.h"

#include <QPainter>

namespace qdr {

TownPanel::TownPanel(QWidget* parent) : QWidget(parent) {}

void TownPanel::set_box(const StyleBox& box) {
  _box = box;
  update();
}

void TownPanel::paintEvent(QPaintEvent*) {
  if (_box.is_empty()) return;
  QPainter p(this);
  _box.paint(p, rect());
}

}  // namespace qdr
