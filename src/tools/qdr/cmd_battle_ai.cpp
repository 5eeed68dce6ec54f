// qdr battle sim / fuzz / bench: AI-vs-AI battles, lockstep command fuzzing and the battle benchmark.

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "data/data_loader.h"
#include "data/error_log.h"
#include "data/json_util.h"
#include "sim/battle/battle_ai.h"
#include "sim/battle/hex_combat_sim.h"
#include "sim/rng.h"
#include "tools/qdr/qdr_command.h"
#include "tools/qdr/qdr_load.h"

namespace {

using qdr::ojson;
namespace cli = qdr::cli;

// Runs headless battles for three commands: sim plays one battle from two side files, fuzz drives
// two replicas with the same random commands, and bench measures speed. Sim and bench set up a
// HexCombatSim, end its tactics phase and hand it to play_ai, which stops at this turn cap unless
// --max-turns replaces it. Fuzz leaves the tactics phase open and sends commands through
// apply_arena_command instead, comparing digests after each one. Fuzz and bench can fall back to
// the fixture data; sim does not use that path.
constexpr int64_t DEFAULT_MAX_TURNS = 180;

// Small fixture data set used while the shipped data set is missing.
std::string fixture_data_dir() { return std::string(qdr::DataLoader::DATA_DIR) + "/../tests/fixtures/battle_ai"; }

// Loads --data (default: the shipped data); falls back to the fixture when that does not load.
bool load_data_or_fixture(qdr::DataLoader& loader, const cli::Args& args, bool allow_fixture) {
  loader.data_dir = args.data_dir();
  if (loader.load_all()) return true;
  // An explicit --data switches the fallback off, so a mistyped directory fails instead of quietly
  // running on other data.
  if (!allow_fixture || args.has("data")) return false;
  std::fprintf(stderr, "note: data set at %s not loadable, using the test fixture\n", loader.data_dir.c_str());
  loader.data_dir = fixture_data_dir();
  return loader.load_all();
}

bool read_side_file(const std::string& path, ojson& out) {
  if (!cli::read_json_file(path, out)) return false;
  if (!out.is_object()) {
    std::fprintf(stderr, "%s: not a JSON object\n", path.c_str());
    return false;
  }
  return true;
}

// Returns a copy, and an empty object when read_obj finds no hero, so a side file may leave the
// hero out.
ojson side_hero(const ojson& side) {
  const ojson* h = qdr::read_obj(side, "hero");
  return h ? *h : ojson::object();
}

ojson side_army(const ojson& side) {
  const ojson* a = qdr::read_arr(side, "army");
  return a ? *a : ojson::array();
}

// Lets the AI play until the battle ends or `max_turns` stack turns were played.
int64_t play_ai(qdr::HexCombatSim& b, int64_t max_turns) {
  int64_t turns = 0;
  // The null check ends play when no stack is due to act even though the battle is not marked
  // finished. A max_turns of 0 plays nothing.
  while (!b.finished && turns < max_turns && b.get_active_stack() != nullptr) {
    qdr::BattleAI::take_turn(b);
    ++turns;
  }
  return turns;
}

// to_chars ignores the locale, so the decimal sign is a point everywhere. It writes no terminating
// zero, hence the string is built from the pointer range.
std::string fixed(double v, int decimals) {
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
  return std::string(buf, res.ptr);
}

// ------------------------------------------------------------------ sim

int cmd_battle_sim(const std::vector<std::string>& argv) {
  cli::Args args(argv, {"tide", "across", "obstacles", "gate", "log"});
  auto seed = args.get_int("seed");
  auto sudden = args.get_int("sudden-death");
  auto max_turns = args.get_int("max-turns");
  auto siege = args.get_int("siege");
  auto sanctum = args.get_int("sanctum");
  auto terrain = args.get_int("terrain");
  // Seed is tested for presence, not value, so --seed 0 is accepted. A --max-turns of 0 is valid
  // too and reports the battle as it stands before the first AI turn.
  if (!args.ok() || !seed || !args.has("a") || !args.has("b") || !args.positionals().empty() ||
      (sanctum && *sanctum != 0 && *sanctum != 1) || (max_turns && *max_turns < 0)) {
    std::fprintf(stderr,
                 "usage: qdr battle sim --seed S --a A.json --b B.json [--tier T] [--sudden-death N] [--tide] "
                 "[--max-turns N] [--siege FORT_LV] [--across] [--sanctum SIDE] [--obstacles] [--terrain CODE] "
                 "[--gate] [--log] [--data DIR]\n");
    return cli::EXIT_USAGE;
  }
  ojson a, bside;
  if (!read_side_file(*args.get("a"), a) || !read_side_file(*args.get("b"), bside)) return cli::EXIT_FAILED;
  qdr::DataLoader loader(args.data_dir());
  loader.load_all();

  qdr::HexCombatSim b;
  b.ai_tier = args.get_or("tier", "STANDARD");
  b.arena_sudden_death_round = sudden ? *sudden : 0;
  std::vector<qdr::Cell> preset;
  // --terrain and --gate only shape the generated obstacles; without --obstacles both are ignored
  // and preset stays empty.
  if (args.has("obstacles"))
    preset = qdr::HexCombatSim::generate_field_obstacles(*seed, terrain ? *terrain : -1, args.has("gate"));
  b.setup_battle(loader, *seed, side_hero(a), side_army(a), side_hero(bside), side_army(bside), preset,
                 args.has("tide"));
  // A fort level of 0 or less means an open-field battle.
  if (siege && *siege > 0) b.add_castle_defenses(*siege, args.has("across"));
  // Castle and sanctum defenses go in after setup and before the tactics phase ends, so they stand
  // before the AI takes its first turn.
  if (sanctum) b.add_sanctum_defenses(static_cast<int>(*sanctum));
  b.finish_tactics_phase();
  int64_t turns = play_ai(b, max_turns ? *max_turns : DEFAULT_MAX_TURNS);

  std::string out;
  if (args.has("log"))
    for (const auto& line : b.action_log) out += line + "\n";
  // rounds comes from the sim while turns counts the take_turn calls. finished=false means play
  // stopped at the turn cap or for lack of an active stack.
  out += "winner=" + std::to_string(b.winner_side) + " finished=" + (b.finished ? "true" : "false") +
         " rounds=" + std::to_string(b.round_num) + " turns=" + std::to_string(turns) +
         " log_lines=" + std::to_string(b.action_log.size()) + " digest=" + b.arena_state_digest() + "\n";
  std::fwrite(out.data(), 1, out.size(), stdout);
  return cli::EXIT_OK;
}

// ------------------------------------------------------------------ fuzz

// The fuzz battle: every known combat protocol on both heroes, the first units of the table on both
// sides, tactics on both sides so deployment commands get exercised too.
void setup_fuzz_battle(qdr::HexCombatSim& b, const qdr::DataLoader& data, int64_t seed) {
  ojson protocols = ojson::array();
  for (const auto& p : data.protocols.records())
    if (qdr::read_str(p, "scope") == "COMBAT") protocols.push_back(qdr::read_str(p, "id"));
  // Starts from a copy of table hero i, or from an empty object when the table is too short, then
  // overwrites the fields that matter here. Both heroes thus get equal stats, skills and protocols
  // whatever the data holds.
  auto hero = [&](size_t i) {
    ojson h = i < data.heroes.size() ? data.heroes.records()[i] : ojson::object();
    h["protocols"] = protocols;
    h["stats"] = ojson{{"atk", 2}, {"def", 2}, {"sp", 2}, {"knw", 6}};
    h["skills"] = ojson{{"SK_TACTICS", 1}};
    h["relic_concentration_bars"] = 2;
    return h;
  };
  const auto& ids = data.units.ids();
  // Steps through the unit table two at a time, so offsets 0 and 1 interleave the sides: 0, 2, 4
  // against 1, 3, 5. The modulo wraps in a short table, where units may repeat. Counts vary with
  // the seed: seed 1 gives 4, 9, 14, 19, 24, 4, 9. An empty table gives an empty army.
  auto army = [&](size_t offset) {
    ojson a = ojson::array();
    for (size_t i = 0; i < 7 && !ids.empty(); ++i)
      a.push_back(ojson{{"unit_id", ids[(offset + i * 2) % ids.size()]}, {"count", 3 + (seed + 5 * i) % 25}});
    return a;
  };
  // finish_tactics_phase is deliberately absent here, unlike in sim and bench: the fuzzed commands
  // have to end the phase.
  b.setup_battle(data, seed, hero(0), army(0), hero(1), army(1), qdr::HexCombatSim::generate_field_obstacles(seed),
                 false, true, true);
}

// Produces commands from its own Rng, so a stream depends only on the seed, the data and the
// battle states passed to next. Adding, removing or reordering a draw changes every later command
// for that seed. The loader is held by reference and must outlive the fuzzer.
class CommandFuzzer {
 public:
  CommandFuzzer(const qdr::DataLoader& data, uint64_t seed) : _data(data), _rng(seed) {}

