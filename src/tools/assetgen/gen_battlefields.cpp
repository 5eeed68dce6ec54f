// Battlefield floors (a painted backdrop above the horizon, textured ground below it in perspective)
// and the cover props that stand on the board. Every picture comes from fixed numbers and an integer
// hash, so the bytes repeat on every build.

#include <cmath>
#include <cstdint>
#include <vector>

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include "tools/assetgen/asset_gen.h"
#include "tools/assetgen/gen_units_paint.h"

namespace qdr::assetgen {
namespace {

// FW and FH fix the size of every floor. Horizon, haze and skyline positions are worked out from
// them, but the skyline spacing uses plain pixel counts chosen for a width of 1600.
constexpr int FW = 1600;
constexpr int FH = 1000;
constexpr double PI = 3.14159265358979323846;

uint32_t hash2(int x, int y, uint32_t seed) { return paint::cell_hash(x, y, seed); }
// Keeps the low 24 bits of the hash and divides by 2^24, so the result runs from 0 up to but not
// including 1. The thresholds used below can therefore be read as shares: a test for > 0.9 passes
// in about one cell in ten.
double rnd(int x, int y, uint32_t seed) { return (hash2(x, y, seed) & 0xFFFFFF) / double(0x1000000); }

// Eases t so that the slope is zero at 0 and at 1, which hides the lattice lines in value_noise.
// For example 0.25 gives 0.0625 * 2.5 = 0.156, while 0.5 stays 0.5.
double smooth(double t) { return t * t * (3 - 2 * t); }

double value_noise(double x, double y, uint32_t seed) {
  // Floor rather than a plain cast, because world x is negative on the left half of the ground.
  // For x = -0.25 the cell is -1 and the fraction 0.75; truncation would give cell 0 and a
  // negative fraction.
  const int xi = static_cast<int>(std::floor(x)), yi = static_cast<int>(std::floor(y));
  const double fx = smooth(x - xi), fy = smooth(y - yi);
  const double a = rnd(xi, yi, seed), b = rnd(xi + 1, yi, seed);
  const double c = rnd(xi, yi + 1, seed), d = rnd(xi + 1, yi + 1, seed);
  // Blends the two corners of the upper edge, then those of the lower edge, then between both by
  // fy. The result is a weighted mean of four values below 1, so it stays in the same range.
  return (a + (b - a) * fx) + ((c + (d - c) * fx) - (a + (b - a) * fx)) * fy;
}

// Sums octaves of halving strength and divides by the total weight, so the result keeps the range
// of value_noise whatever the count. Five octaves weigh 0.96875 together. The count must be at
// least 1, or the division is 0 by 0.
double fbm(double x, double y, uint32_t seed, int octaves = 5) {
  double sum = 0, amp = 0.5, norm = 0;
  for (int i = 0; i < octaves; ++i) {
    // Each octave has its own seed, and the odd scale and offsets below keep the lattices of
    // successive octaves from lining up at the origin.
    sum += amp * value_noise(x, y, seed + static_cast<uint32_t>(i) * 101u);
    norm += amp;
    x = x * 2.03 + 17.1;
    y = y * 2.03 + 5.3;
    amp *= 0.5;
  }
  return sum / norm;
}

struct Rgb {
  double r, g, b;
};
Rgb mix(Rgb a, Rgb b, double t) {
  // Callers pass blend factors that may run past either end, so the clamp here keeps the result
  // between the two colours.
  t = std::clamp(t, 0.0, 1.0);
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}
Rgb hex(uint32_t v) { return {((v >> 16) & 255) / 255.0, ((v >> 8) & 255) / 255.0, (v & 255) / 255.0}; }
QRgb to_qrgb(Rgb c) {
  // Ground light can push a channel above 1, so it is clamped before scaling; otherwise the
  // integer would spill past 255. lround makes 0.5 become 128 instead of 127.
  auto ch = [](double v) { return static_cast<int>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0)); };
  return qRgb(ch(c.r), ch(c.g), ch(c.b));
}
QColor qc(uint32_t v, int alpha = 255) { return QColor((v >> 16) & 255, (v >> 8) & 255, v & 255, alpha); }

