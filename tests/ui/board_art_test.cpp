// Board art: siege recolouring and its cache, the castle and sanctum layers, combat feedback timing,
// the apex body and cinematic, status badges and the move preview; pictures of each for a look.

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QPaintEngine>
#include <QTemporaryDir>

#include "battle_view_fixture.h"
#include "ui/kit/asset_store.h"
#include "ui_oracles.h"
#include "ui_test_env.h"

namespace qdr {
namespace {

using namespace battle_test;

using RootsOverride = ui_test::ScopedAssetRoots;

// Builds a castle siege with three attacking stacks, numbered 0 to 2, and two defending ones, 3
// and 4. The last one on side 0 is the FR_T5_BASE stack.
std::shared_ptr<HexCombatSim> castle_battle(const std::string& defender_faction, int64_t fort = 3) {
  ensure_app();
  auto sim = std::make_shared<HexCombatSim>();
  sim->setup_battle(game_data(), 11, first_hero("FRONTIER_SCALE"),
                    army({{"FR_T1_BASE", 6}, {"FR_T3_BASE", 4}, {"FR_T5_BASE", 2}}), first_hero(defender_faction),
                    army({{"IN_T2_BASE", 6}, {"IN_T4_BASE", 3}}), {}, false, false, false);
  // Set outright, because first_hero returns an empty hero when the data has none for the faction,
  // and the siege colours are chosen by this id.
  sim->heroes[1].faction_id = defender_faction;
  sim->add_castle_defenses(fort);
  // Setting up the siege may leave events behind; cleared, they cannot add feedback to the first
  // frames.
  sim->last_combat_events.clear();
  return sim;
}

// Renders one frame at the view's own size. The image is filled first because a new QImage is
// undefined, and the tests compare whole frames pixel by pixel.
QImage frame_of(HexBattleView& v) {
  QImage img(v.width(), v.height(), QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::black);
  v.render_frame(img);
  return img;
}

// Makes a cue that is already part of the way through. Age runs from 0 at the start to 1 at the
// end, and life is the time left: 0.34 s at age 0.3 leaves 0.238 s.
CombatCue cue(const std::string& type, Cell from, Cell to, int idx, double duration, double age) {
  CombatCue q(ev(type, from, to, idx));
  q.duration = duration;
  q.life = duration * (1.0 - age);
  return q;
}

TEST(BoardArt, RecolourFixtureGivesExactBytes) {
  // Fire spark, cyan light, warm trim, grey stone, and a faint cyan pixel that stays as it is.
  QImage fx(5, 1, QImage::Format_RGBA8888);
  const int px[5][4] = {{255, 128, 40, 255}, {86, 224, 255, 255}, {172, 142, 92, 255}, {92, 108, 128, 255},
                        {86, 224, 255, 18}};
  for (int i = 0; i < 5; ++i) {
    // RGBA8888 stores its bytes in this order on every platform, so the channels can be written
    // and compared one by one.
    uchar* d = fx.scanLine(0) + 4 * i;
    for (int k = 0; k < 4; ++k) d[k] = uchar(px[i][k]);
  }
  struct Case {
    const char* faction;
    int out[5][4];
  };
  // The fire spark and the faint pixel come out unchanged in both palettes, while light, trim and
  // stone each take a tone of the faction.
  const Case cases[] = {
      {"FRONTIER_SCALE",
       {{255, 128, 40, 255}, {56, 189, 248, 255}, {165, 186, 212, 255}, {132, 161, 189, 255}, {86, 224, 255, 18}}},
      {"SOVEREIGN_INFRA",
       {{255, 128, 40, 255}, {255, 168, 24, 255}, {192, 150, 65, 255}, {87, 84, 83, 255}, {86, 224, 255, 18}}},
  };
  for (const Case& c : cases) {
    const QImage out = HexBattleView::_recolour_siege(fx, HexBattleView::SIEGE_FACTION_PALETTES.at(c.faction));
    ASSERT_EQ(out.format(), QImage::Format_RGBA8888);
    for (int i = 0; i < 5; ++i)
      for (int k = 0; k < 4; ++k) EXPECT_EQ(int(out.constScanLine(0)[4 * i + k]), c.out[i][k]) << c.faction << " px " << i;
  }
  // Tall art is taken down to 256 rows first.
  QImage tall(300, 512, QImage::Format_ARGB32);
  tall.fill(QColor(92, 108, 128));
  const QImage small = HexBattleView::_recolour_siege(tall, HexBattleView::SIEGE_FACTION_PALETTES.at("FRONTIER_SCALE"));
  // Halving 512 rows to 256 halves the width as well, from 300 to 150, so the picture keeps its
  // shape.
  EXPECT_EQ(small.height(), 256);
  EXPECT_EQ(small.width(), 150);
}

TEST(BoardArt, MissingSiegeArtIsAskedForOnceAndEverythingStillDraws) {
  QTemporaryDir empty;
  // The only asset root is an empty directory, so every piece of siege art is missing.
  RootsOverride roots({empty.path()});
  ViewRig rig;
  HexBattleView& v = *rig.view;
  auto sim = castle_battle("SOVEREIGN_INFRA");
  v.bind_sim(sim);
  const int64_t after_bind = v.siege_file_requests();
  EXPECT_GT(after_bind, 0);  // warmed while binding
  EXPECT_EQ(v._get_siege_texture("wall_intact"), nullptr);
  EXPECT_EQ(v._get_siege_texture("wall_intact"), nullptr);
  EXPECT_EQ(v._get_siege_texture("wall_intact", false), nullptr);
  EXPECT_EQ(v._get_siege_texture("no_such_piece"), nullptr);
  EXPECT_EQ(v._get_siege_texture("no_such_piece"), nullptr);
  // Wall art was already asked for and missed during the bind, so its three calls cost nothing.
  // The unknown piece costs one request on its first call and none on its second.
  EXPECT_EQ(v.siege_file_requests(), after_bind + 1);
  frame_of(v);
  frame_of(v);
  // Whole frames may not go back to the disk either, or a missing file would be looked up again on
  // every repaint.
  EXPECT_EQ(v.siege_file_requests(), after_bind + 1);
  // An ultimate without its art falls back to the drawn rings, and tries each file once.
  int t5 = -1;
  for (const BattleStack& s : sim->stacks)
    if (s.side == 0) t5 = s.idx;
  // The three ages fall into the opening, the middle and the closing of the ultimate, so each
  // stage has to draw without its pictures.
  for (double age : {0.1, 0.5, 0.8}) {
    v._feedback.clear();
    CombatCue u = cue("ULT", sim->stacks[size_t(t5)].pos, {6, 3}, t5, HexBattleView::APEX_TIME, age);
    u.tier = 7;
    u.faction = "OPEN_DIFFUSION";
    v._feedback.push_back(u);
    frame_of(v);
  }
  // Three frames with the same ultimate may ask for three files at most, so a miss is remembered
  // from one frame to the next.
  EXPECT_LE(v.apex_file_requests(), 3);
  v.bind_sim(make_battle(army({{"FR_T1_BASE", 3}}), army({{"OP_T1_BASE", 3}})));
  sim->add_sanctum_defenses(1);
  frame_of(v);
}

TEST(BoardArt, SiegeFactionFollowsHeroThenDefendersThenFloor) {
  // The view below is a bare widget without a rig, and a QWidget can only be created once the
  // application exists.
  ensure_app();
  HexBattleView v;
  auto sim = castle_battle("EMBODIED_WORLD");
  v.bind_sim(sim);
  EXPECT_EQ(v._siege_faction_id(), "EMBODIED_WORLD");
  // heroes[1] leads the defenders. With an empty id the view has to look at the units, and then at
  // the floor.
  sim->heroes[1].faction_id = "";  // a heroless force: the first faction unit among the defenders
  for (BattleStack& s : sim->stacks)
    if (s.side == 1) s.unit_id = "NEUTRAL_GUARD";
  for (BattleStack& s : sim->stacks)
    if (s.side == 1) {
      s.unit_id = "SA_T2_BASE";
      break;
    }
  // The neutral in front is passed over.
  for (BattleStack& s : sim->stacks)
    if (s.side == 1 && s.unit_id == "SA_T2_BASE") {
      for (BattleStack& t : sim->stacks)
        if (t.side == 1 && t.idx < s.idx) t.unit_id = "NEUTRAL_GUARD";
      break;
    }
  // The faction is read from the prefix of the unit id, SA_ here; NEUTRAL_GUARD belongs to none
  // and is skipped.
  EXPECT_EQ(v._siege_faction_id(), "SAFETY_GOVERNANCE");
  // With no faction unit left among the defenders, the floor picture decides, and an unknown floor
  // falls back to FRONTIER_SCALE.
  for (BattleStack& s : sim->stacks)
    if (s.side == 1) s.unit_id = "NEUTRAL_GUARD";
  const std::pair<const char*, const char*> floors[] = {{"open_floor.jpg", "OPEN_DIFFUSION"},
                                                        {"infra_floor.jpg", "SOVEREIGN_INFRA"},
                                                        {"desert_compute_floor.jpg", "EMBODIED_WORLD"},
                                                        {"safety_floor.jpg", "SAFETY_GOVERNANCE"},
                                                        {"frontier_floor.jpg", "FRONTIER_SCALE"},
                                                        {"anything.jpg", "FRONTIER_SCALE"}};
  for (const auto& [floor, faction] : floors) {
    v._bg_file = floor;
    EXPECT_EQ(v._siege_faction_id(), faction) << floor;
  }
  // The last floor in the table left the faction at FRONTIER_SCALE. Its glow is the same colour,
  // 56, 189, 248, that the recolouring gives to cyan light.
  EXPECT_EQ(v._siege_faction_glow(), QColor("#38BDF8"));
}

TEST(BoardArt, StructureArtFollowsTheSimulationState) {
  ensure_app();
  HexBattleView v;
  auto sim = castle_battle("SOVEREIGN_INFRA");
  v.bind_sim(sim);
  // The castle line runs down column 7, with the gate in row 3 and walls in rows 1 and 5.
  EXPECT_EQ(v._obstacle_art_name({7, 1}), "wall_intact");
  EXPECT_EQ(v._obstacle_art_name({7, 3}), "gate_intact");
  BattleObstacle* wall = sim->obstacles.find({7, 1});
  ASSERT_TRUE(wall && wall->max_hp);
  wall->hp = *wall->max_hp / 2;  // at half: damaged
  EXPECT_EQ(v._obstacle_art_name({7, 1}), "wall_damaged");
  // Broken pieces leave rubble: the gate's row shows the broken gate, other rows a broken wall.
  for (Cell c : {Cell{7, 3}, Cell{7, 5}}) {
    // A broken piece is both gone from the obstacles and entered in the rubble; the art name is
    // taken from the two together.
    sim->obstacles.erase(c);
    sim->siege_rubble.set(c, "rubble");
  }
  EXPECT_EQ(v._obstacle_art_name({7, 3}), "gate_broken");
  EXPECT_EQ(v._obstacle_art_name({7, 5}), "wall_broken");
  const Cell tower = sim->siege_tower_cell;
  ASSERT_TRUE(HexGrid::is_valid(tower));
  EXPECT_EQ(v._obstacle_art_name(tower), "tower_active");
  // The tower itself is untouched. It goes idle because no defender is left alive to work it.
  for (BattleStack& s : sim->stacks)
    if (s.side == 1) s.alive = false;
  EXPECT_EQ(v._obstacle_art_name(tower), "tower_idle");
  sim->obstacles.erase(tower);
  sim->siege_rubble.set(tower, "tower_destroyed");
  EXPECT_EQ(v._obstacle_art_name(tower), "tower_destroyed");
  // Outside a castle siege bare rubble is plain rubble.
  sim->siege_mode = false;
  EXPECT_EQ(v._obstacle_art_name({7, 5}), "rubble");
}

TEST(BoardArt, LayersDrawInTheBoardsDepthOrder) {
  ViewRig rig;
  HexBattleView& v = *rig.view;
  auto sim = castle_battle("OPEN_DIFFUSION");
  // The first stack of each side is used, so the test does not depend on how the armies are
  // numbered.
  int own = -1, foe = -1;
  for (const BattleStack& s : sim->stacks) {
    if (s.side == 0 && own < 0) own = s.idx;
    if (s.side == 1 && foe < 0) foe = s.idx;
  }
  place(*sim, {{own, {2, 3}}, {foe, {3, 3}}});
  make_active(*sim, own);
  // From here on the scene is given one cause for every layer that is checked: a status for the
  // badges, a pending move for route and ghost, a hovered enemy for the preview, and cues and a
  // popup for the feedback.
  sim->stacks[size_t(foe)].statuses.set("SLOW", 2);
  v.bind_sim(sim);
  v.pending_move_cell = {1, 3};
  v.hovered_cell = {3, 3};
  v._feedback.push_back(cue("HIT", {2, 3}, {3, 3}, foe, 0.34, 0.3));
  // The fallen unit has no stack any more, so the index is -1 and the cue itself carries the unit
  // id and side.
  CombatCue fall = cue("DEFEAT", {3, 3}, {5, 5}, -1, 0.34, 0.4);
  fall.unit_id = "IN_T2_BASE";
  fall.side = 1;
  v._feedback.push_back(fall);
  HexBattleView::Popup pu;
  pu.cell = {3, 3};
  pu.text = "-7";
  pu.color = Qt::white;
  pu.life = pu.duration = 0.8;
  v._popups.push_back(pu);
  std::vector<std::string> layers;
  // The probe is called with a layer's name as it is drawn, so the list holds the drawing order,
  // with repeats for layers drawn once per row or per piece.
  v.layer_probe = [&](const char* name) { layers.emplace_back(name); };
  // The floor, castle back and plain cells were baked at the bind: baked again for the probe.
  v.rebake_static();
  frame_of(v);
  auto first = [&](const std::string& n) {
    auto it = std::find(layers.begin(), layers.end(), n);
    return it == layers.end() ? -1 : int(it - layers.begin());
  };
  auto last = [&](const std::string& n) {
    auto it = std::find(layers.rbegin(), layers.rend(), n);
    // A reverse iterator at element i is i + 1 steps away from rend, hence the minus one.
    return it == layers.rend() ? -1 : int(layers.rend() - it) - 1;
  };
  const char* order[] = {"courtyard", "north_wall", "cells",   "range_outline", "route",  "behind",
                         "bastion",   "obstacle",   "joint_pillar", "stack",  "south_wall",
                         "front",     "popups",     "badges",  "plates",        "preview", "drone"};
  // Presence is asserted first, because a missing layer has index -1 and would pass the less-than
  // checks below.
  for (size_t i = 0; i < std::size(order); ++i) ASSERT_GE(first(order[i]), 0) << order[i];
  for (size_t i = 0; i + 1 < std::size(order); ++i)
    EXPECT_LT(first(order[i]), first(order[i + 1])) << order[i] << " before " << order[i + 1];
  // Every obstacle and pillar lies behind the south wall; the sheets pass is not drawn in a castle.
  EXPECT_LT(last("stack"), first("south_wall"));
  EXPECT_LT(last("obstacle"), first("south_wall"));
  EXPECT_EQ(first("barrier_back"), -1);
  // The ghost stands in its row, right before that row's stacks.
  ASSERT_GE(first("ghost"), 0);
  // The ghost has to be drawn within the rows; drawn ahead of all of them, it would vanish behind
  // stacks that stand further back.
  EXPECT_EQ(layers[size_t(first("ghost")) + 1], "stack");
  // Rows: obstacles of row 0, then joint pillar 1, in turn.
  EXPECT_LT(first("obstacle"), first("joint_pillar"));

  // A sanctum battle draws its network around the rows instead.
  auto sanctum = make_battle(army({{"FR_T1_BASE", 3}}), army({{"OP_T1_BASE", 3}}));
  sanctum->add_sanctum_defenses(1);
  v.bind_sim(sanctum);
  layers.clear();
  frame_of(v);
  // The network comes in two halves: the back one before the first obstacle and the front one
  // after the last stack, so the units appear to stand inside it.
  EXPECT_LT(first("behind"), first("barrier_back"));
  EXPECT_LT(first("barrier_back"), first("obstacle"));
  EXPECT_LT(last("stack"), first("barrier_front"));
  EXPECT_LT(first("barrier_front"), first("front"));
  EXPECT_EQ(first("drone"), -1);
}

TEST(BoardArt, FeedbackTimingEdges) {
  ViewRig rig;
  HexBattleView& v = *rig.view;
  auto sim = make_battle(army({{"FR_T1_BASE", 3}}), army({{"OP_T1_BASE", 3}}));
  // The two stacks go to opposite corners, clear of the cells where the effects are drawn.
  place(*sim, {{0, {0, 0}}, {1, {10, 6}}});
  v.bind_sim(sim);
  // Idle motion would change the picture between frames; with it off, a difference from base can
  // only come from the cue.
  v._stage_motion = false;
  const QImage base = frame_of(v);
  struct Case {
    const char* what;
    CombatCue q;
    bool draws;
  };
  auto hit = [](bool merged, double age) {
    CombatCue q = cue("HIT", {4, 2}, {5, 3}, -1, 0.34, age);
    q.merged = merged;
    return q;
  };
  auto strike = [](const char* type, bool ranged, double age) {
    CombatCue q = cue(type, {4, 3}, {5, 3}, -1, BattleMotion::STRIKE_TIME, age);
    q.ranged = ranged;
    q.unit_id = "FR_T1_BASE";
    return q;
  };
  CombatCue waiting = hit(false, 0.5);
  // More life than duration means that the cue has not begun: this one still has 0.1 s to wait and
  // must draw nothing.
  waiting.life = waiting.dur() + 0.1;
  // A melee swing shows nothing at 35 % and is there at 50 %, on either side of the contact at
  // 0.104 / 0.26 = 40 %. A bolt has landed by 62 % and is gone at 63 %.
  const Case cases[] = {
      {"waiting hit", waiting, false},
      {"merged hit", hit(true, 0.3), false},
      {"plain hit", hit(false, 0.3), true},
      {"melee at 35 %", strike("ATTACK", false, 0.35), false},
      {"melee at 50 %", strike("ATTACK", false, 0.5), true},
      {"counter at 35 %", strike("COUNTER", true, 0.35), false},
      {"bolt at 50 %", strike("ATTACK", true, 0.5), true},
      {"bolt after 62 %", strike("ATTACK", true, 0.63), false},
      {"move in front", cue("MOVE", {4, 3}, {5, 3}, -1, 0.34, 0.5), false},
  };
  for (const Case& c : cases) {
    // Replacing the whole list leaves one cue per frame, so each case is judged alone against the
    // empty board.
    v._feedback = {c.q};
    EXPECT_EQ(frame_of(v) != base, c.draws) << c.what;
  }
  // A counter swings in amber, also when the countering stack shoots.
  v._feedback = {strike("COUNTER", true, 0.5)};
  const QImage img = frame_of(v);
  int amber = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) {
      const QColor c = img.pixelColor(x, y);
      // A range of colours is accepted, since the stroke is blended with the floor and its exact
      // tone varies along the edge.
      amber += c.red() > 200 && c.green() > 150 && c.green() < 215 && c.blue() < 90;
    }
  EXPECT_GT(amber, 10);
}

TEST(BoardArt, ApexMeshAndPose) {
  ensure_app();
  HexBattleView v;
  EXPECT_EQ(v._apex_mesh("FR_T7_BASE", 0.01), nullptr);  // step 0
  // Progress is rounded to one of 30 steps: 0.99 * 30 = 29.7 becomes step 30. The body is at rest
  // at both ends, so no mesh is needed there.
  EXPECT_EQ(v._apex_mesh("FR_T7_BASE", 0.99), nullptr);  // step 30
  EXPECT_EQ(v._apex_mesh("FR_T7_BASE", 1.0), nullptr);
  EXPECT_EQ(v._apex_mesh("FR_T6_BASE", 0.5), nullptr);   // not one of the ten
  MeshPtr m = v._apex_mesh("EM_T7_UPG", 0.5);
  ASSERT_NE(m, nullptr);
  // 336 is three vertices for each of the 112 triangles, so no vertex is shared between them.
  EXPECT_EQ(m->vertices.size(), 336u);
  EXPECT_EQ(m->triangle_count(), 112u);
  EXPECT_EQ(v._apex_mesh("EM_T7_UPG", 0.5), m);  // cached
  // The feet stay put; some part of the body moves.
  double moved = 0;
  for (const MeshVertex& mv : m->vertices) {
    // uv is the vertex's place in the undeformed picture and pos its place after bending, so the
    // difference is how far it moved.
    const QPointF d = mv.pos - mv.uv;
    if (mv.uv.y() >= 0.99) {
      EXPECT_LT(std::hypot(d.x(), d.y()), 1e-9);
    }
    moved = std::max(moved, std::hypot(d.x(), d.y()));
  }
  EXPECT_GT(moved, 0.01);
  for (int k = 0; k <= 100; ++k) v._apex_mesh("SA_T7_BASE", k / 100.0);
  // The sweep asks 101 times but can only add steps 1 to 29, next to the one mesh made above.
  EXPECT_LE(v.apex_mesh_count(), 1u + 29u);
  // Steps 0 and 30 of a direct build are undeformed too.
  for (int step : {0, 30}) {
    // The build called directly skips the shortcut for the end steps and returns a mesh, which
    // must then be flat, or the body would jump when the animation begins or ends.
    MeshPtr flat = HexBattleView::_build_apex_mesh("IN_T7_BASE", step);
    for (const MeshVertex& mv : flat->vertices)
      EXPECT_LT(std::hypot(mv.pos.x() - mv.uv.x(), mv.pos.y() - mv.uv.y()), 1e-9);
  }
  // No cue: the neutral pose; a tier below 7 gets no progress even with an ultimate.
  const HexBattleView::ApexPose none = v._apex_pose(3);
  EXPECT_EQ(none.sx, 1.0);
  EXPECT_EQ(none.sy, 1.0);
  EXPECT_EQ(none.rot, 0.0);
  BattleStack s;
  s.idx = 3;
  s.tier = 6;
  CombatCue u = cue("ULT", {1, 1}, {5, 3}, 3, HexBattleView::APEX_TIME, 0.5);
  u.tier = 6;
  v._feedback = {u};
  // -1 means no progress. The cue's tier stays 6 in both calls, so it is the stack's tier that
  // opens the way.
  EXPECT_EQ(v._apex_progress(s), -1.0);
  s.tier = 7;
  EXPECT_NEAR(v._apex_progress(s), 0.5, 1e-9);
}

TEST(BoardArt, StatusBadgesOnePerKind) {
  EXPECT_EQ(HexBattleView::_status_category("KILLSWITCH_STUN"), 0);
  EXPECT_EQ(HexBattleView::_status_category("ATK_STEAL"), 1);
  EXPECT_EQ(HexBattleView::_status_category("PRAYER"), 2);
  EXPECT_EQ(HexBattleView::_status_category("LAW_VEIL"), 3);
  EXPECT_EQ(HexBattleView::_status_category("BERSERK"), 4);
  // An id the table does not know lands in the last group, so a new status still gets a badge.
  EXPECT_EQ(HexBattleView::_status_category("SOMETHING_NEW"), 4);
  StatusMap two;
  two.set("SLOW", 1);
  two.set("CURSE", 2);
  // SLOW and CURSE are of the same kind and share one badge.
  EXPECT_EQ(HexBattleView::_badge_kinds(two), std::vector<int>({1}));
  StatusMap six;
  for (const char* id : {"BERSERK", "HASTE", "BLIND", "BLESS", "SHIELD", "SLOW"}) six.set(id, 1);
  // Six statuses fall into five kinds, listed in the order they first appear: BERSERK puts 4 in
  // front and SLOW puts 1 at the end.
  EXPECT_EQ(HexBattleView::_badge_kinds(six), std::vector<int>({4, 2, 0, 3, 1}));
}

// Counts the pixels whose red, green and blue each lie within tol of the colour; 0 asks for an
// exact match. Alpha is left out of the comparison.
int count_colour(const QImage& img, QColor c, int tol = 0) {
  int n = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) {
      const QColor q = img.pixelColor(x, y);
      n += std::abs(q.red() - c.red()) <= tol && std::abs(q.green() - c.green()) <= tol &&
           std::abs(q.blue() - c.blue()) <= tol;
    }
  return n;
}

