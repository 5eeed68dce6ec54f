// The curated map pack: which pack is chosen, what a pack keeps, texts, syncs and thumbnails.

#include <QTemporaryDir>

#include "../backend/backend_test_util.h"
#include "../saves/save_test_util.h"
#include "data/error_log.h"
#include "platform/curated_map_service.h"
#include "platform/faulty_file_ops.h"
#include "services_test_util.h"

namespace qdr::test {
namespace {

using CMS = CuratedMapService;

// The service keeps its pack, its thumbnails and data_dir in statics, so this fixture moves them
// all for one test and puts them back. The built-in pack lies in a temporary data folder of its
// own and the cache in the private user folder, so neither file can hide or overwrite the other.
class CuratedMapServiceTest : public UserDirTest {
 protected:
  void SetUp() override {
    UserDirTest::SetUp();
    ASSERT_TRUE(_data.isValid());
    _saved_data_dir = CMS::data_dir;
    CMS::data_dir = _data.path().toStdString();
    // Getters load lazily and then keep the pack, so anything loaded by an earlier test has to go
    // before the first getter runs against the new folder.
    CMS::_reset();
  }
  void TearDown() override {
    CMS::_reset();
    CMS::data_dir = _saved_data_dir;
  }
  void write_builtin(const std::string& text) { write_bytes(CMS::data_dir + "/" + CMS::BUILTIN_FILE, text); }
  void write_cache(const std::string& text) { write_bytes(path(CMS::CACHE_FILE), text); }

