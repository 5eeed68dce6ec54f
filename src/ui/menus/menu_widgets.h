#pragma once
// Small pieces the menu dialogs share: a kit box panel made in one call, plain
// text labels in the interface font, one-line labels cut with an ellipsis (whole text as the
// tooltip), a toggle look, and the dialog frame seam (the dim layer and the card).

#include <QColor>
#include <QLabel>
#include <QString>
#include <QWidget>

#include "ui/kit/box_panel.h"
#include "ui/kit/style_box.h"

class QAbstractButton;

namespace qdr {


// One line cut with an ellipsis when too long; the whole text is the tooltip then.
class TrimLabel : public QLabel {
  Q_OBJECT

 public:
  explicit TrimLabel(QWidget* parent = nullptr);
  void set_full_text(const QString& text);
  const QString& full_text() const { return _full; }
  QSize minimumSizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* e) override;

 private:
  void _fit();
  QString _full;
};

namespace menu_ui {

// The kit's box panel with its box set.
BoxPanel* panel(QWidget* parent, const StyleBox& box);

// A plain-text label in the interface font.
QLabel* label(QWidget* parent, const QString& text, int px, const QColor& color, bool wrap = false, bool bold = false);
TrimLabel* trim_label(QWidget* parent, const QString& text, int px, const QColor& color, bool bold = false);
void set_color(QWidget* w, const QColor& color);
// A value toggle: selected in its accent at 24 % brightness (30 % pressed) with an accent
// border and white text, otherwise dark with a dim border and grey text. Never looks disabled.
void style_toggle(QAbstractButton* button, const QColor& accent, bool selected);

// The dialogs' frame: a dim layer at `dim` opacity painted over `rect`. Kept in one place so the
// kit's modal frame can take its place.
void paint_veil(QWidget* w, double dim);

}  // namespace menu_ui
}  // namespace qdr
