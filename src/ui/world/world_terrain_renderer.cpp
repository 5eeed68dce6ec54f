/*
 * Builds the ground of the world map and keeps it current. setup() turns the bound map into small
 * input images for the theme's effect, and the effect is baked into the Terrain layer, at once or
 * in a background job. update_fog() swaps the fog input and bakes just the cells that changed.
 * paint_ground_view() then cuts the baked picture into squares at the current zoom, adds the roads
 * in the silicon theme and keeps the squares while the camera pans. Code that writes or shows the
 * ground calls take_job() first, so that a background picture lands before newer work is laid over
 * it.
 */
#include "ui/world/world_terrain_renderer.h"

// The ground of the map canvas: the look of a cell, the two terrain effects baked once per binding
// from their named inputs, the fog updated in place, and the mountain clusters of "silicon_v4".

#include <QPainter>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>
#include <thread>

#include "data/error_log.h"
#include "sim/campaign/world_turn_sim.h"
#include "sim/world/world_map_gen.h"
#include "ui/world/world_map_canvas.h"

namespace qdr {

namespace {

// The position in the list is the look number, so the order must match the look tables used
// elsewhere here. A name not listed gives -1, and map_biome then falls back to the zone number.
int look_of_faction(const std::string& f) {
  static const char* order[] = {"FRONTIER_SCALE", "OPEN_DIFFUSION", "SOVEREIGN_INFRA", "EMBODIED_WORLD",
                                "SAFETY_GOVERNANCE"};
  for (int i = 0; i < 5; ++i) {
    if (f == order[i]) return i;
  }
  return -1;
}

// The edges may be given in falling order, which turns the curve round: with 0.16 and 0.05, an x
// of 0.02 gives 1 and an x of 0.26 gives 0. Equal edges would divide by zero.
inline float smoothstep(float e0, float e1, float x) {
  const float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
  return t * t * (3.0f - 2.0f * t);
}

// Depends on nothing but its arguments, so neighbouring bands and later partial bakes get the same
// grain at the same place. The casts to unsigned make negative coordinates and overflow wrap in a
// defined way.
inline uint32_t pixel_hash(int x, int y, uint32_t s) {
  uint32_t h = static_cast<uint32_t>(x) * 0x8DA6B343u ^ static_cast<uint32_t>(y) * 0xD8163841u ^ s * 0xCB1AB31Fu;
  h ^= h >> 13;
  h *= 0x5BD1E995u;
  h ^= h >> 15;
  return h;
}

// Smooth value noise on a unit lattice, 0..1.
inline float vnoise(float x, float y, uint32_t s) {
  // floor rather than a plain cast keeps the lattice even across zero, where a cast would fold
  // -0.5 and 0.5 into the same cell.
  const float fx0 = std::floor(x), fy0 = std::floor(y);
  const int x0 = static_cast<int>(fx0), y0 = static_cast<int>(fy0);
  float fx = x - fx0, fy = y - fy0;
  // Easing the fractions flattens the slope at the lattice points, so the lattice does not show as
  // creases; 0.25 becomes about 0.156.
  fx = fx * fx * (3 - 2 * fx);
  fy = fy * fy * (3 - 2 * fy);
  auto h = [&](int a, int b) { return (pixel_hash(a, b, s) & 1023u) / 1023.0f; };
  const float top = h(x0, y0) * (1 - fx) + h(x0 + 1, y0) * fx;
  const float bot = h(x0, y0 + 1) * (1 - fx) + h(x0 + 1, y0 + 1) * fx;
  return top * (1 - fy) + bot * fy;
}

// Bilinear read of one 8-bit channel of an image at texel coordinates (texel centres at .5).
struct Sampler {
  // Borrowed from the image: the QImage given to the constructor has to outlive the sampler and
  // stay unchanged. A null image leaves this null, so ok() must be asked before read().
  const uchar* bits = nullptr;
  int w = 0;
  int h = 0;
  qsizetype bpl = 0;
  int bpp = 1;
  explicit Sampler(const QImage& img) {
    if (img.isNull()) return;
    bits = img.constBits();
    w = img.width();
    h = img.height();
    bpl = img.bytesPerLine();
    bpp = img.depth() / 8;
  }
  bool ok() const { return bits != nullptr; }
  // Fills `out` with `n` channels at (x, y) in texel units.
  void read(float x, float y, int n, float* out) const {
    // Moves texel centres onto whole numbers: x = 0.5 reads texel 0 alone, x = 1.0 mixes texels 0
    // and 1 half and half. Outside the image the border texel is repeated by the clamps.
    x -= 0.5f;
    y -= 0.5f;
    const int x0 = static_cast<int>(std::floor(x));
    const int y0 = static_cast<int>(std::floor(y));
    const float fx = x - x0;
    const float fy = y - y0;
    const int xa = std::clamp(x0, 0, w - 1);
    const int xb = std::clamp(x0 + 1, 0, w - 1);
    const int ya = std::clamp(y0, 0, h - 1);
    const int yb = std::clamp(y0 + 1, 0, h - 1);
    const uchar* r0 = bits + ya * bpl;
    const uchar* r1 = bits + yb * bpl;
    for (int c = 0; c < n; ++c) {
      const float a = r0[xa * bpp + c] * (1 - fx) + r0[xb * bpp + c] * fx;
      const float b = r1[xa * bpp + c] * (1 - fx) + r1[xb * bpp + c] * fx;
      out[c] = (a * (1 - fy) + b * fy) * (1.0f / 255.0f);
    }
  }
};

// The pixel rectangle an effect paints: the painter's clip inside the target.
QRect paint_region(QPainter& p, const QRectF& target) {
  // Both rectangles are rounded outwards to whole pixels, and the result is empty when the clip
  // misses the target. Painters fill an image of just this size, which is what makes small fog
  // bakes cheap.
  QRectF r = target;
  if (p.hasClipping()) r = r.intersected(p.clipBoundingRect());
  return r.toAlignedRect().intersected(target.toAlignedRect());
}

// A uniform that holds no image gives a null QImage, which the painters test for or hand to a
// Sampler.
QImage image_uniform(const Effect& fx, const char* key) { return fx.uniform(key).value<QImage>(); }

// What a terrain effect paints: the map's cells, the pixel region asked for and the texels a cell.
struct EffectFrame {
  int mw = 0;
  int mh = 0;
  QRect region;
  float d = 1.0f;
};

// The art size is the map in cells, so a target 2048 wide over 64 cells gives 32 texels a cell. A
// map without cells leaves the region empty, and the painters return on that.
EffectFrame effect_frame(QPainter& p, const QRectF& target, const QSizeF& art) {
  EffectFrame f;
  f.mw = static_cast<int>(art.width());
  f.mh = static_cast<int>(art.height());
  if (f.mw <= 0 || f.mh <= 0) return f;
  f.region = paint_region(p, target);
  f.d = static_cast<float>(target.width() / f.mw);
  return f;
}

// Ground colours of the six looks when the atlas is missing.
const QColor kLookGround[6] = {QColor("#8DB3CC"), QColor("#4E8F5A"), QColor("#A8874E"),
                               QColor("#B0704B"), QColor("#7E7396"), QColor("#5E4A78")};

// world_terrain_v4: the ground of "silicon_v4".
void paint_world_terrain_v4(QPainter& p, const QRectF& target, const QSizeF& art, const Effect& fx) {
  const EffectFrame fr = effect_frame(p, target, art);
  if (fr.region.isEmpty()) return;
  const int mw = fr.mw, mh = fr.mh;
  const QRect region = fr.region;
  const float d = fr.d;
  const QImage biome_a = image_uniform(fx, "biome_a");
  const QImage biome_b = image_uniform(fx, "biome_b");
  const QImage fog = image_uniform(fx, "fog_map");
  const QImage river = image_uniform(fx, "river_centers");
  QImage atlas = image_uniform(fx, "terrain_atlas");
  // The loop below reads whole rows as QRgb, which needs four bytes a pixel in this layout.
  if (!atlas.isNull() && atlas.format() != QImage::Format_RGB32) atlas = atlas.convertToFormat(QImage::Format_RGB32);
  const QPointF seed = fx.uniform("seed_offset").toPointF();
  const bool ambient = fx.uniform("ambient_enabled").toBool();
  Sampler sa(biome_a), sb(biome_b), sf(fog), sr(river);
  if (!sa.ok() || !sb.ok()) return;
  // The atlas is three tiles across and two down, one tile a look. Zero marks a missing atlas or
  // one whose tiles are too small for the border trimmed below, and selects the plain colours with
  // noise.
  const int tile_w = atlas.width() / 3 > 16 && atlas.height() / 2 > 16 ? atlas.width() / 3 : 0;
  const int tile_h = tile_w > 0 ? atlas.height() / 2 : 0;
  QImage out(region.size(), QImage::Format_RGB32);
  float ground[6][3];
  for (int k = 0; k < 6; ++k) {
    ground[k][0] = kLookGround[k].redF();
    ground[k][1] = kLookGround[k].greenF();
    ground[k][2] = kLookGround[k].blueF();
  }
  const float ox = static_cast<float>(target.x());
  const float oy = static_cast<float>(target.y());
  for (int py = region.top(); py <= region.bottom(); ++py) {
    QRgb* row = reinterpret_cast<QRgb*>(out.scanLine(py - region.top()));
    // The middle of the pixel row, measured from the target's origin and not from the region's, so
    // the same map point gets the same value whichever part is being painted.
    const float v = (py + 0.5f - oy) / d;  // cell units
    float river_x = -1.0f;
    if (sr.ok()) {
      const int ry = std::clamp(static_cast<int>(v), 0, mh - 1);
      const uchar rv = sr.bits[ry * sr.bpl];
      // Undoes the byte packing of _setup_silicon: on a map 64 wide, water in column 10 is stored
      // as 42 and comes back as 10.54. Zero means the row has no river.
      if (rv > 0) river_x = rv / 255.0f * mw;
    }
    // Rows of the two look images under this pixel row (texel centres at .5, bilinear).
    const float ty = v * 2.0f - 0.5f;
    // Each cell is two texels high, so rows from v = 3.25 to 3.75 read cell 3 alone and the blend
    // with a neighbour takes the half cell around their border. Columns work the same way.
    const int ty0 = static_cast<int>(std::floor(ty));
    const float fy = ty - ty0;
    const int ya = std::clamp(ty0, 0, sa.h - 1);
    const int yb = std::clamp(ty0 + 1, 0, sa.h - 1);
    const uchar* a0 = sa.bits + ya * sa.bpl;
    const uchar* a1 = sa.bits + yb * sa.bpl;
    const uchar* b0 = sb.bits + ya * sb.bpl;
    const uchar* b1 = sb.bits + yb * sb.bpl;
    for (int px = region.left(); px <= region.right(); ++px) {
      const float u = (px + 0.5f - ox) / d;
      const float tx = u * 2.0f - 0.5f;
      const int tx0 = static_cast<int>(std::floor(tx));
      const float fx = tx - tx0;
      const int xa = std::clamp(tx0, 0, sa.w - 1) * 4;
      const int xb = std::clamp(tx0 + 1, 0, sa.w - 1) * 4;
      // The four weights add up to 1 and are used for all eight channels, which is why both look
      // images must have the same size.
      const float w00 = (1 - fx) * (1 - fy), w10 = fx * (1 - fy), w01 = (1 - fx) * fy, w11 = fx * fy;
      float a[4], b[4];
      for (int c = 0; c < 4; ++c) {
        a[c] = (a0[xa + c] * w00 + a0[xb + c] * w10 + a1[xa + c] * w01 + a1[xb + c] * w11) * (1.0f / 255.0f);
        b[c] = (b0[xa + c] * w00 + b0[xb + c] * w10 + b1[xa + c] * w01 + b1[xb + c] * w11) * (1.0f / 255.0f);
      }
      // Looks 0 to 3 lie in the first image and 4 and 5 in the second; the second's last two
      // channels are relief and ocean.
      const float weights[6] = {a[0], a[1], a[2], a[3], b[0], b[1]};
      // Relief is stored in blue: mountains read from it without their sprites.
      const float relief = b[2];
      const float ocean = b[3];
      // Its slope across the footprint shades the hills, lit from the upper left.
      const float gx = ((b0[xb + 2] - b0[xa + 2]) * (1 - fy) + (b1[xb + 2] - b1[xa + 2]) * fy) * (1.0f / 255.0f);
      const float gy = ((b1[xa + 2] - b0[xa + 2]) * (1 - fx) + (b1[xb + 2] - b0[xb + 2]) * fx) * (1.0f / 255.0f);
      float col[3] = {0, 0, 0};
      float wsum = 0.0f;
      for (int k = 0; k < 6; ++k) {
        const float w = weights[k];
        // Traces of a look are not worth a texture read. What is dropped here is made up for by
        // dividing by wsum afterwards.
        if (w < 0.01f) continue;
        float c[3];
        if (tile_w > 0) {
          // One atlas tile covers two cells each way before it repeats, and the seed shifts where
          // the pattern starts.
          const float tu = u * 0.5f + static_cast<float>(seed.x());
          const float tv = v * 0.5f + static_cast<float>(seed.y());
          // Keep clear of the tile's border rows, where the picture's compression blends its neighbours.
          const int iw = tile_w - 8;
          const int ih = tile_h - 8;
          // With tiles 512 wide, look 4 reads columns 516 to 1019 of the atlas, four pixels clear
          // of either side. The last remainder catches a fraction that rounds up to the full
          // width.
          const int ax = (k % 3) * tile_w + 4 + static_cast<int>((tu - std::floor(tu)) * iw) % iw;
          const int ay = (k / 3) * tile_h + 4 + static_cast<int>((tv - std::floor(tv)) * ih) % ih;
          const QRgb t = reinterpret_cast<const QRgb*>(atlas.constScanLine(ay))[ax];
          c[0] = qRed(t) / 255.0f;
          c[1] = qGreen(t) / 255.0f;
          c[2] = qBlue(t) / 255.0f;
        } else {
          // Both noises are 0..1, so n stays between -0.08 and 0.08 around the look's colour.
          const float n = (vnoise(u * 3.0f, v * 3.0f, 7u + k) * 0.7f + vnoise(u * 9.0f, v * 9.0f, 19u) * 0.3f) * 0.16f - 0.08f;
          c[0] = ground[k][0] + n;
          c[1] = ground[k][1] + n;
          c[2] = ground[k][2] + n;
        }
        col[0] += c[0] * w;
        col[1] += c[1] * w;
        col[2] += c[2] * w;
        wsum += w;
      }
      if (wsum > 0.0f) {
        col[0] /= wsum;
        col[1] /= wsum;
        col[2] /= wsum;
      }
      // Small steps (a road, a cell beside a mountain) cast no edge; only real slopes do.
      auto steep = [](float g) { return std::abs(g) < 0.06f ? 0.0f : g; };
      float shade = 1.0f - (steep(gx) + steep(gy)) * 0.28f;
      // High ground turns to rock, the highest catches snow.
      // Ragged edges, so the rock under a mountain does not end in a straight line.
      const float ragged = (vnoise(u * 5.0f, v * 5.0f, 23u) - 0.5f) * 0.3f;
      // Plain land at relief 0.34 gains at most 0.15 from the ragged term and stays under 0.5, so
      // it shows no rock. A lone mountain cell at 0.66 gets rock, but with at most 0.075 added for
      // snow it stays below the 0.8 where snow starts.
      const float rock = smoothstep(0.5f, 0.78f, relief + ragged);
      const float snow = smoothstep(0.8f, 0.9f, relief + ragged * 0.5f);
      const float rock_c[3] = {0.42f, 0.40f, 0.38f};
      for (int c = 0; c < 3; ++c) col[c] = col[c] * (1 - rock) + rock_c[c] * rock;
      for (int c = 0; c < 3; ++c) col[c] = col[c] * (1 - snow * 0.7f) + 0.92f * snow * 0.7f;
      if (rock > 0.0f) {
        // Broken rock: coarse blotches and fine grit.
        const float r = vnoise(u * 4.0f, v * 4.0f, 3u) * 0.7f + vnoise(u * 12.0f, v * 12.0f, 5u) * 0.3f;
        // Scaled by the rock share, so the grit fades out with the rock and changes the brightness
        // by 0.17 at most.
        shade += rock * 0.34f * (r - 0.5f);
      }
      // Water: rivers and sea sit at the lowest relief.
      const float water = smoothstep(0.16f, 0.05f, relief);
      // The edges fall, so a water cell's relief of 0.02 gives full water and a road's 0.26 gives
      // none; values in between make up the shore.
      if (water > 0.0f) {
        float wc[3] = {0.16f, 0.42f, 0.58f};
        const float deep[3] = {0.07f, 0.20f, 0.36f};
        for (int c = 0; c < 3; ++c) wc[c] = wc[c] * (1 - ocean) + deep[c] * ocean;
        // Rows that reach open sea also carry a river column if they have one, so the ocean share
        // keeps the light line out of the sea.
        if (river_x >= 0.0f && ocean < 0.5f) {
          // The river's centre line is a little lighter.
          const float dx = std::abs(u - river_x);
          const float core = smoothstep(0.6f, 0.0f, dx) * 0.08f;
          for (float& c : wc) c += core;
        }
        if (ambient) {
          // Soft swell on open water.
          const float swell = vnoise(u * 2.5f + v * 0.7f, v * 5.0f, 11u);
          for (float& c : wc) c += (swell - 0.5f) * 0.07f;
        }
        // The product is largest halfway through the shore, 0.25 at water = 0.5, so foam adds up
        // to 0.15 there and nothing on dry land or full water.
        const float foam = water * (1.0f - water) * 1.2f;
        for (int c = 0; c < 3; ++c) col[c] = col[c] * (1 - water) + wc[c] * water + foam * 0.5f;
        // Pulls the shade to 1 as water takes over; otherwise the drop in relief at the bank would
        // darken or brighten the water itself.
        shade = shade * (1 - water) + water;
      }
      // Fog: unrevealed cells sink into the night.
      float f = 1.0f;
      // Without a fog image f keeps its 1 and the whole map is drawn as revealed.
      if (sf.ok()) sf.read(u, v, 1, &f);
      const float lit = (0.13f + 0.87f * f) * 0.86f;
      const float fog_c[3] = {0.03f, 0.05f, 0.09f};
      int rgb[3];
      for (int c = 0; c < 3; ++c) {
        // A hidden cell keeps about 11 percent of its light and gets the night colour added; a
        // revealed one has 86 percent and no night colour.
        const float x = col[c] * shade * lit + fog_c[c] * (1.0f - f);
        rgb[c] = std::clamp(static_cast<int>(x * 255.0f + 0.5f), 0, 255);
      }
      row[px - region.left()] = qRgb(rgb[0], rgb[1], rgb[2]);
    }
  }
  p.drawImage(region.topLeft(), out);
}

// world_terrain: the space ground of "star_v3".
void paint_world_terrain(QPainter& p, const QRectF& target, const QSizeF& art, const Effect& fx) {
  const EffectFrame fr = effect_frame(p, target, art);
  if (fr.region.isEmpty()) return;
  const QRect region = fr.region;
  const float d = fr.d;
  const QImage biome = image_uniform(fx, "biome_map");
  const QImage fog = image_uniform(fx, "fog_map");
  QImage nebula = image_uniform(fx, "nebula");
  if (!nebula.isNull() && nebula.format() != QImage::Format_RGB32) nebula = nebula.convertToFormat(QImage::Format_RGB32);
  const QPointF so = fx.uniform("star_offset").toPointF();
  Sampler sbm(biome), sf(fog);
  if (!sbm.ok()) return;
  QImage out(region.size(), QImage::Format_RGB32);
  const float ox = static_cast<float>(target.x());
  const float oy = static_cast<float>(target.y());
  // Built from the same offset that shifts the nebula, so each map seed has its own fixed set of
  // stars.
  const uint32_t star_seed = static_cast<uint32_t>(so.x() * 31 + so.y() * 7 + 1);
  for (int py = region.top(); py <= region.bottom(); ++py) {
    QRgb* row = reinterpret_cast<QRgb*>(out.scanLine(py - region.top()));
    const float v = (py + 0.5f - oy) / d;
    for (int px = region.left(); px <= region.right(); ++px) {
      const float u = (px + 0.5f - ox) / d;
      float s[4];
      sbm.read(u, v, 4, s);
      // The sector colour is mixed in at about a fifth of its strength over a dark base, which
      // leaves room for the nebula and the stars.
      float col[3] = {0.035f + s[0] * 0.2f, 0.045f + s[1] * 0.2f, 0.085f + s[2] * 0.22f};
      if (!nebula.isNull()) {
        // The nebula picture repeats every eight cells, shifted by the seed's offset.
        const float nu = (u + static_cast<float>(so.x())) / 8.0f;
        const float nv = (v + static_cast<float>(so.y())) / 8.0f;
        const int nx = static_cast<int>((nu - std::floor(nu)) * nebula.width()) % nebula.width();
        const int ny = static_cast<int>((nv - std::floor(nv)) * nebula.height()) % nebula.height();
        const QRgb t = reinterpret_cast<const QRgb*>(nebula.constScanLine(ny))[nx];
        col[0] += qRed(t) / 255.0f * 0.5f;
        col[1] += qGreen(t) / 255.0f * 0.5f;
        col[2] += qBlue(t) / 255.0f * 0.5f;
      }
      // A faint grid keeps the sectors readable.
      const float fu = u - std::floor(u);
      const float fv = v - std::floor(v);
      // 1 / d is one pixel in cell units, so the line is one texel wide: at 32 texels a cell the
      // first pixel lies at 0.016 and passes the 0.031 limit, the next at 0.047 does not.
      if (fu < 1.0f / d || fv < 1.0f / d) {
        for (float& c : col) c += 0.035f;
      }
      // Impassable rifts (water obstacles) are darker.
      const float rift = s[3];
      for (float& c : col) c *= 1.0f - 0.55f * rift;
      // Hashed by the position inside the whole ground, so a star stays put when a band or a few
      // cells are painted by themselves.
      const uint32_t h = pixel_hash(px - static_cast<int>(ox), py - static_cast<int>(oy), star_seed);
      if (h % 613u == 0u) {
        // About one pixel in 613 is a star. Other bits of the same hash set its brightness between
        // 0.45 and 0.95, and taking the larger value means a star does not darken a bright nebula.
        const float b = 0.45f + ((h >> 12) & 255u) / 255.0f * 0.5f;
        for (float& c : col) c = std::max(c, b);
      }
      float f = 1.0f;
      if (sf.ok()) sf.read(u, v, 1, &f);
      const float lit = 0.12f + 0.88f * f;
      const float fog_c[3] = {0.039f, 0.059f, 0.11f};
      int rgb[3];
      for (int c = 0; c < 3; ++c) {
        const float x = col[c] * lit + fog_c[c] * (1.0f - f) * 0.6f;
        rgb[c] = std::clamp(static_cast<int>(x * 255.0f + 0.5f), 0, 255);
      }
      row[px - region.left()] = qRgb(rgb[0], rgb[1], rgb[2]);
    }
  }
  p.drawImage(region.topLeft(), out);
}

}  // namespace

// ---- look and cell tests ----

int WorldTerrainRenderer::map_biome(size_t index) const {
  // The low three bits are a zone number. A zone with a player takes the look of that player's
  // faction, so zone 3 held by OPEN_DIFFUSION is drawn as look 1; otherwise the zone number itself
  // is the look, with 6 and 7 brought down to 5.
  if (!_c.world_sim) return 0;
  const int z = index < _c.world_sim->map_biomes.size() ? (_c.world_sim->map_biomes[index] & 7) : 0;
  if (z < static_cast<int>(_c.world_sim->players.size())) {
    const int look = look_of_faction(_c.world_sim->player_view(z).faction_id());
    if (look >= 0) return look;
  }
  return std::clamp(z, 0, 5);
}

QColor WorldTerrainRenderer::biome_color(int look) const { return QColor(WorldMapCanvas::SECTOR_COLORS[std::clamp(look, 0, 5)]); }

// Either flag counts, so sea is water too; is_ocean tells the two apart. An index outside the list
// is land.
bool WorldTerrainRenderer::is_water(size_t index) const {
  return _c.world_sim && index < _c.world_sim->map_biomes.size() &&
         (_c.world_sim->map_biomes[index] & (WorldMapGen::WATER_BIOME_FLAG | WorldMapGen::OCEAN_BIOME_FLAG)) != 0;
}

bool WorldTerrainRenderer::is_ocean(size_t index) const {
  return _c.world_sim && index < _c.world_sim->map_biomes.size() &&
         (_c.world_sim->map_biomes[index] & WorldMapGen::OCEAN_BIOME_FLAG) != 0;
}

// Gives -1 outside the map, so callers can probe the neighbours of border cells without checks of
// their own.
int WorldTerrainRenderer::tile_at(int x, int y) const {
  if (!_c.world_sim || x < 0 || y < 0 || x >= _c.world_sim->map_width || y >= _c.world_sim->map_height) return -1;
  const size_t i = static_cast<size_t>(y) * _c.world_sim->map_width + x;
  return i < _c.world_sim->map_tiles.size() ? _c.world_sim->map_tiles[i] : -1;
}

// Water can be an obstacle tile as well, but it must not raise the relief or grow a mountain
// sprite, so it is left out here.
bool WorldTerrainRenderer::is_land_obstacle(int x, int y) const {
  if (tile_at(x, y) != WorldMapGen::TILE_OBSTACLE) return false;
  return !is_water(static_cast<size_t>(y) * _c.world_sim->map_width + x);
}

// Height as the v4 painter expects it: water 0.02, road 0.26, plain 0.34, mountain 0.66, plus a
// little for each mountain on the four sides. A mountain ringed by four others reaches 0.92, while
// a plain cell beside one has 0.37. The painter's thresholds for water, rock and snow are set
// against these numbers, so change them together.
float WorldTerrainRenderer::silicon_land_relief(Cell cell) const {
  if (!_c.world_sim) return 0.0f;
  const size_t i = static_cast<size_t>(cell.r) * _c.world_sim->map_width + cell.c;
  if (is_water(i)) return 0.02f;
  const int tile = tile_at(cell.c, cell.r);
  const bool obstacle = tile == WorldMapGen::TILE_OBSTACLE;
  float h = tile == WorldMapGen::TILE_ROAD ? 0.26f : 0.34f;
  if (obstacle) h += 0.32f;
  for (Cell d : WorldMapGen::DIRS_4) {
    if (is_land_obstacle(cell.c + d.c, cell.r + d.r)) h += obstacle ? 0.065f : 0.03f;
  }
  return std::clamp(h, 0.0f, 1.0f);
}

// Gives a cell the same value at every rebuild of the same map, so its mountain keeps its picture.
// Another seed value gives an independent draw for the same cell.
uint64_t WorldTerrainRenderer::cell_hash(int x, int y, uint64_t seed) {
  uint64_t h = seed * 0x9E3779B97F4A7C15ull;
  h ^= static_cast<uint64_t>(static_cast<uint32_t>(x)) * 0xC2B2AE3D27D4EB4Full;
  h ^= static_cast<uint64_t>(static_cast<uint32_t>(y)) * 0x165667B19E3779F9ull;
  h ^= h >> 30;
  h *= 0xBF58476D1CE4E5B9ull;
  h ^= h >> 27;
  h *= 0x94D049BB133111EBull;
  h ^= h >> 31;
  return h;
}

// ---- the terrain layer ----

int WorldTerrainRenderer::texels() const {
  if (!_c.world_sim) return WorldMapCanvas::TERRAIN_TEXELS;
  const double cells = static_cast<double>(_c.world_sim->map_width) * _c.world_sim->map_height;
  // The largest whole texel size whose total area fits the budget: 16 million pixels over 10,000
  // cells would give 40. The clamp keeps it at least 1 and no finer than the normal density.
  const int fit = static_cast<int>(std::floor(std::sqrt(static_cast<double>(WorldMapCanvas::MAX_BAKE_PIXELS) / std::max(1.0, cells))));
  return std::clamp(fit, 1, WorldMapCanvas::TERRAIN_TEXELS);
}

// Everything tied to the previous map is dropped before the first early return, so a missing,
// empty or oversized map leaves the terrain hidden instead of showing the old one. _terrain_shown
// turns true only after the ground has been baked or its job started.
void WorldTerrainRenderer::setup() {
  // A ground still painting for the map bound before is of no use now.
  if (_terrain_job.valid()) _terrain_job.wait(), _terrain_job = {};
  release_ground();
  _c._atmosphere.hide();
  _terrain_shown = false;
  _silicon_clusters.clear();
  _c._roads.clear();
  if (!_c.world_sim || _c.world_sim->map_width <= 0 || _c.world_sim->map_height <= 0 || _c.world_sim->map_tiles.empty()) return;
  if (!_c._map_drawable()) {
    log_error("world map: a map of " + std::to_string(_c.world_sim->map_width) + " x " +
              std::to_string(_c.world_sim->map_height) + " cells is too large to draw");
    return;
  }
  if (_c._is_silicon_theme()) {
    _setup_silicon();
    return;
  }
  const int w = _c.world_sim->map_width;
  const int h = _c.world_sim->map_height;
  _terrain_fx = std::make_unique<Effect>(
      "world_terrain", QStringList{"map_size", "star_offset", "nebula", "biome_map", "fog_map"},
      paint_world_terrain);
  const int64_t seed = _c.world_sim->world_seed;
  _terrain_fx->set_uniform("map_size", QSize(w, h));
  // Adding the divisor before the second remainder keeps the offset from 0 up for negative seeds
  // too: a seed of -1 gives 16 and 10.
  _terrain_fx->set_uniform("star_offset", QPointF(((seed % 17) + 17) % 17, ((seed % 11) + 11) % 11));
  _terrain_fx->set_uniform("nebula", _c._load_tex(QString(WorldMapCanvas::STAR_DIR) + "nebula.jpg"));
  // Red, green and blue carry the sector colour and alpha carries the rift mask. This format has
  // its bytes in that order, which is how Sampler reads channels.
  QImage biome(w, h, QImage::Format_RGBA8888);
  for (int y = 0; y < h; ++y) {
    uchar* row = biome.scanLine(y);
    for (int x = 0; x < w; ++x) {
      const size_t i = static_cast<size_t>(y) * w + x;
      const QColor c = biome_color(map_biome(i));
      row[x * 4 + 0] = static_cast<uchar>(c.red());
      row[x * 4 + 1] = static_cast<uchar>(c.green());
      row[x * 4 + 2] = static_cast<uchar>(c.blue());
      // Only water that also blocks the way is a rift; a water cell with a road across it keeps
      // its normal brightness.
      row[x * 4 + 3] = is_water(i) && tile_at(x, y) == WorldMapGen::TILE_OBSTACLE ? 255 : 0;
    }
  }
  _terrain_fx->set_uniform("biome_map", biome);
  // A null image and a count of -1 make update_fog rebuild the fog in full and, being the first
  // one, not bake. The fog has to be set before bake_whole, which reads it.
  _fog_texture = QImage();
  _fog_count = -1;
  _terrain_grid = QSize(w, h);
  update_fog();
  bake_whole();
  _terrain_shown = true;
}

// The silicon counterpart of the code above: it packs looks, relief, sea and river into images for
// the v4 painter, then builds the clusters and roads before the bake. setup() has already checked
// that the map exists and can be drawn.
void WorldTerrainRenderer::_setup_silicon() {
  const int w = _c.world_sim->map_width;
  const int h = _c.world_sim->map_height;
  _terrain_fx = std::make_unique<Effect>("world_terrain_v4",
                                         QStringList{"map_size", "seed_offset", "terrain_atlas", "biome_a", "biome_b",
                                                     "river_centers", "fog_map", "ambient_enabled"},
                                         paint_world_terrain_v4);
  const int64_t seed = _c.world_sim->world_seed;
  _terrain_fx->set_uniform("map_size", QSize(w, h));
  // The painter uses just the fraction: a seed of 30 gives 0.37 and 4.51, which shift the atlas by
  // 0.37 and 0.51 of a tile.
  _terrain_fx->set_uniform("seed_offset",
                           QPointF((((seed % 29) + 29) % 29) * 0.37, (((seed % 19) + 19) % 19) * 0.41));
  _terrain_fx->set_uniform("terrain_atlas", _c._load_tex(QString(WorldMapCanvas::SILICON_DIR) + "terrain/terrain_atlas_v4.jpg"));
  // One pixel a map row, holding where the river runs as a share of the map's width.
  QImage river(1, h, QImage::Format_Grayscale8);
  for (int y = 0; y < h; ++y) {
    uchar v = 0;
    for (int x = 0; x < w; ++x) {
      const size_t i = static_cast<size_t>(y) * w + x;
      // The first flagged cell from the left stands for the row, and a row without one keeps 0.
      // This tests the river flag alone, so a cell marked just as ocean does not count.
      if (i < _c.world_sim->map_biomes.size() && (_c.world_sim->map_biomes[i] & WorldMapGen::WATER_BIOME_FLAG)) {
        v = static_cast<uchar>(std::lround((x + 0.5) / w * 255.0));
        break;
      }
    }
    river.scanLine(y)[0] = v;
  }
  // Two texels a cell each way give every cell a flat middle, so bilinear reading blends looks
  // near the borders and not across the whole cell.
  QImage ba(2 * w, 2 * h, QImage::Format_RGBA8888);
  QImage bb(2 * w, 2 * h, QImage::Format_RGBA8888);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const size_t i = static_cast<size_t>(y) * w + x;
      const int look = map_biome(i);
      // Exactly one of the six look channels is full, since map_biome stays within 0 to 5; the
      // blends between looks come from the bilinear read.
      const uchar a[4] = {uchar(look == 0 ? 255 : 0), uchar(look == 1 ? 255 : 0), uchar(look == 2 ? 255 : 0),
                          uchar(look == 3 ? 255 : 0)};
      const uchar b[4] = {uchar(look == 4 ? 255 : 0), uchar(look == 5 ? 255 : 0),
                          static_cast<uchar>(std::lround(silicon_land_relief(Cell{x, y}) * 255.0f)),
                          uchar(is_ocean(i) ? 255 : 0)};
      for (int sy = 0; sy < 2; ++sy) {
        // Eight bytes a cell: two texels of four bytes.
        uchar* ra = ba.scanLine(2 * y + sy) + 8 * x;
        uchar* rb = bb.scanLine(2 * y + sy) + 8 * x;
        for (int sx = 0; sx < 2; ++sx) {
          std::copy(a, a + 4, ra + 4 * sx);
          std::copy(b, b + 4, rb + 4 * sx);
        }
      }
    }
  }
  _terrain_fx->set_uniform("biome_a", ba);
  _terrain_fx->set_uniform("biome_b", bb);
  _terrain_fx->set_uniform("river_centers", river);
  _fog_texture = QImage();
  _fog_count = -1;
  _terrain_grid = QSize(w, h);
  update_fog();
  _c._atmosphere.setup();
  build_silicon_obstacle_clusters();
  _c._roads.build();
  bake_whole();
  _terrain_shown = true;
}

