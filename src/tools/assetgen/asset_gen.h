#pragma once
// qdr-assetgen: every generator registers itself with QDR_ASSET_GENERATOR and writes its files
// under `out_root/assets/...` through AssetWriter, so the totals and the tree stay deterministic.

#include <QByteArray>
#include <QImage>
#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <string>

namespace qdr::assetgen {

class AssetWriter {
 public:
  explicit AssetWriter(QString out_root) : _root(std::move(out_root)) {}
  // `rel` is relative to DIR/assets, e.g. "ui/home_bg.jpg". Folders are made as needed.
  bool write_bytes(const QString& rel, const QByteArray& bytes);
  // PNG or JPEG by suffix; encoded with fixed settings so the bytes repeat.
  bool write_image(const QString& rel, const QImage& image, int jpeg_quality = 88);
  QString root() const { return _root; }
  int64_t files() const { return _files; }
  int64_t bytes() const { return _bytes; }
  bool ok() const { return _ok; }

 private:
  QString _root;
  int64_t _files = 0;
  int64_t _bytes = 0;
  bool _ok = true;
};

using GeneratorFn = std::function<void(AssetWriter&)>;

// Generators run in name order.
std::map<std::string, GeneratorFn>& generator_registry();

struct GeneratorRegistrar {
  GeneratorRegistrar(const std::string& name, GeneratorFn fn) { generator_registry()[name] = std::move(fn); }
};

}  // namespace qdr::assetgen

#define QDR_ASSETGEN_CAT2(a, b) a##b
#define QDR_ASSETGEN_CAT(a, b) QDR_ASSETGEN_CAT2(a, b)
#define QDR_ASSET_GENERATOR(name, fn) \
  static ::qdr::assetgen::GeneratorRegistrar QDR_ASSETGEN_CAT(_qdr_assetgen_, __LINE__)(name, fn)
