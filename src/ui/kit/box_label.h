#pragma once

#include <QColor>
#include <QLabel>
#include "ui/kit/style_box.h"

namespace qdr {

// A label drawn over a style box; its text is cut with an ellipsis when `elide` is on.
class BoxLabel : public QLabel {
  Q_OBJECT

 public:
  explicit BoxLabel(QWidget* parent = nullptr);
  void set_box(const StyleBox& box);
  const StyleBox& box() const { return _box; }
  void set_elide(bool on);
  void set_text_color(const QColor& c);
  QColor text_color() const { return _color; }
  // True when the text is cut to fit; its tooltip then shows the whole text.
  bool elided() const;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* e) override;
  bool event(QEvent* e) override;

 private:
  StyleBox _box;
  bool _elide = false;
  QColor _color = QColor("#E2E8F0");
};

}  // namespace qdr
