#include "platform/saves/save_io.h"

#include <cstdlib>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <fcntl.h>
#include <unistd.h>

namespace qdr::save_io {

namespace {
QString qpath(const std::string& p) { return QString::fromStdString(p); }
}  // namespace

std::string user_dir() {
  const char* env = std::getenv("QDR_USER_DIR");
  if (env && *env) return env;
  return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation).toStdString();
}

std::string join(std::string_view dir, std::string_view name) {
  std::string out(dir);
  if (!out.empty() && out.back() != '/') out += '/';
  out += name;
  return out;
}

bool exists(const std::string& path) { return QFileInfo(qpath(path)).isFile(); }

std::optional<FileStat> stat(const std::string& path) {
  QFileInfo info(qpath(path));
  if (!info.isFile()) return std::nullopt;
  FileStat st;
  st.mtime_sec = info.lastModified().toSecsSinceEpoch();
  st.size = info.size();
  return st;
}

ReadStatus read_file(const std::string& path, std::string& out) {
  out.clear();
  QFile f(qpath(path));
  if (!f.exists()) return ReadStatus::MISSING;
  if (!f.open(QIODevice::ReadOnly)) return ReadStatus::UNREADABLE;
  if (f.size() > MAX_READ_BYTES) return ReadStatus::TOO_LARGE;
  QByteArray data = f.read(MAX_READ_BYTES + 1);
  if (data.size() > MAX_READ_BYTES) return ReadStatus::TOO_LARGE;
  out.assign(data.constData(), static_cast<size_t>(data.size()));
  return ReadStatus::OK;
}

bool write_file_synced(const std::string& path, std::string_view bytes) {
  QFile f(qpath(path));
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  qint64 written = f.write(bytes.data(), static_cast<qint64>(bytes.size()));
  bool ok = written == static_cast<qint64>(bytes.size()) && f.flush();
  if (ok) ok = ::fsync(f.handle()) == 0;
  f.close();
  return ok && f.error() == QFileDevice::NoError;
}

bool copy_file(const std::string& from, const std::string& to) {
  std::string data;
  if (read_file(from, data) != ReadStatus::OK) return false;
  return write_file_synced(to, data);
}

bool rename_over(const std::string& from, const std::string& to) {
  return ::rename(from.c_str(), to.c_str()) == 0;
}

bool remove_file(const std::string& path) { return QFile::remove(qpath(path)); }

bool ensure_dir(const std::string& dir) { return QDir().mkpath(qpath(dir)); }

double now_unix_seconds() { return static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0; }

int64_t now_unix_ms() { return QDateTime::currentMSecsSinceEpoch(); }

}  // namespace qdr::save_io
