/*
 * Paints what stands on the world map, taking game state, camera, textures, baked shadows and
 * lights from the canvas `_c`. Positions start in tiles and become pixels by multiplying by `eff`,
 * the pixels per tile, and adding the camera offset. In the silicon theme `silicon_paint_list`
 * merges clusters, objects and heroes into one list sorted by ground row, and `draw_silicon_world`
 * paints it back to front. The star theme draws object by object through `draw_star_object`, with
 * heroes in their own pass. Both share the shadow, flag and sentry helpers, and since
 * `draw_sentry` only queues guard counts in `_guard_badges`, `flush_guard_badges` has to run once
 * the objects are down.
 */
#include "ui/world/world_objects_renderer.h"

// What stands on the map: owner styles, the silicon painter's list of clusters, sites and heroes,
// the sprite tables of both themes and the heroes' badges.

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

#include "data/data_loader.h"
#include "sim/campaign/world_turn_sim.h"
#include "sim/world/world_map_gen.h"
#include "ui/kit/sprite_cache.h"
#include "ui/kit/ui_text.h"
#include "ui/world/world_map_canvas.h"

namespace qdr {

namespace {

const QColor kNeutral("#94A3B8");

// Turns a faction id into the word used in silicon art file names. FRONTIER_SCALE is the one
// irregular case and becomes "frontier"; the rest are simply lower-cased, so OPEN_DIFFUSION gives
// "open_diffusion".
QString faction_look(const std::string& faction) {
  if (faction == "FRONTIER_SCALE") return "frontier";
  return QString::fromStdString(faction).toLower();
}

// Light at the top of a citadel: `color` tints both the glow disc and the atmosphere light, while
// `glow` is a factor from 0 to 1 on the painter's opacity for the disc alone.
struct SpireColour {
  QColor color;
  double glow;
};

// An id without its own row, FRONTIER_SCALE included, ends at the pale blue default, so the caller
// gets a usable colour for any faction string.
SpireColour spire_colour(const std::string& faction) {
  if (faction == "OPEN_DIFFUSION") return {QColor("#4ADE80"), 0.16};
  if (faction == "SOVEREIGN_INFRA") return {QColor("#FACC15"), 0.18};
  if (faction == "EMBODIED_WORLD") return {QColor("#FB923C"), 0.14};
  if (faction == "SAFETY_GOVERNANCE") return {QColor("#D8B4FE"), 0.16};
  return {QColor("#7DD3FC"), 0.16};
}

// The clamp keeps a computed alpha within the 0 to 1 range that `setAlphaF` accepts. `c` is taken
// by value, so the caller's colour keeps its own alpha.
QColor with_alpha(QColor c, double a) {
  c.setAlphaF(std::clamp(a, 0.0, 1.0));
  return c;
}

// A negative stack count adds nothing instead of lowering the total: counts of 5, -2 and 3 give 8.
int64_t army_count(const Army& army) {
  int64_t n = 0;
  for (const ArmyStack& s : army) n += std::max<int64_t>(0, s.count);
  return n;
}

}  // namespace

// ---- owner styles ----

WorldObjectsRenderer::OwnerStyle WorldObjectsRenderer::owner_badge_style(int64_t owner_id) const {
  // Ids below 0 or past the player list, and a canvas without a simulation, all take the neutral
  // style, so callers may pass -1 for an unowned site. `faction_id` stays empty in that case,
  // which is how a neutral style differs from a player's.
  OwnerStyle s;
  if (owner_id < 0 || !_c.world_sim || owner_id >= static_cast<int64_t>(_c.world_sim->players.size())) {
    s.color = kNeutral;
    s.shape = "circle";
    s.faction_name = s.relation = ui::tr_key("UI_MAP_OWNER_NEUTRAL");
    return s;
  }
  std::string faction = _c.world_sim->player_view(owner_id).faction_id();
  if (faction.empty()) faction = "FRONTIER_SCALE";
  // Blue for player 0 and red for the others is only the fallback. A matching row in
  // FACTION_OWNER_STYLES replaces both colour and shape, so after the loop the colour may name the
  // faction and no longer the side; `is_ally` is what callers test for that.
  s.color = owner_id == 0 ? QColor("#38BDF8") : QColor("#F87171");
  s.shape = "diamond";
  for (const WorldMapCanvas::OwnerStyleRow& row : WorldMapCanvas::FACTION_OWNER_STYLES) {
    if (faction == row.faction) {
      s.color = QColor(row.color);
      s.shape = row.shape;
    }
  }
  s.is_ally = owner_id == 0;
  s.faction_id = QString::fromStdString(faction);
  s.faction_name = ui::tr_key("FAC_" + s.faction_id);
  s.relation = ui::tr_key(owner_id == 0 ? "UI_MAP_OWNER_ALLY" : "UI_MAP_OWNER_ENEMY");
  return s;
}

// Draws the small owner mark centred on `c`. The polygon shapes share one `drawPolygon` at the
// end; an unrecognised name, and "circle" itself, falls to the ellipse branch, so a new shape name
// shows as a circle until it has a branch here.
void WorldObjectsRenderer::draw_owner_emblem(QPainter& p, QPointF c, double radius, const QString& shape,
                                        const QColor& fill, const QColor& stroke) {
  // The floor keeps the mark visible when a zoomed-out map asks for a tiny radius. The factors
  // below even out the visual weight: at r = 10 a square reaches 8.2 from the centre and a circle
  // 8.5, while a diamond's points go the full 10.
  const double r = std::max(2.2, radius);
  p.setPen(QPen(stroke, 1.2));
  p.setBrush(fill);
  QPolygonF poly;
  if (shape == "diamond") {
    poly << c + QPointF(0, -r) << c + QPointF(r, 0) << c + QPointF(0, r) << c + QPointF(-r, 0);
  } else if (shape == "square") {
    const double h = 0.82 * r;
    poly << c + QPointF(-h, -h) << c + QPointF(h, -h) << c + QPointF(h, h) << c + QPointF(-h, h);
  } else if (shape == "triangle") {
    poly << c + QPointF(0, -r) << c + QPointF(0.94 * r, 0.8 * r) << c + QPointF(-0.94 * r, 0.8 * r);
  } else if (shape == "hex") {
    for (int i = 0; i < 6; ++i) {
      // Starting at -90 degrees puts the first corner straight up, since y grows downward; the
      // other five follow in steps of 60 degrees.
      const double a = -M_PI / 2 + i * M_PI / 3;
      poly << c + QPointF(std::cos(a) * r, std::sin(a) * r);
    }
  } else {
    p.drawEllipse(c, 0.85 * r, 0.85 * r);
    return;
  }
  p.drawPolygon(poly);
}

// ---- heroes ----

QPointF WorldObjectsRenderer::hero_center_tiles(int64_t pid) const {
  // While player 0 walks, the route's position between cells is used, so the figure glides along
  // the path. Every other hero is placed by its cell, and is moved aside by the dock offset when
  // an object shares that cell, so that neither hides the other. Past this line `world_sim` must
  // not be null.
  if (pid == 0 && _c._walking) return _c._routes.walk_tile_pos();
  const Cell cell = _c.world_sim->get_hero_cell(pid);
  QPointF c(cell.c + 0.5, cell.r + 0.5);
  if (_c.world_sim->map_objects.contains(cell)) c += _c._dock_offset();
  return c;
}

WorldObjectsRenderer::HeroMetrics WorldObjectsRenderer::silicon_hero_visual_metrics(int64_t pid, double eff) const {
  if (!_c.world_sim) return HeroMetrics{};
  return hero_metrics_at(_c._camera.offset() + hero_center_tiles(pid) * eff, eff);
}

// Derives all anchor points from the hero's centre in pixels, so that drawing and
// `silicon_hero_visual_metrics` agree on where the badge is. At eff = 64 the badge centre lies
// about 40 px above the hero with a radius of 17.3. The clamp holds the radius at 13 below roughly
// eff 48 and at 46 above roughly eff 170, keeping portraits readable at either end of the zoom.
WorldObjectsRenderer::HeroMetrics WorldObjectsRenderer::hero_metrics_at(QPointF centre, double eff) {
  HeroMetrics m;
  m.rig_center = centre;
  m.flag_anchor = m.rig_center + QPointF(0.04, -0.22) * eff;
  m.badge_center = m.flag_anchor + QPointF(0, -0.4) * eff;
  m.badge_radius = std::clamp(eff * 0.27, 13.0, 46.0);
  return m;
}

void WorldObjectsRenderer::draw_silicon_hero(QPainter& p, int64_t pid, QPointF centre, double eff) {
  const OwnerStyle st = owner_badge_style(pid);
  const PlayerView pv = _c.world_sim->player_view(pid);
  p.setRenderHint(QPainter::Antialiasing, true);
  // Ground.
  {
    p.save();
    // Squashing the y axis to 0.36 turns the circles below into ellipses lying on the ground: a
    // dark shadow first, then a smaller wash in the owner's colour. The save and restore pair
    // keeps this transform away from the rig and badge.
    p.translate(centre + QPointF(0.06, 0.24) * eff);
    p.scale(1.0, 0.36);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(6, 10, 18, 150));
    p.drawEllipse(QPointF(), 0.44 * eff, 0.44 * eff);
    p.setBrush(with_alpha(st.color, 0.3));
    p.drawEllipse(QPointF(), 0.28 * eff, 0.28 * eff);
    p.restore();
  }
  // The rig, falling back to the frontier rig.
  const double rs = 0.98 * eff;
  const QString rig_dir = QString(WorldMapCanvas::SILICON_DIR) + "vehicles/";
  const std::string faction = pv.faction_id().empty() ? "FRONTIER_SCALE" : pv.faction_id();
  QString rig = rig_dir + "rig_" + faction_look(faction) + ".png";
  // Only the emptiness of the `_data_id_path` result matters here; the file loaded is still the
  // lower-case name built above. An id that yields an empty path clears the rig, and the next line
  // then swaps in the frontier rig, as it also does when the texture cannot be loaded.
  if (faction != "FRONTIER_SCALE" && _c._data_id_path(rig_dir + "rig_%1.png", faction).isEmpty()) rig.clear();
  if (rig.isEmpty() || _c._load_tex(rig).isNull()) rig = rig_dir + "rig_frontier.png";
  const QPixmap rig_pm = _c._sprite(rig, QSize(int(std::lround(rs)), int(std::lround(rs))));
  // The corner is rounded to whole pixels so the sprite is not resampled. Taking 0.48 of the
  // height above the centre, against 0.5 of the width to the side, seats the rig slightly low on
  // its shadow.
  if (!rig_pm.isNull()) p.drawPixmap(QPointF(std::round(centre.x() - 0.5 * rs), std::round(centre.y() - 0.48 * rs)), rig_pm);
  // The staff.
  const HeroMetrics m = hero_metrics_at(centre, eff);
  const double br = m.badge_radius;
  p.setPen(QPen(with_alpha(st.color, 0.85), 2));
  // The staff is drawn before the badge because its upper end runs in under it: at eff = 64 it
  // stops 11.5 px below the badge centre, inside the 17.3 px radius, and the discs that follow
  // cover the end.
  p.drawLine(m.flag_anchor, m.badge_center + QPointF(0, 0.18 * eff));
  // The badge: the round portrait, or a disc in the owner's colour.
  p.setPen(Qt::NoPen);
  // The badge is built from the back outward in: a translucent halo at br + 3.8, a dark plate at
  // br + 2, then the portrait or a plain disc at br. The rings come last so they cover the
  // portrait's edge, and an enemy gets an extra thin red one at br + 3.
  p.setBrush(with_alpha(st.color, 0.28));
  p.drawEllipse(m.badge_center, br + 3.8, br + 3.8);
  p.setBrush(QColor("#0B1220"));
  p.drawEllipse(m.badge_center, br + 2, br + 2);
  QString portrait;
  if (_c.loader) {
    if (const ojson* hero = _c.loader->heroes.find(pv.hero_id())) portrait = _c._portrait_asset_path(read_str(*hero, "portrait", ""));
  }
  // `portrait` is still empty when there is no loader, the hero id is unknown or its path does not
  // resolve. All of these, and a failed load, leave a null image and lead to the plain disc.
  const QImage round = portrait.isEmpty() ? QImage() : _c._load_circular_portrait(portrait);
  if (!round.isNull()) {
    const int side = std::max(2, static_cast<int>(std::lround(2 * br)));
    // The key prefix keeps the round-cut portrait apart from any picture cached under the bare
    // path. `side` is at least 2, so the requested size is never empty.
    const QPixmap pm = SpriteCache::instance().scaled_image("wm:round:" + portrait, round, QSize(side, side),
                                                             Qt::IgnoreAspectRatio);
    p.drawPixmap(QPointF(std::round(m.badge_center.x() - side / 2.0), std::round(m.badge_center.y() - side / 2.0)), pm);
  } else {
    p.setBrush(st.color);
    p.drawEllipse(m.badge_center, br, br);
  }
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(st.color, 2.4));
  p.drawEllipse(m.badge_center, br + 1.2, br + 1.2);
  if (!st.is_ally) {
    p.setPen(QPen(QColor("#EF4444"), 1.3));
    p.drawEllipse(m.badge_center, br + 3, br + 3);
  }
  // The pip.
  draw_owner_emblem(p, m.badge_center + QPointF(0.72, 0.72) * br, std::max(4.2, 0.26 * br), st.shape, st.color,
                     st.is_ally ? QColor(Qt::white) : QColor("#0B0F17"));
}

