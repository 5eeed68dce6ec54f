// The ordered checkpoint writer: queued writes run one at a time in order, the
// last one queued is what the slot holds, and a failed write is reported.

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <QDir>
#include <gtest/gtest.h>

#include "data/error_log.h"
#include "platform/saves/checkpoint_writer.h"
#include "save_test_util.h"

namespace qdr {
namespace {

class CheckpointWriterTest : public test::SaveDirTest {
 protected:
  // Holds the worker until `release` is set, so what is queued behind it waits.
  void block_worker() {
    writer.enqueue([this] {
      release.get_future().wait();
      return true;
    });
  }
  static int64_t day_in(const std::string& slot) {
    return read_int(SaveService::_read_world_slot(slot), "game_day", -1);
  }
  CheckpointWriter writer;
  std::promise<void> release;
};

TEST_F(CheckpointWriterTest, QueuedWritesLandInOrderAndTheLastWins) {
  block_worker();
  std::mutex m;
  std::vector<std::string> done;
  for (int64_t day : {3, 4, 5}) {
    WorldCheckpoint cp = SaveService::make_autosave(test::fixture_sim(day, "0123456789abcdef0123456789abcdef"));
    writer.enqueue([cp] { return SaveService::write_checkpoint(cp); },
                   [&, day](bool ok) {
                     std::lock_guard lock(m);
                     done.push_back(std::to_string(day) + (ok ? "+" : "-"));
                   });
  }
  // Nothing is written while the earlier job runs.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(day_in("auto_0"), -1);
  release.set_value();
  writer.wait_idle();
  EXPECT_EQ(done, (std::vector<std::string>{"3+", "4+", "5+"}));
  EXPECT_EQ(day_in("auto_0"), 5);
  // Each new day moved the one before it down, in order.
  EXPECT_EQ(day_in("auto_1"), 4);
  EXPECT_EQ(day_in("auto_2"), 3);
  EXPECT_EQ(writer.queued_count(), 4u);
}

TEST_F(CheckpointWriterTest, FailedWriteIsReportedAndKeepsTheLastGoodSave) {
  ErrorLogCapture quiet;
  ASSERT_TRUE(SaveService::save_prebattle(test::fixture_sim(2, "0123456789abcdef0123456789abcdef")));
  // A directory where the temporary file goes: the write cannot start.
  const SlotPaths p = SaveService::slot_paths("battle_0");
  ASSERT_TRUE(QDir().mkpath(QString::fromStdString(p.tmp)));
  const WorldCheckpoint cp = SaveService::make_prebattle(test::fixture_sim(3, "0123456789abcdef0123456789abcdef"));
  EXPECT_FALSE(writer.run_now([cp] { return SaveService::write_checkpoint(cp); }));
  EXPECT_EQ(day_in("battle_0"), 2);
  // The writer goes on after a failure.
  EXPECT_TRUE(writer.run_now([] { return true; }));
}

TEST_F(CheckpointWriterTest, DestructionWaitsForQueuedWrites) {
  std::atomic<int> ran{0};
  {
    CheckpointWriter local;
    local.enqueue([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
      return ++ran > 0;
    });
    local.enqueue([&] { return ++ran > 0; });
  }
  EXPECT_EQ(ran.load(), 2);
}

}  // namespace
}  // namespace qdr
