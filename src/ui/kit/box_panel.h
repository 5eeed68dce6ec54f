#pragma once

#include <QWidget>
#include "ui/kit/style_box.h"

namespace qdr {

// A widget that paints a style box (the glass panels of the bars and the result cards).
class BoxPanel : public QWidget {
  Q_OBJECT

 public:
  explicit BoxPanel(QWidget* parent = nullptr);
  void set_box(const StyleBox& box);

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  StyleBox _box;
};

}  // namespace qdr