  struct Command {
    std::string word;
    ojson args = ojson::array();
    int side = 0;
  };

  Command next(const qdr::HexCombatSim& b) {
    Command c;
    // randi_range includes both ends, so rolls 0 to 59 give 60 percent plausible commands and the
    // rest give junk.
    int roll = static_cast<int>(_rng.randi_range(0, 99));
    int next_side = b.arena_next_side();
    // A negative next side means nobody is due; side 0 then stands in, which keeps 1 - side a
    // valid opponent.
    c.side = next_side < 0 ? 0 : next_side;
    if (roll < 60) {
      _sensible(b, c);
    } else {
      // Mixes real command words with near misses such as wrong case, a trailing space and unknown
      // words. The draw below has a fixed upper bound of 15, which must grow with this list.
      static const char* const WORDS[] = {"surrender", "deploy_done", "deploy", "wait", "skip", "move",
                                          "attack", "ult", "cast", "obstacle", "", "MOVE", "attack ",
                                          "fly", "cast2", "\xff\xfe"};
      c.word = WORDS[_rng.randi_range(0, 15)];
      // Surrender from junk would end most runs at once; keep it rare.
      if (c.word == "surrender" && _rng.randi_range(0, 9) != 0) c.word = "skip";
      static const int SIDES[] = {-1, 0, 1, 2, 7};
      int s = static_cast<int>(_rng.randi_range(0, 6));
      // Rolls 0 to 4 pick from SIDES, including sides that do not exist; 5 keeps the side that is
      // due and 6 takes the opposite one.
      c.side = s < 5 ? SIDES[s] : (s == 5 ? c.side : 1 - c.side);
      // Zero to four arguments regardless of the word, so missing and surplus arguments both
      // occur.
      int n = static_cast<int>(_rng.randi_range(0, 4));
      for (int i = 0; i < n; ++i) c.args.push_back(_junk_value(b));
    }
    return c;
  }

