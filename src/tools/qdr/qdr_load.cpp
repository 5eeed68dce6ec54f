/*
 * Turns a path into parsed JSON or a loaded campaign, with one stderr line per failure, so a
 * command only has to return its exit code.
 */
#include "tools/qdr/qdr_load.h"

#include <cstdio>

#include "sim/campaign/world_turn_sim.h"
#include "tools/qdr/qdr_command.h"

namespace qdr::cli {

bool read_json_file(const std::string& path, ojson& out) {
  std::string text;
  if (!read_text_file(path, text)) {
    std::fprintf(stderr, "cannot read %s\n", path.c_str());
    return false;
  }
  bool ok = false;
  out = parse_json(text, ok);
  if (!ok) {
    std::fprintf(stderr, "%s is not JSON\n", path.c_str());
    return false;
  }
  return true;
}

bool load_campaign_state(const std::string& path, WorldTurnSim& sim, const DataLoader* data) {
  ojson payload;
  if (!read_json_file(path, payload)) return false;
  std::string error;
  if (!sim.load_save_json(payload, &error)) {
    std::fprintf(stderr, "unreadable campaign %s: %s\n", path.c_str(), error.c_str());
    return false;
  }
  // Bound only after a successful load; the pointer is not owned, so the caller keeps the loader
  // alive.
  sim.data = data;
  return true;
}

}  // namespace qdr::cli
