/*
 * Fits a label's text to its width in one-line mode and otherwise leaves the work to QLabel. The
 * shown text, its size, the cut state and the painting all go through _fit(), which measures
 * afresh from the current font, text and width, so they agree and no cached result can go stale.
 */
#include "ui/kit/fit_label.h"

#include <QFontInfo>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

#include <vector>

#include "ui/kit/fit_text.h"

namespace qdr::ui {

FitLabel::FitLabel(QWidget* parent) : QLabel(parent) { setTextFormat(Qt::PlainText); }

void FitLabel::set_one_line(bool on, int min_px) {
  if (on == _one_line && min_px == _min_px) return;
  _one_line = on;
  _min_px = min_px;
  if (on) setWordWrap(false);
  updateGeometry();
  update();
}

// A font set in points reports pixelSize() as -1, so QFontInfo supplies the resolved size. With an
// own size of 16 and _min_px 13 the list is 16, 15, 14, 13; with _min_px 20 it is just 16.
std::vector<int> FitLabel::_sizes() const {
  const int own = font().pixelSize() > 0 ? font().pixelSize() : QFontInfo(font()).pixelSize();
  std::vector<int> out{own};
  for (int px = own - 1; px >= _min_px && px > 0; --px) out.push_back(px);
  return out;
}

void FitLabel::set_short_text(const QString& text) {
  if (text == _short) return;
  _short = text;
  update();
}

// The short form is tried only after the whole text fails at every size. Even when it fits uncut,
// whole stays false, so cut() is true and the tooltip still offers the full text.
FitLabel::Fit FitLabel::_fit() const {
  const int w = contentsRect().width();
  FittedLine f = fit_line(font(), text().simplified(), w, _sizes());
  if (!f.cut) return {f.shown, f.px, true};
  if (!_short.isEmpty()) f = fit_line(font(), _short.simplified(), w, _sizes());
  return {f.shown, f.px, false};
}

QString FitLabel::shown_text() const { return _one_line ? _fit().shown : text(); }

int FitLabel::shown_px() const { return _one_line ? _fit().px : font().pixelSize(); }

bool FitLabel::cut() const { return _one_line && !_fit().whole; }

// Asks for the full text at the label's own size, so shrinking starts only when the layout gives
// less.
QSize FitLabel::sizeHint() const {
  if (!_one_line) return QLabel::sizeHint();
  const QMargins m = contentsMargins();
  const QFontMetrics fm(font());
  return QSize(fm.horizontalAdvance(text().simplified()) + m.left() + m.right() + 2, fm.height() + m.top() + m.bottom());
}

QSize FitLabel::minimumSizeHint() const {
  if (!_one_line) return QLabel::minimumSizeHint();
  // It may be squeezed: the line steps down and then is cut.
  const QMargins m = contentsMargins();
  return QSize(20 + m.left() + m.right(), QFontMetrics(font()).height() + m.top() + m.bottom());
}

bool FitLabel::event(QEvent* e) {
  if (_one_line && e->type() == QEvent::ToolTip && toolTip().isEmpty()) {
    // Returning true below keeps QLabel from handling the event too; hideText() removes a tip left
    // from when the text was still cut.
    if (cut()) QToolTip::showText(static_cast<QHelpEvent*>(e)->globalPos(), text(), this);
    else QToolTip::hideText();
    return true;
  }
  return QLabel::event(e);
}

void FitLabel::paintEvent(QPaintEvent* e) {
  if (!_one_line) {
    QLabel::paintEvent(e);
    return;
  }
  QPainter p(this);
  const QRect r = contentsRect();
  const Fit f = _fit();
  QFont shown = font();
  if (f.px > 0) shown.setPixelSize(f.px);
  p.setFont(shown);
  p.setPen(palette().color(foregroundRole()));
  p.drawText(r, static_cast<int>(alignment()) | Qt::TextSingleLine, f.shown);
}

}  // namespace qdr::ui
