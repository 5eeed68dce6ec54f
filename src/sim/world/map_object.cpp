/*
 * Turns world-map objects and their keyed record into JSON and back, and keeps the record's lookup
 * in step with its order. A table pairs each optional member with its JSON key: writing walks the
 * rows in order, while reading looks up the row for each incoming key and puts keys without a row
 * in extra. The record keeps its entries in a vector, which fixes their order, and a hash map from
 * key to vector position. Any change to the one has to be matched in the other, so loading goes
 * through set as well.
 */
#include "sim/world/map_object.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <variant>

namespace qdr {

std::string cell_key(Cell cell) { return std::to_string(cell.c) + "," + std::to_string(cell.r); }

namespace {

bool parse_int_part(std::string_view s, int& out) {
  // Eleven characters is the length of -2147483648, the longest int written without padding.
  if (s.empty() || s.size() > 11) return false;
  const char* b = s.data();
  const char* e = s.data() + s.size();
  if (*b == '+') return false;
  auto [p, ec] = std::from_chars(b, e, out);
  // Overflow shows in ec, and p short of e means unread text, so "12x" is refused although 12 was
  // parsed from it.
  return ec == std::errc() && p == e;
}

// Saturates instead of wrapping: 3000000000 becomes 2147483647.
int clamp_to_int(int64_t v) {
  return static_cast<int>(std::clamp<int64_t>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

}  // namespace

// Splits at the first comma, so a second one ends up in the row text: "1,2,3" fails because "2,3"
// is not a whole number.
bool parse_cell_key(std::string_view key, Cell& out) {
  size_t comma = key.find(',');
  if (comma == std::string_view::npos) return false;
  int c = 0, r = 0;
  if (!parse_int_part(key.substr(0, comma), c) || !parse_int_part(key.substr(comma + 1), r)) return false;
  out = Cell{c, r};
  return true;
}

ojson cell_to_json(Cell cell) { return ojson::array({cell.c, cell.r}); }

// Elements after the second are ignored, and numbers outside the int range are clamped, not
// refused.
std::optional<Cell> cell_from_json(const ojson& j) {
  if (!j.is_array() || j.size() < 2) return std::nullopt;
  auto c = to_opt_int(j[0]);
  auto r = to_opt_int(j[1]);
  if (!c || !r) return std::nullopt;
  return Cell{clamp_to_int(*c), clamp_to_int(*r)};
}

namespace {

using Member = std::variant<std::optional<std::string> MapObject::*, std::optional<int64_t> MapObject::*,
                            std::optional<bool> MapObject::*, std::optional<Cell> MapObject::*,
                            std::optional<Army> MapObject::*>;

// The alternative held by the variant decides which overload of Writer or Reader std::visit runs,
// so a new member of a listed type needs just a table row.
struct Field {
  const char* key;
  Member member;
};

// Written in this order.
const Field FIELDS[] = {
    {"pos", &MapObject::pos},
    {"cleared", &MapObject::cleared},
    {"name_key", &MapObject::name_key},
    {"owner_id", &MapObject::owner_id},
    {"hub_id", &MapObject::hub_id},
    {"faction_id", &MapObject::faction_id},
    {"is_neutral", &MapObject::is_neutral},
    {"guard_unit", &MapObject::guard_unit},
    {"guard_army", &MapObject::guard_army},
    {"guard_count", &MapObject::guard_count},
    {"zoc", &MapObject::zoc},
    {"is_gate", &MapObject::is_gate},
    {"gate_role", &MapObject::gate_role},
    {"owner_zone", &MapObject::owner_zone},
    {"travel_guard", &MapObject::travel_guard},
    {"battle_approach", &MapObject::battle_approach},
    {"destination", &MapObject::destination},
    {"target", &MapObject::target},
    {"res_type", &MapObject::res_type},
    {"daily_amt", &MapObject::daily_amt},
    {"amount", &MapObject::amount},
    {"stat", &MapObject::stat},
    {"reward_cap", &MapObject::reward_cap},
    {"reward_xp", &MapObject::reward_xp},
    {"reward_rare", &MapObject::reward_rare},
    {"reward_rare_amt", &MapObject::reward_rare_amt},
    {"relic_rarity", &MapObject::relic_rarity},
    {"relic_drops", &MapObject::relic_drops},
    {"is_obelisk", &MapObject::is_obelisk},
    {"unit_id", &MapObject::unit_id},
    {"weekly_count", &MapObject::weekly_count},
    {"frontier_seat", &MapObject::frontier_seat},
    {"mp_bonus", &MapObject::mp_bonus},
    {"used_week", &MapObject::used_week},
    {"vision_radius", &MapObject::vision_radius},
    {"zone", &MapObject::zone},
};

// A null result sends the key to extra. There is no row for "type", which is not optional and is
// handled apart.
const Field* field_for(std::string_view key) {
  for (const Field& f : FIELDS) {
    if (key == f.key) return &f;
  }
  return nullptr;
}

// Bound to one object, one output and one key for a single visit. An unset member writes no key.
struct Writer {
  const MapObject& o;
  ojson& j;
  const char* key;
  void operator()(std::optional<std::string> MapObject::*m) const {
    if (o.*m) j[key] = *(o.*m);
  }
  void operator()(std::optional<int64_t> MapObject::*m) const {
    if (o.*m) j[key] = *(o.*m);
  }
  void operator()(std::optional<bool> MapObject::*m) const {
    // Tests whether the optional is set, not the bool inside it, so a stored false is still
    // written.
    if (o.*m) j[key] = *(o.*m);
  }
  void operator()(std::optional<Cell> MapObject::*m) const {
    if (o.*m) j[key] = cell_to_json(*(o.*m));
  }
  void operator()(std::optional<Army> MapObject::*m) const {
    if (o.*m) j[key] = army_to_json(*(o.*m));
  }
};

// Fills a freshly made object, so a value of the wrong type leaves its member unset.
struct Reader {
  MapObject& o;
  const ojson& v;
  void operator()(std::optional<std::string> MapObject::*m) const {
    if (v.is_string()) o.*m = v.get<std::string>();
  }
  void operator()(std::optional<int64_t> MapObject::*m) const { o.*m = to_opt_int(v); }
  void operator()(std::optional<bool> MapObject::*m) const {
    if (v.is_boolean()) o.*m = v.get<bool>();
  }
  void operator()(std::optional<Cell> MapObject::*m) const { o.*m = cell_from_json(v); }
  void operator()(std::optional<Army> MapObject::*m) const {
    if (v.is_array()) o.*m = army_from_json(v);
  }
};

}  // namespace

ojson MapObject::to_json() const {
  ojson j = ojson::object();
  j["type"] = type;
  for (const Field& f : FIELDS) std::visit(Writer{*this, j, f.key}, f.member);
  // Loading puts no known key in extra. Code that adds one by hand would replace the value written
  // from the table.
  for (auto it = extra.begin(); it != extra.end(); ++it) j[it.key()] = it.value();
  return j;
}

MapObject MapObject::from_json(const ojson& j) {
  MapObject o;
  if (!j.is_object()) return o;
  o.type = read_str(j, "type");
  for (auto it = j.begin(); it != j.end(); ++it) {
    const std::string& k = it.key();
    if (k == "type") continue;
    if (const Field* f = field_for(k)) {
      // A known key with an unusable value is dropped here, not kept in extra, so the next write
      // omits it.
      std::visit(Reader{o, it.value()}, f->member);
    } else {
      o.extra[k] = it.value();
    }
  }
  return o;
}

const MapObject* MapObjects::find(const std::string& key) const {
  auto it = _index.find(key);
  return it == _index.end() ? nullptr : &_entries[it->second].obj;
}

MapObject* MapObjects::find(const std::string& key) {
  auto it = _index.find(key);
  return it == _index.end() ? nullptr : &_entries[it->second].obj;
}

MapObject& MapObjects::set(const std::string& key, MapObject obj) {
  auto it = _index.find(key);
  if (it != _index.end()) {
    _entries[it->second].obj = std::move(obj);
    return _entries[it->second].obj;
  }
  // The size before push_back is the position the new entry is about to take.
  _index.emplace(key, _entries.size());
  _entries.push_back(Entry{key, std::move(obj)});
  return _entries.back().obj;
}

bool MapObjects::erase(const std::string& key) {
  auto it = _index.find(key);
  if (it == _index.end()) return false;
  // Copied out first, because erasing from the index invalidates the iterator.
  size_t pos = it->second;
  _index.erase(it);
  _entries.erase(_entries.begin() + static_cast<std::ptrdiff_t>(pos));
  // Entries behind the gap moved down by one. Erasing position 1 of 4 rewrites the positions of
  // the two entries now at 1 and 2.
  for (size_t i = pos; i < _entries.size(); ++i) _index[_entries[i].key] = i;
  return true;
}

void MapObjects::clear() {
  _entries.clear();
  _index.clear();
}

// Sorts positions only; the entries keep their insertion order.
std::vector<size_t> MapObjects::key_order() const {
  std::vector<size_t> order(_entries.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  // Keys are unique, so the order is total.
  std::sort(order.begin(), order.end(), [this](size_t a, size_t b) { return _entries[a].key < _entries[b].key; });
  return order;
}

ojson MapObjects::to_json() const {
  ojson j = ojson::object();
  for (const Entry& e : _entries) j[e.key] = e.obj.to_json();
  return j;
}

MapObjects MapObjects::from_json(const ojson& j) {
  MapObjects m;
  if (!j.is_object()) return m;
  for (auto it = j.begin(); it != j.end(); ++it) {
    if (it.value().is_object()) m.set(it.key(), MapObject::from_json(it.value()));
  }
  return m;
}

}  // namespace qdr
