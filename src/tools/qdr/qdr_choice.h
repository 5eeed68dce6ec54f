#pragma once
// Options that take one of a fixed set of upper-case names (template, size,
// difficulty, ...): every command reads them the same way.

#include <cctype>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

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

// `out` becomes the canonical name of --key, whatever the case it was given in
// ("" when the option is absent). A value outside `allowed` prints one line naming
// it and the allowed ones and gives false: the command then exits with EXIT_USAGE.
inline bool read_choice(const Args& args, const std::string& key, const std::vector<std::string_view>& allowed,
                        const char* command, std::string& out) {
  out.clear();
  auto value = args.get(key);
  if (!value) return true;
  std::string upper = *value;
  for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  for (std::string_view name : allowed) {
    if (upper == name) {
      out = std::string(name);
      return true;
    }
  }
  std::string names;
  for (std::string_view name : allowed) names += (names.empty() ? "" : ", ") + std::string(name);
  std::fprintf(stderr, "qdr %s: unknown --%s '%s' (allowed: %s)\n", command, key.c_str(), value->c_str(),
               names.c_str());
  return false;
}

}  // namespace qdr::cli