// ---- the silicon painter's list ----

std::vector<WorldObjectsRenderer::PaintItem> WorldObjectsRenderer::silicon_paint_list(const std::string& link_exit_key) const {
  // Builds the draw order for one paint. Items hold raw pointers to clusters and map objects, so
  // the list must be used before either container changes. `sort_y` is the row at which a thing
  // touches the ground, so a larger value is nearer the viewer and is painted later.
  std::vector<PaintItem> items;
  if (!_c.world_sim) return items;
  const double eff = _c._eff();
  items.reserve(_c._terrain.clusters().size() + _c.world_sim->map_objects.size() + _c.world_sim->players.size());
  for (const WorldTerrainRenderer::Cluster& c : _c._terrain.clusters()) items.push_back({c.sort_y, PaintItem::ClusterItem, &c, -1, {}});
  for (const auto& e : _c.world_sim->map_objects) {
    if (!e.obj.pos) continue;
    // Objects in unrevealed cells are left out, except the one whose key matches `link_exit_key`,
    // which is shown even under the fog.
    if (!_c.world_sim->is_revealed(*e.obj.pos) && e.key != link_exit_key) continue;
    // The offsets order things within one row: in row 4 a plain object sorts at 4.78, a castle at
    // 4.95 and a standing hero at 5.05, so the hero is painted over whatever shares its row.
    items.push_back({e.obj.pos->r + (e.obj.type == "CASTLE" ? 0.95 : 0.78), PaintItem::ObjectItem, &e.obj, -1, {}});
  }
  for (int64_t pid = 0; pid < static_cast<int64_t>(_c.world_sim->players.size()); ++pid) {
    if (!_c.world_sim->has_living_hero(pid)) continue;
    const Cell cell = _c.world_sim->get_hero_cell(pid);
    // Player 0's hero is listed even in a cell that is not revealed; the others appear only where
    // the map is.
    if (pid != 0 && !_c.world_sim->is_revealed(cell)) continue;
    const QPointF t = hero_center_tiles(pid);
    double sy = cell.r + 1.05;
    // On the move the sort row follows the interpolated position, so the hero passes behind and in
    // front of scenery at the right moment. The 0.55 matches the standing case: at the centre of
    // row 4, 4.5 + 0.55 gives the same 5.05, so nothing jumps when the walk starts or ends.
    if (pid == 0 && _c._walking) sy = t.y() + 0.55;
    else if (_c.world_sim->map_objects.contains(cell)) sy = cell.r + 1.05 + _c._dock_offset().y() + 0.15;
    // The centre is stored in screen pixels at `_c._eff()`, while objects work theirs out from the
    // `eff` given to `draw_silicon_world`. Both have to be the same scale or heroes drift off the
    // map.
    items.push_back({sy, PaintItem::HeroItem, nullptr, pid, _c._camera.offset() + t * eff});
  }
  // The sort is stable so that equal rows keep the order of insertion, clusters then objects then
  // heroes by id. Ties would otherwise be free to change order between paints and flicker.
  std::stable_sort(items.begin(), items.end(),
                   [](const PaintItem& a, const PaintItem& b) { return a.sort_y < b.sort_y; });
  return items;
}

