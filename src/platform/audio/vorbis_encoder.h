#pragma once
// Ogg Vorbis encoding with a fixed stream serial and quality, so the same samples always give
// the same bytes (the asset generator and the audio tests' fixtures). Needs only libvorbisenc.

#include <cstdint>
#include <string>
#include <vector>

namespace qdr {

// `interleaved` holds left, right pairs in -1..1. Empty on failure.
std::string encode_ogg_vorbis(const std::vector<float>& interleaved, int sample_rate, float quality = 0.2f,
                              int serial = 0x51445231);

}  // namespace qdr
