#pragma once
// The largest (and smallest) numbers a loaded campaign may hold: far beyond
// anything play reaches, yet small enough that every rule's arithmetic stays
// exact. A save outside them was edited or damaged, and is refused whole.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "data/json_util.h"

namespace qdr {

struct SaveBound {
  // Dotted key path from the campaign record; "*" stands for every entry of an array or record.
  std::string_view path;
  double min;
  double max;
};

class SaveBounds {
 public:
  static constexpr int64_t MAX_GAME_DAY = 1'000'000;
  static constexpr int64_t MAX_HERO_LEVEL = 300;
  static constexpr double MAX_MOVEMENT_POINTS = 10'000.0;
  static constexpr int64_t MAX_RESOURCE = 1'000'000'000'000;  // per stock and per daily income
  static constexpr int64_t MAX_UNIT_COUNT = 1'000'000'000;    // per stack and per recruit pool entry
  // Just below the experience of the level after the highest, so no experience
  // within the bound levels a hero past it, and no migrated level lands above it.
  static int64_t max_hero_xp();

  static const std::vector<SaveBound>& table();
  // Empty when every number present lies within its bound, else what lies outside
  // ("players[0].hero_level is 1e+18, above 300"). Values that are no numbers are left
  // to the tolerant readers.
  static std::string check(const ojson& campaign);
};

}  // namespace qdr
