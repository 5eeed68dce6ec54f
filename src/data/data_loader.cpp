/*
 * Fills the rule tables from JSON files and answers faction queries on them. load_all sends each
 * file through load_table, which empties the table, reads and parses the file, then stores its
 * records by id. Failures leave the table empty, and load_all judges success by that. The queries
 * return copies, so they need a completed load but hold nothing of the tables.
 */
#include "data/data_loader.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "data/error_log.h"

namespace qdr {

const char* const DataLoader::DATA_DIR = QDR_DEFAULT_DATA_DIR;

namespace {
// Data files are small; anything this large is not ours.
constexpr std::streamoff MAX_DATA_FILE_BYTES = 64LL * 1024 * 1024;

// A non-string id becomes its JSON text, so the number 7 is stored under "7".
std::string id_text(const ojson& id) {
  if (id.is_string()) return id.get<std::string>();
  return dump_json(id);
}
}  // namespace

DataLoader::DataLoader() : data_dir(DATA_DIR) {}
DataLoader::DataLoader(std::string dir) : data_dir(std::move(dir)) {}

std::string DataLoader::_path_of(const std::string& file_name) const {
  if (data_dir.empty()) return file_name;
  if (data_dir.back() == '/') return data_dir + file_name;
  return data_dir + "/" + file_name;
}

// Clearing comes first so that a failed reload cannot leave old records behind.
void DataLoader::load_table(const std::string& file_name, const std::string& list_key, RecordTable& table) const {
  table.clear();
  const std::string path = _path_of(file_name);
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    log_error("Missing data file: " + path);
    return;
  }
  in.seekg(0, std::ios::end);
  std::streamoff size = in.tellg();
  in.seekg(0, std::ios::beg);
  // tellg gives -1 on failure; both bounds are tested before the size is used to allocate the
  // buffer.
  if (size < 0 || size > MAX_DATA_FILE_BYTES) {
    log_error("Invalid JSON dictionary in: " + path);
    return;
  }
  std::string text(static_cast<size_t>(size), '\0');
  in.read(text.data(), size);
  bool ok = false;
  ojson root = parse_json(text, ok);
  if (!ok || !root.is_object()) {
    log_error("Invalid JSON dictionary in: " + path);
    return;
  }
  const ojson* list = read_arr(root, list_key);
  if (!list) return;
  for (const auto& rec : *list) {
    // Entries that are not objects or lack an id are skipped without stopping the load.
    if (!rec.is_object()) continue;
    auto it = rec.find("id");
    if (it == rec.end()) continue;
    table.put(id_text(*it), rec);
  }
}

bool DataLoader::load_all() {
  load_table("factions.json", "factions", factions);
  load_table("heroes.json", "heroes", heroes);
  load_table("units.json", "units", units);
  load_table("protocols.json", "protocols", protocols);
  load_table("laws.json", "laws", laws);
  load_table("skills.json", "skills", skills);
  load_table("relics.json", "relics", relics);
  // Laws, skills and relics may be empty without failing the load.
  return !factions.empty() && !heroes.empty() && !units.empty() && !protocols.empty();
}

std::vector<ojson> DataLoader::get_faction_units(const std::string& faction_id, bool upgraded_only) const {
  std::vector<ojson> out;
  for (const auto& u : units.records()) {
    if (read_str(u, "faction_id", "") != faction_id) continue;
    if (upgraded_only && !read_bool(u, "upgraded", false)) continue;
    out.push_back(u);
  }
  // Orders by tier, then base before upgraded; records equal in both keep their table order.
  std::stable_sort(out.begin(), out.end(), [](const ojson& a, const ojson& b) {
    int64_t ta = read_int(a, "tier", 0), tb = read_int(b, "tier", 0);
    if (ta != tb) return ta < tb;
    return !read_bool(a, "upgraded", false) && read_bool(b, "upgraded", false);
  });
  return out;
}

std::vector<ojson> DataLoader::get_faction_heroes(const std::string& faction_id) const {
  std::vector<ojson> out;
  for (const auto& h : heroes.records())
    if (read_str(h, "faction_id", "") == faction_id) out.push_back(h);
  return out;
}

}  // namespace qdr
