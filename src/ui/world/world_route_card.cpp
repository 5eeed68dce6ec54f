// What a previewed route will bring, in words: the status line, the confirm label and the route
// card. Nothing is kept between calls: every call reads the preview and the campaign afresh.

#include <algorithm>
#include <cmath>

#include "data/data_loader.h"
#include "sim/campaign/world_turn_sim.h"
#include "sim/world/world_map_gen.h"
#include "ui/kit/ui_text.h"
#include "ui/world/world_map_canvas.h"
#include "ui/world/world_route_controller.h"

namespace qdr {

namespace {

QString qs(const std::string& s) { return QString::fromStdString(s); }
QString tk(const char* key) { return ui::tr_key(key); }
QString tk(const QString& key) { return ui::tr_key(key); }
QString cat(const char* pattern, const std::vector<TextArg>& args) { return format_text(QString::fromUtf8(pattern), args); }

// The points every comparison of movement allows.
constexpr double EPS = WorldTurnSim::MP_EPS;

}  // namespace


int64_t WorldRouteController::object_guard_count(const MapObject& obj) const {
  int64_t sum = 0;
  if (obj.guard_army) {
    for (const ArmyStack& s : *obj.guard_army) sum += s.count;
  }
  return sum > 0 ? sum : obj.guard_count.value_or(0);
}


int WorldRouteController::guard_threat(const MapObject& obj) const {
  if (!_c.world_sim) return 0;
  const int64_t tier =
      _c.world_sim->estimate_guard_threat(0, army_to_json(WorldTurnSim::get_object_guard_army(obj)));
  return static_cast<int>(std::clamp<int64_t>(tier, 0, 4));
}


QString WorldRouteController::threat_tag(const MapObject& obj) const {
  return cat(" · %s %s", {tk("UI_WORLD_THREAT"), tk(QStringLiteral("UI_THREAT_") + QString::number(guard_threat(obj)))});
}


QString WorldRouteController::stat_label(const std::string& stat) {
  const QString k = qs(stat).toLower();
  if (k == "atk") return tk("UI_STAT_ATK");
  if (k == "def") return tk("UI_STAT_DEF");
  if (k == "sp") return tk("UI_STAT_SP");
  if (k == "knw") return tk("UI_STAT_KNW");
  return qs(stat).toUpper();
}


QString WorldRouteController::gate_guard_label(const MapObject& guard) {
  const std::string name = guard.name_key.value_or("");
  if (!name.empty()) return tk(qs(name));
  return tk(guard.gate_role.value_or("") == "BORDER" ? "UI_GATE_BORDER" : "UI_GATE_MAIN");
}


double WorldRouteController::total_preview_cost(const std::vector<Cell>& path) const {
  if (!_c.world_sim || !_c._has_players()) return 0.0;
  double total = 0.0;
  Cell prev = _c.world_sim->get_hero_cell(0);
  for (Cell s : path) {
    total += _c.world_sim->hero_step_cost(0, s, prev);
    prev = s;
  }
  if (_c._preview_via_link) {
    total += static_cast<double>(WorldTurnSim::LINK_TRAVEL_COST);
    prev = _c._preview_link_exit;
    for (Cell s : _c._preview_post_path) {
      total += _c.world_sim->hero_step_cost(0, s, prev);
      prev = s;
    }
  }
  return total;
}


QString WorldRouteController::format_route_cost(const std::vector<Cell>& path) const {
  const double total = total_preview_cost(path);
  const double current = _c.world_sim ? _c.world_sim->hero_mp(0) : 0.0;
  if (total <= current + EPS)
    return ui::tr_fmt("UI_MAP_ROUTE_COST_FMT",
                      {WorldTurnSim::format_mp(total), WorldTurnSim::format_mp(current - total)});
  return ui::tr_fmt("UI_MAP_ROUTE_COST_TOTAL_FMT", {WorldTurnSim::format_mp(total)});
}


QString WorldRouteController::format_eta_tag(const std::vector<Cell>& path) const {
  if (!_c.world_sim || !_c._has_players()) return {};
  if (path.empty() && !_c._preview_via_link) return {};
  const double total = total_preview_cost(path);
  // The raw field, as the campaign keeps it (0 when missing).
  const ojson* rec = _c.world_sim->player_view(0).record();
  const double current = rec ? read_real(*rec, "hero_mp", 0.0) : 0.0;
  if (total <= current + EPS) return tk("UI_MAP_ETA_TODAY");
  const double limit = std::max<double>(1.0, static_cast<double>(_c.world_sim->hero_mp_limit(0)));
  const double days = 1.0 + std::ceil(std::max(0.0, total - current) / limit);
  return ui::tr_fmt("UI_MAP_ETA_DAYS_FMT", {static_cast<int64_t>(std::min(days, 1e9))});
}


std::string WorldRouteController::route_guard_key(Cell from, Cell step, const ZocMap& zoc) const {
  if (!_c.world_sim || !_c.world_sim->is_revealed(step)) return {};
  const std::string key = _c.world_sim->step_guard_encounter(from, step, zoc);
  if (!key.empty()) {
    const MapObject* g = _c.world_sim->map_objects.find(key);
    if (!g) return {};
    // A guard hidden in fog is not reported.
    return _c.world_sim->is_revealed(WorldGrid::object_cell(*g)) ? key : std::string();
  }
  const MapObject* o = _c.world_sim->map_objects.at(step);
  if (o && WorldTurnSim::has_blocking_neutral_guard(*o)) return cell_key(step);
  return {};
}


Cell WorldRouteController::find_nearest_water_crossing(Cell near) const {
  Cell best{-1, -1};
  if (!_c.world_sim || !_c._has_players()) return best;
  const int w = _c.world_sim->map_width, h = _c.world_sim->map_height;
  const size_t n = _c.world_sim->map_tiles.size();
  double best_d = 7.5;
  bool found = false;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const Cell c{x, y};
      const size_t i = static_cast<size_t>(y) * w + x;
      if (i >= n) return best;
      const double d = std::hypot(double(x - near.c), double(y - near.r));
      if (d > 7.5 || (found && d >= best_d)) continue;
      if (!_c.world_sim->is_revealed(c)) continue;
      const bool bridge = _c.world_sim->map_tiles[i] == WorldMapGen::TILE_ROAD && _c._terrain.is_water(i);
      const MapObject* o = _c.world_sim->map_objects.at(c);
      if (!bridge && !(o && o->type == "FERRY")) continue;
      if (_c.world_sim->hero_path(0, c).empty()) continue;
      best = c;
      best_d = d;
      found = true;
    }
  }
  return best;
}


