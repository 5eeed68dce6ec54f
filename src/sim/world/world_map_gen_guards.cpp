// Guard armies: gate and travel base armies, scaling, pickup guards.

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>

#include "sim/world/world_map_gen.h"

namespace qdr {

namespace {

// Builds the armies that guard land gates, travel links and pickups. Fixed base armies are chosen
// by template, gate role and index, or for pickups by kind, distance and difficulty, and counts
// are then scaled by a clamped multiplier and mostly by a random roll. Gates take two steps:
// assign_land_gate_armies stores the unscaled base in the object, and _scale_gate_army multiplies
// an army in place, so running it twice scales twice. Pickups get base, roll and final army in one
// pass.
constexpr const char* CRAWLER = "NEU_T1_CRAWLER";
constexpr const char* THIEF = "NEU_T2_THIEF";
constexpr const char* SYNTH = "NEU_T3_SYNTH";
constexpr const char* HALLUCINATION = "NEU_T4_HALLUCINATION";
constexpr const char* WORM = "NEU_T5_WORM";
constexpr const char* WRAITH = "NEU_T6_WRAITH";

std::string upper(std::string_view s) {
  std::string out(s);
  for (char& ch : out) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return out;
}

}  // namespace

double WorldMapGen::clamp_guard_mult(double multiplier) {
  // A multiplier that is not a number reads as the neutral 1.0.
  if (std::isnan(multiplier)) return 1.0;
  // The test above is needed because NaN compares false with both bounds and would pass through
  // the clamp. 0.1 becomes 0.5 and 5 becomes 2.
  return std::clamp(multiplier, 0.5, 2.0);
}

int64_t WorldMapGen::scaled_count(int64_t count, double multiplier, double factor) {
  // Halves round away from zero, so 9 * 1.5 = 13.5 gives 14. The floor of 1 keeps a small stack
  // alive: 1 * 0.5 * 0.9 = 0.45 rounds to 0 and comes back as 1.
  double v = std::round(static_cast<double>(count) * multiplier * factor);
  return std::max<int64_t>(1, cut_to_int64(v));
}

Army WorldMapGen::build_gate_guard_base_army(std::string_view template_id, std::string_view role, int64_t index) {
  // The remainder keeps the sign of a negative index: -3 % 2 is -1, and adding 2 before the second
  // remainder makes it 1, odd.
  const bool even = ((index % 2) + 2) % 2 == 0;
  const bool rich = template_id == TEMPLATE_RICH_CORE;
  if (role == "BORDER") {
    if (even) return rich ? make_army({{WORM, 9}, {SYNTH, 9}, {HALLUCINATION, 1}}) : make_army({{WORM, 9}, {SYNTH, 6}, {HALLUCINATION, 1}});
    return rich ? make_army({{WRAITH, 4}, {SYNTH, 11}, {WORM, 1}}) : make_army({{WRAITH, 4}, {SYNTH, 8}, {WORM, 1}});
  }
  if (even) return rich ? make_army({{SYNTH, 25}, {WORM, 2}, {HALLUCINATION, 2}}) : make_army({{SYNTH, 24}, {WORM, 2}, {HALLUCINATION, 1}});
  return rich ? make_army({{HALLUCINATION, 13}, {SYNTH, 7}, {WORM, 1}}) : make_army({{HALLUCINATION, 12}, {SYNTH, 6}, {WORM, 1}});
}

void WorldMapGen::assign_land_gate_armies(MapObjects& objects, std::string_view template_id) {
  std::map<std::pair<int64_t, std::string>, int64_t> met;  // (seat, role) -> gates seen so far
  for (size_t i : objects.key_order()) {
    MapObject& o = objects.entry(i).obj;
    if (o.type != "GATE_GUARD") continue;
    const std::string role = o.gate_role.value_or("MAIN");
    const int64_t seat = o.owner_zone.value_or(0);
    // Starts at 0 for a new seat and role. Seat 1 with two MAIN gates gets indices 1 and 2, so its
    // gates alternate between the odd and the even army.
    int64_t& index = met[{seat, role}];
    // Wrapping sum: a saved owner_zone may be anything.
    const int64_t army_index = static_cast<int64_t>(static_cast<uint64_t>(seat) + static_cast<uint64_t>(index));
    o.guard_army = build_gate_guard_base_army(template_id, role, army_index);
    o.guard_unit = o.guard_army->front().unit_id;
    ++index;
  }
}

Army WorldMapGen::_build_travel_guard_base_army(std::string_view template_id) {
  if (template_id == TEMPLATE_RICH_CORE) return make_army({{SYNTH, 13}, {HALLUCINATION, 7}, {WORM, 3}});
  return make_army({{SYNTH, 12}, {HALLUCINATION, 6}, {WORM, 3}});
}

double WorldMapGen::_effective_gate_mult(double multiplier, std::string_view /*difficulty*/) {
  // Gates keep a higher floor than other guards: 0.5 counts as 0.85 here, while 2.0 stays 2.0.
  return std::max(0.85, clamp_guard_mult(multiplier));
}

void WorldMapGen::_scale_gate_army(Army& a, double multiplier, std::string_view difficulty, Rng& rng) {
  const double m = _effective_gate_mult(multiplier, difficulty);
  for (ArmyStack& s : a) {
    // One draw per stack, in stack order; another order or an extra draw would change the armies a
    // given seed yields.
    const double factor = GATE_ROLL_MIN + rng.randf() * (GATE_ROLL_MAX - GATE_ROLL_MIN);
    s.count = scaled_count(s.count, m, factor);
  }
}

void WorldMapGen::apply_pickup_guards(MapObjects& objects, const std::vector<Cell>& castles,
                                      std::string_view difficulty, double multiplier, int64_t seed, int width,
                                      int height, std::string_view template_id) {
  const double m = clamp_guard_mult(multiplier);
  const double home_reach = _home_radius_for(width, height, normalize_template(template_id)) + 0.15;
  // The unsigned cast lets a negative or huge seed wrap instead of overflowing a signed product.
  Rng rng(static_cast<uint64_t>(seed) * 51787u + 131u);
  const std::string diff = upper(difficulty);
  for (size_t i : objects.key_order()) {
    MapObject& o = objects.entry(i).obj;
    const bool chest = o.type == "PICKUP_CHEST";
    const bool res = o.type == "PICKUP_RES";
    const bool shrine = o.type == "PICKUP_SHRINE";
    if (!chest && !res && !shrine) continue;
    if (o.has_guard() || !o.pos) continue;
    // With no castles this stays infinite, so each pickup handled here counts as frontier.
    double nearest = std::numeric_limits<double>::infinity();
    for (Cell c : castles) {
      nearest = std::min(nearest, _dist(*o.pos, c));
    }
    const bool frontier = o.zone.value_or("") == "frontier" || nearest > home_reach;
    const std::string rt = o.res_type.value_or("");
    const bool rare = rt == "SIL" || rt == "DAT" || rt == "RAR";
    Army base;
    const char* face = THIEF;
    if (frontier) {
      face = SYNTH;
      base = chest ? make_army({{THIEF, 9}, {SYNTH, 4}}) : make_army({{THIEF, 8}, {SYNTH, 3}});
    } else if (diff == "HARD") {
      if (chest) base = make_army({{CRAWLER, 14}, {THIEF, 4}});
      else if (res && rare) base = make_army({{CRAWLER, 12}, {THIEF, 3}});
    } else if (diff == "SINGULARITY") {
      if (chest) base = make_army({{CRAWLER, 18}, {THIEF, 6}});
      else if (res && rare) base = make_army({{CRAWLER, 12}, {THIEF, 6}});
      else if (shrine) base = make_army({{THIEF, 8}});
    }
    // Home pickups without a base for this difficulty stay unguarded, and leaving before the rolls
    // means they use up no random draws.
    if (base.empty()) continue;
    Army guard;
    for (const ArmyStack& s : base) {
      const double factor = GUARD_ROLL_MIN + rng.randf() * (GUARD_ROLL_MAX - GUARD_ROLL_MIN);
      ArmyStack g;
      g.unit_id = s.unit_id;
      g.count = scaled_count(s.count, m, factor);
      guard.push_back(std::move(g));
    }
    o.guard_unit = face;
    o.guard_army = std::move(guard);
    o.cleared = false;
  }
}

}  // namespace qdr
