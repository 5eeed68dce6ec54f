#include "platform/saves/gzip_codec.h"

#include "platform/gzip_core.h"

namespace qdr {

std::string gzip_compress(std::string_view bytes) { return gzip_deflate_bytes(bytes); }

std::optional<std::string> gzip_inflate(std::string_view gz, int64_t max_out) {
  std::string out;
  // A save is one stream and nothing after it.
  if (gzip_inflate_bytes(gz, max_out, false, out) != InflateStatus::OK) return std::nullopt;
  return out;
}

}  // namespace qdr