enum class Ground { SAND, SNOW, MOSS, PLATES, TILES, VOID };

// The FLOORS table fills this struct by position, so reordering fields of the same type would swap
// colours without a compile error. The horizon is a fraction of FH measured from the top, and the
// seed is offset by small constants to give each noise layer its own pattern.
struct FloorStyle {
  const char* file;
  double horizon;
  uint32_t seed;
  Rgb sky_top, sky_low, glow;
  Rgb ground_near, ground_far, ground_dark, accent;
  Ground ground;
  int skyline;  // 0 dunes/monoliths, 1 mountains, 2 canopy, 3 factories, 4 spires, 5 void rings
};

// Ground colour of one pixel below the horizon, by perspective depth.
Rgb ground_pixel(const FloorStyle& s, int x, int y, int horizon_y) {
  // The first ground row has y equal to horizon_y, so the distance is held at 1 or more to keep
  // the divisions below finite.
  const double dy = std::max(1.0, double(y - horizon_y));
  // Depth is the inverse of the distance below the horizon. With the horizon at row 350, the
  // bottom row 999 gives 260 / 649 = 0.4, and row 376 gives 260 / 26 = 10.
  const double z = 260.0 / dy;                       // depth: 1 near the bottom, large at the horizon
  // Dividing by the same distance makes lines of constant wx converge at the middle of the
  // horizon. On that bottom row the left edge is at -800 / 649 * 2.6, about -3.2.
  const double wx = (x - FW / 2.0) / dy * 2.6;       // world x
  const double wz = z * 3.0;                          // world depth
  // Noise runs in ground-plane units: depth foreshortens four times faster than width near the viewer.
  const double nz = wz * 4.0;
  const double n = fbm(wx * 0.9, nz * 0.9, s.seed);
  const double fine = fbm(wx * 6.0, nz * 6.0, s.seed + 7, 3);
  const double near_t = std::clamp((y - horizon_y) / double(FH - horizon_y), 0.0, 1.0);
  // The exponent below 1 brings in the near colour early: halfway down the ground the blend is
  // already 0.5^0.7, about 0.62.
  Rgb base = mix(s.ground_far, s.ground_near, std::pow(near_t, 0.7));
  // Dark patches start where the noise passes 0.45 and reach their limit of 0.75 at about 0.87, so
  // the base colour is never fully replaced.
  base = mix(base, s.ground_dark, std::clamp((n - 0.45) * 1.8, 0.0, 0.75));
  // Brightness runs from 0.86 to 1.14 and is neutral at the noise midpoint. The cases below adjust
  // it or the base colour, and it is applied once after the switch.
  double light = 0.86 + 0.28 * fine;
  switch (s.ground) {
    case Ground::SAND: {
      // Wind ripples across the dunes, bending with the large noise.
      const double ripple = std::sin(nz * 5.0 + n * 9.0 + wx * 0.6);
      // Ripples crowd together with distance, so their strength fades from 0.07 towards 0.028,
      // which it reaches at z = 6 and keeps beyond that.
      light += 0.07 * ripple * (1.0 - 0.6 * std::min(1.0, z / 6.0));
      break;
    }
    case Ground::SNOW: {
      const double drift = fbm(wx * 2.2, nz * 0.9, s.seed + 31, 4);
      // The pale drift colour appears only where the noise exceeds 0.5 and stops growing at 0.75,
      // where the blend is 0.55.
      base = mix(base, hex(0xC9DCEB), std::clamp((drift - 0.5) * 2.2, 0.0, 0.55));
      light += 0.05 * std::sin(wx * 3.1 + drift * 6.0);
      break;
    }
    case Ground::MOSS: {
      const double tufts = fbm(wx * 4.0, nz * 4.0, s.seed + 13, 4);
      base = mix(base, s.accent, std::clamp((tufts - 0.62) * 3.0, 0.0, 0.35));
      break;
    }
    case Ground::PLATES:
    case Ground::TILES: {
      // Both grounds share one grid and differ in cell size and in how the accent is laid on. A
      // smaller cell gives more tiles over the same ground.
      const double cell = s.ground == Ground::PLATES ? 1.0 : 0.7;
      const double gx = wx / cell, gz = wz / cell;
      const double fx = gx - std::floor(gx), fz = gz - std::floor(gz);
      // The seam is a fraction of the cell and widens with depth so that it does not thin out too
      // fast in perspective: 0.038 at z = 0.4 and 0.105 at z = 10. In the last few rows under the
      // horizon it covers the whole cell, where haze hides most of the ground.
      const double seam_w = 0.035 * (1.0 + z * 0.2);
      const bool seam = fx < seam_w || fz < seam_w * 1.4;
      // Hashing the cell indices, not the pixel, gives every pixel of a plate the same value. That
      // one value sets its brightness and also decides whether it carries the accent.
      const double plate = rnd(int(std::floor(gx)), int(std::floor(gz)), s.seed + 3);
      light *= 0.9 + 0.18 * plate;
      if (seam) base = mix(base, s.ground_dark, 0.7);
      // About 7 tiles in 100 are tinted over their whole face. Plates instead get a strip along
      // the middle fifth of the cell, on about one in ten.
      if (s.ground == Ground::TILES && !seam && plate > 0.93) base = mix(base, s.accent, 0.35);
      if (s.ground == Ground::PLATES && !seam && plate > 0.9 && fx > 0.4 && fx < 0.6) base = mix(base, s.accent, 0.3);
      break;
    }
    case Ground::VOID: {
      const double gx = wx * 1.2, gz = wz * 1.2;
      const double fx = gx - std::floor(gx), fz = gz - std::floor(gz);
      const double trace = rnd(int(std::floor(gx)), int(std::floor(gz)), s.seed + 9);
      // A cell draws a line along its depth edge when trace is above 0.45, or along its width edge
      // when it is below 0.4, never both. Values from 0.4 to 0.45 leave the cell bare, which
      // breaks the grid into separate paths.
      if ((fx < 0.03 && trace > 0.45) || (fz < 0.04 && trace < 0.4))
        base = mix(base, s.accent, 0.55 / (1.0 + z * 0.25));
      break;
    }
  }
  Rgb c{base.r * light, base.g * light, base.b * light};
  // Haze towards the horizon, in the sky's lower colour.
  const double haze = std::clamp((z - 1.2) / 9.0, 0.0, 1.0);
  c = mix(c, mix(s.sky_low, s.glow, 0.25), haze * 0.85);
  return c;
}

