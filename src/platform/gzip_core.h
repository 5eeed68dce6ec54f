#pragma once
// gzip (RFC 1952) through zlib, on plain bytes; the save and backend codecs are thin adapters over it.
// Inflation is bounded by its output and never trusts the stored size.

#include <cstdint>
#include <string>
#include <string_view>

namespace qdr {

enum class InflateStatus { OK, CORRUPT, TOO_LARGE };

// Empty when zlib fails.
std::string gzip_deflate_bytes(std::string_view plain);

// Inflates one gzip stream into `out` (cleared unless OK). TOO_LARGE as soon as the output would pass
// `max_out` bytes; CORRUPT for a damaged or truncated stream, and for bytes after the stream unless
// `allow_trailing`.
InflateStatus gzip_inflate_bytes(std::string_view packed, int64_t max_out, bool allow_trailing, std::string& out);

}  // namespace qdr
