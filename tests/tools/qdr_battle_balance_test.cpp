// qdr battle balance: equal-value armies, one line per ordered pairing, rates for every faction.

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include "run_command.h"

namespace {
std::string run(const std::string& cmd, int& status) { return qdr_test::run_command(cmd, status); }

// Returns the text between `key=` and the next space, or an empty string if the key is absent. The
// key must open the line or follow a space, so `value` is not found inside `army_value=`.
std::string field(const std::string& line, const std::string& key) {
  size_t at = line.rfind(key + "=", 0) == 0 ? 0 : line.find(" " + key + "=");
  if (at == std::string::npos) return {};
  // For "pairing attacker_wins=1 draws=0" and `draws`, the space is at 23, so start is 24 + 5 + 1
  // = 30, the digit. With no later space, `substr` clamps the huge length to the end of the line.
  size_t start = (at == 0 && line.rfind(key + "=", 0) == 0 ? 0 : at + 1) + key.size() + 1;
  return line.substr(start, line.find(' ', start) - start);
}
}  // namespace

TEST(QdrBattleBalance, EqualArmiesEveryPairingAndStableOutput) {
  const std::string cmd = std::string(QDR_BINARY) + " battle balance --battles 2 --data " + QDR_DATA_DIR;
  int status = -1;
  std::string out = run(cmd, status);
  ASSERT_TRUE(status == 0 || status == 1) << out;  // 1: outside the band, still a full report

  std::istringstream in(out);
  std::string line;
  std::vector<long> values;
  int pairings = 0, versus = 0, factions = 0, mirrors = 0;
  while (std::getline(in, line)) {
    if (line.rfind("army ", 0) == 0) {
      // A missing field comes back empty and makes `stol` throw, which fails the test.
      values.push_back(std::stol(field(line, "value")));
      EXPECT_EQ(std::count(line.begin(), line.end(), ':'), 7) << line;  // one stack per tier
    } else if (line.rfind("pairing ", 0) == 0) {
      ++pairings;
      // Wins and draws have to add up to the 2 given with `--battles`.
      EXPECT_EQ(std::stoi(field(line, "attacker_wins")) + std::stoi(field(line, "defender_wins")) +
                    std::stoi(field(line, "draws")),
                2)
          << line;
    } else if (line.rfind("versus ", 0) == 0) {
      ++versus;
    } else if (line.rfind("faction=", 0) == 0) {
      ++factions;
    } else if (line.rfind("mirror ", 0) == 0) {
      ++mirrors;
    }
  }
  // Must stop the test on a wrong count, because the iterators below are dereferenced.
  ASSERT_EQ(values.size(), 5u);
  auto [lo, hi] = std::minmax_element(values.begin(), values.end());
  EXPECT_LE(*hi - *lo, 100) << "armies of unequal value";
  // Five factions give 5 x 5 = 25 ordered pairings with mirrors, and 5 x 4 = 20 without.
  EXPECT_EQ(pairings, 25);
  EXPECT_EQ(versus, 20);
  EXPECT_EQ(factions, 5);
  EXPECT_EQ(mirrors, 5);
  // The printed verdict has to agree with the exit status.
  EXPECT_NE(out.find(status == 0 ? "\nbalance=in_band\n" : "\nbalance=out_of_band\n"), std::string::npos);

  int again = -1;
  EXPECT_EQ(run(cmd, again), out);  // same data, same seeds, same report
  EXPECT_EQ(run(std::string(QDR_BINARY) + " battle balance --battles 0 2>/dev/null", again), "");
  EXPECT_EQ(again, 2);
}