// Paints over the finished pixels from back to front: later shapes cover the feet of earlier ones,
// so the order inside each case matters. Shapes that stand on the ground end at hy + 2, so no
// strip of sky shows beneath them.
void paint_skyline(QPainter& p, const FloorStyle& s, int hy) {
  p.setRenderHint(QPainter::Antialiasing);
  const QColor far = QColor::fromRgbF(float(s.sky_low.r * 0.55), float(s.sky_low.g * 0.55), float(s.sky_low.b * 0.6));
  const QColor nearc = QColor::fromRgbF(float(s.ground_far.r * 0.45), float(s.ground_far.g * 0.45),
                                        float(s.ground_far.b * 0.5));
  // Builds a filled silhouette whose top lies between base_h and base_h + amp above the horizon.
  // The fixed second coordinate 0.5 takes one line through the 2D noise, and a higher freq gives
  // narrower humps.
  auto ridge = [&](double base_h, double amp, double freq, uint32_t seed, const QColor& col) {
    QPainterPath path;
    path.moveTo(0, hy + 2);
    // FW is a multiple of 8, so the last sample falls exactly on the right edge; with another
    // width or step the outline would slant down before reaching it.
    for (int x = 0; x <= FW; x += 8) {
      const double n = fbm(x * freq, 0.5, seed, 4);
      path.lineTo(x, hy - base_h - amp * n);
    }
    path.lineTo(FW, hy + 2);
    path.closeSubpath();
    p.fillPath(path, col);
  };
  switch (s.skyline) {
    case 0:  // dunes, and compute monoliths standing in the sand
      ridge(10, 46, 0.004, s.seed + 1, far);
      for (int i = 0; i < 9; ++i) {
        // Slots are 175 apart while jitter and width add up to less than 90, so monoliths never
        // touch. The second argument of rnd only selects an independent value for position, height
        // or width of the same i.
        const double x = 90 + i * 175 + 60 * rnd(i, 1, s.seed);
        const double h = 40 + 70 * rnd(i, 2, s.seed);
        const double w = 14 + 16 * rnd(i, 3, s.seed);
        p.fillRect(QRectF(x, hy - h - 6, w, h + 8), nearc);
        p.fillRect(QRectF(x + 3, hy - h + 4, w - 6, 2), qc(0xFFCE8A, 150));
      }
      // Painted after the monoliths so that the near dunes bury their feet.
      ridge(0, 22, 0.007, s.seed + 2, nearc);
      break;
    case 1:  // snow peaks
      ridge(40, 150, 0.0035, s.seed + 1, far);
      ridge(10, 70, 0.006, s.seed + 2, QColor::fromRgbF(0.55f, 0.66f, 0.78f));
      ridge(0, 24, 0.01, s.seed + 3, QColor::fromRgbF(0.78f, 0.86f, 0.94f));
      break;
    case 2:  // canopy of a grown forest
      ridge(30, 90, 0.012, s.seed + 1, far);
      ridge(6, 60, 0.02, s.seed + 2, nearc);
      break;
    case 3:  // factories and stacks
      ridge(0, 30, 0.005, s.seed + 1, far);
      for (int i = 0; i < 14; ++i) {
        // Jitter and width can reach 140 against a step of 118, so neighbours may overlap. They
        // share one colour and then merge into a single larger building.
        const double x = i * 118 + 40 * rnd(i, 1, s.seed);
        const double h = 30 + 90 * rnd(i, 2, s.seed);
        const double w = 40 + 60 * rnd(i, 3, s.seed);
        p.fillRect(QRectF(x, hy - h, w, h + 2), nearc);
        // About half the buildings get a stack. Its 52 px height starts 50 px above the roof and
        // so runs 2 px into it, leaving no gap.
        if (rnd(i, 4, s.seed) > 0.5) p.fillRect(QRectF(x + w * 0.6, hy - h - 50, 9, 52), nearc);
        // The third window ends 35 px from the left wall, which still fits the narrowest building
        // of 40 px.
        for (int k = 0; k < 3; ++k)
          p.fillRect(QRectF(x + 6 + k * 12, hy - h + 10, 5, 3), qc(0xFFB467, 170));
      }
      break;
    case 4:  // spires of an ordered city
      ridge(0, 18, 0.006, s.seed + 1, far);
      for (int i = 0; i < 11; ++i) {
        const double x = 60 + i * 150 + 50 * rnd(i, 1, s.seed);
        const double h = 70 + 120 * rnd(i, 2, s.seed);
        QPainterPath spire;
        spire.moveTo(x - 16, hy + 2);
        spire.lineTo(x - 9, hy - h * 0.75);
        spire.lineTo(x, hy - h);
        spire.lineTo(x + 9, hy - h * 0.75);
        spire.lineTo(x + 16, hy + 2);
        spire.closeSubpath();
        p.fillPath(spire, nearc);
        // The light strip starts at 70 percent of the spire's height and ends at 20 percent, so it
        // stays inside the outline at both ends.
        p.fillRect(QRectF(x - 1, hy - h * 0.7, 2, h * 0.5), qc(0xDBC1FF, 120));
      }
      break;
    case 5: {  // the sanctum: rings hanging over the void
      QRadialGradient g(QPointF(FW / 2.0, hy - 60), 420);
      g.setColorAt(0, qc(0xBB8AFF, 90));
      g.setColorAt(1, qc(0xBB8AFF, 0));
      // The fill stops at the horizon, so the glow tints the sky and leaves the ground alone.
      p.fillRect(QRectF(0, 0, FW, hy), g);
      p.setBrush(Qt::NoBrush);
      for (int i = 0; i < 4; ++i) {
        p.setPen(QPen(qc(0xCFA8FF, 130 - i * 25), 3.0 - i * 0.5));
        // Outer rings are wider, thinner and fainter. With the horizon at row 480 the largest is
        // centred on row 370 and reaches down to 464, so the whole set hangs clear of the ground.
        p.drawEllipse(QPointF(FW / 2.0, hy - 110), 150.0 + i * 70, 40.0 + i * 18);
      }
      ridge(0, 26, 0.006, s.seed + 1, nearc);
      break;
    }
  }
}

