#pragma once
// SpriteCache: ready-to-blit copies of pictures — scaled once with high quality (stepwise halving
// before the last smooth pass, so big downscales do not alias), tinted (multiplied by a colour,
// alpha kept) or both — kept by (source, size, tint) under a byte budget, least recently used
// dropped first (a locked BakeCache, shared by every screen). Never smooth-scale a large picture
// inside paintEvent: ask here, ideally while binding a view, and blit the result at an integer
// position.
//
//   QPixmap icon = SpriteCache::instance().scaled("assets/icons/SK_WISDOM.png", {48, 48});
//   QPixmap red  = SpriteCache::instance().tinted_image("emblem:alert", img, QColor("#EF4444"), {32, 32});

#include <QColor>
#include <QImage>
#include <QMutex>
#include <QPixmap>
#include <QSize>
#include <QString>

#include "ui/kit/bake_cache.h"

namespace qdr {

class AssetStore;

class SpriteCache {
 public:
  static SpriteCache& instance();
  explicit SpriteCache(AssetStore* store = nullptr, qint64 budget_bytes = 192ll * 1024 * 1024);

  // The asset scaled to `size` (aspect kept inside it unless `mode` says otherwise); an invalid
  // size keeps the picture's own. Null when the asset is missing.
  QPixmap scaled(const QString& asset_path, QSize size, Qt::AspectRatioMode mode = Qt::KeepAspectRatio);
  QPixmap tinted(const QString& asset_path, const QColor& tint, QSize size = QSize());
  // The same for a picture made in code, keyed by `key` (which must name its content).
  QPixmap scaled_image(const QString& key, const QImage& src, QSize size, Qt::AspectRatioMode mode = Qt::KeepAspectRatio);
  QPixmap tinted_image(const QString& key, const QImage& src, const QColor& tint, QSize size = QSize());

  // High-quality resize and colour multiply, uncached.
  static QImage resize_hq(const QImage& src, QSize size, Qt::AspectRatioMode mode = Qt::KeepAspectRatio);
  static QImage tint(const QImage& src, const QColor& tint);

  void clear();
  qint64 bytes() const;
  int count() const;

 private:
  QPixmap _get(const QString& key, const QImage& src, QSize size, Qt::AspectRatioMode mode, const QColor* tint);

  AssetStore* _store;
  BakeCache _cache;
  mutable QMutex _mutex;
};

}  // namespace qdr