namespace {

// Paints the texels of `region` into `img` (of the whole ground's size).
void paint_terrain_region(const Effect& fx, QSizeF grid, QImage& img, const QRect& region) {
  // The effect is told the size of the whole ground even for a small region, because it derives
  // cell positions and star places from it; the clip limits the work.
  const QRectF whole(0, 0, img.width(), img.height());
  // A large bake is split into bands painted on threads of their own (each band its own picture,
  // every pixel a function of the inputs alone, so the result is the same however it is split).
  const int bands = region.height() * region.width() > 600000 ? 4 : 1;
  // Sized before any thread starts, so each band writes its own elements and the vectors do not
  // move; no lock is needed.
  std::vector<QImage> parts(static_cast<size_t>(bands));
  std::vector<QRect> rects(static_cast<size_t>(bands));
  auto paint_band = [&](int i) {
    // Both edges come from the same formula, so bands meet without gaps or overlap: a height of
    // 1001 splits at 250, 500 and 750.
    const int y0 = region.top() + region.height() * i / bands;
    const int y1 = region.top() + region.height() * (i + 1) / bands;
    rects[i] = QRect(region.left(), y0, region.width(), y1 - y0);
    parts[i] = QImage(rects[i].size(), QImage::Format_RGB32);
    parts[i].fill(Qt::transparent);
    QPainter bp(&parts[i]);
    // After the shift the painter works in coordinates of the whole ground, and the clip set in
    // them is what the effect reads as its region. The shift has to come before the clip.
    bp.translate(-rects[i].topLeft());
    bp.setClipRect(rects[i]);
    fx.paint(bp, whole, grid);
  };
  if (bands == 1) {
    paint_band(0);
  } else {
    std::vector<std::thread> workers;
    // The calling thread paints band 0 itself, so four bands need three workers.
    for (int i = 1; i < bands; ++i) workers.emplace_back(paint_band, i);
    paint_band(0);
    // The workers use locals of this function by reference, so all must be done before the parts
    // are put together and before it returns.
    for (std::thread& t : workers) t.join();
  }
  {
    QPainter p(&img);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    for (int i = 0; i < bands; ++i) p.drawImage(rects[i].topLeft(), parts[i]);
  }
}

QImage blank_ground(QSize size) {
  QImage img(size, QImage::Format_RGB32);
  img.fill(QColor("#070B14"));
  return img;
}

}  // namespace

