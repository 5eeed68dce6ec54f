/*
 * Replaces the painting of standard Qt widgets while leaving their state and signals to Qt. The
 * skinned buttons first let the style draw a frame with the caption removed, then paint the text
 * themselves, shortened to fit. Insets used for painting also appear in the size hints and in the
 * slider's pointer arithmetic, so a change to one usually needs the same change in the other.
 * Helpers at file level supply the hairline between rows and trim transparent borders from images.
 */
#include "ui/menus/settings_widgets.h"

#include <algorithm>
#include <cmath>

#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionButton>

#include "ui/kit/cyber_theme.h"

namespace qdr::settings_ui {

BoxPanel::BoxPanel(const StyleBox& box, QWidget* parent) : QFrame(parent), _box(box) {}

// Only asks for a repaint; the size and layout of the children stay as they are.
void BoxPanel::set_box(const StyleBox& box) {
  _box = box;
  update();
}

void BoxPanel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  _box.paint(p, rect());
}

// A mouse event left unaccepted would travel on to the parent widget, so a click on an empty part
// of the panel would act on whatever lies behind it.
void BoxPanel::mousePressEvent(QMouseEvent* e) { e->accept(); }
void BoxPanel::mouseReleaseEvent(QMouseEvent* e) { e->accept(); }

ElidedLabel::ElidedLabel(QWidget* parent) : QLabel(parent) {
  setTextFormat(Qt::PlainText);
  // Ignored makes the layout disregard the preferred width, so a long text is cut instead of
  // pushing the row wider.
  setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

QSize ElidedLabel::minimumSizeHint() const { return {0, fontMetrics().height() + 2}; }
QSize ElidedLabel::sizeHint() const { return {fontMetrics().horizontalAdvance(text()) + 2, fontMetrics().height() + 2}; }

void ElidedLabel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setPen(palette().color(QPalette::WindowText));
  p.setFont(font());
  const QRect r = contentsRect();
  p.drawText(r, Qt::AlignVCenter | Qt::AlignLeft, fontMetrics().elidedText(text(), Qt::ElideRight, r.width()));
}

ElidedButton::ElidedButton(QWidget* parent) : QPushButton(parent) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// The floor of 40 px replaces the width of the full caption, so a narrow column can shrink the
// button and let the ellipsis do its work.
QSize ElidedButton::minimumSizeHint() const { return {40, QPushButton::minimumSizeHint().height()}; }

void ElidedButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  QStyleOptionButton opt;
  initStyleOption(&opt);
  const QString text = opt.text;
  // The caption is saved and then emptied, so the style draws the frame without text; otherwise it
  // would appear twice, once centred and once on the left.
  opt.text.clear();
  style()->drawControl(QStyle::CE_PushButton, &opt, &p, this);
  const ButtonSkin* skin = CyberTheme::button_skin(this);
  QColor color = skin ? skin->font_color : palette().color(QPalette::ButtonText);
  if (skin && !isEnabled()) color = skin->font_disabled_color;
  const QRect r = rect().adjusted(12, 0, -10, 0);
  p.setPen(color);
  p.setFont(skin && skin->font_px > 0 ? CyberTheme::ui_font(skin->font_px) : font());
  // Each line on its own, cut with an ellipsis.
  QStringList lines = text.split('\n');
  // Measures with the painter's metrics, so it must follow setFont above: the skin's font may
  // differ from the widget's own.
  for (QString& line : lines) line = p.fontMetrics().elidedText(line, Qt::ElideRight, r.width());
  p.drawText(r, Qt::AlignVCenter | Qt::AlignLeft, lines.join('\n'));
}

