// qdr-assetgen --out DIR: writes every generated asset under DIR/assets and prints files= bytes=.

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageWriter>

#include <cstdio>
#include <cstring>

#include "tools/assetgen/asset_gen.h"

namespace qdr::assetgen {

// The function-local static is built on first use, so registrars in other source files can add to
// it during static initialization, before main runs, in whatever order those files start up.
// Registering a name twice keeps the later function.
std::map<std::string, GeneratorFn>& generator_registry() {
  static std::map<std::string, GeneratorFn> registry;
  return registry;
}

// Both the unchanged and the rewritten case count towards the totals, so files= and bytes= do not
// depend on what was already on disk. A failure sets _ok to false, and no later success sets it
// back.
bool AssetWriter::write_bytes(const QString& rel, const QByteArray& bytes) {
  const QString path = _root + "/assets/" + rel;
  QDir().mkpath(QFileInfo(path).absolutePath());
  // Unchanged files are left alone so their times do not trigger rebuilds.
  QFile old(path);
  // Comparing sizes first avoids reading a file that must differ anyway.
  if (old.open(QIODevice::ReadOnly) && old.size() == bytes.size() && old.readAll() == bytes) {
    ++_files;
    _bytes += bytes.size();
    return true;
  }
  // Releases the read handle before the same path is opened for truncation.
  old.close();
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size()) {
    std::fprintf(stderr, "cannot write %s\n", path.toUtf8().constData());
    _ok = false;
    return false;
  }
  ++_files;
  _bytes += bytes.size();
  return true;
}

// Encodes into memory first, so write_bytes can compare the result with the existing file, and a
// failed encode leaves that file untouched.
bool AssetWriter::write_image(const QString& rel, const QImage& image, int jpeg_quality) {
  QByteArray bytes;
  QBuffer buf(&bytes);
  buf.open(QIODevice::WriteOnly);
  const bool jpeg = rel.endsWith(".jpg") || rel.endsWith(".jpeg");
  QImageWriter writer(&buf, jpeg ? "jpeg" : "png");
  if (jpeg) {
    writer.setQuality(jpeg_quality);
  } else {
    // Qt's PNG writer takes 0..100 here; 9 would store the pixels almost raw.
    writer.setCompression(100);
  }
  // JPEG has no alpha channel, so the image is brought to an opaque format before encoding.
  const QImage img = jpeg ? image.convertToFormat(QImage::Format_RGB32) : image;
  if (!writer.write(img)) {
    std::fprintf(stderr, "cannot encode %s\n", rel.toUtf8().constData());
    _ok = false;
    return false;
  }
  return write_bytes(rel, bytes);
}

}  // namespace qdr::assetgen

int main(int argc, char** argv) {
  // Fonts need a GUI application; offscreen keeps it headless.
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // Built before the arguments are parsed, because Qt takes its own options, such as -platform,
  // out of argc and argv.
  QGuiApplication app(argc, argv);
  QString out;
  QString only;
  for (int i = 1; i < argc; ++i) {
    // An option given last without a value fails the i + 1 test and ends in the usage message.
    if (std::strcmp(argv[i], "--out") == 0 && i + 1 < argc) {
      out = QString::fromLocal8Bit(argv[++i]);
    } else if (std::strcmp(argv[i], "--only") == 0 && i + 1 < argc) {
      only = QString::fromLocal8Bit(argv[++i]);
    } else {
      std::fprintf(stderr, "usage: qdr-assetgen --out DIR [--only GENERATOR]\n");
      return 2;
    }
  }
  if (out.isEmpty()) {
    std::fprintf(stderr, "usage: qdr-assetgen --out DIR [--only GENERATOR]\n");
    return 2;
  }
  if (!only.isEmpty() && qdr::assetgen::generator_registry().count(only.toStdString()) == 0) {
    // A mistyped name would otherwise write nothing and still succeed.
    std::fprintf(stderr, "qdr-assetgen: unknown generator: %s\n", only.toLocal8Bit().constData());
    return 2;
  }
  qdr::assetgen::AssetWriter writer(QDir(out).absolutePath());
  // Generators return nothing, so a failed write does not stop the ones after it; the writer
  // remembers it and the exit code becomes 1.
  for (auto& [name, fn] : qdr::assetgen::generator_registry()) {
    if (!only.isEmpty() && QString::fromStdString(name) != only) continue;
    fn(writer);
  }
  std::printf("files=%lld bytes=%lld\n", static_cast<long long>(writer.files()),
              static_cast<long long>(writer.bytes()));
  return writer.ok() ? 0 : 1;
}
