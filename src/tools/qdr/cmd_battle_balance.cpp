// qdr battle balance: AI-vs-AI battles of equal-value armies for every ordered pair of factions.
//
// Recipe: each faction fields its first hero (the campaign's default hero, as defined) and one stack of
// its upgraded unit of every tier. The army is worth BALANCE_ARMY_VALUE CAP: tier t gets the share
// TIER_SHARE[t] of it, counted from tier 7 down, each tier taking what the tier above left over, so
// every faction's army lands within half a tier-1 creature of the same value. Battle b of a pairing
// uses seed 1 + b and the field rocks of that seed; both sides are played by the battle AI until the
// battle ends (at most MAX_ROUNDS rounds).
//
// Win rates count a draw as half a win. Exit 1 when a faction's overall rate leaves 40..60 % or a
// pairing is worse than 30/70.

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "data/data_loader.h"
#include "sim/army_stack.h"
#include "sim/battle/battle_ai.h"
#include "sim/battle/hex_combat_sim.h"
#include "tools/qdr/qdr_command.h"

namespace {

using namespace qdr;

constexpr int64_t BALANCE_ARMY_VALUE = 50000;
constexpr double TIER_SHARE[7] = {0.08, 0.11, 0.13, 0.16, 0.16, 0.17, 0.19};
// A battle ends by round 60 at the latest; this only guards against an AI that never ends a turn.
constexpr int MAX_AI_TURNS = 5000;
constexpr double BAND_LOW = 0.40, BAND_HIGH = 0.60, PAIR_LOW = 0.30;

const char* const FACTIONS[] = {"FRONTIER_SCALE", "OPEN_DIFFUSION", "SOVEREIGN_INFRA", "EMBODIED_WORLD",
                                "SAFETY_GOVERNANCE"};
constexpr int NF = 5;

struct BalanceArmy {
  Army stacks;  // tier order
  int64_t value = 0;
};

BalanceArmy balance_army(const DataLoader& data, const std::string& faction) {
  BalanceArmy out;
  auto units = data.get_faction_units(faction, true);
  if (units.size() < 7) return out;
  std::vector<int64_t> counts(7, 0);
  double carry = 0.0;
  for (int i = 6; i >= 0; --i) {
    double cost = static_cast<double>(std::max<int64_t>(1, read_int(units[i], "cost_cap", 100)));
    double target = BALANCE_ARMY_VALUE * TIER_SHARE[i] + carry;
    counts[i] = std::max<int64_t>(1, std::llround(target / cost));
    carry = target - counts[i] * cost;
  }
  for (int i = 0; i < 7; ++i) {
    ArmyStack s;
    s.unit_id = read_str(units[i], "id");
    s.count = counts[i];
    out.value += counts[i] * std::max<int64_t>(1, read_int(units[i], "cost_cap", 100));
    out.stacks.push_back(s);
  }
  return out;
}

// 0 or 1 the winner, 2 a draw (also when the turn guard stopped the battle).
int play_battle(const DataLoader& data, int64_t seed, const BattleHero& h0, const Army& a0, const BattleHero& h1,
                const Army& a1) {
  HexCombatSim sim;
  sim.setup_battle(data, seed, h0, a0, h1, a1, HexCombatSim::generate_field_obstacles(seed));
  sim.finish_tactics_phase();
  for (int t = 0; t < MAX_AI_TURNS && !sim.finished; ++t) BattleAI::take_turn(sim);
  if (!sim.finished) return 2;
  return sim.winner_side == 0 || sim.winner_side == 1 ? sim.winner_side : 2;
}

// Three decimals, locale-free.
std::string rate_text(double r) {
  long long milli = std::llround(r * 1000.0);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%lld.%03lld", milli / 1000, milli % 1000);
  return buf;
}

int cmd_battle_balance(const std::vector<std::string>& argv) {
  cli::Args args(argv);
  auto battles_opt = args.get_int("battles");
  if (!args.ok() || !args.positionals().empty() || (battles_opt && (*battles_opt < 1 || *battles_opt > 100000))) {
    std::fprintf(stderr, "usage: qdr battle balance [--battles N] [--data DIR]\n");
    return cli::EXIT_USAGE;
  }
  const int64_t battles = battles_opt.value_or(20);
  DataLoader data(args.data_dir());
  data.load_all();

  BalanceArmy armies[NF];
  BattleHero heroes[NF];
  for (int f = 0; f < NF; ++f) {
    armies[f] = balance_army(data, FACTIONS[f]);
    auto hs = data.get_faction_heroes(FACTIONS[f]);
    if (armies[f].stacks.empty() || hs.empty()) {
      std::printf("error=faction_without_army_or_hero faction=%s\n", FACTIONS[f]);
      return cli::EXIT_FAILED;
    }
    heroes[f] = hs.front();
    std::string line = "army faction=" + std::string(FACTIONS[f]) + " hero=" + read_str(heroes[f], "id") +
                       " value=" + std::to_string(armies[f].value) + " stacks=";
    for (size_t i = 0; i < armies[f].stacks.size(); ++i)
      line += (i ? "," : "") + armies[f].stacks[i].unit_id + ":" + std::to_string(armies[f].stacks[i].count);
    std::printf("%s\n", line.c_str());
  }

  // score[a][d]: side-0 points (win 1, draw 0.5) of faction a attacking faction d.
  double score[NF][NF] = {};
  for (int a = 0; a < NF; ++a) {
    for (int d = 0; d < NF; ++d) {
      int w0 = 0, w1 = 0, dr = 0;
      for (int64_t b = 0; b < battles; ++b) {
        int r = play_battle(data, 1 + b, heroes[a], armies[a].stacks, heroes[d], armies[d].stacks);
        (r == 0 ? w0 : r == 1 ? w1 : dr)++;
      }
      score[a][d] = w0 + 0.5 * dr;
      std::printf("pairing attacker=%s defender=%s battles=%lld attacker_wins=%d defender_wins=%d draws=%d\n",
                  FACTIONS[a], FACTIONS[d], static_cast<long long>(battles), w0, w1, dr);
    }
  }

  bool in_band = true;
  for (int f = 0; f < NF; ++f) {
    double total = 0.0;
    for (int o = 0; o < NF; ++o) {
      if (o == f) continue;
      // Both sides of the pairing: f attacking o, and o attacking f.
      double pts = score[f][o] + (battles - score[o][f]);
      double rate = pts / (2.0 * battles);
      total += rate;
      if (rate < PAIR_LOW || rate > 1.0 - PAIR_LOW) in_band = false;
      std::printf("versus faction=%s opponent=%s win_rate=%s\n", FACTIONS[f], FACTIONS[o], rate_text(rate).c_str());
    }
    double overall = total / (NF - 1);
    if (overall < BAND_LOW || overall > BAND_HIGH) in_band = false;
    std::printf("faction=%s win_rate=%s\n", FACTIONS[f], rate_text(overall).c_str());
  }
  for (int f = 0; f < NF; ++f)
    std::printf("mirror faction=%s attacker_win_rate=%s\n", FACTIONS[f],
                rate_text(score[f][f] / static_cast<double>(battles)).c_str());
  std::printf("balance=%s\n", in_band ? "in_band" : "out_of_band");
  return in_band ? cli::EXIT_OK : cli::EXIT_FAILED;
}

QDR_COMMAND("battle balance", "battle balance [--battles N]   AI-vs-AI win rates of equal-value faction armies",
            cmd_battle_balance);

}  // namespace
