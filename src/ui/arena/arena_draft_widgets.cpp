/*
 * Paints the draft screen's panels, labels and pictures by hand with QPainter. A setter stores its
 * values and asks for a repaint, and the paint handlers read only that stored state. Pictures take
 * one more step: a new image or a resize rebuilds a scaled copy, which painting then just clips
 * and draws. The hero card adds input, sending mouse and touch presses to one callback.
 */
#include "ui/arena/arena_draft_widgets.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

#include "ui/kit/sprite_cache.h"

namespace qdr {

QLabel* draft_label(QWidget* parent, int px, const QColor& color, bool bold, bool wrap) {
  auto* l = new QLabel(parent);
  l->setTextFormat(Qt::PlainText);
  // Inside a button a label would take the button's text colour.
  l->setForegroundRole(QPalette::WindowText);
  l->setWordWrap(wrap);
  QFont f = l->font();
  f.setPixelSize(px);
  f.setBold(bold);
  l->setFont(f);
  QPalette pal = l->palette();
  pal.setColor(QPalette::WindowText, color);
  l->setPalette(pal);
  return l;
}

DraftPanel::DraftPanel(QWidget* parent) : QFrame(parent) { setAttribute(Qt::WA_StyledBackground, false); }

void DraftPanel::set_look(const QColor& fill, const QColor& border, int border_w, int shadow) {
  _fill = fill;
  _border = border;
  _border_w = border_w;
  _shadow = shadow;
  update();
}

void DraftPanel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing, true);
  // The inset keeps the whole border stroke inside the widget, and the bottom also gives up the
  // shadow's height. With border 1 and shadow 4, the sides move in by 1 and the bottom by 5.
  const QRectF r = QRectF(rect()).adjusted(_border_w / 2.0 + 0.5, _border_w / 2.0 + 0.5, -_border_w / 2.0 - 0.5,
                                           -_border_w / 2.0 - 0.5 - _shadow);
  if (_shadow > 0) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 110));
    p.drawRoundedRect(r.translated(0, _shadow), 10, 10);
  }
  p.setBrush(_fill);
  p.setPen(_border_w > 0 ? QPen(_border, _border_w) : QPen(Qt::NoPen));
  p.drawRoundedRect(r, 10, 10);
}

DraftElideLabel::DraftElideLabel(QWidget* parent) : QLabel(parent) {
  setTextFormat(Qt::PlainText);
  // Ignored width, together with the zero minimum below, lets a layout squeeze the label so that
  // long text cannot widen it.
  setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

QSize DraftElideLabel::minimumSizeHint() const { return QSize(0, QLabel::minimumSizeHint().height()); }

void DraftElideLabel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setPen(palette().color(QPalette::WindowText));
  p.setFont(font());
  const QRect r = contentsRect();
  p.drawText(r, static_cast<int>(alignment()) | Qt::TextSingleLine,
             fontMetrics().elidedText(text().simplified(), Qt::ElideRight, r.width()));
}

DraftPicture::DraftPicture(QWidget* parent) : QWidget(parent) {}

void DraftPicture::set_image(const QImage& img) {
  // The store hands out the same picture again: nothing to scale.
  if (img.cacheKey() == _image.cacheKey() && !_scaled.isNull()) return;
  _image = img;
  _rescale();
  update();
}

int DraftPicture::heightForWidth(int w) const {
  // The minimum height is the floor: width 200 at ratio 1.5 gives 300, unless the minimum is
  // larger.
  return std::max(minimumHeight(), static_cast<int>(w * _aspect));
}

void DraftPicture::resizeEvent(QResizeEvent*) { _rescale(); }

void DraftPicture::_rescale() {
  _scaled = {};
  // An empty result makes painting draw nothing and keeps set_image from taking its early return.
  if (_image.isNull() || width() <= 0 || height() <= 0) return;
  // Cropped to fill: scale to cover, keep the middle.
  const QImage cover =
      SpriteCache::resize_hq(_image, _image.size().scaled(size(), Qt::KeepAspectRatioByExpanding), Qt::IgnoreAspectRatio);
  // Sideways the crop is centred, but only a quarter of the spare height comes off the top. A
  // 200x400 image in a 100x100 widget scales to 100x200 and loses 25 rows above, 75 below.
  _scaled = cover.copy((cover.width() - width()) / 2, (cover.height() - height()) / 4, width(), height());
}

void DraftPicture::paintEvent(QPaintEvent*) {
  if (_scaled.isNull()) return;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing, true);
  QPainterPath clip;
  clip.addRoundedRect(QRectF(rect()), 8, 8);
  p.setClipPath(clip);
  p.drawImage(0, 0, _scaled);
}

DraftHeroCard::DraftHeroCard(QWidget* parent) : DraftPanel(parent) { setAttribute(Qt::WA_AcceptTouchEvents, true); }

void DraftHeroCard::mousePressEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton && on_pick) on_pick();
  e->accept();
}

bool DraftHeroCard::event(QEvent* e) {
  if (e->type() == QEvent::TouchBegin) {
    if (on_pick) on_pick();
    // An accepted touch is not turned into a mouse press by Qt, so one tap calls on_pick once.
    e->accept();
    return true;
  }
  return DraftPanel::event(e);
}

}  // namespace qdr
