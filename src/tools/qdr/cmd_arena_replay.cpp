// qdr arena replay: an online room's log (a polled RoomState or a stored room) built and replayed with
// the client's own checks, so a desync report can be reproduced from the room alone.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "data/data_loader.h"
#include "data/json_util.h"
#include "sim/arena/arena_room_protocol.h"
#include "sim/battle/hex_combat_sim.h"
#include "tools/qdr/qdr_command.h"
#include "tools/qdr/qdr_load.h"

namespace {

using qdr::ArenaRoomProtocol;
using qdr::ojson;
namespace cli = qdr::cli;

// Rebuilds an arena battle from a JSON room record and prints its final digest, so the outcome can
// be compared with another replay of the same room. read_picks reads the choices out of
// deltaActions, setup_room_battle prepares the sim from those picks and the room ID, and
// _apply_online_actions plays the log on it. Unreadable picks or a failed action print a desync
// line with a seq and a reason, and the command exits as failed. With --bench, a replay that
// succeeded is repeated on fresh sims and timed.
const char* const REPLAY_USAGE = "usage: qdr arena replay [--bench] --room ID FILE [--data DIR]\n";
constexpr int BENCH_RUNS = 30;

// Rounds to a thousandth of a millisecond before formatting: 1.23456 becomes 1.235.
std::string ms_text(double ms) { return qdr::format_real(std::round(ms * 1000.0) / 1000.0); }

// Picks the nearest rank without interpolating, and takes v by value because it sorts. With 30
// samples, q 0.95 gives 0.95 * 29 + 0.5 = 28.05, so index 28, the second largest. An empty list
// gives 0.
double percentile(std::vector<double> v, double q) {
  if (v.empty()) return 0.0;
  std::sort(v.begin(), v.end());
  const size_t i = std::min(v.size() - 1, static_cast<size_t>(q * static_cast<double>(v.size() - 1) + 0.5));
  return v[i];
}

void print_times(const std::string& head, const std::vector<double>& v, const std::string& tail) {
  std::printf("%s median_ms=%s p95_ms=%s max_ms=%s%s\n", head.c_str(), ms_text(percentile(v, 0.5)).c_str(),
              ms_text(percentile(v, 0.95)).c_str(), ms_text(percentile(v, 1.0)).c_str(), tail.c_str());
}

double since_ms(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

int cmd_arena_replay(const std::vector<std::string>& argv) {
  cli::Args args(argv, {"bench"});
  const auto room = args.get("room");
  // The ID is more than a label: room_seed derives the battle seed from it, so the replay needs
  // the ID the room was played under.
  if (!args.ok() || !room || room->empty() || args.positionals().size() != 1) {
    std::fputs(REPLAY_USAGE, stderr);
    return cli::EXIT_USAGE;
  }
  ojson j;
  if (!cli::read_json_file(args.positionals()[0], j)) return cli::EXIT_FAILED;
  if (!j.is_object()) {
    std::fprintf(stderr, "%s: not a room record\n", args.positionals()[0].c_str());
    return cli::EXIT_FAILED;
  }
  qdr::DataLoader data(args.data_dir());
  if (!data.load_all()) {
    std::fprintf(stderr, "data set at %s not loadable\n", data.data_dir.c_str());
    return cli::EXIT_FAILED;
  }
  const qdr::RoomState state = qdr::RoomState::from_json(j);
  std::string why;
  const qdr::RoomPicks picks = ArenaRoomProtocol::read_picks(data, state.deltaActions, &why);
  if (!picks.readable) {
    // No command has run yet, so seq comes from the log length: 0 with fewer than two entries,
    // otherwise 1.
    std::printf("desync seq=%d reason=%s\n", state.deltaActions.size() < 2 ? 0 : 1, why.c_str());
    return cli::EXIT_FAILED;
  }
  qdr::HexCombatSim battle;
  ArenaRoomProtocol::setup_room_battle(battle, data, picks, *room);
  // Commands begin at index 2, behind the two leading entries; the bench loop and the command
  // count below use the same start.
  int64_t last = 2;
  const qdr::OnlineApplyResult res = ArenaRoomProtocol::_apply_online_actions(battle, state.deltaActions, picks.actors, last);
  if (res.failed) {
    std::printf("desync seq=%lld reason=%s\n", static_cast<long long>(res.failed_seq), res.reason.c_str());
    return cli::EXIT_FAILED;
  }
  const int64_t commands = std::max<int64_t>(0, static_cast<int64_t>(state.deltaActions.size()) - 2);
  std::printf("room=%s seed=%lld actions=%zu applied=%d winner=%d finished=%s rounds=%lld digest=%s\n", room->c_str(),
              static_cast<long long>(ArenaRoomProtocol::room_seed(*room)), state.deltaActions.size(), res.applied,
              battle.winner_side, battle.finished ? "true" : "false", static_cast<long long>(battle.round_num),
              battle.arena_state_digest().c_str());
  if (!args.has("bench")) return cli::EXIT_OK;

  // One received command at a time (checks and digest), and the whole rebuild a resync makes.
  std::vector<double> per_command, resync;
  for (int run = 0; run < BENCH_RUNS; ++run) {
    const auto t0 = std::chrono::steady_clock::now();
    qdr::HexCombatSim b;
    ArenaRoomProtocol::setup_room_battle(b, data, picks, *room);
    int64_t seq = 2;
    // Run 0 feeds the commands singly to time each one; the other runs pass the whole log in one
    // call. Results are not checked here because the same log has just replayed without failure.
    if (run == 0) {
      for (size_t i = 2; i < state.deltaActions.size(); ++i) {
        const auto c0 = std::chrono::steady_clock::now();
        ArenaRoomProtocol::_apply_online_actions(b, {state.deltaActions[i]}, picks.actors, seq);
        per_command.push_back(since_ms(c0));
      }
    } else {
      ArenaRoomProtocol::_apply_online_actions(b, state.deltaActions, picks.actors, seq);
    }
    resync.push_back(since_ms(t0));
  }
  // A log without commands leaves per_command empty, and its times print as 0.
  print_times("scenario=command", per_command, " commands=" + std::to_string(per_command.size()));
  print_times("scenario=resync", resync, " commands=" + std::to_string(commands));
  return cli::EXIT_OK;
}

}  // namespace

QDR_COMMAND("arena replay",
            "arena replay [--bench] --room ID FILE   an online room's log (RoomState or stored room) rebuilt and "
            "replayed with the client's checks",
            cmd_arena_replay);
