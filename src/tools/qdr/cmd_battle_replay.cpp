// qdr battle replay: sets a battle up from a JSON file and applies a list of arena commands, printing
// the next side, the winner and the state digest after each, so online desyncs can be reproduced.

#include <cstdio>
#include <string>

#include "data/data_loader.h"
#include "data/json_util.h"
#include "sim/battle/hex_combat_sim.h"
#include "tools/qdr/qdr_command.h"
#include "tools/qdr/qdr_load.h"

namespace {

using qdr::ojson;

// Command words come from the file; print only a safe form of them.
std::string safe_word(const ojson& v) {
  // Anything but a string becomes "?". In a string, each byte outside letters, digits and
  // underscore turns into '?', so "end-turn" prints as "end?turn" and a multi-byte character gives
  // one '?' per byte. An empty string also ends as "?", which keeps the command= field of the
  // output line from being blank.
  if (!v.is_string()) return "?";
  std::string out;
  for (char ch : v.get<std::string>()) {
    bool ok = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '_';
    out.push_back(ok ? ch : '?');
    // Tested after the push, so the output stops at exactly 64 characters. The cut touches the
    // printed form only; the simulation gets the full word.
    if (out.size() >= 64) break;
  }
  return out.empty() ? "?" : out;
}

bool load_json_file(const std::string& path, ojson& out) {
  return qdr::cli::read_json_file(path, out);
}

void print_state(const qdr::HexCombatSim& sim, bool dump) {
  if (dump) std::printf("state=%s\n", qdr::dump_json(sim.arena_state_json()).c_str());
}

int cmd_battle_replay(const std::vector<std::string>& argv) {
  qdr::cli::Args args(argv, {"dump"});
  if (!args.ok() || args.positionals().size() != 2) {
    std::fprintf(stderr, "usage: qdr battle replay SETUP.json COMMANDS.json [--dump] [--data DIR]\n");
    return qdr::cli::EXIT_USAGE;
  }
  ojson setup, commands;
  if (!load_json_file(args.positionals()[0], setup) || !load_json_file(args.positionals()[1], commands))
    return qdr::cli::EXIT_FAILED;
  if (!setup.is_object()) {
    std::fprintf(stderr, "SETUP.json must hold an object\n");
    return qdr::cli::EXIT_FAILED;
  }
  if (!commands.is_array()) {
    std::fprintf(stderr, "COMMANDS.json must hold an array\n");
    return qdr::cli::EXIT_FAILED;
  }
  const bool dump = args.has("dump");
  qdr::DataLoader loader(args.data_dir());
  loader.load_all();

  // side_of returns a reference, so the fallback needs a lifetime longer than the lambda call. A
  // static object gives that, and the references a and b below stay valid as long as setup is not
  // changed.
  static const ojson EMPTY = ojson::object();
  auto side_of = [&](const char* key) -> const ojson& {
    const ojson* v = qdr::read_obj(setup, key);
    return v ? *v : EMPTY;
  };
  // The hero may be any JSON type and is handed on as it is, while army_of accepts only an array.
  // Both return copies, and a missing value becomes an empty object or an empty array.
  auto hero_of = [&](const ojson& side) -> ojson {
    const ojson* h = qdr::read_any(side, "hero");
    return h ? *h : ojson::object();
  };
  auto army_of = [&](const ojson& side) -> ojson {
    const ojson* a = qdr::read_arr(side, "army");
    return a ? *a : ojson::array();
  };
  // Cells keep their order from the file. Without a preset_cells array the vector stays empty and
  // is still passed to setup_battle.
  std::vector<qdr::Cell> preset;
  if (const ojson* cells = qdr::read_arr(setup, "preset_cells"))
    for (const auto& c : *cells) preset.push_back(qdr::command_cell(c));

  qdr::HexCombatSim sim;
  // The tier and the sudden-death round are assigned before setup_battle, so they are in place
  // while the battle is being built.
  sim.ai_tier = qdr::read_str(setup, "ai_tier", "STANDARD");
  sim.arena_sudden_death_round = qdr::read_int(setup, "arena_sudden_death_round", 0);
  const ojson& a = side_of("a");
  const ojson& b = side_of("b");
  sim.setup_battle(loader, qdr::read_int(setup, "seed", 1), hero_of(a), army_of(a), hero_of(b), army_of(b), preset,
                   qdr::read_bool(setup, "tide", false), qdr::read_bool(setup, "allow_defender_tactics", false),
                   qdr::read_bool(setup, "allow_attacker_tactics", true));
  // A siege object takes precedence: when one is present, sanctum_side is not looked at. An empty
  // siege object still adds defenses, with fort level 1 and across=false.
  if (const ojson* siege = qdr::read_obj(setup, "siege")) {
    sim.add_castle_defenses(qdr::read_int(*siege, "fort_lv", 1), qdr::read_bool(*siege, "across", false));
  } else if (const ojson* sanctum = qdr::read_any(setup, "sanctum_side")) {
    auto side = qdr::to_opt_int(*sanctum);
    // Side 0 stays 0 and any other number counts as side 1, so 2 or -1 both mean 1. A value that
    // does not convert to an integer adds no defenses.
    if (side) sim.add_sanctum_defenses(*side == 0 ? 0 : 1);
  }
  // Printed before any command runs, so a digest that already differs here points at the set-up
  // and not at the command list.
  std::printf("setup next=%d digest=%s\n", sim.arena_next_side(), sim.arena_state_digest().c_str());
  print_state(sim, dump);

  size_t i = 0;
  for (const auto& c : commands) {
    // These defaults stand for an entry that is not an object. It is never applied, yet it still
    // prints a refused line and advances i, so i stays equal to the entry's index in
    // COMMANDS.json.
    int side = -1;
    std::string word = "?";
    bool ok = false;
    if (c.is_object()) {
      const ojson* sv = qdr::read_any(c, "side");
      auto s = sv ? qdr::command_whole_number(*sv) : std::nullopt;
      // A missing side, or one that is not a whole number, becomes -1. The command is still passed
      // on with that side, and the simulation decides whether to refuse it.
      side = s ? static_cast<int>(*s) : -1;
      const ojson* wv = qdr::read_any(c, "command");
      word = wv ? safe_word(*wv) : "?";
      const ojson* av = qdr::read_any(c, "args");
      ojson cargs = av ? *av : ojson::array();
      // The simulation gets the raw text and not the masked word. A missing or non-string command
      // is passed as an empty string.
      std::string command = (wv && wv->is_string()) ? wv->get<std::string>() : std::string();
      ok = sim.apply_arena_command(command, cargs, side);
    }
    // next, winner and digest are read after the command was tried, so a refused line shows the
    // state the battle is left in. A refusal does not stop the replay or change the exit code.
    std::printf("i=%zu side=%d command=%s result=%s next=%d winner=%d digest=%s\n", i, side, word.c_str(),
                ok ? "ok" : "refused", sim.arena_next_side(), sim.winner_side, sim.arena_state_digest().c_str());
    print_state(sim, dump);
    ++i;
  }
  std::printf("finished=%s winner=%d rounds=%lld log_lines=%zu\n", sim.finished ? "true" : "false", sim.winner_side,
              static_cast<long long>(sim.round_num), sim.action_log.size());
  return qdr::cli::EXIT_OK;
}

QDR_COMMAND("battle replay",
            "battle replay SETUP.json COMMANDS.json [--dump]   replay arena commands, print next side, winner, digest",
            cmd_battle_replay);

}  // namespace
