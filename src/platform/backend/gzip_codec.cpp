#include "platform/backend/gzip_codec.h"

#include <zlib.h>

namespace qdr {

bool looks_gzipped(const QByteArray& bytes) {
  return bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0x1F &&
         static_cast<unsigned char>(bytes[1]) == 0x8B;
}

QByteArray gzip_compress(const QByteArray& plain) {
  z_stream zs{};
  // 15 window bits + 16: gzip wrapper instead of zlib's.
  if (deflateInit2(&zs, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) return {};
  QByteArray out;
  out.resize(static_cast<qsizetype>(deflateBound(&zs, static_cast<uLong>(plain.size())) + 32));
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(plain.constData()));
  zs.avail_in = static_cast<uInt>(plain.size());
  zs.next_out = reinterpret_cast<Bytef*>(out.data());
  zs.avail_out = static_cast<uInt>(out.size());
  int rc = deflate(&zs, Z_FINISH);
  qsizetype produced = static_cast<qsizetype>(zs.total_out);
  deflateEnd(&zs);
  if (rc != Z_STREAM_END) return {};
  out.resize(produced);
  return out;
}

InflateStatus gzip_inflate(const QByteArray& packed, qsizetype max_out, QByteArray& out) {
  out.clear();
  z_stream zs{};
  if (inflateInit2(&zs, 15 + 16) != Z_OK) return InflateStatus::CORRUPT;
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.constData()));
  zs.avail_in = static_cast<uInt>(packed.size());
  char chunk[16384];
  InflateStatus status = InflateStatus::CORRUPT;
  while (true) {
    zs.next_out = reinterpret_cast<Bytef*>(chunk);
    zs.avail_out = sizeof(chunk);
    int rc = inflate(&zs, Z_NO_FLUSH);
    qsizetype got = static_cast<qsizetype>(sizeof(chunk) - zs.avail_out);
    if (got > 0) {
      if (out.size() + got > max_out) {
        status = InflateStatus::TOO_LARGE;
        break;
      }
      out.append(chunk, got);
    }
    if (rc == Z_STREAM_END) {
      status = InflateStatus::OK;
      break;
    }
    // Input ran out before the stream ended, or the data is broken.
    if (rc != Z_OK || (zs.avail_in == 0 && got == 0)) break;
  }
  inflateEnd(&zs);
  if (status != InflateStatus::OK) out.clear();
  return status;
}

}  // namespace qdr