SwitchButton::SwitchButton(QWidget* parent) : QPushButton(parent) {
  setCheckable(true);
  setFocusPolicy(Qt::NoFocus);
  setCursor(Qt::PointingHandCursor);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QSize SwitchButton::sizeHint() const {
  // The 80 px cover the track and the margins. At this width the caption area painted below is the
  // text width plus 9 px, so nothing is cut.
  return {fontMetrics().horizontalAdvance(text()) + 80, std::max(minimumHeight(), fontMetrics().height() + 14)};
}

void SwitchButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing, true);
  const bool on = isChecked();
  const QRect r = rect();
  const StyleBox bg = CyberTheme::glass_box(underMouse() ? QColor("#16233A") : QColor("#101A2B"),
                                            on ? QColor("#2F6F8F") : QColor("#22314A"), 8, 1, 0, 0, 0);
  bg.paint(p, r);
  const int tw = 40, th = 20;
  // Anchored to the right edge: in a button 200 px wide the track runs from x 149 to 189.
  const QRectF track(r.right() - tw - 10, r.center().y() - th / 2.0 + 0.5, tw, th);
  p.setPen(Qt::NoPen);
  p.setBrush(on ? QColor("#0EA5E9") : QColor("#334155"));
  p.drawRoundedRect(track, th / 2.0, th / 2.0);
  const double knob = th - 6;
  // The 14 px knob keeps 3 px from the end of the track. With the track at 149 to 189 it starts at
  // 172 when on and at 152 when off.
  const double kx = on ? track.right() - 3 - knob : track.left() + 3;
  p.setBrush(on ? QColor("#F0F9FF") : QColor("#94A3B8"));
  p.drawEllipse(QRectF(kx, track.top() + 3, knob, knob));
  p.setPen(isEnabled() ? QColor("#E2E8F0") : QColor("#64748B"));
  p.setFont(font());
  // The caption starts 12 px in and stops 8 px short of the track, so a long one never runs under
  // the switch.
  const QRect text_r(r.left() + 12, r.top(), int(track.left()) - r.left() - 20, r.height());
  p.drawText(text_r, Qt::AlignVCenter | Qt::AlignLeft, fontMetrics().elidedText(text(), Qt::ElideRight, text_r.width()));
}

StepSlider::StepSlider(QWidget* parent) : QSlider(Qt::Horizontal, parent) {
  setFocusPolicy(Qt::NoFocus);
  // QSlider pages by 10 unless told otherwise, which would leap over steps in a short range.
  setPageStep(1);
  setSingleStep(1);
}

void StepSlider::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing, true);
  // The handle has a radius of 8 and an outline that adds 1 more, so 9 px on each side keep it
  // whole at both ends. _set_from uses the same inset; if the two differ, the handle no longer
  // sits under the pointer.
  const QRectF r = QRectF(rect()).adjusted(9, 0, -9, 0);
  const double cy = r.center().y();
  // With equal limits the divisor becomes 1 instead of 0, and the handle rests at the left end.
  const double span = std::max(1, maximum() - minimum());
  const double f = (value() - minimum()) / span;
  const double hx = r.left() + f * r.width();
  p.setPen(Qt::NoPen);
  p.setBrush(QColor("#1E293B"));
  p.drawRoundedRect(QRectF(r.left(), cy - 3, r.width(), 6), 3, 3);
  p.setBrush(QColor("#38BDF8"));
  p.drawRoundedRect(QRectF(r.left(), cy - 3, hx - r.left(), 6), 3, 3);
  p.setBrush(QColor("#F0F9FF"));
  p.setPen(QPen(QColor("#0EA5E9"), 2));
  p.drawEllipse(QPointF(hx, cy), 8, 8);
}

// Presses and drags put the handle under the pointer, snapped to the nearest step.
void StepSlider::_set_from(double x) {
  // With a width of 218 and a range of 0 to 4, a press at x 120 gives 111 / 200 = 0.555, then
  // 2.22, and so step 2. The clamp holds the value at an end when a drag leaves the slider.
  const double left = 9.0, w = std::max(1.0, width() - 18.0);
  const double f = std::clamp((x - left) / w, 0.0, 1.0);
  setValue(minimum() + int(std::lround(f * (maximum() - minimum()))));
}

void StepSlider::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return QSlider::mousePressEvent(e);
  // Marked as down before the value moves, so listeners get sliderPressed ahead of the first
  // change. The move and release handlers act only while this flag is set.
  setSliderDown(true);
  _set_from(e->position().x());
  e->accept();
}

void StepSlider::mouseMoveEvent(QMouseEvent* e) {
  if (isSliderDown()) _set_from(e->position().x());
  e->accept();
}

void StepSlider::mouseReleaseEvent(QMouseEvent* e) {
  if (isSliderDown()) {
    // The last position is stored before the flag is dropped, so a listener to sliderReleased
    // reads the final value.
    _set_from(e->position().x());
    setSliderDown(false);
  }
  e->accept();
}

}  // namespace qdr::settings_ui

