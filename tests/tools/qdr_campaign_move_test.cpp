/*
 * Checks `qdr campaign route`, which only reports a path, against `qdr campaign walk`, which moves
 * the hero and can write the new state. The route's cost and remaining movement are compared as
 * exact text, then the walked state is loaded again to see that the same movement is left. The
 * last test covers ids and cells that parse but do not exist, which give an empty result with
 * status 0.
 */
#include <string>

#include <gtest/gtest.h>

#include "campaign_tool_fixture.h"
#include "data/json_util.h"

namespace qdr {
namespace {

using campaign_tool::DATA;
using campaign_tool::QDR;
using campaign_tool::RunResult;
using campaign_tool::run;
using campaign_tool::write_state;

TEST(QdrCampaignMove, RouteAndWalkToAChest) {
  WorldTurnSim sim;
  ASSERT_TRUE(test::setup_small(sim, test::factions(2)));
  const std::string state = write_state(sim, "qdr_move_state.json");
  const std::string route = QDR + " campaign route --state " + state + " --player 0 --to 5,5" + DATA;
  RunResult r = run(route);
  ASSERT_EQ(r.status, 0) << r.out;
  // The hero starts on 2,2, which the path leaves out. Three diagonal steps cost 4.2, so 1.4 each,
  // and 4.2 + 9.8 shows he began with 14 points.
  EXPECT_EQ(r.out, "reachable=true\ncost=4.2\nmp_left=9.8\nlink=\npath=3,3 4,4 5,5\n");
  EXPECT_EQ(run(route).out, r.out);

  const std::string out = ::testing::TempDir() + "qdr_move_after.json";
  // Removes a file left by an earlier run, so the reload below can only read what this walk wrote.
  std::remove(out.c_str());
  r = run(QDR + " campaign walk --state " + state + " --player 0 --to 5,5 --out " + out + DATA);
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out,
            "moved=3\nstopped_at=5,5\nencounter_key=\nencounter_hero_pid=-1\nencounter_sanctum_pid=-1\n"
            "captured_mine=\nopened_town=false\nchest_key=5,5\npickup_msg=\nzoc_intercept=false\n");
  // The written state carries the walk and walks on from there.
  r = run(QDR + " campaign route --state " + out + " --player 0 --to 5,5" + DATA);
  // The hero already stands on the target, so the path is empty and the cost 0, while the 9.8 left
  // equals what the route promised.
  EXPECT_EQ(r.out, "reachable=true\ncost=0\nmp_left=9.8\nlink=\npath=\n");

  // A foreign town ends the walk in front of it; the walk is reproducible.
  const std::string walk = QDR + " campaign walk --state " + state + " --player 0 --to 10,5" + DATA;
  r = run(walk);
  ASSERT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("encounter_key=10,5\n"), std::string::npos) << r.out;
  // Without `--out` both walks start from the same saved state, so they must print the same.
  EXPECT_EQ(run(walk).out, r.out);
}

TEST(QdrCampaignMove, BadArgumentsAndInvalidIds) {
  WorldTurnSim sim;
  ASSERT_TRUE(test::setup_small(sim, test::factions(2)));
  const std::string state = write_state(sim, "qdr_move_state2.json");
  EXPECT_EQ(run(QDR + " campaign route --state " + state + " --player 0 2>/dev/null").status, 2);
  EXPECT_EQ(run(QDR + " campaign route --state " + state + " --player x --to 1,1 2>/dev/null").status, 2);
  EXPECT_EQ(run(QDR + " campaign walk --state " + state + " --player 0 --to 1x1 2>/dev/null").status, 2);
  EXPECT_EQ(run(QDR + " campaign walk --state /nonexistent --player 0 --to 1,1 2>/dev/null").status, 1);
  // Invalid ids and off-map cells: an empty result, nothing written changes.
  RunResult r = run(QDR + " campaign route --state " + state + " --player 7 --to 1,1" + DATA);
  EXPECT_EQ(r.status, 0);
  // An unreachable target still prints every line; `reachable` is the field that tells, and the
  // cost is then 999999.
  EXPECT_EQ(r.out, "reachable=false\ncost=999999\nmp_left=0\nlink=\npath=\n");
  r = run(QDR + " campaign walk --state " + state + " --player 0 --to -5,99" + DATA);
  EXPECT_EQ(r.status, 0);
  // A walk that cannot start reports the hero's own cell as the place where it stopped.
  EXPECT_NE(r.out.find("moved=0\nstopped_at=2,2\n"), std::string::npos) << r.out;
}

}  // namespace
}  // namespace qdr