void WorldObjectsRenderer::draw_silicon_world(QPainter& p, double eff, int, int, const std::string& link_exit_key) {
  // Roads and bridges come first (the road network draws them).
  for (const PaintItem& it : silicon_paint_list(link_exit_key)) {
    // `data` is an untyped pointer, so the item type is what makes each cast valid; a new item
    // type needs its own branch, as the last one treats everything left over as a hero.
    if (it.type == PaintItem::ClusterItem) _c._terrain.draw_silicon_cluster(p, *static_cast<const WorldTerrainRenderer::Cluster*>(it.data), eff);
    else if (it.type == PaintItem::ObjectItem) draw_silicon_object(p, *static_cast<const MapObject*>(it.data), eff);
    else draw_silicon_hero(p, it.pid, it.center, eff);
  }
}

QColor WorldObjectsRenderer::silicon_pickup_tint(Cell cell) const {
  // The cell is clamped onto the map before it becomes a row-by-row index: on a map 40 wide, row 2
  // and column 3 give 2 * 40 + 3 = 83. The widening to `size_t` comes before the multiplication.
  // Biomes outside 0 to 4 share the default tint.
  const int x = std::clamp(cell.c, 0, std::max(0, _c.world_sim->map_width - 1));
  const int y = std::clamp(cell.r, 0, std::max(0, _c.world_sim->map_height - 1));
  switch (_c._terrain.map_biome(static_cast<size_t>(y) * _c.world_sim->map_width + x)) {
    case 0: return QColor::fromRgbF(0.93f, 0.97f, 1.0f);
    case 1: return QColor::fromRgbF(0.92f, 0.98f, 0.94f);
    case 2: return QColor::fromRgbF(0.97f, 0.94f, 0.9f);
    case 3: return QColor::fromRgbF(1.0f, 0.93f, 0.87f);
    case 4: return QColor::fromRgbF(0.95f, 0.93f, 0.99f);
    default: return QColor::fromRgbF(0.89f, 0.87f, 0.96f);
  }
}

void WorldObjectsRenderer::draw_pickup_grounded_shadow(QPainter& p, QPointF c, double size) {
  // The size is rounded first because the bake key holds whole pixels, and the painting below
  // reads nothing but `s`. At s = 40 the contact point lies 10.4 px under the centre and the bake
  // reaches 64 px to each side.
  const int s = std::max(2, static_cast<int>(std::lround(size)));
  // Baked about the contact point; the cast part reaches 0.64 s from it.
  _c._blit_baked(p, c + QPointF(0, 0.26 * s), {world_bakes::ShadowKey::Pickup, s, true}, int(1.5 * s) + 4,
              [&](QPainter& bp) {
    const QImage disc = _c._tinted_disc(QColor("#0A0F18"));
    // The cast part is shifted, turned by about 8 degrees and flattened inside its own save and
    // restore. Without the restore the two contact discs below would inherit the shift and tilt
    // and slide out from under the pickup.
    bp.save();
    bp.translate(QPointF(0.16 * s, 0.02 * s));
    bp.rotate(0.14 * 180.0 / M_PI);
    bp.scale(1.0, 0.42);
    bp.setOpacity(0.22);
    bp.drawImage(QRectF(-0.48 * s, -0.48 * s, 0.96 * s, 0.96 * s), disc);
    bp.restore();
    bp.scale(1.0, 0.36);
    bp.setOpacity(0.42);
    bp.drawImage(QRectF(-0.44 * s, -0.44 * s, 0.88 * s, 0.88 * s), disc);
    bp.setOpacity(0.34);
    bp.drawImage(QRectF(-0.3 * s, -0.3 * s, 0.6 * s, 0.6 * s), disc);
  });
}

// Stands a small figure of the guarding unit at the lower right of a site; `k` is its size in
// tiles. It draws nothing once the site is cleared or when no guard unit is set, so callers need
// no check of their own.
void WorldObjectsRenderer::draw_sentry(QPainter& p, const MapObject& obj, QPointF centre, double k, double eff) {
  if (obj.is_cleared() || !obj.guard_unit || obj.guard_unit->empty()) return;
  const QString path = _c._data_id_path("assets/units/%1.png", *obj.guard_unit, true);
  const double s = k * eff;
  const QPointF at = centre + QPointF(0.32 * eff, 0.24 * eff);
  const QPixmap pm = path.isEmpty() ? QPixmap() : _c._sprite(path, QSize(int(std::lround(s)), int(std::lround(s))));
  // Without its sprite a sentry shows nothing, not even a count floating on its own.
  if (pm.isNull()) return;
  draw_landmark_shadow(p, at + QPointF(0, 0.36 * s), 0.78 * s);
  p.drawPixmap(QPointF(std::round(at.x() - s / 2), std::round(at.y() - s / 2)), pm);
  // Too far out the number could not be read, so only the figure is shown.
  if (eff < GUARD_BADGE_MIN_EFF) return;
  const int64_t n = army_count(WorldTurnSim::get_object_guard_army(obj));
  if (n > 0) {
    const int threat = static_cast<int>(
        std::clamp<int64_t>(_c.world_sim->estimate_guard_threat(0, army_to_json(WorldTurnSim::get_object_guard_army(obj))), 0, 4));
    // The badge is queued, not painted, because objects in later rows could still cover it. It is
    // anchored to the bottom middle of the sprite and keeps its own `eff` for the font size.
    _guard_badges.push_back({QPointF(at.x(), at.y() + s / 2), n, threat, eff});
  }
}

