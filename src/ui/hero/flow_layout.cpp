/*
 * Places items in rows, with one walk, _place(), serving both to measure the height and to set the
 * geometry.
 */
#include "ui/hero/flow_layout.h"

#include <QWidget>

#include <algorithm>

namespace qdr {

FlowLayout::FlowLayout(QWidget* parent, int spacing) : QLayout(parent), _gap(spacing) {
  setContentsMargins(0, 0, 0, 0);
}

// Deletes the layout items that are left; their widgets belong to the parent widget.
FlowLayout::~FlowLayout() {
  while (QLayoutItem* item = takeAt(0)) delete item;
}

void FlowLayout::addItem(QLayoutItem* item) { _items.append(item); }

QLayoutItem* FlowLayout::itemAt(int index) const {
  return index >= 0 && index < _items.size() ? _items.at(index) : nullptr;
}

QLayoutItem* FlowLayout::takeAt(int index) {
  return index >= 0 && index < _items.size() ? _items.takeAt(index) : nullptr;
}

QSize FlowLayout::minimumSize() const {
  QSize s;
  // The largest single item is enough, since the others can wrap below it.
  for (const QLayoutItem* item : _items) s = s.expandedTo(item->minimumSize());
  const QMargins m = contentsMargins();
  return s + QSize(m.left() + m.right(), m.top() + m.bottom());
}

void FlowLayout::setGeometry(const QRect& rect) {
  QLayout::setGeometry(rect);
  _place(rect, true);
}

int FlowLayout::_place(const QRect& rect, bool apply) const {
  const QRect r = rect.marginsRemoved(contentsMargins());
  int x = r.x();
  int y = r.y();
  int line_h = 0;
  for (QLayoutItem* item : _items) {
    // A hidden widget takes neither width nor gap.
    if (item->widget() && item->widget()->isHidden()) continue;
    const QSize hint = item->sizeHint();
    const int w = std::min(hint.width(), std::max(1, r.width()));
    // QRect::right() is the last pixel inside, hence the + 1. In a width of 100 with gap 8, items
    // of 46 and 46 end at 100 and share a row; 46 and 47 wrap. The first test keeps a row from
    // starting empty.
    if (x > r.x() && x + w > r.right() + 1) {
      x = r.x();
      y += line_h + _gap;
      line_h = 0;
    }
    const int h = item->hasHeightForWidth() ? std::max(hint.height(), item->heightForWidth(w)) : hint.height();
    if (apply) item->setGeometry(QRect(QPoint(x, y), QSize(w, h)));
    x += w + _gap;
    line_h = std::max(line_h, h);
  }
  const QMargins m = contentsMargins();
  return y + line_h - rect.y() + m.bottom();
}

}  // namespace qdr
