#pragma once
// The campaign seed a player types into the set-up dialog: a whole decimal number (one optional
// sign, ASCII digits) gives its magnitude modulo 2^31; any other text the FNV-1a hash of its UTF-8
// bytes, masked to 31 bits; blank text keeps the random seed. Shared by the dialog and
// `qdr campaign seed`, so a typed seed means the same campaign everywhere.

#include <cstdint>
#include <string_view>

namespace qdr {

struct CampaignSeed {
  enum class From { NUMBER, HASH, RANDOM };
  int64_t seed = 0;  // 0 .. 2147483647
  From from = From::RANDOM;
};

// `random_seed` is masked too and used when the text is blank.
CampaignSeed campaign_seed_from_text(std::string_view text, uint64_t random_seed);
const char* campaign_seed_source_name(CampaignSeed::From from);

}  // namespace qdr