// Paints the given cells into the stored ground, then discards what was made from them. When the
// stored picture has another size it starts from a blank one, so after a change of map or density
// the whole grid has to be baked and not just a part.
void WorldTerrainRenderer::bake(const QRect& cells) {
  take_job();
  if (!_terrain_fx || _terrain_grid.isEmpty()) return;
  const int d = texels();
  QImage& img = _c.layers.storage(WorldLayer::Terrain);
  const QSize want(_terrain_grid.width() * d, _terrain_grid.height() * d);
  if (img.size() != want) img = blank_ground(want);
  const QRect region(cells.x() * d, cells.y() * d, cells.width() * d, cells.height() * d);
  paint_terrain_region(*_terrain_fx, QSizeF(_terrain_grid), img, region);
  _c.layers.put(WorldLayer::Terrain, std::move(img));
  _c.layers.invalidate(WorldLayer::TerrainView);
  // One cell more on each side, since blended looks and fog reach over the cell border into
  // neighbouring squares.
  drop_ground_tiles(QRectF(cells).adjusted(-1, -1, 1, 1));
  ++_c._renders.terrain;
}

void WorldTerrainRenderer::bake_whole() {
  // Any earlier job is brought in first, so that the future assigned below does not replace one
  // still running.
  take_job();
  if (_c.isVisible() || !_terrain_fx || _terrain_grid.isEmpty()) {
    bake(QRect(QPoint(0, 0), _terrain_grid));
    return;
  }
  // A map bound behind another screen (the campaign made at start-up): its ground is painted from
  // a copy of the inputs off the UI thread.
  const int d = texels();
  const QSize grid = _terrain_grid;
  // The task holds its own effect, grid and density and no pointer to the renderer, so the UI
  // thread may set uniforms while it paints.
  _terrain_job = std::async(std::launch::async, [fx = *_terrain_fx, grid, d] {
    QImage img = blank_ground(QSize(grid.width() * d, grid.height() * d));
    paint_terrain_region(fx, QSizeF(grid), img, img.rect());
    return img;
  });
  ++_c._renders.terrain;
}

