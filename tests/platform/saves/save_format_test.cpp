/*
 * Checks the byte format of world saves in both directions: a payload becomes a 71-byte header
 * followed by gzipped compact JSON, and decoding gives that text back or an empty string for input
 * it refuses. The first tests work on strings in memory and compare exact bytes, key order and
 * size limits. Those on the SaveFormatFiles fixture put such bytes into real slots and watch what
 * reading, loading and listing make of them, with the backup as the fallback. The last one reads a
 * stored save file, so a change to the salt or header shows up here.
 */
#include <string>

#include <gtest/gtest.h>

#include "data/digest.h"
#include "data/error_log.h"
#include "platform/saves/gzip_codec.h"
#include "save_test_util.h"

namespace qdr {
namespace {

using test::fixture_campaign;
using test::read_bytes;
using test::write_bytes;

// Builds a valid header for any text. The signature covers the uncompressed text, so a case made
// with it passes the digest comparison and has to be refused for another reason, such as its size.
std::string header_for(const std::string& text) {
  return std::string(SaveService::SAVE_MAGIC_PREFIX) + SaveService::_compute_signature(text) + "\n";
}

TEST(SaveFormat, HeaderIsExactAndRoundTrips) {
  EXPECT_EQ(SaveService::SAVE_INTEGRITY_SALT.size(), 39u);
  ojson payload = SaveService::_build_world_payload(fixture_campaign());
  std::string text = dump_json(payload);
  std::string bytes = SaveService::_encode_world_bytes(payload);
  // The prefix takes 6 bytes, the hex digest 64 and the line feed 1, so the compressed body starts
  // at index 71. The slicing below relies on this length, hence the assert.
  ASSERT_GT(bytes.size(), 71u);
  EXPECT_EQ(bytes.substr(0, 6), "QDRS1:");
  std::string digest = bytes.substr(6, 64);
  EXPECT_EQ(digest, sha256_hex(SaveService::SAVE_INTEGRITY_SALT + "\n" + text));
  EXPECT_EQ(digest.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_EQ(bytes[70], '\n');
  // gzip magic right after the header, and the content is the compact JSON
  EXPECT_EQ(static_cast<unsigned char>(bytes[71]), 0x1f);
  EXPECT_EQ(static_cast<unsigned char>(bytes[72]), 0x8b);
  EXPECT_EQ(text.find('\n'), std::string::npos);
  EXPECT_EQ(SaveService::_decode_world_bytes(bytes), text);
}

TEST(SaveFormat, PayloadKeysInOrder) {
  ojson c = fixture_campaign();
  // Days 0 to 24 are added and 20 alerts are kept, so the first one left is day 25 - 20 = 5.
  for (int i = 0; i < 25; ++i) c["ai_alerts"].push_back({{"day", i}, {"kind", "K"}, {"pid", 1}, {"hub_id", 0}});
  // The value is given only under the underscored key, yet the payload must carry it under the
  // plain one. The interactive_defense flag set below is not in the wanted list, so it must be
  // left out.
  c.erase("pending_ai_next_pid");
  c["_pending_ai_next_pid"] = 3;
  c["interactive_defense"] = true;
  ojson p = SaveService::_build_world_payload(c);
  std::vector<std::string> keys;
  for (const auto& [k, v] : p.items()) keys.push_back(k);
  std::vector<std::string> want{"schema_version", "rule_version", "saved_at", "game_day", "game_mode", "difficulty",
                                "enable_tide", "fast_multiplayer", "singularity_heat", "tide_critical_reached",
                                "days_until_next_tide", "tide_active_days_left", "tide_cleared_day",
                                "sanctum_owner_id", "collapse_active", "collapse_stage", "collapse_total_days",
                                "collapse_days_left", "collapse_schedule", "sanctum_cell",
                                "pending_ai_sanctum_challenge_pid", "pending_ai_assault", "ai_alerts",
                                "pending_day_settlement", "pending_ai_next_pid", "capitol_built_global",
                                "campaign_result", "players", "hubs", "airdrops", "neutral_nodes", "world_seed",
                                "campaign_id", "curated_map_id", "map_template", "map_size_preset", "map_width",
                                "map_height", "map_tiles", "map_biomes", "map_objects", "fog_revealed"};
  // Comparing the whole list catches a key that is added, missing or moved.
  EXPECT_EQ(keys, want);
  EXPECT_EQ(p["schema_version"], 2);
  EXPECT_EQ(p["rule_version"], "1.0.0");
  EXPECT_TRUE(p["saved_at"].is_number_float());
  EXPECT_EQ(p["pending_ai_next_pid"], 3);
  ASSERT_EQ(p["ai_alerts"].size(), 20u);
  EXPECT_EQ(p["ai_alerts"][19]["day"], 24);  // the last 20 kept
  EXPECT_EQ(p["ai_alerts"][0]["day"], 5);
  EXPECT_EQ(p["sanctum_cell"], ojson::array({2, 1}));
}

TEST(SaveFormat, GroupKey) {
  ojson p = SaveService::_build_world_payload(fixture_campaign());
  EXPECT_EQ(SaveService::_campaign_group_key(p), "0123456789abcdef0123456789abcdef");
  // With an id the key is the id itself. Without one it is the text of an eight-element JSON array
  // of campaign settings, and an empty payload shows the default of each.
  p["campaign_id"] = "";
  EXPECT_EQ(SaveService::_campaign_group_key(p), "[4242,\"\",\"RICH_CORE\",\"STANDARD\",\"CONQUEST\",\"HARD\",\"FRONTIER_SCALE\",2]");
  EXPECT_EQ(SaveService::_campaign_group_key(ojson::object()),
            "[0,\"\",\"STANDARD_RING\",\"STANDARD\",\"BLACK_BOX\",\"NORMAL\",\"\",0]");
}

TEST(SaveFormat, UnreadableForms) {
  ojson payload = SaveService::_build_world_payload(fixture_campaign());
  std::string text = dump_json(payload);
  std::string good = SaveService::_encode_world_bytes(payload);

  // content changed and recompressed without a new digest
  std::string changed = text;
  // The 12 characters are the quoted key, the colon and the digit, so the length stays the same.
  // The search needs compact JSON and the fixture's day 3; if it found nothing, replace would
  // throw.
  changed.replace(changed.find("\"game_day\":3"), 12, "\"game_day\":9");
  // The old header goes before a well-formed gzip body, so only the digest comparison can refuse
  // this one.
  std::string tampered = good.substr(0, 71) + gzip_compress(changed);
  // digest in upper case
  std::string upper = good;
  for (size_t i = 6; i < 70; ++i) upper[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(upper[i])));
  // magic present, but no line feed at byte 70
  std::string no_lf = good;
  no_lf[70] = ' ';
  // a bomb: 17 MiB of spaces compress to a few KiB
  std::string bomb_text = "{" + std::string(17 * 1024 * 1024, ' ') + "}";
  // The digest matches here too, which leaves the 16 MiB limit on inflated text as the reason to
  // refuse. The size check below shows that the compressed length gives no hint of it.
  std::string bomb = header_for(bomb_text) + gzip_compress(bomb_text);
  ASSERT_LT(bomb.size(), 100u * 1024u);

  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {{"empty", ""},
               {"tampered", tampered},
               {"upper-case digest", upper},
               {"no line feed", no_lf},
               {"short header", good.substr(0, 71)},
               {"bomb", bomb},
               {"empty content", header_for("") + gzip_compress("")},
               {"not json", "hello world"},
               {"gzip garbage", good.substr(0, 71) + "not gzip at all"}};
  for (const auto& c : cases) EXPECT_EQ(SaveService::_decode_world_bytes(c.bytes), "") << c.name;
  EXPECT_EQ(SaveService::_decode_world_bytes(good), text);
}

TEST(SaveFormat, LegacyPlainJson) {
  // Without the prefix, text whose first character after whitespace is a brace is taken as a plain
  // save and returned unchanged, whitespace included. An array is refused.
  EXPECT_EQ(SaveService::_decode_world_bytes(" \n\t{\"a\":1}"), " \n\t{\"a\":1}");
  EXPECT_EQ(SaveService::_decode_world_bytes("[1]"), "");
  // A byte-order mark from a text editor is dropped; only one, and only at the start.
  EXPECT_EQ(SaveService::_decode_world_bytes("\xEF\xBB\xBF {\"a\":1}"), " {\"a\":1}");
  EXPECT_EQ(SaveService::_decode_world_bytes("\xEF\xBB\xBF\xEF\xBB\xBF{\"a\":1}"), "");
  EXPECT_EQ(SaveService::_decode_world_bytes(" \xEF\xBB\xBF{\"a\":1}"), "");
  EXPECT_EQ(SaveService::_decode_world_bytes("\xEF\xBB\xBF"), "");
}

TEST(SaveFormat, InflateStopsAtLimit) {
  std::string big(1 << 20, 'x');
  std::string gz = gzip_compress(big);
  EXPECT_EQ(gzip_inflate(gz, 1 << 20).value_or(""), big);
  // The limit is inclusive: 1048576 bytes pass at 1048576 and are refused at 1048575, with no
  // partial output.
  EXPECT_FALSE(gzip_inflate(gz, (1 << 20) - 1).has_value());
  EXPECT_FALSE(gzip_inflate(gz + "x", 1 << 20).has_value());            // trailing bytes
  EXPECT_FALSE(gzip_inflate(gz.substr(0, gz.size() - 1), 1 << 20).has_value());  // cut trailer
}

TEST(SaveFormat, OversizedCampaignRefusedAtWrite) {
  ErrorLogCapture log;
  ojson c = fixture_campaign();
  // The blob alone is as long as the limit, so its quotes and the other keys push the text over.
  // The reader refuses text of that size, so writing it would produce a save that cannot be
  // loaded.
  c["neutral_nodes"] = ojson::array({{{"blob", std::string(SaveService::MAX_DECOMPRESSED_BYTES, 'a')}}});
  EXPECT_EQ(SaveService::_encode_world_bytes(SaveService::_build_world_payload(c)), "");
  EXPECT_TRUE(log.contains("16 MiB"));
}

class SaveFormatFiles : public test::SaveDirTest {};

TEST_F(SaveFormatFiles, OversizedCampaignLeavesSlotAndIndex) {
  ErrorLogCapture log;
  WorldTurnSim sim = test::fixture_sim();
  ASSERT_TRUE(SaveService::save_world(sim, "manual_1"));
  SlotPaths paths = SaveService::slot_paths("manual_1");
  std::string before = read_bytes(paths.path);
  std::string index_before = read_bytes(path("quendrel_save_index.json"));
  sim.neutral_nodes = {ojson{{"blob", std::string(SaveService::MAX_DECOMPRESSED_BYTES, 'a')}}};
  EXPECT_FALSE(SaveService::save_world(sim, "manual_1"));
  EXPECT_EQ(read_bytes(paths.path), before);
  EXPECT_EQ(read_bytes(path("quendrel_save_index.json")), index_before);
}

TEST_F(SaveFormatFiles, HandEditedPlainJsonWithAByteOrderMarkLoads) {
  const std::string text = dump_json(SaveService::_build_world_payload(fixture_campaign()));
  write_bytes(SaveService::slot_paths("manual_3").path, "\xEF\xBB\xBF" + text + "\r\n");
  WorldTurnSim sim;
  ASSERT_TRUE(SaveService::load_world(sim, "manual_3"));
  EXPECT_EQ(sim.game_day, 3);
  // Entry 8 is manual_3. The file was put there directly, not through save_world, and the listing
  // must still find it.
  EXPECT_TRUE(read_bool(SaveService::list_save_slots()[8], "exists", false));
}

TEST_F(SaveFormatFiles, TooDeepNestingIsReportedAsSuch) {
  ojson c = fixture_campaign();
  ojson deep = ojson::array();
  for (int i = 0; i < MAX_JSON_DEPTH + 2; ++i) deep = ojson::array({deep});
  c["neutral_nodes"] = ojson::array({{{"notes", deep}}});
  const SlotPaths paths = SaveService::slot_paths("manual_4");
  // Encoding accepts the nesting and writes a matching digest, so depth is the only thing wrong
  // with this file.
  write_bytes(paths.path, SaveService::_encode_world_bytes(SaveService::_build_world_payload(c)));
  ErrorLogCapture log;
  EXPECT_TRUE(SaveService::_read_world_payload(paths.path).empty());
  EXPECT_TRUE(log.contains("Unreadable save " + paths.path + ": nested too deeply"));
  write_bytes(paths.path, "{\"game_day\": ");
  EXPECT_TRUE(SaveService::_read_world_payload(paths.path).empty());
  EXPECT_TRUE(log.contains("Unreadable save " + paths.path + ": not valid JSON"));
}

// Every single flipped byte and every truncation of a small save reads as the
// same campaign or as unreadable (then the backup is used), never as another.
TEST_F(SaveFormatFiles, EveryFlipAndTruncationIsSameOrBackup) {
  ErrorLogCapture quiet;
  ASSERT_TRUE(SaveService::save_world(test::fixture_sim(2), "manual_2"));
  ASSERT_TRUE(SaveService::save_world(test::fixture_sim(3), "manual_2"));
  SlotPaths paths = SaveService::slot_paths("manual_2");
  const std::string good = read_bytes(paths.path);
  const ojson current = SaveService::_read_world_payload(paths.path);
  const ojson backup = SaveService::_read_world_payload(paths.bak);
  ASSERT_FALSE(current.empty());
  ASSERT_FALSE(backup.empty());
  // If both saves were equal, a fallback could not be told from an undamaged read.
  ASSERT_NE(current, backup);

  auto check = [&](const std::string& bytes, const std::string& what) {
    write_bytes(paths.path, bytes);
    // Reading by slot may fall back to the backup, while _read_world_payload looks at one file
    // only. The counter in the loop below uses the latter on the file just written here, so check
    // must run first.
    ojson got = SaveService::_read_world_slot("manual_2");
    EXPECT_TRUE(got == current || got == backup) << what;
  };
  size_t same = 0, fell_back = 0;
  for (size_t i = 0; i < good.size(); ++i) {
    // One mask flips the lowest bit, the other all eight. At index 0 the first turns 'Q' into 'P':
    // the prefix is gone and the text does not start with a brace, so it is unreadable. Flips in
    // gzip header fields such as the timestamp can leave the content the same.
    for (unsigned char mask : {0x01, 0xff}) {
      std::string bad = good;
      bad[i] = static_cast<char>(bad[i] ^ mask);
      check(bad, "flip " + std::to_string(i));
      (SaveService::_read_world_payload(paths.path).empty() ? fell_back : same)++;
    }
  }
  for (size_t n = 0; n < good.size(); ++n) check(good.substr(0, n), "cut " + std::to_string(n));
  // Makes sure the fallback was really exercised, since check alone would also pass if no flip did
  // harm.
  EXPECT_GT(fell_back, 0u);
}

}  // namespace
}  // namespace qdr

