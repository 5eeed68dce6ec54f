#include "platform/backend/backend_host.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QSaveFile>
#include <QStandardPaths>
#include <QSysInfo>

namespace qdr {

namespace {

std::string os_name_now() {
#if defined(Q_OS_ANDROID)
  return "Android";
#elif defined(Q_OS_IOS)
  return "iOS";
#elif defined(Q_OS_MACOS)
  return "macOS";
#elif defined(Q_OS_WIN)
  return "Windows";
#elif defined(Q_OS_LINUX)
  return "Linux";
#else
  return QSysInfo::kernelType().toStdString();
#endif
}

std::string user_dir_now() {
  QByteArray env = qgetenv("QDR_USER_DATA_DIR");
  QString dir = env.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
                              : QString::fromUtf8(env);
  if (dir.isEmpty()) dir = QDir::homePath() + "/.quendrel";
  QDir().mkpath(dir);
  return dir.toStdString();
}

}  // namespace

BackendHost default_backend_host() {
  BackendHost h;
  h.unix_ms = [] { return static_cast<int64_t>(QDateTime::currentMSecsSinceEpoch()); };
  h.os_name = [] { return os_name_now(); };
  h.os_version = [] { return QSysInfo::productVersion().toStdString(); };
  h.device_model = [] { return std::string("GenericDevice"); };
  h.os_locale = [] { return QLocale::system().name().toStdString(); };
  h.project_setting = [](const std::string& key) -> std::string {
    if (key == "application/config/version") return "1.0.0";
    if (key == "application/config/build_number") return "1";
    return "";
  };
  h.user_data_dir = [] { return user_dir_now(); };
  h.read_file = [](const std::string& path) -> std::optional<std::string> {
    QFile f(QString::fromStdString(path));
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    return f.readAll().toStdString();
  };
  h.write_private_file = [](const std::string& path, const std::string& bytes) {
    QSaveFile f(QString::fromStdString(path));
    if (!f.open(QIODevice::WriteOnly)) return false;
    // Set on the temporary file before any byte is written, so the data is never readable by others.
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (f.write(bytes.data(), static_cast<qint64>(bytes.size())) != static_cast<qint64>(bytes.size())) {
      f.cancelWriting();
      return false;
    }
    return f.commit();
  };
  h.remove_file = [](const std::string& path) {
    QFile f(QString::fromStdString(path));
    return !f.exists() || f.remove();
  };
  return h;
}

}  // namespace qdr
