/*
 * Adapts the gzip functions that work on standard strings to the QByteArray bodies of the HTTP
 * client, viewing the input in place and copying the output.
 */
#include "platform/backend/gzip_codec.h"

#include <string>
#include <string_view>

namespace qdr {

namespace {
// The view borrows the bytes, so it must not outlive the array passed in.
std::string_view view_of(const QByteArray& bytes) {
  return std::string_view(bytes.constData(), static_cast<size_t>(bytes.size()));
}
}  // namespace

bool looks_gzipped(const QByteArray& bytes) {
  return bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0x1F &&
         static_cast<unsigned char>(bytes[1]) == 0x8B;
}

QByteArray gzip_compress(const QByteArray& plain) {
  const std::string packed = gzip_deflate_bytes(view_of(plain));
  return QByteArray(packed.data(), static_cast<qsizetype>(packed.size()));
}

InflateStatus gzip_inflate(const QByteArray& packed, qsizetype max_out, QByteArray& out) {
  std::string plain;
  // Servers may pad a body after the stream; what follows it is ignored.
  const InflateStatus status = gzip_inflate_bytes(view_of(packed), static_cast<int64_t>(max_out), true, plain);
  // Assigned whatever the status is, so callers must check the status before using it.
  out = QByteArray(plain.data(), static_cast<qsizetype>(plain.size()));
  return status;
}

}  // namespace qdr