QString WorldRouteController::format_army_localized(const ojson& army) const {
  QStringList parts;
  if (!army.is_array()) return {};
  for (const ojson& st : army) {
    if (!st.is_object()) continue;
    const std::string id = read_str(st, "unit_id", "");
    const ojson* def = _c.world_sim ? _c.world_sim->unit_def(id) : nullptr;
    const QString fallback = def ? qs(read_str(*def, "name_zh", id)) : qs(id);
    parts << cat("%s ×%d", {ui::tr_entity(qs(id), fallback), read_int(st, "count", 0)});
  }
  return parts.join(", ");
}


WorldRouteCard WorldRouteController::guard_intercept_preview(const MapObject& guard, Cell goal, Cell display,
                                                                   double remaining, bool affordable) const {
  const QString role = guard.type == "GATE_GUARD" ? gate_guard_label(guard) : tk("UI_MAP_ROUTE_GUARD");
  const int64_t count = object_guard_count(guard);
  QString encounter = ui::tr_fmt("UI_MAP_CHALLENGE_FMT", {role, count});
  if (!(display == goal)) {
    QString title_key;
    if (_c.world_sim->is_revealed(goal)) {
      if (const MapObject* o = _c.world_sim->map_objects.at(goal)) {
        if (o->type == "MINE") title_key = "RES_" + qs(o->res_type.value_or("CAP"));
        else if (o->type == "CASTLE") title_key = "FAC_" + qs(o->faction_id.value_or(""));
        else title_key = qs(o->name_key.value_or(""));
      }
    }
    if (title_key.isEmpty()) title_key = "UI_MAP_ROUTE_DESTINATION";
    encounter = ui::tr_fmt("UI_MAP_INTERCEPT_FMT", {tk(title_key), role, count});
  }
  const QString spent = qs(WorldTurnSim::format_mp(_c.world_sim->hero_mp(0) - remaining));
  const QString cost = affordable ? ui::tr_fmt("UI_MAP_INTERCEPT_COST_FMT", {spent, WorldTurnSim::format_mp(remaining)})
                                  : ui::tr_fmt("UI_MAP_INTERCEPT_COST_LATER_FMT", {spent});
  WorldRouteCard card;
  card.title = encounter;
  card.cost_label = cost;
  card.threat = guard_threat(guard);
  card.summary = cat("%s · %s%s", {encounter, cost, threat_tag(guard)});
  card.action = tk(affordable ? "UI_MAP_CHALLENGE_GUARD" : "UI_MAP_MOVE_ACTION");
  return card;
}


