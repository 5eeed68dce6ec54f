// QuendrelApi: one operation per game function of the game servant.

#include <algorithm>

#include "platform/backend/backend_text.h"
#include "platform/backend/quendrel_api_service.h"

namespace qdr {

namespace {

// Starts a request with the caller's identity as it is at this moment; a sign-in that finishes
// later doesn't alter a request already built.
ojson with_user_base(const QuendrelApi& api) {
  ojson req = ojson::object();
  req["userBase"] = api.build_user_base();
  return req;
}

}  // namespace

// Turns an object into a query-style string: {"day": 3, "mode": "solo"} becomes "day=3&mode=solo".
// Anything but an object gives an empty string.
std::string QuendrelApi::encode_params(const ojson& params) {
  if (!params.is_object()) return "";
  std::string out;
  bool first = true;
  for (const auto& [k, v] : params.items()) {
    if (!first) out += "&";
    first = false;
    // Key and value are encoded separately, before the "=" joins them, so that separators inside a
    // value aren't mistaken for real ones.
    out += percent_encode(k) + "=" + percent_encode(value_text(v));
  }
  return out;
}

QCoro::Task<GatewayResult> QuendrelApi::matchmake_arena(std::string preferred_faction, bool cancel_queue) {
  ojson req = with_user_base(*this);
  // Season and rule version are looked up per call, with the built-in defaults as a fallback, so
  // new remote settings count from the next request without a restart.
  req["seasonId"] = get_remote_setting("arena_season_id", DEFAULT_ARENA_SEASON);
  req["ruleVersion"] = get_remote_setting("rule_version", DEFAULT_RULE_VERSION);
  req["preferredFaction"] = preferred_faction;
  req["cancelQueue"] = cancel_queue;
  co_return co_await call_tars("matchmakeArena", std::move(req));
}

// The payload travels as a string field, not as nested JSON, so the caller must have serialized
// it. The digest is sent as "stateDigest" here, while arena results and async turns send theirs as
// "actionDigest".
QCoro::Task<GatewayResult> QuendrelApi::submit_room_action(std::string room_id, int64_t action_seq,
                                                           std::string action_type, std::string payload_json,
                                                           std::string digest) {
  ojson req = with_user_base(*this);
  req["roomId"] = room_id;
  req["actionSeq"] = action_seq;
  req["actionType"] = action_type;
  req["payloadJson"] = payload_json;
  req["stateDigest"] = digest;
  co_return co_await call_tars("submitRoomAction", std::move(req));
}

// since_seq is passed through unchanged; the service remembers no position, so the caller has to
// keep the last sequence number it has handled.
QCoro::Task<GatewayResult> QuendrelApi::poll_room_state(std::string room_id, int64_t since_seq) {
  ojson req = with_user_base(*this);
  req["roomId"] = room_id;
  req["sinceSeq"] = since_seq;
  co_return co_await call_tars("pollRoomState", std::move(req));
}

QCoro::Task<GatewayResult> QuendrelApi::list_my_async_matches(bool include_finished) {
  ojson req = with_user_base(*this);
  req["includeFinished"] = include_finished;
  co_return co_await call_tars("listMyAsyncMatches", std::move(req));
}

// The snapshot is taken by value and moved into the request, which spares a second copy of a
// possibly large object.
QCoro::Task<GatewayResult> QuendrelApi::sync_meta_progress(ojson snapshot) {
  ojson req = with_user_base(*this);
  req["snapshot"] = std::move(snapshot);
  co_return co_await call_tars("syncMetaProgress", std::move(req));
}

// Parameters are flattened to one string by encode_params(), so params that aren't an object are
// sent as an empty string. The caller learns nothing of the outcome.
void QuendrelApi::report_event(std::string event_name, ojson params) {
  ojson req = with_user_base(*this);
  req["event"] = event_name;
  req["params"] = encode_params(params);
  // Fire and forget: the task finishes (and frees itself) on its own.
  auto task = call_tars("reportEvent", std::move(req));
  (void)task;
}

QCoro::Task<GatewayResult> QuendrelApi::get_curated_maps(std::string client_pack_version,
                                                         std::string client_pack_sha256) {
  ojson req = with_user_base(*this);
  req["clientPackVersion"] = client_pack_version;
  req["clientPackSha256"] = client_pack_sha256;
  co_return co_await call_tars("getCuratedMaps", std::move(req));
}

QCoro::Task<GatewayResult> QuendrelApi::submit_curated_map_score(std::string map_id, std::string faction_id,
                                                                 std::string difficulty, std::string game_mode,
                                                                 int64_t player_count, int64_t days_taken,
                                                                 int64_t score) {
  ojson req = with_user_base(*this);
  req["mapId"] = map_id;
  req["factionId"] = faction_id;
  req["difficulty"] = difficulty;
  req["gameMode"] = game_mode;
  // Out-of-range figures are adjusted silently rather than refused: 1 player is sent as 2 and 9 as
  // 5, 0 days as 2, a score of 40 as 100 and one of 30000 as 25000. Days have no upper bound.
  req["playerCount"] = std::clamp<int64_t>(player_count, 2, 5);
  req["daysTaken"] = std::max<int64_t>(2, days_taken);
  req["score"] = std::clamp<int64_t>(score, 100, 25000);
  co_return co_await call_tars("submitCuratedMapScore", std::move(req));
}

QCoro::Task<GatewayResult> QuendrelApi::get_curated_map_leaderboard(std::string map_id, int64_t limit) {
  ojson req = with_user_base(*this);
  req["mapId"] = map_id;
  // A limit of 0 asks for 1 entry and 500 for 50.
  req["limit"] = std::clamp<int64_t>(limit, 1, 50);
  co_return co_await call_tars("getCuratedMapLeaderboard", std::move(req));
}

QCoro::Task<GatewayResult> QuendrelApi::submit_arena_result(std::string room_id, std::string faction_id,
                                                            std::string hero_id, std::string opp_faction,
                                                            std::string outcome, int64_t rounds,
                                                            int64_t duration_sec, std::string digest) {
  ojson req = with_user_base(*this);
  req["roomId"] = room_id;
  // Uses the same two settings and defaults as matchmake_arena(), read again at this moment.
  req["seasonId"] = get_remote_setting("arena_season_id", DEFAULT_ARENA_SEASON);
  req["ruleVersion"] = get_remote_setting("rule_version", DEFAULT_RULE_VERSION);
  req["factionId"] = faction_id;
  req["heroId"] = hero_id;
  req["opponentFactionId"] = opp_faction;
  req["outcome"] = outcome;
  // Rounds and duration go out as given, without the clamping that curated map scores get.
  req["combatRounds"] = rounds;
  req["durationSec"] = duration_sec;
  req["actionDigest"] = digest;
  co_return co_await call_tars("submitArenaResult", std::move(req));
}

// Actions and snapshot are strings that the caller has already serialized. expected_seq is sent
// untouched, and a refusal comes back in the result for the caller to handle.
QCoro::Task<GatewayResult> QuendrelApi::submit_async_turn(std::string match_id, int64_t expected_seq,
                                                          std::string actions_json, std::string digest,
                                                          std::string snapshot_json) {
  ojson req = with_user_base(*this);
  req["matchId"] = match_id;
  req["expectedTurnSeq"] = expected_seq;
  req["turnActionsJson"] = actions_json;
  req["actionDigest"] = digest;
  req["snapshotJson"] = snapshot_json;
  co_return co_await call_tars("submitAsyncTurn", std::move(req));
}

// The counterpart of poll_room_state() for async matches; here the position field is called
// "sinceTurnSeq".
QCoro::Task<GatewayResult> QuendrelApi::poll_async_match(std::string match_id, int64_t since_seq) {
  ojson req = with_user_base(*this);
  req["matchId"] = match_id;
  req["sinceTurnSeq"] = since_seq;
  co_return co_await call_tars("pollAsyncMatch", std::move(req));
}

// Sends a batch of traces through the same backend function as report_event(), but builds the
// envelope itself and calls _exchange() directly. That allows a timeout and reply limit of its own
// and keeps the signed-in identity out. The result is just whether the batch was accepted.
QCoro::Task<bool> QuendrelApi::_send_campaign_trace(ojson batch) {
  if (_closing) co_return false;
  std::weak_ptr<char> life = _life;
  // A batch that isn't an object is replaced by an empty one, since the named fields below need an
  // object to go into.
  ojson params = batch.is_object() ? std::move(batch) : ojson::object();
  // Written after the batch is taken over, so these values win over a "version" or "build" of its
  // own.
  params["version"] = app_version;
  params["build"] = build_number;
  // Traces are anonymous whoever is signed in.
  ojson ub = ojson::object();
  // Filled in by hand and not with with_user_base(), which would put the real user id and guid in.
  ub["userId"] = 0;
  ub["guid"] = "";
  ub["platform"] = get_platform_tag();
  ub["locale"] = "";
  ub["ua"] = "";
  ub["appVersion"] = app_version;
  ojson req = ojson::object();
  req["userBase"] = std::move(ub);
  req["event"] = "campaign_trace_batch";
  req["params"] = encode_params(params);
  ojson payload = ojson::object();
  payload["req"] = std::move(req);
  ExchangeOptions opts;
  opts.timeout_ms = TRACE_TIMEOUT_MS;
  opts.reply_limit = TRACE_REPLY_LIMIT;
  opts.user_agent = "QD/" + app_version;
  std::string url = get_active_base_url() + "/" + SERVANT + "/reportEvent";
  ExchangeOutcome out = co_await _exchange(url, dump_json(payload), opts);
  // The life test has to come first, because _closing is a member and can't be read once the
  // service is gone. A reply that arrives during closing counts as not sent.
  if (life.expired() || _closing) co_return false;
  co_return _read_outcome(out, false).ok;
}

}  // namespace qdr
