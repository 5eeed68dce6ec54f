// Unit art: assets/units/<id>.png for every unit of units.json. 256 x 256, the foot at 232, one
// palette a faction; bodies are layered shaded parts whose size and detail grow with the tier,
// the upgraded form adds gold trim, more lights and an outer glow. The parts that the idle rigs
// bend (wings, legs, fins, robes, fans) sit where those rigs have their joints, and each unit's
// light lens sits on its rig's light anchor.

#include <QFile>
#include <QLinearGradient>
#include <QRadialGradient>
#include <QTransform>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "data/data_loader.h"
#include "data/json_util.h"
#include "tools/assetgen/asset_gen.h"
#include "tools/assetgen/gen_units_paint.h"
#include "art/unit_rigs.h"

namespace qdr::assetgen {
namespace {

using namespace paint;

// kCx is half of kSize, and kFoot leaves 24 pixels under the foot. The contact shadow needs part
// of that room, as it reaches 9 pixels below the foot line.
constexpr int kSize = 256;
constexpr double kFoot = 232;
constexpr double kCx = 128;

// What the painting needs from one unit record. spec_of() fills it; kind and anchor keep these
// defaults when the unit has no rig, which gives an armoured figure with its lens in the middle of
// the image.
struct UnitSpec {
  std::string id;
  std::string fac;  // FR, OP, IN, EM, SA, NEU
  int tier = 1;
  bool upg = false;
  bool ranged = false;
  bool flying = false;
  RigKind kind = RigKind::ARMOR;
  // A fraction of the finished image, not a design-space point: times kSize it gives pixels, so
  // 0.5, 0.5 is pixel 128, 128. Plans that build a part around it must go through Ctx::D().
  PosePoint anchor{0.5, 0.5};
};

// The last branch serves NEU and also any prefix not listed above it, so an unknown faction still
// gets a full palette. trim and ink are the same for all factions.
Palette palette_of(const std::string& fac) {
  Palette p;
  p.trim = hexc("ffd36b");
  p.ink = hexc("070a12");
  if (fac == "FR") {
    p.light = hexc("eef3fb"), p.mid = hexc("93a6c6"), p.dark = hexc("26324f"), p.accent = hexc("8bcaff");
  } else if (fac == "OP") {
    p.light = hexc("9be8c4"), p.mid = hexc("2f8a72"), p.dark = hexc("0f2b2a"), p.accent = hexc("47ffcd");
  } else if (fac == "IN") {
    p.light = hexc("e8c49a"), p.mid = hexc("9a6440"), p.dark = hexc("34201a"), p.accent = hexc("ff9839");
  } else if (fac == "EM") {
    p.light = hexc("c9d3da"), p.mid = hexc("5e6e7c"), p.dark = hexc("1c242d"), p.accent = hexc("61eafa");
  } else if (fac == "SA") {
    p.light = hexc("f7f0fb"), p.mid = hexc("a995c4"), p.dark = hexc("352a4e"), p.accent = hexc("ea97ff");
  } else {
    p.light = hexc("b58aa8"), p.mid = hexc("5a3358"), p.dark = hexc("1d0f22"), p.accent = hexc("ff538c");
  }
  return p;
}

// Drawing context: the painter draws in design space, a full-size figure whose foot stands at
// (128, 232); the transform scales it about the foot by the tier.
struct Ctx {
  // Both references must outlive the context. paint_unit() ends the painter before it is done with
  // the context, and from then on reads only the plain data: T, pal, core, float_lens and lights.
  QPainter& p;
  const UnitSpec& u;
  Palette pal;
  double k = 1;
  QTransform T;
  // Seeded from the unit's id, so a unit's sequence does not depend on which units were painted
  // before it. Adding or removing a draw in a plan shifts the values of the draws after it.
  Rng rng;
  QPointF core{kCx, 120};   // where a strut to an outlying lens ends (design space)
  bool float_lens = false;  // casters and flyers float their lens instead of mounting it
  struct Light {
    QPointF at;
    double r;
    QColor c;
  };
  // Lights are queued here in design space instead of being painted by the plan. paint_unit() maps
  // them through T and paints them last, so no later part can cover them, and the painter's own
  // opacity or shifts do not reach them.
  std::vector<Light> lights;

