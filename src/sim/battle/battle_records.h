#pragma once
// Records of one battle: heroes, stacks, obstacles, events, deaths.
// Typed for speed; each converts to the JSON shape the digest and the screens read.

#include <array>
#include <climits>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "data/json_util.h"
#include "sim/army_stack.h"
#include "sim/hex_grid.h"
#include "sim/whole_math.h"
#include "sim/battle/unit_tags.h"

namespace qdr {

// Saturating sums of hit points / damage, so hostile counts cannot overflow.
using whole_math::sat_add;

// The hero record a side is set up with (see setup_battle for the keys read). A plain JSON record:
// the campaign, the arena draft and validated online picks build it.
using BattleHero = ojson;

// Small map that keeps insertion order (a re-set key keeps its place), as the digest writes it.
template <typename V>
class OrderedMap {
 public:
  using Item = std::pair<std::string, V>;
  bool has(std::string_view key) const { return _find(key) != nullptr; }
  const V* find(std::string_view key) const { return _find(key); }
  V* find(std::string_view key) { return const_cast<V*>(std::as_const(*this)._find(key)); }
  void set(std::string_view key, V value) {
    if (V* v = find(key)) {
      *v = std::move(value);
    } else {
      _items.emplace_back(std::string(key), std::move(value));
    }
  }
  bool erase(std::string_view key) {
    for (auto it = _items.begin(); it != _items.end(); ++it)
      if (it->first == key) {
        _items.erase(it);
        return true;
      }
    return false;
  }
  void clear() { _items.clear(); }
  bool empty() const { return _items.empty(); }
  size_t size() const { return _items.size(); }
  std::vector<Item>& items() { return _items; }
  const std::vector<Item>& items() const { return _items; }
  bool operator==(const OrderedMap&) const = default;

 private:
  const V* _find(std::string_view key) const {
    for (const auto& it : _items)
      if (it.first == key) return &it.second;
    return nullptr;
  }
  std::vector<Item> _items;
};

// Status id -> turns left.
using StatusMap = OrderedMap<int64_t>;

// Diminishing returns of one hard-control id.
struct CcEntry {
  int64_t last_round = -99;
  int64_t count = 0;
  bool operator==(const CcEntry&) const = default;
};
using CcHistory = OrderedMap<CcEntry>;

// Map keyed by board cell, in insertion order (a re-set cell keeps its place), flat index for lookups.
template <typename V>
class CellMap {
 public:
  CellMap() { _slot.fill(-1); }
  bool has(Cell c) const { return find(c) != nullptr; }
  const V* find(Cell c) const {
    if (!HexGrid::is_valid(c)) return nullptr;
    int i = _slot[HexGrid::index_of(c)];
    return i < 0 ? nullptr : &_items[static_cast<size_t>(i)].second;
  }
  V* find(Cell c) { return const_cast<V*>(std::as_const(*this).find(c)); }
  // Cells off the board are ignored.
  void set(Cell c, V value) {
    if (!HexGrid::is_valid(c)) return;
    if (V* v = find(c)) {
      *v = std::move(value);
      return;
    }
    _slot[HexGrid::index_of(c)] = static_cast<int>(_items.size());
    _items.emplace_back(c, std::move(value));
  }
  bool erase(Cell c) {
    if (!has(c)) return false;
    size_t at = static_cast<size_t>(_slot[HexGrid::index_of(c)]);
    _items.erase(_items.begin() + static_cast<std::ptrdiff_t>(at));
    _reindex();
    return true;
  }
  void clear() {
    _items.clear();
    _slot.fill(-1);
  }
  bool empty() const { return _items.empty(); }
  size_t size() const { return _items.size(); }
  const std::vector<std::pair<Cell, V>>& items() const { return _items; }
  std::vector<std::pair<Cell, V>>& items() { return _items; }
  CellSet cells() const {
    CellSet s;
    for (const auto& it : _items) s.add(it.first);
    return s;
  }
  // Removes every entry for which pred(cell, value) holds, keeping the order of the rest.
  template <typename Pred>
  void erase_if(Pred pred) {
    std::vector<std::pair<Cell, V>> kept;
    for (auto& it : _items)
      if (!pred(it.first, it.second)) kept.push_back(std::move(it));
    _items = std::move(kept);
    _reindex();
  }

 private:
  void _reindex() {
    _slot.fill(-1);
    for (size_t i = 0; i < _items.size(); ++i) _slot[HexGrid::index_of(_items[i].first)] = static_cast<int>(i);
  }
  std::vector<std::pair<Cell, V>> _items;
  std::array<int, HexGrid::CELL_COUNT> _slot;
};

// Value of `obstacles`. Siege pieces and sanctum barriers also carry max_hp and siege_art.
struct BattleObstacle {
  int64_t hp = 0;
  int64_t turns_left = 0;  // 999 fixed rock, -1 never decays
  bool destructible = false;
  std::optional<int64_t> max_hp;
  std::optional<std::string> siege_art;  // "wall", "gate", "tower", "sanctum_barrier"
  bool is_tower = false;                 // written only when true
  bool operator==(const BattleObstacle&) const = default;
};
ojson obstacle_to_json(const BattleObstacle& o);

// Per-side hero state in `heroes`.
struct BattleHeroState {
  std::string id = "H_NONE";
  std::string faction_id;
  std::string name_zh = "Hero";
  int64_t level = 0;
  int64_t atk = 1, def = 1, sp = 1, knw = 2;
  int64_t tokens = 0, max_tokens = 0;
  int64_t morale = 1, luck = 1;
  std::string arena_perk, world_perk;
  ojson skills = ojson::object();       // skill id -> level
  ojson sub_skills = ojson::array();    // sub-skill ids
  ojson law_bonuses = ojson::object();  // atk_t4_t7, mech_def, mech_speed, redteam_dmg, rock_hp
  ojson protocols = ojson::array();     // protocol ids
  std::optional<ojson> portrait;
  std::optional<ojson> force_name_key;

