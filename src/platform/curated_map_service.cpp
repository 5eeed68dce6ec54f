/*
 * Holds one curated map pack in static state and serves maps, texts and thumbnails from it.
 * ensure_loaded() reads the built-in and the cached pack through the same parser and applies one
 * of them; the getters call it first, so they need no separate start. sync_from_server() asks the
 * backend for a pack, runs the answer through that parser, writes it to the cache file and then
 * swaps it into memory. Thumbnails are kept by map id and cell size, not by content, which is why
 * a newly synced pack empties their cache.
 */
#include "platform/curated_map_service.h"

#include <algorithm>
#include <cmath>

#include <QPointer>

#include "data/data_loader.h"
#include "data/error_log.h"
#include "platform/backend/quendrel_api_service.h"
#include "platform/clock.h"
#include "platform/file_ops.h"
#include "platform/user_paths.h"
#include "sim/world/world_map_gen.h"

namespace qdr {

std::string CuratedMapService::data_dir = DataLoader::DATA_DIR;
bool CuratedMapService::_loaded = false;
std::string CuratedMapService::_pack_version;
std::string CuratedMapService::_pack_sha256;
std::vector<ojson> CuratedMapService::_maps;
CuratedMapService::Source CuratedMapService::_source = CuratedMapService::Source::NONE;
int CuratedMapService::_dropped = 0;
std::map<std::string, std::shared_ptr<const RgbaImage>> CuratedMapService::_thumb_cache;
bool CuratedMapService::_sync_in_flight = false;
// -1 means that no sync has succeeded yet, which lets the first one past the cooldown check.
int64_t CuratedMapService::_last_sync_ok_ms = -1;

namespace {

// A missing key reads as 0 and is refused like a zero or negative size.
bool whole_positive(const ojson& def, const char* key, int64_t& out) {
  out = read_int(def, key, 0);
  return out > 0;
}

// The short checks every pack entry must pass; a failure drops the entry silently.
bool basic_entry_ok(const ojson& m) {
  if (!m.is_object() || !read_bool(m, "enabled", true) || read_str(m, "id").empty()) return false;
  int64_t w = 0, h = 0;
  if (!whole_positive(m, "width", w) || !whole_positive(m, "height", h)) return false;
  const ojson* tiles = read_arr(m, "tiles");
  // Sides are bounded before the product, so it cannot wrap.
  if (w > INT32_MAX || h > INT32_MAX) return false;
  // There must be exactly one tile per cell: a 28 by 22 map needs 616. build_thumbnail() indexes
  // the list by y * w + x and relies on the same rule.
  return tiles && static_cast<int64_t>(tiles->size()) == w * h;
}

Rgba8 hex_colour(uint32_t rgb) {
  // Each cast keeps the low 8 bits of the shifted value: 0x8CC4EE becomes red 0x8C, green 0xC4 and
  // blue 0xEE, fully opaque.
  return Rgba8{static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8), static_cast<uint8_t>(rgb), 255};
}

// Indexed by the low three bits of a biome value, capped at 5, so the values 5, 6 and 7 share the
// last colour.
constexpr uint32_t ZONE_COLOURS[6] = {0x8CC4EE, 0x2E7656, 0x9B7E4F, 0xB06445, 0x8E80AD, 0x2C1F42};

// The factor is below 1, so the rounded result fits a byte: 140 becomes 53 and 255 becomes 97.
uint8_t darken(uint8_t c) { return static_cast<uint8_t>(std::lround(static_cast<double>(c) * 0.38)); }

}  // namespace

std::string CuratedMapService::_builtin_path() { return join_path(data_dir, BUILTIN_FILE); }
std::string CuratedMapService::_cache_path() { return UserPaths::current().file(CACHE_FILE); }

// data_dir is not reset, so a test that pointed it at its own folder still loads from there
// afterwards.
void CuratedMapService::_reset() {
  _loaded = false;
  _pack_version.clear();
  _pack_sha256.clear();
  _maps.clear();
  _source = Source::NONE;
  _dropped = 0;
  _thumb_cache.clear();
  _sync_in_flight = false;
  _last_sync_ok_ms = -1;
}

// Text order, with no parsing of numbers: "2026.12.06-v1" comes before "2026.12.07-v1". Equal
// texts are not less, so callers treat a tie as "not older".
bool CuratedMapService::_version_less(std::string_view a, std::string_view b) {
  // char_traits<char> compares as unsigned bytes, and UTF-8 byte order is code-point order.
  return a.compare(b) < 0;
}