TEST(BoardArt, CastleBarsOnlyOnHoverDroneOrDamage) {
  ViewRig rig;
  HexBattleView& v = *rig.view;
  v.set_battlefield_art("assets/battlefields/frontier_floor.jpg");
  auto sim = castle_battle("FRONTIER_SCALE");
  v.bind_sim(sim);
  const QColor bar("#E6AE72");
  // The castle is undamaged and nothing is hovered, so not one pixel may have the bar's colour.
  // This also shows that the floor and walls do not contain it.
  EXPECT_EQ(count_colour(frame_of(v), bar), 0);
  v.hovered_cell = {7, 1};
  EXPECT_GT(count_colour(frame_of(v), bar), 10);
  // The hover is taken away, so the bars counted next can only come from the damage.
  v.hovered_cell = {-1, -1};
  // Every piece's bar shows in full, the gate's and the lowest piece's too.
  for (int row = 0; row < 7; ++row) sim->obstacles.find({7, row})->hp -= 1;
  // Seven pieces, one per row, should give more than 20 pixels each on average; a bar covered by
  // its neighbour would pull the sum down.
  EXPECT_GT(count_colour(frame_of(v), bar), 7 * 20);
  // A sanctum barrier always shows its bar.
  auto sanctum = make_battle(army({{"FR_T1_BASE", 3}}), army({{"OP_T1_BASE", 3}}));
  sanctum->add_sanctum_defenses(1);
  sanctum->last_combat_events.clear();
  v.bind_sim(sanctum);
  EXPECT_GT(count_colour(frame_of(v), QColor("#C084FC")), 10);
}

