#pragma once
// The map canvas's small bakes in the kit's BakeCache, one key type each, and what drops them:
// shadows and shapes are baked per on-screen size, so a zoom or a new map drops them; the soft
// discs depend on nothing but their colour.

#include <QRgb>
#include <QString>

#include <cstdint>
#include <tuple>

#include "ui/kit/bake_cache.h"

namespace qdr::world_bakes {

// A soft radial disc multiplied by a colour (weather, lights, shadows).
struct DiscKey {
  static constexpr uint8_t DEPS = 0;
  int kind;  // 0 the soft disc, 1 the mountain shadow disc
  QRgb color;
  auto fields() const { return std::tie(kind, color); }
};

// The three ellipses under a mountain of one sprite size and look.
struct MountainShadowKey {
  static constexpr uint8_t DEPS = BakeCache::ON_ZOOM | BakeCache::ON_BIND;
  int width;
  int height;
  int dark;  // 0 the frost look's blue shadow, 1 the others'
  auto fields() const { return std::tie(width, height, dark); }
};

// A landmark's contact or cast shadow, a pickup's shadow or a road bollard, of one width and theme.
struct ShadowKey {
  static constexpr uint8_t DEPS = BakeCache::ON_ZOOM | BakeCache::ON_BIND;
  enum Kind : int { Contact, Cast, Pickup, Bollard } kind;
  int width;
  bool silicon;
  auto fields() const { return std::tie(kind, width, silicon); }
};

// Every texture the canvas loads, by asset path (with its "#grey", "#mirror" and "#rot" copies);
// a miss is kept too, so a missing file is read once.
struct TextureKey {
  static constexpr uint8_t DEPS = BakeCache::KEEP;
  QString path;
  auto fields() const { return std::tie(path); }
};

// A hero portrait cut to a 96 x 96 disc, by asset path.
struct PortraitDiscKey {
  static constexpr uint8_t DEPS = BakeCache::KEEP;
  QString path;
  auto fields() const { return std::tie(path); }
};

// What the canvas keeps of its bakes at most.
inline constexpr int64_t BUDGET_BYTES = 48ll * 1024 * 1024;

}  // namespace qdr::world_bakes
