// qdr-ui-bench services: the campaign services' costs inside the frames that run them.
//   capture  one diagnostics capture of an EPIC campaign into a full report (the autosave's frame)
//   thumb    the thumbnail of the largest shipped curated map at 6 pixels a cell
//   pack     parsing and checking the shipped curated map pack

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include <QTemporaryDir>

#include "data/data_loader.h"
#include "data/digest.h"
#include "platform/campaign_diagnostics.h"
#include "platform/curated_map_service.h"
#include "platform/file_ops.h"
#include "platform/saves/save_service.h"
#include "platform/user_paths.h"
#include "sim/campaign/world_turn_sim.h"
#include "sim/world/world_map_gen.h"
#include "tools/ui_bench/ui_bench.h"

namespace qdr::uibench {
namespace {

// Up to three measurements run in turn on a steady clock, with no root screen. Each prints the
// size of what it worked on beside its timings and returns 0 or 1. The codes are or-ed together,
// so a failed measurement still lets the next one run and shows in the exit code. The map
// service's data folder is set before any of them, because the thumbnail and pack runs read from
// it.
double ms_since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// A few played days, so the armies, towns and pools look like a campaign under way.
void play_days(WorldTurnSim& sim, int days) {
  // The count limits passes, not days played: a pass that finds a pending settlement completes it
  // and plays no turn. Ten passes with one settlement among them play at most nine days. The loop
  // also ends once the campaign has a result.
  for (int d = 0; d < days && sim.campaign_result == "ONGOING"; ++d) {
    if (sim.pending_day_settlement) {
      if (sim.complete_pending_day_settlement() >= 0) break;
      continue;
    }
    sim.begin_day_turn();
    // At most 16 AI steps are taken in a day. The day is finalized after that even if no step
    // reported done.
    for (int i = 0; i < 16; ++i) {
      if (sim.step_next_ai_turn().done) break;
    }
    sim.finalize_day_turn();
  }
}

// Measures a capture on a history that is already full, the state of a long campaign. Setting up,
// playing and filling the history all stay outside the clock.
int bench_capture(const DataLoader& loader, int runs) {
  WorldTurnSim sim;
  std::vector<std::string> factions(WorldMapGen::FACTION_ORDER.begin(), WorldMapGen::FACTION_ORDER.end());
  if (!sim.setup_world(loader, factions, true, false, true, 2026, "CONQUEST", "NORMAL", "STANDARD_RING", "EPIC")) {
    std::fprintf(stderr, "EPIC campaign set-up failed\n");
    return 1;
  }
  play_days(sim, 10);
  // The order matters: locals are destroyed in reverse, so the path override ends before the paths
  // object it was given and the folder on disk go away.
  QTemporaryDir dir;
  FixedUserPaths paths(dir.path().toStdString());
  ScopedSeam<UserPaths> use(paths);
  if (!CampaignDiagnostics::set_enabled(true)) {
    std::fprintf(stderr, "cannot switch diagnostics on in %s\n", dir.path().toStdString().c_str());
    return 1;
  }
  // A full report first: 120 snapshots of different days.
  const int64_t day0 = sim.game_day;
  // Only the day number changes between these captures. They use day0 to day0 + MAX_SNAPSHOTS - 1,
  // and the timed runs go on from the next day, so no day is captured twice.
  for (int i = 0; i < CampaignDiagnostics::MAX_SNAPSHOTS; ++i) {
    sim.game_day = day0 + i;
    SaveService::capture_campaign_diagnostics(sim, "progress");
  }
  std::vector<double> ms;
  for (int i = 0; i < runs; ++i) {
    sim.game_day = day0 + CampaignDiagnostics::MAX_SNAPSHOTS + i;
    const auto t0 = std::chrono::steady_clock::now();
    SaveService::capture_campaign_diagnostics(sim, "progress");
    ms.push_back(ms_since(t0));
  }
  std::string report;
  // The report's file name is the SHA-256 of the campaign's group key, so it is worked out again
  // from a save payload of the same world in order to find the file.
  std::string name = sha256_hex(SaveService::_campaign_group_key(SaveService::_build_world_payload(sim.to_save_json())));
  FileOps::current().read_file(join_path(paths.data_dir(), std::string(CampaignDiagnostics::HISTORY_DIR) + "/" + name +
                                                               ".json"),
                               report, CampaignDiagnostics::MAX_REPORT_BYTES);
  std::printf("report_bytes=%zu players=%zu\n", report.size(), sim.players.size());
  print_scenario("capture", ms);
  CampaignDiagnostics::set_enabled(false);
  // An empty report returns 1 even though timings were printed, since they would then describe
  // captures that left nothing to read.
  return report.empty() ? 1 : 0;
}

// Times the thumbnail of one map, chosen by width times height, and gives up with 1 if a build
// returns no image.
int bench_thumb(int runs) {
  CuratedMapService::_reset();
  ojson largest;
  // Starting at -1 lets a map with no stated size, which counts as 0 cells, still be chosen. On a
  // tie the first map stays, because the test below is strict.
  int64_t cells = -1;
  for (const ojson& m : CuratedMapService::get_maps()) {
    const int64_t n = read_int(m, "width", 0) * read_int(m, "height", 0);
    if (n > cells) {
      cells = n;
      largest = m;
    }
  }
  if (largest.empty()) {
    std::fprintf(stderr, "no curated map\n");
    return 1;
  }
  std::vector<double> ms;
  for (int i = 0; i < runs; ++i) {
    // Emptied before each sample so that the image is built again and not taken from the run
    // before.
    CuratedMapService::_thumb_cache.clear();
    const auto t0 = std::chrono::steady_clock::now();
    auto img = CuratedMapService::build_thumbnail(largest, 6);
    ms.push_back(ms_since(t0));
    if (!img) return 1;
  }
  std::printf("map=%s cells=%lld\n", read_str(largest, "id").c_str(), static_cast<long long>(cells));
  print_scenario("thumb", ms);
  return 0;
}

// The file is read once before the loop, so the samples hold parsing and checking but no disk
// time. Each run starts from the same text.
int bench_pack(int runs) {
  std::string text;
  if (!FileOps::current().read_file(CuratedMapService::_builtin_path(), text, CuratedMapService::MAX_PACK_BYTES)) {
    std::fprintf(stderr, "cannot read %s\n", CuratedMapService::_builtin_path().c_str());
    return 1;
  }
  std::vector<double> ms;
  size_t maps = 0;
  for (int i = 0; i < runs; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    CuratedPack pack = CuratedMapService::_parse_and_validate_pack(text);
    ms.push_back(ms_since(t0));
    maps = pack.maps.size();
  }
  std::printf("pack_bytes=%zu maps=%zu\n", text.size(), maps);
  print_scenario("pack", ms);
  // The count comes from the last parse. A pack that yields no maps is a failure, whatever its
  // timings.
  return maps > 0 ? 0 : 1;
}

int bench_services(const std::vector<std::string>& args) {
  const int runs = std::max(1, int_arg(args, "--runs", 30));
  const std::string only = str_arg(args, "--scenario", "");
  const std::string data = str_arg(args, "--data", DataLoader::DATA_DIR);
  CuratedMapService::data_dir = data;
  int rc = 0;
  if (only.empty() || only == "capture") {
    DataLoader loader(data);
    if (!loader.load_all()) {
      std::fprintf(stderr, "cannot load the game data from %s\n", data.c_str());
      // Returns at once and does not join the or-ed code, so the other two scenarios are skipped
      // when the game data cannot be loaded.
      return 1;
    }
    rc |= bench_capture(loader, runs);
  }
  if (only.empty() || only == "thumb") rc |= bench_thumb(runs);
  if (only.empty() || only == "pack") rc |= bench_pack(runs);
  return rc;
}

}  // namespace

QDR_UI_BENCH("services", "[--runs N] [--scenario capture|thumb|pack] [--data DIR]", bench_services);

}  // namespace qdr::uibench
