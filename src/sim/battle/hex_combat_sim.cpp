// Battle end, side power, the command protocol and the state digest that online peers compare.

#include "sim/battle/hex_combat_sim.h"

#include <algorithm>
#include <cmath>

#include "data/digest.h"

namespace qdr {

// A hit needs the same data set pointer and the same unit id as when the value was stored;
// anything else returns nullptr, so the caller reads the record again and stores it with put. The
// pointer leads into _entries, so a later put that grows the vector leaves it dangling.
const double* StackRecordMemo::find(const DataLoader* data, const BattleStack& s) const {
  if (s.idx < 0 || static_cast<size_t>(s.idx) >= _entries.size()) return nullptr;
  const Entry& e = _entries[static_cast<size_t>(s.idx)];
  return e.set && e.data == data && e.unit_id == s.unit_id ? &e.value : nullptr;
}

void StackRecordMemo::put(const DataLoader* data, const BattleStack& s, double value) {
  // Indexes outside 0 to 4096 are dropped silently, which bounds the resize below; find then
  // simply keeps missing for them.
  if (s.idx < 0 || s.idx > 4096) return;
  // Growing may create gap entries for lower indexes. Their `set` stays false, so find rejects
  // them.
  if (static_cast<size_t>(s.idx) >= _entries.size()) _entries.resize(static_cast<size_t>(s.idx) + 1);
  _entries[static_cast<size_t>(s.idx)] = Entry{data, s.unit_id, value, true};
}

std::string HexCombatSim::_log_prefix() const { return "R" + std::to_string(round_num) + ":"; }

// Gives nullptr for a bad side and also before set-up, while `heroes` is still empty.
const BattleHeroState* HexCombatSim::_hero(int side) const {
  return (side >= 0 && static_cast<size_t>(side) < heroes.size()) ? &heroes[static_cast<size_t>(side)] : nullptr;
}

BattleHeroState* HexCombatSim::_hero(int side) {
  return (side >= 0 && static_cast<size_t>(side) < heroes.size()) ? &heroes[static_cast<size_t>(side)] : nullptr;
}

bool HexCombatSim::_check_battle_end() {
  bool alive[2] = {false, false};
  for (const auto& s : stacks)
    if (s.alive && (s.side == 0 || s.side == 1)) alive[s.side] = true;
  // Both sides wiped out together is a draw, coded 2. This must be tested first, or the next check
  // would hand the win to side 0.
  if (!alive[0] && !alive[1]) {
    finished = true;
    winner_side = 2;
    return true;
  }
  if (!alive[1]) {
    finished = true;
    winner_side = 0;
    return true;
  }
  if (!alive[0]) {
    finished = true;
    winner_side = 1;
    return true;
  }
  // Both sides still stand, but the battle may already have ended another way, such as by timeout;
  // winner_side is left as it was.
  return finished;
}

// Compares the share of starting power each side kept, not raw power. Keeping 300 of 500 (0.6)
// beats keeping 400 of 1000 (0.4); shares closer than 0.0001 draw.
void HexCombatSim::_end_by_timeout() {
  finished = true;
  double r0 = get_remaining_power_ratio(0);
  double r1 = get_remaining_power_ratio(1);
  if (std::fabs(r0 - r1) < 0.0001) winner_side = 2;
  else winner_side = r0 > r1 ? 0 : 1;
}

// Each living stack counts its starting worth scaled by the hit points left. With 10 units of 20
// hp, cost_cap 100 and 50 hp left, it adds 10 * 100 * 50 / 200 = 250.
double HexCombatSim::_compute_side_power(int side) const {
  double power = 0.0;
  for (const auto& s : stacks) {
    if (s.side != side || !s.alive) continue;
    double full = std::max(1.0, static_cast<double>(s.initial_count) * static_cast<double>(s.max_hp));
    power += static_cast<double>(s.initial_count) * static_cast<double>(s.cost_cap) *
             (static_cast<double>(_stack_total_hp(s)) / full);
  }
  return power;
}

double HexCombatSim::get_remaining_power_ratio(int side) const {
  if (!_valid_side(side)) return 0.0;
  return _compute_side_power(side) / std::max(1.0, initial_power[static_cast<size_t>(side)]);
}

// Rounded, so a side with living stacks can still report 0: power 4 out of 1000 is 0.4 percent.
int64_t HexCombatSim::get_surviving_power_pct(int side) const {
  if (!_valid_side(side)) return 0;
  double pct = std::round(_compute_side_power(side) * 100.0 / std::max(1.0, initial_power[static_cast<size_t>(side)]));
  return std::clamp<int64_t>(cut_to_int64(pct), 0, 100);
}

bool HexCombatSim::can_hero_cast_any_protocol(int side) const {
  if (finished || tactics_phase) return false;
  const BattleHeroState* hero = _hero(side);
  // The null test comes first because it also rules out negative sides; `side > 1` then guards the
  // two-slot array, since _hero accepts any index within `heroes`.
  if (hero == nullptr || side > 1 || hero_cast_used_round[static_cast<size_t>(side)] || data == nullptr) return false;
  if (!hero->protocols.is_array()) return false;
  for (const auto& id : hero->protocols) {
    if (!id.is_string()) continue;
    const ojson* p = data->protocols.find(id.get_ref<const std::string&>());
    if (p == nullptr || read_str(*p, "scope", "") != "COMBAT") continue;
    // One affordable protocol is enough, and a cost equal to the tokens held counts. Targets are
    // not examined.
    if (protocol_token_cost(*hero, *p) <= hero->tokens) return true;
  }
  return false;
}

int HexCombatSim::arena_next_side() const {
  if (tactics_phase) return tactics_side;
  const BattleStack* s = get_active_stack();
  return s ? s->side : -1;
}

// Grows by a quarter each round, starting in the sudden-death round itself: with 10 set, round 10
// gives 1.25 and round 12 gives 1.75.
double HexCombatSim::_sudden_death_factor() const {
  if (arena_sudden_death_round > 0 && round_num >= arena_sudden_death_round)
    return 1.0 + 0.25 * static_cast<double>(round_num - arena_sudden_death_round + 1);
  return 1.0;
}

std::optional<int64_t> command_whole_number(const ojson& v) {
  constexpr int64_t LIMIT = 2147483647;
  // Unsigned values must be tested first, because the JSON library also reports them as integers;
  // read as int64, a huge one such as 2^64 - 1 would turn into -1 and pass the range check.
  if (v.is_number_unsigned()) {
    uint64_t u = v.get<uint64_t>();
    if (u > static_cast<uint64_t>(LIMIT)) return std::nullopt;
    return static_cast<int64_t>(u);
  }
  if (v.is_number_integer()) {
    int64_t i = v.get<int64_t>();
    if (i > LIMIT || i < -LIMIT) return std::nullopt;
    return i;
  }
  if (v.is_number_float()) {
    double d = v.get<double>();
    // The range is checked before the cast, as converting an out-of-range real to an integer is
    // undefined. 2.0 passes as 2, while 2.5 is refused.
    if (!std::isfinite(d) || d != std::trunc(d) || std::fabs(d) > static_cast<double>(LIMIT)) return std::nullopt;
    return static_cast<int64_t>(d);
  }
  return std::nullopt;
}

// Checks only the shape, not the board: [50, 3] comes back as that cell, so the receiving action
// has to judge it.
Cell command_cell(const ojson& v) {
  if (!v.is_array() || v.size() != 2) return Cell{-1, -1};
  auto c = command_whole_number(v[0]);
  auto r = command_whole_number(v[1]);
  if (!c || !r) return Cell{-1, -1};
  return Cell{static_cast<int>(*c), static_cast<int>(*r)};
}

bool HexCombatSim::apply_arena_command(std::string_view command, const ojson& args, int side) {
  if (finished || !_valid_side(side) || !args.is_array()) return false;
  // Handled before the phase and turn checks, so a side can surrender during tactics or on the
  // other side's turn.
  if (command == "surrender" && args.empty()) return act_retreat(side);
  if (tactics_phase) {
    if (side != tactics_side) return false;
    if (command == "deploy_done" && args.empty()) {
      finish_tactics_phase();
      return true;
    }
    if (command == "deploy" && args.size() == 2) return act_tactics_swap(command_cell(args[0]), command_cell(args[1]));
    return false;
  }
  const BattleStack* active = get_active_stack();
  if (active == nullptr || active->side != side) return false;
  // The argument count is tested before the action runs, so a malformed command is refused without
  // touching the battle.
  if (command == "wait") return args.empty() && act_wait();
  if (command == "skip") return args.empty() && act_skip();
  if (command == "move") return args.size() == 1 && act_move(command_cell(args[0]));
  if (command == "obstacle") return args.size() == 1 && act_attack_obstacle(command_cell(args[0]));
  if (command == "attack" || command == "ult") {
    if (args.size() != 2) return false;
    auto idx = command_whole_number(args[0]);
    if (!idx) return false;
    // A malformed cell does not refuse the command. It becomes (-1, -1), the same value act_attack
    // and act_use_concentration_skill take by default, whereas a bad index was refused above.
    Cell cell = command_cell(args[1]);
    if (command == "attack") return act_attack(static_cast<int>(*idx), cell);
    return act_use_concentration_skill(static_cast<int>(*idx), cell);
  }
  if (command == "cast") {
    if (args.size() != 3 || !args[0].is_string()) return false;
    auto idx = command_whole_number(args[1]);
    if (!idx) return false;
    // A peer may only cast what its own hero carries.
    if (!_hero_knows_protocol(side, args[0].get_ref<const std::string&>())) return false;
    return act_cast_protocol(args[0].get_ref<const std::string&>(), static_cast<int>(*idx), command_cell(args[2]));
  }
  return false;
}

// Items are identified by position alone, so adding or moving one changes the digest.
// _write_state_text produces the same text directly and has to change in step.
ojson HexCombatSim::arena_state_json() const {
  auto int_array = [](const auto& v) {
    ojson a = ojson::array();
    for (auto x : v) a.push_back(x);
    return a;
  };
  ojson items = ojson::array();
  items.push_back(round_num);
  items.push_back(finished);
  items.push_back(winner_side);
  items.push_back(tactics_phase);
  items.push_back(tactics_side);
  items.push_back(int_array(_tactics_queue));
  items.push_back(active_stack_idx);
  // Including the generator state exposes peers that made different draws even while their boards
  // still look alike.
  items.push_back(rng.state());
  items.push_back(int_array(conc_bars));
  items.push_back(int_array(conc_points));
  ojson hs = ojson::array();
  for (const auto& h : heroes) hs.push_back(hero_state_to_json(h));
  items.push_back(std::move(hs));
  ojson ss = ojson::array();
  for (const auto& s : stacks) ss.push_back(stack_to_json(s));
  items.push_back(std::move(ss));
  // Log lines are part of the compared state, so peers that word a line differently no longer
  // match.
  ojson log = ojson::array();
  for (const auto& l : action_log) log.push_back(l);
  items.push_back(std::move(log));
  ojson obs = ojson::object();
  for (const auto& [cell, ob] : obstacles.items()) obs[cell_text(cell)] = obstacle_to_json(ob);
  items.push_back(std::move(obs));
  items.push_back(int_array(normal_queue));
  items.push_back(int_array(extra_queue));
  items.push_back(int_array(wait_queue));
  ojson cast = ojson::array();
  for (bool b : hero_cast_used_round) cast.push_back(b);
  items.push_back(std::move(cast));
  items.push_back(active_from_extra_or_wait);
  return items;
}

}  // namespace qdr
