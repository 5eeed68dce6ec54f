// World map art: the ground atlas of the six looks, the star nebula, mountains and the rift,
// faction citadels and the sanctum, hero rigs, landmarks, pickups and world tiles, and the star
// theme's set (castles, mines, reefs, stations, the command ship). Painted from fixed numbers and
// our own hash only, so the bytes repeat on every build.

#include <algorithm>
#include <cmath>
#include <cstdint>

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include "tools/assetgen/asset_gen.h"
#include "tools/assetgen/gen_ui_paint.h"

namespace qdr::assetgen {
namespace {

// Draws the map pictures from code and hands them to the AssetWriter under fixed paths. The ground
// and nebula are computed pixel by pixel from layered noise, the road ribbons from plain formulas,
// and the rest are QPainter drawings stacked from back to front on transparent canvases. Apparent
// randomness comes from hash3 through rnd, which depends on its arguments alone, so neither call
// order nor earlier pictures affect a result. Most painters scale by a size S and take colours and
// a kind, which lets generate_world reuse one painter for several files.
constexpr double PI = 3.14159265358979323846;

// Multiplies the inputs by large odd constants, then folds high bits into low ones so that
// neighbouring cells give unrelated values. Unsigned overflow wraps by definition, which keeps the
// result equal on all platforms. Changing a constant alters every picture that uses rnd.
uint32_t hash3(uint32_t x, uint32_t y, uint32_t s) {
  uint32_t h = x * 0x8DA6B343u ^ y * 0xD8163841u ^ s * 0xCB1AB31Fu;
  h ^= h >> 13;
  h *= 0x5BD1E995u;
  h ^= h >> 15;
  return h;
}

// Keeps the low 24 bits and divides by 2^24, so the result is in [0, 1) and never reaches 1.
// Callers rely on that for their upper bounds.
double rnd(uint32_t x, uint32_t y, uint32_t s) { return (hash3(x, y, s) & 0xFFFFFF) / double(0x1000000); }

// Smooth value noise that tiles with period `period` cells.
double value_noise(double x, double y, int period, uint32_t seed) {
  // Floor, not a plain cast, because a cast would round negative coordinates towards zero and make
  // fx negative.
  const int x0 = static_cast<int>(std::floor(x));
  const int y0 = static_cast<int>(std::floor(y));
  const double fx = x - x0, fy = y - y0;
  auto at = [&](int ix, int iy) {
    // The double remainder maps negative cells into range as well: with period 8, cell -1 becomes
    // 7 and cell 8 becomes 0. That wrap is what joins the last column to the first.
    return rnd(static_cast<uint32_t>(((ix % period) + period) % period),
               static_cast<uint32_t>(((iy % period) + period) % period), seed);
  };
  // The smoothstep weights have zero slope at both ends, so cell borders do not show as creases.
  const double sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
  const double a = at(x0, y0) * (1 - sx) + at(x0 + 1, y0) * sx;
  const double b = at(x0, y0 + 1) * (1 - sx) + at(x0 + 1, y0 + 1) * sx;
  return a * (1 - sy) + b * sy;
}

// Sums octaves of noise, each at half the strength and twice the frequency of the one before. At
// least one octave is needed, since with none the final division would be 0 / 0.
double fbm(double x, double y, int period, uint32_t seed, int octaves = 4) {
  double v = 0, amp = 0.5, norm = 0;
  for (int o = 0; o < octaves; ++o) {
    // The seed moves by 101 per octave, so the finer layers do not repeat the pattern of the
    // coarse one.
    v += amp * value_noise(x, y, period, seed + o * 101);
    norm += amp;
    amp *= 0.5;
    x *= 2;
    y *= 2;
    // The period has to double along with the coordinates. A tile 8 cells wide is 16 cells wide in
    // the next octave, and with the old period its pattern would repeat twice within the tile.
    period *= 2;
  }
  // Dividing by the summed weights, 0.9375 for four octaves, brings the result back to the 0..1
  // range whatever the octave count.
  return v / norm;
}

// Sets the alpha outright, clamped to 0..1; an alpha already in the colour is discarded.
QColor a(const QColor& c, double alpha) {
  QColor o = c;
  o.setAlphaF(float(std::clamp(alpha, 0.0, 1.0)));
  return o;
}

// Blends all four channels linearly. The weight is not clamped here, so the caller must keep it
// within 0..1, as terrain_atlas does.
QColor mix(const QColor& x, const QColor& y, double t) {
  return QColor::fromRgbF(float(x.redF() + (y.redF() - x.redF()) * t), float(x.greenF() + (y.greenF() - x.greenF()) * t),
                          float(x.blueF() + (y.blueF() - x.blueF()) * t), float(x.alphaF() + (y.alphaF() - x.alphaF()) * t));
}

QImage canvas(int w, int h) { return ui::blank(w, h); }

void halo(QPainter& p, QPointF c, double r, const QColor& tint, double alpha) { ui::glow(p, c, r, tint, alpha / 0.55); }

struct Faction {
  // Lower-cased, this names the faction's picture in star_map, while look names the citadel and
  // rig. FRONTIER_SCALE gives frontier_scale.png there but citadel_frontier_v4.png in the other
  // set.
  const char* id;
  const char* look;  // file part of the silicon theme
  QColor accent;
  // Colours the citadel masonry only; the rig and the star station are painted from accent.
  QColor stone;
};

const Faction FACTIONS[] = {
    {"FRONTIER_SCALE", "frontier", QColor("#38BDF8"), QColor("#9FB7CC")},
    {"OPEN_DIFFUSION", "open_diffusion", QColor("#22C55E"), QColor("#7FA38A")},
    {"SOVEREIGN_INFRA", "sovereign_infra", QColor("#F59E0B"), QColor("#B39A77")},
    {"EMBODIED_WORLD", "embodied_world", QColor("#FB7185"), QColor("#B78A7A")},
    {"SAFETY_GOVERNANCE", "safety_governance", QColor("#C084FC"), QColor("#9A93B4")},
};

struct Res {
  // Used as the file name in the sites and star_map folders and as the suffix of the pickup, so
  // one code yields three files.
  const char* code;
  QColor color;
};
const Res RESOURCES[] = {{"cap", QColor("#FACC15")}, {"pwr", QColor("#FB923C")}, {"stl", QColor("#94A3B8")},
                         {"sil", QColor("#67E8F9")}, {"dat", QColor("#A78BFA")}, {"rar", QColor("#F472B6")}};

// ---- ground ----

// Six seamless ground tiles: frost plain, meadow, ochre steppe, red earth, lavender moor, rift glass.
QImage terrain_atlas() {
  const int T = 256;
  QImage im(3 * T, 2 * T, QImage::Format_RGB32);
  // Low and high colours pair up by index, and that index also fixes the tile's place in the
  // atlas. Reordering one array without the other would blend colours of two different grounds.
  const QColor lows[6] = {QColor("#7F9DB3"), QColor("#3E6B45"), QColor("#8C7148"),
                          QColor("#8E5A40"), QColor("#665E7E"), QColor("#4A3C62")};
  const QColor highs[6] = {QColor("#BFD6E6"), QColor("#6E9A5E"), QColor("#BFA373"),
                           QColor("#BD8260"), QColor("#9A8FB3"), QColor("#7D68A0")};
  for (int k = 0; k < 6; ++k) {
    // Tiles fill the atlas row by row, three to a row: k = 4 starts at x = 256, y = 256.
    const int ox = (k % 3) * T, oy = (k / 3) * T;
    for (int y = 0; y < T; ++y) {
      QRgb* row = reinterpret_cast<QRgb*>(im.scanLine(oy + y));
      for (int x = 0; x < T; ++x) {
        // A tile spans 256 / 32 = 8 cells, equal to the period, so its opposite edges meet.
        // Changing the divisor means changing the period with it.
        const double n = fbm(x / 32.0, y / 32.0, 8, 17u + k * 7u, 5);
        // Grain per pixel, at most 0.05 of the blend, keeps the ground from looking smooth close
        // up.
        const double fine = rnd(x, y, 91u + k) * 0.05;
        double t = std::clamp(n * 1.1 - 0.05 + fine, 0.0, 1.0);
        QColor c = mix(lows[k], highs[k], t);
        // Integer division groups pixels into 4 by 4 blocks, so a tuft is a small patch; about 4
        // percent of the blocks pass the threshold.
        if (k == 1 && rnd(x / 4, y / 4, 5u) > 0.96) c = c.lighter(110);  // tufts
        // Picks thin bands where the noise crosses one of 40 evenly spaced levels, which draws
        // contour lines. They follow n without the grain, so they stay clean and continue across
        // the tile edge.
        if (k == 5 && std::fmod(n * 40.0, 1.0) < 0.05) c = c.lighter(150);  // glassy veins
        row[ox + x] = c.rgb();
      }
    }
  }
  return im;
}

QImage nebula() {
  const int S = 512;
  QImage im(S, S, QImage::Format_RGB32);
  for (int y = 0; y < S; ++y) {
    QRgb* row = reinterpret_cast<QRgb*>(im.scanLine(y));
    for (int x = 0; x < S; ++x) {
      const double n1 = fbm(x / 64.0, y / 64.0, 8, 301u, 5);
      const double n2 = fbm(x / 48.0 + 3, y / 48.0 + 7, 8, 377u, 4);
      // Noise below 0.25 becomes 0, which leaves dark sky between the clouds, and the power thins
      // their edges. For n1 = 0.6 the clamp gives 0.49 and the result is about 0.32.
      const double v = std::pow(std::clamp(n1 * 1.4 - 0.35, 0.0, 1.0), 1.6);
      const double w = std::pow(std::clamp(n2 * 1.4 - 0.4, 0.0, 1.0), 1.8);
      const int r = std::clamp(int(20 + 120 * v + 40 * w), 0, 255);
      const int g = std::clamp(int(18 + 40 * v + 90 * w), 0, 255);
      // Where both clouds are at full strength the sum is 40 + 150 + 110 = 300, so without the
      // clamp the blue byte would overflow.
      const int b = std::clamp(int(40 + 150 * v + 110 * w), 0, 255);
      row[x] = qRgb(r, g, b);
    }
  }
  return im;
}

// ---- mountains ----

void peak(QPainter& p, QPointF foot_l, QPointF tip, QPointF foot_r, const QColor& rock, bool snow, uint32_t seed) {
  QPainterPath lit, dark;
  // The foot of the ridge moves 30 percent of the way from the middle of the base towards the
  // tip's x. With feet at 20 and 100 and the tip at 70 it stands at 63. Its height comes from the
  // left foot, so both feet must be level.
  const QPointF mid((foot_l.x() + foot_r.x()) / 2 + (tip.x() - (foot_l.x() + foot_r.x()) / 2) * 0.3, foot_l.y());
  lit.moveTo(foot_l);
  lit.lineTo(tip);
  lit.lineTo(mid);
  lit.closeSubpath();
  dark.moveTo(tip);
  dark.lineTo(foot_r);
  dark.lineTo(mid);
  dark.closeSubpath();
  QLinearGradient gl(tip, foot_l);
  gl.setColorAt(0, rock.lighter(150));
  gl.setColorAt(1, rock.lighter(105));
  QLinearGradient gd(tip, foot_r);
  gd.setColorAt(0, rock.darker(130));
  gd.setColorAt(1, rock.darker(185));
  p.setPen(Qt::NoPen);
  p.setBrush(gl);
  p.drawPath(lit);
  p.setBrush(gd);
  p.drawPath(dark);
  // Ridge lines.
  p.setPen(QPen(a(rock.darker(220), 0.5), 1.2));
  for (int i = 0; i < 3; ++i) {
    // The start lies at most 0.32 of the way down the right edge and the line runs at most 0.55 of
    // the ridge's length. Together that stays below 1, so the lines cannot leave the dark face.
    const double t = 0.3 + 0.2 * i + rnd(i, 1, seed) * 0.1;
    const QPointF s = tip + (foot_r - tip) * (t * 0.4);
    p.drawLine(s, s + (mid - tip) * (0.35 + 0.2 * rnd(i, 2, seed)));
  }
  if (snow) {
    QPainterPath cap;
    // The cap covers the top 30 percent of both outer edges. The points in between are pulled up
    // by different amounts to give a ragged lower rim, and the small pixel offsets do not scale
    // with the peak.
    const double k = 0.3;
    const QPointF l = tip + (foot_l - tip) * k;
    const QPointF r = tip + (foot_r - tip) * k;
    cap.moveTo(tip);
    cap.lineTo(r);
    cap.lineTo(tip + (r - tip) * 0.6 + QPointF(-4, 6));
    cap.lineTo(tip + (mid - tip) * 0.28);
    cap.lineTo(tip + (l - tip) * 0.7 + QPointF(3, 5));
    cap.lineTo(l);
    cap.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(240, 248, 255, 235));
    p.drawPath(cap);
  }
}

// An invalid foliage colour, the default, means rubble along the foot; a valid one means trees.
QImage mountain(int w, int h, const QColor& rock, bool snow, int peaks, uint32_t seed, const QColor& foliage = QColor()) {
  QImage im = canvas(w, h);
  QPainter p(&im);
  p.setRenderHint(QPainter::Antialiasing, true);
  const double base = h * 0.86;
  // Back peaks first, the tallest in the middle.
  for (int i = 0; i < peaks; ++i) {
    // A single peak is centred directly, since the general formula would divide by peaks - 1 = 0.
    const double t = peaks == 1 ? 0.5 : i / double(peaks - 1);
    // Peaks are spread from 20 to 80 percent of the width and painted from left to right, so a
    // later one overlaps its left neighbour.
    const double cx = w * (0.2 + 0.6 * t) + (rnd(i, 0, seed) - 0.5) * w * 0.08;
    // The bias is 1.0 in the middle and 0.55 at the ends. At h = 216 a middle peak is therefore
    // 151 to 186 px tall, an end peak 118 to 145.
    const double centre_bias = 1.0 - std::abs(t - 0.5) * 0.9;
    const double ph = h * (0.42 + 0.4 * centre_bias) * (0.85 + 0.2 * rnd(i, 3, seed));
    const double half = w * (0.2 + 0.12 * rnd(i, 4, seed));
    // Low peaks stay bare even when snow is asked for. An end peak is 0.544 h to 0.672 h tall, so
    // just the lowest rolls miss the 0.55 h limit. The seed shifts per peak to vary the ridge
    // lines.
    peak(p, QPointF(cx - half, base), QPointF(cx + (rnd(i, 5, seed) - 0.5) * half * 0.3, base - ph),
         QPointF(cx + half, base), rock, snow && ph > h * 0.55, seed + i);
  }
  // A skirt of rubble or trees along the foot.
  p.setPen(Qt::NoPen);
  // Painted after the peaks so that the blobs break up the straight line of their bases.
  for (int i = 0; i < 18; ++i) {
    const double x = w * (0.12 + 0.76 * rnd(i, 7, seed));
    const double r = w * (0.025 + 0.03 * rnd(i, 8, seed));
    if (foliage.isValid()) {
      p.setBrush(foliage.darker(110 + int(40 * rnd(i, 9, seed))));
      p.drawEllipse(QPointF(x, base - r * 0.6), r * 1.2, r * 1.4);
    } else {
      p.setBrush(rock.darker(120 + int(50 * rnd(i, 9, seed))));
      p.drawEllipse(QPointF(x, base - r * 0.3), r * 1.3, r * 0.8);
    }
  }
  return im;
}

QImage rift() {
  QImage im = canvas(192, 192);
  QPainter p(&im);
  p.setRenderHint(QPainter::Antialiasing, true);
  halo(p, QPointF(96, 110), 80, QColor("#A855F7"), 0.35);
  QPainterPath crack;
  crack.moveTo(40, 120);
  // The upper edge runs left to right and the lower edge below runs back, which makes one closed
  // outline. At equal i the lower point is at least 18 px further down whatever rnd returns, so
  // the edges do not cross.
  for (int i = 0; i < 7; ++i) crack.lineTo(50 + i * 16, 100 + (i % 2 ? -18 : 16) + rnd(i, 0, 61u) * 10);
  crack.lineTo(160, 112);
  for (int i = 6; i >= 0; --i) crack.lineTo(50 + i * 16, 118 + (i % 2 ? -6 : 26) + rnd(i, 1, 61u) * 8);
  crack.closeSubpath();
  p.setBrush(QColor("#1A0B2E"));
  p.setPen(QPen(QColor("#C084FC"), 2.5));
  p.drawPath(crack);
  for (int i = 0; i < 5; ++i) {
    const QPointF c(60 + i * 20, 60 + rnd(i, 3, 61u) * 30);
    p.setBrush(QColor("#6D28D9").lighter(110 + i * 10));
    p.setPen(QPen(QColor("#E9D5FF"), 1));
    QPolygonF shard{c + QPointF(0, -22), c + QPointF(8, 0), c + QPointF(0, 12), c + QPointF(-7, 0)};
    p.drawPolygon(shard);
  }
  return im;
}

// The tide's rift beside a town: a glowing fissure with a swirl of heat round it.
QImage tide_rift(int S = 128) {
  QImage im = canvas(S, S);
  QPainter p(&im);
  p.setRenderHint(QPainter::Antialiasing, true);
  const QPointF c(S * 0.5, S * 0.54);
  halo(p, c, S * 0.46, QColor("#F97316"), 0.42);
  p.setBrush(Qt::NoBrush);
  for (int k = 0; k < 3; ++k) {
    p.setPen(QPen(QColor("#FDBA74").darker(100 + 25 * k), 2.2 - 0.5 * k, Qt::SolidLine, Qt::RoundCap));
    const double r = S * (0.2 + 0.09 * k);
    // The arcs lie on ellipses flattened to 0.62 of their width, which makes the swirl seem to lie
    // on the ground. They start at 30, 100 and 170 degrees.
    p.drawArc(QRectF(c.x() - r, c.y() - r * 0.62, 2 * r, 2 * r * 0.62), (30 + 70 * k) * 16, 150 * 16);
  }
  QPainterPath crack;
  crack.moveTo(c + QPointF(-S * 0.05, -S * 0.36));
  for (int i = 1; i < 6; ++i)
    crack.lineTo(c + QPointF((i % 2 ? 1 : -1) * S * (0.05 + 0.03 * rnd(i, 0, 73u)), -S * 0.36 + i * S * 0.12));
  crack.lineTo(c + QPointF(S * 0.03, S * 0.36));
  // The way back asks rnd for the same values as the way down and adds 0.07 S, so both sides
  // zigzag in parallel and the fissure keeps its width.
  for (int i = 5; i >= 1; --i)
    crack.lineTo(c + QPointF((i % 2 ? 1 : -1) * S * (0.05 + 0.03 * rnd(i, 0, 73u)) + S * 0.07, -S * 0.36 + i * S * 0.12));
  crack.closeSubpath();
  p.setBrush(QColor("#3B0A0A"));
  p.setPen(QPen(QColor("#FB923C"), 2.0));
  p.drawPath(crack);
  p.setPen(QPen(QColor("#FEF3C7"), 1.0));
  p.drawLine(c + QPointF(S * 0.01, -S * 0.3), c + QPointF(S * 0.05, S * 0.3));
  for (int i = 0; i < 6; ++i) {
    // Sparks fall within 0.35 S of the centre on both axes.
    const QPointF at = c + QPointF((rnd(i, 1, 79u) - 0.5) * S * 0.7, (rnd(i, 2, 79u) - 0.5) * S * 0.7);
    halo(p, at, S * 0.035, QColor("#FDE68A"), 0.9);
  }
  return im;
}

// ---- citadels, sanctum, landmarks ----

QImage citadel(const Faction& f, int S = 256) {
  QImage im = canvas(S, S);
  QPainter p(&im);
  p.setRenderHint(QPainter::Antialiasing, true);
  const double cx = S / 2.0;
  const QColor stone = f.stone;
  // Plinth.
  QPainterPath plinth;
  // A flattened diamond gives the ground plane; the walls stand on it as plain front views.
  plinth.moveTo(cx - S * 0.42, S * 0.8);
  plinth.lineTo(cx, S * 0.92);
  plinth.lineTo(cx + S * 0.42, S * 0.8);
  plinth.lineTo(cx, S * 0.68);
  plinth.closeSubpath();
  p.setPen(QPen(stone.darker(200), 1.5));
  p.setBrush(stone.darker(140));
  p.drawPath(plinth);
  // Walls with towers.
  auto block = [&](double x, double y, double w, double h, const QColor& c) {
    // The gradient spans the block's own width, so a block of any size is lit from the left. The
    // lambda leaves its pen and brush set on the painter.
    QLinearGradient g(x, y, x + w, y);
    g.setColorAt(0, c.lighter(130));
    g.setColorAt(0.55, c);
    g.setColorAt(1, c.darker(150));
    p.setBrush(g);
    p.setPen(QPen(c.darker(220), 1.2));
    p.drawRect(QRectF(x, y, w, h));
  };
  block(cx - S * 0.34, S * 0.56, S * 0.68, S * 0.22, stone);
  // These are left edges of towers 0.1 S wide, so -0.36 and 0.26 place them symmetrically from
  // -0.36 to -0.26 and from 0.26 to 0.36.
  for (double tx : {-0.36, 0.26}) {
    block(cx + S * tx, S * 0.44, S * 0.1, S * 0.34, stone.lighter(105));
    // Only the brush changes here; the roof outline uses the dark stone pen that block has just
    // set.
    p.setBrush(f.accent.darker(130));
    QPolygonF roof{QPointF(cx + S * tx - 3, S * 0.44), QPointF(cx + S * (tx + 0.05), S * 0.36),
                   QPointF(cx + S * (tx + 0.1) + 3, S * 0.44)};
    p.drawPolygon(roof);
  }
  // Central keep and spire.
  block(cx - S * 0.12, S * 0.34, S * 0.24, S * 0.44, stone.lighter(112));
  QPainterPath spire;
  spire.moveTo(cx - S * 0.09, S * 0.34);
  spire.lineTo(cx, S * 0.06);
  spire.lineTo(cx + S * 0.09, S * 0.34);
  spire.closeSubpath();
  QLinearGradient sg(cx - S * 0.09, 0, cx + S * 0.09, 0);
  sg.setColorAt(0, f.accent.lighter(140));
  sg.setColorAt(1, f.accent.darker(160));
  p.setBrush(sg);
  p.setPen(QPen(f.accent.darker(250), 1.2));
  p.drawPath(spire);
  // Drawn after the spire so that the light lies over its point.
  halo(p, QPointF(cx, S * 0.1), S * 0.1, f.accent.lighter(150), 0.8);
  // Lit windows and a gate.
  p.setPen(Qt::NoPen);
  // The windows must follow the walls and the keep, which would otherwise paint over them; the
  // gate comes later still, in front of the row.
  for (int i = 0; i < 6; ++i) {
    p.setBrush(a(f.accent.lighter(170), 0.9));
    p.drawRect(QRectF(cx - S * 0.28 + i * S * 0.1, S * 0.61, S * 0.03, S * 0.05));
  }
  p.setBrush(QColor("#0B1220"));
  p.drawRoundedRect(QRectF(cx - S * 0.05, S * 0.62, S * 0.1, S * 0.16), 6, 6);
  // Banner.
  p.setBrush(f.accent);
  p.drawRect(QRectF(cx - S * 0.035, S * 0.4, S * 0.07, S * 0.12));
  return im;
}

QImage sanctum(int S = 256) {
  QImage im = canvas(S, S);
  QPainter p(&im);
  p.setRenderHint(QPainter::Antialiasing, true);
  const double cx = S / 2.0;
  halo(p, QPointF(cx, S * 0.45), S * 0.46, QColor("#8B5CF6"), 0.45);
  QPainterPath base;
  base.moveTo(cx - S * 0.4, S * 0.78);
  base.lineTo(cx, S * 0.92);
  base.lineTo(cx + S * 0.4, S * 0.78);
  base.lineTo(cx, S * 0.64);
  base.closeSubpath();
  p.setBrush(QColor("#1E1533"));
  p.setPen(QPen(QColor("#A78BFA"), 2));
  p.drawPath(base);
  // The black box: a cube floating over the ring.
  const QPointF c(cx, S * 0.42);
  const double r = S * 0.2;
  // The three faces share the point c, the cube's near corner, and adjoining faces repeat the same
  // edge points. Moving one vertex means moving its twin, or a gap opens.
  QPolygonF top{c + QPointF(0, -r), c + QPointF(r, -r * 0.5), c + QPointF(0, 0), c + QPointF(-r, -r * 0.5)};
  QPolygonF left{c + QPointF(-r, -r * 0.5), c, c + QPointF(0, r), c + QPointF(-r, r * 0.5)};
  QPolygonF right{c + QPointF(r, -r * 0.5), c, c + QPointF(0, r), c + QPointF(r, r * 0.5)};
  p.setPen(QPen(QColor("#C4B5FD"), 1.5));
  p.setBrush(QColor("#2A2140"));
  p.drawPolygon(top);
  p.setBrush(QColor("#120C1F"));
  p.drawPolygon(left);
  p.setBrush(QColor("#1A1230"));
  p.drawPolygon(right);
  p.setPen(QPen(a(QColor("#E9D5FF"), 0.8), 1.2));
  // Three seams split the left face into quarters. Both ends move down by the same step, so the
  // seams stay parallel to the slanted upper edge.
  for (int i = 1; i < 4; ++i) p.drawLine(c + QPointF(-r, -r * 0.5) + QPointF(0, i * r / 4), c + QPointF(0, i * r / 4));
  p.setPen(QPen(QColor("#A78BFA"), 2.5));
  p.setBrush(Qt::NoBrush);
  // The ring's upper rim is at 0.70 - 0.08 = 0.62 S, exactly the height of the cube's lowest
  // corner at 0.42 + 0.20.
  p.drawEllipse(QPointF(cx, S * 0.7), S * 0.3, S * 0.08);
  return im;
}

QImage sanctum_banner() {
  // An opaque format, because this picture is saved as JPEG, which has no alpha channel.
  QImage im(512, 256, QImage::Format_RGB32);
  im.fill(QColor("#0D0A18"));
  QPainter p(&im);
  p.setRenderHint(QPainter::Antialiasing, true);
  QLinearGradient g(0, 0, 512, 256);
  g.setColorAt(0, QColor("#1E1036"));
  g.setColorAt(1, QColor("#070512"));
  p.fillRect(im.rect(), g);
  const QImage s = sanctum(220);
  // Centres the 220 px picture: (512 - 220) / 2 = 146 and (256 - 220) / 2 = 18. Another size needs
  // another offset.
  p.drawImage(QPointF(146, 18), s);
  return im;
}

QImage rig(const Faction& f, int S = 192) {
  QImage im = canvas(S, S);
  QPainter p(&im);
  p.setRenderHint(QPainter::Antialiasing, true);
  const double cx = S / 2.0;
  // Treads.
  p.setPen(QPen(QColor("#0B0F17"), 2));
  p.setBrush(QColor("#2B3342"));
  p.drawRoundedRect(QRectF(cx - S * 0.36, S * 0.6, S * 0.72, S * 0.18), S * 0.09, S * 0.09);
  p.setBrush(QColor("#596273"));
  // Five wheels at steps of 0.14 S from -0.28 S end at +0.28 S, so the row is centred on the
  // treads.
  for (int i = 0; i < 5; ++i) p.drawEllipse(QPointF(cx - S * 0.28 + i * S * 0.14, S * 0.69), S * 0.05, S * 0.05);
  // Hull.
  QPainterPath hull;
  // The hull reaches down to 0.62 S while the treads begin at 0.60 S; the small overlap avoids a
  // gap between them.
  hull.moveTo(cx - S * 0.34, S * 0.62);
  hull.lineTo(cx - S * 0.26, S * 0.42);
  hull.lineTo(cx + S * 0.2, S * 0.4);
  hull.lineTo(cx + S * 0.36, S * 0.54);
  hull.lineTo(cx + S * 0.32, S * 0.62);
  hull.closeSubpath();
  QLinearGradient hg(0, S * 0.4, 0, S * 0.62);
  hg.setColorAt(0, f.accent.lighter(135));
  hg.setColorAt(1, f.accent.darker(170));
  p.setBrush(hg);
  p.setPen(QPen(f.accent.darker(260), 1.5));
  p.drawPath(hull);
  // Cabin and sensor mast.
  p.setBrush(QColor("#1B2433"));
  p.drawRoundedRect(QRectF(cx - S * 0.14, S * 0.3, S * 0.24, S * 0.14), 5, 5);
  p.setBrush(a(QColor("#A5F3FC"), 0.9));
  p.drawRoundedRect(QRectF(cx - S * 0.1, S * 0.33, S * 0.16, S * 0.06), 3, 3);
  p.setPen(QPen(QColor("#CBD5E1"), 2));
  // The mast starts just below the hull's upper edge, so it looks fixed to the body, and ends
  // where the lamp glow is centred.
  p.drawLine(QPointF(cx + S * 0.16, S * 0.42), QPointF(cx + S * 0.22, S * 0.18));
  halo(p, QPointF(cx + S * 0.22, S * 0.18), S * 0.06, f.accent.lighter(160), 0.9);
  return im;
}

// A landmark building: base, body, roof and a glowing emblem of `accent`.
QImage structure(int S, const QColor& body, const QColor& accent, int kind) {
  QImage im = canvas(S, S);
  QPainter p(&im);
  p.setRenderHint(QPainter::Antialiasing, true);
  const double cx = S / 2.0;
  p.setPen(QPen(body.darker(230), 1.4));
  p.setBrush(body.darker(150));
  p.drawEllipse(QPointF(cx, S * 0.8), S * 0.36, S * 0.1);
  QLinearGradient g(cx - S * 0.3, 0, cx + S * 0.3, 0);
  g.setColorAt(0, body.lighter(135));
  g.setColorAt(1, body.darker(150));
  // The cases below start with this gradient and the outline pen set above. A case that needs
  // other colours sets them itself, and the emblem at the end sets its own again.
  p.setBrush(g);
  switch (kind) {
    case 0: {  // mine head: a frame over a shaft
      p.drawRect(QRectF(cx - S * 0.28, S * 0.5, S * 0.56, S * 0.28));
      p.setPen(QPen(body.darker(200), 3));
      p.drawLine(QPointF(cx - S * 0.2, S * 0.5), QPointF(cx, S * 0.18));
      p.drawLine(QPointF(cx + S * 0.2, S * 0.5), QPointF(cx, S * 0.18));
      p.setPen(Qt::NoPen);
      break;
    }
    case 1: {  // barracks: long hall with a pitched roof
      p.drawRect(QRectF(cx - S * 0.34, S * 0.5, S * 0.68, S * 0.28));
      p.setBrush(body.darker(170));
      p.drawPolygon(QPolygonF{QPointF(cx - S * 0.38, S * 0.5), QPointF(cx, S * 0.28), QPointF(cx + S * 0.38, S * 0.5)});
      break;
    }
    case 2: {  // shrine: stepped pyramid
      // Steps shrink by 0.16 S in width and rise by 0.12 S. Being 0.13 S tall, they overlap by
      // 0.01 S, so no background shows between them.
      for (int i = 0; i < 3; ++i)
        p.drawRect(QRectF(cx - S * (0.32 - i * 0.08), S * (0.66 - i * 0.12), S * (0.64 - i * 0.16), S * 0.13));
      break;
    }
    case 3: {  // tall pylon
      p.drawPolygon(QPolygonF{QPointF(cx - S * 0.12, S * 0.8), QPointF(cx - S * 0.05, S * 0.14),
                              QPointF(cx + S * 0.05, S * 0.14), QPointF(cx + S * 0.12, S * 0.8)});
      break;
    }
    case 4: {  // vault: a domed strongroom
      p.drawRect(QRectF(cx - S * 0.3, S * 0.5, S * 0.6, S * 0.28));
      // Half a turn from angle 0 is the upper half of the ellipse. Its centre line is at 0.3 + 0.2
      // = 0.5 S, the top of the box, so the dome sits flush.
      p.drawChord(QRectF(cx - S * 0.3, S * 0.3, S * 0.6, S * 0.4), 0, 180 * 16);
      break;
    }
    // Any kind outside 0 to 4 ends up here.
    default: {  // mill: a round tower with vanes
      p.drawRect(QRectF(cx - S * 0.16, S * 0.36, S * 0.32, S * 0.42));
      p.setPen(QPen(body.lighter(160), 3));
      for (int i = 0; i < 4; ++i) {
        // Starting at 45 degrees puts the four vanes in an X instead of an upright cross.
        const double ang = PI / 4 + i * PI / 2;
        p.drawLine(QPointF(cx, S * 0.34), QPointF(cx + std::cos(ang) * S * 0.26, S * 0.34 + std::sin(ang) * S * 0.26));
      }
      p.setPen(Qt::NoPen);
    }
  }
  // Painted for all kinds after the body: the kind gives the silhouette, while the accent tells
  // apart buildings of the same shape, such as the six resource mines.
  halo(p, QPointF(cx, S * 0.52), S * 0.16, accent, 0.7);
  p.setBrush(accent);
  p.setPen(QPen(accent.darker(200), 1));
  const QPointF e(cx, S * 0.6);
  p.drawPolygon(QPolygonF{e + QPointF(0, -S * 0.06), e + QPointF(S * 0.05, 0), e + QPointF(0, S * 0.06),
                          e + QPointF(-S * 0.05, 0)});
  return im;
}

QImage portal(int S, const QColor& tint) {
  QImage im = canvas(S, S);
  QPainter p(&im);
  p.setRenderHint(QPainter::Antialiasing, true);
  const double cx = S / 2.0;
  halo(p, QPointF(cx, S * 0.48), S * 0.42, tint, 0.5);
  p.setPen(QPen(QColor("#CBD5E1"), S * 0.06));
  p.setBrush(Qt::NoBrush);
  p.drawEllipse(QPointF(cx, S * 0.48), S * 0.28, S * 0.34);
  p.setPen(QPen(tint.lighter(150), S * 0.025));
  p.drawEllipse(QPointF(cx, S * 0.48), S * 0.22, S * 0.28);
  // The disc is 0.27 S tall from its centre but the gradient ends at 0.24 S. Qt extends the last
  // stop beyond that, so the upper and lower ends keep the faint 0.1 alpha.
  QRadialGradient g(QPointF(cx, S * 0.48), S * 0.24);
  g.setColorAt(0, a(Qt::white, 0.9));
  g.setColorAt(0.6, a(tint, 0.6));
  g.setColorAt(1, a(tint, 0.1));
  p.setPen(Qt::NoPen);
  p.setBrush(g);
  // The disc's half width of 0.21 S reaches just past the inner edge of the tinted stroke, 0.22 -
  // 0.0125 S, so the two meet without a gap.
  p.drawEllipse(QPointF(cx, S * 0.48), S * 0.21, S * 0.27);
  return im;
}

QImage dock(int S) {
  QImage im = canvas(S, S);
  QPainter p(&im);
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setPen(QPen(QColor("#3F2A17"), 2));
  p.setBrush(QColor("#8B5E34"));
  // Planks are 0.06 S tall at a pitch of 0.08 S, which leaves gaps of 0.02 S. The posts follow and
  // lie over their ends.
  for (int i = 0; i < 5; ++i) p.drawRect(QRectF(S * 0.2, S * (0.4 + i * 0.08), S * 0.6, S * 0.06));
  p.setBrush(QColor("#5B3B1E"));
  for (double x : {0.22, 0.74}) p.drawRect(QRectF(S * x, S * 0.34, S * 0.05, S * 0.5));
  p.setBrush(QColor("#E2E8F0"));
  p.drawPolygon(QPolygonF{QPointF(S * 0.5, S * 0.1), QPointF(S * 0.72, S * 0.34), QPointF(S * 0.5, S * 0.34)});
  p.setPen(QPen(QColor("#475569"), 2));
  p.drawLine(QPointF(S * 0.5, S * 0.1), QPointF(S * 0.5, S * 0.4));
  return im;
}

QImage pickup(int S, const QColor& c, int kind) {
  QImage im = canvas(S, S);
  QPainter p(&im);
  p.setRenderHint(QPainter::Antialiasing, true);
  const double cx = S / 2.0;
  // For the chest this glow is the only use of the colour argument; its wood and lock have fixed
  // colours.
  halo(p, QPointF(cx, S * 0.5), S * 0.4, c, 0.45);
  if (kind == 0) {  // a crate with a gem
    p.setPen(QPen(QColor("#1F2937"), 2));
    p.setBrush(QColor("#475569"));
    p.drawRoundedRect(QRectF(cx - S * 0.26, S * 0.46, S * 0.52, S * 0.32), 4, 4);
    p.setBrush(c);
    // The gem's lower tip at 0.54 S is below the crate's top at 0.46 S, so painting it second
    // makes it stand in front.
    p.drawPolygon(QPolygonF{QPointF(cx, S * 0.16), QPointF(cx + S * 0.16, S * 0.34), QPointF(cx, S * 0.54),
                            QPointF(cx - S * 0.16, S * 0.34)});
  } else if (kind == 1) {  // chest
    p.setPen(QPen(QColor("#3B2411"), 2));
    p.setBrush(QColor("#92400E"));
    p.drawRect(QRectF(cx - S * 0.3, S * 0.44, S * 0.6, S * 0.32));
    p.setBrush(QColor("#B45309"));
    // The upper half of an ellipse centred at 0.44 S, level with the top of the box, forms the
    // lid.
    p.drawChord(QRectF(cx - S * 0.3, S * 0.28, S * 0.6, S * 0.32), 0, 180 * 16);
    p.setBrush(QColor("#FACC15"));
    p.drawRect(QRectF(cx - S * 0.05, S * 0.42, S * 0.1, S * 0.12));
  } else {  // a small shrine stone with a rune
    p.setPen(QPen(QColor("#1E293B"), 2));
    p.setBrush(QColor("#64748B"));
    p.drawRoundedRect(QRectF(cx - S * 0.18, S * 0.26, S * 0.36, S * 0.52), S * 0.1, S * 0.1);
    p.setPen(QPen(c.lighter(140), 3));
    p.drawLine(QPointF(cx, S * 0.34), QPointF(cx, S * 0.66));
    p.drawLine(QPointF(cx - S * 0.09, S * 0.44), QPointF(cx + S * 0.09, S * 0.44));
  }
  return im;
}

// ---- the star set ----

QImage reef(int S, const QColor& c, uint32_t seed) {
  QImage im = canvas(S, S);
  QPainter p(&im);
  p.setRenderHint(QPainter::Antialiasing, true);
  for (int k = 0; k < 4; ++k) {
    const QPointF centre(S * (0.3 + 0.4 * rnd(k, 0, seed)), S * (0.3 + 0.4 * rnd(k, 1, seed)));
    // The ranges keep rocks inside the picture: a centre is at most 0.7 S, a radius below 0.26 S
    // and a corner factor below 1.15, so a corner stays under 0.7 + 0.299 = 0.999 S. Widening one
    // range can cut rocks off at the border.
    const double r = S * (0.14 + 0.12 * rnd(k, 2, seed));
    QPolygonF rock;
    for (int i = 0; i < 9; ++i) {
      const double ang = i * 2 * PI / 9;
      // Ten hash slots per rock for nine corners, so no two rocks share a corner value.
      const double rr = r * (0.7 + 0.45 * rnd(k * 10 + i, 3, seed));
      rock << centre + QPointF(std::cos(ang) * rr, std::sin(ang) * rr);
    }
    QLinearGradient g(centre - QPointF(r, r), centre + QPointF(r, r));
    g.setColorAt(0, c.lighter(140));
    g.setColorAt(1, c.darker(220));
    p.setBrush(g);
    p.setPen(QPen(c.darker(300), 1.2));
    p.drawPolygon(rock);
  }
  return im;
}

QImage station(int S, const QColor& c, int kind) {
  QImage im = canvas(S, S);
  QPainter p(&im);
  p.setRenderHint(QPainter::Antialiasing, true);
  const QPointF m(S / 2.0, S / 2.0);
  halo(p, m, S * 0.45, c, 0.35);
  p.setPen(QPen(c.darker(200), 2));
  p.setBrush(QColor("#1E293B"));
  if (kind == 0) {  // ring station
    p.setBrush(Qt::NoBrush);
    // The same circle is stroked twice, first wide and grey, then narrow in the faction or
    // resource colour, which leaves a coloured band between grey rims.
    p.setPen(QPen(QColor("#94A3B8"), S * 0.07));
    p.drawEllipse(m, S * 0.3, S * 0.3);
    p.setPen(QPen(c, S * 0.03));
    p.drawEllipse(m, S * 0.3, S * 0.3);
    p.setBrush(QColor("#334155"));
    p.setPen(QPen(c.lighter(140), 2));
    p.drawEllipse(m, S * 0.12, S * 0.12);
  } else if (kind == 1) {  // hexagonal hub
    QPolygonF hex;
    for (int i = 0; i < 6; ++i) hex << m + QPointF(std::cos(i * PI / 3) * S * 0.3, std::sin(i * PI / 3) * S * 0.3);
    p.drawPolygon(hex);
    p.setBrush(c);
    p.drawEllipse(m, S * 0.1, S * 0.1);
  } else {  // a box on struts
    p.drawRect(QRectF(m.x() - S * 0.22, m.y() - S * 0.16, S * 0.44, S * 0.32));
    p.setPen(QPen(c, 2));
    // The strut crosses the whole box, and the square painted next covers its middle.
    p.drawLine(m + QPointF(-S * 0.4, 0), m + QPointF(S * 0.4, 0));
    p.setBrush(c);
    p.drawRect(QRectF(m.x() - S * 0.06, m.y() - S * 0.06, S * 0.12, S * 0.12));
  }
  return im;
}

QImage ship(int S) {
  QImage im = canvas(S, S);
  QPainter p(&im);
  p.setRenderHint(QPainter::Antialiasing, true);
  const QPointF m(S / 2.0, S / 2.0);
  // The engine glow comes before the hull, so the hull covers part of it and the rest shows behind
  // the stern.
  halo(p, m + QPointF(0, S * 0.2), S * 0.18, QColor("#38BDF8"), 0.8);
  QPainterPath hull;
  // The outline goes from the nose down the right side and back up the left with mirrored x
  // offsets; a change on one side needs its twin on the other.
  hull.moveTo(m + QPointF(0, -S * 0.38));
  hull.lineTo(m + QPointF(S * 0.16, S * 0.1));
  hull.lineTo(m + QPointF(S * 0.3, S * 0.24));
  hull.lineTo(m + QPointF(S * 0.08, S * 0.2));
  hull.lineTo(m + QPointF(0, S * 0.28));
  hull.lineTo(m + QPointF(-S * 0.08, S * 0.2));
  hull.lineTo(m + QPointF(-S * 0.3, S * 0.24));
  hull.lineTo(m + QPointF(-S * 0.16, S * 0.1));
  hull.closeSubpath();
  QLinearGradient g(m - QPointF(S * 0.3, 0), m + QPointF(S * 0.3, 0));
  g.setColorAt(0, QColor("#F1F5F9"));
  g.setColorAt(1, QColor("#64748B"));
  p.setBrush(g);
  p.setPen(QPen(QColor("#0F172A"), 1.5));
  p.drawPath(hull);
  p.setBrush(QColor("#38BDF8"));
  p.drawEllipse(m + QPointF(0, -S * 0.08), S * 0.05, S * 0.09);
  return im;
}

// A road ribbon: its cross-section runs down the picture (soft shoulders, white kerbs, a dark
// deck with grit, a dashed cyan centre line), its pattern along the picture and repeats across.
QImage road_ribbon(bool bridge) {
  const int W = 128, H = 32;
  // Straight alpha, not premultiplied, because setPixel below stores the colour and alpha values
  // just as they are computed.
  QImage im(W, H, QImage::Format_ARGB32);
  for (int y = 0; y < H; ++y) {
    // Sampling at pixel centres keeps the profile symmetric: rows 0 and 31 both get an edge of
    // 0.0156.
    const double v = (y + 0.5) / H;
    const double edge = std::min(v, 1.0 - v);  // 0 at the rims, 0.5 in the middle
    for (int x = 0; x < W; ++x) {
      const double u = (x + 0.5) / W;
      const double grit = ((hash3(static_cast<uint32_t>(x), static_cast<uint32_t>(y), bridge ? 91u : 37u) & 255u) / 255.0 - 0.5);
      double r, g, b, a = 1.0;
      if (edge < 0.07) {
        // Shoulder: fades into the ground.
        r = 0.16, g = 0.2, b = 0.24;
        // Alpha grows inwards from the rim. With 32 rows two fall in this band, at about 0.17 and
        // 0.50, and the opaque kerb begins on the third.
        a = edge / 0.07 * 0.75;
      } else if (edge < 0.16) {
        // Kerb (bridge: the railing), lit along its top.
        const double lit = bridge ? 0.86 : 0.8;
        r = lit * 0.92, g = lit * 0.97, b = lit;
        // Eight cycles over 128 px make stripes of 8 px light and 8 px dark. The pattern counts
        // here are whole numbers so that the picture joins up with itself end to end.
        if (!bridge && std::fmod(u * 8.0, 1.0) < 0.5) r *= 0.82, g *= 0.86, b *= 0.9;
      } else {
        // Deck.
        r = 0.2 + 0.03 * grit, g = 0.26 + 0.03 * grit, b = 0.32 + 0.03 * grit;
        if (bridge && std::fmod(u * 8.0, 1.0) < 0.12) r *= 0.7, g *= 0.7, b *= 0.72;  // plank seams
        // Just the two middle rows, with an edge of 0.484, pass this limit; the next ones out have
        // 0.453.
        if (edge > 0.455) {
          // A bridge gets an unbroken line. On a road the cycle is 64 px long, of which 35 px are
          // lit.
          const bool dash = bridge || std::fmod(u * 2.0, 1.0) < 0.55;
          if (dash) r = 0.55, g = 0.95, b = 1.0;
        }
      }
      im.setPixel(x, y, qRgba(std::clamp(static_cast<int>(r * 255 + 0.5), 0, 255),
                              std::clamp(static_cast<int>(g * 255 + 0.5), 0, 255),
                              std::clamp(static_cast<int>(b * 255 + 0.5), 0, 255),
                              std::clamp(static_cast<int>(a * 255 + 0.5), 0, 255)));
    }
  }
  return im;
}

void generate_world(AssetWriter& w) {
  w.write_image("silicon_map/roads/road_ribbon_v4.png", road_ribbon(false));
  w.write_image("silicon_map/roads/bridge_ribbon_v4.png", road_ribbon(true));
  // The number after the image goes with the JPEG files, whose painters return opaque RGB32
  // pictures; the PNG files keep their transparency and pass none.
  w.write_image("silicon_map/terrain/terrain_atlas_v4.jpg", terrain_atlas(), 90);
  w.write_image("star_map/nebula.jpg", nebula(), 88);
  // Mountains by look.
  w.write_image("silicon_map/mountains/mnt_frontier_ridge.png", mountain(256, 216, QColor("#8FA9C2"), true, 3, 11u));
  w.write_image("silicon_map/mountains/mnt_frontier_spire.png", mountain(192, 212, QColor("#9DB6CC"), true, 1, 12u));
  w.write_image("silicon_map/mountains/mnt_open_canopy.png",
                mountain(256, 246, QColor("#5D7A5E"), false, 3, 13u, QColor("#2F7D3B")));
  w.write_image("silicon_map/mountains/mnt_infra_basalt.png", mountain(256, 240, QColor("#6B5F55"), false, 3, 14u));
  w.write_image("silicon_map/mountains/mnt_embodied_mesa.png", mountain(256, 236, QColor("#A4603E"), false, 2, 15u));
  w.write_image("silicon_map/mountains/mnt_safety_cliff.png", mountain(256, 238, QColor("#857CA3"), true, 3, 16u));
  w.write_image("world_tiles/obstacle_rift.png", rift());
  // Citadels, sanctum, rigs.
  for (const Faction& f : FACTIONS) {
    // The look part goes into the file names as it stands, so editing it in FACTIONS renames the
    // files.
    w.write_image(QString("silicon_map/citadels/citadel_%1_v4.png").arg(f.look), citadel(f));
    w.write_image(QString("silicon_map/vehicles/rig_%1.png").arg(f.look), rig(f));
    w.write_image(QString("star_map/%1.png").arg(QString(f.id).toLower()), station(192, f.accent, 0));
  }
  w.write_image("silicon_map/citadels/sanctum_blackbox_v4.png", sanctum());
  w.write_image("landmarks/sanctum/black_box_sanctum.png", sanctum());
  w.write_image("landmarks/sanctum/black_box_sanctum_banner.jpg", sanctum_banner(), 88);
  // Landmarks.
  w.write_image("landmarks/travel/land_portal.png", portal(192, QColor("#A855F7")));
  w.write_image("landmarks/travel/ferry_dock.png", dock(160));
  w.write_image("landmarks/world/wild_barracks.png", structure(160, QColor("#7C6A58"), QColor("#EF4444"), 1));
  w.write_image("landmarks/world/ancient_shrine.png", structure(160, QColor("#8A94A6"), QColor("#67E8F9"), 2));
  w.write_image("landmarks/world/tide_rift.png", tide_rift());
  w.write_image("landmarks/sites/syn.png", structure(160, QColor("#7D8597"), QColor("#F59E0B"), 5));
  w.write_image("world_tiles/obelisk.png", structure(160, QColor("#6B7280"), QColor("#93C5FD"), 3));
  w.write_image("world_tiles/vault.png", structure(160, QColor("#6B6F80"), QColor("#FACC15"), 4));
  for (const Res& r : RESOURCES) {
    w.write_image(QString("landmarks/sites/%1.png").arg(r.code), structure(160, QColor("#6E6A66"), r.color, 0));
    w.write_image(QString("landmarks/pickups/pickup_%1.png").arg(r.code), pickup(112, r.color, 0));
    w.write_image(QString("star_map/%1.png").arg(r.code), station(160, r.color, 1));
  }
  w.write_image("landmarks/pickups/pickup_chest.png", pickup(112, QColor("#FACC15"), 1));
  w.write_image("landmarks/pickups/pickup_shrine.png", pickup(112, QColor("#67E8F9"), 2));
  // The star set.
  const QColor reef_tone[5] = {QColor("#9CC9EE"), QColor("#4FBF8F"), QColor("#9C8B73"), QColor("#B7735A"),
                               QColor("#A796C9")};
  const char* reef_names[5] = {"ice_reef", "fiber_reef", "iron_reef", "wreck_reef", "ring_reef"};
  // Tones and names pair up by index, and the index also shifts the seed, so reordering the arrays
  // changes the rock shapes of a given name.
  for (int i = 0; i < 5; ++i)
    w.write_image(QString("star_map/%1.png").arg(reef_names[i]), reef(128, reef_tone[i], 200u + i));
  w.write_image("star_map/vault.png", station(160, QColor("#FACC15"), 2));
  w.write_image("star_map/obelisk.png", station(160, QColor("#93C5FD"), 2));
  // The star set reuses the landmark painters at other sizes and colours, so a change to sanctum,
  // pickup or portal shows on both maps.
  w.write_image("star_map/core.png", sanctum(192));
  w.write_image("star_map/cargo.png", pickup(112, QColor("#67E8F9"), 0));
  w.write_image("star_map/chest.png", pickup(112, QColor("#FACC15"), 1));
  w.write_image("star_map/shrine.png", pickup(112, QColor("#A78BFA"), 2));
  w.write_image("star_map/warp_gate.png", portal(160, QColor("#C084FC")));
  w.write_image("star_map/tow_dock.png", station(160, QColor("#38BDF8"), 2));
  w.write_image("star_map/command_ship.png", ship(128));
}

}  // namespace
}  // namespace qdr::assetgen

// Placed outside the namespaces, so the function needs its qualified name; lookup through
// qdr::assetgen also finds members of the unnamed namespace inside it.
QDR_ASSET_GENERATOR("world", qdr::assetgen::generate_world);