// Waits for the job if it is still painting, then installs its picture. get() leaves the future
// invalid, so later calls return at once until a new job starts.
void WorldTerrainRenderer::take_job() {
  if (!_terrain_job.valid()) return;
  QImage img = _terrain_job.get();
  _c.layers.put(WorldLayer::Terrain, std::move(img));
  _c.layers.invalidate(WorldLayer::TerrainView);
  drop_ground_tiles(QRectF(QPointF(0, 0), QSizeF(_terrain_grid)).adjusted(-1, -1, 1, 1));
}

void WorldTerrainRenderer::update_fog() {
  if (!_c.world_sim || !_terrain_fx || _terrain_grid.isEmpty()) return;
  const CellMask& mask = _c.world_sim->fog_mask();
  // The number of revealed cells is the change test, so a call without news costs one pass over
  // the mask and no image.
  const int64_t count = std::count(mask.begin(), mask.end(), uint8_t{1});
  if (count == _fog_count) return;
  const int w = _terrain_grid.width();
  const int h = _terrain_grid.height();
  QImage fresh(w, h, QImage::Format_Grayscale8);
  fresh.fill(0);
  QRect changed;
  for (int y = 0; y < h; ++y) {
    uchar* row = fresh.scanLine(y);
    // Without a previous image there is nothing to compare with, and `changed` stays empty; the
    // full bake that follows in setup covers that case.
    const uchar* old = _fog_texture.isNull() ? nullptr : _fog_texture.constScanLine(y);
    for (int x = 0; x < w; ++x) {
      const size_t i = static_cast<size_t>(y) * w + x;
      row[x] = i < mask.size() && mask[i] ? 255 : 0;
      if (old && old[x] != row[x]) changed |= QRect(x, y, 1, 1);
    }
  }
  const bool first = _fog_texture.isNull();
  _fog_texture = fresh;
  _fog_count = count;
  // Set before any baking below, because the effect reads the fog from its uniforms.
  _terrain_fx->set_uniform("fog_map", _fog_texture);
  // Only the cells that changed, and the neighbours their soft edge reaches, are baked again.
  if (!first && !changed.isEmpty()) take_job();
  // A job started with the older fog has just been taken in, so its picture is there to be
  // patched. If there is no valid ground yet, nothing is baked here and the next full bake reads
  // the new fog.
  if (!first && !changed.isEmpty() && _c.layers.valid(WorldLayer::Terrain))
    bake(changed.adjusted(-1, -1, 1, 1).intersected(QRect(0, 0, w, h)));
}

