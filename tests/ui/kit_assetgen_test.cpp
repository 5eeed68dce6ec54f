// The interface art generators write the same bytes on every run.

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <map>

namespace qdr {
namespace {

// Keys are paths relative to root, so trees written under two different temporary directories
// compare equal when their file names and contents match. A file that cannot be opened gets no
// entry, and neither does an empty directory.
std::map<QString, QByteArray> tree(const QString& root) {
  std::map<QString, QByteArray> out;
  QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    QFile f(path);
    if (f.open(QIODevice::ReadOnly))
      out[QDir(root).relativeFilePath(path)] = QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
  }
  return out;
}

TEST(KitAssetgen, InterfaceArtRepeatsByteForByte) {
  const QString tool = QFileInfo(QDR_GAME_BINARY).absolutePath() + "/qdr-assetgen";
  ASSERT_TRUE(QFileInfo::exists(tool)) << tool.toStdString();
  for (const char* gen : {"ui_art", "ui_icons"}) {
    QTemporaryDir a, b;
    for (QTemporaryDir* d : {&a, &b}) {
      QProcess p;
      p.start(tool, {"--out", d->path(), "--only", gen});
      // The limit is in milliseconds, here two minutes. The wait also returns false when the tool
      // could not be started.
      ASSERT_TRUE(p.waitForFinished(120000));
      EXPECT_EQ(p.exitCode(), 0) << gen;
      EXPECT_TRUE(p.readAllStandardOutput().startsWith("files=")) << gen;
    }
    const auto ta = tree(a.path()), tb = tree(b.path());
    // Two empty trees would compare equal, so a generator that writes nothing has to fail here.
    EXPECT_FALSE(ta.empty()) << gen;
    EXPECT_EQ(ta, tb) << gen;
  }
}

TEST(KitAssetgen, AnUnknownGeneratorNameIsABadArgument) {
  const QString tool = QFileInfo(QDR_GAME_BINARY).absolutePath() + "/qdr-assetgen";
  QTemporaryDir out;
  QProcess p;
  p.start(tool, {"--out", out.path(), "--only", "no_such_generator"});
  ASSERT_TRUE(p.waitForFinished(60000));
  EXPECT_EQ(p.exitCode(), 2);
  EXPECT_TRUE(p.readAllStandardError().contains("no_such_generator"));
  EXPECT_TRUE(tree(out.path()).empty());
}

// Earlier generators leave the heap dirty, so a picture that lets uninitialised pixels through
// only shows it in a whole run: two whole runs side by side must write the same tree.
TEST(KitAssetgen, WholeRunRepeatsByteForByte) {
  const QString tool = QFileInfo(QDR_GAME_BINARY).absolutePath() + "/qdr-assetgen";
  ASSERT_TRUE(QFileInfo::exists(tool)) << tool.toStdString();
  QTemporaryDir a, b;
  QProcess pa, pb;
  // Both processes start before either is waited on, so the runs can overlap.
  pa.start(tool, {"--out", a.path()});
  pb.start(tool, {"--out", b.path()});
  for (QProcess* p : {&pa, &pb}) {
    ASSERT_TRUE(p->waitForFinished(480000));
    EXPECT_EQ(p->exitCode(), 0);
  }
  const auto ta = tree(a.path()), tb = tree(b.path());
  // Exactly 200 files fails and 201 passes, which stops two equally short runs from counting as a
  // match.
  EXPECT_GT(ta.size(), 200u);
  // With equal sizes, finding every path of ta in tb proves the path sets are identical, so no
  // reverse loop is needed.
  ASSERT_EQ(ta.size(), tb.size());
  for (const auto& [path, hash] : ta) {
    auto it = tb.find(path);
    // Must abort the test, since the next line dereferences it.
    ASSERT_NE(it, tb.end()) << path.toStdString();
    EXPECT_EQ(hash, it->second) << path.toStdString();
  }
}

}  // namespace
}  // namespace qdr