// Paints the queued guard counts above everything drawn so far and empties the queue. If the queue
// were not cleared, the badges of earlier paints would pile up at stale positions.
void WorldObjectsRenderer::flush_guard_badges(QPainter& p) {
  p.setRenderHint(QPainter::Antialiasing, true);
  for (const GuardBadge& b : _guard_badges) {
    QFont f = p.font();
    // At eff = 64 the size is 0.17 * 64 = 10.9, rounded to 11; the limits keep the digits between
    // 9 and 13 px.
    f.setPixelSize(std::clamp(static_cast<int>(std::lround(0.17 * b.eff)), 9, 13));
    f.setBold(true);
    p.setFont(f);
    const QFontMetricsF fm(f);
    const QString text = QString::number(b.count);
    const double th = fm.height();
    const double w = fm.horizontalAdvance(text) + 10, h = th + 3;
    // The pill straddles the sprite's lower edge: with a text height of 14 it is 17 high, 9.1
    // above the anchor and 7.9 below.
    const QRectF r(b.at.x() - w / 2, b.at.y() - 0.65 * th, w, h);
    const QColor tier(WorldMapCanvas::THREAT_COLORS[static_cast<size_t>(std::clamp(b.threat, 0, 4))]);
    QColor wash = tier;
    wash.setAlphaF(0.28f);
    // Moves each channel 55 percent of the way to white so the digits stand out from the wash of
    // the same hue: 0.4 becomes 0.4 + 0.6 * 0.55 = 0.73.
    const QColor light = QColor::fromRgbF(tier.redF() + (1.0f - tier.redF()) * 0.55f,
                                          tier.greenF() + (1.0f - tier.greenF()) * 0.55f,
                                          tier.blueF() + (1.0f - tier.blueF()) * 0.55f);
    p.setPen(Qt::NoPen);
    // The nearly opaque dark base goes under the translucent tier wash; with the wash alone the
    // terrain would show through behind the digits.
    p.setBrush(QColor::fromRgbF(0.03f, 0.05f, 0.09f, 0.94f));
    p.drawRoundedRect(r, h / 2, h / 2);
    p.setBrush(wash);
    p.setPen(QPen(tier, 1.5));
    p.drawRoundedRect(r, h / 2, h / 2);
    p.setPen(light);
    p.drawText(r, Qt::AlignCenter, text);
  }
  _guard_badges.clear();
}

void WorldObjectsRenderer::draw_silicon_object(QPainter& p, const MapObject& obj, double eff) {
  if (!obj.pos) return;
  const Cell cell = *obj.pos;
  const QPointF c = _c._cell_center(cell);
  // The margin is three tiles on every side, not one, because large sprites and lights spill far
  // beyond their cell: a sanctum is 2.72 tiles wide and its light reaches 1.92 tiles. A tighter
  // test would make them pop in at the edges.
  if (c.x() < -2 * eff - eff || c.y() < -2 * eff - eff || c.x() > _c.width() + 3 * eff || c.y() > _c.height() + 3 * eff)
    return;
  p.setRenderHint(QPainter::Antialiasing, true);
  const QRectF inset(_c._camera.offset().x() + cell.c * eff + 2, _c._camera.offset().y() + cell.r * eff + 2, eff - 4, eff - 4);
  const std::string& type = obj.type;
  const int64_t owner = obj.owner_id.value_or(-1);
  const bool cleared = obj.is_cleared();
  const QColor grey(WorldMapCanvas::SPENT_GREY);
  // Shared sprite drawing for the landmarks. `a` and `b` say what share of the sprite lies left of
  // and above the cell centre, so b = 0.58 lifts the art and leaves its base near the ground. The
  // shadows are drawn first and appear even if the art is missing; a null `tint` leaves the
  // colours alone.
  auto sprite = [&](const QString& path, double size_tiles, double a, double b, bool cast, const QColor* tint) {
    const double s = size_tiles * eff;
    if (cast) draw_landmark_cast_shadow(p, c + QPointF(0, 0.24 * eff), s * 0.72);
    draw_landmark_shadow(p, c + QPointF(0, 0.24 * eff), s * 0.72);
    const QPixmap pm = path.isEmpty() ? QPixmap() : _c._sprite(path, QSize(int(std::lround(s)), int(std::lround(s))), tint);
    if (!pm.isNull()) p.drawPixmap(QPointF(std::round(c.x() - a * s), std::round(c.y() - b * s)), pm);
    return !pm.isNull();
  };
  // `fx` and `fy` are fractions of the inset cell, 0 to 1 from its top left. An unowned site gets
  // no flag, so the branches call this without testing the owner.
  auto flag_at = [&](double fx, double fy, double scale = 1.0) {
    if (owner < 0) return;
    const OwnerStyle st = owner_badge_style(owner);
    const QPointF base(inset.x() + fx * inset.width(), inset.y() + fy * inset.height());
    draw_mine_flag(p, base, eff * scale, st.color, st.shape, st.is_ally);
  };
  // Radii are in tiles and halved vertically to lie flat. Passing 0 for `ring_r` leaves out the
  // ring, and a fill radius of 0 leaves the ring alone, as the watchtower does.
  auto disc = [&](double r, const QColor& fill, double ring_r, const QColor& ring) {
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawEllipse(c, r * eff, r * eff * 0.5);
    if (ring_r > 0) {
      p.setBrush(Qt::NoBrush);
      p.setPen(QPen(ring, 1.6));
      p.drawEllipse(c, ring_r * eff, ring_r * eff * 0.5);
    }
  };
  if (type == "PORTAL") {
    sprite("assets/landmarks/travel/land_portal.png", 1.18, 0.5, 0.58, false, nullptr);
    _c._atmosphere.add_light(c, 0.86 * eff, QColor(192, 132, 252, 120));
  } else if (type == "FERRY") {
    sprite("assets/landmarks/travel/ferry_dock.png", 1.16, 0.5, 0.52, false, nullptr);
  } else if (type == "CASTLE") {
    const std::string faction = obj.faction_id.value_or("");
    // The look, and with it the citadel path, stays empty for a faction id that gives no path.
    // That case and a citadel texture that does not load both lead to the older castle art at 2.15
    // tiles in place of 2.48.
    const QString look = _c._data_id_path("%1", faction).isEmpty() ? QString() : faction_look(faction);
    QString path = look.isEmpty() ? QString() : QString(WorldMapCanvas::SILICON_DIR) + "citadels/citadel_" + look + "_v4.png";
    double size = 2.48;
    const bool citadel = !path.isEmpty() && !_c._load_tex(path).isNull();
    if (!citadel) {
      path = _c._data_id_path("assets/landmarks/castles/%1.png", faction);
      size = 2.15;
    }
    // The tide marks go down before the castle sprite so that the building covers the inner part
    // of them.
    if (owner >= 0) draw_tide_site(p, c, eff);
    sprite(path, size, 0.5, 0.58, true, nullptr);
    if (owner >= 0) {
      const OwnerStyle st = owner_badge_style(owner);
      draw_mine_flag(p, c + QPointF(-0.72, -0.36) * eff, eff * 1.15, st.color, st.shape, st.is_ally);
    }
    else draw_sentry(p, obj, c, 0.62, eff);
    if (citadel) {
      const SpireColour sc = spire_colour(faction);
      // The glow sits at the spire's tip, 0.34 of the sprite height above the centre: 0.34 * 2.48
      // * 64 is about 54 px at eff = 64. It belongs to the citadel art only, as the fallback
      // castle has other proportions.
      const QPointF tip = c - QPointF(0, 0.34 * size * eff);
      const double old = p.opacity();
      // Multiplying by the old opacity keeps any fade the caller has set, and the old value is put
      // back afterwards so that later drawing is not dimmed.
      p.setOpacity(old * sc.glow);
      const double g = 1.08 * eff;
      p.drawImage(QRectF(tip.x() - g / 2, tip.y() - g / 2, g, g), _c._tinted_disc(sc.color));
      p.setOpacity(old);
      _c._atmosphere.add_light(tip, 1.72 * eff, with_alpha(sc.color, 0.42));
    }
  } else if (type == "WILD_BARRACKS") {
    sprite("assets/landmarks/world/wild_barracks.png", 1.24, 0.5, 0.56, true, nullptr);
    draw_sentry(p, obj, c, 0.6, eff);
    flag_at(0.86, 0.68);
  } else if (type == "GATE_GUARD") {
    if (cleared) return;
    const QColor tone(obj.gate_role.value_or("") == "BORDER" ? "#F59E0B" : "#EF4444");
    disc(0.52, with_alpha(tone, 0.22), 0.46, with_alpha(tone, 0.85));
    // The fallback unit is for the large gate sprite only. `draw_sentry` reads `guard_unit`
    // itself, so a gate without one shows the big figure but no small sentry and no count.
    sprite(_c._data_id_path("assets/units/%1.png", obj.guard_unit.value_or("NEU_T4_HALLUCINATION"), true), 1.06, 0.5, 0.58,
           false, nullptr);
    draw_sentry(p, obj, c, 0.66, eff);
  } else if (type == "CHARGE_STATION") {
    // A station is spent for the week it was used in: used in week 3, it is grey in week 3 and lit
    // again in week 4. One never used counts as -1 and is therefore ready from the start.
    const bool ready = obj.used_week.value_or(-1) < _c.world_sim->current_week();
    if (ready) disc(0.5, QColor(34, 211, 238, 60), 0.44, QColor(103, 232, 249, 200));
    const QColor tint = ready ? QColor("#A5F3FC") : grey;
    sprite("assets/landmarks/world/ancient_shrine.png", 1.08, 0.5, 0.56, false, &tint);
  } else if (type == "WATCHTOWER") {
    disc(0.0, Qt::transparent, 0.48, QColor(186, 230, 253, 190));
    const QColor tint("#D6EEFF");
    sprite("assets/world_tiles/obelisk.png", 1.12, 0.5, 0.58, false, &tint);
    flag_at(0.84, 0.68);
  } else if (type == "COMPUTE_MILL") {
    if (owner < 0) disc(0.48, QColor(245, 158, 11, 110), 0.0, Qt::transparent);
    sprite("assets/landmarks/sites/syn.png", 1.08, 0.5, 0.54, false, nullptr);
    flag_at(0.84, 0.68);
  } else if (type == "MINE") {
    const std::string res = obj.res_type.value_or("CAP");
    sprite(_c._data_id_path("assets/landmarks/sites/%1.png", res), 1.18, 0.5, 0.56, true, nullptr);
    if (res == "PWR") _c._atmosphere.add_light(c, 0.93 * eff, QColor(251, 191, 36, 110));
    draw_sentry(p, obj, c, 0.58, eff);
    flag_at(0.86, 0.68);
  } else if (type == "VAULT" || type == "OBELISK") {
    const QString path = type == "VAULT" ? "assets/world_tiles/vault.png" : "assets/world_tiles/obelisk.png";
    // Dividing by `eff` cancels the multiplication inside `sprite`, so this size is measured
    // against the inset cell: at eff = 64 the vault is 1.24 * 60 = 74.4 px wide, not 79.4.
    sprite(path, (type == "VAULT" ? 1.24 : 1.12) * inset.width() / eff, 0.5, 0.56, true, cleared ? &grey : nullptr);
    draw_sentry(p, obj, c, 0.58, eff);
  } else if (type == "SANCTUM") {
    QString path = QString(WorldMapCanvas::SILICON_DIR) + "citadels/sanctum_blackbox_v4.png";
    // Each step tries the next older landmark only when the texture so far is null, so the order
    // of these lines is the order of preference.
    if (_c._load_tex(path).isNull()) path = WorldMapCanvas::SANCTUM_LANDMARK_V4;
    if (_c._load_tex(path).isNull()) path = WorldMapCanvas::SANCTUM_LANDMARK;
    sprite(path, 2.72, 0.5, 0.6, true, cleared ? &grey : nullptr);
    if (!cleared) _c._atmosphere.add_light(c, 1.92 * eff, QColor(167, 139, 250, 120));
    draw_sentry(p, obj, c, 0.68, eff);
  } else if (type == "PICKUP_RES" || type == "PICKUP_CHEST" || type == "PICKUP_SHRINE") {
    QString path;
    double size = 0.68, b = 0.48;
    if (type == "PICKUP_RES") {
      const std::string res = obj.res_type.value_or("");
      path = _c._data_id_path("assets/landmarks/pickups/pickup_%1.png", res);
      // Resource pickups prefer their own map art and fall back to the plain resource icon. If
      // neither path resolves, the shadow and any sentry are still drawn.
      if (path.isEmpty() || _c._load_tex(path).isNull()) path = _c._data_id_path("assets/resources/%1.png", res);
    } else if (type == "PICKUP_CHEST") {
      path = "assets/landmarks/pickups/pickup_chest.png";
      size = 0.74;
    } else {
      path = "assets/landmarks/pickups/pickup_shrine.png";
      size = 0.82;
      b = 0.52;
    }
    draw_pickup_grounded_shadow(p, c, size * eff);
    const QColor tint = silicon_pickup_tint(cell);
    const double s = size * eff;
    const QPixmap pm = path.isEmpty() ? QPixmap() : _c._sprite(path, QSize(int(std::lround(s)), int(std::lround(s))), &tint);
    if (!pm.isNull()) p.drawPixmap(QPointF(std::round(c.x() - 0.5 * s), std::round(c.y() - b * s)), pm);
    draw_sentry(p, obj, c, 0.5, eff);
  } else {
    // Any type not named above is treated as a bare guard: the unit stands in the cell itself, and
    // once beaten it leaves nothing behind.
    if (cleared) return;
    const QString path = _c._data_id_path("assets/units/%1.png", obj.guard_unit.value_or("NEU_T1_CRAWLER"), true);
    draw_landmark_shadow(p, c + QPointF(0, 0.3 * eff), inset.width() * 0.8);
    const QPixmap pm = path.isEmpty() ? QPixmap() : _c._sprite(path, inset.size().toSize());
    if (!pm.isNull()) p.drawPixmap(inset.topLeft(), pm);
  }
}

