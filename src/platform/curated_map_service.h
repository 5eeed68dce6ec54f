#pragma once
// CuratedMapService: the curated map pack. Chooses between the pack built into the game data
// and a newer one the backend handed out (kept in the user data directory), checks packs,
// hands out their maps, resolves map texts by language, syncs with the backend under a
// cooldown and draws small map thumbnails. Static functions over one process-wide state.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <QObject>

#include <qcoro/qcorotask.h>

#include "data/json_util.h"
#include "platform/rgba_image.h"

namespace qdr {

// A checked pack: its version, its self-stated digest and the maps that passed, sorted.
struct CuratedPack {
  std::string pack_version;
  std::string pack_sha256;
  std::vector<ojson> maps;
  int dropped = 0;  // entries of `maps` left out
  bool valid() const { return !maps.empty(); }
};

class CuratedMapService {
 public:
  static constexpr int64_t SYNC_COOLDOWN_MS = 60000;
  static constexpr const char* BUILTIN_FILE = "curated_maps.json";
  static constexpr const char* CACHE_FILE = "curated_maps_cache.json";
  static constexpr const char* CACHE_TMP_FILE = "curated_maps_cache.tmp";
  static constexpr const char* DEFAULT_PACK_VERSION = "2026.12.06-v1";
  // A pack is refused above this size (the shipped one is far smaller).
  static constexpr int64_t MAX_PACK_BYTES = 4 * 1024 * 1024;
  // 128 cells of 6 pixels: no thumbnail is drawn larger than this a side.
  static constexpr int64_t MAX_THUMB_SIDE_PX = 768;

  enum class Source { NONE, BUILTIN, CACHE };

  static void ensure_loaded();
  static const std::vector<ojson>& get_maps();
  // Copies: an empty record when there is none.
  static ojson get_map_by_id(std::string_view map_id);
  static ojson get_default_map();
  static std::string get_pack_version();
  static std::string get_pack_sha256();
  static std::string resolve_text(const ojson& map_def, std::string_view i18n_field, std::string_view key_field,
                                  std::string_view locale, std::string_view translated_by_key);
  // True only when a new pack was stored and loaded. `api_node` is the QuendrelApi node.
  static QCoro::Task<bool> sync_from_server(QObject* api_node, bool force = false);
  // Null for a malformed map; the same picture for the same id and cell size until a new pack.
  static std::shared_ptr<const RgbaImage> build_thumbnail(const ojson& map_def, int tile_px = 4);

  // --- internals (also read by the tools and tests) ---
  static CuratedPack _parse_and_validate_pack(std::string_view text);
  static CuratedPack _read_pack_file(const std::string& path);
  static bool _write_cache_atomic(std::string_view text);
  static void _apply_pack(CuratedPack pack, Source source);
  // Code-point order of two version texts.
  static bool _version_less(std::string_view a, std::string_view b);
  static std::string _builtin_path();
  static std::string _cache_path();
  // Back to the state before the first call (tests, tools).
  static void _reset();

  // The data directory holding the built-in pack (the game data's by default).
  static std::string data_dir;

  static bool _loaded;
  static std::string _pack_version;
  static std::string _pack_sha256;
  static std::vector<ojson> _maps;
  static Source _source;
  static int _dropped;
  static std::map<std::string, std::shared_ptr<const RgbaImage>> _thumb_cache;
  static bool _sync_in_flight;
  static int64_t _last_sync_ok_ms;
};

}  // namespace qdr
