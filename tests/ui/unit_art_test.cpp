/*
 * Checks the generated unit and hero pictures in two ways: by their size and transparency, and by
 * running the generator again and comparing the bytes. Both tests walk the list from art_paths(),
 * which is built from the unit table and the portrait profiles, so a new entry in either is
 * covered without a change here.
 */
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "ui/cards/hero_portrait.h"
#include "unit_card_fixture.h"

namespace qdr {
namespace {

using namespace card_test;

QByteArray bytes_of(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

std::vector<QString> art_paths() {
  std::vector<QString> out;
  for (const std::string& id : game_data().units.ids()) out.push_back("units/" + QString::fromStdString(id) + ".png");
  for (const PortraitProfile& p : HeroPortrait::PROFILES) {
    out.push_back("concepts/hero_" + QString::fromLatin1(p.key.data(), static_cast<int>(p.key.size())) + ".jpg");
  }
  out.push_back("concepts/hero_frontier_stargate.jpg");
  return out;
}

TEST(UnitArtTest, EveryUnitAndPortraitHasItsPicture) {
  ensure_app();
  // Pins the table size, because the loop below would quietly check fewer pictures if units went
  // missing.
  ASSERT_EQ(game_data().units.size(), 77u);
  for (const QString& rel : art_paths()) {
    const QImage img(generated_assets() + "/" + rel);
    ASSERT_FALSE(img.isNull()) << rel.toStdString();
    if (rel.startsWith("units/")) {
      EXPECT_EQ(img.size(), QSize(256, 256)) << rel.toStdString();
      // The shadow marks the foot line at 232; walkers stand on it, flyers hover above.
      EXPECT_GT(qAlpha(img.pixel(128, 233)), 0) << rel.toStdString();
      // Cuts off "units/" (6 characters) and ".png" (4): the 20 characters of
      // "units/FR_T1_BASE.png" leave the 10 of "FR_T1_BASE".
      const std::string id = rel.mid(6, rel.size() - 10).toStdString();
      const ojson u = unit(id);
      const bool hovers = read_bool(u, "flying", false);
      if (!hovers) {
        int foot = 0;
        // Counts nearly opaque pixels in the 13 rows around the foot line; the threshold of 200
        // keeps faint ones from passing as a foot.
        for (int y = 222; y <= 234; ++y)
          for (int x = 0; x < 256; ++x) foot += qAlpha(img.pixel(x, y)) > 200 ? 1 : 0;
        EXPECT_GT(foot, 10) << id;
      }
      EXPECT_EQ(qAlpha(img.pixel(2, 2)), 0) << rel.toStdString();
    } else {
      EXPECT_EQ(img.size(), QSize(512, 512)) << rel.toStdString();
    }
  }
}

TEST(UnitArtTest, ASecondGeneratorRunWritesTheSameBytes) {
  ensure_app();
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  for (const char* gen : {"units", "portraits"}) {
    QProcess p;
    p.start(QString::fromUtf8(QDR_ASSETGEN_BINARY), {"--out", dir.path(), "--only", gen});
    ASSERT_TRUE(p.waitForFinished(120000));
    ASSERT_EQ(p.exitCode(), 0) << gen;
  }
  for (const QString& rel : art_paths()) {
    const QByteArray a = bytes_of(generated_assets() + "/" + rel);
    const QByteArray b = bytes_of(dir.path() + "/assets/" + rel);
    // Without this, two missing files would both read as empty and compare equal.
    ASSERT_FALSE(a.isEmpty()) << rel.toStdString();
    EXPECT_EQ(QCryptographicHash::hash(a, QCryptographicHash::Sha256),
              QCryptographicHash::hash(b, QCryptographicHash::Sha256))
        << rel.toStdString();
  }
}

}  // namespace
}  // namespace qdr
