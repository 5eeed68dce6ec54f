/*
 * Builds the translation keys that screens show and reports each language that has no text for
 * them. One Checker carries the problems and the set of keys already handled through the whole
 * run: first the data tables, then the fixed key lists, then the objects and guards of the curated
 * maps. The order matters, because the first request for a key also decides which fallbacks count
 * for it.
 */
#include "data/name_check.h"

#include <set>
#include <string>

namespace qdr {

namespace {

using Vocab = std::vector<std::string_view>;

struct Checker {
  const ojson& table;
  std::vector<DataProblem> out;
  std::set<std::string> seen;

  // An empty string or a value that is not text counts as missing, just like an absent key or
  // language.
  bool has(std::string_view locale, const std::string& key) const {
    const ojson* lang = read_obj(table, locale);
    if (!lang) return false;
    const ojson* v = read_any(*lang, key);
    return v && v->is_string() && !v->get_ref<const std::string&>().empty();
  }

  // `zh_name`: the record's name_zh, which Chinese screens show when the table lacks the id.
  // `en_name`: the record's name_en where the language service fills English from the data.
  void need(const std::string& key, bool zh_name = false, bool en_name = false) {
    // A repeated key is skipped even if the later call passes other fallback flags, so each key
    // and language pair is reported at most once.
    if (key.empty() || !seen.insert(key).second) return;
    for (std::string_view loc : NameCheck::locales()) {
      if (has(loc, key)) continue;
      // A fallback only excuses its own languages. A unit with both name_zh and name_en but no
      // translations still gives six problems: de, es, fr, pt_BR, ja and ko.
      if (zh_name && (loc == "zh_CN" || loc == "zh_TW")) continue;
      if (en_name && loc == "en") continue;
      out.push_back({"i18n", key, "missing_name", std::string(loc)});
    }
  }

  void records(const RecordTable& t, bool en_from_data, const char* suffix_desc = nullptr) {
    for (const ojson& r : t.records()) {
      const std::string id = read_str(r, "id");
      need(id, !read_str(r, "name_zh").empty(), en_from_data && !read_str(r, "name_en").empty());
      // Descriptions get no fallback flags, so a skill's "_DESC" key needs a text in all nine
      // languages even when its name may fall back.
      if (suffix_desc) need(id + suffix_desc);
    }
  }
};

}  // namespace

std::vector<DataProblem> NameCheck::check(const DataLoader& data, const ojson& translations,
                                          const ojson& curated_maps) {
  Checker c{translations, {}, {}};
  if (!translations.is_object()) {
    // Without a usable table every key would fail in every language, so a single problem stands
    // for all of them.
    c.out.push_back({"i18n", "", "missing_table", ""});
    return c.out;
  }
  // Faction keys are requested without fallbacks, so names in the record do not make up for a
  // missing translation.
  for (const ojson& f : data.factions.records()) c.need("FAC_" + read_str(f, "id"));
  c.records(data.heroes, false);
  // Units, laws and relics: the language service fills English from the record's name_en.
  c.records(data.units, true);
  c.records(data.protocols, false);
  c.records(data.laws, true);
  c.records(data.skills, false, "_DESC");
  for (const ojson& s : data.skills.records()) {
    if (const ojson* subs = read_arr(s, "subs")) {
      for (const ojson& sub : *subs) {
        if (sub.is_string()) c.need(sub.get<std::string>());
      }
    }
  }
  c.records(data.relics, true);
  for (auto k : building_kinds()) c.need("BLD_" + std::string(k));
  for (auto k : difficulty_keys()) c.need("DIFF_" + std::string(k));
  c.need(UNKNOWN_DIFFICULTY_KEY);
  for (auto k : map_object_name_keys()) c.need(std::string(k));
  // Curated maps: every object's name and every guard shown on its card.
  if (const ojson* maps = read_arr(curated_maps, "maps")) {
    // A null or malformed map pack makes read_arr return null, so this part is skipped without a
    // problem being reported.
    for (const ojson& m : *maps) {
      const ojson* objs = read_obj(m, "objects");
      if (!objs) continue;
      for (const auto& [cell, o] : objs->items()) {
        (void)cell;
        if (!o.is_object()) continue;
        // An object without a name_key reads as "", which need() ignores.
        c.need(read_str(o, "name_key"));
        const std::string guard = read_str(o, "guard_unit");
        // Guards found in the units table are left to the units pass above, which allows the
        // record's own names as fallbacks. Here an id without a unit record needs a translation in
        // every language.
        if (!guard.empty() && !data.units.has(guard)) c.need(guard);
        if (const ojson* army = read_arr(o, "guard_army")) {
          for (const ojson& st : *army) {
            const std::string uid = st.is_object() ? read_str(st, "unit_id") : std::string();
            if (!uid.empty() && !data.units.has(uid)) c.need(uid);
          }
        }
      }
    }
  }
  return c.out;
}

const Vocab& NameCheck::locales() {
  // These codes are the top-level keys of the translation table, and need() compares against "en",
  // "zh_CN" and "zh_TW" literally, so a renamed code must change in both places.
  static const Vocab v{"en", "de", "es", "fr", "pt_BR", "ja", "ko", "zh_CN", "zh_TW"};
  return v;
}

const Vocab& NameCheck::map_object_name_keys() {
  static const Vocab v{"UI_GATE_GUARD",    "UI_NEUTRAL_CASTLE", "UI_WILD_BARRACKS",       "UI_CHARGE_STATION",
                       "UI_WATCHTOWER",    "UI_COMPUTE_MILL",   "VAULT_BLACKBOX_SANCTUM", "VAULT_DATA_CACHE",
                       "VAULT_ENCRYPTED",  "VAULT_WEIGHT_COLD"};
  return v;
}

const Vocab& NameCheck::building_kinds() {
  static const Vocab v{"HALL", "FORT", "DWELLING", "ACADEMY", "AUDIT_NODE", "UNIQUE", "GRAIL"};
  return v;
}

const Vocab& NameCheck::difficulty_keys() {
  static const Vocab v{"CASUAL", "NORMAL", "HARD", "SINGULARITY"};
  return v;
}

}  // namespace qdr
