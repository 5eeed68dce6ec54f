#include "ui_oracles.h"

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
  ASSERT_TRUE(ok) << "no recorded oracle for " << what << " (" << golden.toStdString()
                  << "); record it with QDR_UPDATE_ORACLES=1";
  EXPECT_EQ(got.toStdString(), want.toStdString())
      << what << " changed; if that is meant, rerun with QDR_UPDATE_ORACLES=1 and review the result";
}

}  // namespace

void expect_png_oracle(const QString& path) {
  if (qEnvironmentVariable("QDR_PNG_ORACLES") == "off") return;
  bool ok = false;
  const QByteArray bytes = read_all(path, ok);
  ASSERT_TRUE(ok) << path.toStdString();
  const QString name = QFileInfo(path).completeBaseName();
  const QByteArray line = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex() + '\n';
  check_golden(oracle_path("png", name + ".sha256"), line, "picture " + name.toStdString());
}

bool save_checked_png(const QImage& image, const QString& path) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  if (!image.save(path, "PNG")) return false;
  expect_png_oracle(path);
  return true;
}

void expect_event_oracle(const std::string& name, const EventLog& events) {
  QByteArray text;
  for (const auto& [event, params] : events) {
    ojson shown = params;
    // A campaign's id is drawn at random: only its form is kept.
    if (shown.is_object() && shown.contains("campaign_id")) {
      const QString id = QString::fromStdString(shown["campaign_id"].is_string() ? shown["campaign_id"].get<std::string>() : "");
      shown["campaign_id"] = QRegularExpression("^[0-9a-f]{32}$").match(id).hasMatch() ? "<32 hex>" : "<malformed>";
    }
    text += QByteArray::fromStdString(event) + ' ';
    text += QByteArray::fromStdString(shown.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)) + '\n';
  }
  check_golden(oracle_path("events", QString::fromStdString(name) + ".txt"), text, "event stream " + name);
}

}  // namespace qdr::ui_test
