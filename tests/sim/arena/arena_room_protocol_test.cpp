// The online room's rules: the pick check and rebuild on the shipped data, and received commands
// checked against a second copy of the battle (two clients in lockstep, without a server).

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "data/data_loader.h"
#include "sim/arena/arena_bot_moves.h"
#include "sim/arena/arena_draft_sim.h"
#include "sim/arena/arena_room_protocol.h"
#include "sim/battle/hex_combat_sim.h"
#include "sim/hex_grid.h"

namespace qdr {
namespace {

// The static local is filled on the first call and then shared by the tests in this file, so the
// tables are loaded once. It is handed out as const; tests that edit a hero work on a copy.
const DataLoader& shipped() {
  static DataLoader data = [] {
    DataLoader d;
    d.data_dir = QDR_DATA_DIR;
    d.load_all();
    return d;
  }();
  return data;
}

// An honest pick: the first hero of the table with a balanced army.
ojson honest_pick(size_t hero_idx = 0) {
  const DataLoader& d = shipped();
  ojson hero = d.heroes.records()[hero_idx];
  hero["level"] = 8;
  // A faction short of seven upgraded units would give an empty army here, and the pick check
  // refuses that, so hero_idx has to point at a hero whose faction can field one.
  const Army army = ArenaDraftSim::build_balanced_arena_army(d, read_str(hero, "faction_id"), hero, 7);
  return ojson{{"hero", hero}, {"army", army_to_json(army)}};
}

TEST(ArenaOnlinePick, TableOfRules) {
  const DataLoader& d = shipped();
  const std::string skill = d.skills.ids().front();
  const std::string relic = d.relics.ids().front();
  // `edit` changes one thing in a fresh honest pick, so a refusal can have only that cause. The
  // "honest" row with no edit proves that the starting point passes.
  struct Case {
    const char* name;
    std::function<void(ojson&)> edit;
    bool valid;
  };
  // Rows come in pairs around a limit: level 1 to 20, stats 0 to 32, skill level 1 to 3, up to 4
  // relics, 1 bar, counts 1 to 1000. Fractions pass because the rebuild cuts them, but 1e300 must
  // be refused before any cast, since converting it to an integer is undefined in C++. A missing
  // level is accepted, a missing stat is not.
  const std::vector<Case> cases = {
      {"honest", [](ojson&) {}, true},
      {"level 20", [](ojson& p) { p["hero"]["level"] = 20; }, true},
      {"level 21", [](ojson& p) { p["hero"]["level"] = 21; }, false},
      {"level 0", [](ojson& p) { p["hero"]["level"] = 0; }, false},
      {"level 7.5", [](ojson& p) { p["hero"]["level"] = 7.5; }, true},
      {"level missing", [](ojson& p) { p["hero"].erase("level"); }, true},
      {"level text", [](ojson& p) { p["hero"]["level"] = "8"; }, false},
      {"stat 0", [](ojson& p) { p["hero"]["stats"]["atk"] = 0; }, true},
      {"stat 32", [](ojson& p) { p["hero"]["stats"]["def"] = 32; }, true},
      {"stat 33", [](ojson& p) { p["hero"]["stats"]["sp"] = 33; }, false},
      {"stat -1", [](ojson& p) { p["hero"]["stats"]["knw"] = -1; }, false},
      {"stat missing", [](ojson& p) { p["hero"]["stats"].erase("atk"); }, false},
      {"stat 1e300", [](ojson& p) { p["hero"]["stats"]["atk"] = 1e300; }, false},
      {"stats not object", [](ojson& p) { p["hero"]["stats"] = ojson::array(); }, false},
      {"skill level 1..3", [&](ojson& p) { p["hero"]["skills"] = ojson{{skill, 3}}; }, true},
      {"skill level 0", [&](ojson& p) { p["hero"]["skills"] = ojson{{skill, 0}}; }, false},
      {"skill level 4", [&](ojson& p) { p["hero"]["skills"] = ojson{{skill, 4}}; }, false},
      {"unknown skill", [](ojson& p) { p["hero"]["skills"] = ojson{{"SK_NOT_THERE", 1}}; }, false},
      {"unknown sub-skill passes", [](ojson& p) { p["hero"]["sub_skills"] = ojson::array({"SUB_NOT_THERE"}); }, true},
      {"sub-skill not text", [](ojson& p) { p["hero"]["sub_skills"] = ojson::array({5}); }, false},
      {"33 sub-skills", [](ojson& p) { p["hero"]["sub_skills"] = ojson(std::vector<std::string>(33, "SUB_X")); }, false},
      {"sub-skill of 65 bytes", [](ojson& p) { p["hero"]["sub_skills"] = ojson::array({std::string(65, 'S')}); }, false},
      {"4 relics", [&](ojson& p) { p["hero"]["relics"] = ojson(std::vector<std::string>(4, relic)); }, true},
      {"5 relics", [&](ojson& p) { p["hero"]["relics"] = ojson(std::vector<std::string>(5, relic)); }, false},
      {"unknown relic", [](ojson& p) { p["hero"]["relics"] = ojson::array({"RL_NOT_THERE"}); }, false},
      {"bars 1", [](ojson& p) { p["hero"]["relic_concentration_bars"] = 1; }, true},
      {"bars 2", [](ojson& p) { p["hero"]["relic_concentration_bars"] = 2; }, false},
      {"unknown hero", [](ojson& p) { p["hero"]["id"] = "H_NOT_THERE"; }, false},
      {"empty army", [](ojson& p) { p["army"] = ojson::array(); }, false},
      {"8 stacks", [](ojson& p) { while (p["army"].size() < 8) p["army"].push_back(p["army"][0]); }, false},
      {"count 1000", [](ojson& p) { p["army"][0]["count"] = 1000; }, true},
      {"count 1001", [](ojson& p) { p["army"][0]["count"] = 1001; }, false},
      {"count 0", [](ojson& p) { p["army"][0]["count"] = 0; }, false},
      {"unknown unit", [](ojson& p) { p["army"][0]["unit_id"] = "U_NOT_THERE"; }, false},
      {"army not list", [](ojson& p) { p["army"] = ojson::object(); }, false},
      {"hero not object", [](ojson& p) { p["hero"] = "H"; }, false},
  };
  for (const Case& c : cases) {
    // Built anew for every case, so that one edit cannot leak into the next.
    ojson pick = honest_pick();
    c.edit(pick);
    EXPECT_EQ(ArenaRoomProtocol::_valid_online_pick(d, pick), c.valid) << c.name;
  }
  // A pick that is not an object at all must be refused without looking for its hero or army.
  EXPECT_FALSE(ArenaRoomProtocol::_valid_online_pick(d, ojson::array()));
}

TEST(ArenaOnlinePick, RebuildCutsNumbersAndKeepsOwnData) {
  const DataLoader& d = shipped();
  ojson pick = honest_pick();
  // The table's own record is the yardstick: whatever the rebuild does not take from the pick must
  // equal this.
  const ojson def = d.heroes.records()[0];
  pick["hero"]["level"] = 7.5;
  pick["hero"]["stats"]["atk"] = 3.9;
  pick["hero"]["name_en"] = "Mallory";
  // Relics and bars are left out to show the fallback: the built hero then gets the values of the
  // table, not empty ones.
  pick["hero"].erase("relics");
  pick["hero"].erase("relic_concentration_bars");
  // The edited pick still has to pass the check, because a pick is rebuilt only after it has been
  // accepted.
  ASSERT_TRUE(ArenaRoomProtocol::_valid_online_pick(d, pick));
  BattleHero h = ArenaRoomProtocol::_online_hero_build(d, pick);
  // Numbers are cut, not rounded: 7.5 becomes 7 and 3.9 becomes 3. Both clients must reach the
  // same whole numbers or their battles would part.
  EXPECT_EQ(h["level"], 7);
  EXPECT_EQ(h["stats"]["atk"], 3);
  EXPECT_EQ(read_str(h, "name_en"), read_str(def, "name_en"));
  // value() with an empty default makes a key that is missing on both sides compare equal, so this
  // works whether or not the table's hero has relics.
  EXPECT_EQ(h.value("relics", ojson()), def.value("relics", ojson()));
  EXPECT_EQ(h.value("relic_concentration_bars", ojson()), def.value("relic_concentration_bars", ojson()));
  // Without a level in the pick the build uses 8, the same level that apply_arena_hero_build sets.
  pick["hero"].erase("level");
  EXPECT_EQ(ArenaRoomProtocol::_online_hero_build(d, pick)["level"], 8);
}

// Ties the draft to the room's limits by trying every growth pack, relic and skill on the heroes
// that can field an army. New data that lifts a stat above 32 or the bars above 1 fails here,
// before a drafted hero is refused in a room.
TEST(ArenaOnlinePick, EveryShippedHeroRelicAndTalentPasses) {
  const DataLoader& d = shipped();
  const std::vector<GrowthPack> growths = ArenaDraftSim::get_growth_packs();
  for (const ojson& hero : d.heroes.records()) {
    const std::string faction = read_str(hero, "faction_id");
    if (d.get_faction_heroes(faction).empty()) continue;
    const ojson army = army_to_json(ArenaDraftSim::build_balanced_arena_army(d, faction, hero, 3));
    // No balanced army means the faction lacks the seven upgraded units; such a hero would be
    // refused for its army and say nothing about its build.
    if (army.empty()) continue;
    for (const ojson& relic : d.relics.records())
      for (const std::string& skill : d.skills.ids()) {
        TalentOffer t;
        t.skill_id = skill;
        // Level 3 with all subs of the skill is the fullest talent that can be offered.
        t.next_level = 3;
        for (const ojson& s : d.skills.find(skill)->value("subs", ojson::array()))
          if (s.is_string()) t.subs.push_back(s.get<std::string>());
        for (const GrowthPack& g : growths) {
          const ojson pick{{"hero", ArenaDraftSim::apply_arena_hero_build(hero, g, t, relic)}, {"army", army}};
          // Filled with the reason of a refusal and printed with the hero, relic and skill, as one
          // failure among so many combinations would be hard to place otherwise.
          std::string why;
          ASSERT_TRUE(ArenaRoomProtocol::_valid_online_pick(d, pick, &why))
              << read_str(hero, "id") << " " << read_str(relic, "id") << " " << skill << ": " << why;
        }
      }
  }
}

TEST(ArenaOnlineRecords, TolerantAndBounded) {
  // Fields of the wrong type fall back to a default instead of failing the record: the number 5 as
  // status reads as "", and 3.7 is cut to 3. The bare 1 in the list still takes up an entry, so
  // the size stays 2 and the later record keeps its place.
  RoomState s = RoomState::from_json(ojson{{"roomStatus", 5}, {"latestSeq", 3.7},
                                           {"deltaActions", ojson::array({1, ojson{{"actionSeq", "x"}}})}});
  EXPECT_EQ(s.roomStatus, "");
  EXPECT_EQ(s.latestSeq, 3);
  EXPECT_EQ(s.turnDeadlineMs, 0);
  ASSERT_EQ(s.deltaActions.size(), 2u);
  EXPECT_EQ(s.deltaActions[1].actionSeq, 0);
  // -1 marks a state that could not be read and is different from 0, a number that a readable
  // state could hold.
  EXPECT_EQ(RoomState::from_json(ojson::array()).latestSeq, -1);
  // The text ends in a valid empty object, so only its length, 71682 bytes, can be the cause of
  // the refusal.
  EXPECT_FALSE(ArenaRoomProtocol::parse_payload(std::string(70 * 1024, ' ') + "{}"));
  EXPECT_FALSE(ArenaRoomProtocol::parse_payload(std::string(200, '[') + std::string(200, ']')));
  EXPECT_FALSE(ArenaRoomProtocol::parse_payload("[1]"));
  EXPECT_EQ(ArenaRoomProtocol::server_result_side("P1"), 0);
  EXPECT_EQ(ArenaRoomProtocol::server_result_side("P2"), 1);
  // A draw is an answer, -1, while an unknown word gives no value at all. Case counts, so "p1" is
  // unknown.
  EXPECT_EQ(ArenaRoomProtocol::server_result_side("DRAW"), -1);
  EXPECT_FALSE(ArenaRoomProtocol::server_result_side("p1"));
}

// Two clients of one room: the sender's battle makes records, the receiver checks them.
struct Room {
  // Records are numbered from 1. The two picks are 1 and 2, so the first combat command is record
  // 3 at index 2, which the tests below rely on when they edit the log by index.
  std::vector<RoomActionRecord> log;
  RoomPicks picks;
  HexCombatSim sender;

