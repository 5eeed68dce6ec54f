/*
 * Paints a style box with plain text inside its content margins, and derives the size hints from
 * the same box and font. The setters store a value and schedule a repaint, while the elide flag
 * steers the hints, the painting and the tooltip alike.
 */
#include "ui/kit/box_label.h"

#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

namespace qdr {

BoxLabel::BoxLabel(QWidget* parent) : QLabel(parent) {
  setTextFormat(Qt::PlainText);
  setAttribute(Qt::WA_TranslucentBackground, true);
}

void BoxLabel::set_box(const StyleBox& box) {
  // Boxes count as equal when their picture hash at one sample size and their content margins
  // match; that spares a relayout and a repaint.
  if (box.picture_hash(QSize(64, 32), 1.0) == _box.picture_hash(QSize(64, 32), 1.0) && box.content_margins() == _box.content_margins())
    return;
  _box = box;
  updateGeometry();
  update();
}

void BoxLabel::set_elide(bool on) {
  _elide = on;
  update();
}

void BoxLabel::set_text_color(const QColor& c) {
  if (c == _color) return;
  _color = c;
  update();
}

QSize BoxLabel::sizeHint() const {
  const QFontMetrics fm(font());
  const QMargins m = _box.content_margins();
  // With eliding on, the text's length does not enter the hint: 40 pixels stand in for it.
  const int w = _elide ? 40 : fm.horizontalAdvance(text());
  return QSize(w + m.left() + m.right() + 2, fm.height() + m.top() + m.bottom());
}

QSize BoxLabel::minimumSizeHint() const {
  if (_elide) return QSize(_box.margin_left + _box.margin_right + 20, sizeHint().height());
  return sizeHint();
}

bool BoxLabel::elided() const {
  if (!_elide) return false;
  const QRect r = rect().marginsRemoved(_box.content_margins());
  return QFontMetrics(font()).horizontalAdvance(text()) > r.width();
}

bool BoxLabel::event(QEvent* e) {
  // A cut text is read whole from its tooltip (a tooltip of its own wins).
  if (e->type() == QEvent::ToolTip && toolTip().isEmpty()) {
    if (elided()) QToolTip::showText(static_cast<QHelpEvent*>(e)->globalPos(), text(), this);
    else QToolTip::hideText();
    // Returning true ends the event here, so QLabel does not handle it too.
    return true;
  }
  return QLabel::event(e);
}

void BoxLabel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  if (!_box.is_empty()) _box.paint(p, rect());
  const QRect r = rect().marginsRemoved(_box.content_margins());
  p.setFont(font());
  p.setPen(_color);
  const QFontMetrics fm(font());
  const QString shown = _elide ? fm.elidedText(text(), Qt::ElideRight, r.width()) : text();
  p.drawText(r, static_cast<int>(alignment()), shown);
}

}  // namespace qdr