// ---- the star theme ----

void WorldObjectsRenderer::draw_star_object(QPainter& p, const MapObject& obj, double eff) {
  if (!obj.pos) return;
  const Cell cell = *obj.pos;
  const QRectF inset(_c._camera.offset().x() + cell.c * eff + 2, _c._camera.offset().y() + cell.r * eff + 2, eff - 4, eff - 4);
  // One tile of margin is added round the canvas before the test, so art that overhangs its cell
  // does not vanish while still partly in view.
  if (!inset.intersects(QRectF(_c.rect()).adjusted(-eff, -eff, eff, eff))) return;
  p.setRenderHint(QPainter::Antialiasing, true);
  const QPointF c = inset.center();
  const std::string& type = obj.type;
  const bool cleared = obj.is_cleared();
  const int64_t owner = obj.owner_id.value_or(-1);
  const QColor grey(WorldMapCanvas::SPENT_GREY);
  const QString dir = WorldMapCanvas::STAR_DIR;
  // Here `k` is relative to the inset width, not the tile: at eff = 64 a vault with k = 1.17 is 70
  // px. The result tells whether anything was drawn, which the fallback chains below depend on.
  auto scaled = [&](const QString& path, double k, const QColor* tint) {
    const double s = k * inset.width();
    const QPixmap pm = path.isEmpty() ? QPixmap() : _c._sprite(path, QSize(int(std::lround(s)), int(std::lround(s))), tint);
    if (!pm.isNull()) p.drawPixmap(QPointF(std::round(c.x() - s / 2), std::round(c.y() - s / 2)), pm);
    return !pm.isNull();
  };
  auto guard_sprite = [&](const char* def) { return _c._data_id_path("assets/units/%1.png", obj.guard_unit.value_or(def), true); };
  if (type == "PORTAL") {
    draw_portal(p, c, eff);
  } else if (type == "FERRY") {
    draw_ferry_dock(p, c, eff);
  } else if (type == "CASTLE") {
    const std::string faction = obj.faction_id.value_or("FRONTIER_SCALE");
    if (owner >= 0) draw_tide_site(p, c, eff);
    // `value_or` above covers only a missing faction; an empty string is caught here, so both end
    // at the frontier castle.
    scaled(_c._data_id_path(dir + "%1.png", faction.empty() ? "FRONTIER_SCALE" : faction), 1.61, nullptr);
    const double r = std::clamp(0.092 * eff, 3.2, 6.2);
    const QPointF dot(inset.x() + 0.83 * inset.width(), inset.y() + 0.8 * inset.height());
    p.setPen(Qt::NoPen);
    p.setBrush(QColor("#0B0F17"));
    p.drawEllipse(dot, r + 1.5, r + 1.5);
    p.setBrush(owner == 0 ? QColor("#38BDF8") : QColor("#EF4444"));
    p.drawEllipse(dot, r, r);
  } else if (type == "MINE") {
    scaled(_c._data_id_path(dir + "%1.png", obj.res_type.value_or("CAP")), 0.91, nullptr);
    draw_sentry(p, obj, c, 0.54, eff);
    if (owner >= 0) {
      const QPointF base(inset.x() + 0.84 * inset.width(), inset.y() + 0.72 * inset.height());
      // The flag is given the ally trim whoever owns the mine, so in this theme the pennant colour
      // alone tells the sides apart.
      draw_mine_flag(p, base, eff, owner == 0 ? QColor("#22C55E") : QColor("#EF4444"), "diamond", true);
    }
  } else if (type == "VAULT" || type == "OBELISK") {
    const bool vault = type == "VAULT";
    const double k = vault ? 1.17 : 1.04;
    draw_landmark_shadow(p, c + QPointF(0, 0.25 * eff), k * inset.width() * (vault ? 0.95 : 0.72));
    // The art is tried in order: the type's own picture, for an obelisk the shrine, then the guard
    // unit if the site is not cleared. A cleared site with no art at all keeps just its shadow.
    bool drawn = scaled(vault ? dir + "vault.png" : dir + "obelisk.png", k, cleared ? &grey : nullptr);
    if (!drawn && !vault) drawn = scaled("assets/landmarks/world/ancient_shrine.png", k, cleared ? &grey : nullptr);
    if (!drawn && !cleared) scaled(guard_sprite("NEU_T1_CRAWLER"), k, nullptr);
    draw_sentry(p, obj, c, 0.58, eff);
  } else if (type == "SANCTUM") {
    const double s = 1.7 * eff;
    draw_landmark_cast_shadow(p, c + QPointF(0, 0.3 * eff), s * 0.8);
    draw_landmark_shadow(p, c + QPointF(0, 0.3 * eff), s * 0.8);
    const QPixmap pm = _c._sprite(WorldMapCanvas::SANCTUM_LANDMARK, QSize(int(std::lround(s)), int(std::lround(s))), cleared ? &grey : nullptr);
    if (!pm.isNull()) {
      p.drawPixmap(QPointF(std::round(c.x() - s / 2), std::round(c.y() - s / 2)), pm);
    } else if (!cleared && scaled(guard_sprite("NEU_T7_LEVIATHAN"), 1.0, nullptr)) {
    } else {
      // Last resort, a plain ring. It is reached when the landmark art is missing and either the
      // sanctum is cleared or its guard has no sprite; the condition above has already drawn the
      // guard if it could.
      p.setPen(QPen(QColor("#D8B4FE"), 2));
      p.setBrush(Qt::NoBrush);
      p.drawEllipse(c, 0.37 * eff, 0.37 * eff);
    }
    draw_sentry(p, obj, c, 0.68, eff);
  } else if (type == "PICKUP_RES" || type == "PICKUP_CHEST" || type == "PICKUP_SHRINE") {
    QString path;
    QString fallback;
    double size = 0.72, shadow_dy = 0.2;
    const std::string res = obj.res_type.value_or("");
    if (type == "PICKUP_RES") {
      path = dir + "cargo.png";
      fallback = _c._data_id_path("assets/resources/%1.png", res);
    } else if (type == "PICKUP_CHEST") {
      path = dir + "chest.png";
      fallback = "assets/world_tiles/vault.png";
      size = 0.76;
    } else {
      path = dir + "shrine.png";
      fallback = "assets/landmarks/world/ancient_shrine.png";
      size = 0.82;
      shadow_dy = 0.22;
    }
    if (_c._load_tex(path).isNull()) path = fallback;
    const double s = size * eff;
    draw_landmark_shadow(p, c + QPointF(0, shadow_dy * eff), s * 0.8);
    const QPixmap pm = path.isEmpty() ? QPixmap() : _c._sprite(path, QSize(int(std::lround(s)), int(std::lround(s))));
    if (!pm.isNull()) p.drawPixmap(QPointF(std::round(c.x() - 0.5 * s), std::round(c.y() - 0.56 * s)), pm);
    if (type == "PICKUP_RES") {
      const QString icon = _c._data_id_path("assets/resources/%1.png", res);
      // The resource icon marks what the shared cargo crate holds. It is 0.38 of the crate's size,
      // with its top left corner just past the centre, so it sits in the lower right quarter.
      const double is = 0.38 * s;
      const QPixmap ipm = icon.isEmpty() ? QPixmap() : _c._sprite(icon, QSize(int(std::lround(is)), int(std::lround(is))));
      if (!ipm.isNull()) p.drawPixmap(QPointF(std::round(c.x() + 0.1 * s), std::round(c.y() + 0.02 * s)), ipm);
    }
    draw_sentry(p, obj, c, 0.5, eff);
  } else {
    if (cleared) return;
    scaled(guard_sprite("NEU_T1_CRAWLER"), 1.0, nullptr);
  }
}

