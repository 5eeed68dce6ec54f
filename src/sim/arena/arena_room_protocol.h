#pragma once
// The rules half of an online arena room, shared by the game's room client and `qdr arena replay`:
// the backend's room records read tolerantly, the peer's pick checked and rebuilt from our own data,
// the sides taken from the pick actors, and every received battle command checked against our own
// copy of the battle (winner, next side, digest).

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "data/json_util.h"
#include "sim/army_stack.h"
#include "sim/battle/battle_records.h"

namespace qdr {

class DataLoader;
class HexCombatSim;
struct ArenaBattleSides;

// The rsp of matchmakeArena.
struct MatchmakeReply {
  std::string roomId;
  // "matched", "queued", "cancelled"; anything else is unknown.
  std::string queueStatus;
  static MatchmakeReply from_json(const ojson& rsp);
};

// One entry of a room's action log.
struct RoomActionRecord {
  int64_t actionSeq = 0;
  std::string actionType;
  int64_t actorUserId = 0;
  std::string payloadJson;
  std::string stateDigest;
  static RoomActionRecord from_json(const ojson& j);
  ojson to_json() const;
};

// The rsp of pollRoomState (a submitRoomAction reply carries latestSeq and turnDeadlineMs of it).
struct RoomState {
  std::string roomStatus;
  int64_t latestSeq = -1;
  int64_t activeUserId = 0;
  int64_t turnDeadlineMs = 0;
  std::vector<RoomActionRecord> deltaActions;
  std::string winnerResult;
  // Reads `deltaActions`, or a stored room's `actions`; at most MAX_ROOM_ACTIONS records.
  static RoomState from_json(const ojson& rsp);
};

// The payload of a "DRAFT_PICK".
struct DraftPickPayload {
  BattleHero hero = ojson::object();
  ojson army = ojson::array();
  ojson to_json() const { return ojson{{"hero", hero}, {"army", army}}; }
};

// The payload of a "COMBAT_ACTION".
struct CombatActionPayload {
  std::string command;
  ojson args = ojson::array();
  int nextSide = -1;
  // The battle's winner_side once it has ended, else -2.
  int winner = -2;
  ojson to_json() const { return ojson{{"command", command}, {"args", args}, {"nextSide", nextSide}, {"winner", winner}}; }
  // The payload of a command just applied to `battle`.
  static CombatActionPayload after_command(const HexCombatSim& battle, const std::string& command, const ojson& args);
};

// Both picks of a room, checked and rebuilt.
struct RoomPicks {
  bool readable = false;
  std::array<int64_t, 2> actors{0, 0};
  std::array<BattleHero, 2> heroes{ojson::object(), ojson::object()};
  std::array<ojson, 2> armies{ojson::array(), ojson::array()};
};

// The outcome of replaying received commands.
struct OnlineApplyResult {
  int applied = 0;
  bool failed = false;
  int64_t failed_seq = 0;
  std::string reason;
};

class ArenaRoomProtocol {
 public:
  static constexpr const char* DRAFT_PICK = "DRAFT_PICK";
  static constexpr const char* COMBAT_ACTION = "COMBAT_ACTION";
  static constexpr size_t MAX_PAYLOAD_BYTES = 64 * 1024;
  static constexpr size_t MAX_ROOM_ACTIONS = 20000;
  static constexpr size_t MAX_SUB_SKILLS = 32;
  static constexpr size_t MAX_SUB_SKILL_BYTES = 64;
  static constexpr int64_t MAX_PICK_LEVEL = 20;
  static constexpr int64_t MAX_PICK_STAT = 32;
  static constexpr size_t MAX_PICK_RELICS = 4;
  static constexpr size_t MAX_PICK_STACKS = 7;
  static constexpr int64_t MAX_PICK_COUNT = 1000;

  // A payload text parsed with bounded size and depth; nullopt when unreadable or not an object.
  static std::optional<ojson> parse_payload(const std::string& text);

  // The ten rules on the pick as sent (bounds inclusive, fractions allowed); `why` names the first
  // rule that failed.
  static bool _valid_online_pick(const DataLoader& data, const ojson& pick, std::string* why = nullptr);
  // A checked pick rebuilt on our own hero definition; numbers cut toward zero.
  static BattleHero _online_hero_build(const DataLoader& data, const ojson& pick);

  // Records 1 and 2 as the two picks; `why` says what made the room unreadable.
  static RoomPicks read_picks(const DataLoader& data, const std::vector<RoomActionRecord>& log,
                              std::string* why = nullptr);
  // 0 or 1 for the user's side, -1 when not an actor or both picks came from one user.
  static int side_of(const RoomPicks& picks, int64_t user_id);
  // The match parameters of the room's battle: {fa, ha, fb, hb, sk{drafted armies}, seed}.
  static ojson match_params(const RoomPicks& picks, const std::string& room_id);
  static int64_t room_seed(const std::string& room_id);
  // A fresh battle of readable picks, set up as both clients do (tier "MASTER", both tactics phases).
  static void setup_room_battle(HexCombatSim& battle, const DataLoader& data, const RoomPicks& picks,
                                const std::string& room_id);

  // The received records applied in order after `last_seq` (raised per accepted command).
  // `on_applied` runs after each accepted command; processing stops at the first failed check or
  // once the battle has ended.
  static OnlineApplyResult _apply_online_actions(HexCombatSim& battle, const std::vector<RoomActionRecord>& records,
                                                 const std::array<int64_t, 2>& actors, int64_t& last_seq,
                                                 const std::function<void(const RoomActionRecord&)>& on_applied = {});

  // The server ended the battle (a turn deadline passed): over, with the server's winner side.
  static void end_by_server_result(HexCombatSim& battle, int winner_side);
  // "P1", "P2", "DRAW" -> 0, 1, -1; nullopt for anything else.
  static std::optional<int> server_result_side(const std::string& winner_result);
};

}  // namespace qdr
