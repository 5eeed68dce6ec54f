/*
 * Turns relative names into paths inside the user data folder, whose source can be swapped. file()
 * checks the name, asks the UserPaths object for data_dir() and joins the two; current() gives the
 * installed object or else the desktop one. Both data_dir() versions go through ensured(), so
 * asking for the path also tries to create the folder.
 */
#include "platform/user_paths.h"

#include <QDir>
#include <QStandardPaths>

#include "data/error_log.h"
#include "platform/file_ops.h"

namespace qdr {

namespace {
SeamSlot<UserPaths>& paths_slot() {
  static SeamSlot<UserPaths> slot;
  return slot;
}

std::string ensured(std::string dir) {
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  if (!dir.empty() && !FileOps::current().is_dir(dir)) FileOps::current().make_dirs(dir);
  return dir;
}
}  // namespace

bool UserPaths::is_safe_relative_name(std::string_view name) {
  if (name.empty() || name.front() == '/') return false;
  size_t start = 0;
  // The <= gives a trailing slash one more pass: for "a/" start becomes 2, equal to the size, and
  // the empty last part is refused.
  while (start <= name.size()) {
    size_t end = name.find('/', start);
    if (end == std::string_view::npos) end = name.size();
    std::string_view part = name.substr(start, end - start);
    if (part.empty() || part == "." || part == "..") return false;
    for (char c : part) {
      // Without the unsigned cast, UTF-8 bytes would be negative where char is signed and would be
      // refused as control characters.
      if (c == '\\' || c == '\0' || static_cast<unsigned char>(c) < 0x20) return false;
    }
    start = end + 1;
  }
  return true;
}

std::string UserPaths::file(std::string_view name) const {
  // Checked before data_dir() is called, so a refused name creates no folder.
  if (!is_safe_relative_name(name)) {
    log_error("UserPaths: refused file name '" + std::string(name) + "'");
    return {};
  }
  return join_path(data_dir(), name);
}

UserPaths& UserPaths::current() {
  UserPaths* p = paths_slot().get();
  return p ? *p : DesktopUserPaths::instance();
}

UserPaths* UserPaths::install(UserPaths* paths) { return paths_slot().exchange(paths); }

std::string DesktopUserPaths::data_dir() const {
  const QByteArray env = qgetenv(ENV_OVERRIDE);
  if (!env.trimmed().isEmpty()) return ensured(env.trimmed().toStdString());
  QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
  if (base.isEmpty()) base = QDir::homePath() + "/.local/share";
  return ensured((base + "/quendrel").toStdString());
}

DesktopUserPaths& DesktopUserPaths::instance() {
  static DesktopUserPaths paths;
  return paths;
}

std::string FixedUserPaths::data_dir() const { return ensured(_dir); }

}  // namespace qdr
