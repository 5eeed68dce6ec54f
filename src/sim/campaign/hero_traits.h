#pragma once
// Tolerant reads of a player record's learnt skills, shared by the movement rules.

#include <cstdint>
#include <string>
#include <string_view>

#include "data/json_util.h"

namespace qdr::hero_traits {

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

}  // namespace qdr::hero_traits
