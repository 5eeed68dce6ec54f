#pragma once
// One floating panel of the campaign HUD: a painted box with content margins, taking the pointer.

#include <QWidget>

#include "ui/kit/style_box.h"

namespace qdr {

class WorldHudIsland : public QWidget {
  Q_OBJECT

 public:
  explicit WorldHudIsland(QWidget* parent = nullptr);
  // The translucent chamfered island look with these content margins.
  static StyleBox island_box(int margin_x = 7, int margin_y = 5);
  void set_box(const StyleBox& box);
  // A plain rounded fill (marks, bars, rules); repaints only when the colour changes.
  void set_fill(const QColor& color, int radius = 1);
  const StyleBox& box() const { return _box; }
  // Emits `pressed` once per touch or real left click (a click made up from a touch is skipped).
  void set_pressable(bool on);

 signals:
  void min_size_changed();
  void pressed();

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool event(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  StyleBox _box;
};

}  // namespace qdr