// Computes every pixel first and opens a painter only afterwards for the skyline and the horizon
// light. The vignette belongs to the pixel pass, so it does not darken what the painter adds.
QImage make_floor(const FloorStyle& s) {
  QImage img(FW, FH, QImage::Format_RGB32);
  const int hy = static_cast<int>(std::lround(FH * s.horizon));
  for (int y = 0; y < FH; ++y) {
    // RGB32 stores one 32-bit value per pixel, which is what allows the row to be written as QRgb.
    QRgb* row = reinterpret_cast<QRgb*>(img.scanLine(y));
    for (int x = 0; x < FW; ++x) {
      Rgb c;
      if (y < hy) {
        const double t = double(y) / hy;
        // The exponent holds the upper colour longer: halfway down the sky the blend is only
        // 0.5^1.6, about 0.33.
        c = mix(s.sky_top, s.sky_low, std::pow(t, 1.6));
        // A glow low over the horizon and thin high cloud.
        const double gx = (x - FW * 0.5) / (FW * 0.45);
        const double gy = (hy - y) / (hy * 0.55);
        // A bell-shaped glow centred on the horizon, strongest at 0.55. It drops to about 37
        // percent of that at 720 px sideways, or at 55 percent of the sky's height upwards.
        c = mix(c, s.glow, 0.55 * std::exp(-(gx * gx + gy * gy)));
        // The noise changes 4.5 times faster down than across, which stretches the clouds into
        // flat bands. The factor t on the blend makes them vanish towards the top.
        const double cloud = fbm(x * 0.004, y * 0.018, s.seed + 50, 4);
        c = mix(c, mix(s.sky_low, s.glow, 0.4), std::clamp((cloud - 0.58) * 1.6, 0.0, 0.35) * t);
        // Hashes the pixel itself without smoothing, so about 7 pixels in 10000 turn pale as
        // single points. The limit on t keeps them out of the bright band near the horizon.
        if (rnd(x, y, s.seed + 77) > 0.9993 && t < 0.7) c = mix(c, Rgb{1, 1, 1}, 0.7);
      } else {
        c = ground_pixel(s, x, y, hy);
      }
      // Vignette.
      const double vx = (x - FW / 2.0) / (FW / 2.0), vy = (y - FH / 2.0) / (FH / 2.0);
      // The corners reach the clamp and keep 72 percent of their brightness; the middle of the
      // bottom edge keeps 86 percent.
      const double v = 1.0 - 0.28 * std::clamp(vx * vx * 0.8 + vy * vy * 0.5, 0.0, 1.0);
      row[x] = to_qrgb({c.r * v, c.g * v, c.b * v});
    }
  }
  QPainter p(&img);
  paint_skyline(p, s, hy);
  // The horizon line catches the light.
  QLinearGradient hl(0, hy - 3, 0, hy + 10);
  QColor g = QColor::fromRgbF(float(s.glow.r), float(s.glow.g), float(s.glow.b), 0.35f);
  hl.setColorAt(0, QColor(0, 0, 0, 0));
  // The gradient spans 13 px, so this stop puts the brightest row about 4.5 px down, just below
  // the horizon. Both ends are transparent, which avoids a hard edge.
  hl.setColorAt(0.35, g);
  hl.setColorAt(1, QColor(0, 0, 0, 0));
  p.fillRect(QRectF(0, hy - 3, FW, 13), hl);
  return img;
}