 private:
  int _int(int lo, int hi) { return static_cast<int>(_rng.randi_range(lo, hi)); }

  // Elements of a braced list are evaluated left to right, so the two draws keep their order with
  // every compiler. As plain function arguments their order would be unspecified and a seed could
  // give different cells.
  ojson _cell(int lo, int hi) { return ojson::array({_int(lo, hi), _int(lo, hi)}); }

  // Sixteen equally likely values aimed at argument parsing: wrong types, fractions, NaN, and
  // numbers beyond the 32-bit or 64-bit signed range.
  ojson _junk_value(const qdr::HexCombatSim& b) {
    switch (_int(0, 15)) {
      case 0: return _int(-3, 20);
      // Stored as a real, for example 3.0 rather than 3, to exercise how whole reals are treated
      // where an integer is expected.
      case 1: return static_cast<double>(_int(0, 15));  // whole real
      case 2: return _int(0, 15) + 0.5;
      case 3: return 1e300;
      case 4: return static_cast<int64_t>(2147483648LL);
      case 5: return -2147483647;
      case 6: return std::numeric_limits<int64_t>::max();
      case 7: return std::numeric_limits<uint64_t>::max();
      case 8: return std::numeric_limits<double>::quiet_NaN();
      // The range reaches below zero and past the 0 to 10 used for plausible cells, so some
      // coordinates are off that range on either end.
      case 9: return _cell(-2, 12);
      case 10: return ojson::array();
      case 11: return ojson::array({1, 2, 3});
      case 12: return _protocol_id(b);
      case 13: return "junk";
      case 14: return nullptr;
      default: return ojson::object();
    }
  }

