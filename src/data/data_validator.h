#pragma once
// Checks a loaded data set against the vocabularies the rules understand: ids that the
// battle, campaign and arena rules read, references between tables and sane values.

#include <string>
#include <string_view>
#include <vector>

#include "data/data_loader.h"

namespace qdr {

// One problem found in the data: where it is, a short code and the offending value.
struct DataProblem {
  std::string table;  // "units", "heroes", ...; "data" for set-wide problems
  std::string id;     // record id, empty for set-wide problems
  std::string what;   // short code, e.g. "unknown_tag"
  std::string value;  // the offending text, may be empty

  // "problem table=units id=FR_T1_BASE what=unknown_tag value=FOO" (value= omitted when empty).
  std::string line() const;
};

class DataValidator {
 public:
  // Every problem of the data set, in table order (factions, heroes, units, protocols, laws,
  // skills, relics, then set-wide checks). Empty when the set is sound.
  static std::vector<DataProblem> check(const DataLoader& data);

  // The vocabularies, in the order the rules list them.
  static const std::vector<std::string_view>& faction_ids();
  static const std::vector<std::string_view>& rare_codes();
  static const std::vector<std::string_view>& unit_tags();
  static const std::vector<std::string_view>& ultimate_ids();
  static const std::vector<std::string_view>& protocol_effects();
  static const std::vector<std::string_view>& protocol_schools();
  static const std::vector<std::string_view>& protocol_scopes();
  static const std::vector<std::string_view>& arena_perks();
  static const std::vector<std::string_view>& world_perks();
  static const std::vector<std::string_view>& skill_ids();
  static const std::vector<std::string_view>& sub_skill_ids();
  static const std::vector<std::string_view>& law_effects();
  static const std::vector<std::string_view>& law_branches();
  static const std::vector<std::string_view>& relic_rarities();
  // Protocols the rules name directly: faction defaults, academy protocols, map protocols.
  static const std::vector<std::string_view>& named_protocols();
  // A faction's default protocol list as the battle hands it to a hero without its own.
  static std::vector<std::string_view> default_protocols(std::string_view faction_id);

  static bool known(const std::vector<std::string_view>& vocab, std::string_view id);

  // Fewest relics of each rarity a full campaign's drop sites need.
  static constexpr int MIN_COMMON_RELICS = 5;
  static constexpr int MIN_RARE_RELICS = 8;
  static constexpr int MIN_LEGENDARY_RELICS = 2;
};

}  // namespace qdr
