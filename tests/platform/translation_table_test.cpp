// Guards the shipped translation table: every key the code uses exists in all nine languages,
// and every text that takes arguments has the same placeholders in every language.
// Later work keeps these green by adding its keys to data/i18n/translations.json.

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include <gtest/gtest.h>

#include "data/data_loader.h"
#include "data/json_util.h"
#include "platform/locale_mgr.h"
#include "platform/text_format.h"

namespace qdr {
namespace {

namespace fs = std::filesystem;

// Keys built at run time from a prefix, an id and a suffix ("FAC_" + faction id): the ids come
// from a data table, or from a fixed list when `table` is empty. Add a row when code starts
// building such keys.
struct KeyFamily {
  std::string prefix;
  std::string table;
  std::string suffix;
  std::vector<std::string> fixed_ids;
};
const std::vector<KeyFamily> KEY_FAMILIES = {
    {"FAC_", "factions", "", {}},
    {"DIFF_", "", "", {"CASUAL", "NORMAL", "HARD", "SINGULARITY"}},
};

const RecordTable* table_named(const DataLoader& data, const std::string& name) {
  if (name == "factions") return &data.factions;
  if (name == "heroes") return &data.heroes;
  if (name == "units") return &data.units;
  if (name == "protocols") return &data.protocols;
  if (name == "laws") return &data.laws;
  if (name == "skills") return &data.skills;
  if (name == "relics") return &data.relics;
  return nullptr;
}

std::string read_all(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

ojson load_table() {
  bool ok = false;
  ojson root = parse_json(read_all(fs::path(QDR_DATA_DIR) / "i18n" / "translations.json"), ok);
  EXPECT_TRUE(ok && root.is_object()) << "data/i18n/translations.json is no JSON object";
  return root;
}

// Every complete "UI_..." literal in the sources (literals ending in "_" are prefixes).
std::map<std::string, std::string> keys_used_in_code() {
  std::map<std::string, std::string> keys;  // key -> first file using it
  const std::regex literal("\"(UI_[A-Z0-9_]*[A-Z0-9])\"");
  for (const auto& entry : fs::recursive_directory_iterator(fs::path(QDR_SOURCE_DIR) / "src")) {
    const std::string ext = entry.path().extension().string();
    if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
    const std::string text = read_all(entry.path());
    for (std::sregex_iterator it(text.begin(), text.end(), literal), end; it != end; ++it) {
      keys.emplace((*it)[1].str(), fs::relative(entry.path(), QDR_SOURCE_DIR).string());
    }
  }
  return keys;
}

TEST(TranslationTable, HasTheNineLanguagesAsTablesOfTexts) {
  const ojson root = load_table();
  for (const LocaleRow& row : ALL_LOCALES) {
    const ojson* table = read_obj(root, row.code);
    ASSERT_TRUE(table) << row.code;
    for (auto it = table->begin(); it != table->end(); ++it) {
      EXPECT_TRUE(it.value().is_string() && !it.value().get<std::string>().empty()) << row.code << " " << it.key();
    }
  }
}

TEST(TranslationTable, EveryKeyTheCodeUsesExistsInEveryLanguage) {
  const ojson root = load_table();
  std::map<std::string, std::string> keys = keys_used_in_code();
  ASSERT_FALSE(keys.empty()) << "the source scan found no keys";
  EXPECT_TRUE(keys.count("UI_VOID_AURA"));

  DataLoader data(QDR_DATA_DIR);
  data.load_all();
  for (const KeyFamily& f : KEY_FAMILIES) {
    std::vector<std::string> ids = f.fixed_ids;
    if (!f.table.empty()) {
      const RecordTable* table = table_named(data, f.table);
      ASSERT_TRUE(table && !table->ids().empty()) << "no data for key family " << f.prefix << "<" << f.table << ">";
      ids = table->ids();
    }
    for (const std::string& id : ids) keys.emplace(f.prefix + id + f.suffix, "key family " + f.prefix);
  }

  for (const LocaleRow& row : ALL_LOCALES) {
    const ojson* table = read_obj(root, row.code);
    ASSERT_TRUE(table) << row.code;
    for (const auto& [key, where] : keys) {
      EXPECT_TRUE(table->contains(key)) << row.code << " lacks " << key << " (used in " << where << ")";
    }
  }
}

// The start-up merge adds English names for units, laws and relics only; an English interface
// would show the Chinese default name of any other entity the table does not name.
TEST(TranslationTable, EveryHeroSkillAndProtocolHasAnEnglishName) {
  const ojson root = load_table();
  const ojson* en = read_obj(root, "en");
  ASSERT_TRUE(en);
  DataLoader data(QDR_DATA_DIR);
  data.load_all();
  for (const char* name : {"heroes", "skills", "protocols"}) {
    const RecordTable* table = table_named(data, name);
    ASSERT_TRUE(table);
    for (const std::string& id : table->ids()) {
      EXPECT_TRUE(en->contains(id)) << "data/i18n/translations.json: \"en\" lacks the name of " << id << " (" << name << ")";
    }
  }
}

TEST(TranslationTable, PlaceholdersMatchEnglishInEveryLanguage) {
  const ojson root = load_table();
  const ojson* en = read_obj(root, "en");
  ASSERT_TRUE(en);
  for (const LocaleRow& row : ALL_LOCALES) {
    const ojson* table = read_obj(root, row.code);
    ASSERT_TRUE(table) << row.code;
    for (auto it = table->begin(); it != table->end(); ++it) {
      if (!it.value().is_string()) continue;
      const ojson* ref = read_any(*en, it.key());
      if (!ref || !ref->is_string()) continue;
      EXPECT_EQ(text_placeholders(it.value().get<std::string>()), text_placeholders(ref->get<std::string>()))
          << row.code << " " << it.key();
    }
  }
}

TEST(TranslationTable, ShippedTableServesEveryLanguage) {
  LocaleMgr mgr;
  ASSERT_TRUE(mgr.load_translations_json());
  std::set<std::string> seen;
  for (const LocaleRow& row : ALL_LOCALES) {
    mgr.set_locale(row.code, false);
    EXPECT_EQ(mgr.current_code(), row.code);
    const std::string text = mgr.t_str("UI_VOID_AURA");
    EXPECT_NE(text, "UI_VOID_AURA") << row.code;
    seen.insert(text);
  }
  EXPECT_EQ(seen.size(), ALL_LOCALES.size());  // no language left in another language's words
}

}  // namespace
}  // namespace qdr
