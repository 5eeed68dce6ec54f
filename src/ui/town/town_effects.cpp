/*
 * Draws a town's ambient animation on two transparent child widgets, one lowered beneath the
 * landmark buttons and one raised above them. attach() makes the layers hidden, sync() stores the
 * town's state and shows them, and advance() moves a clock that requests repaints. Each repaint
 * goes through _paint_pass(), which picks the scene by faction and computes every position afresh
 * from the clock, so no particle state is stored between frames. Soft lights and unit sprites are
 * taken from a shared bake cache, while lines and polygons are painted directly. Quiet mode pins
 * the scene time to 0 and leaves out the loose particles, which gives a still picture.
 */
#include "ui/town/town_effects.h"

#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>

#include "ui/kit/art_texture.h"
#include "ui/kit/sprite_cache.h"
#include "ui/town/town_picture.h"

namespace qdr {

namespace {

constexpr double PI = std::numbers::pi;
// Levels from a save are bounded so the scene's counts stay small.
constexpr int64_t MAX_LEVEL = 12;
// Side in pixels of the white master glow that _glow() stretches and tints.
constexpr int GLOW_SIZE = 96;

// A layer over the panorama that lets the pointer through and paints through its owner.
class EffectLayer : public QWidget {
 public:
  EffectLayer(QWidget* parent, const char* name, std::function<void(QPainter&)> paint)
      : QWidget(parent), _paint(std::move(paint)) {
    setObjectName(name);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    _paint(p);
  }

