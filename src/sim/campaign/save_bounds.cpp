// Bounds of the numbers a loaded campaign may hold.

#include "sim/campaign/save_bounds.h"

#include "sim/campaign/world_turn_sim.h"

namespace qdr {

namespace {

// Each table row pairs a key path with an inclusive range, and check() has walk() expand the path
// over the campaign and stop at the first number outside it. Missing keys pass, so a save need not
// hold every field. The limits become doubles to fit SaveBound, and these convert exactly: the
// largest, 10^12, is far below 2^53.
constexpr double DAY = static_cast<double>(SaveBounds::MAX_GAME_DAY);
constexpr double LEVEL = static_cast<double>(SaveBounds::MAX_HERO_LEVEL);
constexpr double MP = SaveBounds::MAX_MOVEMENT_POINTS;
constexpr double RES = static_cast<double>(SaveBounds::MAX_RESOURCE);
constexpr double COUNT = static_cast<double>(SaveBounds::MAX_UNIT_COUNT);

// Walks `path` from `v`, calling `fn` with every number found and its concrete path.
template <typename Fn>
bool walk(const ojson& v, std::string_view path, const std::string& where, Fn&& fn) {
  if (path.empty()) return v.is_number() ? fn(v, where) : true;
  const size_t dot = path.find('.');
  const std::string_view head = path.substr(0, dot);
  const std::string_view rest = dot == std::string_view::npos ? std::string_view() : path.substr(dot + 1);
  if (head != "*") {
    const ojson* next = read_any(v, head);
    // Appends the key to the readable path, with no dot before the first one. A missing key
    // returns true, which lets the walk go on to sibling entries.
    return !next || walk(*next, rest, where.empty() ? std::string(head) : where + "." + std::string(head), fn);
  }
  // A "*" over a value that is neither array nor object matches nothing and passes.
  if (v.is_array()) {
    for (size_t i = 0; i < v.size(); ++i) {
      if (!walk(v[i], rest, where + "[" + std::to_string(i) + "]", fn)) return false;
    }
  } else if (v.is_object()) {
    for (const auto& [key, e] : v.items()) {
      if (!walk(e, rest, where + "[" + dump_json(ojson(key)) + "]", fn)) return false;
    }
  }
  return true;
}

// Whole bounds print as integers. The cast needs a bound within int64_t range.
std::string bound_text(double b) {
  return b == static_cast<double>(static_cast<int64_t>(b)) ? format_int(static_cast<int64_t>(b)) : format_real(b);
}

}  // namespace

int64_t SaveBounds::max_hero_xp() {
  static const int64_t xp = WorldTurnSim::hero_level_xp(MAX_HERO_LEVEL + 1) - 1;
  return xp;
}

// Built once, on first use. The paths are views of string literals, so a path assembled at run
// time would need storage that outlives the table. Row order decides which problem is reported
// first.
const std::vector<SaveBound>& SaveBounds::table() {
  static const std::vector<SaveBound> t = [] {
    const double xp = static_cast<double>(max_hero_xp());
    return std::vector<SaveBound>{
        {"game_day", 1, DAY},
        {"players.*.hero_level", 1, LEVEL},
        {"players.*.pending_level_ups", 0, LEVEL},
        {"players.*.hero_xp", 0, xp},
        // Negative points are loaded as 0; only absurd magnitudes are refused.
        {"players.*.hero_mp", -MP, MP},
        {"players.*.hero_max_mp", 0, MP},
        {"players.*.cap", -RES, RES},
        {"players.*.pwr", -RES, RES},
        {"players.*.stl", -RES, RES},
        {"players.*.dat", -RES, RES},
        {"players.*.rare.*", -RES, RES},
        {"players.*.hero_army.*.count", 0, COUNT},
        {"players.*.town_garrison.*.count", 0, COUNT},
        {"players.*.recruit_pool.*", 0, COUNT},
        {"hubs.*.daily_cap", -RES, RES},
        {"hubs.*.daily_pwr", -RES, RES},
        {"hubs.*.daily_stl", -RES, RES},
        {"hubs.*.daily_dat", -RES, RES},
        {"hubs.*.daily_rare", -RES, RES},
        {"hubs.*.town_state.town_garrison.*.count", 0, COUNT},
        {"hubs.*.town_state.recruit_pool.*", 0, COUNT},
        {"map_objects.*.guard_army.*.count", 0, COUNT},
        {"airdrops.*.count", 0, COUNT},
    };
  }();
  return t;
}

std::string SaveBounds::check(const ojson& campaign) {
  std::string why;
  for (const SaveBound& b : table()) {
    walk(campaign, b.path, "", [&](const ojson& v, const std::string& where) {
      const double d = v.get<double>();
      // Both ends are allowed: game_day 1 passes, while 0 gives "game_day is 0, below 1". A NaN
      // fails both comparisons, so it is refused too.
      if (d >= b.min && d <= b.max) return true;
      // Integers print from the JSON value rather than from d, which rounds beyond 2^53.
      why = where + " is " + (v.is_number_float() ? format_real(d) : dump_json(v)) +
            (d > b.max ? ", above " + bound_text(b.max) : ", below " + bound_text(b.min));
      return false;
    });
    if (!why.empty()) return why;
  }
  return why;
}

}  // namespace qdr
