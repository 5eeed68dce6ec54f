#pragma once
// Options that take one of a fixed set of upper-case names (template, size,
// difficulty, ...): every command reads them the same way.

#include <cctype>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "sim/world/world_grid.h"
#include "sim/world/world_map_gen.h"
#include "tools/qdr/qdr_command.h"

namespace qdr::cli {

inline std::vector<std::string_view> template_names() {
  return {WorldMapGen::VALID_TEMPLATES.begin(), WorldMapGen::VALID_TEMPLATES.end()};
}

inline std::vector<std::string_view> size_names() {
  std::vector<std::string_view> out;
  for (const auto& p : WorldMapGen::SIZE_PRESETS) out.push_back(p.name);
  return out;
}

inline std::vector<std::string_view> difficulty_names() { return {"CASUAL", "NORMAL", "HARD", "SINGULARITY"}; }

inline std::vector<std::string_view> faction_names() {
  return {WorldGrid::FACTION_ORDER.begin(), WorldGrid::FACTION_ORDER.end()};
}

inline std::vector<std::string_view> mode_names() { return {"CONQUEST", "BLACK_BOX"}; }

// The allowed name `value` stands for in any case; "" when it is none of them.
inline std::string canonical_choice(const std::string& value, const std::vector<std::string_view>& allowed) {
  std::string upper = value;
  for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  for (std::string_view name : allowed)
    if (upper == name) return std::string(name);
  return {};
}

// The one line for a value outside the allowed names.
inline void print_unknown_choice(const char* command, const std::string& key, const std::string& value,
                                 const std::vector<std::string_view>& allowed) {
  std::string names;
  for (std::string_view name : allowed) names += (names.empty() ? "" : ", ") + std::string(name);
  std::fprintf(stderr, "qdr %s: unknown --%s '%s' (allowed: %s)\n", command, key.c_str(), value.c_str(),
               names.c_str());
}

// `out` becomes the canonical name of --key, whatever the case it was given in
// ("" when the option is absent). A value outside `allowed` prints one line naming
// it and the allowed ones and gives false: the command then exits with EXIT_USAGE.
inline bool read_choice(const Args& args, const std::string& key, const std::vector<std::string_view>& allowed,
                        const char* command, std::string& out) {
  out.clear();
  auto value = args.get(key);
  if (!value) return true;
  out = canonical_choice(*value, allowed);
  if (!out.empty()) return true;
  print_unknown_choice(command, key, *value, allowed);
  return false;
}

// The same for a comma-separated list (--factions A,B): every entry canonical, or false
// after naming the first unknown one. Empty entries are left for the command's own check.
inline bool read_choice_list(const Args& args, const std::string& key, const std::vector<std::string_view>& allowed,
                             const char* command, std::vector<std::string>& out) {
  out.clear();
  auto value = args.get(key);
  if (!value) return true;
  size_t start = 0;
  while (start <= value->size()) {
    size_t comma = value->find(',', start);
    if (comma == std::string::npos) comma = value->size();
    const std::string entry = value->substr(start, comma - start);
    std::string name = canonical_choice(entry, allowed);
    if (name.empty() && !entry.empty()) {
      print_unknown_choice(command, key, entry, allowed);
      return false;
    }
    out.push_back(std::move(name));
    start = comma + 1;
  }
  return true;
}

}  // namespace qdr::cli
