#include "platform/backend/backend_host.h"

#include "platform/clock.h"
#include "platform/file_ops.h"
#include "platform/platform_info.h"
#include "platform/user_paths.h"

namespace qdr {

namespace {

// The build's project settings; the sign-in client ids are empty on desktop builds.
std::string build_setting(const std::string& key) {
  if (key == "application/config/version") return "1.0.0";
  if (key == "application/config/build_number") return "1";
  return "";
}

// Cached sign-in and similar small files are far below this.
constexpr int64_t MAX_BACKEND_FILE_BYTES = 4 * 1024 * 1024;

}  // namespace

BackendHost default_backend_host() {
  // Every entry asks the seams at call time, so a test double installed later is seen.
  BackendHost h;
  h.unix_ms = [] { return Clock::current().unix_ms(); };
  h.os_name = [] { return PlatformInfo::current().os_name(); };
  h.os_version = [] { return PlatformInfo::current().os_version(); };
  h.device_model = [] { return PlatformInfo::current().device_model(); };
  h.os_locale = [] { return PlatformInfo::current().system_locale(); };
  h.project_setting = [](const std::string& key) { return build_setting(key); };
  h.user_data_dir = [] { return UserPaths::current().data_dir(); };
  h.read_file = [](const std::string& path) -> std::optional<std::string> {
    std::string out;
    if (!FileOps::current().read_file(path, out, MAX_BACKEND_FILE_BYTES)) return std::nullopt;
    return out;
  };
  h.write_private_file = [](const std::string& path, const std::string& bytes) {
    // Temporary file first, owner-only from its creation, then one rename over the old file.
    FileOps& fs = FileOps::current();
    const std::string tmp = path + ".tmp";
    WriteOptions opts;
    opts.sync = true;
    opts.owner_only = true;
    if (!fs.write_file(tmp, bytes, opts) || !fs.rename_over(tmp, path)) {
      if (fs.exists(tmp)) fs.remove_file(tmp);
      return false;
    }
    return true;
  };
  h.remove_file = [](const std::string& path) {
    FileOps& fs = FileOps::current();
    return !fs.exists(path) || fs.remove_file(path);
  };
  return h;
}

}  // namespace qdr
