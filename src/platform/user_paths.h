#pragma once
// The user data directory (saves, preferences, caches) behind one seam.
// QDR_USER_DIR in the environment overrides the desktop default, so tests and several
// clients on one machine can each have their own.

#include <string>
#include <string_view>

#include "platform/seam.h"

namespace qdr {

class UserPaths {
 public:
  static constexpr const char* ENV_OVERRIDE = "QDR_USER_DIR";

  virtual ~UserPaths() = default;
  // The folder, without a trailing slash; created (with parents) when missing.
  virtual std::string data_dir() const = 0;
  // A file in it from a fixed relative name ("quendrel_meta.json", "screenshots/DONE").
  // Names with "..", empty parts, backslashes or a leading slash give "" (and are logged),
  // which every file operation refuses.
  std::string file(std::string_view name) const;

  static bool is_safe_relative_name(std::string_view name);

  static UserPaths& current();
  static UserPaths* install(UserPaths* paths);
};

// The desktop location: $QDR_USER_DIR, else the platform's per-user data folder + "/quendrel".
class DesktopUserPaths : public UserPaths {
 public:
  std::string data_dir() const override;
  static DesktopUserPaths& instance();
};

// A given folder (tests, `qdr ... --user-dir DIR`).
class FixedUserPaths : public UserPaths {
 public:
  explicit FixedUserPaths(std::string dir) : _dir(std::move(dir)) {}
  std::string data_dir() const override;

 private:
  std::string _dir;
};

}  // namespace qdr
