// Hand-made maps: checking a curated definition, importing it into the shape that
// generation yields, and the authoring helpers that mend and move its seals.

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

#include "data/error_log.h"
#include "sim/world/world_map_gen.h"

namespace qdr {

namespace {

// Turns a hand-written map record into a GeneratedWorld and offers authoring helpers that mend a
// map's seals. from_curated_map runs _curated_def_problem first and leans on what it proves, so
// later steps read object positions without testing them again. It then picks and shuffles seats,
// and rewrites biomes, castles and gates to the new player numbers before home sites are worked
// out. A castle's index in the definition is its old seat number until renumber maps it to a
// player. repair_curated_seals stands apart: it edits tiles, objects and home sites in place and
// returns the audit's findings.
constexpr int64_t MAX_CURATED_SIDE = 128;
constexpr size_t MAX_GUARD_STACKS = 7;

// Squared distance keeps comparisons in whole numbers, with no root to round: (0,0) and (3,4) give
// 25. Limits compared with it must be squared too.
int64_t sq_dist(Cell a, Cell b) {
  // One operand is widened before the subtraction, so neither the difference nor its square is
  // worked out in int.
  const int64_t dx = static_cast<int64_t>(a.c) - b.c;
  const int64_t dy = static_cast<int64_t>(a.r) - b.r;
  return dx * dx + dy * dy;
}

// The castle cells of a definition; entries that are not arrays of at least two numbers are skipped.
std::vector<Cell> read_castle_cells(const ojson& def) {
  std::vector<Cell> out;
  const ojson* arr = read_arr(def, "castle_cells");
  if (!arr) return out;
  for (const ojson& e : *arr) {
    // A castle's position in the result is its seat number, so a skipped entry moves each later
    // castle down by one. The seat check in _curated_def_problem compares owner_id with that
    // shifted index.
    if (!e.is_array() || e.size() < 2 || !e[0].is_number() || !e[1].is_number()) continue;
    if (auto c = cell_from_json(e)) out.push_back(*c);
  }
  return out;
}

std::vector<int> read_ints(const ojson* arr) {
  std::vector<int> out;
  if (!arr) return out;
  out.reserve(arr->size());
  for (const ojson& v : *arr) {
    // Clamping comes before the narrowing, so a value beyond int stops at the nearest limit
    // instead of wrapping. Each entry yields one int, which keeps the length that was checked
    // against the map.
    out.push_back(static_cast<int>(std::clamp<int64_t>(to_int64(v, 0), std::numeric_limits<int>::min(),
                                                       std::numeric_limits<int>::max())));
  }
  return out;
}

// Accepts 2 and also 2.0; 2.5, non-finite floats and anything that is not a number fail.
bool is_whole(const ojson& v) {
  if (v.is_number_integer()) return true;
  if (!v.is_number_float()) return false;
  const double d = v.get<double>();
  return std::isfinite(d) && d == std::floor(d);
}

}  // namespace

// Returns the first problem found, or an empty string when the definition can be imported. The
// order of the checks matters: size comes before tiles, and tiles and objects before castles,
// because the later ones index or dereference what the earlier ones proved.
std::string WorldMapGen::_curated_def_problem(const ojson& def) {
  if (!def.is_object()) return "not a record";
  const int64_t w = read_int(def, "width", 28);
  const int64_t h = read_int(def, "height", 22);
  // With both sides held to 128 the product below is at most 16384, and the later casts to int
  // lose nothing.
  if (w <= 0 || h <= 0 || w > MAX_CURATED_SIDE || h > MAX_CURATED_SIDE) return "size out of bounds";
  const ojson* tiles = read_arr(def, "tiles");
  if (!tiles || static_cast<int64_t>(tiles->size()) != w * h) return "tiles do not cover the map";
  for (const ojson& t : *tiles) {
    if (!is_whole(t) || to_int64(t, -1) < TILE_PLAIN || to_int64(t, -1) > TILE_OBSTACLE) return "unknown tile code";
  }
  if (const ojson* biomes = read_any(def, "biomes")) {
    if (!biomes->is_array()) return "biomes is not an array";
    // An empty biomes list passes; the zone renumbering at import then has nothing to walk.
    if (!biomes->empty() && biomes->size() != tiles->size()) return "biomes do not cover the map";
    for (const ojson& b : *biomes) {
      if (!is_whole(b)) return "a biome is not a whole number";
    }
  }
  const ojson* objects = read_obj(def, "objects");
  if (!objects) return "no objects";
  const int wi = static_cast<int>(w), hi = static_cast<int>(h);
  for (const auto& [key, rec] : objects->items()) {
    if (!rec.is_object()) return "object " + key + " is not a record";
    const ojson* pos = read_any(rec, "pos");
    auto cell = pos ? cell_from_json(*pos) : std::nullopt;
    // Objects are looked up by cell elsewhere, so the key and the stored pos have to name the same
    // cell. The import also dereferences pos on the strength of this check.
    if (!cell || !in_map(*cell, wi, hi) || cell_key(*cell) != key) return "object " + key + " is not on its cell";
    // Only the far cell's place on the map is checked. Whether both ends of a link name each other
    // is settled in travel_target.
    for (const char* link_key : {"destination", "target"}) {
      if (const ojson* d = read_any(rec, link_key)) {
        auto dest = cell_from_json(*d);
        if (!dest || !in_map(*dest, wi, hi)) return "link " + key + " leads off the map";
      }
    }
    if (const ojson* g = read_any(rec, "guard_army")) {
      if (!g->is_array() || g->size() > MAX_GUARD_STACKS) return "guard of " + key + " is not an army of 7 stacks";
    }
  }
  const std::vector<Cell> castles = read_castle_cells(def);
  if (castles.size() < 2) return "fewer than two castle cells";
  for (size_t i = 0; i < castles.size(); ++i) {
    const Cell c = castles[i];
    // Has to precede the tile lookup, which indexes r * w + c without a test of its own: on a map
    // 28 wide, c = 3 and r = 2 read entry 59.
    if (!in_map(c, wi, hi)) return "castle cell off the map";
    if (to_int64((*tiles)[static_cast<size_t>(c.r) * static_cast<size_t>(w) + static_cast<size_t>(c.c)], 2) ==
        TILE_OBSTACLE) {
      return "castle cell on an obstacle";
    }
    for (size_t j = 0; j < i; ++j) {
      if (castles[j] == c) return "two castle cells on one cell";
    }
    const ojson* castle = read_obj(*objects, cell_key(c));
    // The castle at index i must carry owner_id i, because the import finds a castle's player by
    // looking its owner_id up in renumber, whose keys are these indices.
    if (!castle || read_str(*castle, "type") != "CASTLE" || read_int(*castle, "owner_id", -1) != static_cast<int64_t>(i)) {
      return "castle cell " + cell_key(c) + " lacks the castle of its seat";
    }
  }
  for (const auto& [key, rec] : objects->items()) {
    if (read_str(rec, "type") != "CASTLE") continue;
    const int64_t owner = read_int(rec, "owner_id", -1);
    // The reverse check: a castle that claims a seat must stand on that seat's cell, so castles on
    // two cells cannot share one seat. A castle with a negative owner passes and is imported as
    // neutral.
    if (owner >= 0 && (owner >= static_cast<int64_t>(castles.size()) || cell_key(castles[static_cast<size_t>(owner)]) != key)) {
      return "castle " + key + " names a seat that is not its cell";
    }
  }
  if (const ojson* sites = read_arr(def, "home_sites")) {
    for (const ojson& group : *sites) {
      if (!group.is_array()) continue;
      for (const ojson& s : group) {
        auto c = cell_from_json(s);
        // Entries that do not parse as cells are let through, since curated_home_sites drops them
        // as well.
        if (c && !in_map(*c, wi, hi)) return "home site off the map";
      }
    }
  }
  return "";
}

// Tries subsets of seat_count castles and keeps the one whose closest pair is farthest apart,
// letting the total distance settle near ties. The result holds castle indices in ascending order.
// With 4 castles and 2 seats, 6 of the 15 masks have the right number of bits.
std::vector<int> WorldMapGen::_select_best_spaced_seats(const std::vector<Cell>& castle_cells, int seat_count) {
  const int k = static_cast<int>(castle_cells.size());
  std::vector<int> best;
  if (seat_count >= k) {
    for (int i = 0; i < k; ++i) best.push_back(i);
    return best;
  }
  // The fallback when no mask has enough bits: for 11 seats among 12 castles, ten bits cannot hold
  // 11, so the first 11 castles are taken.
  for (int i = 0; i < seat_count; ++i) best.push_back(i);
  double best_min = -1.0, best_sum = -1.0;
  // The cap keeps the search to at most 1023 masks. Castles from index 10 on take no part in it.
  const int bits = std::min(k, 10);
  for (uint32_t mask = 1; mask < (1u << bits); ++mask) {
    if (__builtin_popcount(mask) != seat_count) continue;
    std::vector<int> subset;
    for (int i = 0; i < bits; ++i) {
      if (mask & (1u << i)) subset.push_back(i);
    }
    double mn = std::numeric_limits<double>::infinity(), sum = 0.0;
    for (size_t a = 0; a < subset.size(); ++a) {
      for (size_t b = a + 1; b < subset.size(); ++b) {
        const double d = _dist(castle_cells[static_cast<size_t>(subset[a])], castle_cells[static_cast<size_t>(subset[b])]);
        mn = std::min(mn, d);
        sum += d;
      }
    }
    // The 0.01 margin treats nearly equal gaps as ties: against a best of 10.0, a gap of 10.005
    // wins only with a larger sum, while 10.02 wins outright.
    if (mn > best_min + 0.01 || (std::abs(mn - best_min) <= 0.01 && sum > best_sum)) {
      best = subset;
      best_min = mn;
      best_sum = sum;
    }
  }
  return best;
}

// Returns one list per castle, in the order of castle_cells. Sites written in the definition are
// preferred; otherwise each mine, vault and pickup is handed to its nearest castle and the closest
// few are kept.
std::vector<std::vector<Cell>> WorldMapGen::curated_home_sites(const ojson& def, const MapObjects& objects,
                                                                const std::vector<Cell>& castle_cells) {
  std::vector<std::vector<Cell>> sites(castle_cells.size());
  const ojson* given = read_arr(def, "home_sites");
  // The written sites count only when there is one group per castle. With any other number they
  // are ignored as a whole and the sites are derived from the objects.
  if (given && given->size() == castle_cells.size()) {
    for (size_t i = 0; i < given->size(); ++i) {
      // A group that is not an array leaves its castle with an empty list, so the groups after it
      // still line up with their castles.
      if (!(*given)[i].is_array()) continue;
      for (const ojson& s : (*given)[i]) {
        if (auto c = cell_from_json(s)) sites[i].push_back(*c);
      }
    }
    return sites;
  }
  if (castle_cells.empty()) return sites;
  struct Kinds {
    std::vector<Cell> mines, vaults, pickups;
  };
  std::vector<Kinds> per(castle_cells.size());
  for (const auto& e : objects) {
    const std::string& t = e.obj.type;
    const bool mine = t == "MINE", vault = t == "VAULT", pickup = t.rfind("PICKUP_", 0) == 0;
    if ((!mine && !vault && !pickup) || !e.obj.pos) continue;
    size_t nearest = 0;
    for (size_t i = 1; i < castle_cells.size(); ++i) {
      // The strict comparison gives an object that is equally far from two castles to the lower
      // index.
      if (sq_dist(*e.obj.pos, castle_cells[i]) < sq_dist(*e.obj.pos, castle_cells[nearest])) nearest = i;
    }
    auto& k = per[nearest];
    (mine ? k.mines : vault ? k.vaults : k.pickups).push_back(*e.obj.pos);
  }
  for (size_t i = 0; i < castle_cells.size(); ++i) {
    const Cell castle = castle_cells[i];
    auto nearest_first = [&](std::vector<Cell>& cells, size_t keep) {
      // The stable sort keeps equally distant sites in object order, so ties are settled the same
      // way each time.
      std::stable_sort(cells.begin(), cells.end(),
                       [&](Cell a, Cell b) { return sq_dist(a, castle) < sq_dist(b, castle); });
      for (size_t j = 0; j < cells.size() && j < keep; ++j) sites[i].push_back(cells[j]);
    };
    // A castle gets at most ten derived sites, listed as mines, then the vault, then pickups.
    nearest_first(per[i].mines, 3);
    nearest_first(per[i].vaults, 1);
    nearest_first(per[i].pickups, 6);
  }
  return sites;
}

// Moves each home site's object that its castle cannot reach past the gate blockers to the nearest
// free reachable cell, and updates the site list to match. A site that has no object, or for which
// no cell fits, stays where it is.
void WorldMapGen::_rehome_cutoff_sites(const std::vector<int>& tiles, MapObjects& objects,
                                       const std::vector<Cell>& castles, std::vector<std::vector<Cell>>& home_sites,
                                       int width, int height) {
  if (!grid_ok(tiles, width, height)) return;
  const MapCellSet blockers = _gate_blockers(objects, tiles, width, height);
  for (size_t i = 0; i < castles.size() && i < home_sites.size(); ++i) {
    const Cell castle = castles[i];
    const MapCellSet reach = reachable_cells(tiles, width, height, castle, blockers);
    for (Cell& site : home_sites[i]) {
      if (reach.count(site) || !objects.contains(site)) continue;
      // The new cell may be no farther from the castle than the old one, but at least 4 is
      // allowed: a site at distance 3 may move out to 4, one at 7 must stay within 7.
      const double limit = std::max(4.0, _dist(site, castle));
      bool found = false;
      Cell best{-1, -1};
      int64_t best_d = 0;
      for (Cell c : reach) {
        // Occupancy is read from the live objects, so two sites moved in one run cannot land on
        // the same cell. The squared limit of 4 keeps cells closer than 2 to the castle free.
        if (objects.contains(c) || sq_dist(c, castle) < 4 || _dist(c, castle) > limit) continue;
        const int64_t d = sq_dist(c, site);
        if (!found || d < best_d) {
          found = true;
          best = c;
          best_d = d;
        }
      }
      if (!found) continue;
      // The object is copied out first because the erase below removes the stored one.
      MapObject obj = *objects.at(site);
      objects.erase(cell_key(site));
      obj.pos = best;
      objects.set(best, std::move(obj));
      site = best;
    }
  }
}

// Works in a fixed order: gate roles first, then stranded sites, seals, gate armies and travel
// guards, then stranded sites again. The returned list is that of audit_home_seals on the final
// state, or a single message when the grid does not fit.
std::vector<std::string> WorldMapGen::repair_curated_seals(std::vector<int>& tiles, MapObjects& objects,
                                                           const std::vector<Cell>& castles,
                                                           std::vector<std::vector<Cell>>& home_sites, int width,
                                                           int height, std::string_view template_id) {
  if (!grid_ok(tiles, width, height)) return {"the tiles do not cover the map"};
  const std::string tpl = normalize_template(template_id);
  const Cell centre{width / 2, height / 2};
  const double home_radius = _home_radius_for(width, height, tpl);
  std::vector<Cell> gates;
  for (const auto& e : objects) {
    if (e.obj.type == "GATE_GUARD" && e.obj.pos) gates.push_back(*e.obj.pos);
  }
  for (size_t i = 0; i < castles.size(); ++i) {
    const int64_t seat = static_cast<int64_t>(i);
    bool has_main = false;
    for (Cell g : gates) {
      const MapObject* o = objects.at(g);
      has_main = has_main || (o->gate_role == "MAIN" && o->owner_zone == seat);
    }
    if (has_main) continue;
    // When no path is found the list is empty, so every gate of the seat gets the same penalty
    // below and the nearest one wins.
    const std::vector<Cell> path = find_path(tiles, width, height, castles[i], centre);
    MapObject* chosen = nullptr;
    double chosen_score = 0.0;
    for (Cell g : gates) {
      MapObject* o = objects.at(g);
      if (o->owner_zone != seat) continue;
      const bool on_path = std::find(path.begin(), path.end(), g) != path.end();
      // Being off the path costs 10: a gate at distance 6 off the path scores 16 and loses to one
      // at 12 on it. A gate already marked with another role can still be chosen.
      const double score = _dist(g, castles[i]) + (on_path ? 0.0 : 10.0);
      if (!chosen || score < chosen_score) {
        chosen = o;
        chosen_score = score;
      }
    }
    if (chosen) chosen->gate_role = "MAIN";
  }
  for (Cell g : gates) {
    MapObject* o = objects.at(g);
    // Runs after the MAIN choice and fills in only gates without a role, so the gates promoted
    // above keep theirs.
    if (!o->gate_role) o->gate_role = "BORDER";
  }
  _rehome_cutoff_sites(tiles, objects, castles, home_sites, width, height);
  _enforce_valley_gate_seals(tiles, objects, castles, gates, width, height, centre, home_radius, 3.2, home_sites, true);
  assign_land_gate_armies(objects, tpl);
  _guard_home_travel_links(tiles, objects, castles, width, height, tpl, 1.0, "NORMAL");
  // Reach is worked out afresh from the tiles and objects as the seal and guard steps left them.
  _rehome_cutoff_sites(tiles, objects, castles, home_sites, width, height);
  return audit_home_seals(tiles, objects, castles, home_sites, width, height);
}

// Builds the world for the given factions, or logs the reason and returns an untouched
// GeneratedWorld when the definition is refused.
GeneratedWorld WorldMapGen::from_curated_map(const ojson& def, int64_t seed, const std::vector<std::string>& faction_ids,
                                             double guard_multiplier, std::string_view difficulty) {
  GeneratedWorld out;
  const std::string problem = _curated_def_problem(def);
  if (!problem.empty()) {
    log_error("Curated map " + read_str(def, "id") + " refused: " + problem);
    return out;
  }
  // The definition.
  const int width = static_cast<int>(read_int(def, "width", 28));
  const int height = static_cast<int>(read_int(def, "height", 22));
  const std::string tpl = normalize_template(read_str(def, "template_id", "STANDARD_RING"));
  std::vector<int> tiles = read_ints(read_arr(def, "tiles"));
  std::vector<int> biomes = read_ints(read_arr(def, "biomes"));
  MapObjects objects = MapObjects::from_json(*read_obj(def, "objects"));
  const std::vector<Cell> def_castles = read_castle_cells(def);
  const int k = static_cast<int>(def_castles.size());
  // Five factions on a map of 4 castles give 4 players, and an empty list gives 2. The clamp needs
  // k to be at least 2, which the definition check has ensured.
  const int n = std::clamp(static_cast<int>(std::min<size_t>(faction_ids.size(), 1000)), 2, k);

  // Seats, shuffled by the seed.
  std::vector<int> chosen = _select_best_spaced_seats(def_castles, n);
  // The cast makes the arithmetic unsigned, so large or negative seeds wrap in a defined way.
  Rng rng(static_cast<uint64_t>(seed) * 2654435761ULL + 1013904223ULL);
  for (int i = n - 1; i >= 1; --i) {
    const int j = static_cast<int>(rng.randi_range(0, i));
    std::swap(chosen[static_cast<size_t>(i)], chosen[static_cast<size_t>(j)]);
  }
  // If chosen is {3, 0}, castle 3 becomes player 0 and castle 0 becomes player 1. Castles missing
  // from this map turn neutral below.
  std::map<int64_t, int64_t> renumber;  // old castle index -> player
  for (int p = 0; p < n; ++p) renumber[chosen[static_cast<size_t>(p)]] = p;
  auto faction_of = [&](int64_t p) {
    return static_cast<size_t>(p) < faction_ids.size() ? faction_ids[static_cast<size_t>(p)] : std::string("FRONTIER_SCALE");
  };

  // Zones of the chosen seats take their player's number; the core (5 and up) and other zones keep theirs.
  for (int& b : biomes) {
    const int zone = b & ZONE_MASK;
    auto it = renumber.find(zone);
    // Only the zone bits are replaced; the other bits of the biome value are carried over.
    if (zone < CORE_ZONE && it != renumber.end()) b = (b & ~ZONE_MASK) | static_cast<int>(it->second);
  }

  // 4-5.
  const double mult = clamp_guard_mult(guard_multiplier);
  const double gate_mult = _effective_gate_mult(guard_multiplier, difficulty);
  int64_t next_neutral = n;
  // Gate armies are assigned before the object loop so that its scaling step applies gate_mult to
  // them.
  assign_land_gate_armies(objects, tpl);

  // Every object in the definition's order.
  std::vector<Cell> player_castles;
  for (int p = 0; p < n; ++p) player_castles.push_back(def_castles[static_cast<size_t>(chosen[static_cast<size_t>(p)])]);
  for (auto& e : objects) {
    MapObject& o = e.obj;
    const bool travel = o.travel_guard.value_or(false);
    if (o.type == "CASTLE") {
      const int64_t owner = o.owner_id.value_or(-1);
      auto it = renumber.find(owner);
      if (owner >= 0 && it != renumber.end()) {
        o.owner_id = it->second;
        o.hub_id = it->second;
        o.faction_id = faction_of(it->second);
      } else if (owner >= 0) {
        // A faction given in the definition is kept; otherwise the old seat picks one, so seat 7
        // takes entry 2.
        if (!o.faction_id) o.faction_id = std::string(FACTION_ORDER[static_cast<size_t>(owner % 5)]);
        o.owner_id = -1;
        // Neutral hubs are numbered from n upward, so they cannot collide with the player numbers
        // 0 to n - 1.
        o.hub_id = next_neutral++;
        o.is_neutral = true;
        o.name_key = "UI_NEUTRAL_CASTLE";
        o.guard_unit = "NEU_T4_HALLUCINATION";
        o.guard_army = make_army({{"NEU_T4_HALLUCINATION", 4}, {"NEU_T3_SYNTH", 8}, {"NEU_T2_THIEF", 14}});
        o.cleared = false;
        out.neutral_castles.push_back(NeutralCastle{*o.hub_id, *o.faction_id, *o.pos});
      } else {
        o.hub_id = next_neutral++;
        out.neutral_castles.push_back(NeutralCastle{*o.hub_id, o.faction_id.value_or("FRONTIER_SCALE"), *o.pos});
      }
    } else if (o.type == "GATE_GUARD" || travel) {
      if (travel) {
        // The army is replaced before the scaling step further down, so it is scaled from its base
        // size.
        o.guard_army = _build_travel_guard_base_army(tpl);
        o.guard_unit = "NEU_T5_WORM";
      }
      o.reward_cap = 1500;
      if (o.type == "GATE_GUARD") out.gate_cells.push_back(*o.pos);
      auto it = renumber.find(o.owner_zone.value_or(-1));
      // A gate whose seat was not chosen belongs to nobody and gets -1.
      o.owner_zone = (o.owner_zone.value_or(-1) >= 0 && it != renumber.end()) ? it->second : -1;
    } else if (o.type == "MINE") {
      const std::string rt = o.res_type.value_or("");
      if (rt == "SIL" || rt == "DAT" || rt == "RAR") {
        for (int p = 0; p < n; ++p) {
          // The first player in number order within 5.5 decides, not the nearest one. The break
          // ends the search there even if that player's faction is not in FACTION_ORDER, and the
          // resource then stays as written.
          if (_dist(*o.pos, player_castles[static_cast<size_t>(p)]) > 5.5) continue;
          const std::string f = faction_of(p);
          if (std::find(FACTION_ORDER.begin(), FACTION_ORDER.end(), f) != FACTION_ORDER.end()) o.res_type = primary_rare(f);
          break;
        }
      }
    }
    if (o.has_guard()) {
      const double m = (o.type == "GATE_GUARD" || travel) ? gate_mult : mult;
      // A multiplier of practically 1 is skipped, leaving the written counts untouched.
      if (std::abs(m - 1.0) > 1e-5) {
        for (ArmyStack& s : *o.guard_army) {
          if (s.unit_id != "NEU_T7_LEVIATHAN") s.count = scaled_count(s.count, m);
        }
      }
    }
  }

  // Pickup guards.
  apply_pickup_guards(objects, player_castles, difficulty, mult, seed, width, height, tpl);

  // Home sites over the definition's castle order, then per player.
  const std::vector<std::vector<Cell>> def_sites = curated_home_sites(def, objects, def_castles);
  // Sites were shared out among all castles of the definition, neutral ones included, so chosen[p]
  // is needed to find the list of player p.
  for (int p = 0; p < n; ++p) out.home_sites.push_back(def_sites[static_cast<size_t>(chosen[static_cast<size_t>(p)])]);

  out.seed = seed;
  out.curated_map_id = read_str(def, "id", "");
  out.template_id = tpl;
  out.width = width;
  out.height = height;
  out.tiles = std::move(tiles);
  out.biomes = std::move(biomes);
  out.objects = std::move(objects);
  out.castle_cells = std::move(player_castles);
  return out;
}

}  // namespace qdr
