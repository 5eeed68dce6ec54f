#pragma once
// The game's rules as seven JSON tables read from the data directory.

#include <string>
#include <vector>

#include "data/json_util.h"
#include "data/record_table.h"

namespace qdr {

class DataLoader {
 public:
  // The packaged data directory (the source tree's data/ in builds).
  static const char* const DATA_DIR;

  DataLoader();
  explicit DataLoader(std::string dir);

  RecordTable factions;
  RecordTable heroes;
  RecordTable units;
  RecordTable protocols;
  RecordTable laws;
  RecordTable skills;
  RecordTable relics;

  // Directory the files are read from; ends without a slash or with one.
  std::string data_dir;

  // Reads all seven files; true when factions, heroes, units and protocols are non-empty.
  bool load_all();

  std::vector<ojson> get_faction_units(const std::string& faction_id, bool upgraded_only = false) const;
  std::vector<ojson> get_faction_heroes(const std::string& faction_id) const;

  // Reads one table file into `table` (replacing it); used by load_all.
  void load_table(const std::string& file_name, const std::string& list_key, RecordTable& table) const;

 private:
  std::string _path_of(const std::string& file_name) const;
};

}  // namespace qdr
