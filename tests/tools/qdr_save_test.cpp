/*
 * Drives the save commands of the qdr binary on a small campaign file and on slots in a temporary
 * user folder. The tests write saves, then read them back through decode or through the slot
 * listing, so writing and reading check each other. Damaged files, the moving down of autosaves
 * and writers killed midway are covered as well. The QdrSave fixture gives each test an empty
 * folder and removes it afterwards.
 */
#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "run_command.h"
#include <signal.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include "data/json_util.h"
#include "sim/rng.h"

namespace {

namespace fs = std::filesystem;

using qdr_test::RunResult;

// Takes a whole shell command, binary included, so callers start it with qdr().
RunResult run(const std::string& cmd) { return qdr_test::run_command(cmd); }

// Shares its name with the namespace qdr. A name in front of :: is not looked up as a function, so
// qdr::parse_json and qdr() can stand side by side.
std::string qdr() { return std::string(QDR_BINARY); }
std::string fixture() { return std::string(QDR_SOURCE_DIR) + "/tests/fixtures/saves/campaign_small.json"; }

class QdrSave : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process id and test name together keep tests apart, even when several processes run them at
    // once.
    _dir = fs::temp_directory_path() / ("qdr_save_test_" + std::to_string(getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A folder left by an earlier process with the same id would bring old slots into the test.
    fs::remove_all(_dir);
    fs::create_directories(_dir);
  }
  void TearDown() override { fs::remove_all(_dir); }
  std::string dir() const { return _dir.string(); }
  fs::path _dir;
};

// Drops the ok flag. Callers rely on their checks of the parsed fields to catch text that did not
// parse.
qdr::ojson parse(const std::string& text) {
  bool ok = false;
  return qdr::parse_json(text, ok);
}

// Encodes the fixture, decodes the result and looks for known fields in it, then feeds decode
// files it must refuse.
TEST_F(QdrSave, EncodeDecodeRoundTrip) {
  std::string file = dir() + "/s.json";
  auto enc = run(qdr() + " save encode " + fixture() + " " + file);
  ASSERT_EQ(enc.status, 0) << enc.out;
  EXPECT_EQ(enc.out.rfind("bytes=", 0), 0u);
  auto dec = run(qdr() + " save decode " + file);
  ASSERT_EQ(dec.status, 0);
  qdr::ojson payload = parse(dec.out);
  EXPECT_EQ(payload["schema_version"], 2);
  EXPECT_EQ(payload["campaign_id"], "0123456789abcdef0123456789abcdef");
  EXPECT_EQ(payload["map_tiles"].size(), 12u);

  // Starts like a save but has no valid content after the prefix, so the prefix alone must not be
  // enough.
  std::ofstream(dir() + "/junk.json") << "QDRS1:not a save";
  auto bad = run(qdr() + " save decode " + dir() + "/junk.json 2>/dev/null");
  EXPECT_EQ(bad.status, 1);
  EXPECT_EQ(bad.out, "unreadable\n");
  EXPECT_EQ(run(qdr() + " save decode " + dir() + "/missing.json 2>/dev/null").out, "unreadable\n");
  // No file name is a usage error with status 2, while a file that can't be read gives 1.
  EXPECT_EQ(run(qdr() + " save decode 2>/dev/null").status, 2);
}

TEST_F(QdrSave, SlotsAndWrite) {
  auto w = run(qdr() + " save write --user-dir " + dir() + " --slot manual_2 " + fixture() + " --repeat 3");
  ASSERT_EQ(w.status, 0);
  EXPECT_EQ(w.out, "writes=3 failed=0\n");
  auto s = run(qdr() + " save slots --user-dir " + dir());
  ASSERT_EQ(s.status, 0);
  std::istringstream lines(s.out);
  std::string line;
  std::vector<std::string> all;
  while (std::getline(lines, line)) all.push_back(line);
  // Each slot has a line whether or not it is filled. The other tests rely on this order: battle_0
  // is 0, auto_0 is 1, manual_1 is 6 and manual_2 is 7.
  ASSERT_EQ(all.size(), 11u);
  EXPECT_EQ(all[0], "slot_id=battle_0 exists=false corrupted=false day=0 campaign_group= stat_sig=0:0|0:0");
  EXPECT_EQ(all[7].rfind("slot_id=manual_2 exists=true corrupted=false day=3 campaign_group=0123456789abcdef0123456789abcdef stat_sig=", 0),
            0u)
      << all[7];
  // The values of stat_sig are left open, and just the bar between its two halves is checked.
  EXPECT_NE(all[7].find("|"), std::string::npos);
  EXPECT_EQ(run(qdr() + " save write --user-dir " + dir() + " " + fixture() + " 2>/dev/null").status, 2);
}

// Lists the slots again on each call, so it shows the folder as it is at that moment.
std::vector<std::string> slot_lines(const std::string& dir) {
  std::istringstream in(run(qdr() + " save slots --user-dir " + dir + " 2>/dev/null").out);
  std::vector<std::string> out;
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

TEST_F(QdrSave, SlotsShowDamagedSlotsAsCorrupted) {
  ASSERT_EQ(run(qdr() + " save write --user-dir " + dir() + " --slot manual_1 " + fixture()).status, 0);
  // Replaces a good save behind the program's back. Unlike the kill test below, this one does not
  // delete the index cache, so the listing has to notice the change with the cache left alone.
  std::ofstream(dir() + "/quendrel_manual_1.json", std::ios::binary | std::ios::trunc) << "QDRS1:damaged";
  auto lines = slot_lines(dir());
  ASSERT_EQ(lines.size(), 11u);
  // A damaged slot is shown as not existing but corrupted, which tells it apart from an empty one
  // such as manual_2 below.
  EXPECT_EQ(lines[6].rfind("slot_id=manual_1 exists=false corrupted=true day=0 campaign_group= stat_sig=", 0), 0u)
      << lines[6];
  EXPECT_EQ(lines[7].rfind("slot_id=manual_2 exists=false corrupted=false ", 0), 0u) << lines[7];
}

// auto_0 is written as the game's autosave: a new day first moves the older autosaves down.
TEST_F(QdrSave, WriteAuto0RotatesTheAutosaves) {
  // Writes a copy of the fixture with another game_day into the test folder and returns its path.
  // The day is what decides whether auto_0 rotates.
  auto day = [&](int d) {
    std::ifstream in(fixture());
    std::stringstream ss;
    ss << in.rdbuf();
    qdr::ojson c = parse(ss.str());
    c["game_day"] = d;
    const std::string path = dir() + "/day" + std::to_string(d) + ".json";
    std::ofstream(path) << qdr::dump_json(c);
    return path;
  };
  const std::string write = qdr() + " save write --user-dir " + dir() + " --slot auto_0 ";
  ASSERT_EQ(run(write + day(3)).status, 0);
  ASSERT_EQ(run(write + day(3) + " --repeat 2").out, "writes=2 failed=0\n");  // same day: no rotation
  // Three writes of day 3 so far, and auto_1 is still empty.
  EXPECT_EQ(slot_lines(dir())[2].rfind("slot_id=auto_1 exists=false ", 0), 0u);
  ASSERT_EQ(run(write + day(4)).status, 0);
  ASSERT_EQ(run(write + day(5)).status, 0);
  // Day 4 moved day 3 to auto_1. Day 5 then moved day 3 on to auto_2 and day 4 to auto_1, which
  // leaves auto_3 empty after two rotations.
  auto lines = slot_lines(dir());
  EXPECT_EQ(lines[1].rfind("slot_id=auto_0 exists=true corrupted=false day=5 ", 0), 0u) << lines[1];
  EXPECT_EQ(lines[2].rfind("slot_id=auto_1 exists=true corrupted=false day=4 ", 0), 0u) << lines[2];
  EXPECT_EQ(lines[3].rfind("slot_id=auto_2 exists=true corrupted=false day=3 ", 0), 0u) << lines[3];
  EXPECT_EQ(lines[4].rfind("slot_id=auto_3 exists=false ", 0), 0u) << lines[4];
  // Other slots are written alone, as the game writes them.
  ASSERT_EQ(run(qdr() + " save write --user-dir " + dir() + " --slot manual_1 " + day(6)).status, 0);
  // Day 6 went to manual_1. Had it rotated the autosaves, auto_1 would now hold day 5.
  EXPECT_EQ(slot_lines(dir())[2].rfind("slot_id=auto_1 exists=true corrupted=false day=4 ", 0), 0u);
  EXPECT_NE(run(qdr() + " help").out.find("auto_0 as an autosave"), std::string::npos);
}

// Killed at random moments while writing one slot over and over, the slot
// always still holds a whole save.
TEST_F(QdrSave, KilledWritesLeaveALoadableSlot) {
  // Puts a whole save in place first. Without it, a kill during the first write could rightly
  // leave an empty slot.
  ASSERT_EQ(run(qdr() + " save write --user-dir " + dir() + " --slot auto_0 " + fixture()).status, 0);
  // The fixed seed repeats the same delays in each run, though where a kill lands still depends on
  // the machine.
  qdr::Rng rng(20261231);
  int kills = 0;
  for (int round = 0; round < 40; ++round) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      int null_fd = open("/dev/null", O_WRONLY);
      // Keeps the child's output out of the test's own.
      dup2(null_fd, 1);
      std::string bin = qdr();
      std::string d = dir();
      std::string f = fixture();
      // The large repeat count is there to keep the child writing until the kill comes.
      execl(bin.c_str(), bin.c_str(), "save", "write", "--user-dir", d.c_str(), "--slot", "auto_0", f.c_str(),
            "--repeat", "1000000", static_cast<char*>(nullptr));
      // Reached if execl fails. _exit ends the child without running the exit handlers or flushing
      // the buffers it inherited from the test process.
      _exit(127);
    }
    // Waits about 2 to 42 ms, so kills can fall in the start-up as well as in the middle of a
    // write.
    std::this_thread::sleep_for(std::chrono::microseconds(2000 + rng.randi_range(0, 40000)));
    if (kill(pid, SIGKILL) == 0) ++kills;
    int st = 0;
    // Waits until the child is really gone, so that nothing writes to the folder during the
    // listing, and leaves no zombie behind.
    waitpid(pid, &st, 0);
    // Without the index cache the listing decodes and validates the slot itself.
    fs::remove(_dir / "quendrel_save_index.json");
    fs::remove(_dir / "quendrel_save_index.bak");
    auto s = run(qdr() + " save slots --user-dir " + dir() + " 2>&1");
    ASSERT_NE(s.out.find("slot_id=auto_0 exists=true corrupted=false day=3 campaign_group=0123456789abcdef0123456789abcdef"),
              std::string::npos)
        << "round " << round << "\n" << s.out;
  }
  EXPECT_GT(kills, 30);
}

}  // namespace