namespace qdr {
namespace {

// A save written by an earlier build: the salt, header and payload form must
// stay readable for every save already on players' devices.
TEST_F(SaveFormatFiles, SavesOfEarlierBuildsStayReadable) {
  std::string golden = std::string(QDR_SOURCE_DIR) + "/tests/fixtures/saves/golden_manual_1.json";
  ojson payload = SaveService::_read_world_payload(golden);
  ASSERT_FALSE(payload.empty());
  EXPECT_EQ(payload["saved_at"], 1798682022.329904);
  EXPECT_EQ(payload["campaign_id"], "0123456789abcdef0123456789abcdef");
  // The digest is pinned as a literal, so replacing the stored file with a newly written save
  // fails here.
  EXPECT_EQ(read_bytes(golden).substr(0, 71),
            "QDRS1:badd6df79aba6767d67dc3c9c45a6602a32612d312d3df78570bcb165c72b9da\n");
  // The bytes are copied into a slot so that loading takes the normal route and the stored file
  // stays untouched.
  test::write_bytes(SaveService::slot_paths("manual_1").path, read_bytes(golden));
  WorldTurnSim sim;
  ASSERT_TRUE(SaveService::load_world(sim, "manual_1"));
  EXPECT_EQ(sim.game_day, 3);
  EXPECT_EQ(sim.map_tiles.size(), 12u);
}

}  // namespace
}  // namespace qdr
