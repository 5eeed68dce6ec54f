#pragma once
// TownContext: the town screen's typed read of `get_town_context` (the player record with the
// selected town's state laid over it), each key with the default the screen shows without it.

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>

#include "data/json_util.h"

namespace qdr {

struct TownContext {
  ojson record = ojson::object();  // as the rules gave it, for their static cost functions
  std::string faction_id;
  int64_t hall_lv = 1;
  int64_t fort_lv = 1;
  int64_t dwelling_lv = 4;
  int64_t academy_lv = 1;
  bool audit_node_built = false;
  bool unique_built = false;
  bool grail_built = false;
  bool built_today = false;
  int64_t cap = 0;
  int64_t pwr = 0;
  int64_t stl = 0;
  std::map<std::string, int64_t> rare;  // SIL, DAT, RAR
  int64_t obelisk_clues = 0;
  int64_t garrison_stacks = 0;

  int64_t held(const std::string& code) const {
    if (code == "CAP") return cap;
    if (code == "PWR") return pwr;
    if (code == "STL") return stl;
    auto it = rare.find(code);
    return it == rare.end() ? 0 : it->second;
  }

  static TownContext from(const ojson& ctx) {
    TownContext t;
    if (!ctx.is_object()) return t;
    t.record = ctx;
    t.faction_id = read_str(ctx, "faction_id", "");
    // Levels from a save are kept in a range where "the next level" cannot overflow.
    auto level = [&ctx](const char* key, int64_t def) { return std::clamp<int64_t>(read_int(ctx, key, def), 0, 99); };
    t.hall_lv = level("hall_lv", 1);
    t.fort_lv = level("fort_lv", 1);
    t.dwelling_lv = level("dwelling_lv", 4);
    t.academy_lv = level("academy_lv", 1);
    t.audit_node_built = read_bool(ctx, "audit_node_built", false);
    t.unique_built = read_bool(ctx, "unique_built", false);
    t.grail_built = read_bool(ctx, "grail_built", false);
    t.built_today = read_bool(ctx, "built_today", false);
    t.cap = read_int(ctx, "cap", 0);
    t.pwr = read_int(ctx, "pwr", 0);
    t.stl = read_int(ctx, "stl", 0);
    if (const ojson* r = read_obj(ctx, "rare")) {
      for (const char* code : {"SIL", "DAT", "RAR"}) t.rare[code] = read_int(*r, code, 0);
    }
    t.obelisk_clues = read_int(ctx, "obelisk_clues", 0);
    if (const ojson* g = read_arr(ctx, "town_garrison")) t.garrison_stacks = static_cast<int64_t>(g->size());
    return t;
  }
};

}  // namespace qdr
