/*
 * Steps a campaign day through its rivals and reports which battle, if any, holds it for the
 * human. The free functions read the pending fields of the simulation, and DayStepper uses them to
 * decide when the rivals are done. The expected order is open, the rival steps, then close.
 */
#include "sim/campaign/day_flow.h"

namespace qdr::day_flow {

HumanBattle pending_human_battle(const WorldTurnSim& sim) {
  // An empty object or null means no assault; any other value counts as one.
  if (sim.pending_ai_assault.is_object() ? !sim.pending_ai_assault.empty() : !sim.pending_ai_assault.is_null()) {
    return HumanBattle::ASSAULT;
  }
  if (sim.pending_ai_sanctum_challenge_pid > 0) return HumanBattle::SANCTUM_CHALLENGE;
  return HumanBattle::NONE;
}

int64_t pending_battle_rival(const WorldTurnSim& sim) {
  switch (pending_human_battle(sim)) {
    case HumanBattle::ASSAULT:
      return read_int(sim.pending_ai_assault, "pid", -1);
    case HumanBattle::SANCTUM_CHALLENGE:
      return sim.pending_ai_sanctum_challenge_pid;
    case HumanBattle::NONE:
      break;
  }
  return -1;
}

const ojson& pending_assault(const WorldTurnSim& sim) {
  // Static, so the returned reference stays valid after the call.
  static const ojson none = ojson::object();
  return sim.pending_ai_assault.is_object() ? sim.pending_ai_assault : none;
}

int64_t take_sanctum_challenge(WorldTurnSim& sim) {
  const int64_t pid = sim.pending_ai_sanctum_challenge_pid;
  sim.pending_ai_sanctum_challenge_pid = -1;
  return pid;
}

size_t rival_step_bound(const WorldTurnSim& sim) { return sim.players.size() * 4 + 5; }

DayStepper::DayStepper(WorldTurnSim& sim, size_t step_bound)
    : _sim(sim), _bound(step_bound > 0 ? step_bound : rival_step_bound(sim)) {}

bool DayStepper::open() {
  if (_sim.pending_day_settlement) return false;
  _sim.begin_day_turn();
  return true;
}

AiTurnStep DayStepper::step_rival() {
  // A default AiTurnStep already says done and carries no pid.
  if (rivals_done()) return AiTurnStep{};
  AiTurnStep step = _sim.step_next_ai_turn();
  _record(step);
  return step;
}

void DayStepper::_record(const AiTurnStep& step) {
  ++_steps;
  // A last step that leaves a battle waiting does not finish the rivals, so stepping goes on until
  // it is settled or the bound is reached.
  _finished = step.done && pending_human_battle(_sim) == HumanBattle::NONE;
}

int64_t DayStepper::close() {
  if (_sim.pending_day_settlement) {
    const int64_t rival = _sim.complete_pending_day_settlement();
    // Another battle stopped the resumed day, so its rival is returned at once.
    if (rival >= 0) return rival;
  } else {
    _sim.finalize_day_turn();
  }
  return _sim.pending_day_settlement ? pending_battle_rival(_sim) : -1;
}

}  // namespace qdr::day_flow