// One row per floor, in the field order of FloorStyle. Changing a seed changes every noise pattern
// and skyline position of that floor.
const FloorStyle FLOORS[] = {
    {"desert_compute_floor.jpg", 0.35, 11, hex(0x141B33), hex(0xC77B43), hex(0xFFCE8A), hex(0xB88A5C), hex(0xD9A46C),
     hex(0x6E4B33), hex(0xFFCE8A), Ground::SAND, 0},
    {"frontier_floor.jpg", 0.36, 23, hex(0x0E2240), hex(0x8FB8D8), hex(0xCAEBFF), hex(0x9DB1C3), hex(0x8AA2B8),
     hex(0x5C728A), hex(0xCAEBFF), Ground::SNOW, 1},
    {"open_floor.jpg", 0.40, 37, hex(0x07141A), hex(0x1F5A4A), hex(0x85FFBF), hex(0x35553A), hex(0x4E7A55),
     hex(0x1C2F22), hex(0x85FFBF), Ground::MOSS, 2},
    {"infra_floor.jpg", 0.39, 41, hex(0x120D12), hex(0x6B3A22), hex(0xFFB467), hex(0x5C5550), hex(0x7A6A5C),
     hex(0x2B2523), hex(0xFFB467), Ground::PLATES, 3},
    {"safety_floor.jpg", 0.35, 53, hex(0x100A24), hex(0x51407E), hex(0xDBC1FF), hex(0x5B5670), hex(0x7C7596),
     hex(0x2A2640), hex(0xDBC1FF), Ground::TILES, 4},
    {"black_box_sanctum_floor.jpg", 0.48, 67, hex(0x05030C), hex(0x2A1650), hex(0xBB8AFF), hex(0x1B1330),
     hex(0x2C1F4A), hex(0x0A0714), hex(0xBB8AFF), Ground::VOID, 5},
};