void WorldObjectsRenderer::draw_star_heroes(QPainter& p, double eff) {
  p.setRenderHint(QPainter::Antialiasing, true);
  for (int64_t pid = 0; pid < static_cast<int64_t>(_c.world_sim->players.size()); ++pid) {
    if (!_c.world_sim->has_living_hero(pid)) continue;
    const Cell cell = _c.world_sim->get_hero_cell(pid);
    if (pid != 0 && !_c.world_sim->is_revealed(cell)) continue;
    QPointF t(cell.c + 0.5, cell.r + 0.5);
    if (_c.world_sim->map_objects.contains(cell)) t += WorldMapCanvas::DOCK_OFFSET;
    const QPointF c = _c._camera.offset() + t * eff;
    const QColor tone = pid == 0 ? QColor("#A5F3FC") : QColor("#FCA5A5");
    const double r = 0.38 * eff;
    p.setPen(QPen(tone, 2));
    p.setBrush(Qt::NoBrush);
    // `drawArc` counts in sixteenths of a degree, with negative angles running clockwise. The arc
    // starts at -17.2 degrees (-275) and spans -145.6 degrees (-2330), forming a cup that is open
    // at the top under the ship.
    p.drawArc(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), int(std::lround(-0.3 * 180 / M_PI * 16)),
              int(std::lround(-(M_PI - 0.6) * 180 / M_PI * 16)));
    // Takes white 18 percent of the way to the side's tone, so the ship keeps its own shading: a
    // red channel of 0.65 in the tone gives 1 - 0.18 * 0.35 = 0.94.
    QColor tint = QColor::fromRgbF(1.0f - 0.18f * (1.0f - tone.redF()), 1.0f - 0.18f * (1.0f - tone.greenF()),
                                   1.0f - 0.18f * (1.0f - tone.blueF()));
    draw_space_prop(p, "command_ship", c, 0.92 * eff, tint);
  }
}

}  // namespace qdr