// ---- mountain clusters of "silicon_v4" ----

void WorldTerrainRenderer::build_silicon_obstacle_clusters() {
  // Covers each land obstacle with exactly one sprite group in three passes, from 2x2 through 2x1
  // to single cells. Larger groups go first because a cell once taken is not offered again; the
  // other way round the singles would use up everything.
  _silicon_clusters.clear();
  if (!_c.world_sim) return;
  const int w = _c.world_sim->map_width;
  const int h = _c.world_sim->map_height;
  std::vector<uint8_t> taken(static_cast<size_t>(w) * h, 0);
  auto free_land = [&](int x, int y) {
    return x >= 0 && y >= 0 && x < w && y < h && !taken[static_cast<size_t>(y) * w + x] && is_land_obstacle(x, y);
  };
  auto look = [&](int x, int y) { return map_biome(static_cast<size_t>(y) * w + x); };
  auto take = [&](int x, int y) { taken[static_cast<size_t>(y) * w + x] = 1; };
  const uint64_t seed = static_cast<uint64_t>(_c.world_sim->world_seed);
  auto add = [&](std::vector<Cell> cells, QPointF centre, double sort_y, const char* kind, uint64_t s) {
    Cluster c;
    // The first cell speaks for the whole group in look and variant, and it has to be read before
    // the list is moved away below.
    c.biome = look(cells[0].c, cells[0].r);
    c.variant = static_cast<int>(cell_hash(cells[0].c, cells[0].r, s) % 100u);
    c.flip_x = c.variant % 2 == 1;
    c.cells = std::move(cells);
    c.center = centre;
    c.sort_y = sort_y;
    c.kind = kind;
    _silicon_clusters.push_back(std::move(c));
  };
  for (int y = 0; y <= h - 2; ++y) {
    for (int x = 0; x <= w - 2; ++x) {
      if (!(free_land(x, y) && free_land(x + 1, y) && free_land(x, y + 1) && free_land(x + 1, y + 1))) continue;
      const int l = look(x, y);
      // The lower-right cell's look is not compared.
      if (look(x + 1, y) != l || look(x, y + 1) != l) continue;
      take(x, y), take(x + 1, y), take(x, y + 1), take(x + 1, y + 1);
      // The centre is the corner the four cells share. The sort value puts the group's foot near
      // the bottom of its lower row: a 2x2 from row 3 gets 4.85 and so is placed just before a
      // single in row 4 at 4.86.
      add({{x, y}, {x + 1, y}, {x, y + 1}, {x + 1, y + 1}}, QPointF(x + 1, y + 1), y + 1.85, "2x2", seed);
    }
  }
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x <= w - 2; ++x) {
      if (!free_land(x, y) || !free_land(x + 1, y) || look(x + 1, y) != look(x, y)) continue;
      take(x, y), take(x + 1, y);
      // The changed seed gives each group size its own draw of variants.
      add({{x, y}, {x + 1, y}}, QPointF(x + 1, y + 0.5), y + 0.92, "2x1", seed + 17);
    }
  }
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      if (!free_land(x, y)) continue;
      take(x, y);
      add({{x, y}}, QPointF(x + 0.5, y + 0.5), y + 0.86, "1x1", seed + 53);
    }
  }
  // Smaller values come first, so when drawn in list order nearer mountains cover the ones behind.
  // Stable sorting keeps equal rows in the order they were built, which avoids overlaps changing
  // from one build to the next.
  std::stable_sort(_silicon_clusters.begin(), _silicon_clusters.end(),
                   [](const Cluster& a, const Cluster& b) { return a.sort_y < b.sort_y; });
}

