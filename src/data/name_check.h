#pragma once
// Checks that every id a screen shows by name has that name in each interface language, or
// the data's own name where the display falls back to it.

#include <string_view>
#include <vector>

#include "data/data_loader.h"
#include "data/data_validator.h"

namespace qdr {

class NameCheck {
 public:
  // One problem per missing (key, language): "problem table=i18n id=KEY what=missing_name value=de".
  // `translations` is the translation table (language -> key -> text); `curated_maps` the curated
  // map pack (may be null when there is none).
  static std::vector<DataProblem> check(const DataLoader& data, const ojson& translations, const ojson& curated_maps);

  // The nine interface languages, in menu order.
  static const std::vector<std::string_view>& locales();
  // Name keys the world builders give map objects.
  static const std::vector<std::string_view>& map_object_name_keys();
  // Town building kinds shown as "BLD_" + kind.
  static const std::vector<std::string_view>& building_kinds();
  // Difficulty keys shown as "DIFF_" + key, and the text for a difficulty the game does not know.
  static const std::vector<std::string_view>& difficulty_keys();
  static constexpr const char* UNKNOWN_DIFFICULTY_KEY = "UI_DIFF_UNKNOWN";
};

}  // namespace qdr
