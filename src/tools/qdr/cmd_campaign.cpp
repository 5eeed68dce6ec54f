// qdr campaign ...: set up campaigns and carry older campaign JSON forward, headless.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include "data/data_loader.h"
#include "data/error_log.h"
#include "sim/campaign/campaign_seed.h"
#include "sim/campaign/world_turn_sim.h"
#include "sim/world/world_grid.h"
#include "tools/qdr/qdr_choice.h"
#include "tools/qdr/qdr_command.h"
#include "tools/qdr/qdr_load.h"

namespace {

using qdr::ojson;

const char* const NEW_USAGE =
    "usage: qdr campaign new --seed S --faction F --players N --template T --size P --difficulty D "
    "--mode CONQUEST|BLACK_BOX [--hero H] [--curated ID] [--dump FILE] [--data DIR]\n";


// The map of the built-in pack with that id, or an empty record.
ojson find_curated_map(const std::string& data_dir, const std::string& id) {
  // Adds the slash only when it is lacking, so "data" and "data/" name the same file. An empty
  // directory stays empty and gives a path relative to the working directory.
  std::string dir = data_dir;
  if (!dir.empty() && dir.back() != '/') dir += '/';
  std::string text;
  // An unreadable pack, invalid JSON and a pack without a maps array all return the same empty
  // object as an unknown id. The caller tests empty() and reports each of them as "no curated
  // map".
  if (!qdr::cli::read_text_file(dir + "curated_maps.json", text)) return ojson::object();
  bool ok = false;
  ojson pack = qdr::parse_json(text, ok);
  const ojson* maps = ok ? qdr::read_arr(pack, "maps") : nullptr;
  if (!maps) return ojson::object();
  for (const ojson& m : *maps) {
    // An entry counts as enabled unless it says otherwise. The first match wins when two entries
    // share an id, and a disabled entry is passed over as if it were absent.
    if (m.is_object() && qdr::read_bool(m, "enabled", true) && qdr::read_str(m, "id") == id) return m;
  }
  return ojson::object();
}

int cmd_campaign_new(const std::vector<std::string>& argv) {
  qdr::cli::Args args(argv);
  auto seed = args.get_int("seed");
  auto players = args.get_int("players");
  std::string faction, mode, tpl, size, difficulty;
  // Each name is checked against its list and written to the matching variable. The first failure
  // ends the command here, before the general usage check below.
  if (!qdr::cli::read_choice(args, "faction", qdr::cli::faction_names(), "campaign new", faction) ||
      !qdr::cli::read_choice(args, "mode", qdr::cli::mode_names(), "campaign new", mode) ||
      !qdr::cli::read_choice(args, "template", qdr::cli::template_names(), "campaign new", tpl) ||
      !qdr::cli::read_choice(args, "size", qdr::cli::size_names(), "campaign new", size) ||
      !qdr::cli::read_choice(args, "difficulty", qdr::cli::difficulty_names(), "campaign new", difficulty))
    return qdr::cli::EXIT_USAGE;
  // The empty() tests catch choices that were left out. The null tests on seed and players come
  // before players is dereferenced, so that order has to stay.
  if (!args.ok() || !args.positionals().empty() || !seed || !players || *players < 2 || *players > 5 ||
      faction.empty() || mode.empty() || tpl.empty() || size.empty() || difficulty.empty()) {
    std::fputs(NEW_USAGE, stderr);
    return qdr::cli::EXIT_USAGE;
  }
  qdr::DataLoader loader(args.data_dir());
  if (!loader.load_all()) {
    std::fprintf(stderr, "cannot load the game data from %s\n", args.data_dir().c_str());
    return qdr::cli::EXIT_FAILED;
  }
  ojson curated = ojson::object();
  int64_t max_players = 5;
  if (auto id = args.get("curated")) {
    curated = find_curated_map(args.data_dir(), *id);
    if (curated.empty()) {
      std::fprintf(stderr, "no curated map %s\n", id->c_str());
      return qdr::cli::EXIT_FAILED;
    }
    // A map may lower the limit but not raise it past 5. A player_count of 3 gives 3, one of 8
    // gives 5, and a missing one also gives 5.
    max_players = std::clamp<int64_t>(qdr::read_int(curated, "player_count", 5), 2, 5);
  }
  // The human's faction, then the others in the fixed order.
  std::vector<std::string> factions{faction};
  // The chosen faction is already first, at player index 0, so it is skipped here to keep it from
  // appearing twice.
  for (auto f : qdr::WorldGrid::FACTION_ORDER) {
    if (f != faction) factions.emplace_back(f);
  }
  // Cuts the list from the end: --players 3 keeps the chosen faction and the first two others.
  // With a curated map for 3 players, --players 5 is reduced to 3 without a message.
  factions.resize(static_cast<size_t>(std::clamp<int64_t>(*players, 2, max_players)));
  qdr::WorldTurnSim sim;
  // Set-up logs why it refused; those reasons go on the failure line.
  std::string reasons;
  // The sink writes into the local reasons string through a reference, so it must be taken out
  // again before this function returns. While it is installed, messages are collected here instead
  // of going to the previous sink.
  const qdr::ErrorSink previous = qdr::set_error_sink(
      [&](const std::string& msg) {
        const std::string_view prefix = "Campaign set-up: ";
        // rfind with position 0 matches only at the start of the message, so the prefix is removed
        // there and nowhere else. The messages "Campaign set-up: A" and "B" end up as "A; B".
        reasons += (reasons.empty() ? "" : "; ") + (msg.rfind(prefix, 0) == 0 ? msg.substr(prefix.size()) : msg);
      });
  const bool set_up = sim.setup_world(loader, factions, true, false, true, *seed, mode, difficulty, tpl, size, curated,
                                      args.get_or("hero", ""));
  // Put back before the result is tested, so the success path and the failure path both leave the
  // earlier sink in place.
  qdr::set_error_sink(previous);
  if (!set_up) {
    std::fprintf(stderr, "campaign set-up failed: %s\n", reasons.empty() ? "no reason given" : reasons.c_str());
    return qdr::cli::EXIT_FAILED;
  }
  std::printf("campaign_id=%s world_seed=%lld size=%s template=%s day=%lld\n", sim.campaign_id.c_str(),
              static_cast<long long>(sim.world_seed), sim.map_size_preset.c_str(), sim.map_template.c_str(),
              static_cast<long long>(sim.game_day));
  // The index in players is also the player id, which is why i can be passed to get_hero_cell and
  // _estimate_army_power.
  for (size_t i = 0; i < sim.players.size(); ++i) {
    const ojson& p = sim.players[i];
    std::printf("player=%zu faction=%s hero=%s cell=%s cap=%lld pwr=%lld stl=%lld army_value=%lld\n", i,
                qdr::read_str(p, "faction_id").c_str(), qdr::read_str(p, "hero_id").c_str(),
                qdr::cell_key(sim.get_hero_cell(static_cast<int64_t>(i))).c_str(),
                static_cast<long long>(qdr::read_int(p, "cap", 0)), static_cast<long long>(qdr::read_int(p, "pwr", 0)),
                static_cast<long long>(qdr::read_int(p, "stl", 0)),
                static_cast<long long>(sim._estimate_army_power(static_cast<int64_t>(i))));
  }
  for (const ojson& h : sim.hubs) {
    // A hub without a pos keeps (-1, -1), so its line is still printed and the number of town
    // lines equals the number of hubs.
    qdr::Cell pos{-1, -1};
    if (const ojson* v = qdr::read_any(h, "pos")) qdr::WorldTurnSim::read_cell(*v, pos);
    std::printf("town=%lld owner=%lld faction=%s cell=%s\n", static_cast<long long>(qdr::read_int(h, "id", -1)),
                static_cast<long long>(qdr::read_int(h, "owner_id", -1)), qdr::read_str(h, "faction_id").c_str(),
                qdr::cell_key(pos).c_str());
  }
  // Points into sim.map_objects, so it holds only while those objects are left alone. The search
  // stops at the first object of type SANCTUM.
  const qdr::MapObject* sanctum = nullptr;
  for (const auto& e : sim.map_objects) {
    if (e.obj.type == "SANCTUM") {
      sanctum = &e.obj;
      break;
    }
  }
  // A sanctum object without a position is reported as none too, because the line below
  // dereferences pos.
  if (!sanctum || !sanctum->pos) {
    std::printf("sanctum=none\n");
  } else {
    std::string guard;
    // value_or returns a temporary army, which the range-for keeps alive for the whole loop. A
    // missing guard therefore loops zero times and prints guard=none, while two stacks print as
    // "unit:count,unit:count".
    for (const auto& st : sanctum->guard_army.value_or(qdr::Army{})) {
      if (!guard.empty()) guard += ",";
      guard += st.unit_id + ":" + std::to_string(st.count);
    }
    std::printf("sanctum=%s guard=%s\n", qdr::cell_key(*sanctum->pos).c_str(), guard.empty() ? "none" : guard.c_str());
  }
  // The dump comes last, so when the file cannot be written the summary is already on stdout and
  // only the exit code and stderr tell of the failure.
  if (auto dump = args.get("dump")) {
    if (!qdr::cli::write_text_file(*dump, qdr::dump_json(sim.to_save_json()) + "\n")) {
      std::fprintf(stderr, "cannot write %s\n", dump->c_str());
      return qdr::cli::EXIT_FAILED;
    }
  }
  return qdr::cli::EXIT_OK;
}

QDR_COMMAND("campaign new",
            "campaign new --seed S --faction F --players N --template T --size P --difficulty D --mode M "
            "[--hero H] [--curated ID] [--dump FILE]   set up a campaign and print it",
            cmd_campaign_new);

// Works as a round trip: load_campaign_state reads the file into a simulation and to_save_json
// writes that out again. No day is played in between, so differences from the input come from
// loading and saving alone.
int cmd_campaign_normalize(const std::vector<std::string>& argv) {
  qdr::cli::Args args(argv);
  if (!args.ok() || args.positionals().size() != 1) {
    std::fprintf(stderr, "usage: qdr campaign normalize FILE [--data DIR]\n");
    return qdr::cli::EXIT_USAGE;
  }
  const std::string& path = args.positionals()[0];
  // Normalisation reads no game data.
  qdr::WorldTurnSim sim;
  // The null pointer stands where other commands pass their DataLoader.
  if (!qdr::cli::load_campaign_state(path, sim, nullptr)) return qdr::cli::EXIT_FAILED;
  std::printf("%s\n", qdr::dump_json(sim.to_save_json()).c_str());
  return qdr::cli::EXIT_OK;
}

QDR_COMMAND("campaign normalize", "campaign normalize FILE   load an older campaign JSON, normalise it, print it",
            cmd_campaign_normalize);

// The seed the set-up dialog's custom tab makes of a typed text. Blank text draws a random one,
// from the clock as the dialog does.
int cmd_campaign_seed(const std::vector<std::string>& argv) {
  qdr::cli::Args args(argv);
  if (!args.ok() || args.positionals().size() > 1) {
    std::fprintf(stderr, "usage: qdr campaign seed TEXT [--data DIR]\n");
    return qdr::cli::EXIT_USAGE;
  }
  // Leaving TEXT out is the same as typing an empty text. A text with spaces has to be quoted,
  // since a second positional argument is refused above.
  const std::string text = args.positionals().empty() ? std::string() : args.positionals()[0];
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  // Milliseconds since the clock's epoch. The value is computed on every run and handed over with
  // the text, so campaign_seed_from_text does not have to read a clock itself.
  const uint64_t random = static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
  const qdr::CampaignSeed s = qdr::campaign_seed_from_text(text, random);
  std::printf("seed=%lld from=%s\n", static_cast<long long>(s.seed), qdr::campaign_seed_source_name(s.from));
  return qdr::cli::EXIT_OK;
}

QDR_COMMAND("campaign seed", "campaign seed TEXT   the campaign seed the set-up dialog makes of a typed text",
            cmd_campaign_seed);

}  // namespace
