/*
 * Turns source images into scaled or tinted pixmaps and keeps the results for reuse. Asset
 * requests fetch their picture from the store, while the image variants receive it from the
 * caller; both then go through _get(), which builds the key, looks it up and bakes on a miss.
 * Baking resizes first and tints second, so the multiply runs over the target's pixels. One mutex
 * guards the cache in lookups, clearing and the counters.
 */
#include "ui/kit/sprite_cache.h"

#include <QMutexLocker>
#include <QPainter>

#include <algorithm>
#include <tuple>

#include "ui/kit/asset_store.h"

namespace qdr {

SpriteCache& SpriteCache::instance() {
  static SpriteCache cache;
  return cache;
}

namespace {
// A copy is named by its source, target size, fit and tint.
struct SpriteKey {
  static constexpr uint8_t DEPS = 0;
  QString source;
  int w, h, mode;
  // The flag is needed beside the colour: an untinted copy stores 0, which is also the value of a
  // fully transparent black tint.
  bool tinted;
  QRgb tint;
  auto fields() const { return std::tie(source, w, h, mode, tinted, tint); }
};
}  // namespace

SpriteCache::SpriteCache(AssetStore* store, qint64 budget_bytes) : _store(store), _cache(budget_bytes) {}

QImage SpriteCache::resize_hq(const QImage& src, QSize size, Qt::AspectRatioMode mode) {
  if (src.isNull()) return {};
  if (!size.isValid() || size.isEmpty()) return src;
  // The aspect mode is resolved once here, so the later passes can ignore the aspect and still end
  // on the exact target size.
  const QSize target = src.size().scaled(size, mode);
  if (target.isEmpty()) return {};
  QImage img = src;
  // Halve while more than twice too big: one smooth pass alone samples only a few pixels.
  while (img.width() >= target.width() * 2 && img.height() >= target.height() * 2 && img.width() > 2 &&
         img.height() > 2) {
    // For 1000x500 down to 100x50 the steps are 500x250, 250x125 and 125x62; the last is less than
    // twice the target, so the final pass finishes it.
    img = img.scaled(img.width() / 2, img.height() / 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  }
  if (img.size() != target) img = img.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  return img;
}

QImage SpriteCache::tint(const QImage& src, const QColor& tint) {
  if (src.isNull()) return {};
  QImage img = src.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  const int tr = tint.red(), tg = tint.green(), tb = tint.blue(), ta = tint.alpha();
  for (int y = 0; y < img.height(); ++y) {
    QRgb* line = reinterpret_cast<QRgb*>(img.scanLine(y));
    for (int x = 0; x < img.width(); ++x) {
      const QRgb c = line[x];
      // Premultiplied: multiplying every channel keeps it consistent.
      const int a = qAlpha(c) * ta / 255;
      line[x] = qRgba(qRed(c) * tr / 255 * ta / 255, qGreen(c) * tg / 255 * ta / 255, qBlue(c) * tb / 255 * ta / 255, a);
    }
  }
  return img;
}

QPixmap SpriteCache::_get(const QString& key, const QImage& src, QSize size, Qt::AspectRatioMode mode,
                          const QColor* tint_color) {
  const SpriteKey k{key, size.width(), size.height(), static_cast<int>(mode), tint_color != nullptr,
                    tint_color ? tint_color->rgba() : 0u};
  QMutexLocker lock(&_mutex);
  // A null source can still be answered from a copy already held; without one there is nothing to
  // bake.
  if (src.isNull() && !_cache.contains(k)) return {};
  auto held = _cache.object<QPixmap>(
      k,
      [&] {
        QImage img = resize_hq(src, size, mode);
        if (tint_color) img = tint(img, *tint_color);
        return std::make_shared<const QPixmap>(QPixmap::fromImage(std::move(img)));
      },
      // Counted before the bake: the copy's size follows from the source and the fit.
      [&] {
        const QSize s = (!size.isValid() || size.isEmpty()) ? src.size() : src.size().scaled(size, mode);
        // Four bytes per pixel: a 48x48 copy counts as 9216 bytes. The cast comes first so the
        // product is computed in 64 bits.
        return static_cast<qint64>(s.width()) * s.height() * 4;
      }());
  // QPixmap is implicitly shared, so returning it by value does not copy the pixels.
  return *held;
}

QPixmap SpriteCache::scaled(const QString& asset_path, QSize size, Qt::AspectRatioMode mode) {
  AssetStore& store = _store ? *_store : AssetStore::instance();
  const Picture pic = store.image(asset_path);
  if (pic.isNull()) return {};
  // The prefix keeps an asset path apart from a caller's key with the same text.
  return _get(QStringLiteral("asset:") + asset_path, pic.image, size, mode, nullptr);
}

QPixmap SpriteCache::tinted(const QString& asset_path, const QColor& tint_color, QSize size) {
  AssetStore& store = _store ? *_store : AssetStore::instance();
  const Picture pic = store.image(asset_path);
  if (pic.isNull()) return {};
  return _get(QStringLiteral("asset:") + asset_path, pic.image, size, Qt::KeepAspectRatio, &tint_color);
}

QPixmap SpriteCache::scaled_image(const QString& key, const QImage& src, QSize size, Qt::AspectRatioMode mode) {
  return _get(QStringLiteral("img:") + key, src, size, mode, nullptr);
}

QPixmap SpriteCache::tinted_image(const QString& key, const QImage& src, const QColor& tint_color, QSize size) {
  return _get(QStringLiteral("img:") + key, src, size, Qt::KeepAspectRatio, &tint_color);
}

void SpriteCache::clear() {
  QMutexLocker lock(&_mutex);
  _cache.clear();
}

qint64 SpriteCache::bytes() const {
  QMutexLocker lock(&_mutex);
  return _cache.bytes();
}

int SpriteCache::count() const {
  QMutexLocker lock(&_mutex);
  return _cache.count();
}

}  // namespace qdr
