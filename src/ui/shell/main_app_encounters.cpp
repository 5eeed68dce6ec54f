// World encounters to battles: guarded objects, rival heroes, the sanctum, sieges, rival assaults and
// sanctum challenges become a battle on the battle view (or a town taken without one).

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
#include "ui/shell/main_app.h"
#include "ui/shell/shell_mode.h"
#include "ui/kit/music.h"
#include "ui/kit/ui_text.h"
#include "ui/world/world_map_canvas.h"
#include "ui/world/world_map_view.h"

namespace qdr {

using ui::tr_fmt;
using ui::tr_key;

namespace {

// Keeps the low 31 bits, so a masked seed lies between 0 and 2147483647 and stays non-negative
// when cast to int64_t.
constexpr uint64_t SEED_MASK = 2147483647u;

// Drops entries that are not objects and turns anything but an array into an empty one, so callers
// can test the result with empty() alone. The result is a separate array, so a battle can hold it
// while the campaign's own army changes.
ojson copy_army(const ojson& army) {
  ojson out = ojson::array();
  if (!army.is_array()) return out;
  for (const auto& s : army)
    if (s.is_object()) out.push_back(s);
  return out;
}

QString qs(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

// Meant to run once per world view: Qt keeps duplicate connections, so a second call would run
// each handler twice for one encounter.
void MainApp::_wire_encounters() {
  if (!world_view) return;
  connect(world_view, &WorldMapView::map_object_encounter_requested, this, &MainApp::_on_map_object_encounter);
  connect(world_view, &WorldMapView::enemy_hero_encounter_requested, this, &MainApp::_on_enemy_hero_encounter);
}

// Counts below zero are raised to 0 before summing, so a bad stack cannot cancel a good one:
// stacks of 5 and -3 give 5. A result of 0 is how the encounter code recognises an army that has
// stacks but no units.
int64_t MainApp::_checkpoint_army_count(const ojson& army) {
  int64_t total = 0;
  if (!army.is_array()) return 0;
  for (const auto& s : army)
    if (s.is_object()) total += std::max<int64_t>(0, read_int(s, "count", 0));
  return total;
}

// ---------------------------------------------------------------- guarded map objects

void MainApp::_on_map_object_encounter(const QString& obj_key) {
  if (!world_view) return;
  const WorldTurnSim& w = world_view->world_sim;
  const std::string key = obj_key.toStdString();
  const MapObject* obj = w.map_objects.find(key);
  // Checked before any pending field is written, so a refused encounter leaves the state as it
  // was.
  if (!w.has_living_hero(0) || !obj) return;
  // The key outlives this call: settlement uses it to pay out the object after a win. The two
  // rival ids are cleared because _on_world_encounter would otherwise bring that rival's hero and
  // army into a castle fight.
  pending_map_obj_key = obj_key;
  pending_enemy_hero_pid = -1;
  pending_sanctum_attacker_pid = -1;
  // Castles go through the siege path of _on_world_encounter. The owner's current faction wins
  // over the one stored on the object, and OPEN_DIFFUSION fills in when neither gives a name.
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
  // Settlement branches on these fields, so each is emptied for a plain guard battle. A leftover
  // _castle_defense_info, for instance, would settle a siege nobody fought.
  is_world_battle = true;
  pending_world_hub_id = -1;
  pending_neutral_node_id = -1;
  pending_castle_defense = ojson::object();
  pending_assault_defense = ojson::object();
  pending_assault = ojson::object();
  _castle_defense_info.reset();
  _assault_defense_info.reset();

  // Everything the battle depends on is gathered in one value, so the quick combat preview and the
  // manual fight start from the same seed, armies and obstacles.
  GuardBattle g;
  g.sanctum = obj->type == "SANCTUM";
  g.hero_a = w.get_campaign_battle_hero(0);
  g.army_a = copy_army(w.player_view(0).hero_army());
  g.army_b = army_to_json(WorldTurnSim::get_object_guard_army(*obj));
  // A guard with no units, whether an empty list or stacks all at 0, is replaced by 12 crawlers so
  // that the battle has an enemy side.
  if (_checkpoint_army_count(g.army_b) <= 0 || g.army_b.empty())
    g.army_b = ojson::array({ojson{{"unit_id", "NEU_T1_CRAWLER"}, {"count", 12}}});
  // The object's own name comes first, then a gate name chosen by role, then the route guard. The
  // key serves both the enemy force and the encounter noted in the checkpoint.
  std::string name_key = obj->name_key.value_or("");
  if (name_key.empty()) {
    if (obj->type == "GATE_GUARD") name_key = obj->gate_role.value_or("") == "BORDER" ? "UI_GATE_BORDER" : "UI_GATE_MAIN";
    else name_key = "UI_MAP_ROUTE_GUARD";
  }
  g.hero_b = g.sanctum ? w.sovereign_hero() : WorldTurnSim::battle_force(name_key, "NEUTRAL", g.army_b);
  // Unsigned arithmetic: the clock plus the hash may pass 2^31 and must wrap, never overflow.
  const uint64_t now = static_cast<uint64_t>(Clock::current().unix_seconds());
  // With a clock of 2147483640 and a hash of 10, the sum 2147483650 masks to 2. The key's hash
  // gives different objects met in the same second different offsets.
  g.seed = static_cast<int64_t>((now + static_cast<uint64_t>(fnv1a32(key))) & SEED_MASK);
  int64_t biome = -1;
  if (obj->pos) {
    // Biomes are stored row by row: on a map 10 wide, r 2 and c 3 give index 23. An object without
    // a position, or one outside the table, leaves biome at -1.
    const int64_t idx = static_cast<int64_t>(obj->pos->r) * w.map_width + obj->pos->c;
    if (idx >= 0 && idx < static_cast<int64_t>(w.map_biomes.size())) biome = w.map_biomes[static_cast<size_t>(idx)];
  }
  g.obstacles = HexCombatSim::generate_field_obstacles(g.seed, biome, obj->type == "GATE_GUARD");
  g.tide = w.tide_active_days_left > 0;
  g.art_faction = qs(obj->faction_id.value_or(""));
  if (g.art_faction.isEmpty()) g.art_faction = qs(w.player_view(0).faction_id());
  _battle_mode_tag = g.sanctum ? "WORLD_SANCTUM" : "WORLD_FIELD";
  _battle_ai_tier.clear();
  _battle_draft_meta = ojson::object();
  _battle_started_unix = Clock::current().unix_seconds();
  _battle_used_auto = false;

  const ojson encounter{{"name_key", name_key}, {"count", _checkpoint_army_count(g.army_b)}};
  // The callbacks may run after this function has returned and even after the window is gone.
  // QPointer turns null in that case, and the encounter and g are captured by value.
  QPointer<MainApp> self(this);
  auto save = [self, encounter] {
    if (!self || !self->world_view) return;
    self->world_view->save_prebattle_checkpoint(encounter);
    ++self->prebattle_saves_written;
  };
  auto manual = [self, g] {
    if (self) self->_start_guard_battle(g);
  };
  // Without a display there is no preview to answer, so the fight starts at once. The save still
  // comes first, keeping the checkpoint in front of the battle.
  if (!PlatformInfo::current().has_display()) {
    save();
    manual();
    return;
  }
  _offer_quick_combat_preview(g.seed, g.hero_a, g.army_a, g.hero_b, g.army_b, g.obstacles, g.tide, manual, g.sanctum,
                              save);
}

void MainApp::_start_guard_battle(const GuardBattle& g) {
  // Set again although the encounter already did so: a manual fight may start long after the
  // preview opened, and _battle_started_unix should count from the fight itself.
  _battle_mode_tag = g.sanctum ? "WORLD_SANCTUM" : "WORLD_FIELD";
  _battle_ai_tier.clear();
  _battle_draft_meta = ojson::object();
  _battle_started_unix = Clock::current().unix_seconds();
  _battle_used_auto = false;
  auto battle = std::make_shared<HexCombatSim>();
  battle->setup_battle(loader, g.seed, g.hero_a, g.army_a, g.hero_b, g.army_b, g.obstacles, g.tide);
  // The guard is side 1 and the player side 0, so the sanctum's defences go to the guard.
  if (g.sanctum) battle->add_sanctum_defenses(1);
  if (battle_view) battle_view->player_side = 0;
  _start_campaign_battle(battle, g.art_faction, g.sanctum, g.sanctum ? "bgm_sanctum" : "bgm_battle");
}

// ---------------------------------------------------------------- rivals

void MainApp::_on_enemy_hero_encounter(int enemy_pid) {
  if (!world_view) return;
  const WorldTurnSim& w = world_view->world_sim;
  // Player 0 is the one at the screen, so rivals run from 1 to players.size() - 1. With four
  // players, 1 to 3 pass while 0 and 4 are refused.
  if (!w.has_living_hero(0) || enemy_pid <= 0 || enemy_pid >= static_cast<int>(w.players.size())) return;
  // Must be set before _on_world_encounter, which takes the rival's hero and army from this id.
  // The two -1 arguments passed there mean neither a town nor a neutral node.
  pending_enemy_hero_pid = enemy_pid;
  pending_sanctum_attacker_pid = -1;
  pending_map_obj_key.clear();
  std::string faction = w.player_view(enemy_pid).faction_id();
  if (faction.empty()) faction = "OPEN_DIFFUSION";
  _on_world_encounter(-1, -1, qs(faction));
}

void MainApp::_on_ai_assault_requested() {
  // Counted before any check, so the counter covers requests that end without a dialog.
  ++assault_dialogs_raised;
  if (!world_view) return;
  WorldTurnSim& w = world_view->world_sim;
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
  // The town wording needs a valid hub, since it reads the hub's faction. An assault with a bad
  // hub id gets the hero wording instead.
  if (read_str(assault, "kind") == "CASTLE" && w.valid_hub(hub_id))
    o.body = tr_fmt("UI_AI_ASSAULT_TOWN_FMT", {attacker, tr_key("FAC_" + qs(w.hub_view(hub_id).faction_id()))});
  else
    o.body = tr_fmt("UI_AI_ASSAULT_HERO_FMT", {attacker});
  o.accent = QColor("#EF4444");
  o.confirm_text = tr_key("UI_AI_ASSAULT_FIGHT");
  o.show_cancel = false;
  QPointer<MainApp> self(this);
  // The player cannot decline: a dismissal fights too.
  o.on_confirm = [self] {
    if (self) self->_start_ai_assault_battle();
  };
  o.on_cancel = o.on_confirm;
  CyberTheme::show_confirm(this, o);
}

void MainApp::_start_ai_assault_battle() {
  if (!world_view) return;
  const WorldTurnSim& w = world_view->world_sim;
  if (day_flow::pending_assault(w).empty()) return;
  // A repeated confirmation while the assault battle is still being fought is ignored, so it
  // cannot restart the battle.
  if (sim && !sim->finished && is_world_battle && !pending_assault.empty()) return;
  // Kept as a copy, because settlement and the encounter both test pending_assault to tell an
  // assault from other battles.
  pending_assault = day_flow::pending_assault(w);
  pending_enemy_hero_pid = static_cast<int>(read_int(pending_assault, "pid", -1));
  pending_sanctum_attacker_pid = -1;
  pending_map_obj_key.clear();
  // Has to be set before _on_world_encounter, which wipes pending_assault unless this flag is up.
  // That method lowers the flag again, so it covers one encounter only.
  _assault_starting = true;
  std::string faction = w.player_view(pending_enemy_hero_pid).faction_id();
  if (faction.empty()) faction = "OPEN_DIFFUSION";
  _on_world_encounter(-1, -1, qs(faction));
}

void MainApp::_on_sanctum_defense_challenge(int attacker_pid) {
  ++sanctum_challenges_raised;
  last_sanctum_challenger = attacker_pid;
  if (!world_view) return;
  const WorldTurnSim& w = world_view->world_sim;
  if (attacker_pid <= 0 || attacker_pid >= static_cast<int>(w.players.size())) return;
  // Both ids get the same player. That equality tells the encounter to put the sanctum's defences
  // on the player's side, and tells settlement that the rival was the attacker.
  pending_enemy_hero_pid = attacker_pid;
  pending_sanctum_attacker_pid = attacker_pid;
  pending_map_obj_key.clear();
  std::string faction = w.player_view(attacker_pid).faction_id();
  if (faction.empty()) faction = "OPEN_DIFFUSION";
  _on_world_encounter(-1, -1, qs(faction));
}

void MainApp::_end_empty_rival_battle() {
  // Nobody fights for the rival: drop what it held pending (no battle took anything) and let the day go on.
  WorldTurnSim& w = world_view->world_sim;
  // The world is told first, because these calls still read pending_assault and the attacker's id,
  // which are cleared just below.
  if (!pending_assault.empty()) w.drop_pending_ai_assault();
  w.drop_sanctum_challenge(pending_sanctum_attacker_pid);
  pending_assault = ojson::object();
  pending_assault_defense = ojson::object();
  _assault_defense_info.reset();
  pending_enemy_hero_pid = -1;
  pending_sanctum_attacker_pid = -1;
  // The day is completed before the save, so the checkpoint holds the settled state. Resuming
  // comes last and takes the same path as a freshly loaded game.
  w.complete_pending_day_settlement();
  world_view->refresh_ui();
  world_view->save_checkpoint();
  _resume_loaded_world_state();
}

// ---------------------------------------------------------------- every other campaign battle

void MainApp::_on_world_encounter(int hub_id, int neutral_node_id, const QString& enemy_faction_q) {
  // Works in a fixed order: clear old state, build the enemy side, build the player's side, deal
  // with an empty side without a battle, save, then set up and start the fight. The early returns
  // clear the pending ids themselves, because no settlement will follow.
  if (!world_view) return;
  WorldTurnSim& w = world_view->world_sim;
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
    // A pending assault rules the sanctum out: a rival who owns the sanctum but attacks a town
    // fights a siege at that town.
    sanctum = pending_assault.empty() && (pending_enemy_hero_pid == w.sanctum_owner_id ||
                                          pending_enemy_hero_pid == pending_sanctum_attacker_pid);
  }
  // A town fights with its garrison, under its hero when the hero is home.
  std::optional<CastleDefenseInfo> siege;
  // A town's garrison replaces whatever army was chosen above. An owned town whose hero is away
  // fights under a garrison force of the enemy faction, an unowned one under NEUTRAL.
  if (hub_id >= 0) {
    CastleDefenseInfo info = w.get_castle_defense_info(hub_id);
    army_b = copy_army(info.garrison);
    const bool owned = w.valid_player(info.owner_id);
    if (info.hero_present && owned) hero_b = w.get_campaign_battle_hero(info.owner_id);
    else hero_b = WorldTurnSim::battle_force("UI_TOWN_GARRISON", owned ? enemy_faction : "NEUTRAL", army_b, owned);
    if (army_b.empty()) {
      // Nobody defends the town: it changes hands without a battle.
      if (!pending_map_obj_key.isEmpty()) {
        // A town reached as a map object is resolved through its key, any other is captured
        // directly. This happens before the siege fields are filled, so they stay empty on return.
        w.resolve_map_object_victory(0, pending_map_obj_key.toStdString());
        pending_map_obj_key.clear();
      } else {
        w.capture_hub(hub_id, 0);
      }
      pending_world_hub_id = -1;
      pending_enemy_hero_pid = -1;
      pending_sanctum_attacker_pid = -1;
      world_view->refresh_ui();
      if (world_view->map_canvas) world_view->map_canvas->update();
      world_view->save_checkpoint();
      return;
    }
    pending_castle_defense = info.to_json();
    siege = info;
    // The local siege steers the set-up below, while this member lasts until settlement, which
    // returns the defenders by slot from it.
    _castle_defense_info = info;
  }
  // Whoever else the enemy side lacks is a route guard of its faction.
  if (hero_b.is_null() || !hero_b.is_object()) {
    army_b = w._default_starter_army(enemy_faction);
    hero_b = WorldTurnSim::battle_force("UI_MAP_ROUTE_GUARD", enemy_faction, army_b);
  }
  // Seeded from the clock and the site, so two battles started in one second differ.
  const uint64_t now = static_cast<uint64_t>(Clock::current().unix_seconds());
  // Hub 3 adds 3 * 97 = 291, so a clock of 1000 gives 1291. With both ids at -1 the term is -97,
  // which wraps as unsigned and gives 903.
  const uint64_t site = static_cast<uint64_t>(static_cast<int64_t>(std::max(hub_id, neutral_node_id)) * 97);
  const int64_t seed = static_cast<int64_t>((now + site) & SEED_MASK);
  // A rival's town assault: the player's garrison holds the walls, under the hero when present.
  const bool town_assault = !pending_assault.empty() && read_str(pending_assault, "kind") == "CASTLE";
  ojson army_a;
  int64_t assaulted_hub = -1;
  if (town_assault) {
    // The roles are turned round here: the player's side is the town's garrison, not the hero's
    // own army. The stored info lets settlement put the survivors back by slot.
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
    // An assault or a sanctum challenge holds up the day, so it has to be closed in the world as
    // well. Any other encounter only needs its pending fields cleared.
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
    // False means the player did not win, and the rival passes its whole army as survivors because
    // no fight cost it anything. The defence info is reset only afterwards, since the call above
    // reads it.
    w.resolve_ai_assault(false, army_b);
    pending_assault = ojson::object();
    pending_assault_defense = ojson::object();
    _assault_defense_info.reset();
    pending_enemy_hero_pid = -1;
    w.complete_pending_day_settlement();
    world_view->refresh_ui();
    if (world_view->map_canvas) world_view->map_canvas->update();
    world_view->save_checkpoint();
    _resume_loaded_world_state();
    return;
  }
  // Saved before the battle, so a quit or a crash resumes in front of it.
  std::string name_key = sanctum ? "VAULT_BLACKBOX_SANCTUM" : read_str(hero_b, "force_name_key");
  // The name is looked for in order: the sanctum, the force's own name key, then the enemy's
  // faction.
  if (name_key.empty()) name_key = "FAC_" + enemy_faction;
  if (world_view) {
    world_view->save_prebattle_checkpoint(ojson{{"name_key", name_key}, {"count", _checkpoint_army_count(army_b)}});
    ++prebattle_saves_written;
  }
  const bool tide = w.tide_active_days_left > 0;
  _battle_mode_tag = (siege || town_assault) ? "WORLD_SIEGE" : sanctum ? "WORLD_SANCTUM" : "WORLD_FIELD";
  _battle_ai_tier.clear();
  _battle_draft_meta = ojson::object();
  _battle_started_unix = Clock::current().unix_seconds();
  _battle_used_auto = false;
  auto battle = std::make_shared<HexCombatSim>();
  // Settlement reads player_side to tell the player's survivors from the rival's, so it must match
  // the order of the armies given to setup_battle.
  if (battle_view) battle_view->player_side = town_assault ? 1 : 0;
  if (town_assault) {
    // The rival attacks from side 0; the player holds the town and its walls on side 1.
    battle->setup_battle(loader, seed, hero_b, army_b, hero_a, army_a, {}, tide, true, false);
    // The level is raised to at least 1: a town at 0 defends with 1, a town at 3 keeps 3. A siege
    // by the player passes the level unchanged.
    battle->add_castle_defenses(std::max<int64_t>(1, _assault_defense_info->fort_lv));
  } else {
    battle->setup_battle(loader, seed, hero_a, army_a, hero_b, army_b, {}, tide);
    // In a sanctum battle the defences go to side 0 when the rival is the challenger, and to side
    // 1 when the rival holds it.
    if (siege) battle->add_castle_defenses(siege->fort_lv);
    else if (sanctum) battle->add_sanctum_defenses(pending_enemy_hero_pid == pending_sanctum_attacker_pid ? 0 : 1);
  }
  QString art_faction;
  if (town_assault) {
    art_faction = qs(w.hub_view(assaulted_hub).faction_id());
    if (art_faction.isEmpty()) art_faction = qs(w.player_view(0).faction_id());
  } else {
    art_faction = enemy_faction_q.isEmpty() ? qs(w.player_view(0).faction_id()) : enemy_faction_q;
  }
  // An active tide brings the sanctum music to any battle started here, while the sanctum artwork
  // depends on the sanctum alone.
  _start_campaign_battle(battle, art_faction, sanctum, (sanctum || tide) ? "bgm_sanctum" : "bgm_battle");
}

void MainApp::_start_campaign_battle(std::shared_ptr<HexCombatSim> battle, const QString& art_faction,
                                     bool sanctum_art, const QString& bgm) {
  // Stored before the view is checked, so the battle exists even without a view to show it. With
  // one, the sim is bound before the battle screen and HUD are brought up, and the AI is resumed
  // last.
  sim = std::move(battle);
  if (!battle_view) return;
  const auto art = _battlefield_art_for_faction(art_faction.toStdString(), sanctum_art);
  battle_view->set_battlefield_art(art[0], art[1]);
  ui::play_bgm(this, bgm);
  battle_view->bind_sim(sim);
  if (battle_inspector_panel) battle_inspector_panel->hide();
  _rebuild_protocol_bar();
  _show_mode(ShellMode::BATTLE);
  _refresh_battle_hud();
  battle_view->resume_ai_if_needed();
}

}  // namespace qdr