// ---- Covers: one prop per faction, standing on its foot line near the bottom of a 256 px square ----

void soft_shadow(QPainter& p) {
  QRadialGradient g(QPointF(128, 226), 100);
  g.setColorAt(0, QColor(0, 0, 0, 120));
  g.setColorAt(1, QColor(0, 0, 0, 0));
  p.save();
  p.translate(128, 226);
  p.scale(1.0, 0.28);
  p.translate(-128, -226);
  p.setPen(Qt::NoPen);
  p.setBrush(g);
  p.drawEllipse(QPointF(128, 226), 100, 100);
  p.restore();
}

QImage new_prop() {
  QImage img(256, 256, QImage::Format_ARGB32_Premultiplied);
  // A new QImage holds undefined pixels, so it has to be cleared before anything semi-transparent
  // is blended onto it.
  img.fill(Qt::transparent);
  return img;
}

// A box seen from the front and a little above: top, front and side faces.
void block(QPainter& p, QRectF front, double depth, QColor face, QColor top, QColor side) {
  // Only the front face fills the given rectangle; top and side extend beyond it by depth to the
  // right and 0.55 * depth upwards. A depth of 26 therefore needs 14.3 px of room above. Callers
  // can place details in the same coordinates as the front.
  QPolygonF t{front.topLeft(), front.topLeft() + QPointF(depth, -depth * 0.55),
              front.topRight() + QPointF(depth, -depth * 0.55), front.topRight()};
  QPolygonF sd{front.topRight(), front.topRight() + QPointF(depth, -depth * 0.55),
               front.bottomRight() + QPointF(depth, -depth * 0.55), front.bottomRight()};
  p.setPen(QPen(QColor(0, 0, 0, 110), 1.2));
  p.setBrush(side);
  p.drawPolygon(sd);
  p.setBrush(top);
  p.drawPolygon(t);
  QLinearGradient g(front.topLeft(), front.bottomLeft());
  g.setColorAt(0, face.lighter(112));
  g.setColorAt(1, face.darker(130));
  p.setBrush(g);
  p.drawRect(front);
}