 private:
  std::function<void(QPainter&)> _paint;
};

// A tinted glow at its drawn size (in steps of 2 px): blitted unscaled, which is what keeps a
// 15 Hz tick of a busy town cheap.
struct GlowKey {
  // Puts glows in the group that redraw() drops when the panorama changes size, since their pixel
  // sizes derive from it.
  static constexpr uint8_t DEPS = BakeCache::ON_SIZE;
  QRgb rgb;
  int w;
  int h;
  // std::tie returns references into this key, so the result must not outlive it.
  auto fields() const { return std::tie(rgb, w, h); }
};

struct UnitKey {
  // Sprites are dropped by reset(), not by a resize: the pixel width is part of the key, so a new
  // panorama size simply asks for another entry. Height is left out because it follows from the
  // width and the unit's image.
  static constexpr uint8_t DEPS = BakeCache::ON_BIND;
  QString unit;
  int width;
  bool flip;
  auto fields() const { return std::tie(unit, width, flip); }
};

// A fixed pseudo-random fraction in [0, 1) for particle `i` of stream `salt`.
double hash01(uint32_t i, uint32_t salt) {
  // Both inputs are mixed into one 32-bit value with wrapping unsigned arithmetic. The same pair
  // gives the same fraction on every frame, which lets a particle keep its lane, speed and size
  // without being stored. Callers use a different salt for each property so that these do not move
  // together.
  uint32_t h = 2166136261u;
  for (uint32_t v : {i, salt}) {
    h ^= v;
    h *= 16777619u;
  }
  // Only the low 24 bits reach the result, so the high bits are folded down first. The largest
  // outcome is 0xFFFFFF / 0x1000000, just under 1.
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  h ^= h >> 15;
  return double(h & 0xFFFFFFu) / double(0x1000000u);
}

double frac(double v) { return v - std::floor(v); }

// The clamp matters because callers let their sums run past 1: at hall 12 the hive glow peaks at
// 0.35 + 0.16 * 12 = 2.27 and is drawn fully opaque.
QColor with_alpha(QColor c, double a) {
  c.setAlphaF(static_cast<float>(std::clamp(a, 0.0, 1.0)));
  return c;
}

// Mixes from `a` at k = 0 to `b` at k = 1. The alpha of both inputs is dropped and the result is
// opaque.
QColor blend(const QColor& a, const QColor& b, double k) {
  return QColor::fromRgbF(static_cast<float>(a.redF() + (b.redF() - a.redF()) * k),
                          static_cast<float>(a.greenF() + (b.greenF() - a.greenF()) * k),
                          static_cast<float>(a.blueF() + (b.blueF() - a.blueF()) * k));
}

// White throughout with only the alpha falling off, because _glow() uses this image purely as a
// mask. The gradient reaches zero at the inscribed circle, so the corners stay transparent and no
// square edge shows.
QImage make_glow_image() {
  QImage img(GLOW_SIZE, GLOW_SIZE, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  const double r = GLOW_SIZE / 2.0;
  QRadialGradient g(QPointF(r, r), r);
  g.setColorAt(0.0, QColor(255, 255, 255, 255));
  g.setColorAt(0.25, QColor::fromRgbF(1, 1, 1, 0.52f));
  g.setColorAt(0.6, QColor::fromRgbF(1, 1, 1, 0.14f));
  g.setColorAt(1.0, QColor(255, 255, 255, 0));
  p.setPen(Qt::NoPen);
  p.setBrush(g);
  p.drawRect(img.rect());
  return img;
}

const QColor CYAN("#38BDF8");
const QColor ICE("#BAE6FD");
const QColor GREEN("#10F294");
const QColor ORANGE("#F59E0B");
const QColor EMBER("#FDBA74");
const QColor BLUE("#60A5FA");
const QColor GOLD("#FACC15");

}  // namespace

// Matches the id exactly, case included. The returned pointer is to a string literal, so it stays
// valid for the whole run.
const char* TownEffects::patrol_unit(const QString& faction_id) {
  for (const Patrol& row : PATROLS)
    if (faction_id == row.faction) return row.unit;
  return nullptr;
}

TownEffects::TownEffects() : _glow_image(make_glow_image()) {}

TownEffects::~TownEffects() {
  // The layers paint through this object: they go with it.
  delete _ground.data();
  delete _foreground.data();
}

// The order of `buttons` is a contract: celebrate() takes an index into this list. A repeated call
// replaces the list but makes no second pair of layers while the first still exists.
void TownEffects::attach(QWidget* panorama, const std::vector<TownPicture*>& buttons) {
  _panorama = panorama;
  _buttons.assign(buttons.begin(), buttons.end());
  if (!panorama || _ground) return;
  _ground = new EffectLayer(panorama, "TownEffectsGround", [this](QPainter& p) { paint_ground(p); });
  _foreground = new EffectLayer(panorama, "TownEffectsForeground", [this](QPainter& p) { paint_foreground(p); });
  _ground->lower();
  _ground->hide();
  _foreground->hide();
}

// Empties the faction, which makes both draw passes return at once, and sets an id and faction
// that the next sync() will see as a change. The clock, accent and levels are kept until sync()
// overwrites what it needs.
void TownEffects::reset() {
  cancel_build();
  _town_id = -1;
  _faction.clear();
  _patrol = QImage();
  _patrol_unit.clear();
  // Baked glows survive this, as they depend on colour and size and not on the town.
  _bakes.invalidate(BakeCache::ON_BIND);
  if (_ground) _ground->hide();
  if (_foreground) _foreground->hide();
}

void TownEffects::sync(int town_id, const QString& faction_id, const ojson& town_state, const QColor& accent,
                       bool quiet) {
  // Must compare before the members below are overwritten. A refresh of the same town leaves a
  // running celebration alone; another town, another faction or quiet mode ends it.
  if (quiet || town_id != _town_id || faction_id != _faction) cancel_build();
  _quiet = quiet;
  _town_id = town_id;
  _faction = faction_id;
  _accent = accent;
  // Clamped while still 64-bit, so the narrowing to int cannot lose bits: a stored 99 becomes 12,
  // and a missing key gives 1.
  _hall = static_cast<int>(std::clamp<int64_t>(read_int(town_state, "hall_lv", 1), 0, MAX_LEVEL));
  _academy = static_cast<int>(std::clamp<int64_t>(read_int(town_state, "academy_lv", 1), 0, MAX_LEVEL));
  // A record without this key reads as 2, below the threshold of 3, and so gets no patrol. The
  // level is only compared, so it needs no clamp.
  const int64_t dwelling = read_int(town_state, "dwelling_lv", 2);
  const char* unit = patrol_unit(faction_id);
  if (unit && dwelling >= 3) {
    // sync() runs after every landmark refresh, so the file is loaded only when the unit changes.
    // The name and the image must change together, since cached sprites are keyed by the name
    // alone.
    if (_patrol_unit != unit) {
      _patrol_unit = unit;
      _patrol = ArtTexture::load_image(QString("assets/units/%1.png").arg(unit));
    }
  } else {
    _patrol_unit.clear();
    _patrol = QImage();
  }
  if (_ground) _ground->show();
  if (_foreground) _foreground->show();
  redraw();
}

void TownEffects::redraw() {
  if (!_panorama) return;
  // _baked_size starts as an invalid QSize, so the first redraw with a panorama always takes this
  // branch.
  if (_panorama->size() != _baked_size) {
    _baked_size = _panorama->size();
    _bakes.invalidate(BakeCache::ON_SIZE);
  }
  for (QWidget* layer : {_ground.data(), _foreground.data()}) {
    if (layer) layer->setGeometry(_panorama->rect());
  }
  // The stacking is renewed each time, because siblings added or raised since the last redraw
  // would otherwise end up on the wrong side of a layer.
  if (_ground) _ground->lower();
  if (_foreground) _foreground->raise();
  _repaint_ground();
  _repaint_foreground();
}

// Returns early when nothing is running, so callers may use it freely without adding a foreground
// repaint.
void TownEffects::cancel_build() {
  if (_celebrating < 0) return;
  _celebrating = -1;
  _celebration_time = 0.0;
  _repaint_foreground();
}

// Ignored in quiet mode or for an index outside the attached list; a call during a celebration
// starts over with the new landmark. When the town changes too, call sync() first, since it would
// cancel this.
void TownEffects::celebrate(int landmark_index) {
  if (_quiet || landmark_index < 0 || landmark_index >= static_cast<int>(_buttons.size())) return;
  _celebrating = landmark_index;
  _celebration_time = 0.0;
  _repaint_foreground();
}

void TownEffects::advance(double seconds, bool quiet) {
  // Switching mode makes the scene time jump between 0 and the clock, so both layers need a
  // repaint even if no tick has passed.
  if (quiet != _quiet) {
    _quiet = quiet;
    cancel_build();
    _repaint_ground();
    _repaint_foreground();
  }
  // Written as a negated comparison so that NaN is rejected along with zero and negative steps. In
  // quiet mode the clock stands still and later resumes from the same value.
  if (_quiet || !(seconds > 0.0)) return;
  const double before = _clock;
  _clock += seconds;
  if (_celebrating >= 0) {
    _celebration_time += seconds;
    if (_celebration_time >= DURATION) {
      cancel_build();
    } else {
      _repaint_foreground();
    }
  }
  // Repaints only when the clock enters a new 1/15 s slot. Going from 0.06 to 0.07 s moves from
  // 0.9 to 1.05 slots and repaints; 0.07 to 0.08 s (1.05 to 1.2) does not. One long step across
  // several slots still asks once.
  if (std::floor(_clock / TICK) != std::floor(before / TICK)) {
    _repaint_ground();
    // This is the only faction with ambient motion on the foreground layer. Celebrations request
    // their own repaint on every step above.
    if (_faction == "FRONTIER_SCALE") _repaint_foreground();
  }
}

// ---------------------------------------------------------------- helpers

QSizeF TownEffects::_size() const { return _panorama ? QSizeF(_panorama->size()) : QSizeF(); }

// Nothing is clamped, so negative fractions work too; _draw_foundry() uses this to form an offset
// between two points.
QPointF TownEffects::_at(double x, double y) const {
  const QSizeF s = _size();
  return {x * s.width(), y * s.height()};
}

void TownEffects::_repaint_ground() {
  ++_ground_repaints;
  if (_ground) _ground->update();
}

void TownEffects::_repaint_foreground() {
  ++_foreground_repaints;
  if (_foreground) _foreground->update();
}

// The key holds the colour without its alpha, so a light that only pulses in opacity keeps reusing
// one image.
QImage TownEffects::_glow(const QColor& tint, int w, int h) {
  return _bakes.get(GlowKey{tint.rgb(), w, h}, [&] {
    QImage out(w, h, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter q(&out);
    q.setRenderHint(QPainter::SmoothPixmapTransform);
    q.drawImage(QRectF(0, 0, w, h), _glow_image);
    // SourceIn keeps the alpha already painted and replaces the colour, which turns the white mask
    // into the tint.
    q.setCompositionMode(QPainter::CompositionMode_SourceIn);
    q.fillRect(out.rect(), QColor(tint.rgb()));
    return out;
  });
}

void TownEffects::_light(QPainter& p, QPointF centre, QSizeF radii, const QColor& tint) {
  const double a = tint.alphaF();
  if (a <= 0.003 || radii.width() < 0.5 || radii.height() < 0.5) return;
  // Rounding the radius before doubling makes sizes even: 10.3 gives 20 px, and so does 9.8.
  // Slightly varying radii therefore share a cached image.
  const int w = std::max(2, static_cast<int>(std::lround(radii.width())) * 2);
  const int h = std::max(2, static_cast<int>(std::lround(radii.height())) * 2);
  const QImage img = _glow(tint, w, h);
  p.setOpacity(a);
  p.drawImage(QPoint(static_cast<int>(std::lround(centre.x() - w / 2.0)),
                     static_cast<int>(std::lround(centre.y() - h / 2.0))),
              img);
  // Opacity is painter state. Left changed, it would fade the lines and sprites drawn next.
  p.setOpacity(1.0);
}

// Draws the polyline and one light travelling along it; `phase` counts whole trips and only its
// fraction is used. With 4 points and phase 2.5, f = 1.5, so the light is halfway between the
// second and third points. Segments take equal time whatever their length.
void TownEffects::_pulse(QPainter& p, const std::vector<QPointF>& path, double phase, const QColor& tint,
                         double line_alpha) {
  if (path.size() < 2) return;
  ++_drawn->pulse_paths;
  p.setPen(QPen(with_alpha(tint, line_alpha), 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Qt::NoBrush);
  p.drawPolyline(path.data(), static_cast<int>(path.size()));
  // The light moves by the fraction of the way along the points.
  const double f = frac(phase) * double(path.size() - 1);
  // The min keeps seg + 1 a valid index even if f is rounded up to the last point.
  const size_t seg = std::min(path.size() - 2, static_cast<size_t>(f));
  const double k = f - double(seg);
  const QPointF at = path[seg] + (path[seg + 1] - path[seg]) * k;
  const double r = 0.012 * _size().width();
  _light(p, at, {r, r}, with_alpha(tint, 0.95));
  _light(p, at, {r * 0.35, r * 0.35}, with_alpha(QColor(Qt::white), 0.8));
}

void TownEffects::_draw_unit(QPainter& p, QPointF centre, double width_fraction, bool flip) {
  if (_patrol.isNull()) return;
  const int w = std::max(1, static_cast<int>(std::lround(width_fraction * _size().width())));
  const QImage img = _bakes.get(UnitKey{_patrol_unit, w, flip}, [&] {
    // Keeps the picture's proportions: a 64 x 96 image drawn 50 px wide becomes 75 px high.
    const int h = std::max(1, static_cast<int>(std::lround(double(w) * _patrol.height() / std::max(1, _patrol.width()))));
    QImage scaled = SpriteCache::resize_hq(_patrol, QSize(w, h), Qt::IgnoreAspectRatio);
    return flip ? scaled.mirrored(true, false) : scaled;
  });
  ++_drawn->units;
  p.drawImage(QPoint(static_cast<int>(std::lround(centre.x() - img.width() / 2.0)),
                     static_cast<int>(std::lround(centre.y() - img.height() / 2.0))),
              img);
}

// ---------------------------------------------------------------- paint passes

void TownEffects::paint_ground(QPainter& p) { _paint_pass(p, _ground_drawn, &TownEffects::_draw_ground); }

void TownEffects::paint_foreground(QPainter& p) { _paint_pass(p, _foreground_drawn, &TownEffects::_draw_foreground); }

// Zeroes the layer's counts and points _drawn at them for the length of the pass. The drawing
// helpers use _drawn without a null check, so they may only run from inside here.
void TownEffects::_paint_pass(QPainter& p, Drawn& counts, void (TownEffects::*draw)(QPainter&)) {
  counts = Drawn{};
  _drawn = &counts;
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  (this->*draw)(p);
  _drawn = nullptr;
}

// A faction that matches no scene still gets the foot glows below; an empty one draws nothing.
void TownEffects::_draw_ground(QPainter& p) {
  if (_faction.isEmpty() || _size().isEmpty()) return;
  const double t = _scene_time();
  if (_faction == "FRONTIER_SCALE") _draw_frontier(p, t);
  else if (_faction == "OPEN_DIFFUSION") _draw_swarm(p, t);
  else if (_faction == "SOVEREIGN_INFRA") _draw_foundry(p, t);
  else if (_faction == "EMBODIED_WORLD") _draw_dock(p, t);
  else if (_faction == "SAFETY_GOVERNANCE") _draw_order(p, t);
  // A glow at the foot of every landmark that has art.
  for (size_t i = 0; i < _buttons.size(); ++i) {
    TownPicture* b = _buttons[i];
    // The QPointer is null once a button has been destroyed, so it is tested before use.
    if (!b || !b->has_picture() || b->isHidden()) continue;
    const QRectF g = b->geometry();
    const QPointF foot(g.center().x(), g.top() + 0.94 * g.height());
    // Adding the index to the phase keeps neighbouring landmarks from breathing in step; the alpha
    // moves between 0.28 and 0.44.
    _light(p, foot, {0.96 * g.width(), 0.23 * g.width()},
           with_alpha(_accent, 0.36 + 0.08 * std::sin(1.6 * t + double(i))));
    ++_drawn->foot_glows;
  }
}

void TownEffects::_draw_frontier(QPainter& p, double t) {
  const QSizeF s = _size();
  const double W = s.width(), H = s.height();
  const int h = _hall;
  // Ice spires, a pair for every hall level past the first.
  for (int i = 0; i + 1 < h; ++i) {
    const double out = 0.108 + 0.019 * i;
    const double height = (0.108 + 0.018 * (h - i)) * H;
    const double half = 0.0062 * W;
    for (int side : {-1, 1}) {
      const QPointF base = _at(0.5 + side * out, 0.382);
      const QPointF tip = base - QPointF(0, height);
      QPolygonF body;
      body << base + QPointF(-half, 0) << base + QPointF(-half * 0.3, -height * 0.9) << tip
           << base + QPointF(half * 0.3, -height * 0.9) << base + QPointF(half, 0);
      p.setPen(QPen(with_alpha(CYAN, 0.55), 1.0));
      p.setBrush(with_alpha(ICE, 0.2));
      p.drawPolygon(body);
      p.setPen(QPen(with_alpha(CYAN, 0.7), 1.0));
      for (int d = 0; d < 4; ++d) {
        const double k = 0.22 + 0.17 * d;
        const double w = half * (1.0 - 0.7 * k) * 1.9;
        const QPointF c = base - QPointF(0, height * k);
        p.drawLine(c - QPointF(w, 0), c + QPointF(w, 0));
      }
      const double r = 0.011 * W;
      _light(p, tip, {r, r}, with_alpha(CYAN, 0.7 + 0.25 * std::sin(2.2 * t + i + side)));
    }
    ++_drawn->spire_pairs;
  }
  // From hall 3 an orbit with a light for every hall level.
  if (h >= 3) {
    const QPointF c = _at(0.5, 0.208);
    const double rx = 0.195 * W, ry = 0.046 * H, turn = -0.09;
    p.save();
    p.translate(c);
    p.rotate(turn * 180.0 / PI);
    p.setPen(QPen(with_alpha(CYAN, 0.32), 1.0));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(0, 0), rx, ry);
    p.restore();
    // The ellipse was drawn under a rotated painter, now restored. The lights are blitted
    // unrotated, so their centres are turned by hand through the same angle to stay on the line.
    const double ct = std::cos(turn), st = std::sin(turn);
    for (int k = 0; k < h; ++k) {
      // A lap is 64 steps at 3.5 steps a second, about 18 s, with the lights spread evenly by k /
      // h.
      const double step = std::fmod(3.5 * t + 64.0 * k / h, 64.0);
      const double a = 2.0 * PI * step / 64.0;
      const double x = rx * std::cos(a), y = ry * std::sin(a);
      const QPointF at = c + QPointF(x * ct - y * st, x * st + y * ct);
      const double r = 0.009 * W;
      _light(p, at, {r, r}, with_alpha(ICE, 0.9));
      ++_drawn->orbit_lights;
    }
  }
  // From academy 2 light conduits toward a pulsing core.
  if (_academy >= 2) {
    // Points run from the outside in, which is what sends the pulses toward the core.
    const std::vector<QPointF> conduits[] = {{_at(0.17, 0.734), _at(0.38, 0.734)},
                                            {_at(0.83, 0.734), _at(0.62, 0.734)},
                                            {_at(0.32, 0.665), _at(0.41, 0.626)},
                                            {_at(0.68, 0.665), _at(0.59, 0.626)}};
    for (const auto& path : conduits) {
      _pulse(p, path, 0.54 * t, CYAN, 0.22 + 0.07 * _academy);
      ++_drawn->conduits;
    }
    _light(p, _at(0.5, 0.592), {0.06 * W, 0.045 * H}, with_alpha(CYAN, 0.6 + 0.2 * std::sin(2.0 * t)));
    ++_drawn->core_glows;
  }
}

void TownEffects::_draw_swarm(QPainter& p, double t) {
  const QSizeF s = _size();
  const double W = s.width(), H = s.height();
  const int h = _hall;
  // The hive breathes.
  const double beat = std::pow((1.0 + std::cos(2.3 * t)) / 2.0, 3.0);
  _light(p, _at(0.59, 0.348), {0.085 * W, 0.07 * H}, with_alpha(GREEN, 0.35 + 0.16 * h * beat));
  ++_drawn->hive_glows;
  if (_academy >= 2) {
    _pulse(p, {_at(0.56, 0.458), _at(0.515, 0.557), _at(0.61, 0.562), _at(0.647, 0.542)}, 0.37 * t, GREEN, 0.22);
    // This branch leaves from the second point of the path above. The offset 0.66 starts its light
    // when the first is at 0.34 of its trip, just as it passes that point (0.34 * 3 = 1.02).
    _pulse(p, {_at(0.515, 0.557), _at(0.447, 0.555), _at(0.378, 0.612), _at(0.302, 0.617), _at(0.254, 0.666)},
           0.37 * t + 0.66, GREEN, 0.22);
  }
  if (!_quiet) {
    const int n = 10 + 5 * h;
    for (int i = 0; i < n; ++i) {
      const uint32_t u = static_cast<uint32_t>(i);
      const double life = frac(hash01(u, 1) + t * (0.07 + 0.06 * hash01(u, 2)));
      const double x = 0.1 + 0.8 * hash01(u, 3) + 0.012 * std::sin(1.3 * t + i);
      const double y = 0.84 - 0.5 * life;
      // The sine of `life` is zero at both ends, which hides the jump when a firefly wraps from
      // the top back to the bottom.
      const double glow = std::sin(PI * life) * (0.55 + 0.45 * std::sin(5.0 * t + 1.7 * i));
      const double r = (0.007 + 0.004 * hash01(u, 4)) * W;
      _light(p, _at(x, y), {r, r}, with_alpha(GREEN, glow));
      _light(p, _at(x, y), {0.35 * r, 0.35 * r}, with_alpha(QColor("#ECFDF5"), 1.4 * glow));
      ++_drawn->fireflies;
    }
  }
  if (!_patrol.isNull()) {
    // At hall 0 this is 0 and the loop never runs, so the division by n below is not reached.
    const int n = std::min(3, h);
    for (int i = 0; i < n; ++i) {
      const double a = 0.6 * t + 2.0 * PI * i / n;
      const QPointF c = _at(0.18 + 0.05 * std::cos(a), 0.42 + 0.022 * std::sin(a));
      // x follows cos(a), so a positive sine means the unit is moving left. The flip follows the
      // same rule in the other scenes where a unit travels.
      _draw_unit(p, c, 0.042 - 0.005 * i, std::sin(a) > 0.0);
    }
  }
}

void TownEffects::_draw_foundry(QPainter& p, double t) {
  const QSizeF s = _size();
  const double W = s.width(), H = s.height();
  const int h = _hall;
  for (int side : {-1, 1}) {
    const QPointF vent = _at(0.5 + side * 0.302, 0.751);
    const double glow = 0.56 + 0.12 * std::sin(3.7 * t + side) + 0.06 * std::sin(7.6 * t);
    _light(p, vent, {0.05 * W, 0.028 * H}, with_alpha(ORANGE, glow));
    _light(p, vent, {0.018 * W, 0.012 * H}, with_alpha(EMBER, glow));
    ++_drawn->vents;
    if (_academy >= 2) {
      const QPointF inlet = _at(0.5 + side * 0.071, 0.54);
      _pulse(p, {inlet, inlet + _at(side * 0.121, 0.085), vent}, 0.48 * t, ORANGE, 0.24);
    }
    if (!_quiet) {
      const int n = 5 + 3 * h;
      for (int i = 0; i < n; ++i) {
        // Even numbers go to the left vent and odd to the right, so the two sides never share a
        // spark's random values.
        const uint32_t u = static_cast<uint32_t>(i * 2 + (side > 0 ? 1 : 0));
        const double life = frac(hash01(u, 11) + t * (0.6 + 0.5 * hash01(u, 12)));
        const double dx = (hash01(u, 13) - 0.5) * 0.05 + 0.01 * std::sin(4.0 * t + i);
        // Both offsets scale with `life`, so sparks fan out from a single point at the vent.
        const QPointF at = vent + QPointF(dx * W * life, -0.11 * H * life);
        const double r = 0.0032 * W;
        _light(p, at, {r, r}, with_alpha(EMBER, 1.0 - life));
        ++_drawn->sparks;
      }
    }
    if (h >= 2) {
      const QPointF stack = _at(0.5 + side * 0.409, 0.409);
      for (int k = 0; k < 6; ++k) {
        const double life = frac(0.16 * t + k / 6.0);
        const QPointF at = stack + QPointF(side * 0.012 * W * life + 0.004 * W * std::sin(t + k), -0.11 * H * life);
        const double r = (0.014 + 0.03 * life) * W;
        _light(p, at, {r, r * 0.8}, with_alpha(QColor("#94A3B8"), 0.26 * std::sin(PI * life)));
        ++_drawn->smoke_puffs;
      }
    }
  }
  if (!_patrol.isNull()) {
    const QPointF c = _at(0.373 + 0.012 * std::sin(0.9 * t), 0.385 + 0.008 * std::sin(2.1 * t));
    _draw_unit(p, c, 0.051, std::cos(0.9 * t) < 0.0);
  }
}

void TownEffects::_draw_dock(QPainter& p, double t) {
  const double W = _size().width();
  const int h = _hall;
  const int n = 4 + 2 * h;
  for (int k = 0; k < n; ++k) {
    const QPointF at = _at(0.754 - 0.018 * k, 0.686 - 0.0082 * k);
    // Each light lags the one before by 0.8 rad, so at 4 rad/s the crest runs up the row at 5
    // lights a second.
    const double wave = std::pow((1.0 + std::sin(4.0 * t - 0.8 * k)) / 2.0, 3.0);
    const double r = 0.0065 * W;
    _light(p, at, {r, r * 0.8}, with_alpha(BLUE, 0.25 + 0.75 * wave));
    ++_drawn->runway_lights;
  }
  if (!_patrol.isNull()) {
    // Back and forth along the quay, facing the way it goes.
    const double k = (1.0 - std::cos(0.71 * t)) / 2.0;
    const QPointF a = _at(0.561, 0.61), b = _at(0.722, 0.688);
    _draw_unit(p, a + (b - a) * k, 0.053, std::sin(0.71 * t) < 0.0);
  }
  if (_academy >= 2) {
    const QPointF base = _at(0.474, 0.507);
    const double swing = 0.35 * std::sin(1.1 * t);
    const double len = 0.028 * W;
    const QPointF elbow = base + QPointF(len * std::cos(-2.2 + swing), len * std::sin(-2.2 + swing));
    const QPointF tip = elbow + QPointF(len * 0.8 * std::cos(-0.6 + 1.4 * swing), len * 0.8 * std::sin(-0.6 + 1.4 * swing));
    p.setPen(QPen(with_alpha(QColor("#CBD5E1"), 0.75), 2.0, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(base, elbow);
    p.drawLine(elbow, tip);
    // A new brightness is picked for every 1/18 s of scene time, within 0.35 to 1.
    const double flicker = 0.35 + 0.65 * hash01(static_cast<uint32_t>(std::floor(t * 18.0)), 21);
    _light(p, tip, {0.012 * W, 0.012 * W}, with_alpha(QColor("#E0F2FE"), flicker));
    ++_drawn->welding_arms;
  }
}

void TownEffects::_draw_order(QPainter& p, double t) {
  const QSizeF s = _size();
  const double W = s.width(), H = s.height();
  const int h = _hall;
  const QPointF c = _at(0.54, 0.704);
  const double rx = 0.118 * W, ry = 0.102 * H;
  p.setBrush(Qt::NoBrush);
  if (h > 0) {
    // Arcs in Qt's angles: sixteenths of a degree, counter-clockwise.
    const double span = std::min(1.1, 2.0 * PI / h * 0.55);
    p.setPen(QPen(with_alpha(GOLD, 0.55), 2.0, Qt::SolidLine, Qt::RoundCap));
    for (int k = 0; k < h; ++k) {
      const double start = 0.48 * t + 2.0 * PI * k / h;
      p.drawArc(QRectF(c.x() - rx, c.y() - ry, 2 * rx, 2 * ry), static_cast<int>(std::lround(start * 180.0 / PI * 16)),
                static_cast<int>(std::lround(span * 180.0 / PI * 16)));
      ++_drawn->arcs;
    }
  }
  if (h >= 2) {
    const double dh = (0.232 + 0.012 * h) * H, hw = 0.16 * W;
    p.setPen(QPen(with_alpha(GOLD, 0.4), 1.5));
    p.drawArc(QRectF(c.x() - hw, c.y() - dh, 2 * hw, 2 * dh), 0, 180 * 16);
    for (int j = 0; j < 2; ++j) {
      // The second light's phase differs by half a turn, which mirrors it about the top; the 0.12
      // margin stops both short of the dome's ends.
      const double a = PI / 2 + (PI / 2 - 0.12) * std::sin(0.8 * t + j * PI);
      const QPointF at(c.x() + hw * std::cos(a), c.y() - dh * std::sin(a));
      const double r = 0.01 * W;
      _light(p, at, {r, r}, with_alpha(GOLD, 0.9));
    }
    ++_drawn->domes;
  }
  if (_academy >= 2) {
    p.setPen(Qt::NoPen);
    for (int j = 0; j < 2; ++j) {
      const double side = j == 0 ? -1.0 : 1.0;
      const QPointF from = c + QPointF(side * 0.04 * W, 0);
      // Straight up is -PI / 2, as y grows downward. The sway of 0.22 is less than the lean of
      // 0.28, so each ray stays on its own side.
      const double a = -PI / 2 + side * 0.28 + 0.22 * std::sin(0.7 * t + 1.9 * j);
      const double len = 0.3 * H;
      const QPointF dir(std::cos(a), std::sin(a)), normal(-dir.y(), dir.x());
      QPolygonF ray;
      ray << from << from + dir * len + normal * (0.018 * W) << from + dir * len - normal * (0.018 * W);
      p.setBrush(with_alpha(GOLD, 0.1));
      p.drawPolygon(ray);
      ++_drawn->rays;
    }
    // Painter state carries over to whatever is drawn next, so the ray's fill is cleared.
    p.setBrush(Qt::NoBrush);
  }
  if (!_patrol.isNull()) {
    for (int j = 0; j < 2; ++j) {
      const double side = j == 0 ? -1.0 : 1.0;
      _draw_unit(p, _at(0.54 + side * 0.146, 0.636 + 0.004 * std::sin(2.2 * t + 1.3 * j)), 0.039, j == 1);
    }
  }
}

void TownEffects::_draw_foreground(QPainter& p) {
  if (_faction.isEmpty() || _size().isEmpty()) return;
  const double t = _scene_time();
  const double W = _size().width();
  if (_faction == "FRONTIER_SCALE") {
    if (!_quiet) {
      for (int i = 0; i < SNOW_MOTES; ++i) {
        const uint32_t u = static_cast<uint32_t>(i);
        const double y = frac(hash01(u, 31) + t * (0.025 + 0.03 * hash01(u, 32)));
        const double x = frac(hash01(u, 33) + 0.015 * std::sin(0.8 * t + i));
        const double r = (0.0022 + 0.002 * hash01(u, 34)) * W;
        _light(p, _at(x, y), {r, r}, with_alpha(QColor("#F0F9FF"), 0.75 * std::sin(PI * y)));
        ++_drawn->snow_motes;
      }
    }
    if (!_patrol.isNull()) {
      const QPointF c = _at(0.108 + 0.03 * std::sin(0.5 * t), 0.48 + 0.01 * std::sin(1.0 * t));
      const double w = 0.052 * W;
      // Painted before the unit so that this dark patch lies under it.
      _light(p, c + QPointF(0, 0.55 * w), {0.7 * w, 0.14 * w}, with_alpha(QColor("#020617"), 0.55));
      _draw_unit(p, c, 0.052, std::cos(0.5 * t) < 0.0);
    }
  }
  _draw_celebration(p);
}

void TownEffects::_draw_celebration(QPainter& p) {
  // The index was checked in celebrate(), but attach() may have put in a shorter list since.
  if (_celebrating < 0 || static_cast<size_t>(_celebrating) >= _buttons.size()) return;
  TownPicture* b = _buttons[static_cast<size_t>(_celebrating)];
  if (!b) return;
  const QRectF g = b->geometry();
  const double bw = g.width();
  const double prog = std::clamp(_celebration_time / DURATION, 0.0, 1.0);
  const QPointF foot(g.center().x(), g.top() + 0.94 * g.height());
  const QColor tint = blend(_accent, Qt::white, 0.44);
  // A flat ring spreading from the foot.
  const double ring = bw * (0.36 + 0.48 * std::sqrt(prog));
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(with_alpha(tint, 1.0 - prog), 2.5));
  p.drawEllipse(foot, ring, 0.26 * ring);
  ++_drawn->rings;
  // A scan glow rising from the foot to the top.
  const QPointF scan(foot.x(), foot.y() + (g.top() - foot.y()) * prog);
  _light(p, scan, {0.82 * bw, 0.16 * bw}, with_alpha(tint, std::sin(PI * prog)));
  ++_drawn->scans;
  // Rising streaks across the building.
  const double len = 0.09 * ring;
  for (int i = 0; i < STREAKS; ++i) {
    // Offsetting by 0.173 per streak spreads them over the rise, and frac() brings those past the
    // top back to the foot.
    const double f = frac(prog + 0.173 * i);
    const double x = foot.x() + 0.55 * bw * std::sin(2.4 * i);
    const double y = foot.y() - f * g.height();
    // The first factor hides each streak where it wraps, and the second fades them all out by the
    // end.
    p.setPen(QPen(with_alpha(tint, std::sin(PI * f) * (1.0 - prog)), 2.0, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(x, y), QPointF(x, y - len));
    ++_drawn->streaks;
  }
}

}  // namespace qdr
