#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qdr {

// Lower-case hex SHA-256 of the bytes.
std::string sha256_hex(std::string_view bytes);
// 32-bit FNV-1a over the bytes.
uint32_t fnv1a32(std::string_view bytes);

}  // namespace qdr
