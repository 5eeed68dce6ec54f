// Every command that takes template, size, difficulty, mode or faction names reads them the
// same way: the canonical upper-case names in any case, anything else refused with a line
// naming the value and the allowed ones.

#include <string>

#include <gtest/gtest.h>

#include "run_command.h"

namespace {

using qdr_test::RunResult;

// args is pasted after the binary path as it stands, so callers can put shell quoting and
// redirections such as 2>&1 in the same string as the options.
RunResult run(const std::string& args) { return qdr_test::run_command(std::string(QDR_BINARY) + " " + args); }

// Cuts from "campaign_id=" up to the next space, because the id is random and two equal campaigns
// would otherwise differ. "campaign_id=ab12 day=1" becomes " day=1". Text with no id, or with no
// space after it, comes back unchanged, which lets map gen output pass through the same
// comparison.
std::string without_campaign_id(const std::string& out) {
  const size_t at = out.find("campaign_id=");
  const size_t end = out.find(' ', at);
  if (at == std::string::npos || end == std::string::npos) return out;
  return out.substr(0, at) + out.substr(end);
}

// One command under test, with the options that stay the same while template, size and difficulty
// change.
struct Command {
  const char* name;
  std::string fixed;  // every other option
};

// The order matters: the first test picks campaign new as COMMANDS[1].
const Command COMMANDS[] = {
    {"map gen", "--seed 4 --factions FRONTIER_SCALE,OPEN_DIFFUSION"},
    {"campaign new", "--seed 4 --faction OPEN_DIFFUSION --players 2 --mode CONQUEST"},
};

// The three values go in without quotes. A value that is empty or holds a space must bring its own
// shell quotes, or the shell would drop or split it before the program sees it.
std::string with(const Command& c, const std::string& tpl, const std::string& size, const std::string& diff) {
  return std::string(c.name) + " " + c.fixed + " --template " + tpl + " --size " + size + " --difficulty " + diff;
}

// Runs each command with the same seed and three spellings of the same names, then compares the
// outputs with the upper-case run as the reference.
TEST(QdrChoiceArgs, NamesInAnyCaseAreTheCanonicalOnes) {
  for (const Command& c : COMMANDS) {
    RunResult upper = run(with(c, "RICH_CORE", "LARGE", "HARD"));
    RunResult lower = run(with(c, "rich_core", "large", "hard"));
    RunResult mixed = run(with(c, "Rich_Core", "Large", "hArD"));
    // Stops the test here on failure, since the comparisons below mean nothing without a good
    // reference run.
    ASSERT_EQ(upper.status, 0) << c.name << "\n" << upper.out;
    EXPECT_EQ(lower.status, 0) << c.name;
    EXPECT_EQ(without_campaign_id(lower.out), without_campaign_id(upper.out)) << c.name;
    EXPECT_EQ(without_campaign_id(mixed.out), without_campaign_id(upper.out)) << c.name;
    // Equal outputs alone could hide one wrong template used for all three spellings, so the name
    // itself is looked for as well.
    EXPECT_NE(upper.out.find("template=RICH_CORE"), std::string::npos) << c.name;
  }
  // campaign new: the size used is the one asked for, never a silent STANDARD.
  EXPECT_NE(run(with(COMMANDS[1], "rich_core", "epic", "casual")).out.find(" size=EPIC template=RICH_CORE "),
            std::string::npos);
}

// Puts one bad value at a time beside good ones, so the error can come from that value alone. Near
// misses count as bad too: 'STANDARD ' with a trailing space is not trimmed into a valid name.
TEST(QdrChoiceArgs, AnythingElseIsAUsageErrorNamingTheValue) {
  struct Case {
    const char* tpl;
    const char* size;
    const char* diff;
    const char* line;  // after "qdr <command>: "
  } cases[] = {
      {"NOPE", "STANDARD", "NORMAL",
       "unknown --template 'NOPE' (allowed: STANDARD_RING, RICH_CORE, DUAL_CONTINENT, OUTER_FRONTIER)"},
      {"RICH_CORE", "huge", "NORMAL", "unknown --size 'huge' (allowed: STANDARD, LARGE, EPIC)"},
      {"RICH_CORE", "STANDARD", "easy", "unknown --difficulty 'easy' (allowed: CASUAL, NORMAL, HARD, SINGULARITY)"},
      {"RICH_CORE", "STANDARD ", "NORMAL", "unknown --size 'STANDARD ' (allowed: STANDARD, LARGE, EPIC)"},
      {"''", "STANDARD", "NORMAL",
       "unknown --template '' (allowed: STANDARD_RING, RICH_CORE, DUAL_CONTINENT, OUTER_FRONTIER)"},
  };
  for (const Command& c : COMMANDS) {
    for (const Case& k : cases) {
      // The size is quoted so that its trailing space reaches the program. The order of the
      // redirections matters: stderr is first pointed at the captured output and stdout is then
      // thrown away, so r.out holds the error text alone.
      RunResult r = run(with(c, k.tpl, std::string("'") + k.size + "'", k.diff) + " 2>&1 >/dev/null");
      EXPECT_EQ(r.status, 2) << c.name << " " << k.line;
      // Compares the whole text, so a usage text printed after the error line would fail here.
      EXPECT_EQ(r.out, std::string("qdr ") + c.name + ": " + k.line + "\n") << c.name;
    }
    // A missing option is still the usage text.
    RunResult missing = run(std::string(c.name) + " " + c.fixed + " --template RICH_CORE --size LARGE 2>&1");
    // --difficulty is the option left out. The rfind with position 0 below is a starts-with test.
    EXPECT_EQ(missing.status, 2) << c.name;
    EXPECT_EQ(missing.out.rfind("usage: qdr ", 0), 0u) << missing.out;
  }
}

// Leaves out size, template, difficulty and mode, which each run adds through auto_with.
const char* const AUTO = "campaign auto --seed 3 --players 2 --days 1";

std::string auto_with(const std::string& rest) { return std::string(AUTO) + " " + rest; }

TEST(QdrChoiceArgs, CampaignAutoPlaysWhatItIsAskedOrRefuses) {
  // Any case is the canonical name: the same days are played.
  RunResult upper = run(auto_with("--size STANDARD --template RICH_CORE --difficulty CASUAL --mode CONQUEST"));
  RunResult lower = run(auto_with("--size standard --template rich_core --difficulty casual --mode conquest"));
  ASSERT_EQ(upper.status, 0) << upper.out;
  EXPECT_EQ(lower.status, 0);
  // No id is cut here: the two outputs must agree byte for byte.
  EXPECT_EQ(lower.out, upper.out);
  // The difficulty asked for is played, not a silent NORMAL.
  RunResult normal = run(auto_with("--size STANDARD --template RICH_CORE --difficulty NORMAL --mode CONQUEST"));
  // Seed, size, template and mode are the same in both runs, so equal output would mean that the
  // difficulty had no effect.
  EXPECT_NE(normal.out, upper.out);
  // No --mode is the black box, as before.
  EXPECT_EQ(run(auto_with("--size STANDARD --template RICH_CORE --difficulty CASUAL")).out,
            run(auto_with("--size STANDARD --template RICH_CORE --difficulty CASUAL --mode BLACK_BOX")).out);

  struct Case {
    std::string args;
    std::string line;  // after "qdr campaign auto: "
  } cases[] = {
      {"--size STANDARD --template RICH_CORE --difficulty EASY --mode BLACK_BOX",
       "unknown --difficulty 'EASY' (allowed: CASUAL, NORMAL, HARD, SINGULARITY)"},
      {"--size HUGE --template RICH_CORE --difficulty HARD",
       "unknown --size 'HUGE' (allowed: STANDARD, LARGE, EPIC)"},
      {"--size STANDARD --template RING --difficulty HARD",
       "unknown --template 'RING' (allowed: STANDARD_RING, RICH_CORE, DUAL_CONTINENT, OUTER_FRONTIER)"},
      {"--size STANDARD --template RICH_CORE --difficulty HARD --mode war",
       "unknown --mode 'war' (allowed: CONQUEST, BLACK_BOX)"},
  };
  for (const Case& c : cases) {
    RunResult r = run(auto_with(c.args) + " 2>&1 >/dev/null");
    EXPECT_EQ(r.status, 2) << c.args;
    EXPECT_EQ(r.out, "qdr campaign auto: " + c.line + "\n") << c.args;
  }
  // A saved state holds its own campaign: set-up options beside it are refused, not ignored.
  RunResult with_state = run("campaign auto --state /nonexistent.json --days 2 --difficulty HARD 2>&1");
  // The state file does not exist, yet the expected message is about --difficulty: the clash of
  // options is reported, not the missing file.
  EXPECT_EQ(with_state.status, 2);
  EXPECT_EQ(with_state.out, "qdr campaign auto: --difficulty is not taken with --state (the saved campaign holds it)\n");
}

TEST(QdrChoiceArgs, FactionsAndModesAreNamesToo) {
  // Ends in "--factions " so that each run can append its list directly.
  const std::string gen = "map gen --seed 4 --template RICH_CORE --size STANDARD --difficulty NORMAL --factions ";
  RunResult upper = run(gen + "FRONTIER_SCALE,OPEN_DIFFUSION");
  ASSERT_EQ(upper.status, 0);
  EXPECT_EQ(run(gen + "frontier_scale,Open_Diffusion").out, upper.out);
  // The tail shared by the --factions and --faction errors. It holds the newline, so the
  // comparisons below cover the complete message.
  const std::string factions =
      " (allowed: FRONTIER_SCALE, OPEN_DIFFUSION, SOVEREIGN_INFRA, EMBODIED_WORLD, SAFETY_GOVERNANCE)\n";
  RunResult bad = run(gen + "FRONTIER_SCALE,ROGUE 2>&1 >/dev/null");
  EXPECT_EQ(bad.status, 2);
  // Just the bad entry of the list is named, not the whole "FRONTIER_SCALE,ROGUE".
  EXPECT_EQ(bad.out, "qdr map gen: unknown --factions 'ROGUE'" + factions);
  // An empty entry is still the usage text.
  RunResult empty = run(gen + "FRONTIER_SCALE, 2>&1");
  // The trailing comma leaves an empty second entry, which counts as bad usage and not as an
  // unknown name.
  EXPECT_EQ(empty.status, 2);
  EXPECT_EQ(empty.out.rfind("usage: qdr map gen", 0), 0u) << empty.out;

  // Leaves out --faction and --mode. Each run below gives one of them a bad value and the other a
  // good one, so the message can be about one option alone.
  const std::string fresh = "campaign new --seed 4 --players 2 --template RICH_CORE --size STANDARD --difficulty HARD ";
  RunResult faction = run(fresh + "--faction ROGUE --mode CONQUEST 2>&1 >/dev/null");
  EXPECT_EQ(faction.status, 2);
  EXPECT_EQ(faction.out, "qdr campaign new: unknown --faction 'ROGUE'" + factions);
  RunResult mode = run(fresh + "--faction OPEN_DIFFUSION --mode SIEGE 2>&1 >/dev/null");
  EXPECT_EQ(mode.status, 2);
  EXPECT_EQ(mode.out, "qdr campaign new: unknown --mode 'SIEGE' (allowed: CONQUEST, BLACK_BOX)\n");
}

}  // namespace