WorldTerrainRenderer::ClusterSprite WorldTerrainRenderer::silicon_cluster_texture(const Cluster& c) const {
  const QString dir = WorldMapCanvas::SILICON_DIR;
  const bool even = c.variant % 2 == 0;
  const int kind = c.kind == "2x2" ? 0 : c.kind == "2x1" ? 1 : 2;
  // Three triples of width, height and lift in cells, for 2x2, 2x1 and single groups. Sprites are
  // wider than the cells they stand for, 2.65 over two cells for instance, so neighbours overlap
  // into a range.
  auto pick = [&](const char* file, double w2, double h2, double l2, double w1, double h1, double l1, double ws,
                  double hs, double ls) {
    if (kind == 0) return ClusterSprite{dir + file, w2, h2, l2};
    if (kind == 1) return ClusterSprite{dir + file, w1, h1, l1};
    return ClusterSprite{dir + file, ws, hs, ls};
  };
  switch (c.biome) {
    case 0:
      // Odd single cells of this look get the spire; since odd variants are also flipped, it
      // appears mirrored.
      if (kind == 2 && !even) return ClusterSprite{dir + "mountains/mnt_frontier_spire.png", 1.4, 1.54, 0.26};
      return pick("mountains/mnt_frontier_ridge.png", 2.65, 2.25, 0.28, 2.35, 1.75, 0.22, 1.62, 1.4, 0.18);
    case 1:
      return pick("mountains/mnt_open_canopy.png", 2.65, 2.55, 0.32, 2.3, 2.0, 0.26, 1.68, 1.62, 0.25);
    case 2: {
      // Singles come in two sizes so that a row of them looks less regular: 1.6 by 1.536 for even
      // variants, 1.44 by about 1.38 for odd ones.
      const double sw = even ? 1.6 : 1.44;
      return pick("mountains/mnt_infra_basalt.png", 2.62, 2.46, 0.28, 2.28, 2.02, 0.24, sw, sw * 0.96, 0.22);
    }
    case 3: {
      const double sw = even ? 1.62 : 1.46;
      return pick("mountains/mnt_embodied_mesa.png", 2.64, 2.44, 0.26, 2.3, 2.0, 0.22, sw, sw * 0.94, 0.2);
    }
    case 4: {
      const double sw = even ? 1.58 : 1.42;
      return pick("mountains/mnt_safety_cliff.png", 2.6, 2.42, 0.26, 2.26, 1.98, 0.22, sw, sw * 0.95, 0.2);
    }
    default:
      // The remaining look has one picture, used at the same size for every kind of group.
      return ClusterSprite{"assets/world_tiles/obstacle_rift.png", 1.45, 1.45, 0.18};
  }
}

