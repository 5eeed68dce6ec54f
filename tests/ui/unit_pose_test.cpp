#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "ui/cards/unit_pose.h"

namespace qdr {
namespace {

TEST(UnitPoseTest, RigsCoverEveryFactionAndTierOnce) {
  std::set<std::string_view> keys;
  for (const RigEntry& e : UnitPose::RIGS) keys.insert(e.key);
  EXPECT_EQ(keys.size(), 42u);
  for (const char* pre : {"EM", "FR", "IN", "OP", "SA", "NEU"}) {
    for (int t = 1; t <= 7; ++t) EXPECT_TRUE(keys.count(std::string(pre) + "_T" + std::to_string(t))) << pre << t;
  }
}

TEST(UnitPoseTest, ProfileDropsTheLastPartOfTheId) {
  struct Case {
    const char* id;
    const char* key;  // nullptr: no profile
    RigKind kind;
  };
  const Case cases[] = {
      {"FR_T7_BASE", "FR_T7", RigKind::WINGS},   {"OP_T7_UPG", "OP_T7", RigKind::WINGS},
      {"EM_T4_UPG", "EM_T4", RigKind::LEGS},     {"NEU_T5_WORM", "NEU_T5", RigKind::COIL},
      {"SA_T3_BASE", "SA_T3", RigKind::FAN},     {"FR_T1_BASE", "FR_T1", RigKind::DRONE},
      {"FR_T7", nullptr, RigKind::ARMOR},        {"XX_T1_BASE", nullptr, RigKind::ARMOR},
      {"", nullptr, RigKind::ARMOR},             {"FR_T8_BASE", nullptr, RigKind::ARMOR},
  };
  for (const Case& c : cases) {
    const RigEntry* r = UnitPose::profile(c.id);
    if (!c.key) {
      EXPECT_EQ(r, nullptr) << c.id;
      continue;
    }
    ASSERT_NE(r, nullptr) << c.id;
    EXPECT_EQ(r->key, c.key);
    EXPECT_EQ(r->kind, c.kind) << c.id;
  }
}

TEST(UnitPoseTest, AnchorsAndHues) {
  const RigEntry* fr = UnitPose::profile("FR_T4_UPG");
  ASSERT_NE(fr, nullptr);
  EXPECT_DOUBLE_EQ(UnitPose::anchor(*fr, false).x, 0.70);
  EXPECT_DOUBLE_EQ(UnitPose::anchor(*fr, true).y, 0.38);
  const RigEntry* neu = UnitPose::profile("NEU_T7_LEVIATHAN");
  ASSERT_NE(neu, nullptr);
  EXPECT_DOUBLE_EQ(UnitPose::anchor(*neu, true).x, 0.78);
  EXPECT_DOUBLE_EQ(UnitPose::anchor(*neu, true).y, 0.67);
  EXPECT_EQ(UnitPose::hue("NEU_T1_CRAWLER"), "ff538c");
  EXPECT_EQ(UnitPose::hue("IN_T3_BASE"), "ff9839");
  EXPECT_EQ(UnitPose::hue("ZZ_T3_BASE"), "");
}

TEST(UnitPoseTest, OffsetsBendOnlyTheirParts) {
  // Rest (swing 0) never moves a point; the still kinds never move at all.
  for (int k = 0; k <= 9; ++k) {
    const PosePoint o = UnitPose::offset(static_cast<RigKind>(k), {0.9, 0.2}, 0.0);
    EXPECT_DOUBLE_EQ(o.x, 0.0);
    EXPECT_DOUBLE_EQ(o.y, 0.0);
  }
  for (RigKind k : {RigKind::WINGS, RigKind::LEGS, RigKind::DRONE}) {
    const PosePoint o = UnitPose::offset(k, {0.9, 0.2}, 1.0);
    EXPECT_EQ(o.x, 0.0);
    EXPECT_EQ(o.y, 0.0);
  }
  // ROBE: the hem swings sideways, the head stays.
  EXPECT_NEAR(UnitPose::offset(RigKind::ROBE, {0.5, 1.0}, 1.0).x, 0.038, 1e-12);
  EXPECT_EQ(UnitPose::offset(RigKind::ROBE, {0.5, 0.2}, 1.0).x, 0.0);
  // SUSPENSION: the top bobs, the wheels stay.
  EXPECT_NEAR(UnitPose::offset(RigKind::SUSPENSION, {0.5, 0.1}, -1.0).y, -0.012, 1e-12);
  EXPECT_EQ(UnitPose::offset(RigKind::SUSPENSION, {0.5, 0.9}, 1.0).y, 0.0);
  // BEETLE: the legs go outward on each side.
  EXPECT_LT(UnitPose::offset(RigKind::BEETLE, {0.1, 0.95}, 1.0).x, 0.0);
  EXPECT_GT(UnitPose::offset(RigKind::BEETLE, {0.9, 0.95}, 1.0).x, 0.0);
  EXPECT_NEAR(UnitPose::offset(RigKind::BEETLE, {0.9, 0.95}, 1.0).y, -0.012, 1e-12);
  // FIN: the outer parts move up and down, the middle not.
  EXPECT_NEAR(UnitPose::offset(RigKind::FIN, {0.98, 0.5}, 1.0).y, 0.046, 1e-12);
  EXPECT_EQ(UnitPose::offset(RigKind::FIN, {0.52, 0.5}, 1.0).y, 0.0);
  // FAN: the two sides turn in opposite senses about the middle.
  const PosePoint l = UnitPose::offset(RigKind::FAN, {0.1, 0.2}, 1.0);
  const PosePoint r = UnitPose::offset(RigKind::FAN, {0.94, 0.2}, 1.0);
  EXPECT_NEAR(l.x, -r.x, 1e-12);
  EXPECT_NEAR(l.y, r.y, 1e-12);
  EXPECT_NE(l.y, 0.0);
  EXPECT_EQ(UnitPose::offset(RigKind::FAN, {0.52, 0.2}, 1.0).x, 0.0);
  // COIL and ARMOR: the upper part only.
  EXPECT_NEAR(UnitPose::offset(RigKind::COIL, {0.5, 0.0}, 1.0).x, 0.032, 1e-12);
  EXPECT_NEAR(UnitPose::offset(RigKind::ARMOR, {0.5, 0.0}, 1.0).y, -0.013, 1e-12);
  EXPECT_EQ(UnitPose::offset(RigKind::ARMOR, {0.5, 0.9}, 1.0).y, 0.0);
}

TEST(UnitPoseTest, MeshesAreQuantisedAndCached) {
  std::map<int, Mesh> cache;
  EXPECT_EQ(UnitPose::mesh("IN_T3_BASE", RigKind::ARMOR, 0.05, cache), nullptr);  // step 0: rest
  EXPECT_EQ(UnitPose::mesh("FR_T1_BASE", RigKind::DRONE, 1.0, cache), nullptr);
  const Mesh* m = UnitPose::mesh("IN_T3_BASE", RigKind::ARMOR, 1.0, cache);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->vertices.size(), 121u);
  EXPECT_EQ(m->indices.size(), 600u);
  // Vertex (x, y) keeps its texture point and moves by the offset of step / 8.
  const MeshVertex& top = m->vertices[5];
  EXPECT_DOUBLE_EQ(top.uv.x(), 0.5);
  EXPECT_DOUBLE_EQ(top.uv.y(), 0.0);
  EXPECT_NEAR(top.pos.y(), UnitPose::offset(RigKind::ARMOR, {0.5, 0.0}, 1.0).y, 1e-12);
  // First cell: (a, a+1, b+1) and (a, b+1, b).
  EXPECT_EQ((std::vector<int>(m->indices.begin(), m->indices.begin() + 6)), (std::vector<int>{0, 1, 12, 0, 12, 11}));
  EXPECT_EQ(UnitPose::mesh("IN_T3_UPG", RigKind::ARMOR, 0.97, cache), m);  // same step, same mesh
  for (int i = -40; i <= 40; ++i) UnitPose::mesh("IN_T3_BASE", RigKind::ARMOR, i / 40.0, cache);
  EXPECT_EQ(cache.size(), 16u);
}

TEST(UnitPoseTest, WingsAndLegsUseTheBattleJointMeshes) {
  std::map<int, Mesh> cache;
  const Mesh* wings = UnitPose::mesh("FR_T7_UPG", RigKind::WINGS, 1.0, cache);
  ASSERT_NE(wings, nullptr);
  EXPECT_EQ(wings->vertices.size(), 121u);
  EXPECT_EQ(wings->indices.size(), 600u);
  // Legs swing at 0.22 of the stage's swing: only steps -1, 0 and 1 exist.
  std::map<int, Mesh> legs;
  for (int i = -20; i <= 20; ++i) UnitPose::mesh("EM_T4_BASE", RigKind::LEGS, i / 20.0, legs);
  EXPECT_EQ(legs.size(), 2u);
  EXPECT_EQ(UnitPose::mesh("EM_T4_BASE", RigKind::LEGS, 0.3, legs), nullptr);
  // A winged rig on a unit without joints draws flat.
  std::map<int, Mesh> none;
  EXPECT_EQ(UnitPose::mesh("SA_T7_BASE", RigKind::WINGS, 1.0, none), nullptr);
}

}  // namespace
}  // namespace qdr
