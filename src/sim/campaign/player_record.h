#pragma once
// Reads of a player and a hub record, each key with the default a record without it is played with,
// stated here once. Screens read through these views; the rules' own tolerant reads of learnt skills
// are the hero_traits functions.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "data/json_util.h"
#include "sim/cell.h"
#include "sim/world/map_object.h"

namespace qdr {

namespace hero_traits {

inline bool has_sub(const ojson& player_rec, std::string_view sub_id) {
  const ojson* subs = read_arr(player_rec, "hero_sub_skills");
  if (!subs) return false;
  for (const auto& s : *subs) {
    if (s.is_string() && s.get_ref<const std::string&>() == sub_id) return true;
  }
  return false;
}

inline int64_t skill_level(const ojson& player_rec, std::string_view skill_id) {
  const ojson* skills = read_obj(player_rec, "hero_skills");
  if (!skills) return 0;
  auto it = skills->find(std::string(skill_id));
  if (it == skills->end()) return 0;
  return to_opt_int(*it).value_or(0);
}

}  // namespace hero_traits

// A player record as the screens read it. A view of no record (an invalid id) answers every default.
class PlayerView {
 public:
  explicit PlayerView(const ojson* rec, int64_t pid) : _rec(rec && rec->is_object() ? rec : nullptr), _pid(pid) {}

  bool exists() const { return _rec != nullptr; }
  int64_t pid() const { return _pid; }
  std::string faction_id() const { return str("faction_id", ""); }
  std::string hero_id() const { return str("hero_id", "H_DEFAULT"); }
  // Still in the campaign (a player whose towns and hero are lost is out).
  bool alive() const { return _rec && read_bool(*_rec, "alive", true); }
  // The hero stands on the map; a record that never says so has none.
  bool hero_alive() const { return alive() && read_bool(*_rec, "hero_alive", false); }

  int64_t cap() const { return num("cap", 0); }
  int64_t pwr() const { return num("pwr", 0); }
  int64_t stl() const { return num("stl", 0); }
  // SIL, DAT or RAR.
  int64_t rare(std::string_view code) const {
    const ojson* r = _rec ? read_obj(*_rec, "rare") : nullptr;
    return r ? read_int(*r, code, 0) : 0;
  }

  std::vector<int64_t> town_ids() const {
    std::vector<int64_t> out;
    if (const ojson* t = _rec ? read_arr(*_rec, "town_ids") : nullptr) {
      for (const auto& e : *t) {
        if (auto v = to_opt_int(e)) out.push_back(*v);
      }
    }
    return out;
  }
  // ArmyStack records; an empty array when the record has none.
  const ojson& hero_army() const { return arr("hero_army"); }
  const ojson& town_garrison() const { return arr("town_garrison"); }
  const ojson& relics() const { return arr("relics"); }
  const ojson& enacted_laws() const { return arr("enacted_laws"); }
  // Points gained by levels (atk, def, sp, knw), skill id -> level, sub-skill ids.
  const ojson& hero_bonus_stats() const { return obj("hero_bonus_stats"); }
  const ojson& hero_skills() const { return obj("hero_skills"); }
  const ojson& hero_sub_skills() const { return arr("hero_sub_skills"); }

  int64_t hero_level() const { return num("hero_level", 1); }
  int64_t hero_xp() const { return num("hero_xp", 0); }
  int64_t pending_level_ups() const { return num("pending_level_ups", 0); }
  double hero_mp() const { return _rec ? read_real(*_rec, "hero_mp", 12.0) : 12.0; }
  int64_t hero_max_mp() const { return num("hero_max_mp", 12); }
  std::string hero_world_perk() const { return str("hero_world_perk", ""); }
  int64_t law_points() const { return num("law_points", 0); }
  int64_t obelisk_clues() const { return num("obelisk_clues", 0); }
  int64_t townless_days() const { return num("townless_days", 0); }
  int64_t outside_zone_days() const { return num("outside_zone_days", 0); }
  int64_t weekly_op_income() const { return num("weekly_op_income", 0); }
  int64_t weekly_op_expense() const { return num("weekly_op_expense", 0); }
  bool has_sub(std::string_view sub_id) const { return _rec && hero_traits::has_sub(*_rec, sub_id); }
  int64_t skill_level(std::string_view skill_id) const { return _rec ? hero_traits::skill_level(*_rec, skill_id) : 0; }

  // The whole record, for what no accessor covers yet; nullptr for no player.
  const ojson* record() const { return _rec; }

 private:
  int64_t num(const char* key, int64_t def) const { return _rec ? read_int(*_rec, key, def) : def; }
  std::string str(const char* key, const char* def) const { return _rec ? read_str(*_rec, key, def) : def; }
  const ojson& arr(const char* key) const {
    static const ojson empty = ojson::array();
    const ojson* a = _rec ? read_arr(*_rec, key) : nullptr;
    return a ? *a : empty;
  }
  const ojson& obj(const char* key) const {
    static const ojson empty = ojson::object();
    const ojson* o = _rec ? read_obj(*_rec, key) : nullptr;
    return o ? *o : empty;
  }

  const ojson* _rec;
  int64_t _pid;
};

// A hub (town) record as the screens read it.
class HubView {
 public:
  explicit HubView(const ojson* rec, int64_t hub_id) : _rec(rec && rec->is_object() ? rec : nullptr), _id(hub_id) {}

  bool exists() const { return _rec != nullptr; }
  int64_t hub_id() const { return _id; }
  // -1 for a neutral town.
  int64_t owner_id() const { return _rec ? read_int(*_rec, "owner_id", -1) : -1; }
  std::string faction_id() const { return _rec ? read_str(*_rec, "faction_id", "") : ""; }
  std::string name() const { return _rec ? read_str(*_rec, "name", "") : ""; }
  // (-1, -1) when the record has no readable position.
  Cell pos() const {
    const ojson* p = _rec ? read_any(*_rec, "pos") : nullptr;
    return p ? cell_from_json(*p).value_or(Cell{-1, -1}) : Cell{-1, -1};
  }
  const ojson* record() const { return _rec; }

 private:
  const ojson* _rec;
  int64_t _id;
};

}  // namespace qdr
