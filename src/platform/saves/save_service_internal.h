#pragma once
// Helpers shared by the save service's source files.

#include <string>
#include <string_view>

namespace qdr::saves_internal {

// The slot id a given id stands for (the empty id and unknown ids are auto_0).
std::string canonical_slot_id(std::string_view slot_id);
bool is_json_object_file(const std::string& path);

}  // namespace qdr::saves_internal
