/*
 * Loads or bakes the town's pictures on first demand and hands back the held one after that. Each
 * request builds a small key struct, and the cache runs the given lambda when it holds nothing for
 * that key, so whatever changes a picture must show in its key. Landmark keys alone carry the flag
 * that drop_town() clears, so binding another town leaves icons and unit pictures in place. A
 * split landmark is loaded once and fills two entries, its main part and its annex.
 */
#include "ui/town/town_bakes.h"

#include <algorithm>
#include <cmath>

#include "ui/kit/art_texture.h"
#include "ui/kit/asset_store.h"
#include "ui/kit/sprite_cache.h"
#include "ui/town/town_view.h"

namespace qdr {

namespace {

// The key types, so what a new town drops reads as one list.
struct ResourceIconKey {
  static constexpr uint8_t DEPS = 0;
  QString code;
  auto fields() const { return std::tie(code); }
};
struct LandmarkKey {
  static constexpr uint8_t DEPS = BakeCache::ON_BIND | BakeCache::KEEP;
  QString art_id;
  bool annex;
  auto fields() const { return std::tie(art_id, annex); }
};
// The source goes in by its QImage cache key, not its pixels: copies of one image share a tile,
// while the same file loaded twice gives two.
struct FramedIconKey {
  static constexpr uint8_t DEPS = 0;
  qint64 source;
  QRgb accent;
  bool unlocked;
  auto fields() const { return std::tie(source, accent, unlocked); }
};
struct UnitPictureKey {
  static constexpr uint8_t DEPS = 0;
  QString uid;
  auto fields() const { return std::tie(uid); }
};
struct FittedIconKey {
  static constexpr uint8_t DEPS = 0;
  QString key;
  int side;
  auto fields() const { return std::tie(key, side); }
};

// Far above what a town shows (icons, a roster of unit pictures, seven landmarks), so nothing
// in use is dropped; the bound keeps a long session from growing without end.
constexpr int64_t BUDGET_BYTES = 48ll << 20;

// The used (non-transparent) part of a picture.
QImage crop_to_used(const QImage& src) {
  if (src.isNull()) return src;
  const QImage img = src.convertToFormat(QImage::Format_ARGB32);
  int x0 = img.width(), y0 = img.height(), x1 = -1, y1 = -1;
  for (int y = 0; y < img.height(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(img.constScanLine(y));
    for (int x = 0; x < img.width(); ++x) {
      // Alpha of 5 or less counts as empty, so a faint halo does not widen the crop.
      if (qAlpha(row[x]) > 5) {
        x0 = std::min(x0, x);
        x1 = std::max(x1, x);
        y0 = std::min(y0, y);
        y1 = std::max(y1, y);
      }
    }
  }
  // No pixel passed the test, so x1 is still -1 and there is no rectangle to copy.
  if (x1 < 0) return QImage();
  return img.copy(x0, y0, x1 - x0 + 1, y1 - y0 + 1);
}

// Paints the tile pixel by pixel from a distance to its rounded edge, then lays the brightened art
// over it. Art with no visible pixel leaves the bare tile.
QImage bake_framed(const QImage& source, const QColor& accent, bool unlocked) {
  const int S = 56;
  const double R = 9.0;
  QImage tile(S, S, QImage::Format_ARGB32);
  tile.fill(Qt::transparent);
  struct C {
    double r, g, b, a;
  };
  const C rim = unlocked ? C{0.28, 0.9, 0.68, 0.88} : C{accent.redF(), accent.greenF(), accent.blueF(), 0.42};
  const C centre = unlocked ? C{0.21, 0.34, 0.52, 0.96} : C{0.14, 0.22, 0.35, 0.92};
  const C edge = unlocked ? C{0.09, 0.16, 0.28, 0.96} : C{0.07, 0.12, 0.21, 0.92};
  auto mix = [](const C& a, const C& b, double t) {
    return C{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
  };
  const double half = S / 2.0;
  for (int y = 0; y < S; ++y) {
    for (int x = 0; x < S; ++x) {
      const double px = x + 0.5, py = y + 0.5;
      // Distance to the rounded square's edge (negative inside).
      const double qx = std::abs(px - half) - (half - R);
      // With half 28 and R 9 the straight part reaches 19 from the centre. Pixel (0, 0) has qx =
      // qy = 8.5, so outside is 12.02 - 9 = 3.02 and it stays transparent; pixel (0, 28) gives 8.5
      // - 9 = -0.5 and is painted.
      const double qy = std::abs(py - half) - (half - R);
      const double outside = std::hypot(std::max(qx, 0.0), std::max(qy, 0.0)) + std::min(std::max(qx, qy), 0.0) - R;
      if (outside > 0.0) continue;
      const double dc = std::hypot(px - half, py - half) / (1.15 * half);
      C c = mix(centre, edge, std::clamp(dc, 0.0, 1.0));
      const double to_edge = -outside;
      if (to_edge <= 1.6) {
        // The 0.35 keeps the outermost pixels pure rim: 0.5 from the edge gives 1.04, clamped to
        // 1, and 1.5 gives 0.41.
        c = mix(c, rim, std::clamp(1.0 - to_edge / 1.6 + 0.35, 0.0, 1.0));
      } else if (y < 5) {
        // Rows 0 and 1 are within 1.6 of the edge and went to the rim above, so this highlight
        // shows on rows 2 to 4, adding 0.06, 0.04 and 0.02.
        const double l = 0.1 * (1.0 - y / 5.0);
        c = C{std::min(1.0, c.r + l), std::min(1.0, c.g + l), std::min(1.0, c.b + l), c.a};
      }
      tile.setPixelColor(x, y, QColor::fromRgbF(float(c.r), float(c.g), float(c.b), float(c.a)));
    }
  }
  // The art, cropped to its used pixels, fitted to 44 x 44 and centred.
  QImage art = source.convertToFormat(QImage::Format_ARGB32);
  QRect used;
  for (int y = 0; y < art.height(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(art.constScanLine(y));
    for (int x = 0; x < art.width(); ++x) {
      if (qAlpha(row[x]) > 0) used |= QRect(x, y, 1, 1);
    }
  }
  if (!used.isEmpty()) {
    art = art.copy(used);
    // One factor for both sides keeps the proportions, and small art is enlarged too. Art of 100 x
    // 50 gives 0.44, so 44 x 22, placed at (6, 17). The lower bound of 1 keeps a very thin picture
    // from rounding to nothing.
    const double f = std::min(44.0 / art.width(), 44.0 / art.height());
    const QSize fit(std::max(1, static_cast<int>(std::lround(art.width() * f))),
                    std::max(1, static_cast<int>(std::lround(art.height() * f))));
    art = SpriteCache::resize_hq(art, fit, Qt::IgnoreAspectRatio).convertToFormat(QImage::Format_ARGB32);
    const int ox = (S - art.width()) / 2, oy = (S - art.height()) / 2;
    const double mul = unlocked ? 1.22 : 1.12;
    for (int y = 0; y < art.height(); ++y) {
      for (int x = 0; x < art.width(); ++x) {
        const QColor s = art.pixelColor(x, y);
        const double a = s.alphaF();
        if (a <= 0.02) continue;
        const double r = std::min(1.0, s.redF() * mul + 0.03);
        const double g = std::min(1.0, s.greenF() * mul + 0.035);
        const double b = std::min(1.0, s.blueF() * mul + 0.045);
        const QColor d = tile.pixelColor(ox + x, oy + y);
        const double da = d.alphaF();
        // Source-over on colours that are not premultiplied, hence the division by the resulting
        // alpha. Art at 0.5 over a tile at 0.92 gives 0.96.
        const double oa = a + da * (1.0 - a);
        auto over = [&](double sc, double dc) { return oa > 0 ? (sc * a + dc * da * (1.0 - a)) / oa : 0.0; };
        tile.setPixelColor(ox + x, oy + y,
                           QColor::fromRgbF(float(over(r, d.redF())), float(over(g, d.greenF())),
                                            float(over(b, d.blueF())), float(oa)));
      }
    }
  }
  return tile;
}

}  // namespace

TownBakes::TownBakes() : _cache(BUDGET_BYTES) {}

QImage TownBakes::resource_icon(const QString& code) {
  const QString key = code.toLower();
  return _cache.get(ResourceIconKey{key},
                    [&] { return ArtTexture::load_image(QString("assets/resources/%1.png").arg(key)); });
}

QImage TownBakes::landmark(const QString& art_id, bool annex) {
  if (!TownView::valid_art_id(art_id)) return {};
  // The annex is stored as a by-product of baking the main part, so that bake has to run first;
  // the lambda below yields only a null picture for an annex.
  if (annex && !_cache.contains(LandmarkKey{art_id, true})) landmark(art_id, false);
  return _cache.get(LandmarkKey{art_id, annex}, [&] {
    if (annex) return QImage();  // art that is not split has no annex
    const QImage src = ArtTexture::load_image(QString("assets/buildings/%1.png").arg(art_id));
    int cut = -1;
    for (const auto& [stem, column] : TownView::SPLIT_ACADEMIES()) {
      if (stem == art_id) cut = column;
    }
    QImage main = src, side;
    // The cut must fall inside the picture, or one side would be empty; otherwise the whole
    // picture stays the main part.
    if (!src.isNull() && cut > 0 && cut < src.width()) {
      main = src.copy(0, 0, cut, src.height());
      side = crop_to_used(src.copy(cut, 0, src.width() - cut, src.height()));
    }
    // Stored from within the main part's bake, while the one loaded source is at hand.
    if (cut > 0) _cache.get(LandmarkKey{art_id, true}, [&] { return side; });
    return crop_to_used(main);
  });
}

QImage TownBakes::framed_icon(const QImage& source, const QColor& accent, bool unlocked) {
  if (source.isNull()) return {};
  if (source.width() <= 0 || source.height() <= 0) return source;
  // The accent's alpha is masked off because the bake reads only its red, green and blue.
  return _cache.get(FramedIconKey{source.cacheKey(), accent.rgb() & 0xFFFFFFu, unlocked},
                    [&] { return bake_framed(source, accent, unlocked); });
}

QImage TownBakes::unit_picture(const QString& uid) {
  return _cache.get(UnitPictureKey{uid}, [&] {
    // Ids name files, so only an id of the plain form makes a path.
    const QString path = TownView::valid_art_id(uid) ? AssetStore::id_path("assets/units/%1.png", uid) : QString();
    return path.isEmpty() ? QImage() : ArtTexture::load_image(path);
  });
}

// The source is not part of the key: while an entry is held, another source under the same key and
// side gets the earlier pixmap. A caller must change the key when the picture changes.
QPixmap TownBakes::fitted_icon(const QString& key, const QImage& source, int side) {
  auto fit = [&] {
    if (source.isNull()) return new QPixmap();
    return new QPixmap(QPixmap::fromImage(source.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
  };
  // The cost given is that of a full square at 4 bytes a pixel, an upper bound since the aspect
  // ratio is kept. It is widened to 64 bits before multiplying.
  const std::shared_ptr<const QPixmap> pm =
      _cache.object<QPixmap>(FittedIconKey{key, side}, fit, int64_t(side) * side * 4);
  return *pm;
}

// Annex entries use the same key type, so they go together with the main parts.
void TownBakes::drop_town() { _cache.invalidate(BakeCache::ON_BIND); }

int TownBakes::framed_count() const { return _cache.count_of<FramedIconKey>(); }
int TownBakes::landmark_count() const { return _cache.count_of<LandmarkKey>(); }
// Only looks; nothing is loaded or baked by asking.
bool TownBakes::has_landmark(const QString& art_id, bool annex) const {
  return _cache.contains(LandmarkKey{art_id, annex});
}

}  // namespace qdr
