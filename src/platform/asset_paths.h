#pragma once
// Where art and sound are looked up: the data directory, then the build's generated assets.
// $QDR_ASSET_DIR, when set and not empty, is the only root (a folder holding `assets/...`).
// Paths are built only from fixed folders and ids that match ^[A-Za-z0-9_]+$.

#include <string>
#include <string_view>
#include <vector>

namespace qdr::asset_paths {

inline constexpr const char* ENV_ASSET_DIR = "QDR_ASSET_DIR";

// Folders that hold the `assets/` tree, in lookup order.
std::vector<std::string> roots();
// True for ids and sound stems that may become part of a path.
bool is_safe_id(std::string_view id);
// The first existing file "ROOT/<folder>/<id>.<ext>" over the roots, "" when none.
// `folder` is a fixed relative folder such as "assets/audio/sfx"; an unsafe id gives "".
std::string find(std::string_view folder, std::string_view id, std::string_view ext);

}  // namespace qdr::asset_paths