  Ctx(QPainter& painter, const UnitSpec& spec, double scale)
      : p(painter), u(spec), pal(palette_of(spec.fac)), k(scale), rng(fnv1a(spec.id)) {
    // QTransform applies the last call first: the foot moves to the origin, the figure is scaled,
    // and the foot moves back. The foot point therefore stays put at any k; with k = 0.7 a point
    // at y = 132, 100 above the foot, lands at y = 162.
    T.translate(kCx, kFoot);
    T.scale(k, k);
    T.translate(-kCx, -kFoot);
  }
  bool upg() const { return u.upg; }
  int tier() const { return u.tier; }
  // A texture point (0..1) in design space.
  QPointF D(double x, double y) const { return T.inverted().map(QPointF(x * kSize, y * kSize)); }
  // trim_it asks for trim but does not force it: only upgraded units get it. Calls to part()
  // bypass this test, so they pass upg() themselves.
  void solid(const QPainterPath& path, double tone = 0, bool trim_it = false, double gloss = 1) {
    part(p, path, pal, tone, trim_it && u.upg, gloss);
  }
  void light(QPointF at, double r, QColor c = QColor()) { lights.push_back({at, r, c.isValid() ? c : pal.accent}); }
  // Unlike light(), this paints at once, so parts drawn later can cover the line. It lays three
  // strokes on each other, from a wide faint one to a thin white core that is at least 0.8 wide: w
  // = 2 gives 6.4, 2 and 0.8.
  void line_light(QPointF a, QPointF b, double w, QColor c = QColor()) {
    const QColor col = c.isValid() ? c : pal.accent;
    p.save();
    p.setPen(QPen(with_alpha(col, 0.35), w * 3.2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(a, b);
    p.setPen(QPen(toned(col, 0.2), w, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(a, b);
    p.setPen(QPen(QColor(255, 255, 255, 220), std::max(0.8, w * 0.35), Qt::SolidLine, Qt::RoundCap));
    p.drawLine(a, b);
    p.restore();
  }
};

// ---------------------------------------------------------------- humanoid (armour, casters)

struct Humanoid {
  // Scales the widths about the centre line and the thickness of the limbs. The heights of hips,
  // knees and feet do not depend on it, so a figure of any bulk still stands on kFoot.
  double bulk = 1.0;
  double top = 36;  // head top
  bool legs = true;
  bool cape = false;
  bool shield = false;
  bool blade = false;
  bool cannon = false;
  bool halo = false;
  bool reactor = false;
};

// y is the top of the skull and s scales all offsets from (cx, y). The faction alone picks the
// shape, so every plan that uses draw_humanoid() gets the matching head. Visor lines are painted
// straight into the figure, while eyes and the antenna tip go to the light queue.
void draw_head(Ctx& c, double cx, double y, double s) {
  const std::string& f = c.u.fac;
  if (f == "IN" || f == "EM") {
    QPainterPath h = rrect(QRectF(cx - 13 * s, y, 26 * s, 30 * s), 6 * s);
    // The rounded box above stays for EM; IN replaces it with a block whose upper corners are cut
    // off.
    if (f == "IN") h = poly({{cx - 14 * s, y + 6 * s}, {cx - 6 * s, y}, {cx + 6 * s, y}, {cx + 14 * s, y + 6 * s},
                             {cx + 13 * s, y + 30 * s}, {cx - 13 * s, y + 30 * s}});
    c.solid(h, 0.05, true);
    c.solid(rrect(QRectF(cx - 10 * s, y + 10 * s, 20 * s, 8 * s), 3 * s), -0.55);
    c.line_light({cx - 7 * s, y + 14 * s}, {cx + 7 * s, y + 14 * s}, 2.2 * s);
    if (f == "EM") {
      c.solid(limb({cx + 10 * s, y + 4 * s}, {cx + 16 * s, y - 12 * s}, 3 * s, 2 * s), -0.2);
      c.light({cx + 16 * s, y - 12 * s}, 2.2 * s);
    }
  } else if (f == "OP") {
    QPainterPath h = smooth({{cx, y - 2 * s}, {cx + 15 * s, y + 8 * s}, {cx + 12 * s, y + 26 * s},
                             {cx + 5 * s, y + 33 * s}, {cx - 5 * s, y + 33 * s}, {cx - 12 * s, y + 26 * s},
                             {cx - 15 * s, y + 8 * s}});
    c.solid(h, 0.0, true);
    c.light({cx - 6 * s, y + 15 * s}, 2.6 * s);
    c.light({cx + 6 * s, y + 15 * s}, 2.6 * s);
    c.solid(limb({cx - 8 * s, y + 3 * s}, {cx - 18 * s, y - 14 * s}, 3 * s, 1.6 * s), -0.2);
    c.solid(limb({cx + 8 * s, y + 3 * s}, {cx + 18 * s, y - 14 * s}, 3 * s, 1.6 * s), -0.2);
  } else if (f == "NEU") {
    QPainterPath hood = smooth({{cx, y - 6 * s}, {cx + 18 * s, y + 10 * s}, {cx + 16 * s, y + 34 * s},
                                {cx - 16 * s, y + 34 * s}, {cx - 18 * s, y + 10 * s}});
    c.solid(hood, -0.1);
    // Gloss is 0 here so that the opening of the hood gets no shine; the two eyes are then queued
    // on top of it.
    c.solid(ellipse({cx, y + 20 * s}, 10 * s, 11 * s), -0.85, false, 0);
    c.light({cx - 4.5 * s, y + 19 * s}, 2.3 * s);
    c.light({cx + 4.5 * s, y + 19 * s}, 2.3 * s);
  } else {  // FR, SA: smooth helmets with a glass visor
    QPainterPath h = smooth({{cx, y - 2 * s}, {cx + 14 * s, y + 6 * s}, {cx + 14 * s, y + 24 * s},
                             {cx + 6 * s, y + 33 * s}, {cx - 6 * s, y + 33 * s}, {cx - 14 * s, y + 24 * s},
                             {cx - 14 * s, y + 6 * s}});
    c.solid(h, 0.1, true);
    QPainterPath visor = smooth({{cx - 11 * s, y + 11 * s}, {cx + 11 * s, y + 11 * s}, {cx + 9 * s, y + 20 * s},
                                 {cx - 9 * s, y + 20 * s}});
    glass(c.p, visor, c.pal.accent, 0.85);
    c.line_light({cx - 8 * s, y + 15 * s}, {cx + 8 * s, y + 15 * s}, 1.8 * s);
    if (c.upg()) {
      c.solid(poly({{cx - 2 * s, y}, {cx + 2 * s, y}, {cx + 1 * s, y - 16 * s}, {cx - 1 * s, y - 16 * s}}), 0.2,
              true);
    }
  }
}

// Paints strictly from back to front: halo, cape, reactor, legs, torso, arms, pauldrons, head, and
// then the hand-held gear. Each part hides the root of the one before it, so moving a block
// changes what overlaps. The lights it finds on the way are added to the queue, and c.core is
// overwritten at the end.
void draw_humanoid(Ctx& c, const Humanoid& h) {
  QPainter& p = c.p;
  const double b = h.bulk;
  const double cx = kCx;
  // With a bulk of 1.3 the head is scaled by 1.09 only.
  const double hs = 1.0 + (b - 1.0) * 0.3;  // the head grows less than the body
  const Palette& pal = c.pal;
  const int t = c.tier();

  if (h.halo) {
    p.save();
    p.setPen(QPen(with_alpha(pal.accent, 0.35), 9));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(cx, h.top + 16), 30, 30);
    p.setPen(QPen(with_alpha(toned(pal.accent, 0.5), 0.95), 2.4));
    p.drawEllipse(QPointF(cx, h.top + 16), 30, 30);
    if (c.upg()) {
      p.setPen(QPen(with_alpha(pal.trim, 0.9), 1.6));
      p.drawEllipse(QPointF(cx, h.top + 16), 36, 36);
    }
    p.restore();
  }
  if (h.cape) {
    QPainterPath cape = smooth({{cx - 30 * b, 86}, {cx + 30 * b, 86}, {cx + 46 * b, 170}, {cx + 40 * b, 222},
                                {cx + 10 * b, 214}, {cx - 14 * b, 226}, {cx - 42 * b, 216}, {cx - 46 * b, 168}});
    // The cape gets a palette of its own, built from the accent colour, so it calls part()
    // directly and has to pass the upgrade test for the trim itself.
    part(p, cape, Palette{toned(pal.accent, -0.35), toned(pal.accent, -0.6), toned(pal.accent, -0.85), pal.accent,
                          pal.trim, pal.ink},
         0, c.upg(), 0.4);
  }
  if (h.reactor) {
    c.solid(rrect(QRectF(cx - 34 * b, 70, 68 * b, 58), 8), -0.35);
    for (int i = -1; i <= 1; i += 2) {
      // The top rises 4 a tier and the height grows by the same amount, so the lower end stays at
      // y = 82, behind the torso. For tier 6 the stack runs from 18 to 82, with its light at 20,
      // just under the top.
      c.solid(rrect(QRectF(cx + i * 26 * b - 7, 42 - 4 * t, 14, 40 + 4 * t), 4), -0.25, true);
      c.light({cx + i * 26 * b, 44.0 - 4 * t}, 3.2);
    }
  }
  // Legs
  if (h.legs) {
    for (int side = -1; side <= 1; side += 2) {
      // side is -1 for the left and 1 for the right, so one set of numbers gives both legs. The
      // foot below uses it as well: it reaches 15 outward and only 9 inward from the ankle, and
      // its sole lies on kFoot.
      const QPointF hip(cx + side * 13 * b, 148), knee(cx + side * 17 * b, 190), ankle(cx + side * 19 * b, 221);
      c.solid(limb(hip, knee, 21 * b, 17 * b), -0.15);
      c.solid(limb(knee, ankle, 17 * b, 13 * b), -0.05, true);
      c.solid(ellipse(knee, 9 * b, 8 * b), 0.15, true);
      c.solid(poly({{ankle.x() - 10 * b, ankle.y() - 3}, {ankle.x() + 10 * b, ankle.y() - 3},
                    {ankle.x() + side * 15 * b, kFoot}, {ankle.x() - side * 9 * b, kFoot}}),
              -0.2);
    }
  }
  // Torso
  std::vector<QPointF> half = {{cx, 76}, {cx + 20 * b, 79}, {cx + 37 * b, 88}, {cx + 34 * b, 114},
                               {cx + 22 * b, 138}, {cx + 17 * b, 152}, {cx, 155}};
  // Only the right-hand outline is listed, from top to bottom, and mirrored() supplies the other
  // half about cx. Without legs the body does not stop at the hips (155) but tapers to a point at
  // y = 200, for figures that hover.
  if (!h.legs) half = {{cx, 76}, {cx + 20 * b, 79}, {cx + 37 * b, 88}, {cx + 30 * b, 120}, {cx + 12 * b, 168}, {cx, 200}};
  const QPainterPath torso = poly(mirrored(half, cx));
  c.solid(torso, -0.05);
  const QPainterPath chest = smooth(mirrored({{cx, 84}, {cx + 25 * b, 89}, {cx + 23 * b, 112}, {cx + 10 * b, 124},
                                              {cx, 126}},
                                             cx));
  c.solid(chest, 0.15, true);
  seams(p, chest, {QLineF(cx, 84, cx, 126), QLineF(cx - 24 * b, 104, cx + 24 * b, 104)}, with_alpha(pal.ink, 0.5),
        1.0);
  if (h.legs) {
    // Two belly plates, or three from tier 4. Each is 4 * b narrower than the one above, and the
    // belt is painted afterwards so that it covers the lower edge of the third, which ends at 147.
    for (int i = 0; i < 2 + (t >= 4 ? 1 : 0); ++i) {
      const double y = 127 + i * 7;
      c.solid(rrect(QRectF(cx - (19 - i * 2) * b, y, (38 - i * 4) * b, 6), 2.5), -0.25);
    }
    c.solid(rrect(QRectF(cx - 21 * b, 146, 42 * b, 8), 2), -0.45, true);
    c.light({cx, 150}, 2.6);
  }
  // Arms
  for (int side = -1; side <= 1; side += 2) {
    // The gear further down repeats these joints as plain numbers: the blade is held at 45 * b,
    // 166, just below the wrist, and the cannon starts at 47 * b, 122, at the elbow. If the arms
    // move, those points have to move too.
    const QPointF sh(cx + side * 38 * b, 92), el(cx + side * 47 * b, 126), wr(cx + side * 45 * b, 158);
    c.solid(limb(sh, el, 17 * b, 14 * b), -0.1);
    c.solid(limb(el, wr, 16 * b, 19 * b), 0.0, true);
    c.solid(ellipse(wr + QPointF(0, 7 * b), 8 * b, 7.5 * b), -0.2);
    if (t >= 3) c.light(el + QPointF(side * 1.5, 10), 1.6 + 0.2 * t);
  }
  // Pauldrons
  for (int side = -1; side <= 1; side += 2) {
    const QPointF sh(cx + side * 38 * b, 88);
    // Pads grow with both tier and bulk: at bulk 1 they are 16 by 11.6 for tier 1 and 22 by 15.2
    // for tier 7, as half sizes. The spikes of tier 6 and up are painted before the pad, which
    // hides their roots.
    const double rx = (15 + t) * b, ry = (11 + t * 0.6) * b;
    QPainterPath pad = smooth({{sh.x() - rx, sh.y() + ry * 0.4}, {sh.x() - rx * 0.6, sh.y() - ry},
                               {sh.x() + rx * 0.6, sh.y() - ry}, {sh.x() + rx, sh.y() + ry * 0.4},
                               {sh.x() + rx * 0.5, sh.y() + ry}, {sh.x() - rx * 0.5, sh.y() + ry}});
    if (t >= 6) {
      c.solid(poly({{sh.x() - side * 2, sh.y() - ry * 0.7}, {sh.x() + side * rx * 1.05, sh.y() - ry * 2.1},
                    {sh.x() + side * rx * 0.7, sh.y() - ry * 0.4}}),
              0.1, true);
    }
    c.solid(pad, 0.12, true);
    seams(p, pad, {QLineF(sh.x() - rx, sh.y() + 2, sh.x() + rx, sh.y() + 2)}, with_alpha(pal.ink, 0.45), 1.0);
  }
  draw_head(c, cx, h.top, hs);
  // Weapons and shields
  if (h.shield) {
    // The shield hangs on the left of the image; blade and cannon are both on the right. A figure
    // may carry both of these, and then the cannon is painted over the hilt.
    const double sx = cx - 50 * b;
    QPainterPath s = poly({{sx - 20 * b, 112}, {sx + 20 * b, 112}, {sx + 18 * b, 160}, {sx, 190}, {sx - 18 * b, 160}});
    c.solid(s, 0.2, true);
    QPainterPath inner = poly({{sx - 12 * b, 120}, {sx + 12 * b, 120}, {sx + 11 * b, 156}, {sx, 176}, {sx - 11 * b, 156}});
    glass(p, inner, pal.accent, 0.45);
    c.line_light({sx, 124}, {sx, 168}, 2.0);
    c.line_light({sx - 8 * b, 140}, {sx + 8 * b, 140}, 2.0);
  }
  if (h.blade) {
    const QPointF hand(cx + 45 * b, 166);
    QPainterPath bl = poly({{hand.x() - 3, hand.y()}, {hand.x() + 3, hand.y()}, {hand.x() + 22, 40}, {hand.x() + 14, 52}});
    glass(p, bl, pal.accent, 0.75);
    c.line_light({hand.x() + 1, hand.y() - 6}, {hand.x() + 18, 50}, 1.6);
    c.solid(rrect(QRectF(hand.x() - 9, hand.y() - 3, 18, 6), 2), 0.1, true);
  }
  if (h.cannon) {
    const QPointF el(cx + 47 * b, 122);
    c.solid(rrect(QRectF(el.x() - 11 * b, el.y(), 22 * b, 64), 5), -0.1, true);
    c.solid(rrect(QRectF(el.x() - 7 * b, el.y() + 60, 14 * b, 12), 3), -0.5);
    c.light({el.x(), el.y() + 70}, 3.4);
    seams(p, rrect(QRectF(el.x() - 11 * b, el.y(), 22 * b, 64), 5),
          {QLineF(el.x() - 12 * b, el.y() + 20, el.x() + 12 * b, el.y() + 20),
           QLineF(el.x() - 12 * b, el.y() + 36, el.x() + 12 * b, el.y() + 36)},
          with_alpha(pal.ink, 0.5), 1.2);
  }
  // Every call sets the core anew, so a caller that wants the strut to end elsewhere must assign
  // c.core after this function returns, as plan_drone() does.
  c.core = {cx, 105};
  c.light({cx, 104}, 3.5 + 0.35 * t);
}

// ---------------------------------------------------------------- per-kind plans

void plan_armor(Ctx& c) {
  // The armour plan only chooses proportions and gear from faction, tier and form, and leaves the
  // drawing to draw_humanoid(). Marks that belong to one faction are painted over the finished
  // body.
  const std::string& f = c.u.fac;
  const int t = c.tier();
  Humanoid h;
  // Tier 2 gives exactly 1.00 for a plain unit outside IN. The heaviest case, an upgraded IN of
  // tier 7, comes to 0.88 + 0.42 + 0.12 + 0.04 = 1.46, and the next line then lowers its head top
  // from 36 to 39.68.
  h.bulk = 0.88 + 0.06 * t + (f == "IN" ? 0.12 : 0) + (c.upg() ? 0.04 : 0);
  h.top = 36 + (h.bulk - 1) * 8;
  h.cape = (f == "SA" && t >= 4) || (f == "FR" && t >= 5 && c.upg());
  h.shield = (f == "SA" && t == 4) || (f == "IN" && (t == 3 || t == 6));
  // Ranged units never get a blade from this plan, but a melee unit can still have a cannon
  // through the next line: FR of tier 5 carries both. OP has no blade at any tier, and IN only at
  // tier 3.
  h.blade = !c.u.ranged && (f == "SA" || f == "FR" || f == "EM" || f == "NEU" || (f == "IN" && t == 3));
  h.cannon = c.u.ranged || (f == "IN" && t == 6 && c.upg()) || (f == "FR" && t == 5);
  h.halo = f == "SA" && t >= 4;
  h.reactor = (f == "EM" && t >= 6) || (f == "FR" && t == 5) || (f == "IN" && t >= 6) || (f == "OP" && t == 6);
  if (f == "NEU") {
    // An echo: the same body, twice, shifted and glitched.
    QPainter& p = c.p;
    p.save();
    p.setOpacity(0.35);
    p.translate(-9, -3);
    draw_humanoid(c, h);
    p.restore();
    // The first pass queued its lights without the shift of (-9, -3), because the queue ignores
    // the painter's transform. Kept, they would sit on the same spots as those of the second pass
    // and double their strength.
    c.lights.clear();
  }
  draw_humanoid(c, h);
  if (f == "NEU") {
    // Six thin bars at random heights between 50 and 210. They are painted into the figure itself,
    // so the shading, the rim and the outline treat them as part of the body.
    for (int i = 0; i < 6; ++i) {
      const double y = c.rng.range(50, 210);
      const double w = c.rng.range(18, 46);
      c.p.fillRect(QRectF(kCx - 40 + c.rng.range(-20, 40), y, w, 3), with_alpha(c.pal.accent, 0.6));
    }
  }
  if (f == "EM") {  // hazard stripes on the pauldrons
    for (int side = -1; side <= 1; side += 2) {
      // This repeats the shoulder point of draw_humanoid(), 38 * bulk from the centre at y = 88.
      // The two must stay equal, or the stripes slip off the pads.
      const QPointF sh(kCx + side * 38 * h.bulk, 88);
      QPainterPath pad = ellipse(sh, 14 * h.bulk, 9 * h.bulk);
      std::vector<QLineF> stripes;
      for (int i = -3; i <= 3; ++i) stripes.emplace_back(sh.x() + i * 7 - 10, sh.y() + 12, sh.x() + i * 7 + 10, sh.y() - 12);
      seams(c.p, pad, stripes, with_alpha(hexc("f4c23a"), 0.85), 3);
    }
  }
}

// A robed caster, painted from the staff at the back to the data rings in front. The lens floats
// at the head of the staff. For NEU the staff is left out and the hem is torn.
void plan_robe(Ctx& c) {
  QPainter& p = c.p;
  const Palette& pal = c.pal;
  const std::string& f = c.u.fac;
  const int t = c.tier();
  const double cx = kCx;
  const bool ghost = f == "NEU";
  c.float_lens = true;
  // Nothing in this plan resets the opacity, so it holds for all the parts that follow. The queued
  // runes and eyes are painted by another painter and keep their full strength.
  if (ghost) p.setOpacity(0.92);
  // Staff behind the right hand, topped by the lens at the anchor.
  const QPointF top = c.D(c.u.anchor.x, c.u.anchor.y);
  if (!ghost) {
    c.solid(limb({top.x() - 2, top.y() + 8}, {top.x() - 12, kFoot - 4}, 5, 4), -0.3, true);
    p.save();
    p.setPen(QPen(with_alpha(pal.trim, c.upg() ? 0.9 : 0.5), 1.6));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(top, 11, 11);
    p.restore();
  }
  // Robe
  std::vector<QPointF> robe = {{cx, 78}, {cx + 28, 86}, {cx + 40, 120}, {cx + 50, 180}, {cx + 58, 228},
                               {cx + 20, 224}, {cx, 230}, {cx - 20, 224}, {cx - 58, 228}, {cx - 50, 180},
                               {cx - 40, 120}, {cx - 28, 86}};
  if (ghost) {
    // The hem jumps between about 230 and 205 to make the tatters, and smooth() replaces poly()
    // for this list. Points run clockwise from the neck, as in the plain robe.
    robe = {{cx, 78},       {cx + 28, 86},  {cx + 42, 124}, {cx + 56, 182}, {cx + 62, 230}, {cx + 38, 206},
            {cx + 22, 230}, {cx + 4, 204},  {cx - 14, 230}, {cx - 30, 204}, {cx - 52, 228}, {cx - 50, 180},
            {cx - 40, 120}, {cx - 28, 86}};
  }
  const QPainterPath rp = ghost ? smooth(robe) : poly(robe);
  c.solid(rp, -0.05, true, 0.6);
  const QPainterPath front = poly({{cx - 12, 120}, {cx + 12, 120}, {cx + 22, 228}, {cx - 22, 228}});
  part(p, front, Palette{toned(pal.accent, -0.2), toned(pal.accent, -0.5), toned(pal.accent, -0.8), pal.accent,
                         pal.trim, pal.ink},
       ghost ? -0.3 : 0, c.upg(), 0.3);
  std::vector<QLineF> folds;
  // There are 4 + t / 2 folds and one gap fewer, so the last always lands on cx + 44. At tier 4
  // that is six folds 17.6 apart. The upper ends are drawn in to 70 percent of that distance,
  // which makes the cloth flare.
  for (int i = 0; i < 4 + t / 2; ++i) {
    const double x = cx - 44 + i * (88.0 / (3 + t / 2));
    folds.emplace_back(x * 0.7 + cx * 0.3, 130, x, 226);
  }
  seams(p, rp, folds, with_alpha(pal.ink, 0.35), 1.2);
  // Runes down the front panel
  for (int i = 0; i < 2 + t / 2; ++i) c.light({cx, 140.0 + i * 20}, 1.8);
  // Sleeves and hands
  for (int side = -1; side <= 1; side += 2) {
    c.solid(limb({cx + side * 30, 92}, {cx + side * 44, 150}, 20, 26), 0.0, true);
    c.solid(ellipse({cx + side * 44, 160}, 7, 7), -0.3);
  }
  // Mantle and hood
  c.solid(smooth(mirrored({{cx, 70}, {cx + 30, 80}, {cx + 40, 102}, {cx + 16, 112}, {cx, 116}}, cx)), 0.15, true);
  const QPainterPath hood = smooth({{cx, 26}, {cx + 22, 44}, {cx + 22, 76}, {cx + 10, 86}, {cx - 10, 86}, {cx - 22, 76},
                                    {cx - 22, 44}});
  c.solid(hood, 0.05, true);
  c.solid(smooth({{cx, 44}, {cx + 13, 54}, {cx + 12, 74}, {cx - 12, 74}, {cx - 13, 54}}), -0.9, false, 0);
  c.light({cx - 5, 60}, 2.3);
  c.light({cx + 5, 60}, 2.3);
  // The rings come last and are whole ellipses, so they pass in front of the robe all the way
  // round. FR has one; any upgraded unit has two, the second 26 lower and a little narrower.
  if (f == "FR" || c.upg()) {  // floating data rings
    p.save();
    p.setBrush(Qt::NoBrush);
    for (int i = 0; i < (c.upg() ? 2 : 1); ++i) {
      p.setPen(QPen(with_alpha(pal.accent, 0.6), 1.6));
      p.drawEllipse(QPointF(cx, 150 + i * 26), 62 - i * 4, 9);
    }
    p.restore();
  }
  c.core = {cx, 110};
}

// Rotor craft, with one exception: SA of tier 7 gets a winged figure and leaves early. For the
// others the tier picks one of two builds, a small hull with two rotors, or from tier 6 a wide
// carrier with four.
void plan_drone(Ctx& c) {
  QPainter& p = c.p;
  const Palette& pal = c.pal;
  const std::string& f = c.u.fac;
  const int t = c.tier();
  const double cx = kCx;
  c.float_lens = false;
  if (f == "SA" && t == 7) {
    // A floating arbiter: armoured upper body above a ring of light, four panel wings.
    for (int side = -1; side <= 1; side += 2) {
      for (int i = 0; i < 2; ++i) {
        // The wings are painted before the humanoid, whose torso covers their roots 30 from the
        // centre. The second pair sits lower and is shorter.
        QPainterPath w = poly({{cx + side * 30, 92.0 + i * 24}, {cx + side * (104 - i * 14), 46.0 + i * 44},
                               {cx + side * (96 - i * 16), 64.0 + i * 50}, {cx + side * 34, 114.0 + i * 24}});
        c.solid(w, 0.1 - 0.2 * i, true);
        c.line_light({cx + side * 40, 98.0 + i * 24}, {cx + side * (92 - i * 14), 58.0 + i * 46}, 1.4);
      }
    }
    Humanoid h;
    h.bulk = 1.05;
    h.legs = false;
    h.halo = true;
    h.top = 34;
    draw_humanoid(c, h);
    p.save();
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(with_alpha(pal.accent, 0.4), 10));
    p.drawEllipse(QPointF(cx, 204), 46, 11);
    p.setPen(QPen(toned(pal.accent, 0.5), 2.5));
    p.drawEllipse(QPointF(cx, 204), 46, 11);
    p.restore();
    // Set after draw_humanoid(), which has just put the core at y = 105.
    c.core = {cx, 120};
    return;
  }
  const double body_y = 148;
  const double w = t >= 6 ? 92 : 48;
  const double hgt = t >= 6 ? 46 : 36;
  // Rotor arms and discs, behind the hull
  const int rotors = t >= 6 ? 4 : 2;
  for (int i = 0; i < rotors; ++i) {
    const double side = (i % 2 == 0) ? -1 : 1;
    // The first two rotors are the wide pair, the next two stand 30 further in and 34 lower. The
    // carrier's tips lie 96.6 from the centre, and the discs add 30, so they reach 126.6. That
    // just fits into the half width of 128 at tier 7, where k is 1; a longer arm would be cut off.
    const double reach = (t >= 6 ? 1.05 : 1.55) * w + (i >= 2 ? -30 : 0);
    const double y = body_y - 18 + (i >= 2 ? 34 : 0);
    const QPointF tip(cx + side * reach, y - 10);
    c.solid(limb({cx + side * w * 0.5, body_y}, tip, 9, 7), -0.2);
    c.solid(rrect(QRectF(tip.x() - 8, tip.y() - 4, 16, 12), 4), 0.05, true);
    p.save();
    QRadialGradient disc(tip + QPointF(0, -6), 30);
    disc.setColorAt(0, with_alpha(toned(pal.accent, 0.4), 0.5));
    disc.setColorAt(0.8, with_alpha(pal.accent, 0.18));
    disc.setColorAt(1, with_alpha(pal.accent, 0));
    p.setBrush(disc);
    p.setPen(QPen(with_alpha(toned(pal.accent, 0.4), 0.7), 1.2));
    p.drawEllipse(tip + QPointF(0, -6), 30, 7);
    p.restore();
  }
  // Hull
  QPainterPath hull;
  if (f == "FR") {
    hull = poly({{cx - w * 0.5, body_y - hgt * 0.3}, {cx - w * 0.25, body_y - hgt * 0.6}, {cx + w * 0.25, body_y - hgt * 0.6},
                 {cx + w * 0.5, body_y - hgt * 0.3}, {cx + w * 0.5, body_y + hgt * 0.3}, {cx + w * 0.25, body_y + hgt * 0.6},
                 {cx - w * 0.25, body_y + hgt * 0.6}, {cx - w * 0.5, body_y + hgt * 0.3}});
  } else {
    hull = ellipse({cx, body_y}, w * 0.55, hgt * 0.62);
  }
  c.solid(hull, 0.1, true);
  seams(p, hull, {QLineF(cx - w, body_y, cx + w, body_y), QLineF(cx, body_y - hgt, cx, body_y - hgt * 0.25)},
        with_alpha(pal.ink, 0.45), 1.2);
  if (t >= 6) {  // carrier deck, bays and bridge
    c.solid(rrect(QRectF(cx - w * 0.8, body_y + hgt * 0.25, w * 1.6, 16), 6), -0.2, true);
    for (int i = 0; i < 5; ++i) c.light({cx - w * 0.6 + i * w * 0.3, body_y + hgt * 0.25 + 8}, 2.2);
    c.solid(rrect(QRectF(cx - 18, body_y - hgt * 0.6 - 24, 36, 28), 6), 0.15, true);
    glass(p, rrect(QRectF(cx - 13, body_y - hgt * 0.6 - 18, 26, 9), 3), pal.accent, 0.9);
    c.solid(limb({cx + 12, body_y - hgt * 0.6 - 24}, {cx + 22, body_y - hgt * 0.6 - 44}, 3, 2), -0.1);
    c.light({cx + 22, body_y - hgt * 0.6 - 44}, 2.4);
  }
  // Eye ring of an audit drone / token coin of a frontier drone
  if (f == "SA") {
    p.save();
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(with_alpha(pal.trim, c.upg() ? 0.95 : 0.55), 2.2));
    p.drawEllipse(QPointF(cx, body_y), w * 0.75, hgt * 0.9);
    p.restore();
  }
  c.solid(ellipse({cx, body_y + 2}, 11, 11), -0.6, false, 0.4);
  // Thruster
  p.save();
  // The flame is painted over the hull, not behind it. For the small hull it starts at y = 161
  // while the hull ends near 170, so the hot part overlaps the underside and leaves no gap.
  QRadialGradient jet(QPointF(cx, body_y + hgt * 0.7 + 12), 26);
  jet.setColorAt(0, with_alpha(QColor(255, 255, 255), 0.8));
  jet.setColorAt(0.3, with_alpha(pal.accent, 0.55));
  jet.setColorAt(1, with_alpha(pal.accent, 0));
  p.setBrush(jet);
  p.setPen(Qt::NoPen);
  p.drawEllipse(QPointF(cx, body_y + hgt * 0.7 + 18), 14, 30);
  p.restore();
  // This light sits in the dark socket painted above at the same point, so the two positions
  // belong together.
  c.light({cx, body_y + 2}, 4.2);
  if (c.upg()) {
    c.solid(poly({{cx - 6, body_y - hgt * 0.6}, {cx + 6, body_y - hgt * 0.6}, {cx, body_y - hgt * 0.6 - 18}}), 0.2, true);
  }
  c.core = {cx, body_y};
}

// A slim humanoid with swept fins. A flying unit loses its legs and gets a jet under the tapered
// body instead; a ranged one also gets a lance that ends at the lens.
void plan_fin(Ctx& c) {
  QPainter& p = c.p;
  const Palette& pal = c.pal;
  const double cx = kCx;
  const bool flyer = c.u.flying;
  // Swept fins at the outer sides, behind the body.
  for (int side = -1; side <= 1; side += 2) {
    for (int i = 0; i < (c.upg() ? 3 : 2); ++i) {
      // Each further fin starts 18 lower and is 12 shorter. The first reaches 118 from the centre,
      // close to the image border at 128 once k is 1, so there is little room for longer ones.
      const double y0 = 86 + i * 18;
      QPainterPath fin = poly({{cx + side * 22, y0}, {cx + side * (118 - i * 12), y0 - 30 + i * 20},
                               {cx + side * (100 - i * 14), y0 - 14 + i * 22}, {cx + side * 26, y0 + 22}});
      c.solid(fin, 0.15 - i * 0.15, true);
      c.line_light({cx + side * 30, y0 + 6}, {cx + side * (104 - i * 12), y0 - 22 + i * 20}, 1.3);
    }
  }
  Humanoid h;
  h.bulk = 0.82;
  h.top = 38;
  h.legs = !flyer;
  draw_humanoid(c, h);
  if (flyer) {
    p.save();
    QRadialGradient jet(QPointF(cx, 214), 28);
    jet.setColorAt(0, with_alpha(QColor(255, 255, 255), 0.7));
    jet.setColorAt(0.35, with_alpha(pal.accent, 0.5));
    jet.setColorAt(1, with_alpha(pal.accent, 0));
    p.setBrush(jet);
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(cx, 214), 12, 26);
    p.restore();
  }
  if (c.u.ranged) {  // the lance, levelled to the right
    // The lance runs from a fixed grip to the rig's anchor, taken into design space, so its tip
    // follows the rig data and the lens lands on it.
    const QPointF a(cx + 20, 166), b = c.D(c.u.anchor.x, c.u.anchor.y);
    c.solid(limb(a, b, 9, 5), 0.1, true);
    c.solid(rrect(QRectF(a.x() + 6, a.y() - 9, 24, 14), 4), -0.2, true);
  }
}

void plan_suspension(Ctx& c) {
  QPainter& p = c.p;
  const Palette& pal = c.pal;
  const std::string& f = c.u.fac;
  const int t = c.tier();
  // Cuts the id at its last underscore to get the name shared by the forms of a unit: an id like
  // IN_T1_A gives IN_T1. An id with a single underscore would give just IN, match none of the
  // stems below and be drawn as a rover.
  const std::string stem = c.u.id.substr(0, c.u.id.rfind('_'));
  const double cx = kCx;
  const bool tracks = f == "IN" || t >= 3;
  const double w = f == "IN" ? 96 : 82;
  // Upper module first where it stands behind the chassis.
  const double deck = tracks ? 176 : 182;
  if (stem == "IN_T1") {  // a server rack on treads, with blinking blades
    const QPainterPath rack = rrect(QRectF(cx - 34, 52, 68, deck - 46), 5);
    c.solid(rack, 0.0, true);
    for (int i = 0; i < 7; ++i) {
      const QRectF blade(cx - 28, 60 + i * 16, 56, 12);
      c.solid(rrect(blade, 2), -0.45, false, 0.3);
      // Blades 0, 3 and 6 get the other colour; the rest use the accent.
      c.light({cx - 20, blade.center().y()}, 1.5, i % 3 == 0 ? hexc("7dff9a") : pal.accent);
      c.light({cx - 13, blade.center().y()}, 1.3);
    }
    c.solid(poly({{cx + 30, 90}, {cx + 62, 80}, {cx + 64, 160}, {cx + 32, 170}}), 0.15, true);
  } else if (stem == "IN_T4") {  // a hauler's container
    c.solid(rrect(QRectF(cx - 70, 92, 104, deck - 88), 4), 0.0, true);
    seams(p, rrect(QRectF(cx - 70, 92, 104, deck - 88), 4),
          {QLineF(cx - 50, 92, cx - 50, deck), QLineF(cx - 30, 92, cx - 30, deck), QLineF(cx - 10, 92, cx - 10, deck),
           QLineF(cx + 10, 92, cx + 10, deck)},
          with_alpha(pal.ink, 0.5), 1.6);
    c.solid(poly({{cx + 36, 116}, {cx + 66, 116}, {cx + 84, 146}, {cx + 84, deck}, {cx + 36, deck}}), 0.15, true);
    glass(p, poly({{cx + 42, 122}, {cx + 64, 122}, {cx + 76, 144}, {cx + 42, 144}}), pal.accent, 0.8);
  } else if (stem == "IN_T5") {  // a lens battery on a turret
    c.solid(ellipse({cx - 4, 130}, 40, 30), 0.05, true);
    c.solid(limb({cx + 4, 126}, {cx + 86, 96}, 26, 20), 0.1, true);
    c.solid(ellipse({cx + 88, 95}, 13, 13), -0.4);
    c.light({cx + 88, 95}, 5);
    // The rings follow the barrel: it rises 30 over a length of 82, so a step of 18 to the right
    // needs about 6.5 upward.
    for (int i = 0; i < 3; ++i) c.solid(limb({cx + 20.0 + i * 18, 120.0 - i * 6.5}, {cx + 20.0 + i * 18, 138.0 - i * 6.5}, 3, 3), -0.4);
  } else if (stem == "IN_T7") {  // a fortress of compute towers
    for (int i = -2; i <= 2; ++i) {
      // The towers fall off from the middle: 120, 98 and 76, each 10 taller when upgraded. They
      // all end on the deck. The number of lamps follows the height, 120 / 16 giving seven, the
      // last 106 below the top and so still inside the tower.
      const double hgt = 120 - std::abs(i) * 22 + (c.upg() ? 10 : 0);
      const QRectF tw(cx + i * 34 - 15, deck - hgt, 30, hgt);
      c.solid(rrect(tw, 4), 0.05 - std::abs(i) * 0.08, true);
      for (int j = 0; j < static_cast<int>(hgt / 16); ++j) c.light({tw.center().x(), tw.top() + 10 + j * 16}, 1.6);
    }
    c.solid(ellipse({cx, deck - 70}, 24, 24), -0.3, true);
  } else if (stem == "EM_T3") {  // a cargo mech body with lifting arms
    c.solid(rrect(QRectF(cx - 40, 86, 80, deck - 80), 10), 0.05, true);
    glass(p, rrect(QRectF(cx - 26, 96, 52, 22), 5), pal.accent, 0.8);
    for (int side = -1; side <= 1; side += 2) {
      c.solid(limb({cx + side * 40, 110}, {cx + side * 64, 150}, 16, 12), -0.1, true);
      c.solid(poly({{cx + side * 56, 150}, {cx + side * 80, 150}, {cx + side * 80, 158}, {cx + side * 56, 158}}), -0.3);
    }
    c.solid(rrect(QRectF(cx - 52, 150, 104, 14), 3), -0.35, true);
  } else {  // rovers: a sensor mast and, for the spotter, a lidar dome
    c.solid(limb({cx + 20, deck - 30}, {cx + 20, deck - 70 - t * 8}, 6, 5), -0.2);
    c.solid(ellipse({cx + 20, deck - 74 - t * 8}, 14, 10), 0.1, true);
    glass(p, ellipse({cx + 20, deck - 74 - t * 8}, 9, 5), pal.accent, 0.9);
    if (stem == "EM_T2") {
      c.solid(ellipse({cx - 16, deck - 46}, 22, 16), 0.1, true);
      p.save();
      p.setPen(QPen(with_alpha(pal.accent, 0.8), 1.4));
      p.setBrush(Qt::NoBrush);
      // Qt counts arc angles in sixteenths of a degree, anticlockwise from the right, hence the
      // factor 16. Both arcs share the centre cx - 16, deck - 46, which is the middle of the dome.
      p.drawArc(QRectF(cx - 60, deck - 90, 88, 88), 20 * 16, 60 * 16);
      p.drawArc(QRectF(cx - 74, deck - 104, 116, 116), 25 * 16, 50 * 16);
      p.restore();
    }
  }
  // Chassis
  const QPainterPath chassis = poly({{cx - w * 0.62, deck - 24}, {cx + w * 0.5, deck - 24}, {cx + w * 0.68, deck - 6},
                                     {cx + w * 0.62, deck + 10}, {cx - w * 0.66, deck + 10}});
  c.solid(chassis, 0.05, true);
  if (f == "EM") {
    std::vector<QLineF> stripes;
    for (int i = -8; i <= 8; ++i) stripes.emplace_back(cx + i * 10 - 8, deck + 10, cx + i * 10 + 8, deck - 24);
    seams(p, rrect(QRectF(cx - w * 0.6, deck - 4, w * 1.2, 10), 2), stripes, with_alpha(hexc("f4c23a"), 0.9), 4);
  }
  for (int i = 0; i < 3 + t / 2; ++i) c.light({cx - w * 0.5 + i * (w / (2.0 + t / 2.0)), deck - 14}, 1.7);
  // Running gear
  if (tracks) {
    // The corner radius is half the height, so the ends are half circles. With the deck at 176 the
    // track is 50 high, has a radius of 25 and ends exactly on kFoot.
    const QPainterPath track = rrect(QRectF(cx - w * 0.72, deck + 6, w * 1.44, kFoot - deck - 6), (kFoot - deck - 6) / 2);
    c.solid(track, -0.45, false, 0.3);
    const int wheels = 4 + t / 2;
    for (int i = 0; i < wheels; ++i) {
      // wheels is at least 4, so the divisor is never zero, and the first and last wheel always
      // stand 0.6 * w from the centre.
      const double x = cx - w * 0.6 + i * (w * 1.2 / (wheels - 1));
      c.solid(ellipse({x, (deck + kFoot) / 2 + 3}, 9, 9), 0.0, true);
      c.solid(ellipse({x, (deck + kFoot) / 2 + 3}, 3.5, 3.5), -0.6, false, 0);
    }
    std::vector<QLineF> treads;
    for (int i = 0; i < 30; ++i) treads.emplace_back(cx - w + i * 7, kFoot - 6, cx - w + i * 7, kFoot);
    seams(p, track, treads, with_alpha(pal.ink, 0.6), 2);
  } else {
    for (int side = -1; side <= 1; side += 2) {
      // The hub is one tyre radius, 21, above kFoot, so the wheel touches the ground. Changing one
      // of the two numbers means changing the other.
      const QPointF hub(cx + side * w * 0.46, kFoot - 21);
      c.solid(limb({cx + side * w * 0.2, deck}, hub, 7, 6), -0.3);
      c.solid(ellipse(hub, 21, 21), -0.55, false, 0.4);
      c.solid(ellipse(hub, 11, 11), 0.1, true);
      c.light(hub, 2.0);
    }
  }
  c.core = {cx, deck - 20};
}

// A six-legged walker. Legs are painted first, so the shell covers the hips; after that come the
// shell with its markings, then the head in front. The stem chooses the outline and the pattern of
// the shell.
void plan_beetle(Ctx& c) {
  QPainter& p = c.p;
  const Palette& pal = c.pal;
  const std::string& f = c.u.fac;
  const int t = c.tier();
  const std::string stem = c.u.id.substr(0, c.u.id.rfind('_'));
  const double cx = kCx;
  const double w = 62 + t * 3;
  const double by = 138;
  // Six legs, spread outward below the body.
  for (int i = 0; i < 3; ++i) {
    for (int side = -1; side <= 1; side += 2) {
      const QPointF hip(cx + side * (w * 0.45 - i * 6), by + 14 + i * 8);
      const QPointF knee(cx + side * (w * 0.95 + 10 - i * 10), by - 8 + i * 22);
      // The middle pair stands 4 higher than the other two, so the six feet do not lie on one
      // line.
      const QPointF foot(cx + side * (w * 1.05 + 6 - i * 22), kFoot - (i == 1 ? 4 : 0));
      c.solid(limb(hip, knee, 9, 7), -0.3 + i * 0.05);
      c.solid(limb(knee, foot, 7, 3), -0.15 + i * 0.05, true);
      c.solid(ellipse(knee, 4.5, 4.5), 0.1);
    }
  }
  if (stem == "EM_T5") {  // a walking world-model: a globe hologram above the platform
    // The globe is built around the anchor, and the arm below it leads there from the platform.
    // This case switches to a floating lens, so paint_unit() draws no strut of its own; the other
    // beetles keep the mounted one.
    const QPointF g = c.D(c.u.anchor.x, c.u.anchor.y);
    c.solid(limb({cx, by - 20}, {g.x(), g.y() + 24}, 12, 8), -0.2, true);
    p.save();
    QRadialGradient glow(g, 34);
    glow.setColorAt(0, with_alpha(pal.accent, 0.55));
    glow.setColorAt(1, with_alpha(pal.accent, 0.05));
    p.setBrush(glow);
    p.setPen(QPen(with_alpha(toned(pal.accent, 0.4), 0.9), 1.4));
    p.drawEllipse(g, 26, 26);
    p.setBrush(Qt::NoBrush);
    // Meridians seen from the side are ellipses of full height with a shrinking width. Opposite
    // values of i give the same ellipse, so three outlines appear, with half widths of 26, 22.2
    // and 11.8.
    for (int i = -2; i <= 2; ++i) p.drawEllipse(g, 26.0 * std::cos(i * 0.55), 26);
    // The parallels shorten away from the equator and stay inside the globe: 20 off the centre the
    // half length is 14, while the circle is 16.6 wide there.
    for (int i = -2; i <= 2; ++i) p.drawLine(QPointF(g.x() - 26 * std::cos(i * 0.5), g.y() + i * 10), QPointF(g.x() + 26 * std::cos(i * 0.5), g.y() + i * 10));
    p.restore();
    c.float_lens = true;
  }
  // Carapace
  QPainterPath shell;
  if (stem == "OP_T4") {
    shell = smooth({{cx, by - 58}, {cx + w * 0.8, by - 30}, {cx + w, by + 10}, {cx + w * 0.7, by + 42}, {cx, by + 50},
                    {cx - w * 0.7, by + 42}, {cx - w, by + 10}, {cx - w * 0.8, by - 30}});
  } else if (stem == "IN_T2") {
    shell = ellipse({cx, by}, w * 0.9, w * 0.62);
  } else {
    shell = smooth({{cx, by - 48}, {cx + w * 0.78, by - 30}, {cx + w * 0.92, by + 8}, {cx + w * 0.6, by + 36},
                    {cx, by + 44}, {cx - w * 0.6, by + 36}, {cx - w * 0.92, by + 8}, {cx - w * 0.78, by - 30}});
  }
  c.solid(shell, 0.05, true);
  std::vector<QLineF> lines;
  if (stem == "OP_T4") {  // hive cells
    for (int r = -3; r <= 3; ++r)
      for (int q = -4; q <= 4; ++q) {
        // Hexagon centres lie 15 apart in a row, the rows 13 apart, which is close to 15 * 0.866,
        // and every odd row is shifted by half a step. For a negative odd row r % 2 is -1, which
        // still counts as true. The cells have radius 8, so a narrow gap stays between them.
        const QPointF hc(cx + q * 15 + (r % 2 ? 7.5 : 0), by + r * 13);
        for (int e = 0; e < 6; ++e) {
          const double a0 = M_PI / 3 * e + M_PI / 6, a1 = a0 + M_PI / 3;
          lines.emplace_back(hc + QPointF(std::cos(a0), std::sin(a0)) * 8, hc + QPointF(std::cos(a1), std::sin(a1)) * 8);
        }
        // Lights one cell in five, moved along from row to row. The smallest sum of q and r * 3 is
        // -13, and adding 40 keeps the left side of % positive without changing which cells match.
        if ((q + r * 3 + 40) % 5 == 0) c.light(hc, 1.8);
      }
  } else if (stem == "IN_T2") {  // the wafer's die grid
    for (int i = -6; i <= 6; ++i) {
      lines.emplace_back(cx + i * 9, by - 60, cx + i * 9, by + 60);
      lines.emplace_back(cx - 80, by + i * 9, cx + 80, by + i * 9);
    }
  } else {
    lines.emplace_back(cx, by - 48, cx, by + 44);
    for (int i = 0; i < t; ++i) lines.emplace_back(cx - w, by - 20 + i * 12, cx + w, by - 26 + i * 12);
  }
  seams(p, shell, lines, with_alpha(f == "IN" ? pal.light : pal.ink, 0.45), 1.1);
  if (f == "OP" && stem != "OP_T4") {  // a fork glyph of light on the back
    c.line_light({cx, by + 26}, {cx, by - 4}, 2);
    c.line_light({cx, by - 4}, {cx - 16, by - 26}, 2);
    c.line_light({cx, by - 4}, {cx + 16, by - 26}, 2);
  }
  if (f == "NEU") {
    for (int i = 0; i < 5; ++i) c.p.fillRect(QRectF(cx - w + c.rng.range(0, w), by - 30 + i * 14, c.rng.range(16, 40), 2.5), with_alpha(pal.accent, 0.7));
  }
  // Head with mandibles in front
  const double hy = by + 40;
  for (int side = -1; side <= 1; side += 2) {
    // The jaws are painted before the head, which covers their roots.
    QPainterPath jaw = poly({{cx + side * 8, hy + 6}, {cx + side * 26, hy + 18}, {cx + side * 14, hy + 34}, {cx + side * 18, hy + 20}});
    c.solid(jaw, 0.0, true);
  }
  const QPainterPath head = smooth({{cx, hy - 16}, {cx + 24, hy - 6}, {cx + 20, hy + 18}, {cx, hy + 24}, {cx - 20, hy + 18},
                                    {cx - 24, hy - 6}});
  c.solid(head, 0.1, true);
  c.light({cx - 9, hy + 2}, 2.6);
  c.light({cx + 9, hy + 2}, 2.6);
  if (stem == "OP_T3") {  // raised scythe arms of the stalker
    for (int side = -1; side <= 1; side += 2) {
      c.solid(limb({cx + side * 26, by - 10}, {cx + side * 50, by - 70}, 10, 7), 0.05, true);
      glass(p, poly({{cx + side * 50, by - 70}, {cx + side * 30, by - 92}, {cx + side * 40, by - 60}}), pal.accent, 0.8);
    }
  }
  if (c.upg() || t >= 4) {  // antennae
    for (int side = -1; side <= 1; side += 2) {
      c.solid(limb({cx + side * 10, hy - 12}, {cx + side * 30, hy - 96 + t * 4}, 3, 1.5), 0.0);
      c.light({cx + side * 30, hy - 96 + t * 4}, 2.0);
    }
  }
  c.core = {cx, by};
}

// Vanes come first for every unit of this kind, and then a body goes over their roots. Three stems
// have a body of their own and return early; the rest fall through to a small humanoid.
void plan_fan(Ctx& c) {
  QPainter& p = c.p;
  const Palette& pal = c.pal;
  const std::string& f = c.u.fac;
  const int t = c.tier();
  const std::string stem = c.u.id.substr(0, c.u.id.rfind('_'));
  const double cx = kCx;
  const QPointF pivot(cx, 112);
  const int blades = 3 + t / 2 + (c.upg() ? 1 : 0);
  c.float_lens = true;
  // Fanned vanes on both sides of the upper body.
  for (int side = -1; side <= 1; side += 2) {
    for (int i = 0; i < blades; ++i) {
      // The factor runs from -0.15 to 0.80 of a right angle, so the lowest vane points 13.5
      // degrees below level and the highest 72 degrees above it. The vanes in between share that
      // range evenly, whatever their number.
      const double a = (-0.15 + 0.95 * i / std::max(1, blades - 1)) * M_PI / 2;  // from level to upright
      const double len = 74 + t * 4 - i * 3;
      // The image's y axis points down, so the sine is negated to raise the vane. side mirrors
      // only the x part. nrm is at right angles to dir and gives the vane its width.
      const QPointF dir(side * std::cos(a), -std::sin(a));
      const QPointF nrm(-dir.y(), dir.x());
      const QPointF base = pivot + QPointF(side * 16, 0);
      const QPointF tip = base + dir * len;
      QPainterPath vane = poly({base + nrm * 5, tip + nrm * 9, tip + dir * 10, tip - nrm * 9, base - nrm * 5});
      if (f == "SA" || f == "OP") {
        c.solid(vane, 0.1 - 0.08 * i, true);
        c.line_light(base + dir * 14, tip, 1.2);
      } else {
        glass(p, vane, pal.accent, 0.45);
        c.solid(limb(base, tip, 3, 1.5), -0.3);
      }
    }
  }
  if (stem == "NEU_T7") {  // the leviathan: a vast maw rising from the deep
    const QPainterPath body = smooth({{cx, 40}, {cx + 60, 60}, {cx + 84, 120}, {cx + 70, 196}, {cx + 30, 230},
                                      {cx - 30, 230}, {cx - 70, 196}, {cx - 84, 120}, {cx - 60, 60}});
    c.solid(body, -0.05, false, 0.6);
    seams(p, body, {QLineF(cx - 90, 150, cx + 90, 130), QLineF(cx - 90, 176, cx + 90, 160), QLineF(cx - 90, 202, cx + 90, 190)},
          with_alpha(pal.accent, 0.4), 1.6);
    const QPainterPath maw = smooth({{cx - 40, 92}, {cx + 40, 92}, {cx + 30, 128}, {cx, 140}, {cx - 30, 128}});
    c.solid(maw, -0.85, false, 0);
    for (int i = 0; i < 8; ++i) {
      // Eight teeth 9.7 apart span from cx - 34 to cx + 33.9, which keeps the row centred in the
      // maw.
      const double x = cx - 34 + i * 9.7;
      c.solid(poly({{x - 4, 94}, {x + 4, 94}, {x, 108}}), 0.5);
    }
    c.light({cx, 118}, 6);
    c.light({cx - 30, 72}, 3.4);
    c.light({cx + 30, 72}, 3.4);
    c.core = {cx, 120};
    return;
  }
  if (stem == "OP_T5") {  // a distiller: a flask of glowing spirit
    const QPainterPath flask = smooth({{cx - 8, 60}, {cx + 8, 60}, {cx + 10, 92}, {cx + 38, 128}, {cx + 34, 176},
                                       {cx, 190}, {cx - 34, 176}, {cx - 38, 128}, {cx - 10, 92}});
    c.solid(flask, 0.1, true, 1.4);
    glass(p, smooth({{cx - 30, 136}, {cx + 30, 136}, {cx + 28, 172}, {cx, 184}, {cx - 28, 172}}), pal.accent, 0.85);
    c.solid(rrect(QRectF(cx - 12, 48, 24, 14), 4), -0.2, true);
    for (int i = 0; i < 4; ++i) c.light({cx - 14.0 + i * 9, 168.0 - (i % 2) * 14}, 2);
    c.core = {cx, 130};
    return;
  }
  if (stem == "NEU_T6") {  // the wraith: a tattered hood over a void
    const QPainterPath body = smooth({{cx, 34}, {cx + 30, 60}, {cx + 36, 120}, {cx + 30, 200}, {cx + 12, 170},
                                      {cx, 214}, {cx - 12, 170}, {cx - 30, 200}, {cx - 36, 120}, {cx - 30, 60}});
    c.solid(body, -0.1, false, 0.5);
    c.solid(smooth({{cx, 56}, {cx + 16, 70}, {cx + 14, 92}, {cx - 14, 92}, {cx - 16, 70}}), -0.9, false, 0);
    c.light({cx - 6, 76}, 2.6);
    c.light({cx + 6, 76}, 2.6);
    c.core = {cx, 110};
    return;
  }
  Humanoid h;
  h.bulk = stem == "SA_T3" ? 0.95 : 0.8;
  h.top = 40;
  h.cape = stem == "SA_T3";
  draw_humanoid(c, h);
  if (stem == "OP_T2") {  // mirror shards orbiting the weaver's hands
    for (int i = 0; i < 5; ++i) {
      const QPointF s(cx - 50 + i * 25, 186 - (i % 2) * 10);
      glass(p, poly({s + QPointF(0, -9), s + QPointF(6, 0), s + QPointF(0, 9), s + QPointF(-6, 0)}), pal.accent, 0.9);
    }
  }
}

void plan_coil(Ctx& c) {
  const Palette& pal = c.pal;
  const double cx = kCx;
  // A segmented worm rising from its coil towards the head at the anchor.
  const QPointF head = c.D(c.u.anchor.x, c.u.anchor.y) + QPointF(-6, 10);
  std::vector<QPointF> spine;
  for (int i = 0; i <= 40; ++i) {
    const double t = i / 40.0;
    // The first 18 of the 41 points make one full turn around a flat ellipse, starting at its
    // front edge. The other 23 rise from the coil to the head.
    if (t < 0.45) {  // the coil on the ground
      const double a = M_PI * 0.5 + t / 0.45 * M_PI * 2.0;
      spine.emplace_back(cx + std::cos(a) * 58, 200 + std::sin(a) * 18);
    } else {
      const double s = (t - 0.45) / 0.55;
      const QPointF from(cx - 10, 186);
      const QPointF mid(cx - 60, 110);
      // A quadratic curve: the weights of from, mid and head add up to 1 for any s. At s = 0.5
      // they are 0.25, 0.5 and 0.25, so mid only pulls the neck to the left, and at s = 1 the
      // point is exactly the head.
      spine.push_back(from * (1 - s) * (1 - s) + mid * 2 * s * (1 - s) + head * s * s);
    }
  }
  for (size_t i = 0; i < spine.size(); ++i) {
    const double t = static_cast<double>(i) / (spine.size() - 1);
    // Segments shrink from 20 at the tail to 14 at the head. They are painted in spine order, so
    // each overlaps the one before and the head, painted after the loop, covers the last.
    const double r = 20 - 6 * t;
    c.solid(ellipse(spine[i], r, r * 0.9), -0.15 + 0.25 * t, (i % 4) == 0, 0.6);
    if (i % 3 == 0) c.light(spine[i] + QPointF(0, -r * 0.4), 1.4);
  }
  c.solid(smooth({head + QPointF(-22, -4), head + QPointF(0, -26), head + QPointF(24, -6), head + QPointF(16, 20),
                  head + QPointF(-16, 18)}),
          0.05, true);
  c.solid(smooth({head + QPointF(-10, 2), head + QPointF(10, 0), head + QPointF(8, 14), head + QPointF(-8, 14)}), -0.9,
          false, 0);
  c.core = head;
  (void)pal;
}

void plan_wings(Ctx& c) {
  QPainter& p = c.p;
  const Palette& pal = c.pal;
  const bool phoenix = c.u.fac == "OP";
  const double cx = kCx;
  // Wing roots and reach follow the idle rig (texture space: roots at 0.46 / 0.62, 0.52).
  const QPointF rootL = c.D(0.46, 0.5), rootR = c.D(0.62, 0.5);
  for (int side = -1; side <= 1; side += 2) {
    const QPointF root = side < 0 ? rootL : rootR;
    const double sx = side;
    const int feathers = c.upg() ? 7 : 6;
    // Counting down paints the drooping feathers first and leaves the raised one on top.
    for (int i = feathers - 1; i >= 0; --i) {
      // The angle is in radians: 0.95 is about 54 degrees up, and the seventh feather of an
      // upgraded unit reaches -0.25, about 14 degrees below level. Length falls from 108 to 66
      // over the same range. The widest tip on the right comes to about x = 248, so only a few
      // pixels are left before the border.
      const double a = (0.95 - i * 0.2);  // from raised to drooping
      const double len = 108 - i * 7;
      const QPointF dir(sx * std::cos(a), -std::sin(a));
      const QPointF nrm(-dir.y(), dir.x());
      const QPointF tip = root + dir * len;
      QPainterPath fe = poly({root + nrm * 6, tip + nrm * 7 + dir * -10, tip + dir * 8, tip - nrm * 5, root - nrm * 6});
      if (phoenix) {
        // The bird has its own fire colours and takes only accent, trim and ink from the faction,
        // so it goes past solid() and passes the upgrade flag directly.
        part(p, fe, Palette{hexc("fff1a8"), hexc("ff8a3d"), hexc("9c1f2a"), pal.accent, pal.trim, pal.ink}, 0,
             c.upg(), 0.6);
        glass(p, fe, pal.accent, 0.25);
      } else {
        c.solid(fe, 0.15 - i * 0.06, true);
        c.line_light(root + dir * 16, tip, 1.1);
      }
    }
    c.solid(ellipse(root, 10, 10), 0.1, true);
  }
  if (phoenix) {
    // Tail plumes and a bird's body with a crest.
    for (int i = -2; i <= 2; ++i) {
      QPainterPath tail = poly({{cx + 4 + i * 4, 150}, {cx + 12 + i * 6, 150}, {cx + 8 + i * 22, 228}, {cx + i * 18, 222}});
      part(p, tail, Palette{hexc("ffe08a"), hexc("ff6a3d"), hexc("7a1428"), pal.accent, pal.trim, pal.ink}, 0, c.upg(), 0.5);
    }
    const QPainterPath body = smooth({{cx + 8, 86}, {cx + 30, 104}, {cx + 32, 140}, {cx + 14, 168}, {cx - 4, 166},
                                      {cx - 14, 136}, {cx - 10, 104}});
    c.solid(body, 0.1, true);
    const QPainterPath head = smooth({{cx + 8, 58}, {cx + 26, 66}, {cx + 40, 80}, {cx + 24, 84}, {cx + 14, 96}, {cx - 2, 82}});
    c.solid(head, 0.15, true);
    for (int i = 0; i < 3; ++i) {
      part(p, poly({{cx + 4.0 - i * 4, 66}, {cx + 10.0 - i * 4, 62}, {cx - 8.0 - i * 9, 30.0 + i * 6}}),
           Palette{hexc("fff1a8"), hexc("ff8a3d"), hexc("9c1f2a"), pal.accent, pal.trim, pal.ink}, 0, c.upg(), 0.5);
    }
    c.light({cx + 22, 74}, 2.6);
    c.core = {cx + 8, 120};
    return;
  }
  Humanoid h;
  h.bulk = 0.9;
  h.top = 30;
  h.halo = true;
  h.blade = true;
  draw_humanoid(c, h);
}

void plan_legs(Ctx& c) {
  QPainter& p = c.p;
  const Palette& pal = c.pal;
  // A four-legged hound facing right; the hips sit at the rig's leg joints (0.24 and 0.62, 0.42).
  const QPointF rear = c.D(0.24, 0.42), front = c.D(0.62, 0.42);
  // Draws one leg down from the hip. fore picks the way the knee bends: 10 forward for a front
  // leg, 12 back for a hind leg. dx shifts knee, ankle and toe but not the hip. The toe always
  // ends on kFoot and points right, the way the hound faces.
  auto leg = [&](QPointF hip, double dx, double tone, bool fore) {
    const QPointF knee = hip + QPointF(fore ? 10 + dx : -12 + dx, 46);
    const QPointF ankle = QPointF(hip.x() + (fore ? 2 : 6) + dx, kFoot - 30);
    const QPointF toe = QPointF(ankle.x() + 12, kFoot);
    c.solid(limb(hip, knee, 20, 14), tone);
    c.solid(limb(knee, ankle, 12, 9), tone + 0.05, true);
    c.solid(limb(ankle, toe, 9, 7), tone - 0.1);
    c.solid(ellipse(knee, 7, 7), tone + 0.2, true);
  };
  // The far pair is painted before the body, shifted by (8, -4) and with a lower tone than the
  // near pair, which is painted last. This order gives the figure its depth.
  leg(rear + QPointF(8, -4), 6, -0.45, false);
  leg(front + QPointF(8, -4), 6, -0.45, true);
  // Body
  const QPainterPath body = smooth({{rear.x() - 22, rear.y() - 30}, {front.x() + 10, rear.y() - 40}, {front.x() + 30, front.y() - 20},
                                    {front.x() + 20, front.y() + 12}, {rear.x() + 10, rear.y() + 16}, {rear.x() - 30, rear.y() + 6}});
  c.solid(body, 0.05, true);
  seams(p, body, {QLineF(rear.x() + 20, rear.y() - 60, rear.x() + 30, rear.y() + 30), QLineF(front.x() - 20, rear.y() - 60, front.x() - 14, rear.y() + 30)},
        with_alpha(pal.ink, 0.5), 1.3);
  std::vector<QLineF> stripes;
  for (int i = 0; i < 12; ++i) stripes.emplace_back(rear.x() + i * 12, rear.y() + 16, rear.x() + i * 12 + 14, rear.y() - 2);
  seams(p, body, stripes, with_alpha(hexc("f4c23a"), 0.85), 3.5);
  for (int i = 0; i < 4; ++i) c.light({rear.x() + 26.0 + i * 18, rear.y() - 24}, 1.8);
  // Tail antenna
  c.solid(limb({rear.x() - 24, rear.y() - 20}, {rear.x() - 44, rear.y() - 58}, 5, 3), -0.1);
  c.light({rear.x() - 44, rear.y() - 58}, 2.4);
  // Head: a sensor block whose lens is the anchor
  const QPointF eye = c.D(c.u.anchor.x, c.u.anchor.y);
  c.solid(limb({front.x() + 8, front.y() - 20}, eye + QPointF(-16, 6), 20, 16), 0.0);
  c.solid(smooth({eye + QPointF(-28, -16), eye + QPointF(10, -20), eye + QPointF(30, -2), eye + QPointF(22, 16),
                  eye + QPointF(-20, 18)}),
          0.12, true);
  c.line_light(eye + QPointF(-14, 9), eye + QPointF(18, 6), 1.6);
  if (c.upg()) {  // a spine of fins for the backflip model
    for (int i = 0; i < 4; ++i) {
      c.solid(poly({{rear.x() + 10.0 + i * 24, rear.y() - 34}, {rear.x() + 22.0 + i * 24, rear.y() - 36}, {rear.x() + 12.0 + i * 24, rear.y() - 54}}), 0.2, true);
    }
  }
  // Near legs in front
  leg(rear, 0, -0.05, false);
  leg(front, 0, -0.05, true);
  c.core = (rear + front) * 0.5;
}

// Builds the picture in layers: the plan paints into layer, body adds the strut, the lens mount
// and the shading, and out receives shadow, glow, outline, body and lights in that order. Only the
// plan works in design space; from p.end() onward everything is in image pixels, and design points
// must pass through c.T.
void paint_unit(const UnitSpec& u, QImage& out) {
  // Tier 1 is drawn at 0.70 of full size and tier 7 at 1.00. The next line exempts the two kinds
  // whose wings and legs are laid out at full size.
  double k = 0.7 + 0.05 * (u.tier - 1);
  if (u.kind == RigKind::LEGS || u.kind == RigKind::WINGS) k = 1.0;
  QImage layer = blank(kSize, kSize);
  QPainter p(&layer);
  p.setRenderHint(QPainter::Antialiasing);
  Ctx c(p, u, k);
  p.setTransform(c.T);
  // There is no default case: a new rig kind without an entry here would leave the layer empty.
  switch (u.kind) {
    case RigKind::WINGS: plan_wings(c); break;
    case RigKind::LEGS: plan_legs(c); break;
    case RigKind::DRONE: plan_drone(c); break;
    case RigKind::ARMOR: plan_armor(c); break;
    case RigKind::SUSPENSION: plan_suspension(c); break;
    case RigKind::ROBE: plan_robe(c); break;
    case RigKind::FIN: plan_fin(c); break;
    case RigKind::COIL: plan_coil(c); break;
    case RigKind::FAN: plan_fan(c); break;
    case RigKind::BEETLE: plan_beetle(c); break;
  }
  // The painter has to be finished before the pixels of the layer are read below.
  p.end();

  // The lens on the rig's light anchor; a strut (behind the body) reaches it when it lies off the body.
  const QPointF lens(u.anchor.x * kSize, u.anchor.y * kSize);
  int covered = 0;
  for (int dy = -2; dy <= 2; ++dy)
    for (int dx = -2; dx <= 2; ++dx) {
      // The clamp keeps the sample inside the image when the anchor is on the border; the edge
      // pixels are then counted more than once.
      const int x = std::clamp(static_cast<int>(lens.x()) + dx, 0, kSize - 1);
      const int y = std::clamp(static_cast<int>(lens.y()) + dy, 0, kSize - 1);
      if (qAlpha(layer.pixel(x, y)) > 160) ++covered;
    }
  // 13 of 25 samples is the smallest majority, so the lens counts as on the body when most of the
  // 5 by 5 patch around it is nearly opaque.
  const bool on_body = covered >= 13;
  QImage body = blank(kSize, kSize);
  {
    QPainter b(&body);
    b.setRenderHint(QPainter::Antialiasing);
    // The strut goes in before the layer, so the body hides its inner end. It is drawn twice, and
    // the narrower second line leaves a dark edge of 1.5 * k on each side.
    if (!on_body && !c.float_lens) {
      const QPointF core = c.T.map(c.core);
      b.setPen(QPen(c.pal.ink, 6.5 * k, Qt::SolidLine, Qt::RoundCap));
      b.drawLine(lens, core);
      b.setPen(QPen(c.pal.mid, 3.5 * k, Qt::SolidLine, Qt::RoundCap));
      b.drawLine(lens, core);
    }
    b.drawImage(0, 0, layer);
    // A floating lens gets a mount only where it happens to lie on the body. Off the body it is
    // just the light painted at the very end.
    if (!c.float_lens || on_body) {
      b.setPen(QPen(c.pal.ink, 1.2));
      b.setBrush(toned(c.pal.dark, -0.3));
      b.drawEllipse(lens, 6.5 * std::max(k, 0.7), 6.5 * std::max(k, 0.7));
      if (u.upg) {
        b.setBrush(Qt::NoBrush);
        b.setPen(QPen(c.pal.trim, 1.6));
        b.drawEllipse(lens, 8 * std::max(k, 0.7), 8 * std::max(k, 0.7));
      }
    }
  }

  // Grounding shade towards the feet and a rim of the faction's light on the right-hand edges.
  {
    QPainter b(&body);
    // SourceAtop paints only where the body already has pixels and leaves its alpha alone, so
    // neither the shade nor the rim can spill over the silhouette.
    b.setCompositionMode(QPainter::CompositionMode_SourceAtop);
    QLinearGradient ground(0, kFoot - 150 * k, 0, kFoot);
    ground.setColorAt(0, QColor(0, 0, 0, 0));
    ground.setColorAt(1, QColor(0, 0, 0, 95));
    b.fillRect(QRectF(0, 0, kSize, kSize), ground);
    QImage rim = tinted_silhouette(body, toned(c.pal.accent, 0.25));
    {
      QPainter r(&rim);
      // Takes away from the silhouette a copy of the body shifted 2.2 left and 1.2 down. What
      // remains is a thin sliver along the right and upper edges.
      r.setCompositionMode(QPainter::CompositionMode_DestinationOut);
      r.drawImage(QPointF(-2.2, 1.2), body);
    }
    b.setOpacity(0.55);
    b.drawImage(0, 0, rim);
  }

  out = blank(kSize, kSize);
  QPainter o(&out);
  o.setRenderHint(QPainter::Antialiasing);
  // Contact shadow
  {
    QRadialGradient g(QPointF(kCx, kFoot), 1);
    const double rx = 36 + 9 * u.tier;
    QTransform st;
    st.translate(kCx, kFoot);
    st.scale(rx, 9);
    o.save();
    // A unit circle is stretched to rx by 9, so the gradient fades as an ellipse along with the
    // shape. The width goes by tier, from 45 at tier 1 to 99 at tier 7, and not by k.
    o.setTransform(st);
    QRadialGradient sh(QPointF(0, 0), 1);
    sh.setColorAt(0, QColor(0, 0, 0, 120));
    sh.setColorAt(1, QColor(0, 0, 0, 0));
    o.setPen(Qt::NoPen);
    o.setBrush(sh);
    o.drawEllipse(QPointF(0, 0), 1, 1);
    o.restore();
  }
  // Plain units glow from tier 6 on, at about half strength. Upgraded ones glow at any tier and
  // get a second, wider layer.
  if (u.upg || u.tier >= 6) {
    const QImage glow = soft(tinted_silhouette(body, c.pal.accent), 5);
    o.setOpacity(u.upg ? 0.95 : 0.5);
    o.drawImage(0, 0, glow);
    if (u.upg) o.drawImage(0, 0, soft(tinted_silhouette(body, toned(c.pal.accent, 0.3)), 10));
    // Without this reset the outline and the body would be painted at the opacity of the glow.
    o.setOpacity(1);
  }
  // The outline goes under the body, which then covers all but its outer edge.
  outline(o, body, with_alpha(c.pal.ink, 0.92), 2.2);
  o.drawImage(0, 0, body);
  // Lights over everything, in image space.
  for (const auto& l : c.lights) emissive(o, c.T.map(l.at), std::max(1.1, l.r * k), l.c, 1.0);
  emissive(o, lens, 3.6 * std::max(k, 0.75), c.pal.accent, 1.2);
  o.end();
}

UnitSpec spec_of(const ojson& rec) {
  UnitSpec u;
  u.id = read_str(rec, "id");
  // The faction is the part before the first underscore. An id without one is taken whole, which
  // leads to the last palette.
  u.fac = u.id.substr(0, u.id.find('_'));
  // Clamping happens while the value is still 64 bits wide, so a huge number cannot wrap when it
  // is narrowed. The drawing code counts on 1 to 7 for its scale, its part counts and its reach.
  u.tier = static_cast<int>(std::clamp<int64_t>(read_int(rec, "tier", 1), 1, 7));
  u.upg = read_bool(rec, "upgraded", false);
  u.ranged = read_bool(rec, "ranged", false);
  u.flying = read_bool(rec, "flying", false);
  if (const RigEntry* rig = find_unit_rig(u.id)) {
    u.kind = rig->kind;
    // The second anchor is used only if the rig declares two; otherwise the upgraded form shares
    // the base one. Rig anchors are percentages, so 62 becomes 0.62.
    const RigAnchor a = (u.upg && rig->two_anchors) ? rig->upgraded : rig->base;
    u.anchor = {a.x * 0.01, a.y * 0.01};
  }
  return u;
}

// Writes one image for each usable record. If the data cannot be loaded it reports that and writes
// nothing; a single unusable record is skipped without a message and the rest go on.
void generate_units(AssetWriter& w) {
  DataLoader data;
  if (!data.load_all()) {
    std::fprintf(stderr, "units: cannot read the unit table\n");
    return;
  }
  for (const ojson& rec : data.units.records()) {
    const UnitSpec u = spec_of(rec);
    if (u.id.empty()) continue;
    bool safe = true;
    // The id becomes part of the file name, so only capitals, digits and underscores are let
    // through. Dots and slashes cannot reach the path, and an id with a lower-case letter gets no
    // image.
    for (const char ch : u.id) safe = safe && ((ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '_');
    if (!safe) continue;
    QImage img;
    paint_unit(u, img);
    w.write_image(QString::fromStdString("units/" + u.id + ".png"), img);
  }
}

}  // namespace

QDR_ASSET_GENERATOR("units", generate_units);

}  // namespace qdr::assetgen
