#pragma once
// What the backend services need of the platform, in one place, so tests can
// hand in their own clock, files and device facts.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace qdr {

struct BackendHost {
  // Wall clock as Unix milliseconds.
  std::function<int64_t()> unix_ms;
  // "Linux", "Windows", "macOS", "Android", "iOS", ...
  std::function<std::string()> os_name;
  std::function<std::string()> os_version;
  // The device's model name; empty or "GenericDevice" on desktops.
  std::function<std::string()> device_model;
  // The operating system's locale, e.g. "en_US".
  std::function<std::string()> os_locale;
  // Project settings by key ("application/config/version", ...); "" when unset.
  std::function<std::string(const std::string& key)> project_setting;
  // Folder of per-user files (no trailing slash).
  std::function<std::string()> user_data_dir;
  // Whole-file access. A private write replaces the file atomically and leaves it owner-only.
  std::function<std::optional<std::string>(const std::string& path)> read_file;
  std::function<bool(const std::string& path, const std::string& bytes)> write_private_file;
  std::function<bool(const std::string& path)> remove_file;
};

// The desktop host: system clock, Qt's system facts, the user data directory.
BackendHost default_backend_host();

}  // namespace qdr
