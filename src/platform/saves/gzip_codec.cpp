#include "platform/saves/gzip_codec.h"

#include <zlib.h>

namespace qdr {

namespace {
// Window bits for a gzip header and trailer instead of a zlib one.
constexpr int GZIP_WBITS = 15 + 16;
constexpr size_t CHUNK = 64 * 1024;
}  // namespace

std::string gzip_compress(std::string_view bytes) {
  z_stream zs{};
  if (deflateInit2(&zs, Z_DEFAULT_COMPRESSION, Z_DEFLATED, GZIP_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) return {};
  std::string out;
  out.resize(deflateBound(&zs, static_cast<uLong>(bytes.size())) + 32);
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  zs.avail_in = static_cast<uInt>(bytes.size());
  zs.next_out = reinterpret_cast<Bytef*>(out.data());
  zs.avail_out = static_cast<uInt>(out.size());
  int rc = deflate(&zs, Z_FINISH);
  size_t produced = zs.total_out;
  deflateEnd(&zs);
  if (rc != Z_STREAM_END) return {};
  out.resize(produced);
  return out;
}

std::optional<std::string> gzip_inflate(std::string_view gz, int64_t max_out) {
  if (gz.empty() || max_out < 0) return std::nullopt;
  z_stream zs{};
  if (inflateInit2(&zs, GZIP_WBITS) != Z_OK) return std::nullopt;
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(gz.data()));
  zs.avail_in = static_cast<uInt>(gz.size());
  std::string out;
  char buf[CHUNK];
  int rc = Z_OK;
  bool too_big = false;
  while (rc == Z_OK) {
    zs.next_out = reinterpret_cast<Bytef*>(buf);
    zs.avail_out = CHUNK;
    rc = inflate(&zs, Z_NO_FLUSH);
    if (rc != Z_OK && rc != Z_STREAM_END) break;
    size_t got = CHUNK - zs.avail_out;
    if (static_cast<int64_t>(out.size() + got) > max_out) {
      too_big = true;
      break;
    }
    out.append(buf, got);
    // No progress with input left means a stalled, damaged stream.
    if (rc == Z_OK && got == 0 && zs.avail_in == 0) break;
  }
  bool ended = rc == Z_STREAM_END && zs.avail_in == 0;
  inflateEnd(&zs);
  if (too_big || !ended) return std::nullopt;
  return out;
}

}  // namespace qdr