  Room() {
    const DataLoader& d = shipped();
    log.push_back({1, "DRAFT_PICK", 11, dump_json(honest_pick(0)), ""});
    // The first hero of another faction.
    size_t other = 1;
    // Stops at the last hero at the latest, so `other` remains a valid index even if the whole
    // table were one faction.
    while (other + 1 < d.heroes.size() &&
           read_str(d.heroes.records()[other], "faction_id") == read_str(d.heroes.records()[0], "faction_id"))
      ++other;
    log.push_back({2, "DRAFT_PICK", 22, dump_json(honest_pick(other)), ""});
    std::string why;
    picks = ArenaRoomProtocol::read_picks(d, log, &why);
    EXPECT_TRUE(picks.readable) << why;
    // Receivers are set up with the same picks and the same "R1"; both battles must start from
    // equal inputs, or the first digest would already differ.
    ArenaRoomProtocol::setup_room_battle(sender, d, picks, "R1");
  }
  // The sender's next command (tries attacks on every enemy, then skip) recorded; false when none.
  bool play(const std::string& forced = {}) {
    if (sender.finished) return false;
    int side = sender.arena_next_side();
    std::string cmd;
    ojson args = ojson::array();
    // Tries the command on a copy of the battle and moves the copy back only if it was accepted. A
    // refused command therefore leaves the sender, and the log, as they were.
    auto attempt = [&](const std::string& c, const ojson& a, int s) {
      HexCombatSim trial = sender;
      if (!trial.apply_arena_command(c, a, s)) return false;
      sender = std::move(trial);
      cmd = c;
      args = a;
      side = s;
      return true;
    };
    // Without a forced command the move comes from ArenaBotMoves::choose. If it has none, or the
    // battle refuses it, `ok` stays false and nothing is recorded.
    bool ok = false;
    if (!forced.empty()) {
      // A surrender is sent by the side that is not to move: 1 - 0 = 1 and 1 - 1 = 0. max() turns
      // a next side of -1 into 0, so the result is always a valid index into the actors.
      ok = attempt(forced, ojson::array(), forced == "surrender" ? 1 - std::max(side, 0) : side);
    } else if (const auto move = ArenaBotMoves::choose(sender, side)) {
      ok = attempt(move->command, move->args, side);
    }
    if (!ok) return false;
    // Taken after the command has run, because the payload and the digest describe the battle that
    // the receiver must arrive at.
    const CombatActionPayload p = CombatActionPayload::after_command(sender, cmd, args);
    // The number is the log's size before this entry plus one, so the first command after the two
    // picks gets 3. The actor is the user of the side that acted, which for a surrender is not the
    // side whose turn it was.
    log.push_back({static_cast<int64_t>(log.size()) + 1, "COMBAT_ACTION", picks.actors[static_cast<size_t>(side)],
                   dump_json(p.to_json()), sender.arena_state_digest()});
    return true;
  }
};

TEST(ArenaOnlineApply, LockstepToTheEndWithRepeatsSkipsAndTampers) {
  Room room;
  ASSERT_TRUE(room.picks.readable);
  EXPECT_EQ(ArenaRoomProtocol::side_of(room.picks, 11), 0);
  EXPECT_EQ(ArenaRoomProtocol::side_of(room.picks, 22), 1);
  EXPECT_EQ(ArenaRoomProtocol::side_of(room.picks, 33), -1);
  // The limit of 3000 commands turns a battle that never ends into a failed ASSERT instead of a
  // test that hangs.
  for (int i = 0; i < 3000 && room.play(); ++i) {
  }
  ASSERT_TRUE(room.sender.finished);
  // QDR_WRITE_ROOM_FIXTURE=FILE writes this room as the fixture of `qdr arena replay`'s test.
  if (const char* out = std::getenv("QDR_WRITE_ROOM_FIXTURE")) {
    // Same field names as RoomState::from_json reads, so the written file can be loaded as a room
    // state.
    ojson j{{"roomStatus", "finished"}, {"latestSeq", room.log.size()}, {"deltaActions", ojson::array()}};
    for (const RoomActionRecord& r : room.log) j["deltaActions"].push_back(r.to_json());
    std::ofstream(out) << dump_json_pretty(j) << "\n";
  }

  HexCombatSim receiver;
  ArenaRoomProtocol::setup_room_battle(receiver, shipped(), room.picks, "R1");
  // The picks, records 1 and 2, are already used up by the setup. Starting at 2 makes record 3 the
  // next one expected.
  int64_t last = 2;
  // In two deliveries, the second repeating the first's tail.
  const size_t half = room.log.size() / 2;
  std::vector<RoomActionRecord> first(room.log.begin(), room.log.begin() + static_cast<long>(half));
  OnlineApplyResult r1 = ArenaRoomProtocol::_apply_online_actions(receiver, first, room.picks.actors, last);
  EXPECT_FALSE(r1.failed) << r1.reason;
  // The whole log is sent again, picks included, while `last` stands where the first delivery
  // ended. Records up to that number must be skipped without being applied twice; the first new
  // one continues the sequence.
  OnlineApplyResult r2 = ArenaRoomProtocol::_apply_online_actions(receiver, room.log, room.picks.actors, last);
  EXPECT_FALSE(r2.failed) << r2.reason;
  // `last` is advanced by the call, so at the end it equals the number of the final record.
  EXPECT_EQ(last, static_cast<int64_t>(room.log.size()));
  EXPECT_TRUE(receiver.finished);
  EXPECT_EQ(receiver.winner_side, room.sender.winner_side);
  EXPECT_EQ(receiver.arena_state_digest(), room.sender.arena_state_digest());

  struct Bad {
    const char* name;
    std::function<void(std::vector<RoomActionRecord>&)> edit;
    const char* reason;
  };
  // Index 2 is the first command, 3 the second and 4 the third. Erasing index 3 makes record 5
  // follow record 3. The digest edit swaps the first character for one that is surely different,
  // and user 99 belongs to neither side.
  const std::vector<Bad> bad = {
      {"skipped number", [](auto& l) { l.erase(l.begin() + 3); }, "sequence"},
      {"wrong digest", [](auto& l) { l[4].stateDigest[0] = l[4].stateDigest[0] == 'a' ? 'b' : 'a'; }, "digest"},
      {"type", [](auto& l) { l[3].actionType = "DRAFT_PICK"; }, "type"},
      {"payload", [](auto& l) { l[3].payloadJson = "{\"args\":5}"; }, "payload"},
      {"unknown actor", [](auto& l) { l[2].actorUserId = 99; }, "refused"},
      {"winner says over", [](auto& l) {
         bool ok = false;
         ojson p = parse_json(l[2].payloadJson, ok);
         // The battle is still going on after the first command, so a payload that names a winner
         // contradicts the receiver's own copy.
         p["winner"] = 0;
         l[2].payloadJson = dump_json(p);
       }, "winner"},
      {"next side missing", [](auto& l) {
         bool ok = false;
         ojson p = parse_json(l[2].payloadJson, ok);
         // A missing key must count as a mismatch; it is not filled in with a default and
         // accepted.
         p.erase("nextSide");
         l[2].payloadJson = dump_json(p);
       }, "next_side"},
  };
  for (const Bad& b : bad) {
    std::vector<RoomActionRecord> log = room.log;
    b.edit(log);
    HexCombatSim again;
    // Each case gets its own battle and its own sequence number, since the records before the
    // edited one are applied and change both.
    ArenaRoomProtocol::setup_room_battle(again, shipped(), room.picks, "R1");
    int64_t seq = 2;
    const OnlineApplyResult r = ArenaRoomProtocol::_apply_online_actions(again, log, room.picks.actors, seq);
    EXPECT_TRUE(r.failed) << b.name;
    EXPECT_EQ(r.reason, b.reason) << b.name;
  }
}

TEST(ArenaOnlineApply, SurrenderOutOfTurnEndsTheBattle) {
  Room room;
  ASSERT_TRUE(room.play());
  ASSERT_TRUE(room.play());
  // Two ordinary commands come first, so the surrender arrives in the middle of a battle and from
  // the side that is not to move.
  ASSERT_TRUE(room.play("surrender"));
  ASSERT_TRUE(room.sender.finished);
  HexCombatSim receiver;
  ArenaRoomProtocol::setup_room_battle(receiver, shipped(), room.picks, "R1");
  int64_t last = 2;
  const OnlineApplyResult r = ArenaRoomProtocol::_apply_online_actions(receiver, room.log, room.picks.actors, last);
  EXPECT_FALSE(r.failed) << r.reason;
  EXPECT_TRUE(receiver.finished);
  // The receiver has to work out the winner from the actor of the record, not from whose turn it
  // was.
  EXPECT_EQ(receiver.winner_side, room.sender.winner_side);
}

TEST(ArenaOnlinePicks, UnreadableRooms) {
  Room room;
  std::string why;
  // A log with a single pick is a room where the second player has not chosen yet, so no battle
  // can be set up from it.
  EXPECT_FALSE(ArenaRoomProtocol::read_picks(shipped(), {room.log[0]}, &why).readable);
  std::vector<RoomActionRecord> log = room.log;
  // JSON that breaks off in the middle must make the picks unreadable, not throw.
  log[1].payloadJson = "{\"hero\":";
  EXPECT_FALSE(ArenaRoomProtocol::read_picks(shipped(), log, &why).readable);
  log = room.log;
  // One user on both sides cannot be matched to a side, so side_of answers -1, the same as for a
  // stranger, instead of picking the first match.
  log[1].actorUserId = log[0].actorUserId;
  const RoomPicks same = ArenaRoomProtocol::read_picks(shipped(), log);
  EXPECT_EQ(ArenaRoomProtocol::side_of(same, log[0].actorUserId), -1);
}

}  // namespace
}  // namespace qdr
