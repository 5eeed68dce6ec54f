/*
 * Converts stacks and armies to JSON and back, carrying unknown keys along in `extra`, and builds
 * fixed armies from code.
 */
#include "sim/army_stack.h"

#include <cmath>

namespace qdr {

ojson ArmyStack::to_json() const {
  ojson j = ojson::object();
  j["unit_id"] = unit_id;
  j["count"] = count;
  if (growth_carry) j["growth_carry"] = *growth_carry;
  // from_json keeps the three known keys out of `extra`, so for a stack it has read nothing
  // written above is overwritten here.
  for (auto it = extra.begin(); it != extra.end(); ++it) j[it.key()] = it.value();
  return j;
}

ArmyStack ArmyStack::from_json(const ojson& j) {
  ArmyStack s;
  if (!j.is_object()) return s;
  s.unit_id = read_str(j, "unit_id");
  s.count = read_int(j, "count", 0);
  // Anything but a number leaves growth_carry absent, and to_json then omits the key instead of
  // writing 0.
  if (const ojson* g = read_any(j, "growth_carry"); g && g->is_number()) {
    double v = to_real(*g, std::nan(""));
    if (!std::isnan(v)) s.growth_carry = v;
  }
  for (auto it = j.begin(); it != j.end(); ++it) {
    const std::string& k = it.key();
    if (k == "unit_id" || k == "count" || k == "growth_carry") continue;
    s.extra[k] = it.value();
  }
  return s;
}

ojson army_to_json(const Army& army) {
  ojson a = ojson::array();
  for (const ArmyStack& s : army) a.push_back(s.to_json());
  return a;
}

Army army_from_json(const ojson& j) {
  Army army;
  // Anything but an array reads as an army without stacks.
  if (!j.is_array()) return army;
  for (const ojson& e : j) {
    if (e.is_object()) army.push_back(ArmyStack::from_json(e));
  }
  return army;
}

Army make_army(std::initializer_list<std::pair<const char*, int64_t>> stacks) {
  Army a;
  for (const auto& [unit, count] : stacks) {
    ArmyStack s;
    s.unit_id = unit;
    s.count = count;
    a.push_back(std::move(s));
  }
  return a;
}

}  // namespace qdr