  std::string _protocol_id(const qdr::HexCombatSim& b) {
    const auto& ids = _data.protocols.ids();
    // About one pick in ten is an unknown ID on purpose. The empty test comes first because the
    // range below would otherwise end at -1. IDs come from the whole table, not only from COMBAT
    // protocols.
    if (ids.empty() || _int(0, 9) == 0) return "P_NOT_THERE";
    return ids[static_cast<size_t>(_int(0, static_cast<int>(ids.size()) - 1))];
  }

  // Returns the idx of a random living stack, or -1 when there is none; a negative side accepts
  // both sides. Callers index b.stacks with the result, so they rely on idx being the position in
  // that list and must test for -1.
  int _stack_of(const qdr::HexCombatSim& b, int side) {
    std::vector<int> pick;
    for (const auto& s : b.stacks)
      if (s.alive && (side < 0 || s.side == side)) pick.push_back(s.idx);
    if (pick.empty()) return -1;
    return pick[static_cast<size_t>(_int(0, static_cast<int>(pick.size()) - 1))];
  }

  static ojson _cell_json(qdr::Cell c) { return ojson::array({c.c, c.r}); }

  // Builds a command that fits the current phase, though not necessarily a legal one: targets,
  // cells and protocols are drawn without checking the rules, so refusals still happen.
  void _sensible(const qdr::HexCombatSim& b, Command& c) {
    if (b.tactics_phase) {
      // One plausible command in four ends deployment; the others keep moving stacks.
      if (_int(0, 3) == 0) {
        c.word = "deploy_done";
        return;
      }
      c.word = "deploy";
      int s = _stack_of(b, c.side);
      qdr::Cell from = s >= 0 ? b.stacks[static_cast<size_t>(s)].pos : qdr::Cell{0, 0};
      // Targets stay in a three-column strip per side, columns 0 to 2 for side 0 and 8 to 10
      // otherwise, in rows 0 to 6.
      int col0 = c.side == 0 ? 0 : 8;
      c.args = ojson::array({_cell_json(from), _cell_json(qdr::Cell{col0 + _int(0, 2), _int(0, 6)})});
      return;
    }
    const qdr::BattleStack* a = b.get_active_stack();
    int enemy = 1 - c.side;
    // Twelve equal slots weight the commands: attack gets three, move, cast and ult two each, and
    // wait, skip and obstacle one each.
    switch (_int(0, 11)) {
      case 0: c.word = "wait"; break;
      case 1: c.word = "skip"; break;
      case 2:
      case 3: {
        c.word = "move";
        // Choosing from the active stack's own reach makes most moves meaningful. With no active
        // stack or nowhere to go, a random cell is sent instead.
        qdr::CellSteps reach = a ? b._stack_reach(*a) : qdr::CellSteps{};
        c.args.push_back(reach.empty() ? _cell(0, 10)
                                       : _cell_json(reach[static_cast<size_t>(_int(0, static_cast<int>(reach.size()) - 1))].first));
        break;
      }
      case 4:
      case 5:
      case 6: {
        c.word = "attack";
        int t = _stack_of(b, enemy);
        // With no living enemy the command still goes out, carrying target -1 and approach cell
        // (-1, -1).
        qdr::Cell approach{-1, -1};
        if (t >= 0) {
          auto around = qdr::HexGrid::get_neighbors(b.stacks[static_cast<size_t>(t)].pos);
          if (!around.empty()) approach = around[static_cast<size_t>(_int(0, static_cast<int>(around.size()) - 1))];
        }
        c.args = ojson::array({t, _cell_json(approach)});
        break;
      }
      case 7:
      case 8: {
        c.word = "cast";
        const qdr::BattleHeroState* h = b._hero(c.side);
        // The unknown ID remains when the hero is missing, has no protocols, or lists an entry
        // that is not a string.
        std::string pid = "P_NOT_THERE";
        if (h && h->protocols.is_array() && !h->protocols.empty()) {
          const ojson& p = h->protocols[static_cast<size_t>(_int(0, static_cast<int>(h->protocols.size()) - 1))];
          if (p.is_string()) pid = p.get<std::string>();
        }
        // Targets an enemy or a friendly stack with equal chance, since protocols may suit either;
        // the cell is sent whatever the protocol needs.
        c.args = ojson::array({pid, _stack_of(b, _int(0, 1) ? enemy : c.side), _cell(0, 10)});
        break;
      }
      case 9:
      case 10: {
        c.word = "ult";
        // Two times in three the target is an enemy stack; otherwise it is a living stack of
        // either side.
        c.args = ojson::array({_stack_of(b, _int(0, 2) ? enemy : -1), _cell(0, 10)});
        break;
      }
      default: {
        c.word = "obstacle";
        // The empty test short-circuits the coin toss, so a field without obstacles uses one draw
        // fewer. Half the time an existing obstacle is named, otherwise a random cell.
        if (!b.obstacles.empty() && _int(0, 1)) {
          const auto& items = b.obstacles.items();
          c.args.push_back(_cell_json(items[static_cast<size_t>(_int(0, static_cast<int>(items.size()) - 1))].first));
        } else {
          c.args.push_back(_cell(0, 10));
        }
      }
    }
  }

