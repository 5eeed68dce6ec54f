// qdr campaign hidden: fight or forecast one of a rival's hidden battles on a saved campaign, headless.

#include <cstdio>
#include <string>
#include <vector>

#include "data/data_loader.h"
#include "sim/campaign/world_turn_sim.h"
#include "tools/qdr/qdr_command.h"
#include "tools/qdr/qdr_load.h"

namespace {

using qdr::Cell;
using qdr::ojson;

const char* HIDDEN_USAGE = "qdr campaign hidden --state FILE --attacker P --key C,R [--forecast] [--data DIR]";

// Joins the stacks as "unit:count,unit:count". The comma depends on text already being there, so
// skipped entries leave no stray one. A missing array gives an empty string, which prints as
// nothing after the equals sign.
std::string army_text(const ojson& res, const char* key) {
  std::string out;
  const ojson* army = qdr::read_arr(res, key);
  if (!army) return out;
  for (const auto& st : *army) {
    if (!st.is_object()) continue;
    if (!out.empty()) out += ',';
    out += qdr::read_str(st, "unit_id");
    out += ':';
    out += std::to_string(qdr::read_int(st, "count", 0));
  }
  return out;
}

int cmd_campaign_hidden(const std::vector<std::string>& argv) {
  qdr::cli::Args args(argv, {"forecast"});
  auto state = args.get("state");
  auto attacker = args.get_int("attacker");
  auto key = args.get("key");
  const bool forecast = args.has("forecast");
  Cell cell{-1, -1};
  // The order matters: key is tested for a value before it is dereferenced, and parse_cell_key
  // then fills cell as a side effect of the same condition.
  if (!args.ok() || !state || !attacker || !key || !args.positionals().empty() || !qdr::parse_cell_key(*key, cell)) {
    std::fprintf(stderr, "usage: %s\n", HIDDEN_USAGE);
    return qdr::cli::EXIT_USAGE;
  }
  qdr::DataLoader loader(args.data_dir());
  if (!loader.load_all()) {
    std::fprintf(stderr, "cannot load the game data from %s\n", args.data_dir().c_str());
    return qdr::cli::EXIT_FAILED;
  }
  qdr::WorldTurnSim sim;
  if (!qdr::cli::load_campaign_state(*state, sim, &loader)) return qdr::cli::EXIT_FAILED;
  const int64_t pid = static_cast<int64_t>(*attacker);
  // Checked before any battle call, since pid comes straight from the command line and is used as
  // the attacker throughout.
  if (!sim.valid_player(pid)) {
    std::fprintf(stderr, "no player %lld in the campaign\n", static_cast<long long>(pid));
    return qdr::cli::EXIT_FAILED;
  }

  // A town's castle is besieged; any other object's guard is fought; else the hero standing there.
  const std::string cell_key = qdr::cell_key(cell);
  const qdr::MapObject* obj = sim.map_objects.find(cell_key);
  ojson res;
  std::string seed_key = cell_key;
  if (obj && obj->type == "CASTLE") {
    const int64_t hub_id = obj->hub_id.value_or(-1);
    // For hub 3 this is "CASTLE:3". seed_key serves only the seed line at the end, as the fallback
    // when the result carries no seed of its own.
    seed_key = "CASTLE:" + std::to_string(hub_id);
    res = sim._run_ai_siege_combat(pid, hub_id, sim.get_castle_defense_info(hub_id), forecast);
  } else if (obj) {
    const ojson guard = qdr::army_to_json(qdr::WorldTurnSim::get_object_guard_army(*obj));
    // The -1 takes the place of a defending player, because here the object's own guard army does
    // the fighting. The cell key goes along with the battle.
    res = sim._run_ai_sanctum_combat(pid, -1, guard, true, forecast, cell_key);
  } else {
    // Reached only when no map object lies on the cell. A negative id means that no hero was found
    // for this attacker to fight.
    const int64_t defender = sim._hero_at_cell(cell, pid);
    if (defender < 0) {
      std::fprintf(stderr, "nothing to fight at %s\n", cell_key.c_str());
      return qdr::cli::EXIT_FAILED;
    }
    seed_key.clear();
    // The army argument is empty because a player defends. Where the guard branch passes a plain
    // true, this one passes whether the cell is the sanctum's.
    res = sim._run_ai_sanctum_combat(pid, defender, ojson::array(), cell == sim.get_sanctum_cell(), forecast);
  }
  // Must come before the reads below. Their defaults would otherwise turn an empty result into a
  // battle that never took place, printed as winner=1, finished=true and turns=0.
  if (res.empty()) {
    std::fprintf(stderr, "forecast refused: the day's forecasts are used up\n");
    return qdr::cli::EXIT_FAILED;
  }
  const bool won = qdr::read_bool(res, "won", false);
  // An explicit winner_side is preferred. Without one the side follows from won: 0 for the
  // attacker, 1 for the defender.
  const int64_t winner = res.contains("winner_side") ? qdr::read_int(res, "winner_side", -1) : (won ? 0 : 1);
  std::printf("winner=%lld\n", static_cast<long long>(winner));
  std::printf("finished=%s\n", qdr::read_bool(res, "finished", true) ? "true" : "false");
  std::printf("turns=%lld\n", static_cast<long long>(qdr::read_int(res, "turns", 0)));
  // The fallback is an ordinary function argument, so _ai_battle_seed is called even when the
  // result already holds a seed.
  std::printf("seed=%lld\n", static_cast<long long>(qdr::read_int(res, "seed", sim._ai_battle_seed(pid, seed_key))));
  std::printf("cached=%s\n", qdr::read_bool(res, "cached", false) ? "true" : "false");
  std::printf("atk_surviving=%s\n", army_text(res, "atk_surviving").c_str());
  std::printf("def_surviving=%s\n", army_text(res, "def_surviving").c_str());
  return qdr::cli::EXIT_OK;
}

QDR_COMMAND("campaign hidden",
            "campaign hidden --state FILE --attacker P --key C,R [--forecast]   fight or forecast one hidden battle",
            cmd_campaign_hidden);

}  // namespace