TEST(BoardArt, UnknownHeroFactionShowsOnlyTheRings) {
  ViewRig rig;
  HexBattleView& v = *rig.view;
  auto sim = make_battle(army({{"FR_T1_BASE", 3}}), army({{"OP_T1_BASE", 3}}));
  place(*sim, {{0, {0, 0}}, {1, {10, 6}}});
  v.bind_sim(sim);
  v._stage_motion = false;
  const QImage base = frame_of(v);
  auto ult = [](const char* faction, double age) {
    CombatCue u = cue("ULT", {2, 3}, {7, 3}, -1, HexBattleView::APEX_TIME, age);
    u.tier = 7;
    u.faction = faction;
    return u;
  };
  struct Case {
    const char* faction;
    double age;
    bool draws;
  };
  // The same unknown faction is tried at three ages: the rings at both ends need no faction data,
  // while the middle is made of it and stays empty. The known faction at 0.5 proves that the
  // middle does draw otherwise.
  const Case cases[] = {{"NO_SUCH_FACTION", 0.1, true},   // the wind-up ring
                        {"NO_SUCH_FACTION", 0.5, false},  // no motif, no fragments, no beam
                        {"NO_SUCH_FACTION", 0.8, true},   // the closing ring
                        {"SOVEREIGN_INFRA", 0.5, true}};
  for (const Case& c : cases) {
    v._feedback = {ult(c.faction, c.age)};
    const QImage img = frame_of(v);
    EXPECT_EQ(img != base, c.draws) << c.faction << " " << c.age;
    if (c.draws && std::string(c.faction) == "NO_SUCH_FACTION") {
      // The ring is partly see-through over the floor, so each channel may be off by up to 40.
      EXPECT_GT(count_colour(img, QColor("#FFD979"), 40), 5);
    }
  }
}

