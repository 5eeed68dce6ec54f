// World encounters to battles: guarded objects, rival heroes, the sanctum, sieges, rival assaults and
// sanctum challenges become a battle on the board (or a town taken without one); and the campaign's side
// of a finished battle: the outcome written into the campaign, the checkpoint saved, and what the result
// overlay reports (rewards, body lines, where its primary button leads).

#include "ui/shell/encounter_road.h"

#include <algorithm>

#include "data/digest.h"
#include "platform/clock.h"
#include "platform/platform_info.h"
#include "sim/army_stack.h"
#include "sim/battle/hex_combat_sim.h"
#include "sim/campaign/day_flow.h"
#include "sim/campaign/world_turn_sim.h"
#include "ui/battle/hex_battle_view.h"
#include "ui/kit/confirm_overlay.h"
#include "ui/kit/cyber_theme.h"
#include "ui/kit/screen_context.h"
#include "ui/kit/ui_text.h"
#include "ui/world/world_map_canvas.h"
#include "ui/world/world_map_view.h"

namespace qdr {

using ui::tr_fmt;
using ui::tr_key;

namespace {

constexpr uint64_t SEED_MASK = 2147483647u;

ojson copy_army(const ojson& army) {
  ojson out = ojson::array();
  if (!army.is_array()) return out;
  for (const auto& s : army)
    if (s.is_object()) out.push_back(s);
  return out;
}

QString qs(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

EncounterRoad::EncounterRoad(ScreenContext& ctx) : _ctx(ctx) {}

void EncounterRoad::bind(Links links) { _links = std::move(links); }

void EncounterRoad::_wire_encounters() {
  if (!_links.world_view) return;
  connect(_links.world_view, &WorldMapView::map_object_encounter_requested, this,
          &EncounterRoad::_on_map_object_encounter);
  connect(_links.world_view, &WorldMapView::enemy_hero_encounter_requested, this,
          &EncounterRoad::_on_enemy_hero_encounter);
}

int64_t EncounterRoad::_checkpoint_army_count(const ojson& army) {
  int64_t total = 0;
  if (!army.is_array()) return 0;
  for (const auto& s : army)
    if (s.is_object()) total += std::max<int64_t>(0, read_int(s, "count", 0));
  return total;
}

// ---------------------------------------------------------------- guarded map objects

void EncounterRoad::_on_map_object_encounter(const QString& obj_key) {
  if (!_links.world_view) return;
  const WorldTurnSim& w = _links.world_view->world_sim;
  const std::string key = obj_key.toStdString();
  const MapObject* obj = w.map_objects.find(key);
  if (!w.has_living_hero(0) || !obj) return;
  pending_map_obj_key = obj_key;
  pending_enemy_hero_pid = -1;
  pending_sanctum_attacker_pid = -1;
  if (obj->type == "CASTLE") {
    std::string faction = obj->faction_id.value_or("OPEN_DIFFUSION");
    if (faction.empty()) faction = "OPEN_DIFFUSION";
    const int64_t owner = obj->owner_id.value_or(-1);
    if (w.valid_player(owner)) {
      const std::string f = w.player_view(owner).faction_id();
      if (!f.empty()) faction = f;
    }
    _on_world_encounter(static_cast<int>(obj->hub_id.value_or(-1)), -1, qs(faction));
    return;
  }
  is_world_battle = true;
  pending_world_hub_id = -1;
  pending_neutral_node_id = -1;
  pending_castle_defense = ojson::object();
  pending_assault_defense = ojson::object();
  pending_assault = ojson::object();
  _castle_defense_info.reset();
  _assault_defense_info.reset();

  GuardBattle g;
  g.sanctum = obj->type == "SANCTUM";
  g.hero_a = w.get_campaign_battle_hero(0);
  g.army_a = copy_army(w.player_view(0).hero_army());
  g.army_b = army_to_json(WorldTurnSim::get_object_guard_army(*obj));
  if (_checkpoint_army_count(g.army_b) <= 0 || g.army_b.empty())
    g.army_b = ojson::array({ojson{{"unit_id", "NEU_T1_CRAWLER"}, {"count", 12}}});
  std::string name_key = obj->name_key.value_or("");
  if (name_key.empty()) {
    if (obj->type == "GATE_GUARD")
      name_key = obj->gate_role.value_or("") == "BORDER" ? "UI_GATE_BORDER" : "UI_GATE_MAIN";
    else
      name_key = "UI_MAP_ROUTE_GUARD";
  }
  g.hero_b = g.sanctum ? w.sovereign_hero() : WorldTurnSim::battle_force(name_key, "NEUTRAL", g.army_b);
  // Unsigned arithmetic: the clock plus the hash may pass 2^31 and must wrap, never overflow.
  const uint64_t now = static_cast<uint64_t>(Clock::current().unix_seconds());
  g.seed = static_cast<int64_t>((now + static_cast<uint64_t>(fnv1a32(key))) & SEED_MASK);
  int64_t biome = -1;
  if (obj->pos) {
    const int64_t idx = static_cast<int64_t>(obj->pos->r) * w.map_width + obj->pos->c;
    if (idx >= 0 && idx < static_cast<int64_t>(w.map_biomes.size())) biome = w.map_biomes[static_cast<size_t>(idx)];
  }
  g.obstacles = HexCombatSim::generate_field_obstacles(g.seed, biome, obj->type == "GATE_GUARD");
  g.tide = w.tide_active_days_left > 0;
  g.art_faction = qs(obj->faction_id.value_or(""));
  if (g.art_faction.isEmpty()) g.art_faction = qs(w.player_view(0).faction_id());
  _links.begin_record(g.sanctum ? "WORLD_SANCTUM" : "WORLD_FIELD");

  const ojson encounter{{"name_key", name_key}, {"count", _checkpoint_army_count(g.army_b)}};
  QPointer<EncounterRoad> self(this);
  auto save = [self, encounter] {
    if (!self || !self->_links.world_view) return;
    self->_links.world_view->save_prebattle_checkpoint(encounter);
  };
  auto manual = [self, g] {
    if (self) self->_start_guard_battle(g);
  };
  if (!PlatformInfo::current().has_display()) {
    save();
    manual();
    return;
  }
  _offer_quick_combat_preview(g.seed, g.hero_a, g.army_a, g.hero_b, g.army_b, g.obstacles, g.tide, manual, g.sanctum,
                              save);
}

void EncounterRoad::_start_guard_battle(const GuardBattle& g) {
  _links.begin_record(g.sanctum ? "WORLD_SANCTUM" : "WORLD_FIELD");
  auto battle = std::make_shared<HexCombatSim>();
  battle->setup_battle(_ctx.data, g.seed, g.hero_a, g.army_a, g.hero_b, g.army_b, g.obstacles, g.tide);
  if (g.sanctum) battle->add_sanctum_defenses(1);
  if (_links.battle_view) _links.battle_view->player_side = 0;
  _links.start_battle(battle, g.art_faction, g.sanctum, g.sanctum ? "bgm_sanctum" : "bgm_battle");
}

// ---------------------------------------------------------------- rivals

void EncounterRoad::_on_enemy_hero_encounter(int enemy_pid) {
  if (!_links.world_view) return;
  const WorldTurnSim& w = _links.world_view->world_sim;
  if (!w.has_living_hero(0) || enemy_pid <= 0 || enemy_pid >= static_cast<int>(w.players.size())) return;
  pending_enemy_hero_pid = enemy_pid;
  pending_sanctum_attacker_pid = -1;
  pending_map_obj_key.clear();
  std::string faction = w.player_view(enemy_pid).faction_id();
  if (faction.empty()) faction = "OPEN_DIFFUSION";
  _on_world_encounter(-1, -1, qs(faction));
}

void EncounterRoad::_on_ai_assault_requested() {
  if (!_links.world_view) return;
  WorldTurnSim& w = _links.world_view->world_sim;
  const ojson& assault = day_flow::pending_assault(w);
  if (assault.empty()) return;
  const int64_t pid = read_int(assault, "pid", -1);
  if (pid < 1 || pid >= static_cast<int64_t>(w.players.size())) {
    // An assault by nobody the campaign knows is dropped.
    w.drop_pending_ai_assault();
    return;
  }
  const QString attacker = tr_key("FAC_" + qs(w.player_view(pid).faction_id()));
  const int64_t hub_id = read_int(assault, "hub_id", -1);
  ConfirmOptions o;
  o.title = tr_key("UI_AI_ASSAULT_TITLE");
  o.subtitle = attacker;
  if (read_str(assault, "kind") == "CASTLE" && w.valid_hub(hub_id))
    o.body = tr_fmt("UI_AI_ASSAULT_TOWN_FMT", {attacker, tr_key("FAC_" + qs(w.hub_view(hub_id).faction_id()))});
  else
    o.body = tr_fmt("UI_AI_ASSAULT_HERO_FMT", {attacker});
  o.accent = QColor("#EF4444");
  o.confirm_text = tr_key("UI_AI_ASSAULT_FIGHT");
  o.show_cancel = false;
  QPointer<EncounterRoad> self(this);
  // The player cannot decline: a dismissal fights too.
  o.on_confirm = [self] {
    if (self) self->_start_ai_assault_battle();
  };
  o.on_cancel = o.on_confirm;
  CyberTheme::show_confirm(_links.host, o);
}

void EncounterRoad::_start_ai_assault_battle() {
  if (!_links.world_view) return;
  const WorldTurnSim& w = _links.world_view->world_sim;
  if (day_flow::pending_assault(w).empty()) return;
  if (_ctx.battle && !_ctx.battle->finished && is_world_battle && !pending_assault.empty()) return;
  pending_assault = day_flow::pending_assault(w);
  pending_enemy_hero_pid = static_cast<int>(read_int(pending_assault, "pid", -1));
  pending_sanctum_attacker_pid = -1;
  pending_map_obj_key.clear();
  _assault_starting = true;
  std::string faction = w.player_view(pending_enemy_hero_pid).faction_id();
  if (faction.empty()) faction = "OPEN_DIFFUSION";
  _on_world_encounter(-1, -1, qs(faction));
}

void EncounterRoad::_on_sanctum_defense_challenge(int attacker_pid) {
  if (!_links.world_view) return;
  const WorldTurnSim& w = _links.world_view->world_sim;
  if (attacker_pid <= 0 || attacker_pid >= static_cast<int>(w.players.size())) return;
  pending_enemy_hero_pid = attacker_pid;
  pending_sanctum_attacker_pid = attacker_pid;
  pending_map_obj_key.clear();
  std::string faction = w.player_view(attacker_pid).faction_id();
  if (faction.empty()) faction = "OPEN_DIFFUSION";
  _on_world_encounter(-1, -1, qs(faction));
}

void EncounterRoad::_end_empty_rival_battle() {
  // Nobody fights for the rival: drop what it held pending (no battle took anything) and let the day go on.
  WorldTurnSim& w = _links.world_view->world_sim;
  if (!pending_assault.empty()) w.drop_pending_ai_assault();
  w.drop_sanctum_challenge(pending_sanctum_attacker_pid);
  pending_assault = ojson::object();
  pending_assault_defense = ojson::object();
  _assault_defense_info.reset();
  pending_enemy_hero_pid = -1;
  pending_sanctum_attacker_pid = -1;
  w.complete_pending_day_settlement();
  _links.world_view->refresh_ui();
  _links.world_view->save_checkpoint();
  _links.resume();
}

// ---------------------------------------------------------------- every other campaign battle

void EncounterRoad::_on_world_encounter(int hub_id, int neutral_node_id, const QString& enemy_faction_q) {
  if (!_links.world_view) return;
  WorldTurnSim& w = _links.world_view->world_sim;
  const std::string enemy_faction = enemy_faction_q.toStdString();
  // A fresh encounter keeps nothing of the last one but an assault being started.
  pending_castle_defense = ojson::object();
  pending_assault_defense = ojson::object();
  _castle_defense_info.reset();
  _assault_defense_info.reset();
  if (!_assault_starting) pending_assault = ojson::object();
  _assault_starting = false;
  is_world_battle = true;
  pending_world_hub_id = hub_id;
  pending_neutral_node_id = neutral_node_id;
  const int nplayers = static_cast<int>(w.players.size());
  ojson hero_a = w.get_campaign_battle_hero(0);
  // A rival hero fights with its own army, behind the sanctum's walls when it holds or challenges the sanctum.
  ojson hero_b;
  ojson army_b = ojson::array();
  bool sanctum = false;
  const bool rival = pending_enemy_hero_pid > 0 && pending_enemy_hero_pid < nplayers;
  if (rival) {
    hero_b = w.get_campaign_battle_hero(pending_enemy_hero_pid);
    army_b = copy_army(w.player_view(pending_enemy_hero_pid).hero_army());
    sanctum = pending_assault.empty() &&
              (pending_enemy_hero_pid == w.sanctum_owner_id || pending_enemy_hero_pid == pending_sanctum_attacker_pid);
  }
  // A town fights with its garrison, under its hero when the hero is home.
  std::optional<CastleDefenseInfo> siege;
  if (hub_id >= 0) {
    CastleDefenseInfo info = w.get_castle_defense_info(hub_id);
    army_b = copy_army(info.garrison);
    const bool owned = w.valid_player(info.owner_id);
    if (info.hero_present && owned)
      hero_b = w.get_campaign_battle_hero(info.owner_id);
    else
      hero_b = WorldTurnSim::battle_force("UI_TOWN_GARRISON", owned ? enemy_faction : "NEUTRAL", army_b, owned);
    if (army_b.empty()) {
      // Nobody defends the town: it changes hands without a battle.
      if (!pending_map_obj_key.isEmpty()) {
        w.resolve_map_object_victory(0, pending_map_obj_key.toStdString());
        pending_map_obj_key.clear();
      } else {
        w.capture_hub(hub_id, 0);
      }
      pending_world_hub_id = -1;
      pending_enemy_hero_pid = -1;
      pending_sanctum_attacker_pid = -1;
      _links.world_view->refresh_ui();
      if (_links.world_view->map_canvas) _links.world_view->map_canvas->update();
      _links.world_view->save_checkpoint();
      return;
    }
    pending_castle_defense = info.to_json();
    siege = info;
    _castle_defense_info = info;
  }
  // Whoever else the enemy side lacks is a route guard of its faction.
  if (hero_b.is_null() || !hero_b.is_object()) {
    army_b = w._default_starter_army(enemy_faction);
    hero_b = WorldTurnSim::battle_force("UI_MAP_ROUTE_GUARD", enemy_faction, army_b);
  }
  // Seeded from the clock and the site, so two battles started in one second differ.
  const uint64_t now = static_cast<uint64_t>(Clock::current().unix_seconds());
  const uint64_t site = static_cast<uint64_t>(static_cast<int64_t>(std::max(hub_id, neutral_node_id)) * 97);
  const int64_t seed = static_cast<int64_t>((now + site) & SEED_MASK);
  // A rival's town assault: the player's garrison holds the walls, under the hero when present.
  const bool town_assault = !pending_assault.empty() && read_str(pending_assault, "kind") == "CASTLE";
  ojson army_a;
  int64_t assaulted_hub = -1;
  if (town_assault) {
    assaulted_hub = read_int(pending_assault, "hub_id", -1);
    CastleDefenseInfo info = w.get_castle_defense_info(assaulted_hub);
    pending_assault_defense = info.to_json();
    _assault_defense_info = info;
    army_a = copy_army(info.garrison);
    if (!info.hero_present)
      hero_a = WorldTurnSim::battle_force("UI_TOWN_GARRISON", w.player_view(0).faction_id(), army_a, true);
  } else {
    army_a = copy_army(w.player_view(0).hero_army());
  }
  // An empty enemy side is no battle.
  if (army_b.empty() || _checkpoint_army_count(army_b) <= 0) {
    if (!pending_assault.empty() || pending_sanctum_attacker_pid > 0) {
      _end_empty_rival_battle();
    } else {
      pending_enemy_hero_pid = -1;
      pending_castle_defense = ojson::object();
      _castle_defense_info.reset();
      pending_world_hub_id = -1;
      pending_map_obj_key.clear();
    }
    return;
  }
  if (town_assault && _checkpoint_army_count(army_a) <= 0) {
    // Nobody holds the town and the hero is away: it falls to the rival without a battle.
    w.resolve_castle_defense(assaulted_hub, *_assault_defense_info, SlotSurvivors{}, true);
    w.resolve_ai_assault(false, army_b);
    pending_assault = ojson::object();
    pending_assault_defense = ojson::object();
    _assault_defense_info.reset();
    pending_enemy_hero_pid = -1;
    w.complete_pending_day_settlement();
    _links.world_view->refresh_ui();
    if (_links.world_view->map_canvas) _links.world_view->map_canvas->update();
    _links.world_view->save_checkpoint();
    _links.resume();
    return;
  }
  // Saved before the battle, so a quit or a crash resumes in front of it.
  std::string name_key = sanctum ? "VAULT_BLACKBOX_SANCTUM" : read_str(hero_b, "force_name_key");
  if (name_key.empty()) name_key = "FAC_" + enemy_faction;
  if (_links.world_view) {
    _links.world_view->save_prebattle_checkpoint(
        ojson{{"name_key", name_key}, {"count", _checkpoint_army_count(army_b)}});
  }
  const bool tide = w.tide_active_days_left > 0;
  _links.begin_record((siege || town_assault) ? "WORLD_SIEGE" : sanctum ? "WORLD_SANCTUM" : "WORLD_FIELD");
  auto battle = std::make_shared<HexCombatSim>();
  if (_links.battle_view) _links.battle_view->player_side = town_assault ? 1 : 0;
  if (town_assault) {
    // The rival attacks from side 0; the player holds the town and its walls on side 1.
    battle->setup_battle(_ctx.data, seed, hero_b, army_b, hero_a, army_a, {}, tide, true, false);
    battle->add_castle_defenses(std::max<int64_t>(1, _assault_defense_info->fort_lv));
  } else {
    battle->setup_battle(_ctx.data, seed, hero_a, army_a, hero_b, army_b, {}, tide);
    if (siege)
      battle->add_castle_defenses(siege->fort_lv);
    else if (sanctum)
      battle->add_sanctum_defenses(pending_enemy_hero_pid == pending_sanctum_attacker_pid ? 0 : 1);
  }
  QString art_faction;
  if (town_assault) {
    art_faction = qs(w.hub_view(assaulted_hub).faction_id());
    if (art_faction.isEmpty()) art_faction = qs(w.player_view(0).faction_id());
  } else {
    art_faction = enemy_faction_q.isEmpty() ? qs(w.player_view(0).faction_id()) : enemy_faction_q;
  }
  _links.start_battle(battle, art_faction, sanctum, (sanctum || tide) ? "bgm_sanctum" : "bgm_battle");
}

// ---------------------------------------------------------------- settlement

namespace {

ojson stacks_json(const std::vector<ArmyStack>& army) {
  ojson out = ojson::array();
  for (const ArmyStack& s : army) out.push_back(s.to_json());
  return out;
}

ojson fallen_json(const std::vector<DeadUnitRecord>& log) {
  ojson out = ojson::array();
  for (const auto& d : log) out.push_back(dead_unit_to_json(d));
  return out;
}

// Survivors of a defending side by battle slot (living stacks, clones left out).
SlotSurvivors slot_survivors(const HexCombatSim& b, int side) {
  SlotSurvivors out;
  for (const BattleStack& s : b.stacks)
    if (s.side == side && s.alive && !s.is_clone && s.count > 0) out[s.slot] += s.count;
  return out;
}

}  // namespace

void EncounterRoad::_campaign_battle_end(int winner_side, bool surrender, int surrender_to) {
  _links.finish_battle(winner_side, surrender, surrender_to);
}

void EncounterRoad::_settle_ai_assault(bool won) {
  WorldTurnSim& w = _links.world_view->world_sim;
  const int ps = _links.battle_view ? std::clamp(_links.battle_view->player_side, 0, 1) : 0;
  if (_assault_defense_info) {
    const int64_t hub = read_int(pending_assault, "hub_id", -1);
    w.resolve_castle_defense(hub, *_assault_defense_info, slot_survivors(*_ctx.battle, ps), !won);
  }
  w.resolve_ai_assault(won, stacks_json(_ctx.battle->get_surviving_army(1 - ps)));
  pending_assault = ojson::object();
  pending_enemy_hero_pid = -1;
}

ojson EncounterRoad::_settle_campaign_battle(int winner_side, bool won, bool surrender, int surrender_to,
                                             QStringList& body, QString& primary_text) {
  (void)winner_side;
  WorldTurnSim& w = _links.world_view->world_sim;
  const int ps = _links.battle_view ? std::clamp(_links.battle_view->player_side, 0, 1) : 0;
  // What the player held before the battle, for the reward chips.
  const PlayerView before = w.player_view(0);
  const int64_t cap0 = before.cap(), pwr0 = before.pwr(), stl0 = before.stl();
  const int64_t sil0 = before.rare("SIL"), dat0 = before.rare("DAT"), rar0 = before.rare("RAR");
  const ojson surv = stacks_json(_ctx.battle->get_surviving_army(ps));
  const ojson fallen = fallen_json(_ctx.battle->dead_units_log[static_cast<size_t>(1 - ps)]);
  const bool assault = !pending_assault.empty();
  const bool town_defence = assault && _assault_defense_info.has_value();
  const bool hero_defended = town_defence && _assault_defense_info->hero_present;
  // A rival's assault settles first: it decides who keeps the town.
  if (assault) _settle_ai_assault(won);
  // A siege: the town's defenders come back by slot.
  if (_castle_defense_info) {
    w.resolve_castle_defense(pending_world_hub_id, *_castle_defense_info, slot_survivors(*_ctx.battle, 1), won);
    _castle_defense_info.reset();
    pending_castle_defense = ojson::object();
  }
  // A town held without the hero pays nothing; a hero who fought for it gains experience.
  BattleSummary summary;
  if (!town_defence) {
    summary = w.apply_battle_result(0, pending_world_hub_id, pending_neutral_node_id, won, surv, fallen,
                                    _ctx.battle->post_battle_bounty_cap[static_cast<size_t>(ps)],
                                    _ctx.battle->retreated_side == ps, surrender, surrender_to);
  } else if (won && hero_defended) {
    const int64_t xp = w.battle_victory_xp(0, fallen);
    w.grant_hero_xp(0, xp);
    summary.xp_gained = xp;
  }
  pending_assault_defense = ojson::object();
  _assault_defense_info.reset();
  // The assault held the day; with it settled the day may close.
  if (assault) w.complete_pending_day_settlement();
  // A rival hero fought in the field or over the sanctum.
  const int nplayers = static_cast<int>(w.players.size());
  if (pending_enemy_hero_pid > 0 && pending_enemy_hero_pid < nplayers) {
    const int rival = pending_enemy_hero_pid;
    const int64_t withdrawn = summary.withdrawal_fee ? 0 : -1;
    const ojson rival_surv = stacks_json(_ctx.battle->get_surviving_army(1));
    if (rival == pending_sanctum_attacker_pid) {
      w.resolve_sanctum_duel(rival, 0, !won, rival_surv, surv, withdrawn);
      w.complete_pending_day_settlement();
    } else if (rival == w.sanctum_owner_id) {
      w.resolve_sanctum_duel(0, rival, won, surv, rival_surv, withdrawn);
    } else if (won) {
      w.mark_rival_hero_fallen(rival);
    }
  }
  pending_enemy_hero_pid = -1;
  pending_sanctum_attacker_pid = -1;
  // A cleared guarded object pays out; its chest opens after the overlay.
  if (won && !pending_map_obj_key.isEmpty()) {
    const ObjectVictoryResult r = w.resolve_map_object_victory(0, pending_map_obj_key.toStdString());
    if (r.obelisk_found) summary.obelisk_found = true;
    if (!r.relics_dropped.empty()) {
      summary.relics_dropped = r.relics_dropped;
      CyberTheme::play_sfx(_links.host, "relic_drop");
    }
    if (r.pickup_shrine_stat && !r.pickup_shrine_stat->empty())
      body << "+1 " + QString::fromStdString(*r.pickup_shrine_stat).toUpper();
    if (r.pending_chest_key && !r.pending_chest_key->empty())
      _pending_post_battle_chest_key = QString::fromStdString(*r.pending_chest_key);
  }
  if (summary.withdrawal_fee) body << tr_key("UI_WORLD_RETREAT_RETURN");
  // The change in resources, for the overlay's chips.
  const PlayerView after = w.player_view(0);
  ojson resources = ojson::object();
  resources["CAP"] = after.cap() - cap0;
  if (after.pwr() - pwr0 > 0) resources["PWR"] = after.pwr() - pwr0;
  if (after.stl() - stl0 > 0) resources["STL"] = after.stl() - stl0;
  resources["SIL"] = after.rare("SIL") - sil0;
  resources["DAT"] = after.rare("DAT") - dat0;
  resources["RAR"] = after.rare("RAR") - rar0;
  pending_map_obj_key.clear();
  pending_world_hub_id = -1;
  pending_neutral_node_id = -1;
  // Saved before the overlay shows, so quitting from it keeps the result.
  _links.world_view->refresh_ui();
  _links.world_view->save_checkpoint();
  if (summary.obelisk_found) body << tr_key("UI_OBELISK_FOUND");
  // The primary button leads to the next held battle when one waits.
  primary_text = QString::fromUtf8("\xE2\x96\xB8 ") +
                 tr_key(w.has_pending_ai_battle() ? "UI_BATTLE_NEXT_DEFENSE" : "UI_RETURN_WORLD");
  ojson out = summary.to_json();
  out["resources"] = resources;
  return out;
}

}  // namespace qdr