// Props the map puts on its sites: the tide marks round owned towns, the star theme's ferry docks
// and portals, and the sanctum banner while the sanctum is the route's goal.

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "sim/campaign/world_turn_sim.h"
#include "ui/kit/asset_store.h"
#include "ui/kit/ui_text.h"
#include "ui/world/world_map_canvas.h"

namespace qdr {

namespace {

// Points of the arc of radius r about c from angle a0 to a1 (screen angles: y grows downward).
QPolygonF arc_points(QPointF c, double r, double a0, double a1) {
  // Twelve segments per radian keep the curve smooth, with at least six for short arcs. The
  // warning arc spans 2.16 radians, so 25.9 rounds up to 26 segments and 27 points. Using the
  // absolute value lets an arc run in either direction.
  const int n = std::max(6, static_cast<int>(std::ceil(std::abs(a1 - a0) * 12.0)));
  QPolygonF out;
  out.reserve(n + 1);
  for (int i = 0; i <= n; ++i) {
    const double a = a0 + (a1 - a0) * i / n;
    out << c + QPointF(r * std::cos(a), r * std::sin(a));
  }
  return out;
}

}  // namespace

// Marks the tide's stage round one town. The stage belongs to the whole world, so all the towns
// that get a mark show the same one; painter state is saved and restored because the castle is
// drawn right after.
void WorldObjectsRenderer::draw_tide_site(QPainter& p, QPointF centre, double eff) {
  if (!_c.world_sim) return;
  // Only towns whose centre lies within a tile of the canvas.
  if (!QRectF(_c.rect()).adjusted(-eff, -eff, eff, eff).contains(centre)) return;
  const TideStage stage = _c.world_sim->tide_stage();
  if (stage == TideStage::QUIET) return;
  p.save();
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setBrush(Qt::NoBrush);
  if (stage == TideStage::WARNING) {
    p.setPen(QPen(QColor("#E9C982"), 1.6, Qt::SolidLine, Qt::RoundCap));
    // With y growing downward, negative angles lie above the centre. The two limits are 1.08
    // radians either side of straight up, giving an even arch over the town.
    p.drawPolyline(arc_points(centre, 0.58 * eff, -2.65, -0.49));
  } else if (stage == TideStage::OUTBREAK || stage == TideStage::ACTIVE) {
    const bool outbreak = stage == TideStage::OUTBREAK;
    const double r = (outbreak ? 0.75 : 0.64) * eff;
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgbF(0.76f, 0.3f, 0.19f, 0.16f));
    p.drawEllipse(centre, r, r);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor("#FFC59E"), outbreak ? 2.0 : 1.4, Qt::SolidLine, Qt::RoundCap));
    // Four arcs of 1.04 radians, one per quarter turn, leave gaps of about 0.53 radians, which
    // makes a broken ring round the reddish fill.
    for (int q = 0; q < 4; ++q) {
      const double start = q * std::numbers::pi / 2.0;
      p.drawPolyline(arc_points(centre, r, start + 0.16, start + 1.2));
    }
    draw_world_prop(p, "tide_rift", centre + QPointF(0.51, -0.34) * eff, (outbreak ? 0.52 : 0.4) * eff);
  } else if (stage == TideStage::CLEARED) {
    const QPointF c = centre + QPointF(0.46, -0.39) * eff;
    const double r = 0.11 * eff;
    p.setPen(Qt::NoPen);
    p.setBrush(QColor("#143A34"));
    p.drawEllipse(c, r, r);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor("#A7F3D0"), 1.7, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const QPointF tick[] = {c + QPointF(-0.5, 0.02) * r, c + QPointF(-0.12, 0.42) * r, c + QPointF(0.52, -0.4) * r};
    p.drawPolyline(tick, 3);
  }
  p.restore();
}

void WorldObjectsRenderer::draw_world_prop(QPainter& p, const QString& asset, QPointF centre, double width) {
  const QString path = AssetStore::id_path("assets/landmarks/world/%1.png", asset);
  const int side = static_cast<int>(std::lround(width));
  // Stops before asking for a sprite when the id gives no path or the width rounds to nothing, as
  // `QSize` would then be empty.
  if (path.isEmpty() || side < 1) return;
  const QPixmap pm = _c._sprite(path, QSize(side, side));
  if (pm.isNull()) return;
  p.drawPixmap(QPointF(std::round(centre.x() - pm.width() / 2.0), std::round(centre.y() - pm.height() / 2.0)), pm);
}

void WorldObjectsRenderer::draw_ferry_dock(QPainter& p, QPointF centre, double eff) {
  // White asks `draw_space_prop` for the untinted sprite; the portal below relies on the same
  // convention.
  draw_space_prop(p, "tow_dock", centre, eff, Qt::white);
}

void WorldObjectsRenderer::draw_portal(QPainter& p, QPointF centre, double eff) {
  draw_space_prop(p, "warp_gate", centre, eff, Qt::white);
}

QRectF WorldObjectsRenderer::sanctum_banner_rect() {
  // An empty rectangle is the answer for "no banner", and `draw_sanctum_preview` tests for exactly
  // that. The goal must be set, revealed and hold a sanctum that is not cleared; the null checks
  // come first so the dereferences after them are valid.
  if (!_c.world_sim || !_c.pending_goal || !_c.world_sim->is_revealed(*_c.pending_goal)) return {};
  const MapObject* o = _c.world_sim->map_objects.at(*_c.pending_goal);
  if (!o || o->type != "SANCTUM" || o->is_cleared()) return {};
  const QImage art = _c._load_tex(WorldMapCanvas::SANCTUM_BANNER);
  if (art.isNull() || art.width() <= 0) return {};
  // The banner takes 36 percent of the canvas within limits: a 1000 px canvas gives 360, a 300 px
  // one is raised to 140 and a 1400 px one is held at 412. The height follows from the picture's
  // own proportions.
  const double w = std::clamp(0.36 * _c.width(), 140.0, 412.0);
  const double art_h = std::round(w * art.height() / art.width());
  double left = 12.0;
  // Beside an open minimap it keeps to the left; otherwise it stands away from the goal.
  if (_c._minimap.rect().isEmpty() && _c._cell_center(*_c.pending_goal).x() < _c.width() / 2.0) left = _c.width() - w - 12.0;
  // The side is chosen first and the HUD applied afterwards, so the banner is pushed clear of the
  // left and top insets whichever side was picked.
  left = std::max(left, _c._camera.hud_insets()[3]);
  const double top = std::max(12.0, _c._camera.hud_insets()[0]);
  // The extra 35 px is the caption strip under the picture. `draw_sanctum_preview` subtracts the
  // same number to recover the picture's height, so the two must change together.
  return QRectF(std::round(left), std::round(top), w, art_h + 35.0);
}

