/*
 * Turns bytes into a digest, either SHA-256 through OpenSSL as hex text or FNV-1a as a plain
 * 32-bit number, with no state kept between calls.
 */
#include "data/digest.h"

#include <openssl/evp.h>

namespace qdr {

std::string sha256_hex(std::string_view bytes) {
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  EVP_Digest(bytes.data(), bytes.size(), md, &len, EVP_sha256(), nullptr);
  static const char* HEX = "0123456789abcdef";
  std::string out;
  out.reserve(len * 2);
  for (unsigned int i = 0; i < len; ++i) {
    // The high nibble goes first, so byte 0x0a becomes "0a".
    out.push_back(HEX[md[i] >> 4]);
    out.push_back(HEX[md[i] & 15]);
  }
  return out;
}

uint32_t fnv1a32(std::string_view bytes) {
  uint32_t h = 2166136261u;
  for (unsigned char ch : bytes) {
    h ^= ch;
    h *= 16777619u;
  }
  return h;
}

}  // namespace qdr
