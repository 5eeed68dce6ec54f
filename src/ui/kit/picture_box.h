#pragma once

#include <QImage>
#include <QWidget>

namespace qdr {

// A picture fitted inside the widget with its aspect kept (or covering it), scaled once per size.
class PictureBox : public QWidget {
  Q_OBJECT

 public:
  explicit PictureBox(QWidget* parent = nullptr);
  void set_image(const QImage& img);
  const QImage& image() const { return _img; }
  bool has_image() const { return !_img.isNull(); }
  // Cover (fill and crop) instead of fit.
  void set_cover(bool on) { _cover = on; }
  void set_opacity(double o) { _opacity = o; }

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  QImage _img;
  QImage _scaled;
  bool _cover = false;
  double _opacity = 1.0;
};

}  // namespace qdr
