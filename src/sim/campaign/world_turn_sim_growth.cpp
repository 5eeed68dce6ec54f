// Weekly growth of the neutral guards and the supply of wild barracks.

#include <algorithm>
#include <cmath>

#include "sim/whole_math.h"
#include "sim/campaign/world_turn_sim.h"

namespace qdr {

using whole_math::sat_add;

// Weekly step over each map object that is not cleared, still holds a guard army and has a type
// listed in NEUTRAL_GROWTH_TYPES. Each stack grows by a share of its own count, and the fraction
// that makes no whole unit waits in growth_carry for the next call.
void WorldTurnSim::_grow_neutral_guards() {
  for (auto& entry : map_objects) {
    MapObject& obj = entry.obj;
    if (obj.is_cleared() || !obj.guard_army) continue;
    const bool grows = std::any_of(NEUTRAL_GROWTH_TYPES.begin(), NEUTRAL_GROWTH_TYPES.end(),
                                   [&](const char* t) { return obj.type == t; });
    if (!grows) continue;
    for (ArmyStack& st : *obj.guard_army) {
      if (st.count <= 0) continue;
      const double carry = std::clamp(st.growth_carry.value_or(0.0), 0.0, 1.0);
      // With a rate of 0.1, for example, 25 units give 2.5: two join and 0.5 is carried. Next week
      // 27 units give 2.7 + 0.5 = 3.2, so three join and 0.2 is left.
      const double grown = static_cast<double>(st.count) * NEUTRAL_WEEKLY_GROWTH + carry;
      // The small addition lets a sum such as 2.99999, short only through floating-point error,
      // count as 3. The remainder can then be slightly negative, which is why the carry is held at
      // zero or above.
      const double whole = std::floor(grown + 0.0001);
      // Saturating, so a guard of a very long campaign stops at the top instead of wrapping.
      st.count = sat_add(st.count, cut_to_int64(whole));
      st.growth_carry = std::max(0.0, std::round((grown - whole) * 10000.0) / 10000.0);
    }
  }
}

// Delivers to the first town of the player's ordered list; without a town or its state nothing is
// added.
void WorldTurnSim::_inject_wild_barracks_units(int64_t pid, const MapObject& barracks) {
  if (!valid_player(pid)) return;
  const std::string unit_id = barracks.unit_id.value_or("");
  if (unit_id.empty()) return;
  const std::vector<int64_t> towns = get_ordered_town_ids(pid);
  if (towns.empty()) return;
  ojson* st = get_town_state(pid, towns.front());
  if (!st) return;
  // A missing weekly count means 2, and a stored zero or negative one still yields 1.
  const int64_t amount = std::max<int64_t>(1, barracks.weekly_count.value_or(2));
  if (!st->contains("recruit_pool") || !(*st)["recruit_pool"].is_object()) (*st)["recruit_pool"] = ojson::object();
  ojson& pool = (*st)["recruit_pool"];
  pool[unit_id] = sat_add(read_int(pool, unit_id, 0), amount);
}

}  // namespace qdr