 private:
  QTemporaryDir _data;
  std::string _saved_data_dir;
};

// Each case writes both files and asks which one was loaded. Versions compare character by
// character: "v10" loses to "v9" because '1' sorts before '9', and "2026.12.06-v" loses to
// "2026.12.06-v1" because it ends first.
TEST_F(CuratedMapServiceTest, ChoosesCacheOrBuiltInByVersionInCodePointOrder) {
  struct Case {
    const char* name;
    std::string builtin;  // "" = no file
    std::string cache;
    std::string want_version;
    CMS::Source want_source;
  };
  // Its version is larger than every other in the table, so it would win if versions were compared
  // before validity. It has no maps, and that alone makes it invalid.
  const std::string bad = pack_text("9999", {});
  const Case cases[] = {
      {"equal versions take the cache", pack_text("2026.12.06-v1", {curated_map("A")}),
       pack_text("2026.12.06-v1", {curated_map("B")}), "2026.12.06-v1", CMS::Source::CACHE},
      {"v10 is smaller than v9", pack_text("2026.12.06-v9", {curated_map("A")}),
       pack_text("2026.12.06-v10", {curated_map("B")}), "2026.12.06-v9", CMS::Source::BUILTIN},
      {"a newer cache wins", pack_text("2026.12.06-v1", {curated_map("A")}),
       pack_text("2026.12.06-v2", {curated_map("B")}), "2026.12.06-v2", CMS::Source::CACHE},
      {"a prefix is smaller", pack_text("2026.12.06-v1", {curated_map("A")}),
       pack_text("2026.12.06-v", {curated_map("B")}), "2026.12.06-v1", CMS::Source::BUILTIN},
      {"an invalid cache is ignored", pack_text("1", {curated_map("A")}), bad, "1", CMS::Source::BUILTIN},
      {"an invalid built-in pack yields to any valid cache", bad, pack_text("0", {curated_map("B")}), "0",
       CMS::Source::CACHE},
      {"no cache file", pack_text("1", {curated_map("A")}), "", "1", CMS::Source::BUILTIN},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this the pack loaded for the previous case would answer the getters and the new
    // files would not be read.
    CMS::_reset();
    write_builtin(c.builtin);
    // All cases share one user folder, so a case without a cache must delete the file the case
    // before it left behind.
    if (c.cache.empty()) {
      std::remove(path(CMS::CACHE_FILE).c_str());
    } else {
      write_cache(c.cache);
    }
    EXPECT_EQ(CMS::get_pack_version(), c.want_version);
    EXPECT_EQ(CMS::_source, c.want_source);
    ASSERT_EQ(CMS::get_maps().size(), 1u);
    // Map "A" is only ever in the built-in file and "B" only in the cache, so the id proves which
    // file the maps came from, apart from what _source says.
    EXPECT_EQ(read_str(CMS::get_maps()[0], "id"), c.want_source == CMS::Source::CACHE ? "B" : "A");
  }
}

// Each of the four maps has one defect that excludes it: disabled, an empty id, 23 tiles for 6 x 4
// = 24 cells, no width. With none left the whole pack is invalid, and the getters answer with
// empty values instead of failing.
TEST_F(CuratedMapServiceTest, PackWithoutUsableMapsIsInvalidAndGettersRetry) {
  ojson disabled = curated_map("OFF");
  disabled["enabled"] = false;
  ojson no_id = curated_map("");
  ojson short_tiles = curated_map("SHORT");
  short_tiles["tiles"].erase(0);
  ojson no_width = curated_map("NOW");
  no_width.erase("width");
  write_builtin(pack_text("5", {disabled, no_id, short_tiles, no_width}));
  write_cache("{not json");
  EXPECT_TRUE(CMS::get_maps().empty());
  EXPECT_TRUE(CMS::get_default_map().empty());
  EXPECT_TRUE(CMS::get_map_by_id("OFF").empty());
  EXPECT_EQ(CMS::get_pack_version(), "");
  EXPECT_FALSE(CMS::_parse_and_validate_pack(pack_text("5", {})).valid());
  // An array is well-formed JSON, but a pack has to be an object.
  EXPECT_FALSE(CMS::_parse_and_validate_pack("[]").valid());

  // Both files are read again by the next getter.
  write_builtin(pack_text("6", {curated_map("LATE")}));
  // No _reset comes before this getter, so a failed load must not be remembered as the final
  // answer.
  ASSERT_EQ(CMS::get_maps().size(), 1u);
  EXPECT_EQ(CMS::get_pack_version(), "6");
}

// The pack lists its maps out of order. Sorting gives 2, 3, 7 and then 999 for the map without a
// sort_order. P2 comes first but is not recommended, so the default is R3, the first recommended
// map in sorted order.
TEST_F(CuratedMapServiceTest, MapsSortedAndDefaultIsFirstRecommended) {
  ojson unsorted = curated_map("NOSORT");
  unsorted.erase("sort_order");  // 999
  write_builtin(pack_text("1", {unsorted, curated_map("R7", 6, 4, 7, true), curated_map("P2", 6, 4, 2),
                                curated_map("R3", 6, 4, 3, true)}));
  std::vector<std::string> ids;
  for (const ojson& m : CMS::get_maps()) ids.push_back(read_str(m, "id"));
  EXPECT_EQ(ids, (std::vector<std::string>{"P2", "R3", "R7", "NOSORT"}));
  EXPECT_EQ(read_str(CMS::get_default_map(), "id"), "R3");
  EXPECT_EQ(read_str(CMS::get_map_by_id("R7"), "id"), "R7");

  CMS::_reset();
  // With no recommended map the default is simply the first after sorting: A at 4 comes before B
  // at 5, although B is listed first.
  write_builtin(pack_text("1", {curated_map("B", 6, 4, 5), curated_map("A", 6, 4, 4)}));
  EXPECT_EQ(read_str(CMS::get_default_map(), "id"), "A");
}

// Seven maps go in and only GOOD comes out. One bad map costs only itself: the pack stays valid,
// dropped counts the other six, and the log names them so that a pack's author can find the
// culprit.
TEST_F(CuratedMapServiceTest, MapsThatWouldFailAtLaunchAreDroppedWithALogLine) {
  ojson tile3 = curated_map("TILE3");
  tile3["tiles"][5] = 3;
  // 65536 x 65537 wraps to 65536 cells in 32 bits.
  ojson huge = curated_map("HUGE");
  huge["width"] = 65536;
  huge["height"] = 65537;
  huge["tiles"] = ojson::array();
  // The tile list has exactly the wrapped number of cells, so a tile count check done in 32 bits
  // would find nothing wrong with it.
  for (int i = 0; i < 65536; ++i) huge["tiles"].push_back(0);
  // One cell past the longest side allowed; GOOD, with a width of 128, sits right on the limit, so
  // the two together pin it down.
  ojson wide = curated_map("WIDE", 129, 2);
  ojson one_castle = curated_map("ONECASTLE");
  one_castle["castle_cells"].erase(1);
  ojson off_map = curated_map("OFFMAP");
  // A 6 x 4 map has columns 0 to 5 and rows 0 to 3, so this object lies outside it.
  off_map["objects"]["9,9"] = ojson{{"type", "MINE"}, {"pos", ojson::array({9, 9})}};
  ojson short_biomes = curated_map("BIOMES");
  short_biomes["biomes"].erase(0);

  ErrorLogCapture log;
  CuratedPack pack = CMS::_parse_and_validate_pack(
      pack_text("1", {tile3, huge, curated_map("GOOD", 128, 2), wide, one_castle, off_map, short_biomes}));
  ASSERT_EQ(pack.maps.size(), 1u);
  EXPECT_EQ(read_str(pack.maps[0], "id"), "GOOD");
  EXPECT_EQ(pack.dropped, 6);
  EXPECT_TRUE(log.contains("TILE3"));
  EXPECT_TRUE(log.contains("WIDE"));
  EXPECT_TRUE(log.contains("OFFMAP"));
  // The largest map that passes draws at 768 pixels a side at 6 pixels a cell.
  auto img = CMS::build_thumbnail(pack.maps[0], 6);
  ASSERT_TRUE(img);
  // 128 cells x 6 pixels. The limits on map side and picture size have to fit together, or a map
  // could pass the launch check and have no thumbnail.
  EXPECT_EQ(img->width, 768);

  EXPECT_FALSE(CMS::_parse_and_validate_pack(std::string(CMS::MAX_PACK_BYTES + 1, ' ')).valid());
}

// The last argument is what the translation lookup gave for the key. The order tried is: that
// translation, the inline text for the language, English, zh_CN, the first non-empty inline text,
// and last the key itself.
TEST_F(CuratedMapServiceTest, ResolveTextOrder) {
  ojson m = curated_map("T");
  m["name_i18n"] = ojson{{"de", ""}, {"en", "Twin"}, {"zh_CN", "Zwei"}};
  // A translation of the key wins over inline texts, even in the current language.
  ojson de = m;
  de["name_i18n"]["de"] = "Zwillinge";
  EXPECT_EQ(CMS::resolve_text(de, "name_i18n", "name_key", "de", "Übersetzt"), "Übersetzt");
  // A lookup that finds nothing hands back the key, so a "translation" equal to name_key counts as
  // none and the inline text is used.
  EXPECT_EQ(CMS::resolve_text(de, "name_i18n", "name_key", "de", "MAP_T"), "Zwillinge");
  // No translation, an empty text for the language: English.
  EXPECT_EQ(CMS::resolve_text(m, "name_i18n", "name_key", "de", "MAP_T"), "Twin");
  // Neither: the key.
  ojson bare = curated_map("T");
  EXPECT_EQ(CMS::resolve_text(bare, "name_i18n", "name_key", "de", "MAP_T"), "MAP_T");
  EXPECT_EQ(CMS::resolve_text(bare, "name_i18n", "name_key", "de", ""), "MAP_T");
  // Chinese, then the first non-empty text in the record's order.
  ojson zh = bare;
  zh["name_i18n"] = ojson{{"fr", ""}, {"ja", "Futatsu"}, {"ko", "Dul"}};
  EXPECT_EQ(CMS::resolve_text(zh, "name_i18n", "name_key", "de", ""), "Futatsu");
  // zh_CN is added after "ja" and still wins, so it is looked up by name and not found through the
  // record's order.
  zh["name_i18n"]["zh_CN"] = "Er";
  EXPECT_EQ(CMS::resolve_text(zh, "name_i18n", "name_key", "de", ""), "Er");
}

// The first six cells of row 0 each get a look of their own. At 4 pixels a cell, x = 4 * column +
// 1 reads inside the cell: column 2 is read at x = 9. The flag values 16 and 8 decide the colour
// whatever zone is in the low bits.
TEST_F(CuratedMapServiceTest, ThumbnailSizeCacheAndColours) {
  ojson m = curated_map("THUMB", 28, 22);
  m["objects"] = ojson::object();  // no castles: only the cells
  m["biomes"][0] = 16 | 1;         // ocean
  m["biomes"][1] = 8 | 2;          // water
  m["tiles"][2] = 2;               // obstacle in zone 0
  m["tiles"][3] = 1;               // road
  m["biomes"][4] = 5;              // core
  m["biomes"][5] = 7;              // 7 looks like the core
  auto img = CMS::build_thumbnail(m, 4);
  ASSERT_TRUE(img);
  EXPECT_EQ(img->width, 112);
  EXPECT_EQ(img->height, 88);
  EXPECT_EQ(img->pixels.size(), 112u * 88u * 4u);
  // The same pointer, not just equal pixels: the second call is answered from the cache.
  EXPECT_EQ(CMS::build_thumbnail(m, 4).get(), img.get());
  EXPECT_EQ(img->pixel(1, 1), (Rgba8{0x0D, 0x2C, 0x52, 255}));
  EXPECT_EQ(img->pixel(5, 1), (Rgba8{0x1B, 0x63, 0x99, 255}));
  // An obstacle darkens its zone's colour: 140 x 0.38 = 53.2, 196 x 0.38 = 74.48 and 238 x 0.38 =
  // 90.44 round to 53, 74 and 90.
  EXPECT_EQ(img->pixel(9, 1), (Rgba8{53, 74, 90, 255}));  // 0x8CC4EE x 0.38, rounded
  EXPECT_EQ(img->pixel(13, 1), (Rgba8{0xD6, 0xE7, 0xEE, 255}));
  EXPECT_EQ(img->pixel(17, 1), (Rgba8{0x2C, 0x1F, 0x42, 255}));
  EXPECT_EQ(img->pixel(21, 1), (Rgba8{0x2C, 0x1F, 0x42, 255}));
  // The last cell, column 27 of 28, lies in the right half, which curated_map gives to zone 1.
  EXPECT_EQ(img->pixel(111, 87), (Rgba8{0x2E, 0x76, 0x56, 255}));  // zone 1

  // Size 1 draws 2-pixel cells, under a key of its own.
  auto small = CMS::build_thumbnail(m, 1);
  ASSERT_TRUE(small);
  EXPECT_NE(small.get(), img.get());
  EXPECT_EQ(small->width, 56);
  EXPECT_EQ(small->pixel(1, 1), (Rgba8{0x0D, 0x2C, 0x52, 255}));
  EXPECT_EQ(small->pixel(2, 0), (Rgba8{0x1B, 0x63, 0x99, 255}));

  // Malformed maps have none, and nothing is cached for them.
  ojson bad = m;
  // Thumbnails are cached by id and size, so under the id "THUMB" the picture drawn above could be
  // returned and hide the defect.
  bad["id"] = "BAD";
  bad["tiles"].erase(0);
  EXPECT_FALSE(CMS::build_thumbnail(bad, 4));
  // The tiles are made whole again so that the zero width is the only thing wrong.
  bad["tiles"] = m["tiles"];
  bad["width"] = 0;
  EXPECT_FALSE(CMS::build_thumbnail(bad, 4));
  EXPECT_EQ(CMS::_thumb_cache.count("BAD:4"), 0u);
  ojson huge = m;
  huge["id"] = "HUGE";
  // 28 x 28 = 784 is refused, while the launch test above draws 768.
  EXPECT_FALSE(CMS::build_thumbnail(huge, 28));  // 784 pixels wide
}

TEST_F(CuratedMapServiceTest, CastleRingsAreClippedAtTheEdges) {
  ojson m = curated_map("RING", 10, 6);
  // Drops the two castles that curated_map puts on row 0, so that only the objects below draw
  // rings.
  m["objects"] = ojson::object();
  m["objects"]["0,2"] = ojson{{"type", "CASTLE"}, {"pos", ojson::array({0, 2})}, {"owner_id", 0}};
  m["objects"]["5,2"] = ojson{{"type", "CASTLE"}, {"pos", ojson::array({5, 2})}, {"owner_id", 1}};
  m["objects"]["9,5"] = ojson{{"type", "SANCTUM"}, {"pos", ojson::array({9, 5})}};
  m["objects"]["3,4"] = ojson{{"type", "CASTLE"}, {"pos", ojson::array({3, 4})}, {"owner_id", -1}};
  auto img = CMS::build_thumbnail(m, 4);  // s = 4, r = 2
  ASSERT_TRUE(img);
  const Rgba8 ring{0xE0, 0xF2, 0xFE, 255}, fill{0x38, 0xBD, 0xF8, 255};
  // A line of pixels through the cells of row 2, which cover y = 8 to 11. The ring around them
  // starts r = 2 higher, at y = 6.
  const int y = 2 * 4 + 1;
  // Left edge: the ring starts at pixel 0 and keeps its full width of s + 2r = 8.
  EXPECT_EQ(img->pixel(0, y), fill);
  // The cell fills x = 0 to 3. The ring would start at -2, but its start moves to 0 and its width
  // stays 8, so it ends at 7 and not at 5.
  EXPECT_EQ(img->pixel(4, y), ring);
  EXPECT_EQ(img->pixel(7, y), ring);
  EXPECT_NE(img->pixel(8, y), ring);
  EXPECT_EQ(img->pixel(0, 2 * 4 - 2), ring);
  // In the middle it reaches r = 2 pixels past the cell on each side.
  EXPECT_NE(img->pixel(17, y), ring);
  // Column 5 covers x = 20 to 23, so its ring runs from 18 to 25, and 17 and 26 already show the
  // ground.
  EXPECT_EQ(img->pixel(18, y), ring);
  EXPECT_EQ(img->pixel(20, y), fill);
  EXPECT_EQ(img->pixel(25, y), ring);
  EXPECT_NE(img->pixel(26, y), ring);
  // The bottom-right sanctum is clipped to the picture.
  EXPECT_EQ(img->pixel(39, 23), (Rgba8{0xD9, 0x46, 0xEF, 255}));
  // The sanctum's cell starts at x = 36 and y = 20, and its ring 2 pixels before that, so x = 35
  // is ring while x = 39 is fill.
  EXPECT_EQ(img->pixel(35, 23), (Rgba8{0xF5, 0xD0, 0xFE, 255}));
  // A castle without an owner is not drawn.
  EXPECT_EQ(img->pixel(13, 17), (Rgba8{0x8C, 0xC4, 0xEE, 255}));
}

// Syncs against the loopback fake backend.
class CuratedMapSyncTest : public CuratedMapServiceTest {
 protected:
  // The base fixture goes first because write_builtin needs the redirected data_dir, and the
  // server has to listen before its gateway URLs can be handed to the API. The built-in version v5
  // is what the syncs below are measured against.
  void SetUp() override {
    CuratedMapServiceTest::SetUp();
    ensure_qt_app();
    server = std::make_unique<FakeBackendServer>();
    ASSERT_TRUE(server->listen(0));
    api = std::make_unique<QuendrelApi>(host.make());
    api->start();
    api->allow_loopback_http = true;
    api->gateway_urls = {server->gateway_url(1), server->gateway_url(2)};
    write_builtin(pack_text("2026.12.06-v5", {curated_map("BUILTIN")}, "sha-builtin"));
  }
  // The API goes before the server it talks to. Events still queued then run before the base
  // fixture resets the service.
  void TearDown() override {
    api.reset();
    server.reset();
    QCoreApplication::processEvents();
    CuratedMapServiceTest::TearDown();
  }
  // Puts a pack on the server. The record's hash is "sha-server" for every pack, so a test that
  // wants a "not modified" answer must set the hash itself.
  void serve(const std::string& version, const std::string& text) {
    server->store()["curated_pack"] = ojson{{"version", version}, {"sha256", "sha-server"}, {"pack_json", text}};
  }
  // True only when a new pack was stored and loaded. "Not modified", refusals and failures all
  // give false, so tests tell them apart by counting calls or looking at the files.
  bool sync(bool force = false) { return await_task(CMS::sync_from_server(api.get(), force)); }

