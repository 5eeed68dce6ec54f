/*
 * Keeps records and ids in two parallel vectors, with a map from id to their common position.
 * Replacing a record keeps its position, so the map stays valid.
 */
#include "data/record_table.h"

namespace qdr {

void RecordTable::put(const std::string& id, ojson record) {
  auto it = _index.find(id);
  if (it != _index.end()) {
    _records[it->second] = std::move(record);
    return;
  }
  _index.emplace(id, _records.size());
  _ids.push_back(id);
  _records.push_back(std::move(record));
}

const ojson* RecordTable::find(std::string_view id) const {
  // The returned pointer may dangle once a later put grows the vector.
  auto it = _index.find(id);
  return it == _index.end() ? nullptr : &_records[it->second];
}

void RecordTable::clear() {
  _records.clear();
  _ids.clear();
  _index.clear();
}

}  // namespace qdr