  const qdr::DataLoader& _data;
  qdr::Rng _rng;
};

int cmd_battle_fuzz(const std::vector<std::string>& argv) {
  cli::Args args(argv);
  auto seed = args.get_int("seed");
  auto commands = args.get_int("commands");
  // --commands 0 is accepted and still compares the two freshly set up battles once.
  if (!args.ok() || !seed || !commands || *commands < 0 || !args.positionals().empty()) {
    std::fprintf(stderr, "usage: qdr battle fuzz --seed S --commands N [--data DIR]\n");
    return cli::EXIT_USAGE;
  }
  qdr::DataLoader loader;
  if (!load_data_or_fixture(loader, args, true)) {
    std::fprintf(stderr, "no data set to fuzz with\n");
    return cli::EXIT_FAILED;
  }
  qdr::ErrorLogCapture quiet;  // bad commands may log; the counts are the report
  int64_t battle_seed = *seed;
  // Two replicas given identical setup and commands must stay identical; a difference points to
  // state or randomness that is not determined by the seed.
  qdr::HexCombatSim a, b;
  setup_fuzz_battle(a, loader, battle_seed);
  setup_fuzz_battle(b, loader, battle_seed);
  // The xor gives the fuzzer a different seed from the battle while keeping the run reproducible
  // from --seed alone.
  CommandFuzzer fuzz(loader, static_cast<uint64_t>(*seed) ^ 0x9e3779b97f4a7c15ULL);
  int64_t applied = 0, refused = 0, mismatches = 0;
  std::string digest = a.arena_state_digest();
  if (digest != b.arena_state_digest()) ++mismatches;
  for (int64_t i = 0; i < *commands; ++i) {
    // Both replicas restart together on the next seed, so --seed 5 continues with battle 6. The
    // fuzzer keeps its Rng running, and the baseline digest is taken again.
    if (a.finished) {
      // A finished battle refuses everything; start the next one so the stream keeps testing.
      ++battle_seed;
      setup_fuzz_battle(a, loader, battle_seed);
      setup_fuzz_battle(b, loader, battle_seed);
      digest = a.arena_state_digest();
      if (digest != b.arena_state_digest()) ++mismatches;
    }
    // The command is shaped by replica a alone and sent unchanged to both, so b never influences
    // the stream.
    CommandFuzzer::Command c = fuzz.next(a);
    // Both calls finish before anything is compared; joining them with a short-circuit operator
    // could skip b and cause a divergence by itself.
    bool ra = a.apply_arena_command(c.word, c.args, c.side);
    bool rb = b.apply_arena_command(c.word, c.args, c.side);
    std::string da = a.arena_state_digest();
    std::string db = b.arena_state_digest();
    bool bad = ra != rb || da != db || a.arena_next_side() != b.arena_next_side() || a.winner_side != b.winner_side;
    if (!ra && da != digest) bad = true;  // a refused command must change nothing
    if (bad) {
      ++mismatches;
      std::fprintf(stderr, "mismatch at command %lld: %s %s side=%d\n", static_cast<long long>(i), c.word.c_str(),
                   qdr::dump_json(c.args).c_str(), c.side);
    }
    (ra ? applied : refused) += 1;
    // Becomes the baseline for the refusal check on the next command. After a mismatch the
    // replicas are not brought back in line until the next battle, so one divergence can be
    // counted many times.
    digest = da;
  }
  std::printf("commands=%lld applied=%lld refused=%lld mismatches=%lld\n", static_cast<long long>(*commands),
              static_cast<long long>(applied), static_cast<long long>(refused), static_cast<long long>(mismatches));
  return mismatches == 0 ? cli::EXIT_OK : cli::EXIT_FAILED;
}

// ------------------------------------------------------------------ bench

// Seven stacks of one faction, one per tier where it has them (upgraded forms first), counts by tier.
ojson bench_army(const qdr::DataLoader& data, const std::string& faction) {
  static const int64_t COUNTS[] = {40, 30, 22, 14, 9, 5, 2};
  // Upgraded units are queued first, then the units not flagged as upgraded; the loop below takes
  // the first seven of that list.
  std::vector<ojson> units = data.get_faction_units(faction, true);
  for (const auto& u : data.get_faction_units(faction, false))
    if (!qdr::read_bool(u, "upgraded", false)) units.push_back(u);
  ojson army = ojson::array();
  for (size_t i = 0; i < units.size() && army.size() < 7; ++i) {
    // A missing tier counts as 1, and clamping keeps tier - 1 inside COUNTS: tier 7 gives 2
    // creatures, and a tier of 9 would give the same.
    int64_t tier = std::clamp<int64_t>(qdr::read_int(units[i], "tier", 1), 1, 7);
    army.push_back(ojson{{"unit_id", qdr::read_str(units[i], "id")}, {"count", COUNTS[tier - 1]}});
  }
  return army;
}

ojson bench_hero(const qdr::DataLoader& data, const std::string& faction) {
  auto heroes = data.get_faction_heroes(faction);
  ojson h = heroes.empty() ? ojson{{"id", "H_BENCH"}, {"faction_id", faction}} : heroes.front();
  h["relic_concentration_bars"] = 1;
  return h;
}

int cmd_battle_bench(const std::vector<std::string>& argv) {
  cli::Args args(argv);
  auto battles = args.get_int("battles");
  if (!args.ok() || (battles && *battles <= 0) || !args.positionals().empty()) {
    std::fprintf(stderr, "usage: qdr battle bench [--battles N] [--data DIR]\n");
    return cli::EXIT_USAGE;
  }
  const int64_t n = battles ? *battles : 300;
  qdr::DataLoader loader;
  if (!load_data_or_fixture(loader, args, true)) {
    std::fprintf(stderr, "no data set to bench with\n");
    return cli::EXIT_FAILED;
  }
  // Every ordered pair of factions with units (mirrors included), round robin; seed 1000 + battle number.
  std::vector<std::string> factions;
  for (const auto& f : loader.factions.ids())
    if (!loader.get_faction_units(f).empty()) factions.push_back(f);
  if (factions.empty()) {
    std::fprintf(stderr, "no faction has units\n");
    return cli::EXIT_FAILED;
  }
  // Pairs are ordered, so n factions give n * n entries. Five factions make 25 pairs, and the
  // default 300 battles then play each pair 12 times.
  std::vector<std::pair<std::string, std::string>> pairs;
  for (const auto& x : factions)
    for (const auto& y : factions) pairs.emplace_back(x, y);
  // Each faction's hero and army are built once: copying the data tables per battle cost more than a
  // whole battle of the rules.
  std::map<std::string, std::pair<ojson, ojson>> sides;
  for (const auto& f : factions) sides[f] = {bench_hero(loader, f), bench_army(loader, f)};

  using clock = std::chrono::steady_clock;
  double battle_seconds = 0.0, digest_seconds = 0.0;
  int64_t total_turns = 0, digests = 0;
  for (int64_t i = 0; i < n; ++i) {
    // The lookups below use at, which throws on an unknown key; that cannot happen because pairs
    // and sides are both built from factions.
    const auto& [fa, fb] = pairs[static_cast<size_t>(i) % pairs.size()];
    const auto& [ha, aa] = sides.at(fa);
    const auto& [hb, ab] = sides.at(fb);
    // The timed span covers constructing the sim, generating obstacles, setup and play; hero and
    // army building stays outside it.
    auto t0 = clock::now();
    qdr::HexCombatSim b;
    b.setup_battle(loader, 1000 + i, ha, aa, hb, ab, qdr::HexCombatSim::generate_field_obstacles(1000 + i));
    b.finish_tactics_phase();
    int64_t turns = play_ai(b, DEFAULT_MAX_TURNS);
    auto t1 = clock::now();
    battle_seconds += std::chrono::duration<double>(t1 - t0).count();
    total_turns += turns;
    // Digests are timed apart from the battle, five per battle on its end state, so digest_ms is
    // an average over many calls.
    for (int k = 0; k < 5; ++k) {
      auto d0 = clock::now();
      std::string d = b.arena_state_digest();
      digest_seconds += std::chrono::duration<double>(clock::now() - d0).count();
      digests += d.empty() ? 0 : 1;
    }
  }
  // The floor avoids dividing by zero if the clock shows no elapsed time; the printed seconds keep
  // the measured value.
  double secs = std::max(battle_seconds, 1e-9);
  std::string out = "battles=" + std::to_string(n) + " turns=" + std::to_string(total_turns) +
                    " seconds=" + fixed(battle_seconds, 3) + " battles_per_second=" + fixed(n / secs, 1) +
                    " turns_per_second=" + fixed(static_cast<double>(total_turns) / secs, 1) +
                    " digest_ms=" + fixed(digests ? digest_seconds * 1000.0 / digests : 0.0, 4) + "\n";
  std::fwrite(out.data(), 1, out.size(), stdout);
  return cli::EXIT_OK;
}

// This text repeats the options from the usage string in cmd_battle_sim, so a new option belongs
// in both.
QDR_COMMAND("battle sim",
            "battle sim --seed S --a A.json --b B.json [--tier T] [--sudden-death N] [--tide] [--max-turns N] "
            "[--siege FORT_LV] [--across] [--sanctum SIDE] [--obstacles] [--terrain CODE] [--gate] [--log]   "
            "AI plays both sides",
            cmd_battle_sim);
QDR_COMMAND("battle fuzz", "battle fuzz --seed S --commands N   random commands on two replicas, digests compared",
            cmd_battle_fuzz);
QDR_COMMAND("battle bench", "battle bench [--battles N]   AI-vs-AI battles per second (build in Release)",
            cmd_battle_bench);

}  // namespace