QImage cover_server() {
  QImage img = new_prop();
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  soft_shadow(p);
  block(p, QRectF(62, 96, 118, 130), 26, qc(0x4A5361), qc(0x8A95A5), qc(0x2F3540));
  for (int i = 0; i < 6; ++i) {
    p.fillRect(QRectF(74, 108 + i * 17, 94, 9), qc(0x1C2129));
    for (int k = 0; k < 7; ++k) p.fillRect(QRectF(78 + k * 13, 110 + i * 17, 8, 5), qc(0x3A424E));
    // Drawn after the slots because it lies on the right half of the seventh one, which spans x
    // 156 to 164. The colour alternates by row.
    p.fillRect(QRectF(160, 110 + i * 17, 4, 4), i % 2 ? qc(0xFFCE8A) : qc(0x34D399));
  }
  p.setPen(QPen(qc(0xFFCE8A, 160), 2));
  p.drawLine(QPointF(64, 98), QPointF(178, 98));
  return img;
}

QImage cover_frontier() {
  QImage img = new_prop();
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  soft_shadow(p);
  // Draws one crystal standing on base, with its tip moved sideways by lean and a pale edge from
  // the tip to the foot. Inner corners take only part of the lean, so the shape bends instead of
  // shearing.
  auto shard = [&](QPointF base, double h, double w, double lean, QColor c) {
    QPolygonF s{base + QPointF(-w, 0), base + QPointF(-w * 0.5 + lean * 0.4, -h * 0.7), base + QPointF(lean, -h),
                base + QPointF(w * 0.55 + lean * 0.5, -h * 0.62), base + QPointF(w, 0)};
    QLinearGradient g(base + QPointF(-w, -h), base + QPointF(w, 0));
    g.setColorAt(0, c.lighter(135));
    g.setColorAt(0.5, c);
    g.setColorAt(1, c.darker(160));
    p.setPen(QPen(QColor(230, 248, 255, 160), 1.4));
    p.setBrush(g);
    p.drawPolygon(s);
    p.setPen(QPen(QColor(255, 255, 255, 120), 1.2));
    p.drawLine(base + QPointF(lean, -h), base + QPointF(-w * 0.15, -2));
  };
  shard(QPointF(92, 222), 110, 30, -12, qc(0x7FB6DA));
  shard(QPointF(160, 224), 90, 28, 10, qc(0x6AA2CC));
  // The tallest shard comes last so that it stands in front of the other two.
  shard(QPointF(126, 226), 150, 34, 2, qc(0x9FD2F2));
  // Snow on the foot.
  p.setPen(Qt::NoPen);
  p.setBrush(qc(0xEAF6FF));
  // Covers rows 212 to 236, which hides the flat bases of all three shards at 222, 224 and 226.
  p.drawEllipse(QPointF(128, 224), 78, 12);
  return img;
}

QImage cover_open() {
  QImage img = new_prop();
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  soft_shadow(p);
  QPainterPath rock;
  rock.moveTo(44, 224);
  rock.cubicTo(40, 170, 70, 118, 122, 112);
  rock.cubicTo(178, 106, 214, 150, 212, 224);
  rock.closeSubpath();
  QLinearGradient g(0, 110, 0, 226);
  g.setColorAt(0, qc(0x5F6F64));
  g.setColorAt(1, qc(0x27312B));
  p.setPen(QPen(QColor(0, 0, 0, 120), 1.4));
  p.setBrush(g);
  p.drawPath(rock);
  // Moss cap and glowing fibres.
  QPainterPath moss;
  moss.moveTo(70, 150);
  moss.cubicTo(90, 112, 170, 104, 196, 156);
  moss.cubicTo(160, 140, 110, 138, 70, 150);
  p.setBrush(qc(0x3F8A5A));
  p.drawPath(moss);
  p.setPen(QPen(qc(0x85FFBF, 200), 1.6, Qt::SolidLine, Qt::RoundCap));
  // The remainders and the sine vary start, end and slant without a random source, so the fibres
  // look uneven yet stay fixed.
  for (int i = 0; i < 7; ++i) {
    const double x = 80 + i * 17;
    p.drawLine(QPointF(x, 150 - (i % 3) * 4), QPointF(x + 6 * std::sin(i * 1.7), 196 + (i % 2) * 14));
  }
  return img;
}