void WorldObjectsRenderer::draw_sanctum_preview(QPainter& p) {
  const QRectF panel = sanctum_banner_rect();
  if (panel.isEmpty()) return;
  const double w = panel.width();
  const double art_h = panel.height() - 35.0;
  p.save();
  p.setRenderHint(QPainter::Antialiasing, true);
  p.fillRect(panel, QColor("#101020"));
  const QPixmap art = _c._sprite(WorldMapCanvas::SANCTUM_BANNER, QSize(static_cast<int>(w), static_cast<int>(art_h)), nullptr);
  if (!art.isNull()) p.drawPixmap(QRectF(panel.topLeft(), QSizeF(w, art_h)), art, QRectF(art.rect()));
  // Taking 8 off the picture's height leaves 4 px above and below the icon, and 76 caps it on
  // large banners. A very flat picture can bring this under one pixel, in which case the icon is
  // skipped.
  const double side = std::min(art_h - 8.0, 76.0);
  if (side >= 1.0) {
    const int s = static_cast<int>(side);
    const QPixmap icon = _c._sprite("assets/ui/app_icon.png", QSize(s, s), nullptr);
    if (!icon.isNull()) p.drawPixmap(panel.topLeft() + QPointF(4, 4), icon);
  }
  p.setPen(QPen(QColor("#C4A0F1"), 1.5));
  p.setBrush(Qt::NoBrush);
  // Half the 1.5 px pen width is taken off each side, so the whole stroke stays within the panel.
  p.drawRect(panel.adjusted(0.75, 0.75, -0.75, -0.75));
  const QString text =
      format_text(QStringLiteral("%s Lv.%d"), {ui::tr_key("H_BLACKBOX_VOID"), _c.world_sim->sovereign_level()});
  // A long name in a narrow banner steps down to the smallest size before it is cut.
  QFont f = _c.font();
  // The starting size follows the banner width: 360 / 16 = 22 is held at 19, and 200 gives 12. The
  // loop then shrinks it one pixel at a time, leaving 7 px free at each side, and eliding acts
  // only on text still too long at 11.
  int px = std::clamp(static_cast<int>(w / 16.0), 11, 19);
  f.setPixelSize(px);
  while (px > 11 && QFontMetricsF(f).horizontalAdvance(text) > w - 14.0) f.setPixelSize(--px);
  p.setFont(f);
  p.setPen(QColor("#F3E9FF"));
  const QFontMetricsF fm(f);
  const QString shown = fm.elidedText(text, Qt::ElideRight, w - 14.0);
  const double baseline = panel.top() + art_h + 24.0;
  p.drawText(QPointF(panel.left() + 7.0 + (w - 14.0 - fm.horizontalAdvance(shown)) / 2.0, baseline), shown);
  p.restore();
}

}  // namespace qdr

namespace qdr {

void WorldObjectsRenderer::draw_landmark_shadow(QPainter& p, QPointF c, double width) {
  // The width is made whole for the bake key, which also carries the theme because the two paint
  // differently. The contact point is the bake's origin, so the shapes below are centred on zero.
  const int w = std::max(2, static_cast<int>(std::lround(width)));
  const bool silicon = _c._is_silicon_theme();
  _c._blit_baked(p, c, {world_bakes::ShadowKey::Contact, w, silicon}, w + 4, [&](QPainter& bp) {
    bp.scale(1.0, 0.35);
    if (silicon) {
      bp.setOpacity(0.58);
      bp.drawImage(QRectF(-w / 2.0, -w / 2.0, w, w), _c._tinted_disc(QColor("#05080E")));
    } else {
      bp.setPen(Qt::NoPen);
      bp.setBrush(QColor(4, 6, 12, 43));
      // Three nested ellipses at alpha 43 build up towards the middle: about 0.17 at the rim, 0.31
      // further in and 0.43 at the centre, which imitates a soft edge without an image.
      for (double k : {0.39, 0.33, 0.27}) bp.drawEllipse(QPointF(), k * w, k * w);
    }
  });
}


void WorldObjectsRenderer::draw_landmark_cast_shadow(QPainter& p, QPointF c, double width) {
  // Small sites keep their contact shadow only. For a mine, 1.18 tiles * 0.72 is 0.85 of a tile,
  // so its cast shadow starts at about eff = 38.
  if (width < 32.0) return;
  const int w = static_cast<int>(std::lround(width));
  const bool silicon = _c._is_silicon_theme();
  // The shadow is moved right and down and turned by about 11 degrees, so it falls to the lower
  // right. The reach of 1.2 times the width leaves room for the turned shape, which would be cut
  // off by a tighter bake.
  _c._blit_baked(p, c + QPointF(0.15, 0.1) * w, {world_bakes::ShadowKey::Cast, w, silicon}, int(1.2 * w) + 4,
              [&](QPainter& bp) {
                bp.rotate(0.19 * 180.0 / M_PI);
                bp.scale(1.0, 0.32);
                if (silicon) {
                  const double s = 1.1 * w;
                  bp.setOpacity(0.38);
                  bp.drawImage(QRectF(-s / 2, -s / 2, s, s), _c._tinted_disc(QColor("#05080E")));
                } else {
                  bp.setPen(Qt::NoPen);
                  bp.setBrush(QColor(4, 6, 12, 48));
                  bp.drawEllipse(QPointF(), 0.41 * w, 0.41 * w);
                }
              });
}


void WorldObjectsRenderer::draw_space_prop(QPainter& p, const QString& asset, QPointF c, double size, const QColor& tint) {
  // The asset name becomes part of a file path, so it is checked before the path is built, and a
  // name that fails draws nothing.
  if (!AssetStore::is_safe_id(asset)) return;
  const QString path = QString(WorldMapCanvas::STAR_DIR) + asset + ".png";
  const int s = static_cast<int>(std::lround(size));
  // The tint is passed by pointer only when it is not white, so untinted props ask for the plain
  // sprite.
  const QPixmap pm = tint == QColor(Qt::white) ? _c._sprite(path, QSize(s, s)) : _c._sprite(path, QSize(s, s), &tint);
  if (pm.isNull()) return;
  p.drawPixmap(QPointF(std::round(c.x() - pm.width() / 2.0), std::round(c.y() - pm.height() / 2.0)), pm);
}


// Plants a flag with its foot at `base`; `t` is the tile size in pixels and everything else
// follows from the pole. At t = 64 the pole is 24.3 px, the pennant 19 by 12.2. `ally` changes
// pole, knob and outline colours, while `color` and `shape` describe the owner.
void WorldObjectsRenderer::draw_mine_flag(QPainter& p, QPointF base, double t, const QColor& color, const QString& shape,
                                     bool ally) {
  const double pole = std::clamp(0.38 * t, 15.0, 50.0);
  const double pw = 0.78 * pole;
  const double ph = 0.5 * pole;
  const QPointF top = base - QPointF(0, pole);
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setPen(QPen(QColor(0, 0, 0, 70), 2));
  p.drawLine(base, base + QPointF(pole * 0.35, pole * 0.08));
  // The same line is drawn twice, a wide dark stroke and then a thin light one, which gives the
  // pole an outline against any ground. The order matters, since the wide stroke would hide the
  // thin one.
  p.setPen(QPen(QColor("#0B0F17"), 3.6, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(base, top);
  p.setPen(QPen(ally ? QColor("#D1D5DB") : QColor("#F9A8D4"), 1.8, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(base, top);
  p.setPen(Qt::NoPen);
  p.setBrush(ally ? QColor("#FDE047") : QColor("#EF4444"));
  p.drawEllipse(top, 2.3, 2.3);
  // A triangle flying to the right from the pole top. The copy painted before it, 1.4 px lower, is
  // its shadow.
  const QPolygonF pennant{top + QPointF(1, 1), top + QPointF(1 + pw, 1 + ph / 2), top + QPointF(1, 1 + ph)};
  p.setBrush(QColor(0, 0, 0, 110));
  p.drawPolygon(pennant.translated(0, 1.4));
  p.setPen(QPen(ally ? QColor(Qt::white) : QColor("#0B0F17"), 1));
  p.setBrush(color);
  p.drawPolygon(pennant);
  // The emblem sits nearer the pole because the pennant narrows to a point. At 36 percent of its
  // length 64 percent of the height is left, 7.8 px at t = 64, enough for an emblem about 6.8 px
  // tall.
  const QPointF em = top + QPointF(1 + 0.36 * pw, 1 + 0.52 * ph);
  const double er = std::max(2.5, 0.28 * ph);
  draw_owner_emblem(p, em, er, shape.isEmpty() ? QString("diamond") : shape,
                     ally ? QColor(Qt::white) : QColor("#0B0F17"), ally ? QColor("#0B0F17") : QColor(Qt::white));
}

}  // namespace qdr
