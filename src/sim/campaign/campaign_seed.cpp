/*
 * Trims the typed text, then takes it as a number, a hash or blank, and reports which source gave
 * the 31-bit seed.
 */
#include "sim/campaign/campaign_seed.h"

#include "data/digest.h"

namespace qdr {

namespace {

constexpr uint64_t MASK31 = 0x7FFFFFFFu;

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

}  // namespace

CampaignSeed campaign_seed_from_text(std::string_view text, uint64_t random_seed) {
  while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
  if (text.empty()) return {static_cast<int64_t>(random_seed & MASK31), CampaignSeed::From::RANDOM};
  std::string_view digits = text;
  // The sign is dropped, so -5 and 5 give the same seed, while a lone sign has no digits left and
  // is hashed.
  if (digits.front() == '+' || digits.front() == '-') digits.remove_prefix(1);
  bool number = !digits.empty();
  for (char c : digits)
    if (c < '0' || c > '9') number = false;
  if (number) {
    // The magnitude modulo 2^31, digit by digit: the same as AND 0x7FFFFFFF at any length.
    uint64_t v = 0;
    // Masking at each step keeps v from overflowing: 2147483648 becomes 0, 2147483649 becomes 1.
    for (char c : digits) v = (v * 10 + static_cast<uint64_t>(c - '0')) & MASK31;
    return {static_cast<int64_t>(v), CampaignSeed::From::NUMBER};
  }
  // Hashes the trimmed text, so blanks around it do not change the seed.
  return {static_cast<int64_t>(fnv1a32(text) & MASK31), CampaignSeed::From::HASH};
}

const char* campaign_seed_source_name(CampaignSeed::From from) {
  switch (from) {
    case CampaignSeed::From::NUMBER: return "number";
    case CampaignSeed::From::HASH: return "hash";
    case CampaignSeed::From::RANDOM: return "random";
  }
  return "random";
}

}  // namespace qdr
