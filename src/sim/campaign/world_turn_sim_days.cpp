// The day and week cycle: daily incomes, the rivals' turns, the day's close and the week's settlement.

#include <algorithm>
#include <cmath>
#include <map>

#include "sim/whole_math.h"
#include "sim/campaign/player_record.h"
#include "sim/campaign/world_turn_sim.h"

namespace qdr {

using whole_math::round_i64;
using whole_math::sat_add;
using whole_math::sat_mul;
using whole_math::sat_sub;

namespace {

// A record without the flag counts as alive.
bool is_alive(const ojson& p) { return read_bool(p, "alive", true); }

// One day's gains of a player; codes outside the six go to `other`.
struct Income {
  DailyIncome six;
  std::map<std::string, int64_t> other;
  int64_t booked_cap = 0;  // CAP that counts as the week's income
  int64_t extra_law_points = 0;

  // Saturating sums throughout, and a zero amount leaves no entry in `other`.
  void add(const std::string& code, int64_t amount) {
    if (amount == 0) return;
    if (int64_t* s = six.slot(code)) {
      *s = sat_add(*s, amount);
    } else {
      other[code] = sat_add(other[code], amount);
    }
  }
};

}  // namespace

// The pointer leads into this object, so writing through it changes the income and it must not
// outlive it. An unknown code gives nullptr, which sends the amount to Income's `other`.
int64_t* DailyIncome::slot(std::string_view code) {
  if (code == "CAP") return &CAP;
  if (code == "PWR") return &PWR;
  if (code == "STL") return &STL;
  if (code == "SIL") return &SIL;
  if (code == "DAT") return &DAT;
  if (code == "RAR") return &RAR;
  return nullptr;
}

ojson DailyIncome::to_json() const {
  return ojson{{"CAP", CAP}, {"PWR", PWR}, {"STL", STL}, {"SIL", SIL}, {"DAT", DAT}, {"RAR", RAR}};
}

// A step in which no rival moved has no pid and is written with `done` alone.
ojson AiTurnStep::to_json() const {
  ojson j{{"done", done}};
  if (pid) {
    j["pid"] = *pid;
    j["step"] = step;
    j["total"] = total;
  }
  return j;
}

int64_t WorldTurnSim::hero_daily_cap(int64_t pid) const {
  const ojson* p = player(pid);
  if (!p || !p->is_object()) return 0;
  int64_t cap = get_hero_relic_bonuses(pid).daily_cap;
  // The level is clamped before multiplying, so this part stays between 0 and 750. Level 3 with
  // the sub-skill below adds 750 + 600 = 1350 to the relic bonus.
  cap = sat_add(cap, 250 * std::clamp<int64_t>(hero_traits::skill_level(*p, "SK_ESTATES"), 0, 3));
  if (hero_traits::has_sub(*p, "SUB_EST_CAP_600")) cap = sat_add(cap, 600);
  return cap;
}

namespace {

// The income the next day start pays: one computation serves both the payment and the forecast.
Income compute_income(const WorldTurnSim& sim, int64_t pid) {
  Income inc;
  const ojson* pp = sim.player(pid);
  // An unknown or eliminated player earns nothing, so begin_day_turn can index the results by
  // player without gaps.
  if (!pp || !pp->is_object() || !is_alive(*pp)) return inc;
  const ojson& p = *pp;

  // Flat CAP of laws, the hero (relics, estates, its sub-skill) and grails.
  int64_t flat = read_int(p, "law_daily_cap_bonus", 0);
  flat = sat_add(flat, sim.hero_daily_cap(pid));
  for (int64_t h : sim.get_ordered_town_ids(pid)) {
    ojson scratch;
    const ojson* st = sim._town_state_or(pid, h, scratch);
    if (st && read_bool(*st, "grail_built", false)) flat = sat_add(flat, 5000);
  }
  // Flat CAP is booked too, so it counts towards the week's income that tribunal fines are based
  // on. It escapes the multipliers used for hubs below.
  if (flat > 0) {
    inc.add("CAP", flat);
    inc.booked_cap = sat_add(inc.booked_cap, flat);
  }
  const ojson& pr = *sim.player(pid);
  const std::string perk = read_str(pr, "hero_world_perk");
  if (perk == "DAILY_PWR_PLUS_3_CAP_PLUS_350") inc.add("PWR", 3);
  // This perk pays STL, and its law point comes on top of the 2 that begin_day_turn gives each
  // living player.
  if (perk == "DAILY_DAT_PLUS_3_LAW_PTS") {
    inc.add("STL", 3);
    inc.extra_law_points = 1;
  }
  if (perk == "DAILY_SIL_PLUS_1_ATK_AURA") inc.add("SIL", 1);
  if (hero_traits::has_sub(pr, "SUB_EST_RARE_1")) {
    // SIL stands in when the data is not loaded, the faction is unknown or it names no rare
    // resource.
    std::string primary = "SIL";
    if (sim.data) {
      if (const ojson* f = sim.data->factions.find(read_str(pr, "faction_id"))) {
        primary = read_str(*f, "primary_rare_resource", "SIL");
      }
    }
    inc.add(primary, 1);
  }

  const std::string week_res = sim._week_resource();
  const bool rival = pid > 0;
  // Player 0 is the human, so the difficulty's economy multiplier touches rivals alone.
  const double e = rival ? sim.difficulty_profile().ai_econ_mult : 1.0;
  const double f = sim.fast_multiplayer ? 1.5 : 1.0;
  const double t = sim.tide_income_penalty(pid);
  // This factor applies to PWR and STL. Hub CAP has its own set: game speed, difficulty, tide and
  // collapse zone.
  const double m = (read_str(pr, "faction_id") == "SOVEREIGN_INFRA" ? 1.2 : 1.0) * read_real(pr, "law_mine_mult", 1.0);
  for (size_t i = 0; i < sim.hubs.size(); ++i) {
    const ojson& h = sim.hubs[i];
    if (!h.is_object() || read_int(h, "owner_id", -1) != pid) continue;
    const int64_t hub_id = static_cast<int64_t>(i);
    // One unit for each hub owned, so three hubs bring 3 a day.
    if (!week_res.empty()) inc.add(week_res, 1);
    // A hub in the outer zone pays half its CAP; its PWR, STL and rare output are not reduced.
    const double o =
        (sim.collapse_stage >= 1 && sim.is_hub_in_outer_supply_zone(read_int(h, "id", hub_id), pid)) ? 0.5 : 1.0;
    // A hub with 1000 CAP in a fast game, at difficulty 1.0, tide 0.25 and in the outer zone gives
    // 1000 * 1.5 * 0.75 * 0.5 = 562.5, and the floor below pays 562.
    const double cap_d = static_cast<double>(read_int(h, "daily_cap", 0)) * f * e * (1.0 - t) * o;
    const int64_t cap = cut_to_int64(std::floor(cap_d));
    inc.add("CAP", cap);
    inc.booked_cap = sat_add(inc.booked_cap, cap);
    inc.add("PWR", round_i64(static_cast<double>(read_int(h, "daily_pwr", 0)) * m * e));
    // A hub without daily_stl pays its daily_dat amount as STL instead.
    const int64_t stl = h.contains("daily_stl") ? read_int(h, "daily_stl", 0) : read_int(h, "daily_dat", 0);
    inc.add("STL", round_i64(static_cast<double>(stl) * m * e));
    const std::string rare_type = read_str(h, "rare_type");
    if (!rare_type.empty()) inc.add(rare_type, read_int(h, "daily_rare", 0));
  }

  for (const auto& entry : sim.map_objects) {
    const MapObject& obj = entry.obj;
    if (obj.type != "MINE" || obj.owner_id.value_or(-1) != pid) continue;
    int64_t amount = obj.daily_amt.value_or(1);
    if (sim.collapse_active && obj.pos && sim.is_cell_in_outer_supply_zone(*obj.pos)) {
      // Halved and rounded down, but not below 1: a mine of 5 pays 2, a mine of 1 still pays 1.
      amount = std::max<int64_t>(1, cut_to_int64(std::floor(static_cast<double>(amount) * 0.5)));
    }
    const std::string code = obj.res_type.value_or("CAP");
    inc.add(code, amount);
    if (code == "CAP") inc.booked_cap = sat_add(inc.booked_cap, amount);
  }
  return inc;
}

// CAP, PWR and STL are fields of the player record itself; other codes are kept in its `rare`
// object, which is created or replaced here if it is not an object.
void add_stock(ojson& p, const std::string& code, int64_t amount) {
  if (amount == 0) return;
  if (code == "CAP" || code == "PWR" || code == "STL") {
    std::string key = code == "CAP" ? "cap" : code == "PWR" ? "pwr" : "stl";
    p[key] = sat_add(read_int(p, key, 0), amount);
    return;
  }
  if (!p.contains("rare") || !p["rare"].is_object()) p["rare"] = ojson::object();
  p["rare"][code] = sat_add(read_int(p["rare"], code, 0), amount);
}

}  // namespace

// A forecast that changes nothing. Codes outside the six and extra law points are left out of it.
DailyIncome WorldTurnSim::get_daily_income(int64_t pid) const { return compute_income(*this, pid).six; }

// Starts at 1 because player 0 is the human.
int64_t WorldTurnSim::count_alive_ai_players() const {
  int64_t n = 0;
  for (size_t i = 1; i < players.size(); ++i) {
    if (players[i].is_object() && is_alive(players[i])) ++n;
  }
  return n;
}

int64_t WorldTurnSim::_count_alive_players() const {
  int64_t n = 0;
  for (const auto& p : players) {
    if (p.is_object() && is_alive(p)) ++n;
  }
  return n;
}

void WorldTurnSim::begin_day_turn() {
  // A held day has paid already; paying again would double the day's income.
  if (pending_day_settlement) return;

  // Every income is worked out on the state of the day's end before any of it is paid.
  std::vector<Income> incomes(players.size());
  for (size_t i = 0; i < players.size(); ++i) incomes[i] = compute_income(*this, static_cast<int64_t>(i));

  for (size_t i = 0; i < players.size(); ++i) {
    const int64_t pid = static_cast<int64_t>(i);
    if (!players[i].is_object() || !is_alive(players[i])) continue;
    players[i]["built_today"] = false;
    for (int64_t h : get_ordered_town_ids(pid)) {
      if (ojson* st = get_town_state(pid, h)) (*st)["built_today"] = false;
    }
    ojson& p = players[i];
    // Movement is refilled to the limit, not added to, so unused points do not carry over.
    p["hero_mp"] = static_cast<double>(hero_mp_limit(pid));
    p["law_points"] = sat_add(read_int(p, "law_points", 0), sat_add(2, incomes[i].extra_law_points));
    const Income& inc = incomes[i];
    const DailyIncome& s = inc.six;
    add_stock(p, "CAP", s.CAP);
    add_stock(p, "PWR", s.PWR);
    add_stock(p, "STL", s.STL);
    add_stock(p, "SIL", s.SIL);
    add_stock(p, "DAT", s.DAT);
    add_stock(p, "RAR", s.RAR);
    for (const auto& [code, amount] : inc.other) add_stock(p, code, amount);
    // Grows day by day until _settle_week has charged the fines and sets it back to 0.
    if (inc.booked_cap != 0) p["weekly_op_income"] = sat_add(read_int(p, "weekly_op_income", 0), inc.booked_cap);
  }

  // Both run after the payment, so whatever they change affects the next day's income at the
  // earliest.
  _advance_airdrops();
  _advance_tide();
  _pending_ai_next_pid = 1;
}

// Null and an empty object both mean that no assault is waiting.
bool WorldTurnSim::_human_battle_pending() const {
  const bool assault = pending_ai_assault.is_object() ? !pending_ai_assault.empty() : !pending_ai_assault.is_null();
  return assault || pending_ai_sanctum_challenge_pid > 0;
}

// Runs one living rival per call, so a caller can show progress between turns. It does nothing
// while a battle with the human waits.
AiTurnStep WorldTurnSim::step_next_ai_turn() {
  AiTurnStep res;
  if (!_has_data("the rivals' turns") || !enable_ai_turns || _human_battle_pending()) return res;
  const int64_t total = std::max<int64_t>(1, count_alive_ai_players());
  const int64_t n = static_cast<int64_t>(players.size());
  while (_pending_ai_next_pid < n) {
    const int64_t pid = std::max<int64_t>(1, _pending_ai_next_pid);
    // The cursor moves before the turn runs, so a rival whose turn ends in a waiting battle does
    // not move twice when the day resumes.
    _pending_ai_next_pid = pid + 1;
    if (pid >= n || !players[static_cast<size_t>(pid)].is_object() || !is_alive(players[static_cast<size_t>(pid)])) {
      continue;
    }
    int64_t step = 0;
    // The rival's place among the living ones, counted before its turn can eliminate anyone. With
    // players 1 to 4 and player 2 out, player 3 is step 2 of 3.
    for (int64_t q = 1; q <= pid; ++q) {
      if (players[static_cast<size_t>(q)].is_object() && is_alive(players[static_cast<size_t>(q)])) ++step;
    }
    _run_single_ai_turn(pid);
    // `done` can still be false when the remaining rivals are all eliminated; the next call then
    // runs off the end and returns without a pid.
    res.done = _human_battle_pending() || _pending_ai_next_pid >= n;
    res.pid = pid;
    res.step = step;
    res.total = total;
    return res;
  }
  return res;
}

void WorldTurnSim::_run_ai_turns() {
  if (!data) return;
  // Each call either runs a rival or ends; the bound only guards against a broken cursor.
  for (size_t guard = 0; guard <= players.size() + 1; ++guard) {
    if (step_next_ai_turn().done) return;
  }
}

// While a battle with the human waits, the day is held: the date stays, and begin_day_turn refuses
// to pay until complete_pending_day_settlement lets the day close.
void WorldTurnSim::finalize_day_turn() {
  if (_human_battle_pending()) {
    pending_day_settlement = true;
    return;
  }
  _finish_day_settlement();
}

// Resumes a held day. Returns the rival whose battle holds it up, or -1 when the day has closed or
// none was held.
int64_t WorldTurnSim::complete_pending_day_settlement() {
  if (!pending_day_settlement) return -1;
  auto assault_pid = [&]() { return read_int(pending_ai_assault, "pid", -1); };
  const bool assault = pending_ai_assault.is_object() && !pending_ai_assault.empty();
  if (assault) return assault_pid();
  // Rivals after the one that started the battle have not moved yet; they take their turns now,
  // and one of them may hold the day again.
  if (enable_ai_turns && _pending_ai_next_pid < static_cast<int64_t>(players.size())) {
    _run_ai_turns();
    if (pending_ai_sanctum_challenge_pid > 0) return pending_ai_sanctum_challenge_pid;
    if (pending_ai_assault.is_object() && !pending_ai_assault.empty()) return assault_pid();
    // No rival started another battle: the day closes now.
  }
  // The flag is cleared before closing so that the next begin_day_turn pays normally.
  pending_day_settlement = false;
  _pending_ai_next_pid = 1;
  _finish_day_settlement();
  return -1;
}

// A whole day in one call: pay, let the rivals move, close. If a rival's attack leaves a battle
// waiting, the date does not change here.
void WorldTurnSim::advance_day() {
  begin_day_turn();
  if (enable_ai_turns) _run_ai_turns();
  finalize_day_turn();
}

// Order matters: eliminations come first, so the week's settlement and the campaign result see who
// is left, and the date moves last because the earlier steps still read today's.
void WorldTurnSim::_finish_day_settlement() {
  if (game_mode == "BLACK_BOX" && collapse_active && campaign_result == "ONGOING") _settle_collapse_round();
  for (size_t i = 0; i < players.size(); ++i) {
    ojson& p = players[i];
    if (!p.is_object() || !is_alive(p)) continue;
    const ojson* towns = read_arr(p, "town_ids");
    const bool townless = !towns || towns->empty();
    if (!townless) {
      p["townless_days"] = 0;
    } else if (!has_living_hero(static_cast<int64_t>(i))) {
      // With neither a town nor a living hero there is no way back, so the player is out at once;
      // a hero alone gets until TOWNLESS_LIMIT_DAYS, and holding a town resets the count.
      p["alive"] = false;
    } else {
      const int64_t days = sat_add(read_int(p, "townless_days", 0), 1);
      p["townless_days"] = days;
      if (days >= TOWNLESS_LIMIT_DAYS) p["alive"] = false;
    }
  }
  // Tested before the date moves, so the close of days 7, 14 and 21 settles the week.
  if (game_day % 7 == 0) _settle_week();
  _evaluate_campaign_result();
  game_day = sat_add(game_day, 1);
}

// Interest and weekly grants come before the tribunal fines, so a fine can draw on CAP just
// gained. The weekly counters are cleared last because the fines are worked out from them.
void WorldTurnSim::_settle_week() {
  _grow_neutral_guards();

  for (size_t i = 0; i < players.size(); ++i) {
    const int64_t pid = static_cast<int64_t>(i);
    if (!players[i].is_object() || !is_alive(players[i])) continue;
    ojson& p = players[i];
    p["rush_used_this_week"] = false;
    if (read_bool(p, "has_treasury", false)) {
      // Comparing with 125000 before multiplying keeps cap * 8 from overflowing. A stock of 1259
      // gives 100.72, so 100; an empty or negative stock earns nothing.
      const int64_t cap = read_int(p, "cap", 0);
      // 8 % rounded down, never above 10000 (reached from 125000 on).
      const int64_t interest = cap <= 0 ? 0 : cap >= 125000 ? 10000 : cap * 8 / 100;
      p["cap"] = sat_add(cap, interest);
    }
    // The budget is set back to its cap, not added to, so an unused part is lost.
    if (read_str(p, "faction_id") == "OPEN_DIFFUSION") p["distill_budget"] = read_int(p, "distill_weekly_cap", 120);
    // The ids are copied out first, so the refresh calls do not run while the player's own list is
    // being walked.
    std::vector<int64_t> towns;
    if (const ojson* t = read_arr(p, "town_ids")) {
      for (const auto& e : *t) {
        if (auto v = to_opt_int(e)) towns.push_back(*v);
      }
    }
    for (int64_t h : towns) _refresh_town_recruit_pool(pid, h, 0, true);
  }

  for (auto& entry : map_objects) {
    MapObject& obj = entry.obj;
    const int64_t owner = obj.owner_id.value_or(-1);
    // Unowned objects carry -1 here and drop out at the first test, before the owner's record is
    // read.
    if (!valid_player(owner) || !is_alive(*player(owner))) continue;
    if (obj.type == "WILD_BARRACKS" && obj.is_cleared()) {
      _inject_wild_barracks_units(owner, obj);
    } else if (obj.type == "COMPUTE_MILL") {
      _grant_compute_mill_reward(owner, obj);
      obj.used_week = current_week() + 1;
    }
  }

  // From a heat of 40 on, a living player can be fined without owning high-tier units.
  const bool heat_liable = enable_tide && singularity_heat >= 40.0;
  for (size_t c = 0; c < players.size(); ++c) {
    if (!players[c].is_object() || !is_alive(players[c]) || !read_bool(players[c], "has_tribunal", false)) continue;
    const double r = read_real(players[c], "law_tribunal_mult", 1.0);
    const int64_t per_target = round_i64(2500.0 * r);
    const int64_t weekly_cap = round_i64(5000.0 * r);
    int64_t taken = 0;
    // Targets are visited in player order, and the loop stops when the collector's weekly cap is
    // used up, so later players may escape the fine.
    for (size_t t = 0; t < players.size() && taken < weekly_cap; ++t) {
      if (t == c || !players[t].is_object() || !is_alive(players[t])) continue;
      ojson& target = players[t];
      if (!read_bool(target, "has_high_tier_units", false) && !heat_liable) continue;
      const int64_t net =
          std::max<int64_t>(0, sat_sub(read_int(target, "weekly_op_income", 0), read_int(target, "weekly_op_expense", 0)));
      // A tenth of the week's net: 40000 earned and 10000 spent gives 3000, which the limit of
      // 2500 cuts at multiplier 1.0. With an audit node it is 1500. Two full fines of 2500 fill
      // the weekly cap of 5000.
      int64_t fine = net / 10;
      if (read_bool(target, "audit_node_built", false)) fine /= 2;
      // Limiting by the target's own CAP keeps the stock from going below zero, and limiting by
      // what is left of the cap makes the last fine a partial one.
      fine = std::min({fine, per_target, sat_sub(weekly_cap, taken), read_int(target, "cap", 0)});
      if (fine <= 0) continue;
      target["cap"] = sat_sub(read_int(target, "cap", 0), fine);
      players[c]["cap"] = sat_add(read_int(players[c], "cap", 0), fine);
      taken = sat_add(taken, fine);
    }
  }

  // Eliminated players are reset as well.
  for (auto& p : players) {
    if (!p.is_object()) continue;
    p["weekly_op_income"] = 0;
    p["weekly_op_expense"] = 0;
  }
}

}  // namespace qdr
