#pragma once
// Small settings files of "[section]" and "key=value" lines, as the opt-in switches keep them.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qdr {

class KeyFile {
 public:
  // Settings files are tiny; anything larger is not ours.
  static constexpr int64_t MAX_BYTES = 64 * 1024;

  // The value of `key` in `section`, unquoted; nullopt when the file, section or key is missing.
  static std::optional<std::string> read_value(const std::string& path, std::string_view section,
                                               std::string_view key);
  // A boolean ("true"/"false", also 1/0); `def` for anything else or a missing value.
  static bool read_bool(const std::string& path, std::string_view section, std::string_view key, bool def);
  // The text of a file holding one boolean.
  static std::string bool_text(std::string_view section, std::string_view key, bool value);
};

}  // namespace qdr