void WorldTerrainRenderer::draw_mountain_grounded_shadow(QPainter& p, QPointF c, double sw, double sh, int look) {
  // The three ellipses are baked once per size and look, then blitted: a map holds hundreds.
  const int iw = std::max(2, static_cast<int>(std::lround(sw)));
  const int ih = std::max(2, static_cast<int>(std::lround(sh)));
  // The key keeps just whether the look is 0, since that is all the colour depends on; the other
  // looks share one picture.
  const QImage img = _c.bakes.get(world_bakes::MountainShadowKey{iw, ih, look == 0 ? 0 : 1}, [&] {
    const QImage disc = _c._tinted_disc(QColor(look == 0 ? "#31516F" : "#111B28"), 1);
    // The picture spans the widest ellipse; its origin is the foot point.
    QImage img(iw, std::max(2, static_cast<int>(std::ceil(0.5 * ih))), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter sp(&img);
    sp.setRenderHint(QPainter::SmoothPixmapTransform, true);
    const QPointF foot(iw / 2.0, img.height() / 2.0);
    struct E {
      double w, h, a, dx, dy;
    };
    // Width, height, opacity and shift as shares of the sprite's size. The smaller ellipses lie
    // over the large one and further up and left, so the shadow is darkest near the foot.
    const E ellipses[3] = {{0.98, 0.38, 0.42, -0.03, -0.02}, {0.6, 0.22, 0.3, -0.06, -0.04},
                           {0.49, 0.19, 0.24, -0.08, -0.05}};
    for (const E& e : ellipses) {
      sp.setOpacity(e.a);
      sp.drawImage(QRectF(foot.x() + e.dx * iw - e.w * iw / 2, foot.y() + e.dy * ih - e.h * ih / 2, e.w * iw, e.h * ih),
                   disc);
    }
    sp.end();
    return img;
  });
  const QPointF foot = c + QPointF(0, 0.11 * sh);
  // Placed on whole pixels, so the baked picture is copied without being resampled.
  p.drawImage(QPointF(std::round(foot.x() - img.width() / 2.0), std::round(foot.y() - img.height() / 2.0)), img);
}

void WorldTerrainRenderer::draw_silicon_cluster(QPainter& p, const Cluster& cl, double t) {
  bool seen = false;
  // One revealed cell is enough to show the whole group.
  for (Cell c : cl.cells) seen = seen || _c.world_sim->is_revealed(c);
  if (!seen) return;
  const ClusterSprite spr = silicon_cluster_texture(cl);
  const QPointF c = _c._camera.offset() + cl.center * t;
  const double sw = spr.sw * t;
  const double sh = spr.sh * t;
  // Leaves a full sprite size on each side though half would reach the edge; the rest allows for
  // the lift and the shadow.
  if (c.x() + sw < 0 || c.y() + sh < 0 || c.x() - sw > _c.width() || c.y() - sh > _c.height()) return;
  // The suffix asks for the mirrored form and gives it a name of its own beside the plain sprite.
  const QPixmap pm = _c._sprite(cl.flip_x ? spr.path + "#mirror" : spr.path, QSize(int(std::lround(sw)), int(std::lround(sh))));
  if (pm.isNull()) return;
  draw_mountain_grounded_shadow(p, c, sw, sh, cl.biome);
  // The lift raises the picture so that its base, not its middle, sits on the cells: a height of
  // 2.25 with a lift of 0.28 ends 0.845 cells below the centre.
  p.drawPixmap(QPointF(std::round(c.x() - sw / 2), std::round(c.y() - sh / 2 - spr.y_lift * t)), pm);
}

// ---- lanes of "star_v3" ----

void WorldTerrainRenderer::draw_lane(QPainter& p, Cell cell, QPointF centre, double t) {
  std::vector<QPointF> arms;
  for (Cell d : WorldMapCanvas::CARDINAL_STEPS) {
    if (tile_at(cell.c + d.c, cell.r + d.r) == WorldMapGen::TILE_ROAD) arms.emplace_back(d.c, d.r);
  }
  const bool water = is_water(static_cast<size_t>(cell.r) * _c.world_sim->map_width + cell.c);
  p.setPen(QPen(QColor("#5189AE"), std::max(1.0, 0.025 * t)));
  p.setBrush(Qt::NoBrush);
  // Two arms at right angles have a dot product of 0, while opposite ones give -1 and are drawn
  // straight. A water crossing keeps straight arms inside its ring.
  const bool bend = arms.size() == 2 && QPointF::dotProduct(arms[0], arms[1]) == 0.0 && !water;
  if (bend) {
    const QPointF a = centre + arms[0] * t / 2;
    const QPointF b = centre + arms[1] * t / 2;
    QPolygonF curve;
    for (int i = 0; i < 9; ++i) {
      const double s = i / 8.0;
      // A quadratic curve with the cell centre as its control point. For arms to the right and
      // down at t = 40 the ends are 20 pixels out and the middle passes 5 pixels right and 5 below
      // the centre.
      curve << a * (1 - s) * (1 - s) + centre * 2 * s * (1 - s) + b * s * s;
    }
    p.drawPolyline(curve);
  } else {
    for (const QPointF& arm : arms) p.drawLine(centre, centre + arm * t / 2);
  }
  for (const QPointF& arm : arms) {
    // Just inside the cell's edge, so the dots of two joined cells nearly meet and read as one
    // light on the border.
    const QPointF at = centre + arm * 0.48 * t;
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(90, 170, 255, 50));
    p.drawEllipse(at, 0.06 * t, 0.06 * t);
    p.setBrush(QColor("#9BE8FF"));
    const double r = std::max(1.0, 0.022 * t);
    p.drawEllipse(at, r, r);
  }
  if (water) {
    p.setPen(QPen(QColor("#7FB6D8"), 2));
    p.setBrush(Qt::NoBrush);
    const double r = 0.32 * t;
    const QRectF box(centre.x() - r, centre.y() - r, 2 * r, 2 * r);
    // Qt measures arcs counter-clockwise in 1/16 degrees; ours run clockwise from the x axis.
    auto arc = [&](double a0, double a1) {
      // The second value is a length and not an end angle. The call with 0.35 and 2.8 gives a
      // start of -321 and a span of -2246 sixteenths, about 140 degrees.
      p.drawArc(box, int(std::lround(-a0 * 180.0 / M_PI * 16)), int(std::lround(-(a1 - a0) * 180.0 / M_PI * 16)));
    };
    arc(0.35, 2.8);
    arc(M_PI + 0.35, M_PI + 2.8);
  }
}

}  // namespace qdr

// The ground view from squares of the map's own pixels at the current zoom: the baked terrain
// scaled once per square with the roads over it, kept while the camera pans, baked again only
// where the fog changed.

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

#include "sim/campaign/world_turn_sim.h"
#include "ui/world/world_map_canvas.h"

