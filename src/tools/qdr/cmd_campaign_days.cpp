// qdr campaign days: end campaign days headless and print every player's stock after each.

#include <algorithm>
#include <cstdio>
#include <string>

#include "data/data_loader.h"
#include "sim/campaign/day_flow.h"
#include "sim/campaign/world_turn_sim.h"
#include "tools/qdr/qdr_command.h"
#include "tools/qdr/qdr_load.h"

namespace {

using qdr::ojson;

constexpr const char* DAYS_USAGE = "usage: qdr campaign days --state FILE --days N [--no-ai] [--out FILE] [--data DIR]\n";
// Enough for any campaign; a bound keeps a mistyped count from running for hours.
constexpr long long MAX_DAYS = 10000;
// Rival steps asked for in one day.
constexpr size_t DAY_STEPS = 16;

// Adds up the units guarding map objects for the weekly line. Objects without a guard army are
// skipped, as are stacks with a count of zero or less.
long long guard_total(const qdr::WorldTurnSim& sim) {
  long long n = 0;
  for (const auto& e : sim.map_objects) {
    if (!e.obj.guard_army) continue;
    for (const auto& st : *e.obj.guard_army) {
      // Each stack counts for at most 1000000000, so a single absurd count in a loaded file cannot
      // overflow the total.
      if (st.count > 0) n += static_cast<long long>(std::min<int64_t>(st.count, 1000000000));
    }
  }
  return n;
}

int cmd_campaign_days(const std::vector<std::string>& argv) {
  qdr::cli::Args args(argv, {"no-ai"});
  const auto state_path = args.get("state");
  const auto days = args.get_int("days");
  if (!args.ok() || !state_path || !days || *days < 1 || *days > MAX_DAYS || !args.positionals().empty()) {
    std::fputs(DAYS_USAGE, stderr);
    return qdr::cli::EXIT_USAGE;
  }
  qdr::DataLoader loader(args.data_dir());
  loader.load_all();
  qdr::WorldTurnSim sim;
  if (!qdr::cli::load_campaign_state(*state_path, sim, &loader)) return qdr::cli::EXIT_FAILED;
  // Set after loading, so the command line decides and not whatever the loaded state holds.
  sim.enable_ai_turns = !args.has("no-ai");

  auto print_players = [&](int64_t day) {
    for (size_t i = 0; i < sim.players.size(); ++i) {
      const qdr::PlayerView p = sim.player_view(static_cast<int64_t>(i));
      std::printf("day=%lld player=%zu cap=%lld pwr=%lld stl=%lld sil=%lld dat=%lld rar=%lld heat=%s tide=%s\n",
                  static_cast<long long>(day), i, static_cast<long long>(p.cap()), static_cast<long long>(p.pwr()),
                  static_cast<long long>(p.stl()), static_cast<long long>(p.rare("SIL")),
                  static_cast<long long>(p.rare("DAT")), static_cast<long long>(p.rare("RAR")),
                  qdr::format_real(sim.singularity_heat).c_str(), qdr::tide_stage_name(sim.tide_stage()));
    }
  };
  for (long long n = 0; n < *days; ++n) {
    const int64_t day = sim.game_day;
    std::vector<long long> income, expense, cap_before;
    // Records the money figures per player just before the day is closed. The weekly lines need
    // the values from before settlement, since close() can change them. Both branches below call
    // it, so the vectors have one entry for each player at that point.
    auto snapshot = [&]() {
      income.clear();
      expense.clear();
      cap_before.clear();
      for (size_t i = 0; i < sim.players.size(); ++i) {
        const qdr::PlayerView p = sim.player_view(static_cast<int64_t>(i));
        income.push_back(static_cast<long long>(p.weekly_op_income()));
        expense.push_back(static_cast<long long>(p.weekly_op_expense()));
        cap_before.push_back(static_cast<long long>(p.cap()));
      }
    };
    // A new stepper is made for each day, with its own limit of rival steps.
    qdr::day_flow::DayStepper flow(sim, DAY_STEPS);
    if (!flow.open()) {
      // A loaded campaign may hold its day; resume it as the root screen does.
      snapshot();
      const int64_t rival = flow.close();
      // A result of 0 or more names the rival that still holds the day. The run stops without
      // printing stocks for it, but the --out file below is still written.
      if (rival >= 0) {
        std::printf("day=%lld held=%lld\n", static_cast<long long>(day), static_cast<long long>(rival));
        break;
      }
    } else {
      if (sim.enable_ai_turns) flow.run_rivals();
      // Taken after the rivals have moved and before close(), so settled_cap leaves out what they
      // spent or gained on their turns. With a cap of 500 here and 620 after closing, it shows
      // 120.
      snapshot();
      flow.close();
    }
    print_players(day);
    // Covers a day that was opened in this loop and could not be settled. Stocks are already
    // printed by then. The sanctum challenger is named first, then the pid of the pending assault,
    // and -1 if neither is known.
    if (sim.pending_day_settlement) {
      std::printf("day=%lld held=%lld\n", static_cast<long long>(day),
                  static_cast<long long>(sim.pending_ai_sanctum_challenge_pid > 0
                                             ? sim.pending_ai_sanctum_challenge_pid
                                             : qdr::read_int(sim.pending_ai_assault, "pid", -1)));
      break;
    }
    if (day % 7 == 0) {
      // Runs only on days divisible by 7. Day 7 gives 6 / 7 + 1 = 1 and day 14 gives 13 / 7 + 1 =
      // 2, so weeks count from 1.
      const long long week = (day - 1) / 7 + 1;
      for (size_t i = 0; i < sim.players.size(); ++i) {
        const qdr::PlayerView p = sim.player_view(static_cast<int64_t>(i));
        const long long cap_now = static_cast<long long>(p.cap());
        std::printf("week=%lld player=%zu income=%lld expense=%lld settled_cap=%lld alive=%s\n", week, i, income[i],
                    expense[i], cap_now - cap_before[i], p.alive() ? "true" : "false");
      }
      std::printf("week=%lld guards=%lld result=%s\n", week, guard_total(sim), sim.campaign_result.c_str());
    }
  }

  // Reached after a held day as well as after the full count, so the file holds the state at the
  // point where the run stopped.
  if (const auto out = args.get("out")) {
    if (!qdr::cli::write_text_file(*out, qdr::dump_json_pretty(sim.to_save_json()) + "\n")) {
      std::fprintf(stderr, "cannot write %s\n", out->c_str());
      return qdr::cli::EXIT_FAILED;
    }
  }
  return qdr::cli::EXIT_OK;
}

QDR_COMMAND("campaign days",
            "campaign days --state FILE --days N [--no-ai] [--out FILE]   end N days, print each player's stock",
            cmd_campaign_days);

}  // namespace
