#pragma once
// TownPanel: a plain widget that paints one StyleBox behind its children (islands, chips, badges,
// the drawer). Its box is swapped whole when the faction changes.

#include <QWidget>

#include "ui/kit/style_box.h"

namespace qdr {

class TownPanel : public QWidget {
  Q_OBJECT

 public:
  explicit TownPanel(QWidget* parent = nullptr);
  void set_box(const StyleBox& box);
  const StyleBox& box() const { return _box; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  StyleBox _box;
};

}  // namespace qdr
