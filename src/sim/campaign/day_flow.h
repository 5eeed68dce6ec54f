#pragma once
// The order of one campaign day, shared by the tools and the root screen: open the day, let the rivals
// act one at a time, then close it, held while a battle waits for the human. No clock and no frames:
// the caller decides when each step runs.

#include <cstddef>
#include <cstdint>

#include "sim/campaign/world_turn_sim.h"

namespace qdr::day_flow {

enum class HumanBattle { NONE, ASSAULT, SANCTUM_CHALLENGE };

// The battle the human fights first: a rival's assault on a town, then a sanctum challenge.
HumanBattle pending_human_battle(const WorldTurnSim& sim);
// The rival whose battle that is; -1 when none waits.
int64_t pending_battle_rival(const WorldTurnSim& sim);
// The waiting assault's record ({pid, kind, hub_id}); an empty object when none waits.
const ojson& pending_assault(const WorldTurnSim& sim);

// Hands the waiting sanctum challenge to the caller, who fights it: its rival, and none waits any more.
int64_t take_sanctum_challenge(WorldTurnSim& sim);

// Rival steps a day may take before the caller stops asking: four a player and five more. Every step
// moves the turn order on, so the bound only guards against a rule that stops doing so.
size_t rival_step_bound(const WorldTurnSim& sim);

class DayStepper {
 public:
  // `step_bound` 0 takes rival_step_bound.
  explicit DayStepper(WorldTurnSim& sim, size_t step_bound = 0);

  // Begins the day, unless a loaded campaign holds it already (its income was paid); true when begun.
  bool open();

  // Rivals' turns until all have acted and no human battle waits, or the bound is reached. Before each
  // step `settle()` may fight the human's waiting battles (the auto run does; the screen lets them wait).
  // `step()` runs one rival's turn and returns its AiTurnStep (a bench times it).
  template <class Settle, class Step>
  void run_rivals(Settle&& settle, Step&& step) {
    while (!rivals_done()) {
      settle();
      _record(step());
    }
  }
  template <class Settle>
  void run_rivals(Settle&& settle) {
    run_rivals(settle, [this] { return _sim.step_next_ai_turn(); });
  }
  void run_rivals() {
    run_rivals([] {});
  }

  // One rival's turn, counted against the bound (the screen steps them one a frame); once the rivals
  // are done it moves nothing and reports done.
  AiTurnStep step_rival();
  // All rivals have acted with no human battle waiting, or the bound is reached.
  bool rivals_done() const { return _finished || _steps >= _bound; }

  // Ends the day: a held day resumes its rivals and settles, any other day is finalised. The rival whose
  // battle holds the day afterwards, else -1.
  int64_t close();

 private:
  void _record(const AiTurnStep& step);

  WorldTurnSim& _sim;
  size_t _bound;
  size_t _steps = 0;
  bool _finished = false;
};

// One whole day with a human that fights every battle at once through `settle` and otherwise only ends
// the day (the auto run and the bench); `step` runs one rival's turn.
template <class Settle, class Step>
void play_passive_day(WorldTurnSim& sim, Settle&& settle, Step&& step) {
  DayStepper day(sim);
  day.open();
  day.run_rivals(settle, step);
  day.close();
  if (sim.pending_day_settlement) {
    // Nothing is left for the human to decide: settle and close the day.
    settle();
    sim.complete_pending_day_settlement();
  }
}

}  // namespace qdr::day_flow
