#pragma once
// gzip (RFC 1952) through zlib, with inflation bounded by its output.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qdr {

std::string gzip_compress(std::string_view bytes);

// The inflated content, or nullopt on a damaged, truncated or trailing-garbage
// stream or when the output would exceed `max_out` bytes. Inflates in small
// steps and never trusts the stored size.
std::optional<std::string> gzip_inflate(std::string_view gz, int64_t max_out);

}  // namespace qdr
