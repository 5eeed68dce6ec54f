#pragma once
// The home screen's full-window picture, its scrim and the logo: pictures scaled once per size
// (never inside a paint), letting input through.

#include <QColor>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QWidget>

namespace qdr {

// A picture scaled to cover the widget with its aspect kept, multiplied by a tint.
class HomeBackdrop : public QWidget {
 public:
  explicit HomeBackdrop(QWidget* parent = nullptr);
  // An empty path clears the picture; a picture that fails to load leaves the plain colour.
  void set_picture(const QString& asset_path, const QColor& tint, bool with_scrim = false);
  const QString& picture_path() const { return _path; }
  const QColor& tint() const { return _tint; }
  bool has_picture() const { return !_source.isNull(); }
  int scale_count() const { return _scale_count; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void _rescale();

  QString _path;
  QColor _tint{Qt::white};
  bool _with_scrim = false;
  QImage _source;
  QImage _scaled;
  int _scale_count = 0;
  // The modes switch among a few pictures and tints (decoded by the asset store's cache): the
  // window-sized tinted copies of the current size (dropped when the size changes).
  QHash<QString, QImage> _sized;
  QSize _sized_for;
};

// The left-side darkening gradient behind the home column.
class HomeScrim : public QWidget {
 public:
  explicit HomeScrim(QWidget* parent = nullptr);
  // Paints the gradient over `target` (the backdrop bakes it into its picture).
  static void paint_gradient(QPainter& p, const QSize& size);
  // While the backdrop below carries the gradient in its picture, the scrim draws nothing itself.
  void set_baked_below(bool baked) {
    _baked_below = baked;
    if (baked) _baked = QImage();
    update();
  }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  QImage _baked;
  bool _baked_below = false;
};

// The title art, centred with its aspect kept.
class HomeLogo : public QWidget {
 public:
  explicit HomeLogo(QWidget* parent = nullptr);
  // False when the picture cannot be loaded.
  bool set_picture(const QString& asset_path);
  const QString& picture_path() const { return _path; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  QString _path;
  QImage _source;
  QImage _scaled;
};

}  // namespace qdr