// Every refusal returns a pack without maps, which valid() reports as false. Version and digest
// are filled in just when at least one map passed, while `dropped` also counts the entries of a
// pack that ends up refused.
CuratedPack CuratedMapService::_parse_and_validate_pack(std::string_view text) {
  CuratedPack out;
  if (static_cast<int64_t>(text.size()) > MAX_PACK_BYTES) {
    log_error("Curated map pack refused: larger than 4 MiB");
    return out;
  }
  bool ok = false;
  ojson pack = parse_json(text, ok);
  const ojson* maps = ok && pack.is_object() ? read_arr(pack, "maps") : nullptr;
  if (!maps || maps->empty()) return out;
  for (const ojson& m : *maps) {
    if (!basic_entry_ok(m)) {
      ++out.dropped;
      continue;
    }
    // The same check the campaign launch applies, so no listed map fails there.
    const std::string problem = WorldMapGen::_curated_def_problem(m);
    if (!problem.empty()) {
      log_error("Curated map " + read_str(m, "id") + " dropped from the pack: " + problem);
      ++out.dropped;
      continue;
    }
    out.maps.push_back(m);
  }
  if (out.maps.empty()) return out;
  // Maps without a sort_order count as 999. The sort is stable, so maps with equal numbers keep
  // their order from the pack, and that order also decides which map the lookups below find first.
  std::stable_sort(out.maps.begin(), out.maps.end(), [](const ojson& a, const ojson& b) {
    return read_int(a, "sort_order", 999) < read_int(b, "sort_order", 999);
  });
  out.pack_version = read_str(pack, "pack_version", DEFAULT_PACK_VERSION);
  out.pack_sha256 = read_str(pack, "pack_sha256", "");
  return out;
}

// A file that cannot be read, is too long or is empty gives the same invalid pack as bad content,
// so callers need to test valid() alone.
CuratedPack CuratedMapService::_read_pack_file(const std::string& path) {
  std::string text;
  if (!FileOps::current().read_file(path, text, MAX_PACK_BYTES) || text.empty()) return CuratedPack{};
  return _parse_and_validate_pack(text);
}

// Leaves the thumbnail cache alone; a caller that replaces maps already handed out has to clear
// it, as sync_from_server() does.
void CuratedMapService::_apply_pack(CuratedPack pack, Source source) {
  _maps = std::move(pack.maps);
  _pack_version = std::move(pack.pack_version);
  _pack_sha256 = std::move(pack.pack_sha256);
  _source = source;
  _dropped = pack.dropped;
}

void CuratedMapService::ensure_loaded() {
  if (_loaded && !_maps.empty()) return;
  _loaded = true;
  CuratedPack builtin = _read_pack_file(_builtin_path());
  CuratedPack cached = _read_pack_file(_cache_path());
  // A valid cache wins a tie and loses only to a newer built-in pack. With "2026.12.05-v1" cached
  // and "2026.12.06-v1" built in, as after a game update, the built-in pack is used; with equal
  // versions the cache is.
  if (cached.valid() && (!builtin.valid() || !_version_less(cached.pack_version, builtin.pack_version))) {
    _apply_pack(std::move(cached), Source::CACHE);
  } else if (builtin.valid()) {
    _apply_pack(std::move(builtin), Source::BUILTIN);
  } else {
    // Nothing usable: the version stays, and the next getter reads the files again.
    _maps.clear();
    _source = Source::NONE;
    _dropped = 0;
  }
}

// The reference is to the shared list itself. Applying another pack replaces its elements, so
// don't hold on to them across a sync; copy what must last.
const std::vector<ojson>& CuratedMapService::get_maps() {
  ensure_loaded();
  return _maps;
}

ojson CuratedMapService::get_map_by_id(std::string_view map_id) {
  ensure_loaded();
  for (const ojson& m : _maps) {
    // If two maps share an id, the one earlier in sort order is returned.
    if (read_str(m, "id") == map_id) return m;
  }
  return ojson::object();
}

// Takes the first recommended map in sort order, or the first map of all when none is marked.
ojson CuratedMapService::get_default_map() {
  ensure_loaded();
  for (const ojson& m : _maps) {
    if (read_bool(m, "recommended", false)) return m;
  }
  return _maps.empty() ? ojson::object() : _maps.front();
}

std::string CuratedMapService::get_pack_version() {
  ensure_loaded();
  return _pack_version;
}

std::string CuratedMapService::get_pack_sha256() {
  ensure_loaded();
  return _pack_sha256;
}

