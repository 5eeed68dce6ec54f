// `map gen` and `campaign new` read template, size and difficulty names the
// same way: the canonical upper-case names in any case, anything else refused
// with a line naming the value and the allowed ones.

#include <string>

#include <gtest/gtest.h>

#include "run_command.h"

namespace {

using qdr_test::RunResult;

RunResult run(const std::string& args) { return qdr_test::run_command(std::string(QDR_BINARY) + " " + args); }

std::string without_campaign_id(const std::string& out) {
  const size_t at = out.find("campaign_id=");
  const size_t end = out.find(' ', at);
  if (at == std::string::npos || end == std::string::npos) return out;
  return out.substr(0, at) + out.substr(end);
}

struct Command {
  const char* name;
  std::string fixed;  // every other option
};

const Command COMMANDS[] = {
    {"map gen", "--seed 4 --factions FRONTIER_SCALE,OPEN_DIFFUSION"},
    {"campaign new", "--seed 4 --faction OPEN_DIFFUSION --players 2 --mode CONQUEST"},
};

std::string with(const Command& c, const std::string& tpl, const std::string& size, const std::string& diff) {
  return std::string(c.name) + " " + c.fixed + " --template " + tpl + " --size " + size + " --difficulty " + diff;
}

TEST(QdrChoiceArgs, NamesInAnyCaseAreTheCanonicalOnes) {
  for (const Command& c : COMMANDS) {
    RunResult upper = run(with(c, "RICH_CORE", "LARGE", "HARD"));
    RunResult lower = run(with(c, "rich_core", "large", "hard"));
    RunResult mixed = run(with(c, "Rich_Core", "Large", "hArD"));
    ASSERT_EQ(upper.status, 0) << c.name << "\n" << upper.out;
    EXPECT_EQ(lower.status, 0) << c.name;
    EXPECT_EQ(without_campaign_id(lower.out), without_campaign_id(upper.out)) << c.name;
    EXPECT_EQ(without_campaign_id(mixed.out), without_campaign_id(upper.out)) << c.name;
    EXPECT_NE(upper.out.find("template=RICH_CORE"), std::string::npos) << c.name;
  }
  // campaign new: the size used is the one asked for, never a silent STANDARD.
  EXPECT_NE(run(with(COMMANDS[1], "rich_core", "epic", "casual")).out.find(" size=EPIC template=RICH_CORE "),
            std::string::npos);
}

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
      RunResult r = run(with(c, k.tpl, std::string("'") + k.size + "'", k.diff) + " 2>&1 >/dev/null");
      EXPECT_EQ(r.status, 2) << c.name << " " << k.line;
      EXPECT_EQ(r.out, std::string("qdr ") + c.name + ": " + k.line + "\n") << c.name;
    }
    // A missing option is still the usage text.
    RunResult missing = run(std::string(c.name) + " " + c.fixed + " --template RICH_CORE --size LARGE 2>&1");
    EXPECT_EQ(missing.status, 2) << c.name;
    EXPECT_EQ(missing.out.rfind("usage: qdr ", 0), 0u) << missing.out;
  }
}

}  // namespace
