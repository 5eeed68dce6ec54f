/*
 * Checks maps read from the curated pack: that each definition is well formed and can be imported,
 * how seats, guards, mines, home sites and gates come out of the import, and which definitions and
 * set-up choices are refused. The pack is read once from the source tree and handed out by
 * reference, so tests that alter a definition take a copy. Most tests call WorldMapGen directly on
 * a definition. The last two go through WorldTurnSim::setup_world and compare saves, to see that a
 * refused set-up left the running campaign as it was.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "campaign_fixture.h"
#include "data/digest.h"
#include "data/error_log.h"
#include "sim/world/world_map_gen.h"

namespace qdr {
namespace {

// Read and parsed at first use, then shared by the tests. The object is never freed, so references
// into it stay valid for the whole run.
const ojson& pack() {
  static const ojson* p = [] {
    std::ifstream f(std::string(QDR_SOURCE_DIR) + "/data/curated_maps.json");
    std::stringstream ss;
    ss << f.rdbuf();
    bool ok = false;
    return new ojson(parse_json(ss.str(), ok));
  }();
  return *p;
}

// Searches the pack in order for the id. An unknown id gives one shared empty object, static so
// that the returned reference does not dangle.
const ojson& pack_map(const std::string& id) {
  for (const ojson& m : pack()["maps"]) {
    if (read_str(m, "id") == id) return m;
  }
  static const ojson empty = ojson::object();
  return empty;
}

std::vector<std::string> five() {
  return {"OPEN_DIFFUSION", "FRONTIER_SCALE", "SOVEREIGN_INFRA", "EMBODIED_WORLD", "SAFETY_GOVERNANCE"};
}

// n may be at most 5; a larger n would pad the list with empty names. The order is fixed, so
// player 0 is OPEN_DIFFUSION and player 1 FRONTIER_SCALE wherever this list is used.
std::vector<std::string> first(size_t n) {
  auto f = five();
  f.resize(n);
  return f;
}

TEST(CuratedPack, MapsAreWellFormedAndSealedForEveryPlayerCount) {
  ASSERT_TRUE(pack().is_object());
  // The digest is taken over the text dump_json makes of the maps array, so an edit that changes
  // that text needs a new pack_sha256.
  EXPECT_EQ(read_str(pack(), "pack_sha256"), sha256_hex(dump_json(pack()["maps"])));
  ASSERT_GE(pack()["maps"].size(), 4u);
  std::set<int64_t> counts;
  for (const ojson& def : pack()["maps"]) {
    const std::string id = read_str(def, "id");
    EXPECT_TRUE(std::regex_match(id, std::regex("^[A-Z0-9_]+$"))) << id;
    EXPECT_EQ(WorldMapGen::_curated_def_problem(def), "") << id;
    const int64_t max_players = read_int(def, "player_count", 5);
    counts.insert(max_players);
    // A map for 3 players is imported with 2 and with 3, each under three seeds, six worlds in
    // all; a definition without player_count counts as 5.
    for (int64_t n = 2; n <= max_players; ++n) {
      for (int64_t seed : {1, 2026, 99999}) {
        GeneratedWorld w = WorldMapGen::from_curated_map(def, seed, first(static_cast<size_t>(n)), 1.3, "HARD");
        ASSERT_FALSE(w.empty()) << id;
        ASSERT_EQ(w.castle_cells.size(), static_cast<size_t>(n)) << id;
        EXPECT_EQ(WorldMapGen::audit_home_seals(w.tiles, w.objects, w.castle_cells, w.home_sites, w.width, w.height),
                  std::vector<std::string>{})
            << id << " players=" << n << " seed=" << seed;
      }
    }
  }
  EXPECT_EQ(counts, (std::set<int64_t>{2, 3, 4, 5}));
}

TEST(CuratedImport, FewerPlayersThanCastlesKeepTheBestSpacedSeats) {
  const ojson& def = pack_map("QC_BROKEN_RING");
  ASSERT_EQ(def["castle_cells"].size(), 5u);
  std::vector<Cell> cells;
  for (const auto& c : def["castle_cells"]) cells.push_back(*cell_from_json(c));
  // These are indices into cells, turned into cells below. The comparison is between sets, because
  // which player gets which seat depends on the seed.
  const std::vector<int> best = WorldMapGen::_select_best_spaced_seats(cells, 3);
  GeneratedWorld w = WorldMapGen::from_curated_map(def, 5, first(3));
  ASSERT_FALSE(w.empty());
  std::set<Cell> chosen, players(w.castle_cells.begin(), w.castle_cells.end());
  for (int i : best) chosen.insert(cells[static_cast<size_t>(i)]);
  EXPECT_EQ(players, chosen);
  for (size_t p = 0; p < w.castle_cells.size(); ++p) {
    const MapObject* castle = w.objects.at(w.castle_cells[p]);
    ASSERT_NE(castle, nullptr);
    EXPECT_EQ(castle->owner_id, static_cast<int64_t>(p));
    EXPECT_EQ(castle->hub_id, static_cast<int64_t>(p));
    EXPECT_EQ(castle->faction_id, first(3)[p]);
  }
  // The two seats left empty are neutral towns numbered from 3, then the map's own neutral castle.
  ASSERT_EQ(w.neutral_castles.size(), 3u);
  // Players hold hub ids 0 to 2, so five seats less three leave ids 3 and 4, and the map's own
  // castle takes 5.
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(w.neutral_castles[i].hub_id, static_cast<int64_t>(3 + i));
  for (size_t i = 0; i < 2; ++i) {
    const MapObject* c = w.objects.at(w.neutral_castles[i].pos);
    EXPECT_FALSE(chosen.count(w.neutral_castles[i].pos));
    EXPECT_EQ(c->owner_id, -1);
    EXPECT_EQ(c->is_neutral, true);
    EXPECT_EQ(c->guard_unit, "NEU_T4_HALLUCINATION");
    EXPECT_EQ(c->guard_army->size(), 3u);
    EXPECT_FALSE(c->is_cleared());
  }
  // Their gates belong to nobody now.
  for (const auto& e : w.objects) {
    if (e.obj.type != "GATE_GUARD") continue;
    // A gate without an owner zone reads as -9 and fails the check; -1 stands for nobody and 0 to
    // 2 for the players.
    const int64_t zone = e.obj.owner_zone.value_or(-9);
    EXPECT_TRUE(zone == -1 || (zone >= 0 && zone < 3)) << e.key;
  }
}

// castle_cells is listed in player order, so the same cells dealt to other players already count
// as a difference.
TEST(CuratedImport, SeatsFollowTheSeed) {
  const ojson& def = pack_map("QC_FOUR_CORNERS");
  auto seats = [&](int64_t seed) { return WorldMapGen::from_curated_map(def, seed, first(4)).castle_cells; };
  EXPECT_EQ(seats(8), seats(8));
  bool differs = false;
  for (int64_t s = 1; s <= 20 && !differs; ++s) differs = seats(s) != seats(8);
  EXPECT_TRUE(differs);
}

TEST(CuratedImport, OnlyTheFirstTenCastleCellsCanBeChosen) {
  std::vector<Cell> cells;
  for (int i = 0; i < 10; ++i) cells.push_back(Cell{i, 0});
  // Entries 10 and 11 lie far from the row of ten and from each other, so they would win on
  // spacing if they could be chosen.
  cells.push_back(Cell{0, 90});
  cells.push_back(Cell{90, 90});
  for (int n = 2; n <= 5; ++n) {
    for (int i : WorldMapGen::_select_best_spaced_seats(cells, n)) EXPECT_LT(i, 10);
  }
  // Among the ten, the ends (0, 0) and (9, 0) are farthest apart. With fewer cells than seats
  // asked for, as in the next line, all of them come back.
  EXPECT_EQ(WorldMapGen::_select_best_spaced_seats(cells, 2), (std::vector<int>{0, 9}));
  EXPECT_EQ(WorldMapGen::_select_best_spaced_seats({{0, 0}, {5, 5}}, 3), (std::vector<int>{0, 1}));
}

TEST(CuratedImport, GuardScalingAndRareMines) {
  const ojson& def = pack_map("QC_TWIN_VALLEYS");
  const MapObjects original = MapObjects::from_json(def["objects"]);
  GeneratedWorld plain = WorldMapGen::from_curated_map(def, 3, {"OPEN_DIFFUSION", "FRONTIER_SCALE"}, 1.0);
  GeneratedWorld hard = WorldMapGen::from_curated_map(def, 3, {"OPEN_DIFFUSION", "FRONTIER_SCALE"}, 1.2);
  int checked = 0;
  for (const auto& e : original) {
    const MapObject& o = e.obj;
    if (!o.has_guard() || o.type == "GATE_GUARD" || o.type == "CASTLE" || o.type.rfind("PICKUP_", 0) == 0) continue;
    const Army& a1 = *plain.objects.find(e.key)->guard_army;
    const Army& a2 = *hard.objects.find(e.key)->guard_army;
    for (size_t i = 0; i < o.guard_army->size(); ++i) {
      const int64_t base = (*o.guard_army)[i].count;
      EXPECT_EQ(a1[i].count, base) << e.key;
      // Counts are compared stack by stack at the same index. The leviathan keeps its base count
      // at 1.2, while other units follow scaled_count.
      const int64_t want = (*o.guard_army)[i].unit_id == "NEU_T7_LEVIATHAN" ? base : WorldMapGen::scaled_count(base, 1.2);
      EXPECT_EQ(a2[i].count, want) << e.key;
      ++checked;
    }
  }
  // Keeps the test from passing when the filter above skips nearly everything.
  EXPECT_GT(checked, 20);
  // Gates carry their base armies at 1.0 (by the definition's seats).
  for (const auto& e : original) {
    if (e.obj.type != "GATE_GUARD") continue;
    EXPECT_EQ(*plain.objects.find(e.key)->guard_army,
              WorldMapGen::build_gate_guard_base_army("STANDARD_RING", "MAIN", *e.obj.owner_zone))
        << e.key;
  }
  // The rare home mine near the OPEN_DIFFUSION capital yields DAT, the other one SIL.
  int rare_mines = 0;
  for (size_t p = 0; p < 2; ++p) {
    for (const auto& e : plain.objects) {
      // Mines are looked for within 5.5 of the cell player p was given, as the seed decides which
      // castle that is. PWR, STL and CAP mines are passed over below, so what remains has to be
      // the rare one.
      if (e.obj.type != "MINE" || WorldMapGen::_dist(*e.obj.pos, plain.castle_cells[p]) > 5.5) continue;
      const std::string rt = e.obj.res_type.value_or("");
      if (rt == "PWR" || rt == "STL" || rt == "CAP") continue;
      EXPECT_EQ(rt, p == 0 ? "DAT" : "SIL");
      ++rare_mines;
    }
  }
  EXPECT_EQ(rare_mines, 2);
}

TEST(CuratedImport, HomeSitesWithoutTheDefinitionsList) {
  ojson def = pack_map("QC_FOUR_CORNERS");
  std::vector<Cell> cells;
  for (const auto& c : def["castle_cells"]) cells.push_back(*cell_from_json(c));
  const MapObjects objects = MapObjects::from_json(def["objects"]);
  const auto given = WorldMapGen::curated_home_sites(def, objects, cells);
  // given is read before the list is erased; from here on the sites have to be worked out from the
  // objects and castle cells alone.
  def.erase("home_sites");
  const auto derived = WorldMapGen::curated_home_sites(def, objects, cells);
  ASSERT_EQ(derived.size(), 4u);
  for (size_t i = 0; i < 4; ++i) {
    ASSERT_EQ(derived[i].size(), 10u);
    EXPECT_EQ(objects.at(derived[i][0])->type, "MINE");
    EXPECT_EQ(objects.at(derived[i][3])->type, "VAULT");
    EXPECT_EQ(objects.at(derived[i][4])->type.rfind("PICKUP_", 0), 0u);
    // Beyond the slots checked above, the order within a seat may differ from the definition's, so
    // the cells are compared as sets.
    EXPECT_EQ(std::set<Cell>(derived[i].begin(), derived[i].end()), std::set<Cell>(given[i].begin(), given[i].end()));
  }
}

TEST(CuratedImport, SealRepairLeavesASealedMapAlone) {
  const ojson& def = pack_map("QC_FIVE_CROWNS");
  std::vector<Cell> cells;
  for (const auto& c : def["castle_cells"]) cells.push_back(*cell_from_json(c));
  std::vector<int> tiles;
  for (const auto& t : def["tiles"]) tiles.push_back(static_cast<int>(to_int64(t, 0)));
  MapObjects objects = MapObjects::from_json(def["objects"]);
  const MapObjects before = objects;
  auto sites = WorldMapGen::curated_home_sites(def, objects, cells);
  const auto sites_before = sites;
  const std::vector<int> tiles_before = tiles;
  // The repair works in place on tiles, objects and sites, hence the copies taken above to compare
  // with.
  EXPECT_EQ(WorldMapGen::repair_curated_seals(tiles, objects, cells, sites, 44, 36, "RICH_CORE"),
            std::vector<std::string>{});
  EXPECT_EQ(tiles, tiles_before);
  EXPECT_EQ(sites, sites_before);
  ASSERT_EQ(objects.size(), before.size());
  for (size_t i = 0; i < objects.size(); ++i) {
    MapObject a = objects.entry(i).obj, b = before.entry(i).obj;
    EXPECT_EQ(objects.entry(i).key, before.entry(i).key);
    if (a.type == "GATE_GUARD") {
      // Only guard_army and guard_unit of a gate may change; they are taken from the earlier copy
      // so that the other fields can be compared whole.
      a.guard_army = b.guard_army;
      a.guard_unit = b.guard_unit;
    }
    EXPECT_EQ(a, b) << objects.entry(i).key;
  }
}

TEST(CuratedImport, SealRepairMovesCutOffSitesAndNamesAMainGate) {
  ojson def = pack_map("QC_TWIN_VALLEYS");
  std::vector<Cell> cells;
  for (const auto& c : def["castle_cells"]) cells.push_back(*cell_from_json(c));
  std::vector<int> tiles;
  for (const auto& t : def["tiles"]) tiles.push_back(static_cast<int>(to_int64(t, 0)));
  MapObjects objects = MapObjects::from_json(def["objects"]);
  auto sites = WorldMapGen::curated_home_sites(def, objects, cells);
  // Put seat 0's first home site out in the frontier and drop every gate's role.
  const Cell far{13, 10};
  ASSERT_FALSE(objects.contains(far));
  // Copied before the erase, since at returns a pointer into objects. The move has to touch the
  // key, pos and the site list alike, or the three would disagree about where the object is.
  MapObject moved = *objects.at(sites[0][0]);
  objects.erase(cell_key(sites[0][0]));
  moved.pos = far;
  objects.set(far, moved);
  sites[0][0] = far;
  for (auto& e : objects) {
    if (e.obj.type == "GATE_GUARD") e.obj.gate_role.reset();
  }
  EXPECT_EQ(WorldMapGen::repair_curated_seals(tiles, objects, cells, sites, 30, 22, "STANDARD_RING"),
            std::vector<std::string>{});
  EXPECT_NE(sites[0][0], far);
  EXPECT_FALSE(objects.contains(far));
  // Which cell the repair picks is left open, as long as it is no farther from the castle than the
  // old one; the object has to arrive there with its type and a matching pos.
  EXPECT_LE(WorldMapGen::_dist(sites[0][0], cells[0]), WorldMapGen::_dist(far, cells[0]));
  ASSERT_NE(objects.at(sites[0][0]), nullptr);
  EXPECT_EQ(objects.at(sites[0][0])->type, moved.type);
  EXPECT_EQ(objects.at(sites[0][0])->pos, sites[0][0]);
  for (const auto& e : objects) {
    if (e.obj.type == "GATE_GUARD") {
      EXPECT_EQ(e.obj.gate_role, "MAIN") << e.key;
    }
  }
}

TEST(CuratedImport, BadDefinitionsAreRefused) {
  const ojson good = pack_map("QC_TWIN_VALLEYS");
  auto bad = [&](auto mutate) {
    // Works on a copy, so each entry differs from the valid definition only by its own change.
    ojson d = good;
    mutate(d);
    return d;
  };
  const std::vector<ojson> defs{
      ojson::array(),
      bad([](ojson& d) { d["tiles"].erase(0); }),
      bad([](ojson& d) { d["tiles"][40] = 3; }),
      bad([](ojson& d) { d["biomes"] = ojson::array({1}); }),
      bad([](ojson& d) { d["width"] = 200; d["height"] = 1; }),
      bad([](ojson& d) { d["objects"]["15,11"]["pos"] = ojson::array({15, 12}); }),
      bad([](ojson& d) { d["objects"]["99,1"] = ojson{{"type", "MINE"}, {"pos", ojson::array({99, 1})}}; }),
      bad([](ojson& d) { d["objects"]["0,0"] = ojson{{"type", "PORTAL"}, {"pos", ojson::array({0, 0})}, {"destination", ojson::array({0, 40})}}; }),
      bad([](ojson& d) { d["castle_cells"] = ojson::array({d["castle_cells"][0]}); }),
      bad([](ojson& d) { d["castle_cells"][1] = d["castle_cells"][0]; }),
      bad([](ojson& d) { d["castle_cells"][1] = ojson::array({0, 0}); }),  // no castle of that seat there
      bad([](ojson& d) { d["objects"]["5,5"]["owner_id"] = 1; }),
      bad([](ojson& d) {
        ojson g = ojson::array();
        for (int i = 0; i < 8; ++i) g.push_back(ojson{{"unit_id", "NEU_T1_CRAWLER"}, {"count", 1}});
        d["objects"]["15,11"]["guard_army"] = g;
      }),
  };
  WorldTurnSim sim;
  DataLoader real(QDR_DATA_DIR);
  real.load_all();
  // good itself has to be accepted first; otherwise the refusals below could come from the base
  // definition. The campaign it makes is the state that each refusal must leave alone.
  ASSERT_TRUE(sim.setup_world(real, first(2), true, false, true, 4, "BLACK_BOX", "NORMAL", "STANDARD_RING", "STANDARD",
                              good));
  const std::string before = dump_json(sim.to_save_json());
  for (size_t i = 0; i < defs.size(); ++i) {
    ErrorLogCapture capture;
    EXPECT_TRUE(WorldMapGen::from_curated_map(defs[i], 1, first(2)).empty()) << i;
    if (!defs[i].is_object()) continue;  // not a definition at all: set-up makes a generated map
    EXPECT_FALSE(sim.setup_world(real, first(2), true, false, true, 9, "BLACK_BOX", "NORMAL", "STANDARD_RING",
                                 "STANDARD", defs[i]))
        << i;
    EXPECT_TRUE(dump_json(sim.to_save_json()) == before) << i;
  }
}

TEST(CampaignSetupWorld, ChoicesAndFailures) {
  // Declared before the campaigns because they keep a pointer to it, as the check of single.data
  // shows; it has to outlive them.
  DataLoader real(QDR_DATA_DIR);
  real.load_all();
  WorldTurnSim sim;
  // A curated map's own size and template win.
  ASSERT_TRUE(sim.setup_world(real, first(5), true, false, true, 4, "CONQUEST", "HARD", "DUAL_CONTINENT", "EPIC",
                              pack_map("QC_FIVE_CROWNS")));
  // The call asked for EPIC and DUAL_CONTINENT; LARGE and RICH_CORE come from the map.
  EXPECT_EQ(sim.map_size_preset, "LARGE");
  EXPECT_EQ(sim.map_template, "RICH_CORE");
  EXPECT_EQ(sim.curated_map_id, "QC_FIVE_CROWNS");
  EXPECT_EQ(sim.map_width, 44);
  EXPECT_EQ(sim.players.size(), 5u);
  const std::string before = dump_json(sim.to_save_json());
  // A hero of another faction, an unknown hero, or a named hero without factions: refused, nothing changed.
  const std::string other_hero = read_str(real.get_faction_heroes("FRONTIER_SCALE").front(), "id");
  // The human plays the first faction, here OPEN_DIFFUSION, while other_hero belongs to
  // FRONTIER_SCALE, the second one: a hero of some faction in the game is not enough.
  EXPECT_FALSE(sim.setup_world(real, first(2), true, false, true, 1, "BLACK_BOX", "NORMAL", "STANDARD_RING",
                               "STANDARD", ojson::object(), other_hero));
  EXPECT_FALSE(sim.setup_world(real, first(2), true, false, true, 1, "BLACK_BOX", "NORMAL", "STANDARD_RING",
                               "STANDARD", ojson::object(), "H_NOBODY"));
  // other_hero does exist, so the empty faction list is what gets this refused.
  EXPECT_FALSE(sim.setup_world(real, {}, true, false, true, 1, "BLACK_BOX", "NORMAL", "STANDARD_RING", "STANDARD",
                               ojson::object(), other_hero));
  EXPECT_TRUE(dump_json(sim.to_save_json()) == before);
  // A generated map: a size text that is no preset is STANDARD; the chosen hero is the human's.
  const std::string own_hero = read_str(real.get_faction_heroes("OPEN_DIFFUSION").back(), "id");
  ASSERT_TRUE(sim.setup_world(real, first(3), true, false, true, 12, "BLACK_BOX", "NORMAL", "STANDARD_RING", "HUGE",
                              ojson::object(), own_hero));
  EXPECT_EQ(sim.map_size_preset, "STANDARD");
  EXPECT_EQ(sim.map_width, 36);
  EXPECT_EQ(read_str(sim.players[0], "hero_id"), own_hero);
  EXPECT_EQ(sim.world_seed, 12);
  // The throwaway campaign of one faction.
  WorldTurnSim single;
  EXPECT_TRUE(single.setup_world(real, {"FRONTIER_SCALE"}, true, false, true, 5));
  EXPECT_EQ(single.players.size(), 1u);
  EXPECT_EQ(single.data, &real);
  // A curated map needs two factions.
  EXPECT_FALSE(single.setup_world(real, {"FRONTIER_SCALE"}, true, false, true, 5, "BLACK_BOX", "NORMAL",
                                  "STANDARD_RING", "STANDARD", pack_map("QC_TWIN_VALLEYS")));
}

}  // namespace
}  // namespace qdr
