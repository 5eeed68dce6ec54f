#pragma once
// Small painted pieces of the draft screen: a rounded panel, a label that cuts its text with an
// ellipsis, a picture cropped to fill (scaled once per size, never in paintEvent) and the hero card.

#include <QColor>
#include <QFrame>
#include <QImage>
#include <QLabel>

#include <functional>

namespace qdr {

// A plain-text label in a colour and pixel size; inside a button it keeps its own colour.
QLabel* draft_label(QWidget* parent, int px, const QColor& color, bool bold = false, bool wrap = false);

class DraftPanel : public QFrame {
 public:
  explicit DraftPanel(QWidget* parent = nullptr);
  void set_look(const QColor& fill, const QColor& border, int border_w = 1, int shadow = 0);
  const QColor& border() const { return _border; }
  int border_width() const { return _border_w; }

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  QColor _fill = QColor(12, 20, 36, 225);
  QColor _border = QColor(56, 189, 248, 70);
  int _border_w = 1;
  int _shadow = 0;
};

class DraftElideLabel : public QLabel {
 public:
  explicit DraftElideLabel(QWidget* parent = nullptr);
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* e) override;
};

class DraftPicture : public QWidget {
 public:
  explicit DraftPicture(QWidget* parent = nullptr);
  void set_image(const QImage& img);
  const QImage& image() const { return _image; }
  bool has_image() const { return !_image.isNull(); }
  // Height follows width (h = w x ratio) when the ratio is above 0.
  void set_aspect(double ratio) { _aspect = ratio; updateGeometry(); }
  bool hasHeightForWidth() const override { return _aspect > 0.0; }
  int heightForWidth(int w) const override;

 protected:
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

 private:
  void _rescale();
  QImage _image;
  QImage _scaled;
  double _aspect = 0.0;
};

// A hero card: portrait over a name button; a press on the card (mouse or touch) selects it.
class DraftHeroCard : public DraftPanel {
 public:
  explicit DraftHeroCard(QWidget* parent = nullptr);
  std::function<void()> on_pick;

 protected:
  void mousePressEvent(QMouseEvent* e) override;
  bool event(QEvent* e) override;
};

}  // namespace qdr
