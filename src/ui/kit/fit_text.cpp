/*
 * Picks a font size by measuring the text at each candidate in turn, and applies the result to a
 * button.
 */
#include "ui/kit/fit_text.h"

#include <QFontMetrics>
#include <QPushButton>

#include <algorithm>

namespace qdr::ui {

namespace {

QFont sized(const QFont& base, int px) {
  if (px <= 0) return base;
  QFont f = base;
  f.setPixelSize(px);
  return f;
}

}  // namespace

// The first size that fits wins, so the order of the list matters. For a width of 100 and advances
// of 130, 112 and 98 at sizes 16, 14 and 12, it returns 12 uncut; were the last 105, the text
// would be elided at 12. A negative width counts as 0.
FittedLine fit_line(const QFont& base, const QString& text, int width, const std::vector<int>& sizes_px) {
  FittedLine out;
  const std::vector<int> sizes = sizes_px.empty() ? std::vector<int>{0} : sizes_px;
  const int room = std::max(0, width);
  for (int px : sizes) {
    if (QFontMetrics(sized(base, px)).horizontalAdvance(text) <= room) {
      out.px = px;
      out.shown = text;
      return out;
    }
  }
  out.px = sizes.back();
  out.shown = QFontMetrics(sized(base, out.px)).elidedText(text, Qt::ElideRight, room);
  out.cut = out.shown != text;
  return out;
}

bool fit_button_text(QPushButton* b, const QString& full, const std::vector<int>& sizes_px, int side_padding,
                     bool keep_tooltip) {
  if (!b) return false;
  const FittedLine f = fit_line(b->font(), full, b->width() - side_padding, sizes_px);
  const QFont font = sized(b->font(), f.px);
  // Setters run only on a change, sparing needless layout and repaint. Positive sizes are absolute
  // pixels, so a font shrunk by an earlier call can grow back.
  if (b->font() != font) b->setFont(font);
  if (b->text() != f.shown) b->setText(f.shown);
  if (!keep_tooltip) {
    const QString tip = f.cut ? full : QString();
    if (b->toolTip() != tip) b->setToolTip(tip);
  }
  return f.cut;
}

}  // namespace qdr::ui
