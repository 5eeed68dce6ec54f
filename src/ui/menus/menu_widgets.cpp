/*
 * Builds the small widgets and styling that menus share: text that shortens itself to fit, panels,
 * labels, two-state buttons and a dimming fill. TrimLabel keeps the full string apart from the
 * shown one and refits on each new text or resize. Both label builders send their colour through
 * set_color, while toggles take theirs from a ButtonSkin.
 */
#include "ui/menus/menu_widgets.h"

#include <QAbstractButton>
#include <QPainter>

#include "ui/kit/cyber_theme.h"

namespace qdr {

TrimLabel::TrimLabel(QWidget* parent) : QLabel(parent) {
  setTextFormat(Qt::PlainText);
  // Ignored makes the layout disregard the text's width, so a long string cannot widen its row.
  setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void TrimLabel::set_full_text(const QString& text) {
  _full = text;
  _fit();
}

QSize TrimLabel::minimumSizeHint() const { return QSize(16, QLabel::minimumSizeHint().height()); }

void TrimLabel::resizeEvent(QResizeEvent* e) {
  QLabel::resizeEvent(e);
  _fit();
}

void TrimLabel::_fit() {
  const int w = std::max(8, contentsRect().width());
  const QString shown = fontMetrics().elidedText(_full, Qt::ElideRight, w);
  // setText can trigger a new layout pass, so an unchanged result is not set again.
  if (shown != text()) setText(shown);
  setToolTip(shown == _full ? QString() : _full);
}

namespace menu_ui {

BoxPanel* panel(QWidget* parent, const StyleBox& box) {
  auto* p = new BoxPanel(parent);
  p->set_box(box);
  return p;
}

void set_color(QWidget* w, const QColor& color) {
  QPalette pal = w->palette();
  pal.setColor(QPalette::WindowText, color);
  pal.setColor(QPalette::Text, color);
  // A label inside a button takes the button's text role.
  pal.setColor(QPalette::ButtonText, color);
  w->setPalette(pal);
}

QLabel* label(QWidget* parent, const QString& text, int px, const QColor& color, bool wrap, bool bold) {
  QLabel* l = CyberTheme::plain_label(parent, text, px, color, bold);
  l->setWordWrap(wrap);
  set_color(l, color);
  return l;
}

TrimLabel* trim_label(QWidget* parent, const QString& text, int px, const QColor& color, bool bold) {
  auto* l = new TrimLabel(parent);
  // The font goes in before the text, because _fit measures with the current font metrics.
  l->setFont(CyberTheme::ui_font(px, bold));
  set_color(l, color);
  l->set_full_text(text);
  return l;
}

void style_toggle(QAbstractButton* button, const QColor& accent, bool selected) {
  if (!button) return;
  if (selected) {
    // Scaling the channels darkens the accent but keeps it opaque: a channel of 200 gives 48 here
    // and 60 when pressed.
    const QColor fill = QColor::fromRgbF(accent.redF() * 0.24f, accent.greenF() * 0.24f, accent.blueF() * 0.24f);
    const QColor press = QColor::fromRgbF(accent.redF() * 0.30f, accent.greenF() * 0.30f, accent.blueF() * 0.30f);
    CyberTheme::style_button(button, fill, accent, press, 8, 10, 6);
  } else {
    CyberTheme::style_button(button, QColor("#0C1526"), QColor("#2A3A52"), QColor("#16253D"), 8, 10, 6);
  }
  // Copied after style_button has run, so the edits below start from the chosen state's skin.
  ButtonSkin s = *CyberTheme::button_skin(button);
  const QColor text = selected ? QColor("#FFFFFF") : QColor("#94A3B8");
  s.font_color = s.font_focus_color = text;
  s.font_hover_color = selected ? text : QColor("#CBD5E1");
  // A toggle that cannot be pressed (a player count above the seats) is dimmed by opacity.
  s.disabled = s.normal;
  s.font_disabled_color = text;
  CyberTheme::set_button_skin(button, std::move(s));
}

// Call it from the widget's own paintEvent; dim is the alpha, from 0 (invisible) to 1 (opaque).
void paint_veil(QWidget* w, double dim) {
  QPainter p(w);
  p.fillRect(w->rect(), QColor::fromRgbF(0.012f, 0.024f, 0.06f, static_cast<float>(dim)));
}

}  // namespace menu_ui
}  // namespace qdr
