/*
 * Carries an online room from the backend's JSON records to a running battle. The first two log
 * records become the picks, which are checked, rebuilt on local hero data and turned into match
 * parameters for the shared arena setup. Later records are replayed one by one on that battle, and
 * what the peer reported after each command is compared with the local result. The caller owns the
 * battle and the last accepted sequence number, and both move forward together.
 */
#include "sim/arena/arena_room_protocol.h"

#include <cmath>
#include <utility>

#include "data/data_loader.h"
#include "sim/arena/arena_draft_confirm.h"
#include "sim/arena/arena_match_setup.h"
#include "sim/battle/hex_combat_sim.h"

namespace qdr {

namespace {

// Peer numbers are checked on the value as sent: a JSON number (whole or real) within [lo, hi].
bool number_in(const ojson* v, double lo, double hi) {
  // A missing value fails too, so a required field needs no separate presence check. The
  // comparison is made on the real number: with bounds 1 and 3, 1.5 passes and 0.99 does not.
  if (!v || !v->is_number()) return false;
  const double d = v->get<double>();
  return !std::isnan(d) && d >= lo && d <= hi;
}

// The constant false lets a rule name itself and leave in one return statement. `why` may be null.
bool fail(std::string* why, const char* text) {
  if (why) *why = text;
  return false;
}

// A whole number as sent, else nullopt (a real with a fraction is no side or winner).
std::optional<int64_t> exact_int(const ojson& obj, const char* key) {
  const ojson* v = read_any(obj, key);
  if (!v || !v->is_number()) return std::nullopt;
  // Integers are taken directly, since a detour through double would round values beyond 2^53.
  if (v->is_number_integer()) return to_int64(*v, 0);
  const double d = v->get<double>();
  // 1.0 counts as the whole number 1, while 1.5 gives nullopt instead of being cut to 1.
  if (std::isnan(d) || std::trunc(d) != d) return std::nullopt;
  return cut_to_int64(d);
}

}  // namespace

MatchmakeReply MatchmakeReply::from_json(const ojson& rsp) {
  MatchmakeReply r;
  if (!rsp.is_object()) return r;
  r.roomId = read_str(rsp, "roomId");
  r.queueStatus = read_str(rsp, "queueStatus");
  return r;
}

RoomActionRecord RoomActionRecord::from_json(const ojson& j) {
  RoomActionRecord r;
  if (!j.is_object()) return r;
  r.actionSeq = read_int(j, "actionSeq", 0);
  r.actionType = read_str(j, "actionType");
  r.actorUserId = read_int(j, "actorUserId", 0);
  r.payloadJson = read_str(j, "payloadJson");
  r.stateDigest = read_str(j, "stateDigest");
  return r;
}

ojson RoomActionRecord::to_json() const {
  return ojson{{"actionSeq", actionSeq}, {"actionType", actionType}, {"actorUserId", actorUserId},
               {"payloadJson", payloadJson}, {"stateDigest", stateDigest}};
}

RoomState RoomState::from_json(const ojson& rsp) {
  RoomState s;
  if (!rsp.is_object()) return s;
  s.roomStatus = read_str(rsp, "roomStatus");
  // A missing number reads as -1, which keeps it apart from a reported 0.
  s.latestSeq = read_int(rsp, "latestSeq", -1);
  s.activeUserId = read_int(rsp, "activeUserId", 0);
  s.turnDeadlineMs = read_int(rsp, "turnDeadlineMs", 0);
  s.winnerResult = read_str(rsp, "winnerResult");
  const ojson* list = read_arr(rsp, "deltaActions");
  if (!list) list = read_arr(rsp, "actions");
  if (list) {
    // The cut drops records from the end, so what remains is an unbroken start of the list.
    const size_t n = std::min(list->size(), ArenaRoomProtocol::MAX_ROOM_ACTIONS);
    s.deltaActions.reserve(n);
    for (size_t i = 0; i < n; ++i) s.deltaActions.push_back(RoomActionRecord::from_json((*list)[i]));
  }
  return s;
}

// Call this after the command has been applied, since nextSide and winner are read from the battle
// as it stands. The receiver compares them at the same point. While the battle runs, winner is -2,
// because -1 already means a draw.
CombatActionPayload CombatActionPayload::after_command(const HexCombatSim& battle, const std::string& command,
                                                       const ojson& args) {
  CombatActionPayload p;
  p.command = command;
  p.args = args.is_array() ? args : ojson::array();
  p.nextSide = battle.arena_next_side();
  p.winner = battle.finished ? battle.winner_side : -2;
  return p;
}

std::optional<ojson> ArenaRoomProtocol::parse_payload(const std::string& text) {
  // Checked before parsing, so an oversized text costs no parse. 65536 bytes still pass, 65537 do
  // not.
  if (text.size() > MAX_PAYLOAD_BYTES) return std::nullopt;
  bool ok = false;
  ojson j = parse_json(text, ok);
  if (!ok || !j.is_object()) return std::nullopt;
  return j;
}

// The kinds of the containers are settled before anything inside them is read, and get_ref runs
// only after is_string because it throws on another kind. Level, skills, sub-skills, relics and
// bars may be absent; stats and the army may not.
bool ArenaRoomProtocol::_valid_online_pick(const DataLoader& data, const ojson& pick, std::string* why) {
  // The shape.
  const ojson* hero = pick.is_object() ? read_any(pick, "hero") : nullptr;
  const ojson* army = pick.is_object() ? read_any(pick, "army") : nullptr;
  if (!hero || !hero->is_object() || !army || !army->is_array()) return fail(why, "shape");
  // The hero's parts.
  const ojson* stats = read_any(*hero, "stats");
  const ojson* skills = read_any(*hero, "skills");
  const ojson* subs = read_any(*hero, "sub_skills");
  if (!stats || !stats->is_object()) return fail(why, "stats");
  if (skills && !skills->is_object()) return fail(why, "skills");
  if (subs && !subs->is_array()) return fail(why, "sub_skills");
  // A hero we know, one to seven stacks.
  const ojson* id = read_any(*hero, "id");
  if (!id || !id->is_string() || !data.heroes.has(id->get_ref<const std::string&>())) return fail(why, "hero");
  if (army->empty() || army->size() > MAX_PICK_STACKS) return fail(why, "army_size");
  // Level.
  if (const ojson* level = read_any(*hero, "level"); level && !number_in(level, 1, MAX_PICK_LEVEL))
    return fail(why, "level");
  // Stats, all four present.
  for (const char* key : {"atk", "def", "sp", "knw"})
    if (!number_in(read_any(*stats, key), 0, MAX_PICK_STAT)) return fail(why, "stat");
  // Skills we know, levels 1 to 3.
  if (skills)
    for (const auto& [sid, lv] : skills->items())
      if (!data.skills.has(sid) || !number_in(&lv, 1, 3)) return fail(why, "skill");
  // Sub-skills are texts (ids are not checked), bounded in number and length.
  if (subs) {
    if (subs->size() > MAX_SUB_SKILLS) return fail(why, "sub_skills");
    for (const ojson& s : *subs)
      if (!s.is_string() || s.get_ref<const std::string&>().size() > MAX_SUB_SKILL_BYTES)
        return fail(why, "sub_skills");
  }
  // At most four known relics.
  if (const ojson* relics = read_any(*hero, "relics")) {
    if (!relics->is_array() || relics->size() > MAX_PICK_RELICS) return fail(why, "relics");
    for (const ojson& r : *relics)
      if (!r.is_string() || !data.relics.has(r.get_ref<const std::string&>())) return fail(why, "relics");
  }
  // Concentration bars 0 to 1.
  if (const ojson* bars = read_any(*hero, "relic_concentration_bars"); bars && !number_in(bars, 0, 1))
    return fail(why, "bars");
  // Known units, 1 to 1000 each.
  for (const ojson& st : *army) {
    const ojson* unit = st.is_object() ? read_any(st, "unit_id") : nullptr;
    if (!unit || !unit->is_string() || !data.units.has(unit->get_ref<const std::string&>()))
      return fail(why, "unit");
    if (!number_in(read_any(st, "count"), 1, MAX_PICK_COUNT)) return fail(why, "count");
  }
  return true;
}

// Needs a pick that passed _valid_online_pick, since `hero` and `stats` are indexed without a
// check. Starting from the local definition means a key of the sent hero that is not copied below
// has no effect.
BattleHero ArenaRoomProtocol::_online_hero_build(const DataLoader& data, const ojson& pick) {
  const ojson& sent = pick["hero"];
  const ojson* def = data.heroes.find(read_str(sent, "id"));
  BattleHero hero = def ? *def : ojson::object();
  hero["level"] = read_int(sent, "level", 8);
  // Whole numbers from here on: the battle never sees a peer's fraction.
  ojson stats = ojson::object();
  // A stat sent as 5.9 becomes 5. The range was checked before this cut, so the result stays
  // within the same bounds.
  for (const auto& [k, v] : sent["stats"].items()) stats[k] = v.is_number() ? ojson(to_int64(v, 0)) : v;
  hero["stats"] = std::move(stats);
  if (const ojson* skills = read_obj(sent, "skills")) {
    ojson out = ojson::object();
    for (const auto& [k, v] : skills->items()) out[k] = to_int64(v, 1);
    hero["skills"] = std::move(out);
  }
  if (const ojson* subs = read_arr(sent, "sub_skills")) hero["sub_skills"] = *subs;
  if (const ojson* relics = read_arr(sent, "relics")) hero["relics"] = *relics;
  // The cut leaves only two outcomes: 0.5 becomes 0, and just a full 1 stays 1.
  if (const ojson* bars = read_any(sent, "relic_concentration_bars"))
    hero["relic_concentration_bars"] = to_int64(*bars, 0);
  return hero;
}

// Heroes and armies are filled in as the loop goes, so a failure on the second pick leaves the
// first one in the result. `readable` turns true only after both have passed and must be tested
// before the rest is used.
RoomPicks ArenaRoomProtocol::read_picks(const DataLoader& data, const std::vector<RoomActionRecord>& log,
                                        std::string* why) {
  RoomPicks out;
  if (log.size() < 2) {
    fail(why, "fewer_than_two_records");
    return out;
  }
  for (size_t i = 0; i < 2; ++i) {
    const RoomActionRecord& r = log[i];
    // Sequence numbers start at 1, so slot 0 must hold number 1 and slot 1 number 2.
    if (r.actionSeq != static_cast<int64_t>(i + 1) || r.actionType != DRAFT_PICK) {
      fail(why, "not_a_pick");
      return out;
    }
    const std::optional<ojson> pick = parse_payload(r.payloadJson);
    std::string rule;
    if (!pick || !_valid_online_pick(data, *pick, &rule)) {
      // Gives for example "pick_stat" for a broken rule and "pick_unreadable" when the payload did
      // not parse.
      if (why) *why = "pick_" + (pick ? rule : std::string("unreadable"));
      return out;
    }
    out.actors[i] = r.actorUserId;
    out.heroes[i] = _online_hero_build(data, *pick);
    // Counts cut to whole numbers, as the hero's numbers are.
    ojson army = ojson::array();
    // Only the unit id and the count go on; a count of 12.7 becomes 12.
    for (const ojson& st : (*pick)["army"])
      army.push_back(ojson{{"unit_id", read_str(st, "unit_id")}, {"count", read_int(st, "count", 1)}});
    out.armies[i] = std::move(army);
  }
  out.readable = true;
  return out;
}

int ArenaRoomProtocol::side_of(const RoomPicks& picks, int64_t user_id) {
  if (!picks.readable || picks.actors[0] == picks.actors[1]) return -1;
  if (user_id == picks.actors[0]) return 0;
  if (user_id == picks.actors[1]) return 1;
  return -1;
}

int64_t ArenaRoomProtocol::room_seed(const std::string& room_id) { return ArenaDraftConfirm::room_seed(room_id); }

// The factions come from the rebuilt heroes, thus from the local definitions and not from the
// peer. The armies sit under `sk`, where sides_from_params looks for them.
ojson ArenaRoomProtocol::match_params(const RoomPicks& picks, const std::string& room_id) {
  return ojson{{"fa", read_str(picks.heroes[0], "faction_id")},
               {"ha", picks.heroes[0]},
               {"fb", read_str(picks.heroes[1], "faction_id")},
               {"hb", picks.heroes[1]},
               {"sk", ojson{{"drafted_army_a", picks.armies[0]}, {"drafted_army_b", picks.armies[1]}}},
               {"seed", room_seed(room_id)}};
}

// The picks must be readable: with empty armies the setup would build balanced ones for both sides
// instead.
void ArenaRoomProtocol::setup_room_battle(HexCombatSim& battle, const DataLoader& data, const RoomPicks& picks,
                                          const std::string& room_id) {
  const ArenaBattleSides sides = ArenaMatchSetup::sides_from_params(data, match_params(picks, room_id));
  ArenaMatchSetup::setup(battle, data, sides, true);
}

// Each record is vetted, applied and only then compared. When a comparison fails, the command is
// already in the battle while last_seq has not moved, so the two no longer agree and the replay
// cannot simply be resumed on that battle.
OnlineApplyResult ArenaRoomProtocol::_apply_online_actions(HexCombatSim& battle,
                                                           const std::vector<RoomActionRecord>& records,
                                                           const std::array<int64_t, 2>& actors, int64_t& last_seq,
                                                           const std::function<void(const RoomActionRecord&)>& on_applied) {
  OnlineApplyResult res;
  auto desync = [&](const RoomActionRecord& r, const char* reason) {
    res.failed = true;
    res.failed_seq = r.actionSeq;
    res.reason = reason;
    return res;
  };
  for (const RoomActionRecord& r : records) {
    if (battle.finished) break;
    // Overlapping polls do no harm: with last_seq 5, records 4 and 5 are passed over and 6 is
    // applied, while an 8 right after it fails as "sequence".
    if (r.actionSeq <= last_seq) continue;
    if (r.actionSeq != last_seq + 1) return desync(r, "sequence");
    if (r.actionType != COMBAT_ACTION) return desync(r, "type");
    const std::optional<ojson> payload = parse_payload(r.payloadJson);
    const ojson* args = payload ? read_arr(*payload, "args") : nullptr;
    if (!args) return desync(r, "payload");
    const int side = r.actorUserId == actors[0] ? 0 : (r.actorUserId == actors[1] ? 1 : -1);
    if (!battle.apply_arena_command(read_str(*payload, "command"), *args, side)) return desync(r, "refused");
    const int64_t want_winner = battle.finished ? battle.winner_side : -2;
    // A missing or fractional winner becomes -3, which matches neither -2 for a running battle nor
    // a draw or a side, so it counts as a mismatch.
    if (exact_int(*payload, "winner").value_or(-3) != want_winner) return desync(r, "winner");
    if (exact_int(*payload, "nextSide").value_or(-2) != battle.arena_next_side()) return desync(r, "next_side");
    if (battle.arena_state_digest() != r.stateDigest) return desync(r, "digest");
    ++last_seq;
    ++res.applied;
    if (on_applied) on_applied(r);
  }
  return res;
}

// Only the two result fields change. Commands that arrive later are ignored, because the replay
// loop stops on a finished battle.
void ArenaRoomProtocol::end_by_server_result(HexCombatSim& battle, int winner_side) {
  battle.finished = true;
  battle.winner_side = winner_side;
}

// nullopt keeps an absent result apart from the -1 of a draw.
std::optional<int> ArenaRoomProtocol::server_result_side(const std::string& winner_result) {
  if (winner_result == "P1") return 0;
  if (winner_result == "P2") return 1;
  if (winner_result == "DRAW") return -1;
  return std::nullopt;
}

}  // namespace qdr
