/*
 * Runs the map commands of the qdr binary and checks their exit status and printed text. Fixed
 * seeds let the tests compare a summary word for word and compare two runs with each other,
 * including the JSON files they write. Sweep and bench are checked more loosely, by the stable
 * part of their output. GEN holds the options the gen tests share, and each test adds its own seed
 * and extras.
 */
#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include "run_command.h"

namespace {

using qdr_test::RunResult;

RunResult run(const std::string& args) { return qdr_test::run_command(std::string(QDR_BINARY) + " " + args); }

// Reads in binary mode so that the bytes are compared as written. A file that can't be opened
// gives an empty string.
std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Leaves out --seed, which makes GEN on its own a usage error, and ends in a space so that more
// options can follow.
const std::string GEN = "map gen --template STANDARD_RING --size STANDARD --factions FRONTIER_SCALE,OPEN_DIFFUSION "
                        "--difficulty NORMAL ";

}  // namespace

TEST(QdrMap, GenSummaryFormat) {
  auto r = run(GEN + "--seed 10");
  EXPECT_EQ(r.status, 0);
  // The fifteen type counts add up to the 47 objects of the first line. A change to the generator
  // that moves anything for this seed has to update this text.
  EXPECT_EQ(r.out,
            "seed=10 attempt_seed=7929 template=STANDARD_RING width=36 height=28 objects=47 castles=2 gates=2 "
            "audit=ok\n"
            "type=CASTLE count=4\ntype=SANCTUM count=1\ntype=OBELISK count=3\ntype=MINE count=8\ntype=VAULT count=2\n"
            "type=WILD_BARRACKS count=3\ntype=GATE_GUARD count=2\ntype=FERRY count=2\ntype=PORTAL count=2\n"
            "type=PICKUP_RES count=9\ntype=PICKUP_CHEST count=3\ntype=PICKUP_SHRINE count=2\n"
            "type=CHARGE_STATION count=2\ntype=WATCHTOWER count=2\ntype=COMPUTE_MILL count=2\n");
}

// Runs the same seed twice into two files. Both the printed map and the JSON must match, so the
// output can't depend on the file name or on the run.
TEST(QdrMap, GenIsReproducibleWithAsciiAndJson) {
  const std::string dir = testing::TempDir();
  auto a = run(GEN + "--seed 3 --ascii --json " + dir + "/qdr_map_a.json");
  auto b = run(GEN + "--seed 3 --ascii --json " + dir + "/qdr_map_b.json");
  ASSERT_EQ(a.status, 0);
  EXPECT_EQ(a.out, b.out);
  const std::string ja = slurp(dir + "/qdr_map_a.json");
  EXPECT_EQ(ja, slurp(dir + "/qdr_map_b.json"));
  EXPECT_NE(ja.find("\"requested_seed\": 3"), std::string::npos);
  // 16 summary lines, then 28 rows of 36 cells.
  size_t lines = 0, pos = 0, rows36 = 0;
  while ((pos = a.out.find('\n', pos)) != std::string::npos) {
    // Searches back from the character before this newline, so that it finds the end of the
    // previous line and not the newline itself. With none before it, the line starts at 0.
    size_t start = a.out.rfind('\n', pos - 1);
    start = start == std::string::npos ? 0 : start + 1;
    // lines counts the lines already passed, so 16 is the first map row after the header and its
    // fifteen type lines.
    if (lines >= 16 && pos - start == 36) ++rows36;
    ++lines;
    ++pos;
  }
  EXPECT_EQ(lines, 16u + 28u);
  EXPECT_EQ(rows36, 28u);
  EXPECT_NE(a.out.find('S'), std::string::npos);
  EXPECT_NE(a.out.find('0'), std::string::npos);
}

// Exit status 2 is the mark of a usage error. The error text is thrown away here, since the status
// is what counts.
TEST(QdrMap, BadArgumentsAreUsageErrors) {
  EXPECT_EQ(run(GEN + "2>/dev/null").status, 2);                                   // no seed
  EXPECT_EQ(run(GEN + "--seed x 2>/dev/null").status, 2);                          // bad seed
  EXPECT_EQ(run("map gen --seed 1 --template NOPE --size STANDARD --factions A,B --difficulty NORMAL 2>/dev/null").status, 2);
  EXPECT_EQ(run("map gen --seed 1 --template RICH_CORE --size HUGE --factions A,B --difficulty NORMAL 2>/dev/null").status, 2);
  EXPECT_EQ(run("map gen --seed 1 --template RICH_CORE --size LARGE --factions A --difficulty NORMAL 2>/dev/null").status, 2);
  EXPECT_EQ(run("map gen --seed 1 --template RICH_CORE --size LARGE --factions A,B --difficulty EASY 2>/dev/null").status, 2);
  EXPECT_EQ(run(GEN + "--seed 1 --guard-mult much 2>/dev/null").status, 2);
  EXPECT_EQ(run("map sweep --seeds 0 2>/dev/null").status, 2);
}

TEST(QdrMap, SweepAndBenchSmoke) {
  auto s = run("map sweep --seeds 1");
  EXPECT_EQ(s.status, 0);
  // The text stops at "max_attempts=" and is matched as a start, which leaves that number open.
  EXPECT_EQ(s.out.rfind("maps=48 failed=0 audit_failures=0 walkable_water=0 max_attempts=", 0), 0u) << s.out;
  auto b = run("map bench --seeds 1");
  EXPECT_EQ(b.status, 0);
  // The time itself differs from run to run, so the check ends just before it.
  EXPECT_NE(b.out.find("template=OUTER_FRONTIER size=EPIC players=5 seeds=1 median_ms="), std::string::npos);
}
