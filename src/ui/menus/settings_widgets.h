#pragma once
// Small painted controls of the settings dialog and the feedback pane: a style-box panel, a
// switch, a stepped slider, and a label and a button whose one line of text is cut with an
// ellipsis (the kit's button centres its text; rows and tabs read from the left).

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QSlider>

#include "ui/kit/style_box.h"

namespace qdr::settings_ui {

// A panel that paints one style box behind its children and keeps the presses it gets.
class BoxPanel : public QFrame {
 public:
  explicit BoxPanel(const StyleBox& box, QWidget* parent = nullptr);
  void set_box(const StyleBox& box);

 protected:
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;

 private:
  StyleBox _box;
};

// One line of plain text, cut with an ellipsis at the label's width.
class ElidedLabel : public QLabel {
 public:
  explicit ElidedLabel(QWidget* parent = nullptr);
  QSize minimumSizeHint() const override;
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* e) override;
};

// A kit-skinned button whose text sits on the left, cut with an ellipsis.
class ElidedButton : public QPushButton {
 public:
  explicit ElidedButton(QWidget* parent = nullptr);
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* e) override;
};

// A checkable button drawn as a caption with an on/off track on its right.
class SwitchButton : public QPushButton {
 public:
  explicit SwitchButton(QWidget* parent = nullptr);
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* e) override;
};

// A horizontal slider drawn as a groove, a filled part and a round handle.
class StepSlider : public QSlider {
 public:
  explicit StepSlider(QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;

 private:
  void _set_from(double x);
};

}  // namespace qdr::settings_ui

namespace qdr::settings_ui {

// A sign-in button in its platform's own look: a white box with the platform's mark and title
// centred in it, both at 40 % opacity while disabled. Its least width follows mark and title.
class OAuthButton : public QPushButton {
 public:
  OAuthButton(const QImage& mark, int mark_px, int gap, int extra_w, const QColor& title_color,
              QWidget* parent = nullptr);
  QSize minimumSizeHint() const override;
  QSize sizeHint() const override;
  const QImage& mark() const { return _mark; }

 protected:
  void paintEvent(QPaintEvent* e) override;
  void changeEvent(QEvent* e) override;

 private:
  int _content_width() const;
  QImage _mark;
  int _mark_px;
  int _gap;
  int _extra_w;
  QColor _title_color;
};

// The thin rule (#253248) between rows of a settings card.
QFrame* rule_line(QWidget* parent);

// The image cut to its non-transparent area (all of it when nothing is opaque).
QImage crop_to_opaque(const QImage& image);

}  // namespace qdr::settings_ui

#include <QScrollBar>

namespace qdr::settings_ui {

// A slim vertical scroll bar in the dialog's colours: a dark groove and a rounded handle.
class ThinScrollBar : public QScrollBar {
 public:
  explicit ThinScrollBar(QWidget* parent = nullptr);
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* e) override;
};

}  // namespace qdr::settings_ui
