// The shipped data set passes `qdr data check`: sizes on one line, no problem lines.

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include "run_command.h"

namespace {
// Returns the output and hands the exit status back through the reference.
std::string run(const std::string& cmd, int& status) { return qdr_test::run_command(cmd, status); }
}  // namespace

TEST(QdrDataCheck, ShippedDataPasses) {
  int status = -1;
  std::string out = run(std::string(QDR_BINARY) + " data check --data " + QDR_DATA_DIR + " 2>&1", status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_NE(out.find("load_all=true\n"), std::string::npos);
  EXPECT_EQ(out.find("problem"), std::string::npos) << out;
  // stderr is merged into out, so a single newline means the sizes line and no warnings beside it.
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
}

// A name taken out of one language is reported on its own problem line, and the run fails.
TEST(QdrDataCheck, NameMissingFromOneLanguageIsAProblem) {
  namespace fs = std::filesystem;
  // The process id keeps test processes that run at the same time out of each other's copy. The
  // edits below go to this copy, so the shipped data stays as it is.
  const fs::path dir = fs::temp_directory_path() / ("qdr_names_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::copy(QDR_DATA_DIR, dir, fs::copy_options::recursive);
  const fs::path table_path = dir / "i18n" / "translations.json";
  std::ifstream in(table_path);
  nlohmann::ordered_json table = nlohmann::ordered_json::parse(in);
  in.close();
  // erase returns how many keys it removed. Anything but 1 means the name was not there to begin
  // with, and the run below would prove nothing.
  ASSERT_EQ(table["ko"].erase("VAULT_DATA_CACHE"), 1u);
  ASSERT_EQ(table["fr"].erase("SK_WISDOM_DESC"), 1u);
  // The unnamed stream is destroyed at the end of the statement, which flushes and closes the file
  // before the command reads it.
  std::ofstream(table_path) << table.dump();

  int status = -1;
  std::string out = run(std::string(QDR_BINARY) + " data check --data " + dir.string() + " 2>&1", status);
  // Removed before the checks, so a failed one does not leave the copy behind.
  fs::remove_all(dir);
  EXPECT_EQ(status, 1) << out;
  EXPECT_NE(out.find("\nproblem table=i18n id=VAULT_DATA_CACHE what=missing_name value=ko\n"), std::string::npos) << out;
  EXPECT_NE(out.find("\nproblem table=i18n id=SK_WISDOM_DESC what=missing_name value=fr\n"), std::string::npos) << out;
  // Three lines: the sizes and the two problems made above, with no further problem caused by
  // them.
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 3) << out;
}
