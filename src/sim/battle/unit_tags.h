/*
 * Expands one macro list into the Tag enum, and the source file expands the same list into the
 * names, so a new tag is added in one place and tested as a bit in a 64-bit mask.
 */
#pragma once
// The unit tag vocabulary, as bits for fast tests in strikes and turn order.

#include <cstdint>
#include <string_view>

namespace qdr {

// Position in the list is the tag's number and bit: inserting in the middle shifts every later
// tag.
#define QDR_UNIT_TAGS(X)                                                                                  \
  X(DOUBLE_SHOT) X(DOUBLE_MELEE) X(NO_RETALIATION) X(EXTRA_ACTION_ON_KILL_ONCE) X(EXTRA_ACTION_ON_LUCK_ONCE) \
  X(VERIFIABLE_CRIT) X(ADJ_ENEMY_ATK_MINUS_20) X(IGNORE_DEF_50) X(IGNORE_DEF_40) X(PLUGGABLE_MODE_ENHANCED)  \
  X(PLUGGABLE_MODE) X(CHARGE_5PCT_PER_HEX) X(BONUS_30_VS_HIGH_OR_MARKED) X(BONUS_25_VS_MARKED_OR_BUFFED)      \
  X(MOVE_AND_SHOOT) X(NO_RANGE_PENALTY) X(NO_MELEE_PENALTY) X(RANGED_DMG_TAKEN_MINUS_25) X(REFLECT_MELEE_15)  \
  X(SHIELD_20_FINE_SIPHON) X(KNOCKBACK_LINE_2HEX) X(CHAIN_SPLASH_2HEX) X(CLEAVE_ADJ_6HEX) X(PIERCE_LINE_2HEX) \
  X(MARK_VIOLATION_15) X(SLOW_ON_HIT_35) X(DISPEL_1_BUFF_ON_HIT) X(BLIND_ON_HIT_30) X(LIFE_DRAIN_28_NON_MECH) \
  X(STEAL_ATK_20_HIGH_TIER) X(DRAIN_HERO_TOKENS_10) X(API_BOUNTY_ON_HIGH_TIER) X(POST_BATTLE_CAP_BONUS)       \
  X(FIRST_DEATH_KEEP_15PCT_COUNTER) X(ON_DEATH_HEAL_ADJ_15) X(ON_DEATH_HEAL_ADJ_20) X(MAGIC_RESIST_50)        \
  X(MAGIC_RESIST_75) X(AURA_T1_T5_SPEED_PLUS_2) X(LEAP_OBSTACLES_2HEX) X(UNBLOCKABLE_MOVE) X(RETALIATE_TWICE) \
  X(WAIT_OVERCLOCK_25_PIERCE_20) X(FAST_SHOT) X(SWARM_DEPLOY) X(ADJ_MORALE_MINUS_1) X(IMMUNE_LOW_MORALE)      \
  X(IMMUNE_MIND) X(AURA_IMMUNE_JAILBREAK) X(IMMUNE_OVERHEAT) X(IMMUNE_SOFT_DEBUFF)

enum class Tag : uint8_t {
#define QDR_TAG_ENUM(name) name,
  QDR_UNIT_TAGS(QDR_TAG_ENUM)
#undef QDR_TAG_ENUM
      COUNT
};

using TagBits = uint64_t;
// A 65th tag would need a shift by 64, which is undefined for a 64-bit value.
static_assert(static_cast<int>(Tag::COUNT) <= 64);

// NO_RETALIATION is third, value 2, so its bit is 4.
constexpr TagBits tag_bit(Tag t) { return TagBits{1} << static_cast<unsigned>(t); }
// Bit of a tag id, 0 for a tag the rules do not know.
TagBits tag_bit_of(std::string_view text);
// Tag::COUNT has no name and must not be passed.
std::string_view tag_name(Tag t);

}  // namespace qdr
