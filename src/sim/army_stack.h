#pragma once
// One stack of an army (hero army, garrison, guard): a unit id and a count.

#include <cstdint>
#include <initializer_list>
#include <utility>
#include <optional>
#include <string>
#include <vector>

#include "data/json_util.h"

namespace qdr {

struct ArmyStack {
  std::string unit_id;
  int64_t count = 0;
  // Fraction of a unit accumulated by weekly neutral growth; absent means 0.
  std::optional<double> growth_carry;
  // Keys this build does not know, kept so a save round trip loses nothing.
  ojson extra = ojson::object();

  bool operator==(const ArmyStack&) const = default;

  ojson to_json() const;
  // Tolerant: a non-object reads as an empty stack.
  static ArmyStack from_json(const ojson& j);
};

using Army = std::vector<ArmyStack>;

ojson army_to_json(const Army& army);
// Entries that are not objects are skipped.
Army army_from_json(const ojson& j);

// A fixed army written in code: {unit id, count} pairs in order.
Army make_army(std::initializer_list<std::pair<const char*, int64_t>> stacks);

}  // namespace qdr
