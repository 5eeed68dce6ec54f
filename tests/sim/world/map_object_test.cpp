/*
 * Checks the storage and JSON form of map objects and whole worlds: cell keys as text, a map that
 * remembers insertion order, and round trips through parse and dump. Cell keys tie these together,
 * since objects are set by cell, found by key text and written to JSON under that key. Stable
 * order is the main rule, because the dumps are compared as exact text.
 */
#include <gtest/gtest.h>

#include "sim/world/generated_world.h"
#include "sim/world/map_object.h"

using namespace qdr;

TEST(CellKey, FormatAndStrictParse) {
  EXPECT_EQ(cell_key(Cell{12, 9}), "12,9");
  EXPECT_EQ(cell_key(Cell{-1, -1}), "-1,-1");
  struct Case {
    const char* text;
    bool ok;
    Cell cell;
  };
  // Exactly two plain integers and one comma are accepted: no space, plus sign, missing part or
  // trailing text. The last case is too large for a 32-bit int and must fail instead of wrapping.
  const Case cases[] = {{"3,4", true, {3, 4}},   {"-2,10", true, {-2, 10}}, {"3, 4", false, {}}, {"3,", false, {}},
                        {",4", false, {}},       {"3;4", false, {}},        {"+3,4", false, {}}, {"3,4x", false, {}},
                        {"99999999999,1", false, {}}};
  for (const Case& c : cases) {
    // Starts at a value no case expects, so a success that leaves out unwritten is caught. Its
    // content after a failed parse is not checked.
    Cell out{77, 77};
    EXPECT_EQ(parse_cell_key(c.text, out), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(out, c.cell) << c.text;
    }
  }
}

TEST(MapObjects, InsertionOrderReplaceEraseAndKeyOrder) {
  MapObjects objs;
  MapObject a;
  a.type = "MINE";
  objs.set(Cell{10, 5}, a);
  objs.set(Cell{2, 3}, a);
  objs.set(Cell{7, 1}, a);
  MapObject b;
  b.type = "VAULT";
  objs.set(Cell{10, 5}, b);  // replacing keeps the place
  ASSERT_EQ(objs.size(), 3u);
  EXPECT_EQ(objs.entry(0).key, "10,5");
  EXPECT_EQ(objs.entry(0).obj.type, "VAULT");
  EXPECT_TRUE(objs.erase("10,5"));
  EXPECT_FALSE(objs.erase("10,5"));
  objs.set(Cell{10, 5}, b);  // re-inserted goes last
  std::vector<std::string> keys;
  for (const auto& e : objs) keys.push_back(e.key);
  EXPECT_EQ(keys, (std::vector<std::string>{"2,3", "7,1", "10,5"}));
  // Looks up an entry that moved forward when "10,5" was erased; the key lookup must follow such
  // shifts.
  ASSERT_NE(objs.at(Cell{7, 1}), nullptr);
  EXPECT_EQ(objs.at(Cell{7, 1})->type, "MINE");
  // Text order of keys is byte order: "10,5" < "2,3" < "7,1".
  std::vector<std::string> by_text;
  // key_order gives positions, not keys, and leaves the entries where they are: here 2, 0, 1.
  for (size_t i : objs.key_order()) by_text.push_back(objs.entry(i).key);
  EXPECT_EQ(by_text, (std::vector<std::string>{"10,5", "2,3", "7,1"}));
}

TEST(MapObjects, JsonRoundTripKeepsOrderUnknownKeysAndIsStable) {
  // Mixes valid data with input the reader must tolerate: a coordinate written as 5.0, an unknown
  // key, a fractional count, a text where a number belongs, and an entry that is no object.
  const char* text = R"({"5,6":{"zone":"frontier","type":"PICKUP_RES","pos":[5.0,6],"res_type":"CAP","amount":750,
      "custom":{"a":1},"cleared":false},
    "1,1":{"type":"GATE_GUARD","pos":[1,1],"guard_army":[{"unit_id":"NEU_T3_SYNTH","count":24.7,"growth_carry":0.25,
      "tag":"x"}],"owner_zone":"bad","zoc":true},
    "junk":5})";
  bool ok = false;
  ojson j = parse_json(text, ok);
  ASSERT_TRUE(ok);
  MapObjects objs = MapObjects::from_json(j);
  ASSERT_EQ(objs.size(), 2u);  // the non-object value is skipped
  const MapObject* p = objs.find("5,6");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(*p->pos, (Cell{5, 6}));
  EXPECT_EQ(p->amount.value_or(0), 750);
  EXPECT_EQ(p->extra["custom"]["a"], 1);
  const MapObject* g = objs.find("1,1");
  ASSERT_NE(g, nullptr);
  EXPECT_FALSE(g->owner_zone.has_value());  // wrong type reads as missing
  ASSERT_TRUE(g->has_guard());
  EXPECT_EQ(g->guard_army->at(0).count, 24);  // cut toward zero
  EXPECT_DOUBLE_EQ(*g->guard_army->at(0).growth_carry, 0.25);

  // The first dump is the reference, not the source text, because reading already changed the
  // data: 24.7 became 24 and "junk" is gone. From here on, reading and dumping must change
  // nothing.
  std::string once = dump_json(objs.to_json());
  // Position 1 is right after the opening brace. In text order "1,1" would come first.
  EXPECT_EQ(once.find("\"5,6\""), 1u);  // insertion order kept
  MapObjects again = MapObjects::from_json(parse_json(once, ok));
  EXPECT_EQ(dump_json(again.to_json()), once);
  EXPECT_TRUE(again == objs);
}

TEST(GeneratedWorld, JsonRoundTripAndEmpty) {
  GeneratedWorld w;
  EXPECT_TRUE(w.empty());
  EXPECT_EQ(dump_json(w.to_json()), "{}");
  w.seed = -5;
  w.requested_seed = 7;
  w.template_id = "RICH_CORE";
  w.width = 3;
  w.height = 2;
  // Both grids hold width x height = 3 x 2 = 6 cells, row by row.
  w.tiles = {0, 1, 2, 0, 0, 0};
  w.biomes = {5, 5, 8, 16, 0, 1};
  MapObject c;
  c.type = "CASTLE";
  c.pos = Cell{1, 1};
  w.objects.set(Cell{1, 1}, c);
  w.castle_cells = {{1, 1}};
  w.neutral_castles = {NeutralCastle{2, "OPEN_DIFFUSION", {0, 1}}};
  w.gate_cells = {{2, 0}};
  w.home_sites = {{{0, 0}, {1, 0}}};
  std::string text = dump_json(w.to_json());
  bool ok = false;
  GeneratedWorld back = GeneratedWorld::from_json(parse_json(text, ok));
  EXPECT_TRUE(back == w);
  // Comparing the text as well catches changes in key order, which comparing the worlds need not
  // show.
  EXPECT_EQ(dump_json(back.to_json()), text);
  // Searching backwards from position 0 can match only at the very start, so this pins the first
  // keys and their order.
  EXPECT_EQ(text.rfind(R"({"seed":-5,"requested_seed":7,"template_id":"RICH_CORE","width":3,)", 0), 0u);
}
