/*
 * Writes a generated world to JSON and reads it back under the same keys. Reading is lenient:
 * entries of the wrong shape are dropped or replaced by defaults rather than failing the whole
 * load, and the small helpers above the two methods decide which of the two happens.
 */
#include "sim/world/generated_world.h"

#include <algorithm>
#include <limits>

namespace qdr {

namespace {

ojson cells_to_json(const std::vector<Cell>& cells) {
  ojson a = ojson::array();
  for (Cell c : cells) a.push_back(cell_to_json(c));
  return a;
}

// Unreadable cells are left out, so the result can be shorter than the array and later cells move
// up.
std::vector<Cell> cells_from_json(const ojson* j) {
  std::vector<Cell> out;
  if (!j || !j->is_array()) return out;
  for (const ojson& e : *j) {
    if (auto c = cell_from_json(e)) out.push_back(*c);
  }
  return out;
}

// Every element yields one number, so positions in the tile and biome lists are kept. Values are
// clamped before narrowing to int.
std::vector<int> ints_from_json(const ojson* j) {
  std::vector<int> out;
  if (!j || !j->is_array()) return out;
  out.reserve(j->size());
  for (const ojson& e : *j) {
    int64_t v = to_int64(e, 0);
    out.push_back(static_cast<int>(
        std::clamp<int64_t>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max())));
  }
  return out;
}

// A negative size reads as 0, and one beyond int as the largest int.
int read_dim(const ojson& j, const char* key) {
  int64_t v = read_int(j, key, 0);
  return static_cast<int>(std::clamp<int64_t>(v, 0, std::numeric_limits<int>::max()));
}

}  // namespace

// An empty world becomes an empty object. The requested seed and curated map id are written only
// when set, so that absence survives a round trip.
ojson GeneratedWorld::to_json() const {
  ojson j = ojson::object();
  if (empty()) return j;
  j["seed"] = seed;
  if (requested_seed) j["requested_seed"] = *requested_seed;
  if (curated_map_id) j["curated_map_id"] = *curated_map_id;
  j["template_id"] = template_id;
  j["width"] = width;
  j["height"] = height;
  j["tiles"] = tiles;
  j["biomes"] = biomes;
  j["objects"] = objects.to_json();
  j["castle_cells"] = cells_to_json(castle_cells);
  ojson nc = ojson::array();
  for (const NeutralCastle& n : neutral_castles) {
    ojson e = ojson::object();
    e["hub_id"] = n.hub_id;
    e["faction_id"] = n.faction_id;
    e["pos"] = cell_to_json(n.pos);
    nc.push_back(std::move(e));
  }
  j["neutral_castles"] = std::move(nc);
  j["gate_cells"] = cells_to_json(gate_cells);
  ojson hs = ojson::array();
  for (const auto& sites : home_sites) hs.push_back(cells_to_json(sites));
  j["home_sites"] = std::move(hs);
  return j;
}

GeneratedWorld GeneratedWorld::from_json(const ojson& j) {
  GeneratedWorld w;
  if (!j.is_object()) return w;
  w.seed = read_int(j, "seed", 0);
  w.requested_seed = opt_int(j, "requested_seed");
  // An id that is not a string leaves the field unset.
  if (const ojson* v = read_any(j, "curated_map_id"); v && v->is_string()) w.curated_map_id = v->get<std::string>();
  w.template_id = read_str(j, "template_id");
  w.width = read_dim(j, "width");
  w.height = read_dim(j, "height");
  w.tiles = ints_from_json(read_arr(j, "tiles"));
  w.biomes = ints_from_json(read_arr(j, "biomes"));
  if (const ojson* o = read_obj(j, "objects")) w.objects = MapObjects::from_json(*o);
  w.castle_cells = cells_from_json(read_arr(j, "castle_cells"));
  if (const ojson* nc = read_arr(j, "neutral_castles")) {
    for (const ojson& e : *nc) {
      if (!e.is_object()) continue;
      NeutralCastle n;
      n.hub_id = read_int(e, "hub_id", 0);
      n.faction_id = read_str(e, "faction_id");
      // A castle with an unreadable position is kept and placed at (-1, -1); without a "pos" entry
      // the member's own default stays.
      if (const ojson* p = read_any(e, "pos")) n.pos = cell_from_json(*p).value_or(Cell{-1, -1});
      w.neutral_castles.push_back(std::move(n));
    }
  }
  w.gate_cells = cells_from_json(read_arr(j, "gate_cells"));
  if (const ojson* hs = read_arr(j, "home_sites")) {
    // An entry that is not an array still adds an empty list, so the lists after it keep their
    // index.
    for (const ojson& e : *hs) w.home_sites.push_back(cells_from_json(&e));
  }
  return w;
}

}  // namespace qdr
