#include "sim/campaign/campaign_seed.h"

#include <gtest/gtest.h>

namespace qdr {
namespace {

TEST(CampaignMenusSeed, TextToSeedTable) {
  using F = CampaignSeed::From;
  struct Row {
    const char* text;
    int64_t seed;
    F from;
  };
  const Row rows[] = {
      {" 42 ", 42, F::NUMBER},
      {"-42", 42, F::NUMBER},
      {"+7", 7, F::NUMBER},
      {"2147483647", 2147483647, F::NUMBER},
      {"2147483648", 0, F::NUMBER},           // 2^31
      {"4294967297", 1, F::NUMBER},           // 2^32 + 1
      {"-9223372036854775808", 0, F::NUMBER},  // the 64-bit extreme, no overflow
      {"18446744073709551617", 1, F::NUMBER},  // 2^64 + 1
      // 30 digits: (10^29 + 5) mod 2^31.
      {"100000000000000000000000000005", 536870917, F::NUMBER},
      {"0", 0, F::NUMBER},
      {"+", 0, F::HASH},
      {"4 2", 0, F::HASH},
      {"1e5", 0, F::HASH},
      {"", 777, F::RANDOM},
      {"  \t ", 777, F::RANDOM},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.text);
    CampaignSeed s = campaign_seed_from_text(r.text, 777);
    EXPECT_EQ(s.from, r.from);
    EXPECT_GE(s.seed, 0);
    EXPECT_LE(s.seed, 2147483647);
    if (r.from != F::HASH) {
      EXPECT_EQ(s.seed, r.seed);
    }
  }
}

TEST(CampaignMenusSeed, TextHashIsStableAndMasked) {
  const CampaignSeed a = campaign_seed_from_text("dragon", 1), b = campaign_seed_from_text("dragon", 2);
  EXPECT_EQ(a.from, CampaignSeed::From::HASH);
  EXPECT_EQ(a.seed, b.seed);
  // FNV-1a of "dragon", frozen: a device that hashed otherwise would play another map.
  EXPECT_EQ(a.seed, static_cast<int64_t>(0xf810361eu & 0x7FFFFFFFu));
  EXPECT_NE(campaign_seed_from_text("dragon!", 1).seed, a.seed);
  // Blanks around text do not count, non-ASCII text hashes its UTF-8 bytes.
  EXPECT_EQ(campaign_seed_from_text(" dragon ", 1).seed, a.seed);
  EXPECT_EQ(campaign_seed_from_text("\xE9\xBE\x99", 1).from, CampaignSeed::From::HASH);
  // The random seed is masked to 31 bits too.
  EXPECT_EQ(campaign_seed_from_text("", 0xFFFFFFFFFFFFFFFFull).seed, 2147483647);
}

}  // namespace
}  // namespace qdr