std::string CuratedMapService::resolve_text(const ojson& map_def, std::string_view i18n_field,
                                            std::string_view key_field, std::string_view locale,
                                            std::string_view translated_by_key) {
  const std::string key = read_str(map_def, key_field, "");
  // A translation equal to its key counts as no translation. The map's own texts are tried next:
  // the asked locale, then "en", then "zh_CN".
  if (!translated_by_key.empty() && translated_by_key != key) return std::string(translated_by_key);
  if (const ojson* texts = read_obj(map_def, i18n_field)) {
    for (std::string_view code : {locale, std::string_view("en"), std::string_view("zh_CN")}) {
      std::string t = read_str(*texts, code, "");
      if (!t.empty()) return t;
    }
    // A text in some other language is preferred to a bare key, so the first non-empty one is
    // taken.
    for (const auto& [code, value] : texts->items()) {
      if (value.is_string() && !value.get_ref<const std::string&>().empty()) return value.get<std::string>();
    }
  }
  // Here translated_by_key is either empty or equal to the key, so the caller gets the key itself.
  return translated_by_key.empty() ? key : std::string(translated_by_key);
}

bool CuratedMapService::_write_cache_atomic(std::string_view text) {
  FileOps& fs = FileOps::current();
  const std::string tmp = UserPaths::current().file(CACHE_TMP_FILE);
  const std::string target = _cache_path();
  if (tmp.empty() || target.empty()) return false;
  WriteOptions opts;
  // The bytes are synced before the rename; otherwise a crash could leave the cache name on a file
  // whose contents never reached the disk.
  opts.sync = true;
  // Renamed over the old cache in one step: a failure at any point leaves the old cache whole.
  if (fs.write_file(tmp, text, opts) && fs.rename_over(tmp, target)) return true;
  if (fs.exists(tmp)) fs.remove_file(tmp);
  return false;
}

QCoro::Task<bool> CuratedMapService::sync_from_server(QObject* api_node, bool force) {
  ensure_loaded();
  // The cast gives null for a null node or one of another type, and the null test below then ends
  // the call without a request.
  QPointer<QuendrelApi> api = qobject_cast<QuendrelApi*>(api_node);
  if (_sync_in_flight || !api) co_return false;
  // `force` skips the cooldown but not the in-flight check above, so two requests still don't
  // overlap.
  if (!force && _last_sync_ok_ms >= 0 &&
      Clock::current().monotonic_ms() - _last_sync_ok_ms < SYNC_COOLDOWN_MS) {
    co_return false;
  }
  // Set before the co_await, because control goes back to the event loop there and a second call
  // may come in. It is cleared right after the answer, ahead of the many early returns below, so
  // none of them can leave syncing blocked.
  _sync_in_flight = true;
  GatewayResult result = co_await api->get_curated_maps(_pack_version, _pack_sha256);
  _sync_in_flight = false;

  const ojson r = result.to_json();
  const ojson* rsp_obj = read_obj(r, "rsp");
  // The payload may sit under "rsp" or at the top level. This refers into `r`, which must
  // therefore live as long as `rsp` is used.
  const ojson& rsp = rsp_obj ? *rsp_obj : r;
  int64_t code = -1;
  if (const ojson* base = read_obj(rsp, "base")) {
    const ojson* c = read_any(*base, "code");
    // The code inside "base" goes first and the top-level one is the fallback. When neither is
    // there the value stays -1, so an answer without a code counts as failed and starts no
    // cooldown.
    code = c ? to_int64(*c, -1) : read_int(r, "code", -1);
  } else {
    code = read_int(r, "code", -1);
  }
  if (code != 0) co_return false;
  // The cooldown runs from any successful answer, "not modified" included.
  _last_sync_ok_ms = Clock::current().monotonic_ms();
  if (read_bool(rsp, "notModified", false)) co_return false;
  const std::string pack_json = read_str(rsp, "packJson", "");
  if (pack_json.empty()) co_return false;
  if (static_cast<int64_t>(pack_json.size()) > MAX_PACK_BYTES) {
    log_error("Curated map pack from the backend refused: larger than 4 MiB");
    co_return false;
  }
  CuratedPack pack = _parse_and_validate_pack(pack_json);
  if (!pack.valid()) {
    log_error("Curated map pack from the backend refused: no usable map");
    co_return false;
  }
  // Only an older pack is turned away here. One with the same version passes and replaces the
  // current maps, which lets the backend correct a pack without a new version.
  if (!_pack_version.empty() && !pack.pack_version.empty() && _version_less(pack.pack_version, _pack_version))
    co_return false;
  // Stored before it is applied: if the write fails, memory keeps the old pack, matching the old
  // cache file. The raw answer is written, not the filtered maps, so the next load checks each
  // entry again.
  if (!_write_cache_atomic(pack_json)) {
    log_error("Curated map cache could not be written");
    co_return false;
  }
  _apply_pack(std::move(pack), Source::CACHE);
  // Callers still holding an image keep it alive through their shared_ptr.
  _thumb_cache.clear();
  co_return true;
}

