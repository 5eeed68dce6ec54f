#pragma once
// Shared pieces of the campaign tool tests: the tool, the small data set, and a campaign written to a file.

#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "../sim/campaign/campaign_fixture.h"
#include "data/json_util.h"

namespace qdr::campaign_tool {

inline const std::string QDR = QDR_BINARY;
inline const std::string DATA = std::string(" --data ") + QDR_SOURCE_DIR + "/tests/fixtures/campaign/data";

inline std::string write_state(const WorldTurnSim& sim, const std::string& name) {
  const std::string path = ::testing::TempDir() + name;
  FILE* f = std::fopen(path.c_str(), "w");
  if (!f) return path;
  std::fputs(dump_json(sim.to_save_json()).c_str(), f);
  std::fclose(f);
  return path;
}

}  // namespace qdr::campaign_tool
