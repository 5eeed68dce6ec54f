#include "ui/kit/asset_store.h"

#include <cstdlib>
#include <mutex>

#include <QDir>
#include <QThreadPool>
#include <QFileInfo>
#include <QImageReader>
#include <QMutexLocker>
#include <QRegularExpression>

#include "data/data_loader.h"

namespace qdr {

namespace {
// What one warm-up decodes at most.
constexpr int64_t WARM_BYTES = 24ll << 20;

QString canonical_dir(const QString& dir) {
  const QString c = QFileInfo(dir).canonicalFilePath();
  return c;
}
}  // namespace

AssetStore& AssetStore::instance() {
  static AssetStore store(default_roots());
  return store;
}

AssetStore::AssetStore(QStringList roots) {
  // A pool of its own: the raster engine hands large fills to the global pool and waits for them.
  _warm_pool.setMaxThreadCount(2);
  set_roots(std::move(roots));
}

AssetStore::~AssetStore() { _warm_pool.waitForDone(); }

QStringList AssetStore::default_roots() {
  const QString env = QString::fromLocal8Bit(qgetenv(ENV_ASSET_DIR)).trimmed();
  if (!env.isEmpty()) return {env};
  QStringList roots;
  roots << QString::fromUtf8(DataLoader::DATA_DIR);
#ifdef QDR_GENERATED_ASSET_DIR
  roots << QStringLiteral(QDR_GENERATED_ASSET_DIR);
#endif
  return roots;
}

void AssetStore::set_roots(QStringList roots) {
  QMutexLocker lock(&_mutex);
  _roots = std::move(roots);
  _canonical_roots.clear();
  for (const QString& r : _roots) _canonical_roots << canonical_dir(r);
  _paths.clear();
  _images.clear();
  ++_generation;
}

void AssetStore::clear() {
  QMutexLocker lock(&_mutex);
  _paths.clear();
  _images.clear();
  ++_generation;
}

bool AssetStore::is_safe_id(const QString& id) {
  static const QRegularExpression re(QStringLiteral("^[A-Za-z0-9_]+$"));
  return !id.isEmpty() && id.size() <= 128 && re.match(id).hasMatch();
}

QString AssetStore::id_path(const QString& pattern, const QString& id) {
  if (!is_safe_id(id)) return {};
  return pattern.arg(id);
}

bool AssetStore::is_safe_relative_path(const QString& rel) {
  static const QRegularExpression part(QStringLiteral("^[A-Za-z0-9_.\\-]+$"));
  if (rel.isEmpty() || rel.size() > 512 || rel.startsWith('/')) return false;
  const QStringList parts = rel.split('/');
  for (const QString& p : parts) {
    if (p.isEmpty() || p == "." || p == "..") return false;
    if (!part.match(p).hasMatch()) return false;
  }
  return true;
}

QString AssetStore::_resolve_locked(const QString& asset_path) {
  auto it = _paths.find(asset_path);
  if (it != _paths.end()) return it->second;
  QString found;
  if (is_safe_relative_path(asset_path)) {
    for (const QString& croot : _canonical_roots) {
      if (croot.isEmpty()) continue;
      const QFileInfo fi(croot + '/' + asset_path);
      if (!fi.isFile()) continue;
      // Links may not lead out of the root.
      const QString canon = fi.canonicalFilePath();
      if (canon.isEmpty() || !canon.startsWith(croot + '/')) continue;
      found = canon;
      break;
    }
  }
  _paths.emplace(asset_path, found);
  return found;
}

QString AssetStore::resolve(const QString& asset_path) {
  QMutexLocker lock(&_mutex);
  return _resolve_locked(asset_path);
}

Picture AssetStore::image(const QString& asset_path) {
  QString file;
  uint64_t generation = 0;
  {
    QMutexLocker lock(&_mutex);
    auto it = _images.find(asset_path);
    if (it != _images.end()) return it->second;
    file = _resolve_locked(asset_path);
    generation = _generation;
  }
  // Decoded without the lock: a warm-up decoding elsewhere must not hold up the UI thread's look-ups.
  Picture pic;
  pic.resource_path = asset_path;
  if (!file.isEmpty() && QFileInfo(file).size() > 0) {
    QImageReader reader(file);
    // Hostile files must not ask for huge allocations.
    reader.setAllocationLimit(256);
    const QSize sz = reader.size();
    if (!sz.isValid() || (sz.width() <= 8192 && sz.height() <= 8192)) {
      QImage img = reader.read();
      if (!img.isNull()) {
        pic.image = img.convertToFormat(img.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
        pic.file = file;
      } else {
        qWarning("asset %s: %s", qUtf8Printable(asset_path), qUtf8Printable(reader.errorString()));
      }
    }
  }
  QMutexLocker lock(&_mutex);
  // Roots changed meanwhile: the picture may come from an old root and is not kept.
  if (generation != _generation) return pic;
  // Two threads may have decoded the same file: the first one kept wins, so every caller shares it.
  return _images.emplace(asset_path, pic).first->second;
}

void AssetStore::warm(const QStringList& asset_paths) {
  QStringList todo;
  {
    QMutexLocker lock(&_mutex);
    for (const QString& p : asset_paths)
      if (!p.isEmpty() && !_images.count(p) && !todo.contains(p)) todo.push_back(p);
  }
  if (todo.isEmpty()) return;
  // Decodes still running at exit would meet a half torn-down Qt: the exit waits for them first.
  if (this == &instance()) {
    static std::once_flag hooked;
    std::call_once(hooked, [] { std::atexit([] { instance().wait_for_warm(); }); });
  }
  _warm_pool.start([this, todo] {
    // Each warm-up is bounded; what it does not reach is decoded when first drawn.
    int64_t bytes = 0;
    for (const QString& p : todo) {
      if (bytes >= WARM_BYTES) break;
      bytes += image(p).image.sizeInBytes();
    }
  });
}

void AssetStore::wait_for_warm() { _warm_pool.waitForDone(); }

int AssetStore::cached_count() {
  QMutexLocker lock(&_mutex);
  return static_cast<int>(_images.size());
}

}  // namespace qdr
