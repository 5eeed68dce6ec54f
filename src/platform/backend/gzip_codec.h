#pragma once
// gzip for backend bodies: compression of requests, bounded inflation of answers.

#include <QByteArray>

#include "platform/gzip_core.h"

namespace qdr {

// True when the bytes begin with the gzip magic 0x1F 0x8B.
bool looks_gzipped(const QByteArray& bytes);
QByteArray gzip_compress(const QByteArray& plain);
// Inflates one gzip stream; stops with TOO_LARGE as soon as the output would pass `max_out` bytes.
InflateStatus gzip_inflate(const QByteArray& packed, qsizetype max_out, QByteArray& out);

}  // namespace qdr
