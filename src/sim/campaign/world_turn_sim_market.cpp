// The market of a town with an audit node.

#include <algorithm>

#include "sim/whole_math.h"
#include "sim/campaign/world_turn_sim.h"

namespace qdr {

using whole_math::sat_add;
using whole_math::sat_mul;
using whole_math::sat_sub;

namespace {

// Trades one resource for another at fixed rates in a town whose audit node is built. An exchange
// first checks the market, the codes and the stock, and only then books both sides through the
// same helper, so a refused trade changes nothing. Rare codes live in the nested "rare" object,
// the others as lowercase keys on the player itself.
bool is_rare(std::string_view code) { return code == "SIL" || code == "DAT" || code == "RAR"; }

bool is_resource(std::string_view code) {
  return code == "CAP" || code == "PWR" || code == "STL" || is_rare(code);
}

int64_t held(const ojson& p, const std::string& code) {
  if (is_rare(code)) {
    const ojson* r = read_obj(p, "rare");
    return r ? read_int(*r, code, 0) : 0;
  }
  // Adding 32 turns an ASCII capital into its small letter, so "CAP" reads the key "cap". It fits
  // codes made only of capitals.
  std::string key = code;
  std::transform(key.begin(), key.end(), key.begin(), [](unsigned char ch) { return static_cast<char>(ch + 32); });
  return read_int(p, key, 0);
}

void add_held(ojson& p, const std::string& code, int64_t delta) {
  if (is_rare(code)) {
    if (!p.contains("rare") || !p["rare"].is_object()) p["rare"] = ojson::object();
    p["rare"][code] = sat_add(read_int(p["rare"], code, 0), delta);
    return;
  }
  std::string key = code;
  std::transform(key.begin(), key.end(), key.begin(), [](unsigned char ch) { return static_cast<char>(ch + 32); });
  p[key] = sat_add(read_int(p, key, 0), delta);
}

}  // namespace

bool WorldTurnSim::has_resource_market(int64_t pid, int64_t hub_id) const {
  ojson scratch;
  if (!valid_player(pid)) return false;
  if (hub_id < 0) {
    const ojson* towns = read_arr(*player(pid), "town_ids");
    if (!towns || towns->empty()) return false;
    hub_id = to_int64((*towns)[0], -1);
  }
  const ojson* st = _town_state_or(pid, hub_id, scratch);
  return st && read_bool(*st, "audit_node_built", false);
}

bool WorldTurnSim::exchange_resource(int64_t pid, const std::string& sell, const std::string& buy, int64_t amount,
                                     int64_t hub_id) {
  if (!has_resource_market(pid, hub_id) || amount <= 0 || sell == buy || !is_resource(buy)) return false;
  ojson& p = *player(pid);
  if (held(p, sell) < amount) return false;
  if (sell == "CAP") {
    // CAP sells in whole lots and the rest stays with the player: 2500 makes 2 lots, takes 2000,
    // and buys 8 PWR or 2 SIL.
    const int64_t lots = amount / 1000;
    if (lots <= 0) return false;
    add_held(p, "CAP", -sat_mul(lots, 1000));
    add_held(p, buy, (buy == "PWR" || buy == "STL") ? sat_mul(lots, 4) : lots);
    return true;
  }
  if (is_rare(sell)) {
    int64_t gain = 0;
    if (buy == "CAP") {
      gain = sat_mul(amount, 500);
    } else if (buy == "PWR" || buy == "STL") {
      gain = sat_mul(amount, 2);
    } else {
      // Rare for rare halves the amount, rounded down but at least 1: selling 5 gives 2, and
      // selling 1 gives 1.
      gain = std::max<int64_t>(1, amount / 2);
    }
    add_held(p, sell, -amount);
    add_held(p, buy, gain);
    return true;
  }
  return false;  // PWR and STL are not for sale
}

}  // namespace qdr