// Counts the strokes a route preview makes.
class StrokeCounter : public QPaintEngine {
 public:
  int lines = 0, ellipses = 0, paths = 0;
  // Claiming all features makes QPainter hand its shapes over as they are instead of emulating
  // them through other calls, which would spoil the counts.
  StrokeCounter() : QPaintEngine(QPaintEngine::AllFeatures) {}
  bool begin(QPaintDevice*) override { return true; }
  bool end() override { return true; }
  void updateState(const QPaintEngineState&) override {}
  void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
  // The painter may pass several lines in one call, so n is added rather than one.
  void drawLines(const QLineF*, int n) override { lines += n; }
  void drawEllipse(const QRectF&) override { ++ellipses; }
  void drawPath(const QPainterPath&) override { ++paths; }
  void drawPolygon(const QPointF*, int, PolygonDrawMode) override { ++paths; }
  Type type() const override { return QPaintEngine::User; }
};
class CountingDevice : public QPaintDevice {
 public:
  // paintEngine() is const but has to return a pointer that can be written through, hence mutable.
  mutable StrokeCounter engine;
  QPaintEngine* paintEngine() const override { return &engine; }
  // QPainter asks the device for its size and resolution; fixed values keep the route's geometry
  // the same on every machine.
  int metric(PaintDeviceMetric m) const override {
    switch (m) {
      case PdmWidth: return 1280;
      case PdmHeight: return 720;
      case PdmDpiX: case PdmDpiY: case PdmPhysicalDpiX: case PdmPhysicalDpiY: return 96;
      case PdmDevicePixelRatio: return 1;
      case PdmDevicePixelRatioScaled: return 1;
      default: return 1;
    }
  }
};

