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

// Draws what stands on the map in both themes. The silicon theme gathers clusters, objects and
// heroes into one list sorted from back to front, which _draw_silicon_world walks, handing each
// item to its painter; the star theme has separate painters for objects and heroes. Tile positions
// become pixels as cam_offset + tile * eff, where eff is the pixel size of a tile. _draw_sentry
// only queues guard counts in _guard_badges, so _flush_guard_badges has to run after the objects
// for the counts to appear.
const QColor kNeutral("#94A3B8");

// Gives the part of a picture's file name that stands for the faction. FRONTIER_SCALE is shortened
// to frontier, while the others are just lowercased, as OPEN_DIFFUSION to open_diffusion.
QString faction_look(const std::string& faction) {
  if (faction == "FRONTIER_SCALE") return "frontier";
  return QString::fromStdString(faction).toLower();
}

// The glow at a citadel's tip: its colour, and the share of the painter's opacity it is drawn
// with.
struct SpireColour {
  QColor color;
  double glow;
};

SpireColour spire_colour(const std::string& faction) {
  if (faction == "OPEN_DIFFUSION") return {QColor("#4ADE80"), 0.16};
  if (faction == "SOVEREIGN_INFRA") return {QColor("#FACC15"), 0.18};
  if (faction == "EMBODIED_WORLD") return {QColor("#FB923C"), 0.14};
  if (faction == "SAFETY_GOVERNANCE") return {QColor("#D8B4FE"), 0.16};
  return {QColor("#7DD3FC"), 0.16};
}

// Replaces the colour's own alpha rather than multiplying it, and holds the value within 0 to 1.
QColor with_alpha(QColor c, double a) {
  c.setAlphaF(std::clamp(a, 0.0, 1.0));
  return c;
}

// Adds up the stacks with negative counts taken as zero, so stacks of 5 and -2 give 5.
int64_t army_count(const Army& army) {
  int64_t n = 0;
  for (const ArmyStack& s : army) n += std::max<int64_t>(0, s.count);
  return n;
}

}  // namespace

// ---- owner styles ----

WorldMapCanvas::OwnerStyle WorldMapCanvas::_owner_badge_style(int64_t owner_id) const {
  // Falls back to the neutral look for a negative id, an id past the players or no world at all,
  // so callers may pass the -1 of an unowned object.
  OwnerStyle s;
  if (owner_id < 0 || !world_sim || owner_id >= static_cast<int64_t>(world_sim->players.size())) {
    s.color = kNeutral;
    s.shape = "circle";
    s.faction_name = s.relation = ui::tr_key("UI_MAP_OWNER_NEUTRAL");
    return s;
  }
  std::string faction = world_sim->player_view(owner_id).faction_id();
  if (faction.empty()) faction = "FRONTIER_SCALE";
  // A default by side only. A matching row of the faction table below replaces both colour and
  // shape, so two players of one faction can look alike and is_ally has to tell them apart.
  s.color = owner_id == 0 ? QColor("#38BDF8") : QColor("#F87171");
  s.shape = "diamond";
  for (const OwnerStyleRow& row : FACTION_OWNER_STYLES) {
    if (faction == row.faction) {
      s.color = QColor(row.color);
      s.shape = row.shape;
    }
  }
  // Player 0 is the one ally; every other player counts as an enemy.
  s.is_ally = owner_id == 0;
  s.faction_id = QString::fromStdString(faction);
  s.faction_name = ui::tr_key("FAC_" + s.faction_id);
  s.relation = ui::tr_key(owner_id == 0 ? "UI_MAP_OWNER_ALLY" : "UI_MAP_OWNER_ENEMY");
  return s;
}