QImage cover_infra() {
  QImage img = new_prop();
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  soft_shadow(p);
  block(p, QRectF(50, 150, 96, 76), 22, qc(0x6B5E52), qc(0x9C8B7A), qc(0x3D342D));
  block(p, QRectF(118, 118, 84, 108), 20, qc(0x5A5550), qc(0x8E8780), qc(0x34302C));
  // Hazard stripes along the crate's edge.
  p.save();
  // Stripes are 8 px wide every 16 px and the loop runs past both ends, so the clip cuts them off
  // at the sides of the first crate's front, x 50 to 146.
  p.setClipRect(QRectF(50, 206, 96, 14));
  for (int i = -2; i < 10; ++i) {
    QPolygonF s{QPointF(50 + i * 16, 220), QPointF(58 + i * 16, 206), QPointF(66 + i * 16, 206), QPointF(58 + i * 16, 220)};
    p.setPen(Qt::NoPen);
    p.setBrush(qc(0xFFB467));
    p.drawPolygon(s);
  }
  p.restore();
  p.setPen(QPen(qc(0x2A2623), 3));
  for (int i = 0; i < 3; ++i) p.drawLine(QPointF(126, 136 + i * 30), QPointF(194, 136 + i * 30));
  p.setPen(Qt::NoPen);
  p.setBrush(qc(0xFFB467, 220));
  p.drawEllipse(QPointF(186, 128), 4, 4);
  return img;
}

QImage cover_safety() {
  QImage img = new_prop();
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  soft_shadow(p);
  // A pylon with a shield pane.
  block(p, QRectF(108, 70, 40, 156), 14, qc(0x4B4466), qc(0x7C7398), qc(0x2C2740));
  // The pane is semi-transparent and drawn after the pylon, so the pylon shows through it.
  QPainterPath pane;
  pane.addRoundedRect(QRectF(60, 104, 136, 92), 18, 18);
  QLinearGradient g(60, 104, 196, 196);
  g.setColorAt(0, qc(0xDBC1FF, 120));
  g.setColorAt(1, qc(0x8B5CF6, 60));
  p.setPen(QPen(qc(0xE9D8FF, 200), 2));
  p.setBrush(g);
  p.drawPath(pane);
  p.setPen(QPen(qc(0xF5EDFF, 150), 1.2));
  for (int i = 0; i < 5; ++i) p.drawLine(QPointF(72 + i * 28, 112), QPointF(62 + i * 28, 188));
  p.setPen(Qt::NoPen);
  p.setBrush(qc(0xF5EDFF));
  p.drawEllipse(QPointF(128, 78), 6, 6);
  return img;
}

// Floors are opaque and go out as JPEG, while covers need their transparent background and so use
// PNG, which keeps alpha.
void generate_battlefields(AssetWriter& w) {
  for (const FloorStyle& s : FLOORS) w.write_image(QString("battlefields/") + s.file, make_floor(s), 88);
  w.write_image("battlefields/server_cooling_cover.png", cover_server());
  w.write_image("battlefields/frontier_cover.png", cover_frontier());
  w.write_image("battlefields/open_cover.png", cover_open());
  w.write_image("battlefields/infra_cover.png", cover_infra());
  w.write_image("battlefields/safety_cover.png", cover_safety());
}

}  // namespace

QDR_ASSET_GENERATOR("battlefields", generate_battlefields);

}  // namespace qdr::assetgen