TEST(BoardArt, MovePreviewArcForFlyersLineForLeapers) {
  ViewRig rig;
  HexBattleView& v = *rig.view;
  auto sim = make_battle(army({{"FR_T1_BASE", 3}}), army({{"OP_T1_BASE", 3}}));
  place(*sim, {{0, {1, 3}}, {1, {10, 6}}});
  make_active(*sim, 0);
  v.bind_sim(sim);
  v.pending_move_cell = {5, 3};
  struct Case {
    const char* what;
    bool flying, leaper;
    int lines, dots;
  };
  // From column 1 to column 5 a walker makes four steps, drawn as 4 lines with a dot on each of
  // the 3 cells between. A leaper gets one straight line and a flyer an arc made of 8 pieces.
  const Case cases[] = {{"flyer", true, false, 8, 0}, {"leaper", false, true, 1, 0}, {"walker", false, false, 4, 3}};
  for (const Case& c : cases) {
    BattleStack& st = sim->stacks[0];
    st.flying = c.flying;
    st.tags = c.leaper ? std::vector<std::string>{"LEAP_OBSTACLES_2HEX"} : std::vector<std::string>{};
    // The tag checks read bits made from the list, so they must be rebuilt after the list is
    // replaced.
    st.refresh_tag_bits();
    // A new device for each case starts its counts at zero.
    CountingDevice dev;
    QPainter p(&dev);
    v._draw_move_preview_route(p, sim->get_active_stack());
    p.end();
    EXPECT_EQ(dev.engine.lines, c.lines) << c.what;
    EXPECT_EQ(dev.engine.ellipses, c.dots) << c.what;
  }
}

