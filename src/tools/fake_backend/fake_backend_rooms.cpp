// The fake backend's arena rooms: matchmaking in pairs of equal season and rule version, the draft's
// two picks in turn, the battle's command log, turn deadlines, and the room faults tests script.

#include <algorithm>
#include <string>

#include "tools/fake_backend/fake_backend_replies.h"
#include "tools/fake_backend/fake_backend_server.h"

namespace qdr {

namespace {

// Finished and aborted rooms stay in the store and count toward this limit; of the calls below,
// only a cancelled wait removes a room.
constexpr size_t MAX_ROOMS = 10000;
constexpr size_t MAX_ROOM_ACTIONS = 20000;
constexpr size_t MAX_ROOM_FAULTS = 100;
constexpr size_t MAX_PAYLOAD_BYTES = 64 * 1024;
constexpr size_t MAX_DIGEST_BYTES = 128;
constexpr size_t MAX_ID_BYTES = 64;

// Finished and aborted rooms are not live: they no longer hold a player back from matchmaking and
// get no new turn deadline.
bool live(const ojson& room) {
  const std::string s = read_str(room, "roomStatus");
  return s == "queued" || s == "drafting" || s == "combat";
}

bool member(const ojson& room, int64_t uid) {
  if (const ojson* m = read_arr(room, "members"))
    for (const ojson& id : *m)
      if (to_int64(id, 0) == uid) return true;
  return false;
}

ojson matched(const std::string& room_id, const char* status) {
  ojson rsp = base_ok();
  rsp["roomId"] = room_id;
  rsp["queueStatus"] = status;
  return rsp;
}

// The side due in a battle: the last command's nextSide, side 0 before any.
int64_t side_due(const ojson& room) {
  const ojson* actions = read_arr(room, "actions");
  // The first two actions are the draft picks, which name no side. With exactly two stored, the
  // battle has just begun and side 0 is due; from the third on, the last entry is a battle
  // command.
  if (!actions || actions->size() <= 2) return 0;
  bool ok = false;
  const ojson p = parse_json(read_str(actions->back(), "payloadJson"), ok);
  return ok && p.is_object() ? read_int(p, "nextSide", 0) : 0;
}

}  // namespace

// Copies just the listed fields, and only those the room has, so members and the action log are
// left out. _poll_room adds the actions itself.
ojson FakeBackendServer::_room_reply(const ojson& room) const {
  ojson rsp = base_ok();
  for (const char* key : {"roomStatus", "latestSeq", "activeUserId", "turnDeadlineMs", "winnerResult"})
    if (const ojson* v = read_any(room, key)) rsp[key] = *v;
  return rsp;
}

// No timer watches the rooms. An overdue turn is settled when the next matchmaking, poll or
// submission touches the room, so each of these must call this before it reads roomStatus.
void FakeBackendServer::_room_deadlines(ojson& room) {
  const int64_t deadline = read_int(room, "turnDeadlineMs", 0);
  // A deadline of 0 means none, and a call at the exact deadline is still in time. _now_ms
  // includes the store's offset, so a test can expire a turn by moving the clock.
  if (deadline <= 0 || _now_ms() <= deadline) return;
  const std::string status = read_str(room, "roomStatus");
  if (status == "drafting") {
    room["roomStatus"] = "aborted";
  } else if (status == "combat") {
    // The side that let its turn run out loses: with side 0 due the result is P2, with side 1 due
    // it is P1, and a nextSide of any other value gives DRAW.
    const int64_t due = side_due(room);
    room["roomStatus"] = "finished";
    room["winnerResult"] = due == 0 ? "P2" : (due == 1 ? "P1" : "DRAW");
  } else {
    return;
  }
  room["turnDeadlineMs"] = 0;
}

// Settles the request in a fixed order: unknown account, room already held, cancel, pairing with a
// waiting player, and last a new room of its own with a place in the queue.
ojson FakeBackendServer::_matchmake(int64_t uid, const ojson& req) {
  if (!read_obj(_store["accounts"], std::to_string(uid))) return base_code(-401);
  ojson& rooms = _store["arena_rooms"];
  // load_store sets no default for the rooms or the queue, so both are made on first use.
  if (!rooms.is_object()) rooms = ojson::object();
  ojson& queue = _store["arena_queue"];
  if (!queue.is_array()) queue = ojson::array();
  // The cut ids are what the queue stores, so the comparison below sees both players' values
  // shortened the same way.
  const std::string season = read_str(req, "seasonId").substr(0, MAX_ID_BYTES);
  const std::string rule = read_str(req, "ruleVersion").substr(0, MAX_ID_BYTES);

  const bool cancel = read_bool(req, "cancelQueue", false);
  // A join from a user already in a room: a matched one is answered as such. A cancel always leaves
  // the queue; a match made before it stands, and the client finds it by polling its room.
  if (!cancel)
    for (auto& [id, room] : rooms.items()) {
      if (!member(room, uid)) continue;
      // An overdue room is closed first, so that it cannot keep its members from a new match.
      _room_deadlines(room);
      if (!live(room)) continue;
      return matched(id, read_str(room, "roomStatus") == "queued" ? "queued" : "matched");
    }
  if (cancel) {
    // Walks from the back, so erasing an entry does not shift those still to be visited.
    for (size_t i = queue.size(); i-- > 0;)
      if (read_int(queue[i], "userId", 0) == uid) {
        // Only a room still waiting has a queue entry, as pairing removes it. This therefore never
        // erases a room in which a match has begun.
        rooms.erase(read_str(queue[i], "roomId"));
        queue.erase(i);
      }
    return matched("", "cancelled");
  }
  for (size_t i = 0; i < queue.size(); ++i) {
    // A copy, because the erase below destroys the queue's element while its user and room are
    // still needed.
    const ojson w = queue[i];
    if (read_int(w, "userId", 0) == uid || read_str(w, "seasonId") != season || read_str(w, "ruleVersion") != rule)
      continue;
    const std::string id = read_str(w, "roomId");
    queue.erase(i);
    ojson& room = rooms[id];
    room["roomStatus"] = "drafting";
    // The player who waited becomes the first member and makes the first pick; the one who joins
    // is second.
    room["members"] = ojson::array({read_int(w, "userId", 0), uid});
    room["activeUserId"] = read_int(w, "userId", 0);
    room["turnDeadlineMs"] = turn_ms > 0 ? _now_ms() + turn_ms : 0;
    return matched(id, "matched");
  }
  // The limit applies only here, since pairing reuses the room its waiting player already has.
  if (rooms.size() >= MAX_ROOMS) return base_code(-503);
  // The counter lives in the store, so a fresh store names its rooms R1, R2 and so on, and a reset
  // starts again.
  const int64_t n = read_int(_store, "next_room_id", 1);
  _store["next_room_id"] = n + 1;
  const std::string id = "R" + std::to_string(n);
  rooms[id] = ojson{{"roomStatus", "queued"}, {"members", ojson::array({uid})}, {"activeUserId", 0},
                    {"latestSeq", 0},          {"actions", ojson::array()},      {"winnerResult", ""},
                    {"turnDeadlineMs", 0},     {"seasonId", season},             {"ruleVersion", rule}};
  queue.push_back(ojson{{"userId", uid}, {"roomId", id}, {"seasonId", season}, {"ruleVersion", rule}});
  return matched(id, "queued");
}

// Returns the room's state with the actions stored after sinceSeq: with 2 the caller gets 3 and
// later, with 0 the whole log.
ojson FakeBackendServer::_poll_room(const ojson& req) {
  ojson& rooms = _store["arena_rooms"];
  const std::string id = read_str(req, "roomId");
  // Checked before rooms[id], which would otherwise create the missing room.
  if (!rooms.is_object() || !rooms.contains(id)) return base_code(-404);
  ojson& room = rooms[id];
  _room_deadlines(room);
  ojson rsp = _room_reply(room);
  const int64_t since = read_int(req, "sinceSeq", 0);
  ojson delta = ojson::array();
  if (const ojson* actions = read_arr(room, "actions"))
    for (const ojson& a : *actions) {
      const int64_t seq = read_int(a, "actionSeq", 0);
      if (seq <= since) continue;
      // Tampering changes this copy alone. The stored digest stays as submitted, and since the
      // fault is used up, the next poll shows the true one.
      ojson out = a;
      for (auto it = _room_faults.begin(); it != _room_faults.end(); ++it)
        if (it->op == "tamper" && it->seq == seq && (it->room.empty() || it->room == id)) {
          std::string d = read_str(out, "stateDigest");
          if (d.empty()) d = "0";
          // The first character is sure to change: "0ab" becomes "1ab", "7ab" becomes "0ab", and
          // an empty digest ends as "1".
          d[0] = d[0] == '0' ? '1' : '0';
          out["stateDigest"] = d;
          _room_faults.erase(it);
          break;
        }
      delta.push_back(std::move(out));
    }
  rsp["deltaActions"] = std::move(delta);
  return rsp;
}

// actionSeq must be the last number the client has seen, and the action is stored under the next
// one. In a new room the first pick is sent with 0 and stored as 1. Nothing is added to the log
// until all checks have passed.
ojson FakeBackendServer::_submit_room(int64_t uid, const ojson& req) {
  ojson& rooms = _store["arena_rooms"];
  const std::string id = read_str(req, "roomId");
  if (!rooms.is_object() || !rooms.contains(id)) return base_code(-404);
  ojson& room = rooms[id];
  if (!member(room, uid)) return base_code(-403);
  _room_deadlines(room);
  const std::string status = read_str(room, "roomStatus");
  const std::string type = read_str(req, "actionType");
  const std::string payload = read_str(req, "payloadJson");
  const std::string digest = read_str(req, "stateDigest");
  const int64_t latest = read_int(room, "latestSeq", 0);
  const auto seq = opt_int(req, "actionSeq");
  if (payload.size() > MAX_PAYLOAD_BYTES || digest.size() > MAX_DIGEST_BYTES) return base_code(-400);
  ojson& actions = room["actions"];
  if (!actions.is_array()) actions = ojson::array();
  if (actions.size() >= MAX_ROOM_ACTIONS) return base_code(-409);
  // Also turns away repeats: once an action sent with 4 is stored as 5, sending it again with 4
  // gets -409.
  if (!seq || *seq != latest) return base_code(-409);
  if (type == "DRAFT_PICK") {
    if (status != "drafting" || read_int(room, "activeUserId", 0) != uid || latest > 1) return base_code(-409);
  } else if (type == "COMBAT_ACTION") {
    if (status != "combat") return base_code(-409);
  } else {
    return base_code(-400);
  }
  actions.push_back(ojson{{"actionSeq", latest + 1}, {"actionType", type}, {"actorUserId", uid},
                          {"payloadJson", payload}, {"stateDigest", digest}});
  room["latestSeq"] = latest + 1;
  if (type == "DRAFT_PICK") {
    const ojson& m = room["members"];
    // The turn passes to the other member, or to 0 if the room does not hold exactly two.
    const int64_t other = m.size() == 2 ? (to_int64(m[0], 0) == uid ? to_int64(m[1], 0) : to_int64(m[0], 0)) : 0;
    room["activeUserId"] = other;
    // The second pick opens the battle. From then on activeUserId stays as it is and side_due
    // reads the turn from the commands.
    if (latest + 1 == 2) room["roomStatus"] = "combat";
  } else {
    bool ok = false;
    const ojson p = parse_json(payload, ok);
    // The client's command declares the end of the battle. Only 0, 1 and 2 finish the room; a
    // missing winner or unreadable payload gives -2 and play goes on.
    const int64_t winner = ok && p.is_object() ? read_int(p, "winner", -2) : -2;
    if (winner >= 0 && winner <= 2) {
      room["roomStatus"] = "finished";
      room["winnerResult"] = winner == 0 ? "P1" : (winner == 1 ? "P2" : "DRAW");
    }
  }
  // Must follow the status changes above: a room that has just finished gets 0, a running one a
  // fresh turn.
  room["turnDeadlineMs"] = live(room) && turn_ms > 0 ? _now_ms() + turn_ms : 0;
  for (auto it = _room_faults.begin(); it != _room_faults.end();) {
    // Faults are matched against the number just stored, and an empty room name fits any room.
    // Tamper faults are passed over, as _poll_room uses them up.
    if (it->seq != latest + 1 || (!it->room.empty() && it->room != id) || (it->op != "drop_reply" && it->op != "abort")) {
      ++it;
      continue;
    }
    // _handle clears this flag before the call and, finding it set afterwards, answers 500
    // although the action is stored.
    if (it->op == "drop_reply") _drop_reply = true;
    if (it->op == "abort") {
      // The action is kept; the room ends right after it.
      room["roomStatus"] = "aborted";
      room["turnDeadlineMs"] = 0;
    }
    it = _room_faults.erase(it);
  }
  return _room_reply(room);
}

// Returns false once 100 faults are waiting. Each one serves a single time and is then removed.
bool FakeBackendServer::add_room_fault(std::string op, std::string room, int64_t seq) {
  if (_room_faults.size() >= MAX_ROOM_FAULTS) return false;
  _room_faults.push_back(RoomFault{std::move(op), std::move(room), seq});
  return true;
}

ojson FakeBackendServer::_room_control(const ojson& body, int& status) {
  const std::string op = read_str(body, "op");
  std::string id = read_str(body, "room");
  ojson& rooms = _store["arena_rooms"];
  if (!rooms.is_object()) rooms = ojson::object();
  // An abort with a sequence number waits until that action is stored.
  if (op == "tamper" || op == "drop_reply" || (op == "abort" && read_int(body, "seq", 0) > 0)) {
    // Without a number the fault hits action 3, the first battle command after the two picks.
    if (!add_room_fault(op, id, read_int(body, "seq", 3))) {
      status = 400;
      return ojson{{"error", "too many room faults"}};
    }
    return ojson{{"room_faults", _room_faults.size()}};
  }
  if (op != "finish" && op != "abort") {
    status = 404;
    return ojson{{"error", "unknown op"}};
  }
  // Without a room: the newest live one.
  if (id.empty())
    for (const auto& [rid, room] : rooms.items())
      if (live(room)) id = rid;
  if (!rooms.contains(id)) {
    status = 404;
    return ojson{{"error", "no such room"}};
  }
  ojson& room = rooms[id];
  // Acts at once, whatever state the room is in. Finishing takes the result from the body, DRAW by
  // default, while aborting leaves winnerResult untouched.
  room["roomStatus"] = op == "finish" ? "finished" : "aborted";
  if (op == "finish") room["winnerResult"] = read_str(body, "result", "DRAW");
  room["turnDeadlineMs"] = 0;
  return ojson{{"room", id}, {"roomStatus", room["roomStatus"]}};
}

}  // namespace qdr
