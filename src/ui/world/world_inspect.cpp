// What a long press on a map cell tells: the terrain, the zone of control, a rival hero and the
// site standing there, as one record for the campaign screen's inspect card.

#include <algorithm>

#include "platform/locale_mgr.h"
#include "sim/campaign/world_turn_sim.h"
#include "sim/world/world_map_gen.h"
#include "ui/cards/unit_details.h"
#include "ui/kit/ui_text.h"
#include "ui/world/world_input.h"
#include "ui/world/world_map_canvas.h"

namespace qdr {

namespace {

QString qs(const std::string& s) { return QString::fromStdString(s); }
QString tk(const char* key) { return ui::tr_key(key); }
QString tk(const std::string& key) { return ui::tr_key(qs(key)); }
// The pattern itself is never translated, so words go in as arguments that were already looked up
// with tk; the pattern holds just the layout and short marks such as "Lv.".
QString cat(const char* pattern, const std::vector<TextArg>& args) {
  return format_text(QString::fromUtf8(pattern), args);
}

// Keeps the order of first appearance and skips ids already present, repeats within ids included:
// {a, b} plus {b, c, c} gives {a, b, c}.
void append_ids(std::vector<std::string>& to, const std::vector<std::string>& ids) {
  for (const std::string& id : ids)
    if (std::find(to.begin(), to.end(), id) == to.end()) to.push_back(id);
}

}  // namespace


// Reached from the canvas's frame tick once a press has been held long enough. A point off the map
// gives no record and so no signal.
void WorldInput::fire_long_press_inspect(QPointF pos) {
  if (!_c.world_sim || !_c._has_players()) return;
  const Cell cell = _c._pixel_to_cell(pos);
  const std::optional<TileInspectInfo> info = inspect_cell(cell);
  if (!info) return;
  // A fogged cell still opens its card, but without the click.
  if (info->revealed) _c._sfx("ui_click");
  emit _c.tile_long_pressed(QPoint(cell.c, cell.r), *info);
}


// Builds the record in layers, and the order matters: terrain sets title and subtitle, a rival
// hero replaces the title, and the site replaces either again, while the body lines only add up. A
// hero standing on a castle therefore shows under the castle's title with his army still in the
// body.
std::optional<TileInspectInfo> WorldInput::inspect_cell(Cell cell) const {
  if (!_c.world_sim || !_c._has_players() || !_c.world_sim->in_map(cell)) return std::nullopt;
  TileInspectInfo info;
  info.cell = QPoint(cell.c, cell.r);
  info.revealed = _c.world_sim->is_revealed(cell);
  // Fog tells nothing.
  if (!info.revealed) {
    info.title = tk("UI_INSPECT_FOG_TITLE");
    info.body = tk("UI_INSPECT_FOG_DESC");
    return info;
  }
  // Terrain.
  const int tile = _c._terrain.tile_at(cell.c, cell.r);
  const bool obstacle = tile == WorldMapGen::TILE_OBSTACLE;
  info.title = tk(obstacle ? "UI_TERRAIN_OBSTACLE" : tile == WorldMapGen::TILE_ROAD ? "UI_TERRAIN_ROAD" : "UI_TERRAIN_PLAIN");
  // The cost is asked for player 0, the one player the rival loop below leaves out by starting at
  // 1.
  info.subtitle = obstacle ? tk("UI_TERRAIN_IMPASSABLE")
                           : ui::tr_fmt("UI_INSPECT_MP_COST_FMT",
                                        {WorldTurnSim::format_mp(_c.world_sim->hero_step_cost(0, cell))});
  QStringList lines;
  if (_c.world_sim->get_active_zoc_map().count(cell)) lines << tk("UI_INSPECT_ZOC_WARN");
  std::vector<std::string> units;
  // Kept apart from the list's own emptiness: a castle without a garrison sets it too, so the
  // record then carries a present but empty list instead of none.
  bool has_units = false;
  // Rival heroes.
  for (int64_t p = 1; p < static_cast<int64_t>(_c.world_sim->players.size()); ++p) {
    const PlayerView pv = _c.world_sim->player_view(p);
    // Dead players and dead heroes are passed over before their cell is compared.
    if (!pv.alive() || !pv.hero_alive() || !(_c.world_sim->get_hero_cell(p) == cell)) continue;
    const WorldObjectsRenderer::OwnerStyle st = _c._objects.owner_badge_style(p);
    info.title = cat("%s (%s)", {st.faction_name, st.relation});
    lines << _c._routes.format_army_localized(pv.hero_army());
    units = UnitDetails::ids_from(pv.hero_army());
    has_units = true;
  }
  // The site on the cell.
  if (const MapObject* obj = _c.world_sim->map_objects.at(cell)) {
    const ojson guard = army_to_json(WorldTurnSim::get_object_guard_army(*obj));
    const bool cleared = obj->is_cleared();
    // Needs both an uncleared site and a positive guard count; a cleared site is never guarded,
    // whatever army it still lists.
    const bool guarded = !cleared && _c._routes.object_guard_count(*obj) > 0;
    if (guarded) {
      append_ids(units, UnitDetails::ids_from(guard));
      has_units = true;
    }
    // The guard's line: its army and how dangerous it is.
    auto guard_line = [&](bool when) {
      // Callers pass either guarded or the looser !cleared. With the looser test a site that has
      // no guards still adds nothing, because its army text comes out empty.
      if (!when) return;
      const QString army = _c._routes.format_army_localized(guard);
      if (!army.isEmpty()) lines << army + _c._routes.threat_tag(*obj);
    };
    const std::string& type = obj->type;
    if (type == "CASTLE") {
      // A missing owner and a negative one both count as neutral; the faction name is looked up
      // only for an owned castle.
      info.title = obj->owner_id.value_or(-1) < 0 ? tk("UI_NEUTRAL_CASTLE") : tk("FAC_" + obj->faction_id.value_or(""));
      const CastleDefenseInfo def = _c.world_sim->get_castle_defense_info(obj->hub_id.value_or(-1));
      info.subtitle = cat("%s Lv.%d", {tk("BLD_FORT"), def.fort_lv});
      // A garrison that is not an array is treated as empty, so the formatter is only given a
      // filled one.
      const bool empty = !def.garrison.is_array() || def.garrison.empty();
      lines << (empty ? tk("UI_MAP_CITY_EMPTY") : _c._routes.format_army_localized(def.garrison));
      // Assigned, not appended: the card lists the garrison in place of units gathered above.
      units = UnitDetails::ids_from(def.garrison);
      has_units = true;
    } else if (type == "SANCTUM") {
      info.title = tk("UI_MAP_SANCTUM");
      if (!cleared) {
        const int64_t level = _c.world_sim->sovereign_level();
        info.subtitle = cat("%s Lv.%d", {tk("H_BLACKBOX_VOID"), level});
        const QString army = _c._routes.format_army_localized(guard);
        // Added directly and not through guard_line, so this army carries no threat tag.
        if (!army.isEmpty()) lines << army;
        // The skills line is optional: it is left out when there is no locale manager or the text
        // for this level is empty.
        if (LocaleMgr* lm = LocaleMgr::instance()) {
          const QString skills = lm->sovereign_skills(level);
          if (!skills.isEmpty()) lines << skills;
        }
      }
    } else if (type == "WILD_BARRACKS") {
      info.title = tk("UI_WILD_BARRACKS");
      const std::string uid = obj->unit_id.value_or("");
      const ojson* def = _c.world_sim->unit_def(uid);
      // Without a definition, or without a name in it, the unit's id stands in for the name.
      const QString name = ui::tr_entity(qs(uid), def ? qs(read_str(*def, "name_zh", uid)) : qs(uid));
      info.subtitle = ui::tr_fmt("UI_WILD_BARRACKS_WEEKLY_FMT", {obj->weekly_count.value_or(2), name});
      guard_line(!cleared);
      if (!uid.empty()) {
        // Moves the barracks' own unit to the front without listing it twice: {a, uid, b} becomes
        // {uid, a, b}. This also happens once the site is cleared, when no guards were added.
        units.erase(std::remove(units.begin(), units.end(), uid), units.end());
        units.insert(units.begin(), uid);
        has_units = true;
      }
    } else if (type == "GATE_GUARD") {
      info.title = _c._routes.gate_guard_label(*obj);
      info.subtitle = tk("UI_INSPECT_ZOC_WARN");
      guard_line(!cleared);
    } else if (type == "CHARGE_STATION") {
      info.title = tk("UI_CHARGE_STATION");
      // Ready means last used in an earlier week: a station used in week 2 reads as used during
      // week 2 and as ready in week 3. One never used counts as week -1.
      info.subtitle = tk(obj->used_week.value_or(-1) < _c.world_sim->current_week() ? "UI_SITE_READY_THIS_WEEK"
                                                                                 : "UI_SITE_USED_THIS_WEEK");
      lines << ui::tr_fmt("UI_CHARGE_STATION_DESC", {obj->mp_bonus.value_or(4)});
    } else if (type == "WATCHTOWER") {
      info.title = tk("UI_WATCHTOWER");
      lines << ui::tr_fmt("UI_WATCHTOWER_DESC", {obj->vision_radius.value_or(8)});
    } else if (type == "COMPUTE_MILL") {
      info.title = tk("UI_COMPUTE_MILL");
      // Id 0 is a real owner, so only negative or missing values mean unowned.
      const int64_t owner = obj->owner_id.value_or(-1);
      if (owner >= 0) {
        const WorldObjectsRenderer::OwnerStyle st = _c._objects.owner_badge_style(owner);
        info.subtitle = cat("%s (%s)", {st.faction_name, st.relation});
      } else {
        info.subtitle = tk("UI_SITE_READY_THIS_WEEK");
      }
      lines << tk("UI_COMPUTE_MILL_DESC");
    } else if (type == "MINE") {
      // A mine with no daily amount set shows as 1 a day, that is "(+1/d)" after the resource
      // name.
      info.title = cat("%s (+%d/d)", {tk("RES_" + obj->res_type.value_or("")), obj->daily_amt.value_or(1)});
      guard_line(!cleared);
    } else if (type == "PICKUP_RES") {
      info.title = cat("+%d %s", {obj->amount.value_or(0), tk("RES_" + obj->res_type.value_or("CAP"))});
      guard_line(guarded);
    } else if (type == "PICKUP_CHEST") {
      info.title = tk("UI_CHEST_TITLE");
      guard_line(guarded);
    } else if (type == "PICKUP_SHRINE") {
      info.title = cat("+1 %s", {_c._routes.stat_label(obj->stat.value_or("atk"))});
      guard_line(guarded);
    } else {
      // A type not handled above keeps the terrain or hero title unless it brings its own name
      // key.
      const std::string name = obj->name_key.value_or("");
      if (!name.empty()) info.title = tk(name);
      guard_line(guarded);
    }
  }
  info.body = lines.join("\n");
  // Left unset when no step above supplied units, which tells the card there is nothing to open.
  if (has_units) info.units = std::move(units);
  return info;
}

}  // namespace qdr