std::shared_ptr<const RgbaImage> CuratedMapService::build_thumbnail(const ojson& map_def, int tile_px) {
  const std::string key = read_str(map_def, "id", "unknown") + ":" + std::to_string(tile_px);
  if (auto it = _thumb_cache.find(key); it != _thumb_cache.end()) return it->second;
  const int64_t w = read_int(map_def, "width", 28);
  const int64_t h = read_int(map_def, "height", 22);
  const ojson* tiles = read_arr(map_def, "tiles");
  // The side limits come before the multiplication in this chain, so w * h stays within 64 bits.
  if (w <= 0 || h <= 0 || w > INT32_MAX || h > INT32_MAX || !tiles || static_cast<int64_t>(tiles->size()) != w * h)
    return nullptr;
  // Cells are at least 2 pixels wide, even when a smaller tile_px is asked for.
  const int64_t s = std::max(2, tile_px);
  // 128 cells of 6 pixels make 768 and pass; 129 cells make 774 and are refused before any image
  // memory is allocated.
  if (w * s > MAX_THUMB_SIDE_PX || h * s > MAX_THUMB_SIDE_PX) {
    log_error("Curated map thumbnail of " + read_str(map_def, "id") + " refused: larger than 768 pixels a side");
    return nullptr;
  }
  auto img = std::make_shared<RgbaImage>(static_cast<int>(w * s), static_cast<int>(h * s));
  const ojson* biomes = read_arr(map_def, "biomes");
  const size_t biome_count = biomes ? biomes->size() : 0;
  for (int64_t y = 0; y < h; ++y) {
    for (int64_t x = 0; x < w; ++x) {
      const size_t i = static_cast<size_t>(y * w + x);
      // A missing or short biome list is allowed: cells past its end count as biome 0.
      const int64_t biome = i < biome_count ? to_int64((*biomes)[i], 0) : 0;
      const int64_t tile = to_int64((*tiles)[i], 0);
      Rgba8 c = hex_colour(ZONE_COLOURS[std::min<int64_t>(biome & 7, 5)]);
      // The order sets the priority: ocean, then other water, then obstacle, then road. A water
      // cell that also holds a road tile is drawn as water.
      if (biome & WorldMapGen::OCEAN_BIOME_FLAG) {
        c = hex_colour(0x0D2C52);
      } else if (biome & WorldMapGen::WATER_BIOME_FLAG) {
        c = hex_colour(0x1B6399);
      } else if (tile == WorldMapGen::TILE_OBSTACLE) {
        c = Rgba8{darken(c.r), darken(c.g), darken(c.b), 255};
      } else if (tile == WorldMapGen::TILE_ROAD) {
        c = hex_colour(0xD6E7EE);
      }
      img->fill_rect(x * s, y * s, s, s, c);
    }
  }
  if (const ojson* objects = read_obj(map_def, "objects")) {
    const int64_t r = std::max<int64_t>(1, s / 2);
    for (const auto& [cell, obj] : objects->items()) {
      if (!obj.is_object()) continue;
      const ojson* pos = read_arr(obj, "pos");
      if (!pos || pos->size() < 2) continue;
      const std::string type = read_str(obj, "type");
      Rgba8 fill, ring;
      // A castle without an owner_id reads as -1 and is not marked, as is one with a negative
      // owner.
      if (type == "CASTLE" && read_int(obj, "owner_id", -1) >= 0) {
        fill = hex_colour(0x38BDF8);
        ring = hex_colour(0xE0F2FE);
      } else if (type == "SANCTUM") {
        fill = hex_colour(0xD946EF);
        ring = hex_colour(0xF5D0FE);
      } else {
        continue;
      }
      // Positions far off the map only need to stay off it.
      const int64_t px = std::clamp<int64_t>(to_int64((*pos)[0], 0), -1'000'000, 1'000'000) * s;
      const int64_t py = std::clamp<int64_t>(to_int64((*pos)[1], 0), -1'000'000, 1'000'000) * s;
      // The ring is a square reaching r pixels past the cell. At s = 4, r is 2: cell 3 starts at
      // pixel 12, so the ring starts at 10 and is 8 wide. The start is held at 0 and the size is
      // cut at the image's far edge.
      const int64_t rx = std::max<int64_t>(0, px - r), ry = std::max<int64_t>(0, py - r);
      const int64_t rw = std::min<int64_t>(s + 2 * r, img->width - rx);
      const int64_t rh = std::min<int64_t>(s + 2 * r, img->height - ry);
      img->fill_rect(rx, ry, rw, rh, ring);
      // Drawn after the ring, so the ring stays visible only around the cell.
      img->fill_rect(px, py, s, s, fill);
    }
  }
  // Turned into a pointer to const, because the cache and all callers share this one image.
  std::shared_ptr<const RgbaImage> out = std::move(img);
  _thumb_cache[key] = out;
  return out;
}

}  // namespace qdr
