// qdr map gen / sweep / bench: world map generation from the command line.

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "data/json_util.h"
#include "sim/world/world_map_gen.h"
#include "tools/qdr/qdr_choice.h"
#include "tools/qdr/qdr_command.h"

namespace {

using qdr::WorldMapGen;
namespace cli = qdr::cli;

// Generates world maps and reports on them in three ways: a single map with a summary and optional
// ASCII or JSON output, a sweep that counts failures, and a timing run. The single map and the
// sweep put each generated world through the same two audits, home seals and walkable water, and
// exit with failure when either complains; the timing run audits nothing. The sweep and the timing
// run draw their factions from one helper and fix the guard multiplier at 1.0 and the difficulty
// at NORMAL, so their results can be compared.
constexpr const char* OBJECT_TYPES[] = {"CASTLE",      "SANCTUM",      "OBELISK",       "MINE",
                                        "VAULT",       "WILD_BARRACKS", "GATE_GUARD",   "FERRY",
                                        "PORTAL",      "PICKUP_RES",   "PICKUP_CHEST",  "PICKUP_SHRINE",
                                        "CHARGE_STATION", "WATCHTOWER", "COMPUTE_MILL"};

// Builds one character per cell, row by row. The first match wins: object, road, ocean, other
// water, obstacle, then open ground. An obstacle on a water cell therefore shows as '~', and a
// road hides whatever biome lies under it.
std::string ascii_map(const qdr::GeneratedWorld& w) {
  std::string out;
  for (int y = 0; y < w.height; ++y) {
    for (int x = 0; x < w.width; ++x) {
      const qdr::Cell c{x, y};
      const int tile = w.tiles[y * w.width + x];
      // The biome list may be shorter than the map, and a missing entry counts as 0, meaning no
      // water flags. The tile list has no such fallback and must hold width * height entries.
      const int biome = y * w.width + x < static_cast<int>(w.biomes.size()) ? w.biomes[y * w.width + x] : 0;
      char ch = '.';
      if (const qdr::MapObject* o = w.objects.at(c)) {
        // Stays for objects without a letter of their own, and for a castle that is not among the
        // first five castle cells.
        ch = '$';
        if (o->type == "CASTLE") {
          for (size_t i = 0; i < w.castle_cells.size() && i < 5; ++i) {
            // The digit is the castle's index in castle_cells, so the third castle prints as 2.
            // The limit of five also keeps it a single digit.
            if (w.castle_cells[i] == c) ch = static_cast<char>('0' + i);
          }
        } else if (o->type == "SANCTUM") {
          ch = 'S';
        } else if (o->type == "GATE_GUARD") {
          ch = 'G';
        } else if (o->type == "FERRY") {
          ch = 'F';
        } else if (o->type == "PORTAL") {
          ch = 'P';
        }
      } else if (tile == WorldMapGen::TILE_ROAD) {
        ch = '=';
      } else if (biome & WorldMapGen::OCEAN_BIOME_FLAG) {
        ch = '%';
      } else if (biome & WorldMapGen::WATER_BIOME_FLAG) {
        ch = '~';
      } else if (tile == WorldMapGen::TILE_OBSTACLE) {
        ch = '#';
      }
      out.push_back(ch);
    }
    out.push_back('\n');
  }
  return out;
}

int usage_gen() {
  std::fprintf(stderr,
               "usage: qdr map gen --seed S --template T --size P --factions F1,F2,... --difficulty D "
               "[--guard-mult M] [--json FILE] [--ascii]\n");
  return cli::EXIT_USAGE;
}

int cmd_map_gen(const std::vector<std::string>& argv) {
  cli::Args args(argv, {"ascii"});
  auto seed = args.get_int("seed");
  std::string tpl, size, diff;
  std::vector<std::string> factions;
  if (!cli::read_choice(args, "template", cli::template_names(), "map gen", tpl) ||
      !cli::read_choice(args, "size", cli::size_names(), "map gen", size) ||
      !cli::read_choice(args, "difficulty", cli::difficulty_names(), "map gen", diff) ||
      !cli::read_choice_list(args, "factions", cli::faction_names(), "map gen", factions))
    return cli::EXIT_USAGE;
  // The choices start out empty, so one that read_choice left unset is caught here.
  if (!args.ok() || !seed || tpl.empty() || size.empty() || diff.empty() || !args.positionals().empty())
    return usage_gen();
  if (factions.size() < 2 || std::any_of(factions.begin(), factions.end(), [](const auto& f) { return f.empty(); }))
    return usage_gen();
  double mult = 1.0;
  if (auto m = args.get("guard-mult")) {
    bool ok = false;
    // The multiplier is read as a JSON value: 1.5 passes, while true parses but is refused because
    // it is not a number.
    qdr::ojson v = qdr::parse_json(*m, ok);
    if (!ok || !v.is_number()) return usage_gen();
    mult = v.get<double>();
  }
  const auto [w, h] = WorldMapGen::size_for_preset(size);
  int attempt = -1;
  const qdr::GeneratedWorld world =
      WorldMapGen::generate_counted(*seed, factions, w, h, mult, tpl, diff, attempt);
  // The failure line has the same fields as the success line, with attempt_seed=-1 and zero
  // counts, so one parser can read both. The template name is normalised here because there is no
  // world to take it from.
  if (world.empty()) {
    std::printf("seed=%lld attempt_seed=-1 template=%s width=%d height=%d objects=0 castles=0 gates=0 audit=failed\n",
                *seed, WorldMapGen::normalize_template(tpl).c_str(), w, h);
    std::printf("Map generation failed after %d attempts\n", WorldMapGen::GENERATION_ATTEMPTS);
    return cli::EXIT_FAILED;
  }
  std::vector<std::string> audit = WorldMapGen::audit_home_seals(
      world.tiles, world.objects, world.castle_cells, world.home_sites, world.width, world.height);
  // Both audits end up in one list, and only an empty list counts as ok.
  for (std::string& msg : WorldMapGen::audit_walkable_water(world.tiles, world.biomes, world.width, world.height))
    audit.push_back(std::move(msg));
  std::printf("seed=%lld attempt_seed=%lld template=%s width=%d height=%d objects=%zu castles=%zu gates=%zu audit=%s\n",
              *seed, static_cast<long long>(world.seed), world.template_id.c_str(), world.width, world.height,
              world.objects.size(), world.castle_cells.size(), world.gate_cells.size(),
              audit.empty() ? "ok" : "failed");
  for (const std::string& msg : audit) std::printf("%s\n", msg.c_str());
  // Counting over the fixed list gives each listed type a line even at zero, in a stable order. A
  // type absent from the list adds to objects= but gets no line.
  for (const char* type : OBJECT_TYPES) {
    size_t count = 0;
    for (const auto& e : world.objects) count += e.obj.type == type ? 1 : 0;
    std::printf("type=%s count=%zu\n", type, count);
  }
  if (args.has("ascii")) std::fputs(ascii_map(world).c_str(), stdout);
  if (auto path = args.get("json")) {
    if (!cli::write_text_file(*path, qdr::dump_json_pretty(world.to_json()) + "\n")) {
      std::fprintf(stderr, "qdr: cannot write %s\n", path->c_str());
      return cli::EXIT_FAILED;
    }
  }
  // A failed audit does not hold back the ASCII or JSON output; it only changes the exit code.
  return audit.empty() ? cli::EXIT_OK : cli::EXIT_FAILED;
}

std::vector<std::string> first_factions(int count) {
  std::vector<std::string> out;
  // count must not exceed the length of FACTION_ORDER; the callers here pass at most 5. A larger
  // game keeps the factions of a smaller one and adds the next in order.
  for (int i = 0; i < count; ++i) out.emplace_back(WorldMapGen::FACTION_ORDER[i]);
  return out;
}

int cmd_map_sweep(const std::vector<std::string>& argv) {
  cli::Args args(argv);
  auto seeds = args.get_int("seeds");
  if (!args.ok() || !args.positionals().empty() || (seeds && (*seeds < 1 || *seeds > 100000))) {
    std::fprintf(stderr, "usage: qdr map sweep [--seeds N]\n");
    return cli::EXIT_USAGE;
  }
  // This is the number of seeds per combination. The default of 10 with four player counts makes
  // 40 maps for each template and size.
  const long long n = seeds.value_or(10);
  long long maps = 0, failed = 0, audit_failures = 0, walkable_water = 0;
  int max_attempts = 0;
  for (auto tpl : WorldMapGen::VALID_TEMPLATES) {
    for (const auto& preset : WorldMapGen::SIZE_PRESETS) {
      for (int players = 2; players <= 5; ++players) {
        const auto factions = first_factions(players);
        // Seeds run from 1 to n, so a repeated sweep asks for the same maps.
        for (long long s = 1; s <= n; ++s) {
          ++maps;
          int attempt = -1;
          const auto world = WorldMapGen::generate_counted(s, factions, preset.width, preset.height, 1.0, tpl,
                                                           "NORMAL", attempt);
          // A world that was not generated is counted once and skips the audits and the attempt
          // maximum. Its details go to stderr, which leaves stdout with the single summary line.
          if (world.empty()) {
            ++failed;
            std::fprintf(stderr, "failed: template=%s size=%s players=%d seed=%lld\n", std::string(tpl).c_str(),
                         std::string(preset.name).c_str(), players, s);
            continue;
          }
          // attempt counts from zero, so a map made on the third try has 2 and is reported as 3.
          max_attempts = std::max(max_attempts, attempt + 1);
          if (!WorldMapGen::audit_home_seals(world.tiles, world.objects, world.castle_cells, world.home_sites,
                                             world.width, world.height)
                   .empty())
            ++audit_failures;
          // This adds up messages, whereas audit_failures counts maps: three water messages on one
          // map add 3 here, but three seal messages add 1 there.
          walkable_water += static_cast<long long>(
              WorldMapGen::audit_walkable_water(world.tiles, world.biomes, world.width, world.height).size());
        }
      }
    }
  }
  std::printf("maps=%lld failed=%lld audit_failures=%lld walkable_water=%lld max_attempts=%d\n", maps, failed,
              audit_failures, walkable_water, max_attempts);
  return failed == 0 && audit_failures == 0 && walkable_water == 0 ? cli::EXIT_OK : cli::EXIT_FAILED;
}

// Rounds to three decimals: 12.34567 becomes 12345.67, then 12346, then 12.346.
std::string ms_text(double ms) { return qdr::format_real(std::round(ms * 1000.0) / 1000.0); }

int cmd_map_bench(const std::vector<std::string>& argv) {
  cli::Args args(argv);
  auto seeds = args.get_int("seeds");
  if (!args.ok() || !args.positionals().empty() || (seeds && (*seeds < 1 || *seeds > 100000))) {
    std::fprintf(stderr, "usage: qdr map bench [--seeds N]\n");
    return cli::EXIT_USAGE;
  }
  const long long n = seeds.value_or(100);
  const auto factions = first_factions(5);
  for (auto tpl : WorldMapGen::VALID_TEMPLATES) {
    for (const auto& preset : WorldMapGen::SIZE_PRESETS) {
      std::vector<double> times;
      for (long long s = 1; s <= n; ++s) {
        // steady_clock is never set back, so a change of the system time cannot distort a
        // measurement. Only the generate call lies between the two readings.
        const auto t0 = std::chrono::steady_clock::now();
        const auto world = WorldMapGen::generate(s, factions, preset.width, preset.height, 1.0, tpl, "NORMAL");
        const auto t1 = std::chrono::steady_clock::now();
        (void)world;
        times.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
      }
      // The median, the 95th percentile and the worst time are all picked by position and need
      // sorted times.
      std::sort(times.begin(), times.end());
      // Five times give the one at index 2; four give the mean of indexes 1 and 2. n is at least
      // 1, so the list is never empty here.
      const double median = times.size() % 2 ? times[times.size() / 2]
                                             : (times[times.size() / 2 - 1] + times[times.size() / 2]) / 2.0;
      // Takes the nearest rank, rounded up and made zero-based: 10 times give ceil(9.5) - 1 = 9,
      // and a single time gives 0.
      const size_t p95i = std::min(times.size() - 1, static_cast<size_t>(std::ceil(times.size() * 0.95)) - 1);
      std::printf("template=%s size=%s players=5 seeds=%lld median_ms=%s p95_ms=%s worst_ms=%s\n",
                  std::string(tpl).c_str(), std::string(preset.name).c_str(), n, ms_text(median).c_str(),
                  ms_text(times[p95i]).c_str(), ms_text(times.back()).c_str());
    }
  }
  return cli::EXIT_OK;
}

QDR_COMMAND("map gen",
            "map gen --seed S --template T --size P --factions F1,F2,... --difficulty D [--guard-mult M] "
            "[--json FILE] [--ascii]   generate a world map and summarise it",
            cmd_map_gen);
QDR_COMMAND("map sweep", "map sweep [--seeds N]   generate every template, size and player count; report failures",
            cmd_map_sweep);
QDR_COMMAND("map bench", "map bench [--seeds N]   generation times per template and size at 5 players",
            cmd_map_bench);

}  // namespace
