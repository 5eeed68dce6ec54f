#pragma once
// TownPicture: a picture stretched to the widget's size — the panorama, a landmark, a shadow.
// The scaled copy is made when the size or the picture changes, never inside a paint. As a
// button (`set_pressable`) it reports presses, tints itself while hovered and, with a click mask,
// takes presses only on its opaque pixels.

#include <QAbstractButton>
#include <QImage>
#include <QPixmap>

namespace qdr {

class TownPicture : public QAbstractButton {
  Q_OBJECT

 public:
  explicit TownPicture(QWidget* parent = nullptr);

  void set_picture(const QImage& image);
  const QImage& picture() const { return _source; }
  bool has_picture() const { return !_source.isNull(); }
  // Multiplies red, green and blue (1, 1, 1 = none).
  void set_tint(double r, double g, double b);
  bool tinted() const { return _tint_r != 1.0 || _tint_g != 1.0 || _tint_b != 1.0; }
  void set_click_mask(bool on) { _click_mask = on; }
  bool click_mask() const { return _click_mask; }
  // False: the pointer passes through (a shadow, the panorama itself).
  void set_pressable(bool on);
  bool pressable() const { return _pressable; }
  const QPixmap& scaled() const { return _scaled; }

 signals:
  void hovered(bool inside);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool hitButton(const QPoint& pos) const override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  void _rescale();

  QImage _source;
  QImage _scaled_image;
  QPixmap _scaled;
  double _tint_r = 1.0, _tint_g = 1.0, _tint_b = 1.0;
  bool _click_mask = false;
  bool _pressable = true;
};

}  // namespace qdr
