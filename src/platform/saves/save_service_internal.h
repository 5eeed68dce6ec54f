#pragma once
// Helpers shared by the save service's source files.

#include <mutex>
#include <string>
#include <string_view>

namespace qdr::saves_internal {

// The slot id a given id stands for (the empty id and unknown ids are auto_0).
std::string canonical_slot_id(std::string_view slot_id);
bool is_json_object_file(const std::string& path);
// Held while world slot files or the index are written (checkpoints are written
// off the UI thread); recursive, as a write updates the index inside it.
std::recursive_mutex& slot_files_mutex();

}  // namespace qdr::saves_internal
