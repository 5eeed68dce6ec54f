/*
 * Turns a picture or an event log into a short text and either compares that text with a golden
 * file or records it as the new one. Both kinds meet in check_golden(); pictures first pass
 * through check_png_bytes(), which reduces them to one line holding their SHA-256. A picture
 * arrives either as a file already on disk or as a QImage that is encoded here. Mismatches are
 * reported through gtest macros and not through return values, so a caller carries on after a
 * failed check.
 */
#include "ui_oracles.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace qdr::ui_test {

namespace {

bool updating() { return qEnvironmentVariable("QDR_UPDATE_ORACLES") == "1"; }

QString oracle_path(const QString& kind, const QString& file) {
  return QString::fromUtf8(QDR_SOURCE_DIR) + "/tests/ui/oracles/" + kind + "/" + file;
}

// `ok` tells a file that could not be opened from one that is merely empty, since both give empty
// bytes.
QByteArray read_all(const QString& path, bool& ok) {
  QFile f(path);
  ok = f.open(QIODevice::ReadOnly);
  return ok ? f.readAll() : QByteArray();
}

// Writes or compares one golden file; `what` names it in the failure.
void check_golden(const QString& golden, const QByteArray& got, const std::string& what) {
  if (updating()) {
    QDir().mkpath(QFileInfo(golden).absolutePath());
    QFile f(golden);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << golden.toStdString();
    f.write(got);
    return;
  }
  bool ok = false;
  const QByteArray want = read_all(golden, ok);
  // ASSERT_TRUE leaves only this function; the test that asked for the check keeps running.
  ASSERT_TRUE(ok) << "no recorded oracle for " << what << " (" << golden.toStdString()
                  << "); record it with QDR_UPDATE_ORACLES=1";
  EXPECT_EQ(got.toStdString(), want.toStdString())
      << what << " changed; if that is meant, rerun with QDR_UPDATE_ORACLES=1 and review the result";
}

void check_png_bytes(const QByteArray& bytes, const QString& path) {
  // This comes before the golden file is touched, so "off" also keeps update mode from recording
  // pictures. Event streams are still checked.
  if (qEnvironmentVariable("QDR_PNG_ORACLES") == "off") return;
  // Only the last suffix is dropped and the folder is ignored, so pictures with the same file name
  // share one golden file.
  const QString name = QFileInfo(path).completeBaseName();
  const QByteArray line = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex() + '\n';
  check_golden(oracle_path("png", name + ".sha256"), line, "picture " + name.toStdString());
}

}  // namespace

QString shots_dir() {
  QString root = qEnvironmentVariable("QDR_SHOT_ROOT");
  if (root.isEmpty()) root = QDir::current().absoluteFilePath("ui_shots");
  QString test = "outside_tests";
  if (const auto* info = ::testing::UnitTest::GetInstance()->current_test_info()) {
    test = QString::fromUtf8(info->test_suite_name()) + '.' + QString::fromUtf8(info->name());
    // Parameterised tests have slashes in their names, which would add folder levels:
    // "All/Card.Opens/0" becomes "All_Card.Opens_0".
    test.replace(QRegularExpression("[^A-Za-z0-9_.-]"), "_");
  }
  const QString dir = root + '/' + test;
  QDir().mkpath(dir);
  return dir;
}

void expect_png_oracle(const QString& path) {
  bool ok = false;
  const QByteArray bytes = read_all(path, ok);
  ASSERT_TRUE(ok) << path.toStdString();
  check_png_bytes(bytes, path);
}

bool save_checked_png(const QImage& image, const QString& path) {
  // Hashed before it touches the disk: a file read back could be another process's.
  QByteArray bytes;
  {
    QBuffer buf(&bytes);
    if (!buf.open(QIODevice::WriteOnly) || !image.save(&buf, "PNG")) return false;
  }
  // A changed hash fails the test but does not stop the write below, so the new picture is there
  // to look at.
  check_png_bytes(bytes, path);
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

void expect_event_oracle(const std::string& name, const EventLog& events) {
  QByteArray text;
  for (const auto& [event, params] : events) {
    ojson shown = params;
    // A campaign's id is drawn at random: only its form is kept.
    if (shown.is_object() && shown.contains("campaign_id")) {
      // An id that is not a string is read as empty, which the pattern rejects, so it shows up as
      // malformed.
      const QString id = QString::fromStdString(shown["campaign_id"].is_string() ? shown["campaign_id"].get<std::string>() : "");
      shown["campaign_id"] = QRegularExpression("^[0-9a-f]{32}$").match(id).hasMatch() ? "<32 hex>" : "<malformed>";
    }
    text += QByteArray::fromStdString(event) + ' ';
    // Indent -1 keeps each event on one line, and the replace handler substitutes invalid UTF-8
    // where dump() would otherwise throw.
    text += QByteArray::fromStdString(shown.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)) + '\n';
  }
  check_golden(oracle_path("events", QString::fromStdString(name) + ".txt"), text, "event stream " + name);
}

}  // namespace qdr::ui_test
