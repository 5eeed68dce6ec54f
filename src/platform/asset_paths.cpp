/*
 * Resolves an id to a file path by trying the roots in order and taking the first existing path
 * that is not a directory. The roots are worked out anew on each lookup, so a changed environment
 * variable counts from the next call.
 */
#include "platform/asset_paths.h"

#include <cstdlib>

#include "data/data_loader.h"
#include "platform/file_ops.h"

namespace qdr::asset_paths {

std::vector<std::string> roots() {
  const char* env = std::getenv(ENV_ASSET_DIR);
  if (env && *env) return {std::string(env)};
  std::vector<std::string> out{std::string(DataLoader::DATA_DIR)};
#ifdef QDR_GENERATED_ASSET_DIR
  out.emplace_back(QDR_GENERATED_ASSET_DIR);
#endif
  return out;
}

bool is_safe_id(std::string_view id) {
  if (id.empty() || id.size() > 128) return false;
  for (char ch : id) {
    // Slashes and dots fail this test, so an id such as "../x" never becomes part of a path.
    const bool ok = (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') || ch == '_';
    if (!ok) return false;
  }
  return true;
}

std::string find(std::string_view folder, std::string_view id, std::string_view ext) {
  if (!is_safe_id(id)) return {};
  std::string rel(folder);
  rel += '/';
  rel += id;
  rel += '.';
  rel += ext;
  for (const std::string& root : roots()) {
    const std::string path = join_path(root, rel);
    if (FileOps::current().exists(path) && !FileOps::current().is_dir(path)) return path;
  }
  return {};
}

}  // namespace qdr::asset_paths