// Draws one of the named shapes around c. Any other name, "circle" included, ends in the ellipse
// branch, and the radius never drops below 2.2 px so the emblem stays visible when zoomed out.
void WorldMapCanvas::_draw_owner_emblem(QPainter& p, QPointF c, double radius, const QString& shape,
                                        const QColor& fill, const QColor& stroke) {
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
      // Starts at -90 degrees, which is straight up because y grows downwards, so the hexagon
      // stands on a corner.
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

QPointF WorldMapCanvas::_hero_center_tiles(int64_t pid) const {
  // The centre in tiles, not pixels. During a walk player 0 is placed by the walk and not by the
  // hero's cell; otherwise a hero on a cell that holds an object is moved aside by the dock
  // offset.
  if (pid == 0 && _walking) return _walk_tile_pos();
  const Cell cell = world_sim->get_hero_cell(pid);
  QPointF c(cell.c + 0.5, cell.r + 0.5);
  if (world_sim->map_objects.contains(cell)) c += _dock_offset();
  return c;
}

WorldMapCanvas::HeroMetrics WorldMapCanvas::_silicon_hero_visual_metrics(int64_t pid, double eff) const {
  if (!world_sim) return HeroMetrics{};
  return _hero_metrics_at(cam_offset + _hero_center_tiles(pid) * eff, eff);
}

// Needs only a centre and a scale, so it also serves a hero between cells. At eff 100 the flag
// anchor is 4 px right of and 22 px above the centre, the badge 40 px higher still, with a radius
// of 27. The radius stops shrinking below about eff 48 and growing above about 170.
WorldMapCanvas::HeroMetrics WorldMapCanvas::_hero_metrics_at(QPointF centre, double eff) {
  HeroMetrics m;
  m.rig_center = centre;
  m.flag_anchor = m.rig_center + QPointF(0.04, -0.22) * eff;
  m.badge_center = m.flag_anchor + QPointF(0, -0.4) * eff;
  m.badge_radius = std::clamp(eff * 0.27, 13.0, 46.0);
  return m;
}

// Paints from the ground up: shadow, rig, staff, badge, then the emblem on the badge's lower
// right. The order matters, as each part covers some of the one before.
void WorldMapCanvas::_draw_silicon_hero(QPainter& p, int64_t pid, QPointF centre, double eff) {
  const OwnerStyle st = _owner_badge_style(pid);
  const PlayerView pv = world_sim->player_view(pid);
  p.setRenderHint(QPainter::Antialiasing, true);
  // Ground.
  {
    // The move has to come before the scale: the other way round the squash would also shorten the
    // vertical offset.
    p.save();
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
  const QString rig_dir = QString(SILICON_DIR) + "vehicles/";
  const std::string faction = pv.faction_id().empty() ? "FRONTIER_SCALE" : pv.faction_id();
  QString rig = rig_dir + "rig_" + faction_look(faction) + ".png";
  // _data_id_path serves only as a test of the faction id here, since the file name itself is
  // built from faction_look. An id it gives no path for clears the rig and leads to the frontier
  // one.
  if (faction != "FRONTIER_SCALE" && _data_id_path(rig_dir + "rig_%1.png", faction).isEmpty()) rig.clear();
  if (rig.isEmpty() || _load_tex(rig).isNull()) rig = rig_dir + "rig_frontier.png";
  const QPixmap rig_pm = _sprite(rig, QSize(int(std::lround(rs)), int(std::lround(rs))));
  if (!rig_pm.isNull()) p.drawPixmap(QPointF(std::round(centre.x() - 0.5 * rs), std::round(centre.y() - 0.48 * rs)), rig_pm);
  // The staff.
  const HeroMetrics m = _hero_metrics_at(centre, eff);
  const double br = m.badge_radius;
  p.setPen(QPen(with_alpha(st.color, 0.85), 2));
  // Ends below the badge's centre, so the badge painted next hides the top of the staff. At eff
  // 100 that is 18 px below the centre of a badge of radius 27.
  p.drawLine(m.flag_anchor, m.badge_center + QPointF(0, 0.18 * eff));
  // The badge: the round portrait, or a disc in the owner's colour.
  p.setPen(Qt::NoPen);
  p.setBrush(with_alpha(st.color, 0.28));
  p.drawEllipse(m.badge_center, br + 3.8, br + 3.8);
  p.setBrush(QColor("#0B1220"));
  p.drawEllipse(m.badge_center, br + 2, br + 2);
  QString portrait;
  // No loader, an unknown hero or a portrait that fails to load all lead to the plain disc in the
  // owner's colour.
  if (loader) {
    if (const ojson* hero = loader->heroes.find(pv.hero_id())) portrait = _portrait_asset_path(read_str(*hero, "portrait", ""));
  }
  const QImage round = portrait.isEmpty() ? QImage() : _load_circular_portrait(portrait);
  if (!round.isNull()) {
    const int side = std::max(2, static_cast<int>(std::lround(2 * br)));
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
  // The red ring marks an opponent even when the faction colour is the same as the player's own.
  if (!st.is_ally) {
    p.setPen(QPen(QColor("#EF4444"), 1.3));
    p.drawEllipse(m.badge_center, br + 3, br + 3);
  }
  // The pip.
  _draw_owner_emblem(p, m.badge_center + QPointF(0.72, 0.72) * br, std::max(4.2, 0.26 * br), st.shape, st.color,
                     st.is_ally ? QColor(Qt::white) : QColor("#0B0F17"));
}

// ---- the silicon painter's list ----

std::vector<WorldMapCanvas::PaintItem> WorldMapCanvas::_silicon_paint_list(const std::string& link_exit_key) const {
  // Collects what is to be painted, ordered by how far down the map it stands, so that nearer
  // things cover farther ones. The items point into _silicon_clusters and map_objects, so the list
  // must not outlive a change to either.
  std::vector<PaintItem> items;
  if (!world_sim) return items;
  const double eff = _eff();
  items.reserve(_silicon_clusters.size() + world_sim->map_objects.size() + world_sim->players.size());
  for (const Cluster& c : _silicon_clusters) items.push_back({c.sort_y, PaintItem::ClusterItem, &c, -1, {}});
  for (const auto& e : world_sim->map_objects) {
    if (!e.obj.pos) continue;
    // An object in the fog is left out, except the one named by link_exit_key.
    if (!world_sim->is_revealed(*e.obj.pos) && e.key != link_exit_key) continue;
    // The key is the row plus a share of a tile. In row 5 a castle gets 5.95 and another object
    // 5.78, so the castle is painted after its neighbours but before the things of row 6.
    items.push_back({e.obj.pos->r + (e.obj.type == "CASTLE" ? 0.95 : 0.78), PaintItem::ObjectItem, &e.obj, -1, {}});
  }
  for (int64_t pid = 0; pid < static_cast<int64_t>(world_sim->players.size()); ++pid) {
    if (!world_sim->has_living_hero(pid)) continue;
    const Cell cell = world_sim->get_hero_cell(pid);
    // The player's own hero is listed whatever the fog says.
    if (pid != 0 && !world_sim->is_revealed(cell)) continue;
    const QPointF t = _hero_center_tiles(pid);
    // Above the 0.95 of a castle, so a hero is painted over the objects of his own row.
    double sy = cell.r + 1.05;
    // Follows the walk smoothly and agrees with the standing value: in the middle of a cell of row
    // 5, 5.5 + 0.55 gives the same 6.05 as 5 + 1.05, so the order doesn't jump when a walk starts
    // or ends there.
    if (pid == 0 && _walking) sy = t.y() + 0.55;
    else if (world_sim->map_objects.contains(cell)) sy = cell.r + 1.05 + _dock_offset().y() + 0.15;
    items.push_back({sy, PaintItem::HeroItem, nullptr, pid, cam_offset + t * eff});
  }
  // Stable, so items with equal keys keep the order in which they were added: clusters, objects,
  // heroes. Otherwise overlapping things of one row could change places between paints.
  std::stable_sort(items.begin(), items.end(),
                   [](const PaintItem& a, const PaintItem& b) { return a.sort_y < b.sort_y; });
  return items;
}

void WorldMapCanvas::_draw_silicon_world(QPainter& p, double eff, int, int, const std::string& link_exit_key) {
  // Roads and bridges come first (the road network draws them).
  for (const PaintItem& it : _silicon_paint_list(link_exit_key)) {
    // The data pointer carries no type of its own, so the item's type must be checked before the
    // cast. Heroes have a null pointer there and go by pid and centre.
    if (it.type == PaintItem::ClusterItem) _draw_silicon_cluster(p, *static_cast<const Cluster*>(it.data), eff);
    else if (it.type == PaintItem::ObjectItem) _draw_silicon_object(p, *static_cast<const MapObject*>(it.data), eff);
    else _draw_silicon_hero(p, it.pid, it.center, eff);
  }
}

// Picks a slight tint by the biome under the cell, so a pickup takes on some of the ground's
// colour. The cell is clamped to the map before it is turned into a row-by-row index, which keeps
// the lookup off the neighbouring row; the inner max keeps the clamp's bounds in order on an empty
// map.
QColor WorldMapCanvas::_silicon_pickup_tint(Cell cell) const {
  const int x = std::clamp(cell.c, 0, std::max(0, world_sim->map_width - 1));
  const int y = std::clamp(cell.r, 0, std::max(0, world_sim->map_height - 1));
  switch (_map_biome(static_cast<size_t>(y) * world_sim->map_width + x)) {
    case 0: return QColor::fromRgbF(0.93f, 0.97f, 1.0f);
    case 1: return QColor::fromRgbF(0.92f, 0.98f, 0.94f);
    case 2: return QColor::fromRgbF(0.97f, 0.94f, 0.9f);
    case 3: return QColor::fromRgbF(1.0f, 0.93f, 0.87f);
    case 4: return QColor::fromRgbF(0.95f, 0.93f, 0.99f);
    default: return QColor::fromRgbF(0.89f, 0.87f, 0.96f);
  }
}

void WorldMapCanvas::_draw_pickup_grounded_shadow(QPainter& p, QPointF c, double size) {
  // Rounded to whole pixels since the size is part of the bake's key, so nearly equal zooms can
  // share one shadow. The baked square is about 1.5 s wide, enough for a reach of 0.64 s to either
  // side.
  const int s = std::max(2, static_cast<int>(std::lround(size)));
  // Baked about the contact point; the cast part reaches 0.64 s from it.
  _blit_baked(p, c + QPointF(0, 0.26 * s), {world_bakes::ShadowKey::Pickup, s, true}, int(1.5 * s) + 4,
              [&](QPainter& bp) {
    const QImage disc = _tinted_disc(QColor("#0A0F18"));
    bp.save();
    // The slanted cast part has its own transform inside save and restore; the two contact discs
    // after it are squashed about the contact point alone.
    bp.translate(QPointF(0.16 * s, 0.02 * s));
    bp.rotate(0.14 * 180.0 / M_PI);
    bp.scale(1.0, 0.42);
    bp.setOpacity(0.22);
    bp.drawImage(QRectF(-0.48 * s, -0.48 * s, 0.96 * s, 0.96 * s), disc);
    bp.restore();
    bp.scale(1.0, 0.36);
    bp.setOpacity(0.42);
    bp.drawImage(QRectF(-0.44 * s, -0.44 * s, 0.88 * s, 0.88 * s), disc);
    // A smaller disc over the wider one makes the shadow darkest where the object touches the
    // ground.
    bp.setOpacity(0.34);
    bp.drawImage(QRectF(-0.3 * s, -0.3 * s, 0.6 * s, 0.6 * s), disc);
  });
}

// Puts the guard's unit to the lower right of the object it guards, with k as its size in tiles.
// Nothing is drawn for a cleared object or one without a guard unit.
void WorldMapCanvas::_draw_sentry(QPainter& p, const MapObject& obj, QPointF centre, double k, double eff) {
  if (obj.is_cleared() || !obj.guard_unit || obj.guard_unit->empty()) return;
  const QString path = _data_id_path("assets/units/%1.png", *obj.guard_unit, true);
  const double s = k * eff;
  const QPointF at = centre + QPointF(0.32 * eff, 0.24 * eff);
  const QPixmap pm = path.isEmpty() ? QPixmap() : _sprite(path, QSize(int(std::lround(s)), int(std::lround(s))));
  // Without its sprite a sentry shows nothing, not even a count floating on its own.
  if (pm.isNull()) return;
  _draw_landmark_shadow(p, at + QPointF(0, 0.36 * s), 0.78 * s);
  p.drawPixmap(QPointF(std::round(at.x() - s / 2), std::round(at.y() - s / 2)), pm);
  // Zoomed out past this the sentry still stands there but its count is dropped.
  if (eff < GUARD_BADGE_MIN_EFF) return;
  const int64_t n = army_count(WorldTurnSim::get_object_guard_army(obj));
  // An empty guard army gets no badge. The threat is estimated for player 0 and clamped to 0 to 4,
  // the range used to index THREAT_COLORS.
  if (n > 0) {
    const int threat = static_cast<int>(
        std::clamp<int64_t>(world_sim->estimate_guard_threat(0, army_to_json(WorldTurnSim::get_object_guard_army(obj))), 0, 4));
    // Queued rather than drawn, so an object painted later cannot cover the number. The stored
    // point is the middle of the sprite's lower edge.
    _guard_badges.push_back({QPointF(at.x(), at.y() + s / 2), n, threat, eff});
  }
}

// Paints the queued counts and empties the queue; without the clear they would be painted again in
// the next pass at old positions.
void WorldMapCanvas::_flush_guard_badges(QPainter& p) {
  p.setRenderHint(QPainter::Antialiasing, true);
  for (const GuardBadge& b : _guard_badges) {
    QFont f = p.font();
    // 0.17 of a tile, held between 9 and 13 px. At eff 60 this is 10.2, rounded to 10, and from
    // about eff 80 up it stays at 13.
    f.setPixelSize(std::clamp(static_cast<int>(std::lround(0.17 * b.eff)), 9, 13));
    f.setBold(true);
    p.setFont(f);
    const QFontMetricsF fm(f);
    const QString text = QString::number(b.count);
    const double th = fm.height();
    const double w = fm.horizontalAdvance(text) + 10, h = th + 3;
    // Lays the pill across the sprite's lower edge. With a text height of 12 the box is 15 high
    // and starts 7.8 px above the edge.
    const QRectF r(b.at.x() - w / 2, b.at.y() - 0.65 * th, w, h);
    const QColor tier(THREAT_COLORS[static_cast<size_t>(std::clamp(b.threat, 0, 4))]);
    QColor wash = tier;
    wash.setAlphaF(0.28f);
    // Mixes 55 percent of white into the tier colour for the digits, so a channel of 0.4 becomes
    // 0.4 + 0.6 * 0.55 = 0.73.
    const QColor light = QColor::fromRgbF(tier.redF() + (1.0f - tier.redF()) * 0.55f,
                                          tier.greenF() + (1.0f - tier.greenF()) * 0.55f,
                                          tier.blueF() + (1.0f - tier.blueF()) * 0.55f);
    // The nearly opaque dark pill goes under the thin wash so that the digits stay readable on
    // bright ground.
    p.setPen(Qt::NoPen);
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

// Draws one object by its type, and any type without a branch of its own ends up as a bare guard
// unit. Most branches go through the helpers below, which share the cell's centre and the painter,
// so each helper sets the pen and brush it needs.
void WorldMapCanvas::_draw_silicon_object(QPainter& p, const MapObject& obj, double eff) {
  if (!obj.pos) return;
  const Cell cell = *obj.pos;
  const QPointF c = _cell_center(cell);
  // Skips objects more than three tiles outside the view. The margin is wide because sprites reach
  // up to 2.72 tiles and lights spread beyond their cell.
  if (c.x() < -2 * eff - eff || c.y() < -2 * eff - eff || c.x() > width() + 3 * eff || c.y() > height() + 3 * eff)
    return;
  p.setRenderHint(QPainter::Antialiasing, true);
  const QRectF inset(cam_offset.x() + cell.c * eff + 2, cam_offset.y() + cell.r * eff + 2, eff - 4, eff - 4);
  const std::string& type = obj.type;
  const int64_t owner = obj.owner_id.value_or(-1);
  const bool cleared = obj.is_cleared();
  const QColor grey(SPENT_GREY);
  // Draws shadows and then the picture, with a and b as the point of the picture, in shares of its
  // size, that lies on the cell's centre. At eff 100 a size of 2.48 with b 0.58 gives 248 px, of
  // which about 144 lie above the centre. The shadows are drawn even if there is no picture.
  auto sprite = [&](const QString& path, double size_tiles, double a, double b, bool cast, const QColor* tint) {
    const double s = size_tiles * eff;
    if (cast) _draw_landmark_cast_shadow(p, c + QPointF(0, 0.24 * eff), s * 0.72);
    _draw_landmark_shadow(p, c + QPointF(0, 0.24 * eff), s * 0.72);
    const QPixmap pm = path.isEmpty() ? QPixmap() : _sprite(path, QSize(int(std::lround(s)), int(std::lround(s))), tint);
    if (!pm.isNull()) p.drawPixmap(QPointF(std::round(c.x() - a * s), std::round(c.y() - b * s)), pm);
    return !pm.isNull();
  };
  // Places the owner's flag at a share of the inset cell, and does nothing for an unowned object,
  // so callers need no check.
  auto flag_at = [&](double fx, double fy, double scale = 1.0) {
    if (owner < 0) return;
    const OwnerStyle st = _owner_badge_style(owner);
    const QPointF base(inset.x() + fx * inset.width(), inset.y() + fy * inset.height());
    _draw_mine_flag(p, base, eff * scale, st.color, st.shape, st.is_ally);
  };
  // A flat disc on the ground, half as high as wide. A ring radius of 0 leaves out the ring, and a
  // fill radius of 0 leaves only the ring.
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
    _atmosphere.add_light(c, 0.86 * eff, QColor(192, 132, 252, 120));
  } else if (type == "FERRY") {
    sprite("assets/landmarks/travel/ferry_dock.png", 1.16, 0.5, 0.52, false, nullptr);
  } else if (type == "CASTLE") {
    const std::string faction = obj.faction_id.value_or("");
    const QString look = _data_id_path("%1", faction).isEmpty() ? QString() : faction_look(faction);
    QString path = look.isEmpty() ? QString() : QString(SILICON_DIR) + "citadels/citadel_" + look + "_v4.png";
    double size = 2.48;
    // Remembered because it also decides about the glow further down: the tip is placed for the
    // citadel picture and its size, not for the castle picture used as the fallback.
    const bool citadel = !path.isEmpty() && !_load_tex(path).isNull();
    if (!citadel) {
      path = _data_id_path("assets/landmarks/castles/%1.png", faction);
      size = 2.15;
    }
    // Drawn ahead of the sprite so that the building covers its middle.
    if (owner >= 0) _draw_tide_site(p, c, eff);
    sprite(path, size, 0.5, 0.58, true, nullptr);
    // A castle shows either its owner's flag or, while unowned, its sentry, never both.
    if (owner >= 0) {
      const OwnerStyle st = _owner_badge_style(owner);
      _draw_mine_flag(p, c + QPointF(-0.72, -0.36) * eff, eff * 1.15, st.color, st.shape, st.is_ally);
    }
    else _draw_sentry(p, obj, c, 0.62, eff);
    if (citadel) {
      const SpireColour sc = spire_colour(faction);
      // 0.34 of the sprite's size above the centre: at eff 100 that is 0.34 * 248, about 84 px.
      const QPointF tip = c - QPointF(0, 0.34 * size * eff);
      // The glow is multiplied into the opacity the painter came with, which is put back
      // afterwards so that later items are not dimmed.
      const double old = p.opacity();
      p.setOpacity(old * sc.glow);
      const double g = 1.08 * eff;
      p.drawImage(QRectF(tip.x() - g / 2, tip.y() - g / 2, g, g), _tinted_disc(sc.color));
      p.setOpacity(old);
      _atmosphere.add_light(tip, 1.72 * eff, with_alpha(sc.color, 0.42));
    }
  } else if (type == "WILD_BARRACKS") {
    sprite("assets/landmarks/world/wild_barracks.png", 1.24, 0.5, 0.56, true, nullptr);
    _draw_sentry(p, obj, c, 0.6, eff);
    flag_at(0.86, 0.68);
  } else if (type == "GATE_GUARD") {
    // A beaten gate guard leaves nothing behind, while other sites such as vaults stay and turn
    // grey.
    if (cleared) return;
    const QColor tone(obj.gate_role.value_or("") == "BORDER" ? "#F59E0B" : "#EF4444");
    disc(0.52, with_alpha(tone, 0.22), 0.46, with_alpha(tone, 0.85));
    sprite(_data_id_path("assets/units/%1.png", obj.guard_unit.value_or("NEU_T4_HALLUCINATION"), true), 1.06, 0.5, 0.58,
           false, nullptr);
    _draw_sentry(p, obj, c, 0.66, eff);
  } else if (type == "CHARGE_STATION") {
    // Ready again as soon as a new week has begun. A station never used counts as week -1, so it
    // is ready even in week 0.
    const bool ready = obj.used_week.value_or(-1) < world_sim->current_week();
    if (ready) disc(0.5, QColor(34, 211, 238, 60), 0.44, QColor(103, 232, 249, 200));
    const QColor tint = ready ? QColor("#A5F3FC") : grey;
    sprite("assets/landmarks/world/ancient_shrine.png", 1.08, 0.5, 0.56, false, &tint);
  } else if (type == "WATCHTOWER") {
    disc(0.0, Qt::transparent, 0.48, QColor(186, 230, 253, 190));
    const QColor tint("#D6EEFF");
    sprite("assets/world_tiles/obelisk.png", 1.12, 0.5, 0.58, false, &tint);
    flag_at(0.84, 0.68);
  } else if (type == "COMPUTE_MILL") {
    // The amber disc marks a mill nobody owns; once it is owned, the flag takes over that role.
    if (owner < 0) disc(0.48, QColor(245, 158, 11, 110), 0.0, Qt::transparent);
    sprite("assets/landmarks/sites/syn.png", 1.08, 0.5, 0.54, false, nullptr);
    flag_at(0.84, 0.68);
  } else if (type == "MINE") {
    const std::string res = obj.res_type.value_or("CAP");
    sprite(_data_id_path("assets/landmarks/sites/%1.png", res), 1.18, 0.5, 0.56, true, nullptr);
    if (res == "PWR") _atmosphere.add_light(c, 0.93 * eff, QColor(251, 191, 36, 110));
    _draw_sentry(p, obj, c, 0.58, eff);
    flag_at(0.86, 0.68);
  } else if (type == "VAULT" || type == "OBELISK") {
    const QString path = type == "VAULT" ? "assets/world_tiles/vault.png" : "assets/world_tiles/obelisk.png";
    // The factors are meant for the inset cell and are converted to tiles for the helper. At eff
    // 100 the inset is 96 wide, so a vault is 1.24 * 96, about 119 px.
    sprite(path, (type == "VAULT" ? 1.24 : 1.12) * inset.width() / eff, 0.5, 0.56, true, cleared ? &grey : nullptr);
    _draw_sentry(p, obj, c, 0.58, eff);
  } else if (type == "SANCTUM") {
    QString path = QString(SILICON_DIR) + "citadels/sanctum_blackbox_v4.png";
    // Tries three pictures in turn. The last is not tested here because the helper copes with a
    // picture that doesn't load.
    if (_load_tex(path).isNull()) path = SANCTUM_LANDMARK_V4;
    if (_load_tex(path).isNull()) path = SANCTUM_LANDMARK;
    sprite(path, 2.72, 0.5, 0.6, true, cleared ? &grey : nullptr);
    if (!cleared) _atmosphere.add_light(c, 1.92 * eff, QColor(167, 139, 250, 120));
    _draw_sentry(p, obj, c, 0.68, eff);
  } else if (type == "PICKUP_RES" || type == "PICKUP_CHEST" || type == "PICKUP_SHRINE") {
    QString path;
    double size = 0.68, b = 0.48;
    if (type == "PICKUP_RES") {
      const std::string res = obj.res_type.value_or("");
      path = _data_id_path("assets/landmarks/pickups/pickup_%1.png", res);
      if (path.isEmpty() || _load_tex(path).isNull()) path = _data_id_path("assets/resources/%1.png", res);
    } else if (type == "PICKUP_CHEST") {
      path = "assets/landmarks/pickups/pickup_chest.png";
      size = 0.74;
    } else {
      path = "assets/landmarks/pickups/pickup_shrine.png";
      size = 0.82;
      b = 0.52;
    }
    // Pickups don't go through the sprite helper because they have a shadow of their own and a
    // tint from the ground.
    _draw_pickup_grounded_shadow(p, c, size * eff);
    const QColor tint = _silicon_pickup_tint(cell);
    const double s = size * eff;
    const QPixmap pm = path.isEmpty() ? QPixmap() : _sprite(path, QSize(int(std::lround(s)), int(std::lround(s))), &tint);
    if (!pm.isNull()) p.drawPixmap(QPointF(std::round(c.x() - 0.5 * s), std::round(c.y() - b * s)), pm);
    _draw_sentry(p, obj, c, 0.5, eff);
  } else {
    // Here the guard is the object itself: it fills the cell, gets no count badge and disappears
    // once cleared.
    if (cleared) return;
    const QString path = _data_id_path("assets/units/%1.png", obj.guard_unit.value_or("NEU_T1_CRAWLER"), true);
    _draw_landmark_shadow(p, c + QPointF(0, 0.3 * eff), inset.width() * 0.8);
    const QPixmap pm = path.isEmpty() ? QPixmap() : _sprite(path, inset.size().toSize());
    if (!pm.isNull()) p.drawPixmap(inset.topLeft(), pm);
  }
}

// ---- the star theme ----

void WorldMapCanvas::_draw_star_object(QPainter& p, const MapObject& obj, double eff) {
  if (!obj.pos) return;
  const Cell cell = *obj.pos;
  const QRectF inset(cam_offset.x() + cell.c * eff + 2, cam_offset.y() + cell.r * eff + 2, eff - 4, eff - 4);
  // One tile of margin is enough here, as the widest sprite in this theme is 1.7 tiles and so
  // reaches 0.85 from the centre.
  if (!inset.intersects(QRectF(rect()).adjusted(-eff, -eff, eff, eff))) return;
  p.setRenderHint(QPainter::Antialiasing, true);
  const QPointF c = inset.center();
  const std::string& type = obj.type;
  const bool cleared = obj.is_cleared();
  const int64_t owner = obj.owner_id.value_or(-1);
  const QColor grey(SPENT_GREY);
  const QString dir = STAR_DIR;
  // Draws a centred picture sized by the inset cell and tells whether there was one to draw.
  // Callers use the result to go on to their next fallback.
  auto scaled = [&](const QString& path, double k, const QColor* tint) {
    const double s = k * inset.width();
    const QPixmap pm = path.isEmpty() ? QPixmap() : _sprite(path, QSize(int(std::lround(s)), int(std::lround(s))), tint);
    if (!pm.isNull()) p.drawPixmap(QPointF(std::round(c.x() - s / 2), std::round(c.y() - s / 2)), pm);
    return !pm.isNull();
  };
  auto guard_sprite = [&](const char* def) { return _data_id_path("assets/units/%1.png", obj.guard_unit.value_or(def), true); };
  if (type == "PORTAL") {
    _draw_portal(p, c, eff);
  } else if (type == "FERRY") {
    _draw_ferry_dock(p, c, eff);
  } else if (type == "CASTLE") {
    // A missing faction is replaced here, and one that is present but empty in the call below.
    const std::string faction = obj.faction_id.value_or("FRONTIER_SCALE");
    if (owner >= 0) _draw_tide_site(p, c, eff);
    scaled(_data_id_path(dir + "%1.png", faction.empty() ? "FRONTIER_SCALE" : faction), 1.61, nullptr);
    // The owner dot grows with the zoom only between about eff 35 and 67. At eff 50 its radius is
    // 4.6 px, with a dark rim 1.5 px wider.
    const double r = std::clamp(0.092 * eff, 3.2, 6.2);
    const QPointF dot(inset.x() + 0.83 * inset.width(), inset.y() + 0.8 * inset.height());
    p.setPen(Qt::NoPen);
    p.setBrush(QColor("#0B0F17"));
    p.drawEllipse(dot, r + 1.5, r + 1.5);
    // Anything not held by player 0 gets the red dot, an unowned castle included.
    p.setBrush(owner == 0 ? QColor("#38BDF8") : QColor("#EF4444"));
    p.drawEllipse(dot, r, r);
  } else if (type == "MINE") {
    scaled(_data_id_path(dir + "%1.png", obj.res_type.value_or("CAP")), 0.91, nullptr);
    _draw_sentry(p, obj, c, 0.54, eff);
    if (owner >= 0) {
      const QPointF base(inset.x() + 0.84 * inset.width(), inset.y() + 0.72 * inset.height());
      // Shape and ally flag are the same for every owner in this theme, so the colour alone tells
      // whose mine it is.
      _draw_mine_flag(p, base, eff, owner == 0 ? QColor("#22C55E") : QColor("#EF4444"), "diamond", true);
    }
  } else if (type == "VAULT" || type == "OBELISK") {
    const bool vault = type == "VAULT";
    const double k = vault ? 1.17 : 1.04;
    _draw_landmark_shadow(p, c + QPointF(0, 0.25 * eff), k * inset.width() * (vault ? 0.95 : 0.72));
    bool drawn = scaled(vault ? dir + "vault.png" : dir + "obelisk.png", k, cleared ? &grey : nullptr);
    // Only an obelisk falls back to the shrine picture. If nothing has been drawn by then, an
    // uncleared site shows its guard unit, and a cleared one stays with the shadow alone.
    if (!drawn && !vault) drawn = scaled("assets/landmarks/world/ancient_shrine.png", k, cleared ? &grey : nullptr);
    if (!drawn && !cleared) scaled(guard_sprite("NEU_T1_CRAWLER"), k, nullptr);
    _draw_sentry(p, obj, c, 0.58, eff);
  } else if (type == "SANCTUM") {
    const double s = 1.7 * eff;
    _draw_landmark_cast_shadow(p, c + QPointF(0, 0.3 * eff), s * 0.8);
    _draw_landmark_shadow(p, c + QPointF(0, 0.3 * eff), s * 0.8);
    const QPixmap pm = _sprite(SANCTUM_LANDMARK, QSize(int(std::lround(s)), int(std::lround(s))), cleared ? &grey : nullptr);
    // Three steps: the landmark, then the guard unit, then a plain ring. The guard is drawn by the
    // condition itself, which is why its branch is empty. A cleared sanctum without a picture goes
    // straight to the ring.
    if (!pm.isNull()) {
      p.drawPixmap(QPointF(std::round(c.x() - s / 2), std::round(c.y() - s / 2)), pm);
    } else if (!cleared && scaled(guard_sprite("NEU_T7_LEVIATHAN"), 1.0, nullptr)) {
    } else {
      p.setPen(QPen(QColor("#D8B4FE"), 2));
      p.setBrush(Qt::NoBrush);
      p.drawEllipse(c, 0.37 * eff, 0.37 * eff);
    }
    _draw_sentry(p, obj, c, 0.68, eff);
  } else if (type == "PICKUP_RES" || type == "PICKUP_CHEST" || type == "PICKUP_SHRINE") {
    QString path;
    QString fallback;
    double size = 0.72, shadow_dy = 0.2;
    const std::string res = obj.res_type.value_or("");
    if (type == "PICKUP_RES") {
      path = dir + "cargo.png";
      fallback = _data_id_path("assets/resources/%1.png", res);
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
    // The fallback can itself be an empty path, so the path is checked again before a sprite is
    // asked for.
    if (_load_tex(path).isNull()) path = fallback;
    const double s = size * eff;
    _draw_landmark_shadow(p, c + QPointF(0, shadow_dy * eff), s * 0.8);
    const QPixmap pm = path.isEmpty() ? QPixmap() : _sprite(path, QSize(int(std::lround(s)), int(std::lround(s))));
    if (!pm.isNull()) p.drawPixmap(QPointF(std::round(c.x() - 0.5 * s), std::round(c.y() - 0.56 * s)), pm);
    // The cargo picture is the same for all resources, so a small icon on its lower right names
    // the one inside. With a picture of 100 px the icon is 38 px and starts 10 px right of and 2
    // px below the centre.
    if (type == "PICKUP_RES") {
      const QString icon = _data_id_path("assets/resources/%1.png", res);
      const double is = 0.38 * s;
      const QPixmap ipm = icon.isEmpty() ? QPixmap() : _sprite(icon, QSize(int(std::lround(is)), int(std::lround(is))));
      if (!ipm.isNull()) p.drawPixmap(QPointF(std::round(c.x() + 0.1 * s), std::round(c.y() + 0.02 * s)), ipm);
    }
    _draw_sentry(p, obj, c, 0.5, eff);
  } else {
    if (cleared) return;
    scaled(guard_sprite("NEU_T1_CRAWLER"), 1.0, nullptr);
  }
}

// Heroes are painted in the order of their ids, so where two overlap the higher id lies on top.
void WorldMapCanvas::_draw_star_heroes(QPainter& p, double eff) {
  p.setRenderHint(QPainter::Antialiasing, true);
  for (int64_t pid = 0; pid < static_cast<int64_t>(world_sim->players.size()); ++pid) {
    if (!world_sim->has_living_hero(pid)) continue;
    const Cell cell = world_sim->get_hero_cell(pid);
    // The fog hides other players' heroes but never the player's own.
    if (pid != 0 && !world_sim->is_revealed(cell)) continue;
    QPointF t(cell.c + 0.5, cell.r + 0.5);
    if (world_sim->map_objects.contains(cell)) t += DOCK_OFFSET;
    const QPointF c = cam_offset + t * eff;
    const QColor tone = pid == 0 ? QColor("#A5F3FC") : QColor("#FCA5A5");
    const double r = 0.38 * eff;
    p.setPen(QPen(tone, 2));
    // Qt counts arc angles in sixteenths of a degree, with negative values running clockwise. The
    // start of -0.3 rad is about -17 degrees and the span about -146, so the arc runs under the
    // ship and ends near -163, open at the top.
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), int(std::lround(-0.3 * 180 / M_PI * 16)),
              int(std::lround(-(M_PI - 0.6) * 180 / M_PI * 16)));
    // Moves white 18 percent of the way towards the tone, so the ship is only slightly coloured. A
    // channel of 0.65 becomes 1 - 0.18 * 0.35, about 0.94.
    QColor tint = QColor::fromRgbF(1.0f - 0.18f * (1.0f - tone.redF()), 1.0f - 0.18f * (1.0f - tone.greenF()),
                                   1.0f - 0.18f * (1.0f - tone.blueF()));
    _draw_space_prop(p, "command_ship", c, 0.92 * eff, tint);
  }
}

}  // namespace qdr
