// Army stacks: the seven-stack rule and adding units to an army.

#include "sim/campaign/campaign_math.h"
#include "sim/campaign/world_turn_sim.h"

namespace qdr {

bool WorldTurnSim::can_add_army_stack(const ojson& army, std::string_view unit_id) {
  if (!army.is_array() || army.size() < MAX_ARMY_STACKS) return true;
  for (const auto& st : army) {
    if (st.is_object() && read_str(st, "unit_id") == unit_id) return true;
  }
  return false;
}

bool WorldTurnSim::_add_units_to_army(ojson& army, const std::string& unit_id, int64_t count) {
  if (count <= 0) return false;
  if (!army.is_array()) army = ojson::array();
  for (auto& st : army) {
    if (st.is_object() && read_str(st, "unit_id") == unit_id) {
      st["count"] = campaign_math::sat_add(read_int(st, "count", 0), count);
      return true;
    }
  }
  if (army.size() >= MAX_ARMY_STACKS) return false;
  army.push_back(ojson{{"unit_id", unit_id}, {"count", count}});
  return true;
}

bool WorldTurnSim::_add_units_to_hero_army(ojson& player_rec, const std::string& unit_id, int64_t count) {
  if (!player_rec.is_object()) return false;
  if (!player_rec.contains("hero_army") || !player_rec["hero_army"].is_array()) {
    if (count <= 0) return false;
    player_rec["hero_army"] = ojson::array();
  }
  return _add_units_to_army(player_rec["hero_army"], unit_id, count);
}

}  // namespace qdr
