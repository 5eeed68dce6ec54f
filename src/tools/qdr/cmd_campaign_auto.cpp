// qdr campaign auto / bench: whole campaigns played by the rivals against a passive human, and the
// time a rival's turn takes on the largest maps.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <string>
#include <vector>

#include "data/data_loader.h"
#include "sim/campaign/ai_turn_timers.h"
#include "sim/campaign/day_flow.h"
#include "sim/campaign/world_turn_sim.h"
#include "sim/world/world_grid.h"
#include "tools/qdr/qdr_choice.h"
#include "tools/qdr/qdr_command.h"
#include "tools/qdr/qdr_load.h"

namespace {

using qdr::ojson;

constexpr const char* AUTO_USAGE =
    "usage: qdr campaign auto --seed S --players N --size P --template T --difficulty D --mode M --days N "
    "[--save-at DAY FILE] [--state FILE] [--data DIR]\n";
// Upper bound for --days; a larger count is refused with the usage text before any data is loaded.
constexpr long long MAX_DAYS = 10000;

void print_day(const qdr::WorldTurnSim& sim, int64_t day) {
  for (size_t i = 0; i < sim.players.size(); ++i) {
    const int64_t pid = static_cast<int64_t>(i);
    const qdr::PlayerView p = sim.player_view(pid);
    // The cell is looked up only for a living hero; otherwise the field holds the word "dead" in
    // place of a cell key.
    const std::string hero = sim.has_living_hero(pid) ? qdr::cell_key(sim.get_hero_cell(pid)) : "dead";
    std::printf("day=%lld player=%zu towns=%zu army_value=%lld cap=%lld hero=%s\n", static_cast<long long>(day), i,
                p.town_ids().size(), static_cast<long long>(sim._estimate_army_power(pid)),
                static_cast<long long>(p.cap()), hero.c_str());
  }
}

// Battles against the passive human are fought at once.
void settle_human_battles(qdr::WorldTurnSim& sim) {
  // The two kinds of pending battle are tested independently, so one call can settle both, the
  // assault first. A challenge counts as pending only for a pid above 0, so 0 and negative values
  // mean there is none.
  if (!sim.pending_ai_assault.empty()) sim.auto_resolve_ai_assault();
  if (sim.pending_ai_sanctum_challenge_pid > 0) sim._auto_resolve_sanctum_challenge();
}

// One whole day with a human that ends it without acting; `step` runs one rival's turn (the bench times it).
template <class Step>
void play_day(qdr::WorldTurnSim& sim, Step&& step) {
  // play_passive_day owns the order of the day. It is given two callbacks, one that settles
  // battles against the human and one that advances a rival, so auto and bench share the same day
  // and differ only in step.
  qdr::day_flow::play_passive_day(sim, [&sim] { settle_human_battles(sim); }, step);
}

void play_day(qdr::WorldTurnSim& sim) {
  // The returned step must be passed back, because play_passive_day works with the result of each
  // call.
  play_day(sim, [&sim] { return sim.step_next_ai_turn(); });
}

// Shared by auto and bench. Factions are taken in their fixed order, so player 0, the passive
// human, gets the first one. The player count is held between 2 and the number of factions, which
// keeps resize from adding blank names.
bool setup_new(qdr::WorldTurnSim& sim, const qdr::DataLoader& loader, long long seed, long long players,
               const std::string& size, const std::string& tmpl, const std::string& difficulty,
               const std::string& mode) {
  std::vector<std::string> factions(qdr::WorldGrid::FACTION_ORDER.begin(), qdr::WorldGrid::FACTION_ORDER.end());
  factions.resize(static_cast<size_t>(std::clamp<long long>(players, 2, static_cast<long long>(factions.size()))));
  return sim.setup_world(loader, factions, true, false, true, seed, mode, difficulty, tmpl, size);
}

int cmd_campaign_auto(const std::vector<std::string>& argv_in) {
  // --save-at takes two values; take it out before the ordinary options are read.
  std::vector<std::string> argv;
  // -1 means that no save was asked for. The parser below accepts only days from 1 up, so the two
  // cannot be confused.
  long long save_day = -1;
  std::string save_file;
  for (size_t i = 0; i < argv_in.size(); ++i) {
    if (argv_in[i] == "--save-at") {
      // Both values must follow the option. With --save-at as the last or second-last argument, i
      // + 2 falls outside the list and the usage text is shown.
      if (i + 2 >= argv_in.size()) {
        std::fputs(AUTO_USAGE, stderr);
        return qdr::cli::EXIT_USAGE;
      }
      char* end = nullptr;
      save_day = std::strtoll(argv_in[i + 1].c_str(), &end, 10);
      // Requires the whole text to be a number: "12x" stops at 'x' and is refused. An empty text
      // parses as 0 and fails the test for day 1.
      if (!end || *end != '\0' || save_day < 1) {
        std::fputs(AUTO_USAGE, stderr);
        return qdr::cli::EXIT_USAGE;
      }
      save_file = argv_in[i + 2];
      // Skips the two values, and the loop's own ++i then skips the option itself. If --save-at is
      // given twice, the last pair wins.
      i += 2;
      continue;
    }
    argv.push_back(argv_in[i]);
  }
  qdr::cli::Args args(argv);
  const auto state_path = args.get("state");
  const auto days = args.get_int("days");
  const auto seed = args.get_int("seed");
  const auto players = args.get_int("players");
  std::string size, tmpl, difficulty, mode;
  if (!qdr::cli::read_choice(args, "size", qdr::cli::size_names(), "campaign auto", size) ||
      !qdr::cli::read_choice(args, "template", qdr::cli::template_names(), "campaign auto", tmpl) ||
      !qdr::cli::read_choice(args, "difficulty", qdr::cli::difficulty_names(), "campaign auto", difficulty) ||
      !qdr::cli::read_choice(args, "mode", qdr::cli::mode_names(), "campaign auto", mode))
    return qdr::cli::EXIT_USAGE;
  // Mode is the only one of these four choices with a default. Filling it in does not upset the
  // --state check below, which asks args.has and so sees only what was typed.
  if (mode.empty()) mode = "BLACK_BOX";
  // A saved state holds its own campaign: set-up options beside it would be ignored.
  if (state_path) {
    for (const char* key : {"seed", "players", "size", "template", "difficulty", "mode"}) {
      if (!args.has(key)) continue;
      std::fprintf(stderr, "qdr campaign auto: --%s is not taken with --state (the saved campaign holds it)\n", key);
      return qdr::cli::EXIT_USAGE;
    }
  }
  // With --state the set-up options are not required. Otherwise the short-circuit order matters,
  // as players is tested for a value before it is dereferenced.
  const bool new_ok = state_path || (seed && players && *players >= 2 && *players <= 5 && !size.empty() &&
                                     !tmpl.empty() && !difficulty.empty());
  if (!args.ok() || !args.positionals().empty() || !days || *days < 1 || *days > MAX_DAYS || !new_ok) {
    std::fputs(AUTO_USAGE, stderr);
    return qdr::cli::EXIT_USAGE;
  }
  qdr::DataLoader loader(args.data_dir());
  if (!loader.load_all()) {
    std::fprintf(stderr, "cannot load the game data from %s\n", args.data_dir().c_str());
    return qdr::cli::EXIT_FAILED;
  }
  qdr::WorldTurnSim sim;
  if (state_path) {
    if (!qdr::cli::load_campaign_state(*state_path, sim, &loader)) return qdr::cli::EXIT_FAILED;
  } else if (!setup_new(sim, loader, *seed, *players, size, tmpl, difficulty, mode)) {
    std::fprintf(stderr, "campaign set-up failed\n");
    return qdr::cli::EXIT_FAILED;
  }
  // Set after both ways of getting a campaign, so a loaded one and a new one run under the same
  // settings. The simulation keeps a pointer to loader, which is declared earlier and is therefore
  // destroyed later.
  sim.data = &loader;
  sim.enable_ai_turns = true;
  sim.interactive_defense = false;
  // --days counts days from the current one and is not a target day: a state saved on day 40 with
  // --days 10 plays days 40 to 49. The loop ends early once the campaign has a result.
  for (long long n = 0; n < *days && sim.campaign_result == "ONGOING"; ++n) {
    // Taken before the day is played, because game_day can move on during play_day. The printed
    // lines and the --save-at test both refer to the day just played.
    const int64_t day = sim.game_day;
    play_day(sim);
    print_day(sim, day);
    // The save follows the day's play and printing, so --save-at 5 stores the state as it stands
    // after day 5. A day the run does not reach writes no file.
    if (save_day == day) {
      const ojson payload = sim.to_save_json();
      if (!qdr::cli::write_text_file(save_file, qdr::dump_json(payload) + "\n")) {
        std::fprintf(stderr, "cannot write %s\n", save_file.c_str());
        return qdr::cli::EXIT_FAILED;
      }
      // Go on from the saved state itself, so a run loaded from it prints the same days.
      std::string error;
      if (!sim.load_save_json(payload, &error)) {
        std::fprintf(stderr, "saved state does not load back: %s\n", error.c_str());
        return qdr::cli::EXIT_FAILED;
      }
      // load_save_json is not given the loader or these run settings, so they are assigned again
      // exactly as before the loop. Any setting added up there has to be repeated here, or the
      // days after a save could run differently.
      sim.data = &loader;
      sim.enable_ai_turns = true;
      sim.interactive_defense = false;
    }
  }
  std::printf("result=%s day=%lld\n", sim.campaign_result.c_str(), static_cast<long long>(sim.game_day));
  return qdr::cli::EXIT_OK;
}

QDR_COMMAND("campaign auto",
            "campaign auto --seed S --players N --size P --template T --difficulty D --mode M --days N "
            "[--save-at DAY FILE] [--state FILE]   play a whole campaign against a passive human",
            cmd_campaign_auto);

// Picks the nearest sample and does not interpolate. With 60 samples and q = 0.95 the index is
// 0.95 * 59 + 0.5 = 56.55, cut to 56, the 57th smallest value. With 4 samples the median is index
// 2, the upper of the middle pair. The vector is taken by value because it gets sorted.
double percentile(std::vector<double> v, double q) {
  if (v.empty()) return 0.0;
  std::sort(v.begin(), v.end());
  const size_t i = std::min(v.size() - 1, static_cast<size_t>(q * static_cast<double>(v.size() - 1) + 0.5));
  return v[i];
}

int cmd_campaign_bench(const std::vector<std::string>& argv) {
  qdr::cli::Args args(argv);
  const auto days = args.get_int("days");
  if (!args.ok() || !args.positionals().empty() || (days && (*days < 1 || *days > 1000))) {
    std::fputs("usage: qdr campaign bench [--days N] [--data DIR]\n", stderr);
    return qdr::cli::EXIT_USAGE;
  }
  // Applies to each of the runs below, so the default asks for up to 60 days per campaign.
  const long long total_days = days ? *days : 60;
  qdr::DataLoader loader(args.data_dir());
  if (!loader.load_all()) {
    std::fprintf(stderr, "cannot load the game data from %s\n", args.data_dir().c_str());
    return qdr::cli::EXIT_FAILED;
  }
  using clock = std::chrono::steady_clock;
  // The rules time their searches and battles with the tool's clock.
  qdr::ai_turn_timers().clock = [] {
    // Nanoseconds from the same steady clock that times whole turns below, so the parts and the
    // total can be compared. The lambda captures nothing and therefore stays valid in the shared
    // timers after this function returns.
    return static_cast<int64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(clock::now().time_since_epoch()).count());
  };
  std::vector<double> turn_ms, day_ms, forecast_ms, battle_ms, search_ms;
  // Seeds and difficulties are fixed, so two benchmark runs over the same data and code start from
  // the same campaigns.
  const std::vector<std::pair<long long, std::string>> runs{{11, "NORMAL"}, {23, "HARD"}, {37, "SINGULARITY"}};
  // The passive human loses these BLACK_BOX campaigns by day 32-41 and the late days went unmeasured; in
  // CONQUEST it holds out, so every day asked for is timed.
  const char* mode = "CONQUEST";
  std::printf("setup mode=%s size=EPIC template=STANDARD_RING players=5 runs=", mode);
  for (size_t i = 0; i < runs.size(); ++i) {
    std::printf("%s%lld:%s", i ? "," : "", runs[i].first, runs[i].second.c_str());
  }
  std::printf(" days=%lld\n", total_days);
  for (const auto& [seed, difficulty] : runs) {
    qdr::WorldTurnSim sim;
    if (!setup_new(sim, loader, seed, 5, "EPIC", "STANDARD_RING", difficulty, mode)) {
      std::fprintf(stderr, "EPIC set-up failed (seed %lld)\n", seed);
      return qdr::cli::EXIT_FAILED;
    }
    sim.data = &loader;
    sim.interactive_defense = false;
    // A campaign that gets a result early adds fewer samples, so the samples= figures can be lower
    // than the days asked for would suggest.
    for (long long d = 0; d < total_days && sim.campaign_result == "ONGOING"; ++d) {
      double day_total = 0.0;
      // Stands in for the plain step of the other play_day: it makes the same step_next_ai_turn
      // call, with measuring around it, and hands the result back unchanged.
      play_day(sim, [&] {
        // The timers are shared and add up, so they are cleared before every step; otherwise each
        // turn would include the ones before it.
        qdr::ai_turn_timers().reset();
        const auto t0 = clock::now();
        const qdr::AiTurnStep step = sim.step_next_ai_turn();
        const double ms = std::chrono::duration<double, std::milli>(clock::now() - t0).count();
        // A step without a pid is not counted as a rival's turn. Recording it would add samples
        // for turns nobody took and pull the median down.
        if (step.pid) {
          const auto& t = qdr::ai_turn_timers();
          turn_ms.push_back(ms);
          // The three counters go to forecasts, battles and searches in that order. Dividing by
          // 1e6 turns nanoseconds into the milliseconds used for the whole turn.
          forecast_ms.push_back(static_cast<double>(t.ns[0]) / 1e6);
          battle_ms.push_back(static_cast<double>(t.ns[1]) / 1e6);
          search_ms.push_back(static_cast<double>(t.ns[2]) / 1e6);
          day_total += ms;
        }
        return step;
      });
      // Sum of the rivals' turns only. The other work of the day, such as settling the human's
      // battles, is not part of it.
      day_ms.push_back(day_total);
    }
  }
  // Microseconds are all a reader needs; more digits only show summing noise.
  auto ms_text = [](double ms) { return qdr::format_real(std::round(ms * 1000.0) / 1000.0); };
  auto line = [&](const char* what, const std::vector<double>& v) {
    // max_element on an empty vector returns the end iterator, which must not be dereferenced.
    // Without samples the line prints zeros and samples=0.
    const double worst = v.empty() ? 0.0 : *std::max_element(v.begin(), v.end());
    std::printf("%s median_ms=%s p95_ms=%s worst_ms=%s samples=%zu\n", what, ms_text(percentile(v, 0.5)).c_str(),
                ms_text(percentile(v, 0.95)).c_str(), ms_text(worst).c_str(), v.size());
  };
  // Each row pools the samples of all runs. The first four rows hold one sample per rival turn,
  // and the last holds one per day.
  line("turn", turn_ms);
  line("forecasts", forecast_ms);
  line("battles", battle_ms);
  line("searches", search_ms);
  line("day", day_ms);
  return qdr::cli::EXIT_OK;
}

QDR_COMMAND("campaign bench", "campaign bench [--days N]   time the rivals' turns on EPIC CONQUEST campaigns",
            cmd_campaign_bench);

}  // namespace
