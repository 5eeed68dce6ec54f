#pragma once
// AssetStore: finds and decodes the pictures the screens name ("assets/ui/home_bg.jpg"). An
// asset path is looked up under each root in turn — the data directory, then the build's
// generated assets (QDR_GENERATED_ASSET_DIR) — and $QDR_ASSET_DIR, when set, is the only root.
// Paths are checked part by part and must stay under their root (also through links); ids
// spliced into a path must match ^[A-Za-z0-9_]+$ (id_path). Results and misses are cached; each
// picture keeps the asset path it was asked by. Thread-safe; decode never happens in paintEvent
// when screens warm what they draw.
//
//   Picture bg = AssetStore::instance().image("assets/ui/home_bg.jpg");
//   QString p = AssetStore::id_path("assets/units/%1.png", unit_id);   // "" for a bad id
//   if (!bg.isNull()) painter.drawImage(r, bg.image);

#include <QImage>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QThreadPool>

#include <cstdint>
#include <map>
#include <optional>

namespace qdr {

struct Picture {
  QImage image;
  QString resource_path;  // the asset path asked for, e.g. "assets/icons/SK_WISDOM.png"
  QString file;           // the file it was read from
  bool isNull() const { return image.isNull(); }
};

class AssetStore {
 public:
  static constexpr const char* ENV_ASSET_DIR = "QDR_ASSET_DIR";

  // The process-wide store over the default roots.
  static AssetStore& instance();
  // A store over fixed roots (tests).
  explicit AssetStore(QStringList roots);
  ~AssetStore();

  static QStringList default_roots();
  const QStringList& roots() const { return _roots; }
  // Replaces the roots and forgets every cached result.
  void set_roots(QStringList roots);
  void clear();

  // True for ids that may become part of a path.
  static bool is_safe_id(const QString& id);
  // `pattern` with its one %1 filled by `id`; "" when the id is not safe.
  static QString id_path(const QString& pattern, const QString& id);
  // A relative path of plain parts ([A-Za-z0-9_.-], no "." or ".." parts, no leading slash).
  static bool is_safe_relative_path(const QString& rel);

  // The file behind an asset path, "" when missing or unsafe. Cached, misses too.
  QString resolve(const QString& asset_path);
  bool exists(const QString& asset_path) { return !resolve(asset_path).isEmpty(); }
  // The decoded picture (PNG or JPEG), null when missing, empty or unreadable. Cached.
  Picture image(const QString& asset_path);
  int cached_count();
  // Decodes these pictures into the cache off the UI thread (already cached ones are skipped), so
  // a screen about to need them finds them ready; wait_for_warm() waits for what was started.
  void warm(const QStringList& asset_paths);
  void wait_for_warm();

 private:
  QString _resolve_locked(const QString& asset_path);

  QMutex _mutex;
  QStringList _roots;
  QStringList _canonical_roots;
  std::map<QString, QString> _paths;
  std::map<QString, Picture> _images;
  uint64_t _generation = 0;  // bumped when the roots change or the cache is cleared
  // Last, so it is gone (its decodes finished) before the maps it fills.
  QThreadPool _warm_pool;
};

}  // namespace qdr
