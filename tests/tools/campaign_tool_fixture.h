#pragma once
// Shared pieces of the campaign tool tests: the tool, the small data set, and a campaign written to a file.

#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "../sim/campaign/campaign_fixture.h"
#include "data/json_util.h"
#include "run_command.h"

namespace qdr::campaign_tool {

inline const std::string QDR = QDR_BINARY;
inline const std::string DATA = std::string(" --data ") + QDR_SOURCE_DIR + "/tests/fixtures/campaign/data";

using qdr_test::RunResult;

inline RunResult run(const std::string& cmd) { return qdr_test::run_command(cmd); }

inline std::string write_state(const WorldTurnSim& sim, const std::string& name) {
  const std::string path = ::testing::TempDir() + name;
  FILE* f = std::fopen(path.c_str(), "w");
  if (!f) return path;
  std::fputs(dump_json(sim.to_save_json()).c_str(), f);
  std::fclose(f);
  return path;
}

}  // namespace qdr::campaign_tool
