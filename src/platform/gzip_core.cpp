/*
 * Packs bytes into one gzip stream and unpacks one again through zlib, entirely in memory. Packing
 * finishes in a single deflate call into a buffer sized beforehand, while unpacking goes through a
 * fixed stack buffer, so the output can be measured against the caller's limit before it grows.
 */
#include "platform/gzip_core.h"

#include <zlib.h>

namespace qdr {

namespace {
// Window bits for a gzip header and trailer instead of a zlib one.
constexpr int GZIP_WBITS = 15 + 16;
constexpr size_t CHUNK = 16 * 1024;
}  // namespace

std::string gzip_deflate_bytes(std::string_view plain) {
  z_stream zs{};
  if (deflateInit2(&zs, Z_DEFAULT_COMPRESSION, Z_DEFLATED, GZIP_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) return {};
  std::string out;
  // The bound lets one Z_FINISH call complete the stream, so anything but Z_STREAM_END below
  // counts as failure.
  out.resize(deflateBound(&zs, static_cast<uLong>(plain.size())) + 32);
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(plain.data()));
  zs.avail_in = static_cast<uInt>(plain.size());
  zs.next_out = reinterpret_cast<Bytef*>(out.data());
  zs.avail_out = static_cast<uInt>(out.size());
  const int rc = deflate(&zs, Z_FINISH);
  const size_t produced = zs.total_out;
  deflateEnd(&zs);
  if (rc != Z_STREAM_END) return {};
  out.resize(produced);
  return out;
}

InflateStatus gzip_inflate_bytes(std::string_view packed, int64_t max_out, bool allow_trailing, std::string& out) {
  out.clear();
  if (packed.empty() || max_out < 0) return InflateStatus::CORRUPT;
  z_stream zs{};
  if (inflateInit2(&zs, GZIP_WBITS) != Z_OK) return InflateStatus::CORRUPT;
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
  zs.avail_in = static_cast<uInt>(packed.size());
  char buf[CHUNK];
  // Stays CORRUPT unless a branch below says otherwise, so a bare break reports damage.
  InflateStatus status = InflateStatus::CORRUPT;
  while (true) {
    zs.next_out = reinterpret_cast<Bytef*>(buf);
    zs.avail_out = CHUNK;
    const int rc = inflate(&zs, Z_NO_FLUSH);
    if (rc != Z_OK && rc != Z_STREAM_END) break;
    const size_t got = CHUNK - zs.avail_out;
    // Checked before appending, so `out` never passes the limit: with max_out 20000, a full chunk
    // of 16384 is kept and a second one, making 32768, ends the loop.
    if (static_cast<int64_t>(out.size() + got) > max_out) {
      status = InflateStatus::TOO_LARGE;
      break;
    }
    out.append(buf, got);
    if (rc == Z_STREAM_END) {
      if (allow_trailing || zs.avail_in == 0) status = InflateStatus::OK;
      break;
    }
    // No progress with no input left: a truncated or stalled stream.
    if (got == 0 && zs.avail_in == 0) break;
  }
  inflateEnd(&zs);
  if (status != InflateStatus::OK) out.clear();
  return status;
}

}  // namespace qdr
