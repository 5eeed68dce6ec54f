/*
 * Reads single values out of INI-like text and builds such text for one boolean. A lookup reads
 * the whole file afresh, walks it line by line while tracking whether the last header named the
 * wanted section, and stops at the first matching key. The boolean reader builds on that lookup,
 * and nothing is cached between calls.
 */
#include "platform/key_file.h"

#include "platform/file_ops.h"

namespace qdr {

namespace {

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

}  // namespace

std::optional<std::string> KeyFile::read_value(const std::string& path, std::string_view section,
                                               std::string_view key) {
  std::string text;
  if (!FileOps::current().read_file(path, text, MAX_BYTES)) return std::nullopt;
  std::string_view rest = text;
  bool in_section = false;
  while (!rest.empty()) {
    size_t nl = rest.find('\n');
    std::string_view line = trim(rest.substr(0, nl));
    // The last line may lack a newline; `rest` then becomes empty and ends the loop.
    rest = nl == std::string_view::npos ? std::string_view{} : rest.substr(nl + 1);
    if (line.empty() || line.front() == ';' || line.front() == '#') continue;
    if (line.front() == '[') {
      // A malformed header such as "[abc" also leaves the current section, so keys under it are
      // not matched.
      in_section = line.size() >= 2 && line.back() == ']' && trim(line.substr(1, line.size() - 2)) == section;
      continue;
    }
    if (!in_section) continue;
    // Only the first '=' splits, so `k = "a=b"` yields a=b.
    size_t eq = line.find('=');
    if (eq == std::string_view::npos || trim(line.substr(0, eq)) != key) continue;
    std::string_view value = trim(line.substr(eq + 1));
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    return std::string(value);
  }
  return std::nullopt;
}

bool KeyFile::read_bool(const std::string& path, std::string_view section, std::string_view key, bool def) {
  auto v = read_value(path, section, key);
  if (!v) return def;
  // The match is case-sensitive: "True" gives `def`.
  if (*v == "true" || *v == "1") return true;
  if (*v == "false" || *v == "0") return false;
  return def;
}

std::string KeyFile::bool_text(std::string_view section, std::string_view key, bool value) {
  std::string out = "[";
  out += section;
  out += "]\n\n";
  out += key;
  out += value ? "=true\n" : "=false\n";
  return out;
}

}  // namespace qdr
