// The shipped data set passes `qdr data check`: sizes on one line, no problem lines.

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include "run_command.h"

namespace {
std::string run(const std::string& cmd, int& status) { return qdr_test::run_command(cmd, status); }
}  // namespace

TEST(QdrDataCheck, ShippedDataPasses) {
  int status = -1;
  std::string out = run(std::string(QDR_BINARY) + " data check --data " + QDR_DATA_DIR + " 2>&1", status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_NE(out.find("load_all=true\n"), std::string::npos);
  EXPECT_EQ(out.find("problem"), std::string::npos) << out;
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
}