WorldRouteCard WorldRouteController::analyze_route_preview(const std::vector<Cell>& path, Cell goal) const {
  WorldRouteCard card;
  if (!_c.world_sim || !_c._has_players() || !_c.world_sim->has_living_hero(0)) {
    card.summary = tk("UI_MAP_HERO_FALLEN");
    return card;
  }
  // The arrival tag is empty for an empty path; no bare separator for it.
  const QString eta = format_eta_tag(path);
  const QString route_cost = format_route_cost(path);
  const QString cost_line = eta.isEmpty() ? route_cost : cat("%s · %s", {route_cost, eta});
  const QString move = tk("UI_MAP_MOVE_ACTION");
  card.action = move;
  card.summary = cat("%s · %s", {cost_line, ui::tr_pointer("UI_MAP_CONFIRM")});
  if (path.empty() && !_c._preview_via_link) {
    card.action.clear();
    return card;
  }
  // Walk the route as far as the fog lets us see.
  std::vector<Cell> walk = path;
  if (_c._preview_via_link) walk.insert(walk.end(), _c._preview_post_path.begin(), _c._preview_post_path.end());
  Cell focus = goal;
  int64_t focus_rival = -1;
  double remaining = _c.world_sim->hero_mp(0);
  QString today;
  QString prefix;
  Cell prev = _c.world_sim->get_hero_cell(0);
  const ZocMap zoc = _c.world_sim->get_active_zoc_map();
  for (size_t i = 0; i < walk.size(); ++i) {
    const Cell step = walk[i];
    const bool last = i + 1 == walk.size();
    if (_c._preview_via_link && i == path.size()) {
      prev = _c._preview_link_exit;
      remaining -= static_cast<double>(WorldTurnSim::LINK_TRAVEL_COST);
    }
    const double cost = _c.world_sim->hero_step_cost(0, step, prev);
    const bool affordable = remaining + EPS >= cost;
    if (!_c.world_sim->is_revealed(step)) break;
    const std::string gkey = route_guard_key(prev, step, zoc);
    if (const MapObject* guard = gkey.empty() ? nullptr : _c.world_sim->map_objects.find(gkey)) {
      const bool travel = guard->travel_guard.value_or(false);
      Cell display = WorldGrid::object_cell(*guard);
      if (travel) display = _c.world_sim->travel_guard_key(step) == gkey ? step : prev;
      if (!(display == goal) || guard->type == "GATE_GUARD" || travel)
        return guard_intercept_preview(*guard, goal, display, remaining, affordable);
    }
    prev = step;
    remaining -= cost;
    // A rival hero in the way.
    int64_t rival = -1;
    for (int64_t p = 1; p < static_cast<int64_t>(_c.world_sim->players.size()); ++p) {
      if (_c.world_sim->player_view(p).hero_alive() && _c.world_sim->get_hero_cell(p) == step) {
        rival = p;
        break;
      }
    }
    if (rival >= 0) {
      focus = step;
      focus_rival = rival;
      if (!last) prefix = tk("UI_MAP_ENROUTE_STOP_PREFIX");
      if (affordable) today = tk("UI_MAP_ENGAGE_ACTION");
      break;
    }
    // A site that stops the hero.
    const MapObject* o = _c.world_sim->map_objects.at(step);
    if (!o) continue;
    bool stop = false;
    QString act;
    const std::string& t = o->type;
    const bool own = o->owner_id.value_or(-1) == 0;
    const bool guarded = !o->is_cleared() && object_guard_count(*o) > 0;
    if (t == "CASTLE" && !own) {
      stop = true;
      const CastleDefenseInfo info = _c.world_sim->get_castle_defense_info(o->hub_id.value_or(-1));
      act = tk(info.garrison.empty() ? "UI_MAP_CAPTURE_ACTION" : "UI_MAP_ENGAGE_ACTION");
    } else if (t == "CASTLE") {
      if (last) {
        stop = true;
        act = tk("UI_MAP_ENTER_TOWN");
      }
    } else if (guarded && (t == "PICKUP_RES" || t == "PICKUP_SHRINE" || t == "PICKUP_CHEST")) {
      stop = true;
      act = tk("UI_MAP_ENGAGE_ACTION");
    } else if (t == "PICKUP_CHEST") {
      stop = true;
      act = tk("UI_MAP_CHEST_ACTION");
    } else if (t == "SANCTUM" && _c.world_sim->sanctum_owner_id >= 0) {
      const int64_t holder = _c.world_sim->get_sanctum_garrison_pid();
      if (holder > 0) {
        stop = true;
        focus_rival = holder;
        act = tk("UI_MAP_ENGAGE_ACTION");
      }
    } else if (!o->is_cleared() && (t == "MINE" || t == "VAULT" || t == "OBELISK" || t == "SANCTUM" ||
                                    t == "WILD_BARRACKS" || t == "GATE_GUARD")) {
      stop = true;
      act = tk("UI_MAP_ENGAGE_ACTION");
    }
    if (stop) {
      if (affordable && !act.isEmpty()) today = act;
      focus = step;
      if (!last) prefix = tk("UI_MAP_ENROUTE_STOP_PREFIX");
      break;
    }
  }
  const QString today_or_move = today.isEmpty() ? move : today;
  if (focus_rival > 0) {
    const WorldObjectsRenderer::OwnerStyle st = _c._objects.owner_badge_style(focus_rival);
    card.summary = cat("%s%s (%s) · %s", {prefix, st.faction_name, st.relation, cost_line});
    card.action = today_or_move;
    return card;
  }
  const MapObject* fo = _c.world_sim->is_revealed(focus) ? _c.world_sim->map_objects.at(focus) : nullptr;
  if (fo) {
    const std::string& t = fo->type;
    const int64_t g = object_guard_count(*fo);
    const bool guarded = !fo->is_cleared() && g > 0;
    const QString res = tk("RES_" + qs(fo->res_type.value_or(t == "PICKUP_RES" ? "CAP" : "")));
    const int64_t daily = fo->daily_amt.value_or(1);
    const int64_t amount = fo->amount.value_or(0);
    const bool goal_affordable = remaining + EPS >= 0.0;
    const QString tag = threat_tag(*fo);
    QString name = fo->name_key && !fo->name_key->empty() ? tk(qs(*fo->name_key)) : QString();
    QString detail = name;
    if (fo->reward_cap.value_or(0) > 0) detail = cat("%s (+%d %s)", {name, *fo->reward_cap, tk("RES_CAP")});
    const bool own = fo->owner_id.value_or(-1) == 0;
    if (t == "CASTLE" && own) {
      card.summary = cat("%s · %s", {tk("FAC_" + qs(fo->faction_id.value_or(""))), cost_line});
      card.action = today_or_move;
      return card;
    }
    if (t == "CASTLE") {
      const WorldObjectsRenderer::OwnerStyle st = _c._objects.owner_badge_style(fo->owner_id.value_or(-1));
      const CastleDefenseInfo info = _c.world_sim->get_castle_defense_info(fo->hub_id.value_or(-1));
      const bool empty = info.garrison.empty();
      QString tower;
      if (info.has_tower)
        tower = ui::tr_fmt("UI_MAP_TOWER_FMT", {info.tower_hp, empty ? int64_t{0} : _c.world_sim->estimate_castle_tower_damage(0),
                                                tk(empty ? "UI_MAP_TOWER_IDLE" : "UI_MAP_TOWER_LIVE")});
      const QString garrison = empty ? tk("UI_MAP_CITY_EMPTY") : format_army_localized(info.garrison);
      card.summary = cat("%s%s · %s · %s Lv.%d%s · %s\n%s",
                         {prefix, ui::tr_fmt("UI_MAP_OWNER_HELD_FMT", {st.faction_name, st.relation}),
                          tk("FAC_" + qs(fo->faction_id.value_or(""))), tk("BLD_FORT"), info.fort_lv, tower,
                          cost_line, garrison});
      card.action = today_or_move;
      return card;  // two lines: never split into a title
    }
    if (t == "MINE" && !fo->is_cleared()) {
      card.summary = prefix + ui::tr_fmt("UI_MAP_GUARD_MINE_FMT", {g, res, daily, cost_line}) + tag;
      card.action = today_or_move;
    } else if (t == "MINE" && !own) {
      card.summary = prefix + ui::tr_fmt("UI_MAP_CAPTURE_MINE_FMT", {res, daily, cost_line});
      card.action = goal_affordable ? tk("UI_MAP_CAPTURE_ACTION") : move;
    } else if (t == "MINE") {
      card.summary = cat("%s%s (+%d/d) · %s", {prefix, res, daily, cost_line});
      card.action = move;
    } else if (t == "PICKUP_RES" && guarded) {
      card.summary = prefix + ui::tr_fmt("UI_MAP_GUARD_SITE_FMT", {g, cat("+%d %s", {amount, res}), cost_line}) + tag;
      card.action = today_or_move;
    } else if (t == "PICKUP_RES") {
      card.summary = prefix + ui::tr_fmt("UI_MAP_PICKUP_RES_FMT", {amount, res, cost_line});
      card.action = goal_affordable ? cat("%s +%d %s", {tk("UI_MAP_PICKUP_ACTION"), amount, res}) : move;
    } else if (t == "PICKUP_SHRINE" && guarded) {
      card.summary = prefix +
                     ui::tr_fmt("UI_MAP_GUARD_SITE_FMT",
                                {g, cat("+1 %s", {stat_label(fo->stat.value_or("atk"))}), cost_line}) +
                     tag;
      card.action = today_or_move;
    } else if (t == "PICKUP_SHRINE") {
      card.summary = prefix + ui::tr_fmt("UI_MAP_SHRINE_PREVIEW_FMT", {stat_label(fo->stat.value_or("atk")), cost_line});
      card.action = goal_affordable ? tk("UI_MAP_SHRINE_ACTION") : move;
    } else if (t == "PICKUP_CHEST" && guarded) {
      const QString what = cat("%s (+%d %s / +%d XP)", {tk("UI_CHEST_TITLE"), fo->reward_cap.value_or(1500),
                                                         tk("RES_CAP"), fo->reward_xp.value_or(1000)});
      card.summary = prefix + ui::tr_fmt("UI_MAP_GUARD_SITE_FMT", {g, what, cost_line}) + tag;
      card.action = today_or_move;
    } else if (t == "PICKUP_CHEST") {
      card.summary = prefix + ui::tr_fmt("UI_MAP_CHEST_PREVIEW_FMT", {fo->reward_cap.value_or(1500), tk("RES_CAP"),
                                                                       fo->reward_xp.value_or(1000), cost_line});
      card.action = today_or_move;
    } else if (t == "FERRY" || t == "PORTAL") {
      const std::string gk = _c.world_sim->travel_guard_key(focus);
      const MapObject* guard = gk.empty() ? nullptr : _c.world_sim->map_objects.find(gk);
      if (!guard) {
        card.summary = cat("%s · %s", {name, cost_line});
        card.action = move;
      } else {
        card.summary = ui::tr_fmt("UI_MAP_GUARD_SITE_FMT", {object_guard_count(*guard), name, cost_line}) +
                       threat_tag(*guard);
        card.action = today_or_move;
      }
    } else if (guarded) {
      card.summary = prefix + ui::tr_fmt("UI_MAP_GUARD_SITE_FMT", {g, detail, cost_line}) + tag;
      card.action = today_or_move;
    } else {
      card.summary = cat("%s%s · %s", {prefix, detail, cost_line});
      card.action = move;
    }
  }
  // The card: only the working copy loses the threat tag; the summary stays the status text.
  QString work = card.summary;
  if (fo && !fo->is_cleared() && object_guard_count(*fo) > 0) {
    const QString tag = threat_tag(*fo);
    if (work.endsWith(tag)) {
      card.threat = guard_threat(*fo);
      work.chop(tag.size());
    }
  }
  if (work.endsWith(cost_line)) {
    QString title = work.left(work.size() - cost_line.size()).trimmed();
    if (title.endsWith(QStringLiteral("·"))) title.chop(1);
    card.title = title.trimmed();
    card.cost_label = cost_line;
  }
  return card;
}


QString WorldRouteController::travel_block_message(const std::string& kind, const std::string& reason) const {
  const QString p = kind == "PORTAL" ? QStringLiteral("UI_PORTAL") : QStringLiteral("UI_FERRY");
  if (reason == "NO_MP")
    return format_text(tk(p + "_NO_MP_FMT"), {WorldTurnSim::LINK_TRAVEL_COST,
                                               WorldTurnSim::format_mp(_c.world_sim ? _c.world_sim->hero_mp(0) : 0.0)});
  if (reason == "EXIT_OCCUPIED") return tk(p + "_EXIT_OCCUPIED");
  if (reason == "GUARDED") return tk("UI_TRAVEL_GUARDED");
  return tk(p + "_BLOCKED");
}

}  // namespace qdr