namespace qdr::settings_ui {

OAuthButton::OAuthButton(const QImage& mark, int mark_px, int gap, int extra_w, const QColor& title_color,
                         QWidget* parent)
    : QPushButton(parent), _mark_px(mark_px), _gap(gap), _extra_w(extra_w), _title_color(title_color) {
  // Scaled once here instead of at each paint. The mark keeps its proportions within a square of
  // mark_px: 100 by 50 in a 20 px square becomes 20 by 10. A null image stays null and takes up no
  // room.
  if (!mark.isNull())
    _mark = mark.scaled(mark_px, mark_px, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  setFocusPolicy(Qt::NoFocus);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

int OAuthButton::_content_width() const {
  // Counts the full square even for a narrow mark, just as paintEvent advances, so titles line up
  // across buttons with different marks.
  const int mark_w = _mark.isNull() ? 0 : _mark_px + _gap;
  return mark_w + fontMetrics().horizontalAdvance(text());
}

QSize OAuthButton::minimumSizeHint() const {
  return {_content_width() + _extra_w, std::max(_mark_px, fontMetrics().height()) + 12};
}
QSize OAuthButton::sizeHint() const { return minimumSizeHint(); }

void OAuthButton::changeEvent(QEvent* e) {
  QPushButton::changeEvent(e);
  // The least width is measured from the font, so the layout has to ask for the hints again when
  // it changes.
  if (e->type() == QEvent::FontChange) updateGeometry();
}

void OAuthButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  QStyleOptionButton opt;
  initStyleOption(&opt);
  const QString title = opt.text;
  opt.text.clear();
  style()->drawControl(QStyle::CE_PushButton, &opt, &p, this);
  p.setRenderHint(QPainter::SmoothPixmapTransform, true);
  // Set after the frame is drawn, so only the mark and the title fade.
  if (!isEnabled()) p.setOpacity(0.4);
  // Capping at the button's width keeps the left edge from going negative. With 240 px and a
  // content of 120, drawing starts at x 60.
  const int content = std::min(_content_width(), width());
  int x = (width() - content) / 2;
  if (!_mark.isNull()) {
    const QSize ms = _mark.size();
    p.drawImage(QPoint(x + (_mark_px - ms.width()) / 2, (height() - ms.height()) / 2), _mark);
    x += _mark_px + _gap;
  }
  p.setPen(_title_color);
  p.setFont(font());
  const QRect tr(x, 0, std::max(0, width() - x - 4), height());
  p.drawText(tr, Qt::AlignVCenter | Qt::AlignLeft, fontMetrics().elidedText(title, Qt::ElideRight, tr.width()));
}

QFrame* rule_line(QWidget* parent) {
  auto* r = new BoxPanel(CyberTheme::glass_box(QColor("#253248"), Qt::transparent, 0, 0, 0, 0, 0), parent);
  r->setFixedHeight(1);
  return r;
}

QImage crop_to_opaque(const QImage& image) {
  if (image.isNull()) return image;
  // In this format each pixel is one QRgb, which is what the cast of the scan line below depends
  // on.
  const QImage img = image.convertToFormat(QImage::Format_ARGB32);
  // The limits start inside out, so the first visible pixel sets all four; right stays at -1 if
  // there is none.
  int left = img.width(), top = img.height(), right = -1, bottom = -1;
  for (int y = 0; y < img.height(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(img.constScanLine(y));
    for (int x = 0; x < img.width(); ++x) {
      if (qAlpha(row[x]) == 0) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  if (right < 0) return image;
  // Both limits are inclusive, hence the +1: visible columns 3 to 7 make a width of 5.
  return img.copy(left, top, right - left + 1, bottom - top + 1);
}

}  // namespace qdr::settings_ui

namespace qdr::settings_ui {

ThinScrollBar::ThinScrollBar(QWidget* parent) : QScrollBar(Qt::Vertical, parent) {}

QSize ThinScrollBar::sizeHint() const { return {10, QScrollBar::sizeHint().height()}; }

void ThinScrollBar::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing, true);
  const QRectF groove = QRectF(rect()).adjusted(3, 2, -3, -2);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor("#132033"));
  p.drawRoundedRect(groove, 2, 2);
  // With nothing to scroll only the groove is shown. Leaving here also keeps the division by the
  // range below from being one by zero.
  if (maximum() <= minimum()) return;
  const double span = maximum() - minimum() + pageStep();
  // The handle's share of the groove is the visible share of the content, but at least 24 px. A
  // groove of 196 with page 100 and range 0 to 300 gives 196 * 100 / 400 = 49.
  const double h = std::max(24.0, groove.height() * pageStep() / span);
  // Moves over the length the handle leaves free, so it ends exactly at the bottom of the groove
  // even when the 24 px minimum applies.
  const double y = groove.top() + (groove.height() - h) * (value() - minimum()) / double(maximum() - minimum());
  p.setBrush(isSliderDown() ? QColor("#7DD3FC") : QColor("#4B6A8F"));
  p.drawRoundedRect(QRectF(groove.left() - 1, y, groove.width() + 2, h), 3, 3);
}

}  // namespace qdr::settings_ui