namespace qdr {

namespace {

// Hashes the exact bits of the coordinates in order, so a run matches its earlier self only if its
// points were computed to identical values. The length goes in first.
uint64_t run_hash(const std::vector<QPointF>& run) {
  uint64_t h = 1469598103934665603ull ^ run.size();
  for (const QPointF& q : run) {
    for (double v : {q.x(), q.y()}) {
      uint64_t bits = 0;
      std::memcpy(&bits, &v, sizeof bits);
      h = (h ^ bits) * 1099511628211ull;
    }
  }
  return h;
}

// Starts inside out, so the first point sets all four sides. A straight run gives a box without
// width or height; the caller joins it to the changed cells and widens the result by a cell.
QRectF run_box(const std::vector<QPointF>& run) {
  double x0 = 1e18, y0 = 1e18, x1 = -1e18, y1 = -1e18;
  for (const QPointF& q : run) {
    x0 = std::min(x0, q.x()), y0 = std::min(y0, q.y());
    x1 = std::max(x1, q.x()), y1 = std::max(y1, q.y());
  }
  return QRectF(QPointF(x0, y0), QPointF(x1, y1));
}

}  // namespace

// An empty fog copy and a zoom of -1 match no real state, so the next paint treats both as new and
// rebuilds the squares and the road runs.
void WorldTerrainRenderer::release_ground() {
  _ground.tiles.clear();
  _ground.fog.clear();
  _ground.road_runs.clear();
  _ground.eff = -1.0;
  _c._roads.drop_geometry();
}

void WorldTerrainRenderer::drop_ground_tiles(const QRectF& cells) {
  if (_ground.eff <= 0.0 || _ground.tiles.empty()) return;
  const double e = _ground.eff;
  // The squares are kept in pixels of the zoomed map, so the cells are scaled by the zoom the
  // squares were baked at: at 40 pixels a cell, columns 10 and 11 become pixels 400 to 480.
  const QRectF px(cells.x() * e, cells.y() * e, cells.width() * e, cells.height() * e);
  for (auto it = _ground.tiles.begin(); it != _ground.tiles.end();) {
    const QRectF sq(it->first.first * GROUND_TILE, it->first.second * GROUND_TILE, GROUND_TILE, GROUND_TILE);
    it = sq.intersects(px) ? _ground.tiles.erase(it) : std::next(it);
  }
}

void WorldTerrainRenderer::follow_ground_fog() {
  const CellMask& fog = _c.world_sim->fog_mask();
  if (fog == _ground.fog) return;
  // Differing sizes mean a new map or a release; cells cannot be matched then, and all squares go.
  const bool first = _ground.fog.size() != fog.size();
  const int w = std::max(1, _c.world_sim->map_width);
  QRectF dirty;
  if (!first) {
    for (size_t i = 0; i < fog.size(); ++i)
      if (fog[i] != _ground.fog[i]) dirty |= QRectF(static_cast<double>(i % w), static_cast<double>(i / w), 1, 1);
  }
  if (_c._is_silicon_theme()) {
    // A run that grew or split changes its ribbon's texture along its whole length.
    std::vector<std::vector<QPointF>> runs = _c._roads.visible_runs();
    if (!first) {
      // Old runs count up and new ones down, so an unchanged run ends at 0. One that grew leaves
      // its old form at 1 and its new form at -1, and both boxes are marked for baking.
      std::map<uint64_t, std::pair<int, QRectF>> seen;
      for (const auto& r : _ground.road_runs) {
        auto& e = seen[run_hash(r)];
        ++e.first, e.second = run_box(r);
      }
      for (const auto& r : runs) {
        auto& e = seen[run_hash(r)];
        --e.first, e.second = run_box(r);
      }
      for (const auto& [h, e] : seen)
        if (e.first != 0) dirty |= e.second;
    }
    _ground.road_runs = std::move(runs);
    // The visible runs have changed or may have, so geometry built from the old ones cannot be
    // used for the squares baked next.
    _c._roads.invalidate_geometry();
  }
  _ground.fog = fog;
  // The road runs and fog are stored before this point in both cases, so the next call has
  // something to compare with.
  if (first) _ground.tiles.clear();
  else if (!dirty.isEmpty()) drop_ground_tiles(dirty.adjusted(-1, -1, 1, 1));
}

// Makes one square in pixels of the map at this zoom, counted from the map's own corner, so its
// content does not depend on where the camera stands.
QImage WorldTerrainRenderer::bake_ground_tile(int tx, int ty, double eff) {
  QImage tile(GROUND_TILE, GROUND_TILE, QImage::Format_RGB32);
  tile.fill(QColor("#070B14"));
  const QImage& ground = _c.layers.storage(WorldLayer::Terrain);
  QPainter p(&tile);
  // Nearest texels: the ground is baked dense enough that a smooth scale is never needed.
  p.setRenderHint(QPainter::SmoothPixmapTransform, false);
  const QRectF area(tx * GROUND_TILE, ty * GROUND_TILE, GROUND_TILE, GROUND_TILE);
  p.translate(-area.topLeft());
  const QRectF target(0, 0, _terrain_grid.width() * eff, _terrain_grid.height() * eff);
  // A square on the right or lower border can reach past the map; the part outside keeps the
  // background colour.
  const QRectF visible = target.intersected(area);
  if (!visible.isEmpty()) {
    // Baked texels for each view pixel: a ground 2048 wide shown at 1600 gives 1.28.
    const double sx = ground.width() / target.width();
    const double sy = ground.height() / target.height();
    p.drawImage(visible, ground, QRectF(visible.x() * sx, visible.y() * sy, visible.width() * sx, visible.height() * sy));
  }
  // The roads lie on the ground: they are drawn with it, not with every content pass.
  if (_c._is_silicon_theme()) _c._roads.draw(p, eff, area);
  p.end();
  ++_ground.baked;
  return tile;
}

void WorldTerrainRenderer::paint_ground_view(QImage& view) {
  view.fill(QColor("#070B14"));
  // Comes before the checks, since a finished job may be what puts the ground into the layer.
  take_job();
  const QImage& ground = _c.layers.storage(WorldLayer::Terrain);
  if (!_terrain_shown || ground.isNull() || !_c.world_sim || _terrain_grid.isEmpty()) return;
  const double eff = _c._eff();
  // Squares fit a single zoom, so any change, however small, discards them all. The new zoom is
  // stored before the fog is followed, because dropping squares reads it.
  if (eff != _ground.eff) {
    _ground.tiles.clear();
    _ground.eff = eff;
    _c._roads.invalidate_geometry();
  }
  follow_ground_fog();
  // The squares lie on whole pixels of the view.
  const QPoint o(static_cast<int>(std::lround(_c._camera.offset().x())), static_cast<int>(std::lround(_c._camera.offset().y())));
  const double mw = _terrain_grid.width() * eff, mh = _terrain_grid.height() * eff;
  // A map 1000 pixels wide with squares of 256 would need four, so the last index is 3.
  const int last_x = static_cast<int>(std::ceil(mw / GROUND_TILE)) - 1;
  const int last_y = static_cast<int>(std::ceil(mh / GROUND_TILE)) - 1;
  // With the map moved 300 pixels left and squares of 256, the first one needed is 1. A map that
  // starts inside the view gives a negative number, raised to 0.
  const int tx0 = std::max(0, static_cast<int>(std::floor(-o.x() / double(GROUND_TILE))));
  const int ty0 = std::max(0, static_cast<int>(std::floor(-o.y() / double(GROUND_TILE))));
  // Uses the view's last pixel, not its width, so a square that starts exactly at the edge is not
  // baked for nothing.
  const int tx1 = std::min(last_x, static_cast<int>(std::floor((view.width() - 1 - o.x()) / double(GROUND_TILE))));
  const int ty1 = std::min(last_y, static_cast<int>(std::floor((view.height() - 1 - o.y()) / double(GROUND_TILE))));
  {
    QPainter p(&view);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    for (int ty = ty0; ty <= ty1; ++ty) {
      for (int tx = tx0; tx <= tx1; ++tx) {
        auto it = _ground.tiles.find({tx, ty});
        // Baking happens here on first need, so a pan costs just the squares that come into view.
        if (it == _ground.tiles.end()) it = _ground.tiles.emplace(std::make_pair(tx, ty), bake_ground_tile(tx, ty, eff)).first;
        p.drawImage(o + QPoint(tx * GROUND_TILE, ty * GROUND_TILE), it->second);
      }
    }
  }
  // Squares a step beyond the view stay for the pan back; farther ones go.
  for (auto it = _ground.tiles.begin(); it != _ground.tiles.end();) {
    const auto [tx, ty] = it->first;
    // Limits the store to the visible squares and a ring of one around them, however far the
    // camera travels.
    const bool near = tx >= tx0 - 1 && tx <= tx1 + 1 && ty >= ty0 - 1 && ty <= ty1 + 1;
    it = near ? std::next(it) : _ground.tiles.erase(it);
  }
}

}  // namespace qdr
