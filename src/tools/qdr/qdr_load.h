#pragma once
// File reads shared by the qdr commands; each prints why it failed on stderr.

#include <string>

#include "data/json_util.h"

namespace qdr {
class DataLoader;
class WorldTurnSim;
}  // namespace qdr

namespace qdr::cli {

// Reads and parses a JSON file; false after "cannot read PATH" or "PATH is not JSON".
bool read_json_file(const std::string& path, ojson& out);

// Loads a campaign state file into `sim` and binds it to `data` (may be null: normalising needs no data).
// False, with the reason printed, when the file cannot be read or is no campaign.
bool load_campaign_state(const std::string& path, WorldTurnSim& sim, const DataLoader* data);

}  // namespace qdr::cli