  TestHost host;
  std::unique_ptr<FakeBackendServer> server;
  std::unique_ptr<QuendrelApi> api;
};

TEST_F(CuratedMapSyncTest, NewerPackIsStoredLoadedAndClearsThumbnails) {
  const std::string text = pack_text("2026.12.06-v6", {curated_map("SERVER")}, "sha-server");
  serve("2026.12.06-v6", text);
  // Loads the built-in pack and caches a picture from it, so that the sync has an old pack and an
  // old thumbnail to replace.
  ASSERT_TRUE(CMS::build_thumbnail(CMS::get_default_map()));
  EXPECT_TRUE(sync());
  EXPECT_EQ(read_bytes(path(CMS::CACHE_FILE)), text);
  EXPECT_FALSE(file_exists(path(CMS::CACHE_TMP_FILE)));
  EXPECT_EQ(CMS::get_pack_version(), "2026.12.06-v6");
  EXPECT_EQ(read_str(CMS::get_default_map(), "id"), "SERVER");
  EXPECT_TRUE(CMS::_thumb_cache.empty());
  const ojson& req = server->requests().back().req;
  // The request names the pack in use before the sync, so the server can tell whether it has
  // anything different to send.
  EXPECT_EQ(read_str(req, "clientPackVersion"), "2026.12.06-v5");
  EXPECT_EQ(read_str(req, "clientPackSha256"), "sha-builtin");
  // After a restart the download is chosen again.
  CMS::_reset();
  EXPECT_EQ(CMS::get_pack_version(), "2026.12.06-v6");
}

// The clock stands still unless a test moves it, so the number of calls shows exactly which syncs
// reached the server.
TEST_F(CuratedMapSyncTest, NotModifiedStartsTheCooldownAFailedCallDoesNot) {
  FakeBackendServer::Fault fault;
  fault.function = "getCuratedMaps";
  // There are two gateways and a failed call moves on to the next, so two faults are needed to
  // make one whole sync fail.
  fault.count = 2;
  fault.status = 500;
  server->add_fault(fault);
  EXPECT_FALSE(sync());
  EXPECT_EQ(server->count_calls("getCuratedMaps"), 2u);
  serve("2026.12.06-v5", "");
  server->store()["curated_pack"]["sha256"] = "sha-builtin";
  EXPECT_FALSE(sync());  // not modified, yet an answer
  // The third call goes out with no time passed, so the failed sync cannot have started the
  // cooldown.
  EXPECT_EQ(server->count_calls("getCuratedMaps"), 3u);
  // One millisecond short of the cooldown no call is made; at exactly SYNC_COOLDOWN_MS the next
  // one goes out.
  clock.advance_ms(CMS::SYNC_COOLDOWN_MS - 1);
  EXPECT_FALSE(sync());
  EXPECT_EQ(server->count_calls("getCuratedMaps"), 3u);
  clock.advance_ms(1);
  EXPECT_FALSE(sync());
  EXPECT_EQ(server->count_calls("getCuratedMaps"), 4u);
  EXPECT_FALSE(sync(true));  // forced past the cooldown
  EXPECT_EQ(server->count_calls("getCuratedMaps"), 5u);
  EXPECT_FALSE(await_task(CMS::sync_from_server(nullptr)));
  // The API arrives as a plain QObject, so a null pointer or an object of another class has to end
  // in false, even when forced.
  QObject not_api;
  EXPECT_FALSE(await_task(CMS::sync_from_server(&not_api, true)));
}

// Versions compare by characters here too: "v10" is below "v5" because '1' sorts before '5', so
// the download is refused and no cache file is written.
TEST_F(CuratedMapSyncTest, SmallerVersionRefusedEqualTaken) {
  serve("2026.12.06-v10", pack_text("2026.12.06-v10", {curated_map("OLDER")}));
  EXPECT_FALSE(sync());
  EXPECT_FALSE(file_exists(path(CMS::CACHE_FILE)));
  EXPECT_EQ(CMS::get_pack_version(), "2026.12.06-v5");
  serve("2026.12.06-v5", pack_text("2026.12.06-v5", {curated_map("SAME")}, "sha-other"));
  // Forced, so that the result cannot depend on a cooldown left by the refused sync.
  EXPECT_TRUE(sync(true));
  EXPECT_EQ(read_str(CMS::get_default_map(), "id"), "SAME");
}

// The cache has the built-in version and so is the pack in use. Each failure below must leave both
// the file and the loaded pack as they were.
TEST_F(CuratedMapSyncTest, BadPacksAndFailedCacheWritesKeepTheOldPack) {
  const std::string old_cache = pack_text("2026.12.06-v5", {curated_map("CACHED")});
  write_cache(old_cache);
  ASSERT_EQ(read_str(CMS::get_default_map(), "id"), "CACHED");
  // Invalid, oversized and refused answers.
  serve("2026.12.06-v7", pack_text("2026.12.06-v7", {}));
  EXPECT_FALSE(sync(true));
  // Spaces after the JSON keep it well formed, so the size is the only reason to refuse it.
  serve("2026.12.06-v7", pack_text("2026.12.06-v7", {curated_map("BIG")}) + std::string(CMS::MAX_PACK_BYTES, ' '));
  EXPECT_FALSE(sync(true));
  FakeBackendServer::Fault refusal;
  refusal.function = "getCuratedMaps";
  refusal.code = -5;
  server->add_fault(refusal);
  // This pack is good, so only the server's refusal can make the next sync fail.
  serve("2026.12.06-v7", pack_text("2026.12.06-v7", {curated_map("NEW")}));
  EXPECT_FALSE(sync(true));
  // The new cache cannot replace the old one: the old file stays whole.
  FaultyFileOps faulty;
  ScopedSeam<FileOps> use(faulty);
  // The download is written to the temporary file and then renamed over the cache. With the rename
  // failing, the old file must be untouched and the temporary one removed.
  faulty.fail(FileOp::RENAME, CMS::CACHE_FILE);
  EXPECT_FALSE(sync(true));
  EXPECT_EQ(read_bytes(path(CMS::CACHE_FILE)), old_cache);
  EXPECT_EQ(read_str(CMS::get_default_map(), "id"), "CACHED");
  EXPECT_FALSE(file_exists(path(CMS::CACHE_TMP_FILE)));
  // The fault is used up, so the same download now goes through: a failed write does not block a
  // later sync.
  EXPECT_TRUE(sync(true));
  EXPECT_EQ(read_str(CMS::get_default_map(), "id"), "NEW");
}

}  // namespace
}  // namespace qdr::test
