// Siege, castle and obstacle art: the besieged faction's recoloured castle (courtyard, wall line,
// pillars, bastions, curtain pieces, gate and tower), the sanctum pylons and their energy network,
// plain props, rubble, the across-board sections and the siege drone.
// Big pictures are never scaled per frame: each placement is baked once at screen size and blitted.

#include <algorithm>
#include <cmath>

#include <QPainter>
#include <QPainterPath>

#include "ui/battle/hex_battle_view.h"
#include "ui/kit/paint_math.h"
#include "ui/kit/sprite_cache.h"

namespace qdr {

namespace {

using namespace paint;

// Height in pixels above which siege art is shrunk before recolouring, so the per-pixel loop in
// _recolour_siege has a bounded height. Smaller pictures are left at their own size.
constexpr int SIEGE_MAX_HEIGHT = 256;

QColor hexc(const char* s) { return QColor(s); }

double clamp01(double x) { return std::clamp(x, 0.0, 1.0); }

struct Rgb {
  double r, g, b;
};
Rgb of(const QColor& c) { return {c.redF(), c.greenF(), c.blueF()}; }
// Straight blend in which t = 0 gives a and t = 1 gives b. It does not clamp, so callers must pass
// t within 0 to 1 or the channels leave their range.
Rgb mix(Rgb a, Rgb b, double t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }

// Half health or less counts as damaged: 50 of 100 is damaged, 51 is not. An obstacle without
// max_hp is never damaged, whatever its hp.
bool damaged(const BattleObstacle& o) { return o.max_hp && o.hp * 2 <= *o.max_hp; }

// The key includes alpha, so two tints that differ only in transparency get separate bakes.
QString tint_key(const QColor& c) { return QString::number(c.rgba(), 16); }

}  // namespace

const std::map<std::string, HexBattleView::SiegePalette> HexBattleView::SIEGE_FACTION_PALETTES = {
    {"FRONTIER_SCALE",
     {hexc("#1A2B42"), hexc("#526F91"), hexc("#B8D4EA"), 0.86, hexc("#3C5578"), hexc("#CFE2F8"), hexc("#38BDF8"),
      rgba(0.40, 0.51, 0.65, 0.44), rgba(0.88, 0.94, 1.0, 0.16), rgba(0.80, 0.90, 1.0, 0.58), true}},
    {"OPEN_DIFFUSION",
     {hexc("#101A1E"), hexc("#354C52"), hexc("#6C8E94"), 0.95, hexc("#263D3E"), hexc("#7EA8A2"), hexc("#10F294"),
      rgba(0.05, 0.12, 0.15, 0.66), rgba(0.45, 0.72, 0.68, 0.11), rgba(0.40, 0.70, 0.62, 0.48), false}},
    {"SOVEREIGN_INFRA",
     {hexc("#121318"), hexc("#3B3A3F"), hexc("#7E7870"), 1.0, hexc("#5A4018"), hexc("#E8B852"), hexc("#FFA818"),
      rgba(0.08, 0.07, 0.08, 0.72), rgba(0.68, 0.58, 0.46, 0.11), rgba(0.86, 0.66, 0.28, 0.52), false}},
    {"EMBODIED_WORLD",
     {hexc("#261F1C"), hexc("#756B62"), hexc("#CAB49C"), 0.85, hexc("#6E3418"), hexc("#EC843E"), hexc("#FF8C24"),
      rgba(0.28, 0.20, 0.14, 0.52), rgba(0.86, 0.68, 0.50, 0.13), rgba(0.90, 0.52, 0.24, 0.56), false}},
    {"SAFETY_GOVERNANCE",
     {hexc("#202846"), hexc("#9EA4B8"), hexc("#EFECE2"), 0.84, hexc("#7A6228"), hexc("#F4D87E"), hexc("#D49CFF"),
      rgba(0.14, 0.18, 0.30, 0.58), rgba(0.82, 0.84, 0.94, 0.13), rgba(0.92, 0.80, 0.48, 0.62), false}},
};

// _siege_faction_id uses the keys here as the list of factions it accepts from a hero. Keep them
// in step with SIEGE_FACTION_PALETTES: an id found here but not there would be drawn in the
// FRONTIER_SCALE colours.
const std::map<std::string, QColor> HexBattleView::SIEGE_FACTION_GLOW = {
    {"FRONTIER_SCALE", hexc("#38BDF8")},   {"OPEN_DIFFUSION", hexc("#10F294")}, {"SOVEREIGN_INFRA", hexc("#FFA818")},
    {"EMBODIED_WORLD", hexc("#FF8C24")},   {"SAFETY_GOVERNANCE", hexc("#D49CFF")},
};

// Decides whose colours the castle wears by going from the strongest hint to the weakest: the
// faction of hero 1, then the first side 1 stack with a known unit prefix, then the background
// file, then FRONTIER_SCALE. It never returns an empty id, so palette lookups and bake keys have a
// name to work with.
std::string HexBattleView::_siege_faction_id() const {
  if (sim && sim->heroes.size() > 1 && SIEGE_FACTION_GLOW.count(sim->heroes[1].faction_id))
    return sim->heroes[1].faction_id;
  static const std::pair<const char*, const char*> PREFIXES[] = {{"FR_", "FRONTIER_SCALE"},
                                                                 {"OP_", "OPEN_DIFFUSION"},
                                                                 {"IN_", "SOVEREIGN_INFRA"},
                                                                 {"EM_", "EMBODIED_WORLD"},
                                                                 {"SA_", "SAFETY_GOVERNANCE"}};
  if (sim)
    for (const BattleStack& s : sim->stacks) {
      if (s.side != 1) continue;
      // rfind with position 0 is a starts-with test, so a prefix further inside the id does not
      // match. A stack with no known prefix is passed over and the search goes on with the next
      // one.
      for (const auto& [pre, id] : PREFIXES)
        if (s.unit_id.rfind(pre, 0) == 0) return id;
    }
  if (_bg_file == "open_floor.jpg") return "OPEN_DIFFUSION";
  if (_bg_file == "infra_floor.jpg") return "SOVEREIGN_INFRA";
  if (_bg_file == "desert_compute_floor.jpg") return "EMBODIED_WORLD";
  if (_bg_file == "safety_floor.jpg") return "SAFETY_GOVERNANCE";
  return "FRONTIER_SCALE";
}

// Returns a reference into the static map rather than a copy, so it stays valid after the call.
const HexBattleView::SiegePalette& HexBattleView::_siege_faction_palette() const {
  auto it = SIEGE_FACTION_PALETTES.find(_siege_faction_id());
  return it != SIEGE_FACTION_PALETTES.end() ? it->second : SIEGE_FACTION_PALETTES.at("FRONTIER_SCALE");
}

QColor HexBattleView::_siege_faction_glow() const {
  const QColor g = _siege_faction_palette().glow;
  return g.isValid() ? g : hexc("#38BDF8");
}

// Repaints a picture by brightness: dark, middle and light tones are mapped onto the three body
// colours, then warm areas are pulled towards the trim and cyan areas towards the glow. Bright
// fire is skipped and alpha is never changed, so the outline of the picture survives. The source
// is untouched, because scanLine detaches the shared copy.
QImage HexBattleView::_recolour_siege(const QImage& src, const SiegePalette& pal) {
  QImage im = src;
  if (im.height() > SIEGE_MAX_HEIGHT) {
    // The width follows the height to keep the proportions: 512 x 1024 becomes 128 x 256. A very
    // narrow picture still keeps one pixel of width.
    const int w = std::max(1, int(std::lround(double(im.width()) * SIEGE_MAX_HEIGHT / im.height())));
    im = im.scaled(w, SIEGE_MAX_HEIGHT, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  }
  // The loop below relies on this layout: four bytes per pixel in the order red, green, blue,
  // alpha, with colour not premultiplied. Another format would mix up the channels or darken soft
  // edges.
  im = im.convertToFormat(QImage::Format_RGBA8888);
  const Rgb bd = of(pal.body_dark), bm = of(pal.body_mid), bl = of(pal.body_light);
  const Rgb td = of(pal.trim_dark), tl = of(pal.trim_light), gl = of(pal.glow);
  for (int y = 0; y < im.height(); ++y) {
    uchar* px = im.scanLine(y);
    for (int x = 0; x < im.width(); ++x, px += 4) {
      // Nearly transparent pixels keep their colour, since they hardly show.
      if (px[3] <= 18) continue;
      const double R = px[0] / 255.0, G = px[1] / 255.0, B = px[2] / 255.0;
      // A pixel such as (255, 140, 30) passes the three tests: red is 1.0, red minus blue is 0.88,
      // and green at 0.55 is below 0.84.
      if (R > 0.7 && R - B > 0.36 && G < 0.84 * R) continue;  // fire keeps its colour
      const double Y = 0.299 * R + 0.587 * G + 0.114 * B;
      // Positive only when green and blue both exceed red by more than 8 percent, which picks out
      // cyan lights and leaves grey stone alone.
      const double Q = std::min(G, B) - 1.08 * R;
      // Brightness of 0.58 and above reaches the lightest body colour. With gamma 1.0, a
      // brightness of 0.29 gives t = 0.5, which is exactly body_mid.
      const double t = std::pow(clamp01(Y / 0.58), pal.gamma);
      Rgb c = t < 0.5 ? mix(bd, bm, 2 * t) : mix(bm, bl, 2 * (t - 0.5));
      // Weight of the trim colour, the product of two ramps. It stays 0 until red leads blue by
      // 0.065 and green leads blue by 0.025, and is full from leads of 0.205 and 0.105. Needing
      // both keeps plain red from turning into trim.
      const double W = clamp01((R - B - 0.065) / 0.14) * clamp01((G - B - 0.025) / 0.08);
      if (W > 0) c = mix(c, mix(td, tl, clamp01((Y - 0.08) / 0.68)), W);
      if (Q > 0.06) {
        // Dims the glow with the pixel's own brightness so that shading survives: brightness 0.4
        // gives k = 0.67, and from 0.62 upwards the glow is at full strength. The blend is
        // complete once Q reaches 0.26.
        const double k = std::min(1.0, 1.5 * Y + 0.07);
        c = mix(c, Rgb{gl.r * k, gl.g * k, gl.b * k}, clamp01((Q - 0.06) / 0.2));
      }
      px[0] = uchar(std::clamp(int(c.r * 255), 0, 255));
      px[1] = uchar(std::clamp(int(c.g * 255), 0, 255));
      px[2] = uchar(std::clamp(int(c.b * 255), 0, 255));
    }
  }
  return im;
}

// Works in two steps: the picture as loaded is kept under a NATIVE key, and the recoloured copy
// under a key with the faction id, so a change of faction asks for a different entry. A null
// result means there is no picture, and callers must test for it before drawing.
const QImage* HexBattleView::_get_siege_texture(const QString& art, bool apply_faction_glow) {
  const QString faction = apply_faction_glow ? QString::fromStdString(_siege_faction_id()) : QString("NATIVE");
  const QImage* native = _bakes.pinned(battle_bakes::SiegeArt{"NATIVE:" + art}, [&] {
    ++_siege_file_requests;
    return _load_unit_png(QString("assets/battlefields/siege/%1.png").arg(art));
  });
  if (!native || !apply_faction_glow) return native;
  return _bakes.pinned(battle_bakes::SiegeArt{faction + ":" + art}, [&] {
    auto pal = SIEGE_FACTION_PALETTES.find(faction.toStdString());
    const SiegePalette& p =
        pal != SIEGE_FACTION_PALETTES.end() ? pal->second : SIEGE_FACTION_PALETTES.at("FRONTIER_SCALE");
    // The recolouring needs plain alpha, but painting is quicker from premultiplied pixels, so the
    // conversion comes last. The native picture is read inside this builder and must still be
    // alive when it runs.
    return _recolour_siege(*native, p).convertToFormat(QImage::Format_ARGB32_Premultiplied);
  });
}

// The asset name carries its own .png ending, unlike the art names given to _get_siege_texture.
// These pictures are not recoloured, and the frontier/ prefix keeps their keys apart from the
// faction ones.
const QImage* HexBattleView::_frontier_siege_texture(const QString& asset) {
  return _bakes.pinned(battle_bakes::SiegeArt{"frontier/" + asset}, [&] {
    ++_siege_file_requests;
    return _load_unit_png("assets/battlefields/siege/frontier/" + asset);
  });
}

const QImage* HexBattleView::_siege_drone_texture() {
  return _bakes.pinned(battle_bakes::SiegeArt{"siege_drone"}, [&] {
    ++_siege_file_requests;
    return _load_unit_png("assets/battlefields/siege/siege_drone.png");
  });
}

// Asks for the pictures ahead of drawing and ignores the results, so that loading and recolouring
// do not fall into a frame. An across-board siege takes nine sections, three kinds in three
// states, while other sieges take the castle set. A new art name used in drawing belongs in these
// lists too.
void HexBattleView::_warm_siege_art() {
  if (!sim) return;
  if (sim->siege_mode && sim->horizontal_siege) {
    for (const char* kind : {"wall", "gate", "tower"})
      for (const char* state : {"intact", "damaged", "broken"})
        _frontier_siege_texture(QString("horizontal_%1_%2.png").arg(kind, state));
  } else if (sim->siege_mode) {
    for (const char* art : {"wall_intact", "wall_damaged", "wall_broken", "gate_intact", "gate_damaged", "gate_broken",
                            "tower_active", "tower_idle", "tower_destroyed", "rubble", "wall_pillar",
                            "wall_cap_bastion", "wall_south"})
      _get_siege_texture(art);
  }
  // Barriers can stand on boards without a siege, so they are looked for separately. Their broken
  // state is fetched as well, since a standing barrier may become rubble later. Passing false
  // matches the request in _draw_obstacle_art, where barriers keep their own colours.
  bool sanctum = false;
  for (const auto& [cell, o] : sim->obstacles.items()) sanctum |= o.siege_art && *o.siege_art == "sanctum_barrier";
  if (sanctum)
    for (const char* art : {"sanctum_barrier_intact", "sanctum_barrier_damaged", "sanctum_barrier_broken"})
      _get_siege_texture(art, false);
  if (sim->siege_mode) _siege_drone_texture();
}

// The eight joints, 0 to 7, bound the seven wall rows: the piece in row n runs from joint n to
// joint n + 1. Heights are spaced evenly, while the sideways bends come from
// CASTLE_JOINT_X_OFFSETS in hex radii, which needs eight entries. Clamping keeps the table index
// in range, so an index past the end repeats the last joint.
QPointF HexBattleView::_siege_wall_joint(int index) const {
  const int i = std::clamp(index, 0, 7);
  const double r = hex_radius;
  const double step = 1.5 * r * hex_y_scale;
  const QPointF a = hex_to_pixel({7, 0}), b = hex_to_pixel({7, 6});
  // The margins carry the wall slightly past the centres of the first and last rows. With rows one
  // step apart the span is 6 + 0.56 + 0.58 = 7.14 steps, so each piece is 1.02 steps high.
  const double top = a.y() - 0.56 * step, bottom = b.y() + 0.58 * step;
  return QPointF(a.x() + CASTLE_JOINT_X_OFFSETS[static_cast<size_t>(i)] * r, top + (bottom - top) * i / 7.0);
}

// Takes whichever lies further right, the edge of the view or a point past column 10, so the
// castle does not stop short of the board in a narrow view.
double HexBattleView::_castle_right_edge() const {
  return std::max(width() - 2.0, hex_to_pixel({10, 1}).x() + 1.15 * hex_radius);
}

// Runs draw only when the cache has no picture for this key, so whatever changes the look must be
// part of the key or the bounds size. The position is deliberately not part of it: the bake is
// relative to the bounds, and equal pictures on different cells can share one. The draw callback
// paints in board coordinates and must stay inside the bounds.
void HexBattleView::_draw_baked(QPainter& p, const QString& key, const QRectF& board_bounds,
                                const std::function<void(QPainter&)>& draw) {
  const double z = cam_zoom;
  // Two extra units on each side leave room for soft edges and pen widths that reach over the
  // given bounds. At zoom 1.25, bounds 100 wide become 104 and then a picture 130 pixels wide.
  const QRectF b = board_bounds.adjusted(-2, -2, 2, 2);
  const QSize sz(std::max(1, int(std::ceil(b.width() * z))), std::max(1, int(std::ceil(b.height() * z))));
  // Radius, squash and mirroring in the key: a cached look never survives a change of board geometry.
  const battle_bakes::Board full{key,
                                 int(std::lround(z * 100)),
                                 sz.width(),
                                 sz.height(),
                                 int(std::lround(hex_radius * 100)),
                                 int(std::lround(hex_y_scale * 1000)),
                                 _mirror_board()};
  const QImage img = _bakes.get(full, [&] {
    QImage im(sz, QImage::Format_ARGB32_Premultiplied);
    im.fill(Qt::transparent);
    QPainter q(&im);
    q.setRenderHint(QPainter::Antialiasing);
    q.setRenderHint(QPainter::SmoothPixmapTransform);
    // Points are first moved so that the bounds start at 0, then scaled, because the later call
    // acts on them first. Swapping the two lines would apply the offset in pixels rather than
    // board units.
    q.scale(z, z);
    q.translate(-b.topLeft());
    draw(q);
    return im;
  });
  const QPointF at = _cam_xform().map(b.topLeft());
  // The bake already has its screen size, so it is drawn without a transform and on whole pixels;
  // otherwise it would be scaled again or blurred. The place comes from _cam_xform, and the
  // painter's own transform is put back for the caller. Opacity is left alone, which callers use
  // to fade a bake.
  const QTransform keep = p.transform();
  p.resetTransform();
  p.drawImage(QPointF(std::round(at.x()), std::round(at.y())), img);
  p.setTransform(keep);
}

// A picture of size (w, h) standing with its anchor (ax, ay fractions) on `foot`.
void HexBattleView::_draw_standing_picture(QPainter& p, const QString& key, const QImage& img, QPointF foot, double w,
                                           double h, double ax, double ay, const QColor& tint, bool mirror,
                                           const std::function<void(QPainter&)>& under) {
  if (img.isNull() || w <= 0 || h <= 0) return;
  // For a 100 x 200 picture with anchor (0.5, 0.88) and foot (300, 400), the rectangle starts at
  // (250, 224) and reaches 24 below the foot.
  const QRectF rect(foot.x() - ax * w, foot.y() - ay * h, w, h);
  // Size, tint and mirroring are added to the key here, but the anchor and the under callback are
  // not. A caller that varies either of those has to vary its own key.
  const QString k = QString("%1:%2:%3:%4x%5").arg(key, tint_key(tint)).arg(mirror).arg(w, 0, 'f', 1).arg(h, 0, 'f', 1);
  // Shadows and rings under the picture go into the same bake (each antialiased shape costs).
  const double r = hex_radius;
  // With an under callback the bake also covers 1.05 radii to the sides of the foot and 0.6 above
  // and below it. Shadows or rings larger than that are cut off.
  const QRectF bounds = under ? rect.united(QRectF(foot.x() - 1.05 * r, foot.y() - 0.6 * r, 2.1 * r, 1.2 * r)) : rect;
  _draw_baked(p, k, bounds, [&](QPainter& q) {
    if (under) under(q);
    const QImage src = SpriteCache::tint(img, tint);
    // Flips about the vertical line through the foot: with the foot at 300, x = 250 lands on 350.
    // The picture stays within the baked bounds because the callers that mirror use ax = 0.5. The
    // shadow was painted before the flip and is not affected.
    if (mirror) {
      q.translate(2 * foot.x(), 0);
      q.scale(-1, 1);
    }
    q.drawImage(rect, src);
  });
}

// Paints the floor behind the wall, straight to the painter without a bake: ground, slab lines,
// trim and glow lines along both ends, and last the shadow that follows the wall line.
void HexBattleView::_draw_siege_courtyard(QPainter& p) {
  _layer("courtyard");
  const SiegePalette& pal = _siege_faction_palette();
  const double r = hex_radius;
  const double right = _castle_right_edge();
  QPointF j[8];
  for (int i = 0; i < 8; ++i) j[i] = _siege_wall_joint(i);
  QPolygonF poly;
  for (const QPointF& pt : j) poly << pt;
  // The joints run from top to bottom, so the right corners are added bottom first. The other
  // order would make the outline cross itself.
  poly << QPointF(right, j[7].y()) << QPointF(right, j[0].y());
  p.setPen(Qt::NoPen);
  p.setBrush(pal.courtyard);
  p.drawPolygon(poly);
  p.setPen(QPen(pal.slab, 1.0));
  for (int i = 1; i <= 6; ++i) p.drawLine(j[i] + QPointF(0.25 * r, 0), QPointF(right, j[i].y()));
  // Starts from whichever end joint lies further right, so the upright lines begin inside the
  // courtyard at both ends.
  for (double x = std::max(j[0].x(), j[7].x()) + 0.6 * r; x < right - 0.5 * r; x += 2.2 * r)
    p.drawLine(QPointF(x, j[0].y() + 4), QPointF(x, j[7].y() - 4));
  QColor glow = pal.glow;
  glow.setAlphaF(0.34f);
  p.setPen(QPen(pal.trim_line, 2.0));
  p.drawLine(QPointF(j[0].x() + 8, j[0].y() + 6), QPointF(right - 4, j[0].y() + 6));
  p.drawLine(QPointF(j[7].x() + 8, j[7].y() - 6), QPointF(right - 4, j[7].y() - 6));
  p.setPen(QPen(glow, 1.2));
  p.drawLine(QPointF(j[0].x() + 8, j[0].y() + 9), QPointF(right - 4, j[0].y() + 9));
  p.drawLine(QPointF(j[7].x() + 8, j[7].y() - 9), QPointF(right - 4, j[7].y() - 9));
  // The shadow falls left and down from the wall, as a wide faint stroke with a narrower, darker
  // one closer in. Flat caps end at the joints; longer caps would overlap on neighbouring segments
  // and darken the translucent colour there. A light courtyard gets a weaker shadow.
  const double a = pal.light_courtyard ? 0.2 : 0.28;
  const QPointF sh(-0.26 * r, 0.14 * r);
  for (int i = 0; i < 7; ++i) {
    p.setPen(QPen(rgba(0.02, 0.04, 0.08, a), 0.85 * r, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(j[i] + sh, j[i + 1] + sh);
    p.setPen(QPen(rgba(0.02, 0.04, 0.08, a + 0.1), 0.45 * r, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(j[i] + 0.6 * sh, j[i + 1] + 0.6 * sh);
  }
}

namespace {
// Tiles laid rightwards from x0, each overlapping the last by 2 px; the last one cut.
void lay_tiles(QPainter& p, const QImage& img, double x0, double right, double bottom, double th, double tw) {
  // The loop advances by tw - 2, so a width of 2 or less would never reach the right edge.
  if (tw <= 2 || th <= 0) return;
  for (double x = x0; x < right; x += tw - 2) {
    const double rest = right - x;
    // After a full tile, a rest of 2 or less is already covered by the overlap.
    if (rest <= 2) break;
    if (rest >= tw) {
      p.drawImage(QRectF(x, bottom - th, tw, th), img);
    } else {
      // The last tile is cut rather than squeezed. From 0 to 116 with tiles 50 wide, tiles start
      // at 0, 48 and 96; the last has 20 left, so it shows the left 40 percent of the picture at
      // normal scale.
      const double f = rest / tw;
      p.drawImage(QRectF(x, bottom - th, rest, th), img, QRectF(0, 0, img.width() * f, img.height()));
    }
  }
}

// Leaves the painter with no pen and a filled brush, which is why callers that add a ring set
// NoBrush and a new pen first.
void ground_disc(QPainter& p, QPointF c, double rad, double squash, const QColor& col) {
  p.setPen(Qt::NoPen);
  p.setBrush(col);
  p.drawEllipse(c, rad, rad * squash);
}
}  // namespace

// Builds the far wall from back to front: tiled wall, then two pillars, then the corner bastion on
// the right. A missing picture drops just its own part. The tower cell is read from sim, which
// must be set.
void HexBattleView::_draw_castle_north_perimeter(QPainter& p) {
  _layer("north_wall");
  const double r = hex_radius, s = hex_y_scale;
  const double m = height() < 460 ? 0.72 : 1.0;
  const QPointF j0 = _siege_wall_joint(0);
  const double right = _castle_right_edge();
  if (const QImage* wall = _get_siege_texture("wall_intact")) {
    // The wall is limited by the room above joint 0, so it does not run out of the top of the
    // view. With a radius of 40 it wants 86, but with the joint at y = 70 it gets 66. The lower
    // limit of 24 keeps it visible in a cramped view.
    const double H = std::min(2.15 * r * m, std::max(24.0, j0.y() - 4));
    const double tw = H * wall->width() / std::max(1, wall->height()) * 1.45;
    lay_tiles(p, *wall, j0.x() + 0.12 * r, right, j0.y() + 0.24 * r, H, tw);
  }
  if (const QImage* pillar = _get_siege_texture("wall_pillar")) {
    const double H = std::min(2.02 * r * m, std::max(24.0, j0.y() - 2));
    const double W = H * pillar->width() / std::max(1, pillar->height());
    for (double f : {0.34, 0.68}) {
      const double x = j0.x() + (right - j0.x()) * f;
      const Cell tc = sim->siege_tower_cell;
      // A tower standing in the top row within 1.45 radii takes the place of this pillar; the next
      // test keeps pillars clear of the corner bastion.
      if (tc.r == 0 && HexGrid::is_valid(tc) && std::abs(hex_to_pixel(tc).x() - x) <= 1.45 * r) continue;
      if (right - x < 1.4 * r) continue;
      p.drawImage(QRectF(x - W / 2, j0.y() + 0.34 * r - H, W, H), *pillar);
    }
  }
  if (const QImage* bastion = _get_siege_texture("wall_cap_bastion")) {
    const double H = std::min(2.85 * r * m, std::max(30.0, j0.y() + 0.38 * r));
    const double W = H * bastion->width() / std::max(1, bastion->height());
    // The foot lies 0.36 of the width inside the edge, so 0.14 of the picture hangs over it and
    // hides the end of the tiled wall.
    const QPointF foot(right - 0.36 * W, j0.y() + 0.42 * r);
    ground_disc(p, foot, 0.95 * r, s * 0.48, rgba(0.02, 0.04, 0.08, 0.42));
    p.drawImage(QRectF(foot.x() - W / 2, foot.y() - H, W, H), *bastion);
  }
}

void HexBattleView::_draw_castle_top_left_bastion(QPainter& p) {
  _layer("bastion");
  const QImage* img = _get_siege_texture("wall_cap_bastion");
  if (!img) return;
  const double r = hex_radius, s = hex_y_scale;
  const double m = height() < 460 ? 0.72 : 1.0;
  const QPointF j0 = _siege_wall_joint(0);
  // When the second limit applies, the top of the bastion ends 0.04 radii below the view's upper
  // edge, since the foot is 0.44 radii below the joint and the height takes 0.4 of that.
  const double H = std::min(2.68 * r * m, std::max(28.0, j0.y() + 0.4 * r));
  const double W = H * img->width() / std::max(1, img->height());
  const QPointF foot(j0.x(), j0.y() + 0.44 * r);
  _draw_standing_picture(p, "bastion_tl:" + QString::fromStdString(_siege_faction_id()), *img, foot, W, H, 0.5, 1.0,
                         Qt::white, false, [&](QPainter& q) {
                           ground_disc(q, foot, 0.92 * r, s * 0.48, rgba(0.02, 0.04, 0.08, 0.45));
                         });
}

void HexBattleView::_draw_castle_joint_pillar(QPainter& p, int joint) {
  _layer("joint_pillar");
  const QImage* img = _get_siege_texture("wall_pillar");
  if (!img) return;
  const double r = hex_radius, s = hex_y_scale;
  // Joints 3 and 4 bound row 3, the gate row, so their pillars are taller and stand on wider
  // shadows.
  const bool flank = joint == 3 || joint == 4;
  const double H = (flank ? 2.42 : 2.02) * r;
  const double W = H * img->width() / std::max(1, img->height());
  const QPointF foot = _siege_wall_joint(joint) + QPointF(0, 0.24 * r);
  _draw_standing_picture(p, QString("pillar%1:").arg(joint) + QString::fromStdString(_siege_faction_id()), *img, foot,
                         W, H, 0.5, 1.0, Qt::white, false, [&](QPainter& q) {
                           ground_disc(q, foot, (flank ? 0.58 : 0.46) * r, s * 0.48, rgba(0.02, 0.04, 0.08, 0.42));
                         });
}

// Must run after the wall pieces of the same frame, because it first paints the health bars that
// _draw_obstacle_art queued for walls and gates. The list is then emptied so the bars do not
// return in the next frame. The south wall and the corner bastion follow and may cover a bar.
void HexBattleView::_draw_castle_south_perimeter(QPainter& p) {
  _layer("south_wall");
  for (const auto& [bar, fill] : _castle_bars) {
    p.fillRect(bar, hexc("#101923"));
    p.fillRect(fill, hexc("#E6AE72"));
  }
  _castle_bars.clear();
  const double r = hex_radius, s = hex_y_scale;
  const QPointF j7 = _siege_wall_joint(7);
  const double right = _castle_right_edge();
  const QString fac = QString::fromStdString(_siege_faction_id());
  if (const QImage* south = _get_siege_texture("wall_south")) {
    const double th = 0.84 * r;
    const double tw = th * south->width() / std::max(1, south->height()) * 1.45;
    const QRectF bounds(j7.x() + 0.45 * r, j7.y() + 0.22 * r - th, right - j7.x() - 0.45 * r, th);
    if (bounds.width() > 2)
      _draw_baked(p, "south:" + fac, bounds, [&](QPainter& q) {
        lay_tiles(q, *south, bounds.left(), right, bounds.bottom(), th, tw);
      });
  }
  if (const QImage* bastion = _get_siege_texture("wall_cap_bastion")) {
    const double H = 2.75 * r;
    const double W = H * bastion->width() / std::max(1, bastion->height());
    const QPointF foot(j7.x(), j7.y() + 0.4 * r);
    _draw_standing_picture(p, "bastion_sw:" + fac, *bastion, foot, W, H, 0.5, 1.0, Qt::white, false, [&](QPainter& q) {
      ground_disc(q, foot, 0.96 * r, s * 0.48, rgba(0.02, 0.04, 0.08, 0.48));
    });
  }
}

// Draws one wall or gate piece between the joints of its row. The column plays no part, but the
// row belongs in the key because the slope differs from joint to joint.
void HexBattleView::_draw_castle_curtain_cell(QPainter& p, Cell cell, const QString& art, const QColor& tint) {
  const QImage* img = _get_siege_texture(art);
  if (!img) return;
  const double r = hex_radius;
  const QPointF p0 = _siege_wall_joint(cell.r), p1 = _siege_wall_joint(cell.r + 1);
  const QString key = QString("curtain:%1:%2:%3:%4").arg(QString::fromStdString(_siege_faction_id()), art)
                          .arg(cell.r).arg(tint_key(tint));
  // A breach has no upright face to shear, so its picture lies flat around the middle of the
  // piece, mirrored where the wall runs to the left on its way down.
  if (art == "wall_broken") {
    const double W = 1.88 * r, H = W * img->height() / std::max(1, img->width());
    const QPointF mid = (p0 + p1) / 2 + QPointF(-0.08 * r, 0.04 * r);
    _draw_standing_picture(p, key, *img, mid, W, H, 0.5, 0.58, tint, p1.x() < p0.x());
    return;
  }
  // The ends are sorted by x so that the picture is never drawn back to front when the lower joint
  // lies to the left.
  const QPointF bl = p0.x() <= p1.x() ? p0 : p1, br = p0.x() <= p1.x() ? p1 : p0;
  const bool gate = art.startsWith("gate");
  const double h = (gate ? 2.68 : 2.0) * r;
  QPointF b0, b1;
  QColor facet = tint;
  if (gate) {
    b0 = QPointF(bl.x() - 0.28 * r, bl.y() - 0.06 * r);
    b1 = QPointF(br.x() + 0.28 * r, br.y() + 0.12 * r);
  } else {
    // Lengthens the base by 0.12 radii at both ends so neighbouring pieces overlap without a gap.
    // If the joints coincide, a level direction stands in and avoids a division by zero.
    QPointF u = br - bl;
    const double len = std::hypot(u.x(), u.y());
    u = len > 1e-9 ? u / len : QPointF(1, 0);
    b0 = bl - u * 0.12 * r;
    b1 = br + u * 0.12 * r;
    // Pieces that run to the left on the way down are shaded a little darker, which makes the
    // bends readable. The shade follows from the row and the tint, both in the key, so it needs no
    // entry of its own.
    if (p1.x() < p0.x())
      facet = QColor::fromRgbF(float(tint.redF() * 0.92), float(tint.greenF() * 0.94), float(tint.blueF() * 0.99),
                               tint.alphaF());
  }
  const QPointF t0 = b0 - QPointF(0, h), t1 = b1 - QPointF(0, h);
  // The face is a parallelogram: one affine map from the picture's rectangle.
  const double iw = img->width(), ih = img->height();
  // The image's unit steps along x and y, in board units. The map sends (0, 0) to t0, (iw, 0) to
  // t1 and (0, ih) to b0; the fourth corner lands on b1 because both sides have the same height.
  const QPointF ex = (t1 - t0) / iw, ey = (b0 - t0) / ih;
  const QTransform map(ex.x(), ex.y(), ey.x(), ey.y(), t0.x(), t0.y());
  QPolygonF quad;
  quad << t0 << t1 << b1 << b0;
  _draw_baked(p, key, quad.boundingRect(), [&](QPainter& q) {
    // Passing true combines the shear with the scale and offset set up by _draw_baked; replacing
    // them would put the picture outside the bake.
    q.setTransform(map, true);
    q.drawImage(QPointF(0, 0), SpriteCache::tint(*img, facet));
  });
}

// Names the picture for a cell; an empty name means a plain prop or nothing at all. A standing
// obstacle takes precedence over rubble. Towers change with activity and not with damage, so their
// damage is shown by a tint in _draw_obstacle_art.
QString HexBattleView::_obstacle_art_name(Cell cell) const {
  if (!sim) return QString();
  const BattleObstacle* o = sim->obstacles.find(cell);
  const std::string* rub = o ? nullptr : sim->siege_rubble.find(cell);
  const bool castle = _castle_siege();
  const bool dmg = o && damaged(*o);
  QString art;
  if (o && o->siege_art) {
    const std::string& a = *o->siege_art;
    if (a == "tower") art = sim->is_siege_tower_active() ? "tower_active" : "tower_idle";
    else if (a == "wall") art = dmg ? "wall_damaged" : "wall_intact";
    else if (a == "gate") art = dmg ? "gate_damaged" : "gate_intact";
    else if (a == "sanctum_barrier") art = dmg ? "sanctum_barrier_damaged" : "sanctum_barrier_intact";
  } else if (rub) {
    if (*rub == "tower_destroyed") art = "tower_destroyed";
    else if (*rub == "sanctum_broken") art = "sanctum_barrier_broken";
    else if (castle) art = cell.r == 3 ? "gate_broken" : "wall_broken";
    else art = "rubble";
  }
  return art;
}

// Chooses among three ways of drawing: flat sections for an across-board siege, sheared curtain
// pieces for castle walls and gates, and standing pictures for towers, barriers and props. Target
// highlight and health bar come last, on top of the picture.
void HexBattleView::_draw_obstacle_art(QPainter& p, Cell cell) {
  _layer("obstacle");
  const BattleObstacle* o = sim->obstacles.find(cell);
  const std::string* rub = o ? nullptr : sim->siege_rubble.find(cell);
  if (!o && !rub) return;
  const double r = hex_radius, s = hex_y_scale;
  const QPointF c = hex_to_pixel(cell);
  const bool castle = _castle_siege();
  const bool across = sim->siege_mode && sim->horizontal_siege;
  const bool dmg = o && damaged(*o);
  const QString art = _obstacle_art_name(cell);
  const bool sanctum_art = art.startsWith("sanctum_barrier");
  // A standing obstacle starts with the shared cover picture and swaps it for siege art if that
  // loads. Rubble has no such fallback, so without its own picture none is drawn.
  const QImage* pic = o && !_obstacle_tex.isNull() ? &_obstacle_tex : nullptr;
  QString pic_key = "cover";
  bool from_art = false;
  if (!art.isEmpty()) {
    if (const QImage* a = _get_siege_texture(art, castle && !sanctum_art)) {
      pic = a;
      pic_key = art;
      from_art = true;
    }
  }
  QColor tint = Qt::white;
  // The reddish tint marks damage only where the picture does not already show it, as with a
  // damaged tower or a plain prop.
  if (dmg && !(from_art && (sanctum_art || art.endsWith("_damaged")))) tint = hexc("#DDA18C");
  if (art == "sanctum_barrier_broken")
    _draw_hex(p, c, 0.84 * r, rgba(0.59, 0.29, 0.83, 0.18), rgba(0.74, 0.51, 0.96, 0.58));

  const bool section = across && (art.startsWith("wall") || art.startsWith("gate") || art.startsWith("tower") ||
                                  art == "rubble");
  const bool tower_art = art.startsWith("tower");
  if (section) {
    // Rubble does not record what stood there, so its column decides: in column 5 it gives
    // horizontal_gate_broken.png, elsewhere the broken wall.
    const QString kind = art.startsWith("gate") ? "gate"
                         : tower_art            ? "tower"
                         : art == "rubble"      ? (cell.c == 5 ? "gate" : "wall")
                                                : "wall";
    const QString state = (art == "tower_destroyed" || art == "rubble") ? "broken" : dmg ? "damaged" : "intact";
    const QString file = QString("horizontal_%1_%2.png").arg(kind, state);
    if (const QImage* sec = _frontier_siege_texture(file)) {
      // Walls and gates are as wide as a hex, the square root of 3 times the radius, plus a sliver
      // that closes the seam to the next section.
      const double W = kind == "tower" ? r * 2.1 : r * (std::sqrt(3.0) + 0.03);
      double H = W * sec->height() / std::max(1, sec->width());
      if (kind != "tower" && state != "broken") H *= 1.54;
      const QColor st = art == "tower_idle" ? rgba(0.66, 0.72, 0.78, 1.0) : QColor(Qt::white);
      _draw_standing_picture(p, "section:" + file, *sec, c + QPointF(0, 0.22 * r), W, H, 0.5, 1.0, st, false);
    }
  } else if (castle && (art.startsWith("wall") || art.startsWith("gate"))) {
    _draw_castle_curtain_cell(p, cell, art, tint);
  } else if (pic) {
    const QString fac = castle && !sanctum_art ? QString::fromStdString(_siege_faction_id()) : QString("NATIVE");
    if (from_art && tower_art) {
      // A castle tower in the top row stands on the line of the north wall rather than on its own
      // cell, so it appears built into it.
      const bool north = castle && cell.r == 0;
      const double j0y = _siege_wall_joint(0).y();
      const QPointF foot = north ? QPointF(c.x(), j0y + 0.42 * r) : c + QPointF(0, 0.22 * r * s);
      const bool standing = art != "tower_destroyed";
      QColor g = _siege_faction_glow();
      g.setAlphaF(art == "tower_active" ? 0.48f : 0.16f);
      auto under = [&](QPainter& q) {
        ground_disc(q, foot, 0.96 * r, s * 0.5, rgba(0.01, 0.03, 0.07, 0.52));
        if (standing) {
          q.setBrush(Qt::NoBrush);
          q.setPen(QPen(g, 2.0));
          q.drawEllipse(foot, 0.82 * r, 0.82 * r * s);
        }
      };
      double size = standing ? r * (north ? 3.05 : 2.68) : r * 2.25;
      if (height() < 460) size *= 0.76;
      // The anchor is at 0.88 of the height, so this limit keeps the top 2 units inside the view:
      // a foot at y = 90 allows a size of 100. Below 46 the picture is no longer reduced.
      if (north) size = std::min(size, std::max(46.0, (foot.y() - 2) / 0.88));
      _draw_standing_picture(p, fac + ":" + art + (north ? ":n" : ""), *pic, foot, size, size, 0.52,
                             standing ? 0.88 : 0.66, tint, false, under);
    } else if (from_art && sanctum_art) {
      const bool broken = art == "sanctum_barrier_broken";
      const QPointF foot = c + QPointF(0, 0.24 * r * s);
      const double size = r * (broken ? 1.95 : 2.52);
      _draw_standing_picture(p, "NATIVE:" + art, *pic, foot, size, size, 0.5, broken ? 0.62 : 0.86, tint, false,
                             [&](QPainter& q) {
                               ground_disc(q, foot, (broken ? 0.84 : 0.95) * r, s * 0.52, rgba(0.04, 0.01, 0.09, 0.56));
                               if (!broken) {
                                 q.setBrush(Qt::NoBrush);
                                 q.setPen(QPen(rgba(0.78, 0.42, 1.0, dmg ? 0.42 : 0.72), 2.2));
                                 q.drawEllipse(foot, 0.84 * r, 0.84 * r * s);
                               }
                             });
      if (!broken) {
        // Both crown discs scale with k (below the point where they would clip), so one bake at k = 1
        // drawn at opacity k is exact.
        const double pulse = 0.85 + 0.15 * std::sin(_idle_draw_tick * 0.35 + cell.r);
        // The pulse runs from 0.7 to 1.0, shifted by row so that neighbours do not beat together.
        // An intact crown is thus drawn at about 0.29 to 0.42 opacity, a damaged one at 0.17 to
        // 0.24.
        const double k = pulse * (dmg ? 0.24 : 0.42);
        const QPointF crown = foot - QPointF(0, 0.76 * size);
        const double keep = p.opacity();
        // Multiplies the opacity already set instead of replacing it, and the old value is
        // restored after the bake.
        p.setOpacity(keep * k);
        _draw_baked(p, "crown", QRectF(crown.x() - 0.36 * r, crown.y() - 0.36 * r, 0.72 * r, 0.72 * r), [&](QPainter& q) {
          ground_disc(q, crown, 0.36 * r, 1.0, rgba(0.68, 0.24, 1.0, 0.55));
          ground_disc(q, crown, 0.16 * r, 1.0, rgba(0.95, 0.82, 1.0, 1.0));
        });
        p.setOpacity(keep);
      }
    } else {
      const QPointF foot = c + QPointF(0, 0.24 * r * s);
      // Size and mirroring follow from the cell, so props vary but look the same in each frame.
      // Column 2, row 1 gives 7, which is odd, so the size factor is 1.04; the sum 3 is odd too,
      // so it is mirrored.
      const double v = (3 * cell.c + cell.r) % 2 == 0 ? 0.94 : 1.04;
      const bool cover = o && o->destructible;
      const QColor t = cover ? rgba(0.68, 0.92, 1.0, 0.92) : tint;
      const double size = 2.24 * r * v;
      // The shared cover picture adds _floor_path to the key, so a different floor gets its own
      // bake. The :c suffix separates destructible cover, whose ring is part of the bake.
      _draw_standing_picture(p, fac + ":prop:" + pic_key + (from_art ? "" : _floor_path) + (cover ? ":c" : ""), *pic,
                             foot, size, size, 0.5, 0.88, t, (cell.c + cell.r) % 2 == 1, [&](QPainter& q) {
                               ground_disc(q, foot, 0.78 * r * v, s * 0.48, rgba(0.01, 0.03, 0.07, 0.22));
                               ground_disc(q, foot, 0.54 * r * v, s * 0.48, rgba(0.01, 0.03, 0.07, 0.26));
                               if (cover) {
                                 q.setBrush(Qt::NoBrush);
                                 q.setPen(QPen(rgba(0.22, 0.82, 1.0, 0.68), 2.0));
                                 q.drawEllipse(foot, 0.76 * r, 0.76 * r * s);
                               }
                             });
    }
  }
  const bool drone_aim = targeting_mode == "DRONE";
  if (drone_aim && o && o->destructible) _draw_hex(p, c, 0.92 * r, rgba(0.96, 0.62, 0.04, 0.2), hexc("#FACC15"));
  if (o && o->max_hp) {
    // In a castle, bars at full health stay hidden unless the cell is hovered or the drone is
    // being aimed; elsewhere they show throughout.
    const bool show = !castle || cell == hovered_cell || drone_aim || o->hp < *o->max_hp;
    if (show) {
      QPointF anchor = c + QPointF(0, 0.4 * r);
      const std::string a = o->siege_art.value_or("");
      if (castle && (a == "wall" || a == "gate"))
        anchor = (_siege_wall_joint(cell.r) + _siege_wall_joint(cell.r + 1)) / 2 + QPointF(0, 0.18 * r);
      else if (castle && a == "tower")
        anchor = cell.r == 0 ? QPointF(c.x(), _siege_wall_joint(0).y() + 0.48 * r) : c + QPointF(0, 0.42 * r);
      const double len = 0.72 * r;
      const QRectF bar(anchor.x() - 0.36 * r, anchor.y(), len, 3);
      // The divisor is at least 1, so a maximum of 0 cannot divide by zero, and the clamp keeps
      // the fill within the bar. With 30 of 120 a quarter is filled.
      const double f = std::clamp(double(o->hp) / double(std::max<int64_t>(1, *o->max_hp)), 0.0, 1.0);
      const QRectF fill(bar.x(), bar.y(), len * f, 3);
      if (castle && (a == "wall" || a == "gate")) {
        // The next piece down the wall would hide this bar: drawn once the wall line is done.
        _castle_bars.emplace_back(bar, fill);
      } else {
        p.fillRect(bar, hexc("#101923"));
        p.fillRect(fill, a == "sanctum_barrier" ? hexc("#C084FC") : hexc("#E6AE72"));
      }
    }
  }
}

// Drawn in two passes so that other things can be painted between them: the back pass has the
// beams from the core and the ground links, the front pass the energy sheets and arcs. Both put
// the painter's opacity back before returning.
void HexBattleView::_draw_sanctum_barrier_network(QPainter& p, bool back_pass) {
  _layer(back_pass ? "barrier_back" : "barrier_front");
  if (sim->siege_mode) return;
  std::vector<std::pair<Cell, const BattleObstacle*>> bars;
  for (const auto& [cell, o] : sim->obstacles.items())
    if (o.siege_art && *o.siege_art == "sanctum_barrier") bars.emplace_back(cell, &o);
  if (bars.empty()) return;
  // The links compare neighbours in this list, so it must be in row order. The fixed order also
  // keeps the cache key the same for the same set of barriers.
  std::sort(bars.begin(), bars.end(), [](const auto& a, const auto& b) {
    return a.first.r != b.first.r ? a.first.r < b.first.r : a.first.c < b.first.c;
  });
  const double r = hex_radius, s = hex_y_scale;
  const double tick = _idle_draw_tick;
  const double P = 0.86 + 0.14 * std::sin(tick * 0.28);
  const double w = 1.92 * r;
  // Two barriers are joined only if they follow each other in the sorted list, share a column and
  // stand in adjacent rows. It reads entry i + 1, so i must stop one short of the end.
  auto linked = [&](size_t i) {
    return bars[i].first.c == bars[i + 1].first.c && std::abs(bars[i].first.r - bars[i + 1].first.r) == 1;
  };
  // Every alpha of the network scales with the pulse P, so the network is baked once at P = 1 and
  // drawn at opacity P; only the arcs' jitter moves, in a few baked steps.
  QString state;
  QRectF bounds;
  for (const auto& [cell, o] : bars) {
    // Records position and damage, so losing or damaging a barrier leads to a new bake; a healthy
    // one in column 5, row 3 adds 5,3,0.
    state += QString("%1,%2,%3;").arg(cell.c).arg(cell.r).arg(damaged(*o));
    const QPointF f = hex_to_pixel(cell);
    bounds = bounds.united(QRectF(f.x() - 0.4 * r, f.y() - w - 0.2 * r, 0.8 * r, w + 0.6 * r));
  }
  const double keep = p.opacity();
  p.setOpacity(keep * P);
  if (back_pass) {
    // The core is fixed on the screen, not on the board, so it is mapped back through the inverse
    // camera. Its rounded position goes into the key, because the beams change direction when the
    // camera moves.
    const QPointF core = _cam_xform().inverted().map(QPointF(width() * 0.5, height() * (height() >= 460 ? 0.41 : 0.34)));
    const QRectF all = bounds.united(QRectF(core - QPointF(4, 4), QSizeF(8, 8)));
    const QString key = QString("net_back:%1:%2,%3").arg(state).arg(int(core.x())).arg(int(core.y()));
    _draw_baked(p, key, all, [&](QPainter& q) {
      for (const auto& [cell, o] : bars) {
        const QPointF crown = hex_to_pixel(cell) + QPointF(0, 0.24 * r * s) - QPointF(0, w);
        const double a = damaged(*o) ? 0.08 : 0.14;
        q.setPen(QPen(rgba(0.65, 0.25, 1.0, a), 6.0, Qt::SolidLine, Qt::RoundCap));
        q.drawLine(core, crown);
        q.setPen(QPen(rgba(0.92, 0.78, 1.0, 1.5 * a), 1.6, Qt::SolidLine, Qt::RoundCap));
        q.drawLine(core, crown);
      }
      for (size_t i = 0; i + 1 < bars.size(); ++i) {
        if (!linked(i)) continue;
        const QPointF f0 = hex_to_pixel(bars[i].first) + QPointF(0, 0.24 * r * s);
        const QPointF f1 = hex_to_pixel(bars[i + 1].first) + QPointF(0, 0.24 * r * s);
        q.setPen(QPen(rgba(0.55, 0.16, 0.92, 0.36), 0.34 * r, Qt::SolidLine, Qt::RoundCap));
        q.drawLine(f0, f1);
        q.setPen(QPen(rgba(0.86, 0.62, 1.0, 0.75), 2.2, Qt::SolidLine, Qt::RoundCap));
        q.drawLine(f0, f1);
      }
    });
    p.setOpacity(keep);
    return;
  }
  for (size_t i = 0; i + 1 < bars.size(); ++i) {
    if (!linked(i)) continue;
    // One damaged end is enough to make the whole link lower and fainter.
    const bool dmg = damaged(*bars[i].second) || damaged(*bars[i + 1].second);
    const QPointF f0 = hex_to_pixel(bars[i].first) + QPointF(0, 0.2 * r * s);
    const QPointF f1 = hex_to_pixel(bars[i + 1].first) + QPointF(0, 0.2 * r * s);
    const double hgt = (dmg ? 0.82 : 0.94) * w;
    const QPointF t0 = f0 - QPointF(0, hgt), t1 = f1 - QPointF(0, hgt);
    QPolygonF sheet;
    sheet << t0 << t1 << f1 << f0;
    const QRectF box = sheet.boundingRect().adjusted(-0.3 * r, -0.3 * r, 0.3 * r, 0.3 * r);
    const QString base = QString("net_sheet:%1,%2:%3,%4:%5").arg(bars[i].first.c).arg(bars[i].first.r)
                             .arg(bars[i + 1].first.c).arg(bars[i + 1].first.r).arg(dmg);
    _draw_baked(p, base, box, [&](QPainter& q) {
      const double A = dmg ? 0.19 : 0.3;
      QLinearGradient g(QPointF(0, std::min(t0.y(), t1.y())), QPointF(0, std::max(f0.y(), f1.y())));
      g.setColorAt(0, rgba(0.74, 0.32, 1.0, 1.15 * A));
      g.setColorAt(1, rgba(0.42, 0.10, 0.78, 0.85 * A));
      q.setPen(Qt::NoPen);
      q.setBrush(g);
      q.drawPolygon(sheet);
      for (double f : {0.18, 0.45, 0.72, 0.96}) {
        const bool top = f > 0.9;
        q.setPen(QPen(rgba(0.84, 0.56, 1.0, top ? 0.72 : 0.42), top ? 3.2 : 1.5));
        q.drawLine(f0 - QPointF(0, hgt * f), f1 - QPointF(0, hgt * f));
      }
    });
    // The arc's jitter in nine baked steps.
    const double jn = std::sin(tick * 0.9 + 2.1 * double(i));
    // Rounding to steps from -4 to 4 limits the number of bakes per link. A value of 0.6 gives
    // step 2, which shifts the middle by 0.04 radii on an intact link and 0.08 on a damaged one.
    const int step = int(std::lround(jn * 4));
    const double jit = step / 4.0 * r * (dmg ? 0.16 : 0.08);
    // The arc has its own bake on top of the sheet, so a jitter step never repaints the gradient.
    // Only the middle point moves; the ends stay on the barriers.
    _draw_baked(p, base + QString(":arc%1").arg(step), box, [&](QPainter& q) {
      const QPointF a0 = f0 - QPointF(0, hgt * 0.58), a2 = f1 - QPointF(0, hgt * 0.58);
      const QPointF a1 = (f0 + f1) / 2 - QPointF(0, hgt * 0.62) + QPointF(jit, -jit / 2);
      q.setPen(QPen(rgba(0.95, 0.8, 1.0, 0.85), 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
      q.setBrush(Qt::NoBrush);
      q.drawPolyline(QPolygonF({a0, a1, a2}));
    });
  }
  p.setOpacity(keep);
}

void HexBattleView::_draw_siege_drone(QPainter& p) {
  _layer("drone");
  const QImage* drone = _siege_drone_texture();
  if (!drone) return;
  const double r = hex_radius;
  // The bob changes the position but nothing in the key, so the same bake is reused throughout the
  // movement. With _stage_motion off the drone hangs still.
  const double bob = _stage_motion ? 4.0 * std::sin(_idle_clock * 3.0) : 0.0;
  const double side = 1.45 * r;
  const QPointF tl = hex_to_pixel({0, 0}) + QPointF(-0.35 * r, -1.35 * r + bob);
  const QColor tint = sim->siege_drone_ready ? QColor(Qt::white) : rgba(0.55, 0.58, 0.65, 0.72);
  // The anchor is (0, 0), so the point passed as the foot is the picture's top left corner. A
  // drone that is not ready is greyed, and the tint gives it a separate bake.
  _draw_standing_picture(p, "drone", *drone, tl, side, side, 0.0, 0.0, tint, false);
}

}  // namespace qdr
