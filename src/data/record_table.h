#pragma once
// A data table: records in file order, found by id.

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "data/json_util.h"

namespace qdr {

class RecordTable {
 public:
  // A record with an id already present replaces it in place.
  void put(const std::string& id, ojson record);
  const ojson* find(std::string_view id) const;
  bool has(std::string_view id) const { return find(id) != nullptr; }
  const std::vector<ojson>& records() const { return _records; }
  const std::vector<std::string>& ids() const { return _ids; }
  size_t size() const { return _records.size(); }
  bool empty() const { return _records.empty(); }
  void clear();

 private:
  std::vector<ojson> _records;
  std::vector<std::string> _ids;
  std::map<std::string, size_t, std::less<>> _index;
};

}  // namespace qdr