  // Level of a skill (cut toward zero), `def` when absent.
  int64_t skill_level(std::string_view skill, int64_t def = 0) const;
  bool has_skill(std::string_view skill) const;
  bool has_sub(std::string_view sub) const;
  // Whole-number law bonus, `def` when absent.
  int64_t law_int(std::string_view key, int64_t def = 0) const;
  double law_real(std::string_view key, double def = 0.0) const;
};
ojson hero_state_to_json(const BattleHeroState& h);

// One stack of the battle. Keys and order follow the record the digest writes.
struct BattleStack {
  int idx = 0;
  int side = 0;
  int slot = 0;
  std::string unit_id;
  std::string name_zh;
  int64_t tier = 1;
  int64_t count = 0, initial_count = 0;
  int64_t max_hp = 10, top_hp = 10;
  int64_t atk = 5, def = 5, dmg_min = 1, dmg_max = 2, speed = 5, initiative = 5, cost_cap = 100;
  bool ranged = false, flying = false, mechanical = false;
  std::vector<std::string> tags;
  ojson concentration_skill;  // null or the unit's ultimate record
  int64_t skill_uses_left = 0;
  Cell pos{-1, -1};
  bool alive = true;
  int64_t retaliations_left = 1;
  bool waited_this_round = false;
  bool wait_overclock_ready = false;
  bool atk_conc_this_round = false;
  bool dmg_conc_this_round = false;
  bool extra_used_this_round = false;
  bool failover_used = false;
  StatusMap statuses;
  CcHistory cc_history;
  int64_t shield_hp = 0;
  int64_t atk_buff = 0, def_buff = 0, speed_buff = 0;
  bool first_strike_received = false;     // key present only once true
  bool pending_failover_counter = false;  // `_pending_failover_counter`, present only while true
  bool is_clone = false;                  // key present on clones only

  // Not part of the record: the known tags as bits, derived from `tags`.
  TagBits tag_bits = 0;

  bool has_tag(Tag t) const { return (tag_bits & tag_bit(t)) != 0; }
  bool has_status(std::string_view s) const { return statuses.has(s); }
  // Recomputes tag_bits from tags.
  void refresh_tag_bits();
};
ojson stack_to_json(const BattleStack& s);

struct DeadUnitRecord {
  std::string unit_id;
  int64_t tier = 1;
  int64_t count = 0;
  std::vector<std::string> tags;
};
ojson dead_unit_to_json(const DeadUnitRecord& d);

// One entry of `last_combat_events`. Only the keys of its type are written (see to_json).
struct CombatEvent {
  std::string type;  // MOVE ATTACK COUNTER HIT OBS_HIT DEFEAT SHIELD_GAIN SHIELD_BREAK HEAL CONTROL PUSH CAST
                     // PROTOCOL_TARGET ULT TOWER_SHOT DRONE_STRIKE
  Cell from{-1, -1};
  Cell to{-1, -1};
  int idx = -1;
  int64_t dmg = 0;
  bool luck = false;
  bool ranged = false;
  std::string unit_id;
  int side = -1;
  int64_t amount = 0;
  std::string pid;  // CAST, PROTOCOL_TARGET
  // ULT
  std::string sid;
  int64_t tier = 0;
  std::string faction;
  std::vector<Cell> recipients;
  int64_t preceding_count = 0;
};
// Cells as [column, row].
ojson combat_event_to_json(const CombatEvent& e);
ojson cell_pair_json(Cell c);

// Element of the turn-order strip: a stack entry, or a separator before the next round.
struct TurnOrderEntry {
  bool separator = false;
  int stack_idx = -1;
  int64_t round = 0;  // the entry's round, or the separator's `separator_round`
  bool active = false;
  bool operator==(const TurnOrderEntry&) const = default;
};
ojson turn_order_entry_to_json(const TurnOrderEntry& e);

struct AttackPreview {
  int64_t dmg_min = 0, dmg_max = 0;
  int64_t kills_min = 0, kills_max = 0;
  int strikes = 1;
  bool lethal = false;
  bool will_retaliate = false;
  int64_t ret_dmg_min = 0, ret_dmg_max = 0;
  int64_t ret_kills_min = 0, ret_kills_max = 0;
};
ojson attack_preview_to_json(const AttackPreview& p);

struct UnitLoss {
  int64_t initial = 0;
  int64_t survived = 0;
};
// Unit id -> losses, in the order the side's stacks first show each unit.
using UnitLossSummary = std::vector<std::pair<std::string, UnitLoss>>;
ojson unit_loss_summary_to_json(const UnitLossSummary& s);

// Whole reals (no fraction, in the int64 range) become integers, recursively, so records that arrived
// with 2.0 and with 2 digest alike.
void normalize_whole_numbers(ojson& v);

}  // namespace qdr
