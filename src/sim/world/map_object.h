#pragma once
// A world-map object (town, mine, guard, link end, pickup, ...) and the
// insertion-ordered record of them keyed by CellKey.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "data/json_util.h"
#include "sim/army_stack.h"
#include "sim/hex_grid.h"  // Cell

namespace qdr {

// "%d,%d" of column and row.
std::string cell_key(Cell cell);
// Strict reader of a CellKey; false (and `out` untouched) for anything else.
bool parse_cell_key(std::string_view key, Cell& out);
// [column, row]; reading needs an array of at least two numbers.
ojson cell_to_json(Cell cell);
std::optional<Cell> cell_from_json(const ojson& j);

// Every field is optional so a record read from a save is written back with
// the same keys; readers apply the defaults where they read.
struct MapObject {
  std::string type;
  std::optional<Cell> pos;
  std::optional<bool> cleared;
  std::optional<std::string> name_key;
  std::optional<int64_t> owner_id;
  std::optional<int64_t> hub_id;
  std::optional<std::string> faction_id;
  std::optional<bool> is_neutral;
  std::optional<std::string> guard_unit;
  std::optional<Army> guard_army;
  std::optional<int64_t> guard_count;
  std::optional<bool> zoc;
  std::optional<bool> is_gate;
  std::optional<std::string> gate_role;
  std::optional<int64_t> owner_zone;
  std::optional<bool> travel_guard;
  std::optional<Cell> battle_approach;
  std::optional<Cell> destination;
  std::optional<Cell> target;  // older name of `destination`
  std::optional<std::string> res_type;
  std::optional<int64_t> daily_amt;
  std::optional<int64_t> amount;
  std::optional<std::string> stat;
  std::optional<int64_t> reward_cap;
  std::optional<int64_t> reward_xp;
  std::optional<std::string> reward_rare;
  std::optional<int64_t> reward_rare_amt;
  std::optional<std::string> relic_rarity;
  std::optional<int64_t> relic_drops;
  std::optional<bool> is_obelisk;
  std::optional<std::string> unit_id;
  std::optional<int64_t> weekly_count;
  std::optional<int64_t> frontier_seat;
  std::optional<int64_t> mp_bonus;
  std::optional<int64_t> used_week;
  std::optional<int64_t> vision_radius;
  std::optional<std::string> zone;
  // Keys this build does not know, written back after the known ones.
  ojson extra = ojson::object();

  bool operator==(const MapObject&) const = default;

  bool is_cleared() const { return cleared.value_or(false); }
  bool has_guard() const { return guard_army && !guard_army->empty(); }

  // Known keys in a fixed order, then `extra`.
  ojson to_json() const;
  // Tolerant: wrong-typed known keys read as missing.
  static MapObject from_json(const ojson& j);
};

class MapObjects {
 public:
  struct Entry {
    std::string key;
    MapObject obj;
    bool operator==(const Entry&) const = default;
  };

  size_t size() const { return _entries.size(); }
  bool empty() const { return _entries.empty(); }
  std::vector<Entry>::const_iterator begin() const { return _entries.begin(); }
  std::vector<Entry>::const_iterator end() const { return _entries.end(); }
  std::vector<Entry>::iterator begin() { return _entries.begin(); }
  std::vector<Entry>::iterator end() { return _entries.end(); }
  const Entry& entry(size_t i) const { return _entries[i]; }
  Entry& entry(size_t i) { return _entries[i]; }

  // Pointers stay valid until the next set() of a new key or erase().
  const MapObject* find(const std::string& key) const;
  MapObject* find(const std::string& key);
  const MapObject* at(Cell cell) const { return find(cell_key(cell)); }
  MapObject* at(Cell cell) { return find(cell_key(cell)); }
  bool contains(const std::string& key) const { return _index.count(key) != 0; }
  bool contains(Cell cell) const { return contains(cell_key(cell)); }

  // Replacing keeps the key's place; a new key goes last.
  MapObject& set(const std::string& key, MapObject obj);
  MapObject& set(Cell cell, MapObject obj) { return set(cell_key(cell), std::move(obj)); }
  bool erase(const std::string& key);
  void clear();

  // Entry indices in the byte order of their keys ("10,5" before "2,3").
  std::vector<size_t> key_order() const;

  bool operator==(const MapObjects& o) const { return _entries == o._entries; }

  ojson to_json() const;
  // Values that are not objects are skipped.
  static MapObjects from_json(const ojson& j);

 private:
  std::vector<Entry> _entries;
  std::unordered_map<std::string, size_t> _index;  // lookup only, never iterated
};

}  // namespace qdr