// Pictures to look at: a castle in each faction's colours, a sanctum network, an apex release.
TEST(BoardArt, HarnessPictures) {
  ViewRig rig(QSize(1280, 720));
  HexBattleView& v = *rig.view;
  const char* factions[] = {"FRONTIER_SCALE", "OPEN_DIFFUSION", "SOVEREIGN_INFRA", "EMBODIED_WORLD",
                            "SAFETY_GOVERNANCE"};
  const char* floors[] = {"frontier_floor.jpg", "open_floor.jpg", "infra_floor.jpg", "desert_compute_floor.jpg",
                          "safety_floor.jpg"};
  for (int i = 0; i < 5; ++i) {
    // Floor and faction are taken from the same position in both lists, so each castle stands on
    // its own ground.
    v.set_battlefield_art(QString("assets/battlefields/") + floors[i]);
    auto sim = castle_battle(factions[i]);
    // Some damage and a breach so every state shows.
    if (BattleObstacle* w = sim->obstacles.find({7, 1})) w->hp = *w->max_hp / 3;
    sim->obstacles.erase({7, 5});
    sim->siege_rubble.set({7, 5}, "rubble");
    // Bound after the damage is set, because part of the castle is baked at the bind.
    v.bind_sim(sim);
    v.hovered_cell = {7, 2};
    const QImage img = frame_of(v);
    EXPECT_TRUE(ui_test::save_checked_png(
        img, ScreensHarness::shots_dir() + QString("/board_castle_%1.png").arg(QString(factions[i]).toLower())));
  }
  auto sanctum = make_battle(army({{"FR_T1_BASE", 5}, {"FR_T4_BASE", 3}}), army({{"OP_T2_BASE", 5}, {"OP_T5_BASE", 2}}));
  sanctum->add_sanctum_defenses(1);
  sanctum->last_combat_events.clear();
  for (const auto& [cell, o] : sanctum->obstacles.items())
    if (o.siege_art && *o.siege_art == "sanctum_barrier" && cell.r == 4) {
      // items() is only read here; the piece to be weakened is fetched again through find, which
      // gives a pointer that can be changed.
      BattleObstacle* b = sanctum->obstacles.find(cell);
      b->hp = *b->max_hp / 2;
    }
  v.set_battlefield_art("assets/battlefields/safety_floor.jpg");
  v.bind_sim(sanctum);
  EXPECT_TRUE(ui_test::save_checked_png(frame_of(v), ScreensHarness::shots_dir() + "/board_sanctum.png"));

  auto apex = make_battle(army({{"FR_T7_BASE", 1}, {"FR_T2_BASE", 6}}), army({{"OP_T3_BASE", 5}, {"OP_T1_BASE", 8}}));
  place(*apex, {{0, {2, 3}}, {1, {1, 1}}, {2, {7, 3}}, {3, {8, 4}}});
  v.set_battlefield_art("assets/battlefields/frontier_floor.jpg");
  v.bind_sim(apex);
  const char* ult_factions[] = {"FRONTIER_SCALE", "SOVEREIGN_INFRA", "EMBODIED_WORLD"};
  for (const char* f : ult_factions) {
    for (double age : {0.2, 0.45}) {
      CombatCue u = cue("ULT", {2, 3}, {7, 3}, 0, HexBattleView::APEX_TIME, age);
      u.tier = 7;
      u.faction = f;
      // Both enemy stacks are named by the cells they were placed on, so the release has two
      // targets to reach.
      u.recipients = {Cell{7, 3}, Cell{8, 4}};
      v._feedback = {u};
      QElapsedTimer t;
      t.start();
      const QImage img = frame_of(v);
      EXPECT_TRUE(ui_test::save_checked_png(
          img, ScreensHarness::shots_dir() + QString("/board_apex_%1_%2.png").arg(QString(f).toLower()).arg(int(age * 100))));
    }
  }
}

}  // namespace
}  // namespace qdr
