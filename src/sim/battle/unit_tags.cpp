/*
 * Turns tag ids into bits and back through one name table built from the tag list, so table
 * position, enum value and bit number always agree.
 */
#include "sim/battle/unit_tags.h"

#include <array>

namespace qdr {

namespace {
constexpr std::array<std::string_view, static_cast<size_t>(Tag::COUNT)> TAG_NAMES{{
#define QDR_TAG_NAME(name) #name,
    QDR_UNIT_TAGS(QDR_TAG_NAME)
#undef QDR_TAG_NAME
}};
}  // namespace

TagBits tag_bit_of(std::string_view text) {
  for (size_t i = 0; i < TAG_NAMES.size(); ++i)
    if (TAG_NAMES[i] == text) return TagBits{1} << i;
  return 0;
}

std::string_view tag_name(Tag t) { return TAG_NAMES[static_cast<size_t>(t)]; }

}  // namespace qdr
