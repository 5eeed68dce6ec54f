#pragma once

#include <QColor>
#include <QImage>
#include <QWidget>

namespace qdr {

// A picture covering the whole widget: scaled to cover, cropped around its anchor, and cached by
// size (rescaled only when the widget's size or the picture changes, never per frame). `cover()` is
// the same bake for a screen that paints the picture under its own controls.
class CoverPicture : public QWidget {
  Q_OBJECT

 public:
  explicit CoverPicture(QWidget* parent = nullptr);
  void set_image(const QImage& img);
  const QImage& image() const { return _img; }
  // Painted under the picture, and alone while there is none (invalid: nothing).
  void set_fill(const QColor& c);
  void set_opacity(double o);
  double opacity() const { return _opacity; }
  void set_anchor(Qt::Alignment anchor);

  // `src` scaled to cover `size` (smooth, aspect kept) and cropped to it around `anchor`.
  static QImage cover(const QImage& src, const QSize& size, Qt::Alignment anchor = Qt::AlignCenter);

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  QImage _img;
  QImage _scaled;
  QColor _fill;
  double _opacity = 1.0;
  Qt::Alignment _anchor = Qt::AlignCenter;
};

}  // namespace qdr
