// The shipped data set: it loads, passes validation, and reads as a designed game
// (complete ladders, upgrades that are upgrades, a rising power curve, every rule used).

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "data/data_loader.h"
#include "data/data_validator.h"
#include "data/error_log.h"
#include "sim/battle/hex_combat_sim.h"
#include "sim/battle/unit_tags.h"

using namespace qdr;

namespace {

// Loaded on the first call and shared by the tests, hence const; it is never deleted. The result
// of load_all() is not looked at here, as LoadsCleanlyAndPassesValidation asserts it on a loader
// of its own.
const DataLoader& shipped() {
  static const DataLoader* data = [] {
    auto* d = new DataLoader(QDR_DATA_DIR);
    d->load_all();
    return d;
  }();
  return *data;
}

std::string stem_of(const std::string& faction) {
  static const std::map<std::string, std::string> STEMS = {{"FRONTIER_SCALE", "FR"},
                                                           {"OPEN_DIFFUSION", "OP"},
                                                           {"SOVEREIGN_INFRA", "IN"},
                                                           {"EMBODIED_WORLD", "EM"},
                                                           {"SAFETY_GOVERNANCE", "SA"}};
  // at() throws for a faction without a stem, so a new faction fails its test here until it gets
  // an entry.
  return STEMS.at(faction);
}

// A null array gives an empty list, so the result of read_arr can be passed straight in. Entries
// that are not strings are skipped.
std::vector<std::string> strings(const ojson* arr) {
  std::vector<std::string> out;
  if (arr)
    for (const auto& v : *arr)
      if (v.is_string()) out.push_back(v.get<std::string>());
  return out;
}

bool has_non_ascii(const std::string& s) {
  // Where char is signed, a byte such as 0xE4 is negative and would never reach 0x80 without the
  // cast. In UTF-8 one such byte is enough to prove a character outside ASCII.
  return std::any_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

// Copies every table of `src`, letting `edit` change or drop records (return false to drop).
DataLoader copy_with(const DataLoader& src, const std::string& table_name,
                     const std::function<bool(const std::string&, ojson&)>& edit) {
  // Takes over the directory but is not loaded from it; the records come from src through put().
  DataLoader out(src.data_dir);
  auto copy = [&](const RecordTable& from, RecordTable& to, const std::string& name) {
    for (size_t i = 0; i < from.size(); ++i) {
      // A copy of the record, so that an edit cannot reach the shared data behind src.
      ojson rec = from.records()[i];
      // The name is compared first, so edit never sees a record of another table. The record is
      // stored under its old table id even if edit changes its "id" field.
      if (name == table_name && !edit(from.ids()[i], rec)) continue;
      to.put(from.ids()[i], rec);
    }
  };
  copy(src.factions, out.factions, "factions");
  copy(src.heroes, out.heroes, "heroes");
  copy(src.units, out.units, "units");
  copy(src.protocols, out.protocols, "protocols");
  copy(src.laws, out.laws, "laws");
  copy(src.skills, out.skills, "skills");
  copy(src.relics, out.relics, "relics");
  return out;
}

}  // namespace

TEST(Dataset, LoadsCleanlyAndPassesValidation) {
  // The capture has to exist before the load it listens to. That is why this test uses its own
  // loader: shipped() may have loaded long before.
  ErrorLogCapture cap;
  DataLoader data(QDR_DATA_DIR);
  ASSERT_TRUE(data.load_all());
  EXPECT_TRUE(cap.messages().empty());
  auto problems = DataValidator::check(data);
  for (const auto& p : problems) ADD_FAILURE() << p.line();
}

TEST(Dataset, EveryFactionHasItsLadderHeroesAndLaws) {
  const auto& d = shipped();
  ASSERT_EQ(d.factions.size(), DataValidator::faction_ids().size());
  // The map generator gives each faction's capital this rare resource.
  const std::map<std::string, std::string> primary = {{"FRONTIER_SCALE", "SIL"},
                                                      {"OPEN_DIFFUSION", "DAT"},
                                                      {"SOVEREIGN_INFRA", "RAR"},
                                                      {"EMBODIED_WORLD", "RAR"},
                                                      {"SAFETY_GOVERNANCE", "SIL"}};
  for (auto fid_view : DataValidator::faction_ids()) {
    std::string fid(fid_view);
    SCOPED_TRACE(fid);
    EXPECT_EQ(read_str(*d.factions.find(fid), "primary_rare_resource"), primary.at(fid));

    auto units = d.get_faction_units(fid);
    // Seven tiers with a base and an upgrade make 14. The loop below finds 14 different ids that
    // carry this faction, so an extra unit would break the count.
    ASSERT_EQ(units.size(), 14u);
    for (int tier = 1; tier <= 7; ++tier) {
      for (const char* kind : {"BASE", "UPG"}) {
        // For FRONTIER_SCALE and tier 3 this gives FR_T3_BASE and FR_T3_UPG.
        std::string uid = stem_of(fid) + "_T" + std::to_string(tier) + "_" + kind;
        const ojson* u = d.units.find(uid);
        ASSERT_NE(u, nullptr) << uid;
        EXPECT_EQ(read_str(*u, "faction_id"), fid);
        EXPECT_EQ(read_int(*u, "tier", 0), tier);
        EXPECT_EQ(read_bool(*u, "upgraded", false), std::string(kind) == "UPG");
        EXPECT_TRUE(has_non_ascii(read_str(*u, "name_zh"))) << uid;
      }
    }

    auto heroes = d.get_faction_heroes(fid);
    ASSERT_EQ(heroes.size(), 4u);
    for (const auto& h : heroes) {
      // Searching backwards from position 0 can match only at the start, so 0 means the path has
      // this prefix and npos that it has not.
      EXPECT_EQ(read_str(h, "portrait").rfind("assets/concepts/hero_", 0), 0u) << read_str(h, "id");
      EXPECT_FALSE(read_str(h, "arena_perk").empty());
      EXPECT_FALSE(read_str(h, "world_perk").empty());
    }

    int laws = 0;
    for (const auto& l : d.laws.records()) laws += read_str(l, "faction_id") == fid;
    EXPECT_GE(laws, 5);
  }
  for (const char* nid : {"NEU_T1_CRAWLER", "NEU_T2_THIEF", "NEU_T3_SYNTH", "NEU_T4_HALLUCINATION", "NEU_T5_WORM",
                          "NEU_T6_WRAITH", "NEU_T7_LEVIATHAN"}) {
    const ojson* u = d.units.find(nid);
    ASSERT_NE(u, nullptr) << nid;
    EXPECT_EQ(read_str(*u, "faction_id"), "NEUTRAL");
    // "NEU_T" fills positions 0 to 4, so the digit at 5 is the tier: NEU_T3_SYNTH gives '3' - '0'
    // = 3. A tier of two digits would not fit this.
    EXPECT_EQ(read_int(*u, "tier", 0), nid[5] - '0');
  }
  ASSERT_NE(d.heroes.find("H_BLACKBOX_VOID"), nullptr);
  EXPECT_EQ(read_str(*d.heroes.find("H_BLACKBOX_VOID"), "name_zh"), "黑盒龙皇 · 沃伊德");
}

TEST(Dataset, UpgradesAreUpgradesAndTiersClimb) {
  const auto& d = shipped();
  for (auto fid : DataValidator::faction_ids()) {
    // Starting at 0 lets tier 1 pass through the same comparisons: its cost and hit points merely
    // have to be above zero.
    int64_t prev_cost = 0, prev_hp = 0;
    for (int tier = 1; tier <= 7; ++tier) {
      std::string stem = stem_of(std::string(fid)) + "_T" + std::to_string(tier);
      SCOPED_TRACE(stem);
      const ojson& b = *d.units.find(stem + "_BASE");
      const ojson& u = *d.units.find(stem + "_UPG");
      for (const char* k : {"hp", "atk", "def", "dmg_min", "dmg_max", "speed", "initiative"})
        EXPECT_GE(read_int(u, k, 0), read_int(b, k, 0)) << k;
      // The loop above accepts equal values, so this sum demands a real gain in at least one of
      // its four stats. More speed, initiative or minimum damage alone does not count.
      EXPECT_GT(read_int(u, "hp", 0) + read_int(u, "atk", 0) + read_int(u, "def", 0) + read_int(u, "dmg_max", 0),
                read_int(b, "hp", 0) + read_int(b, "atk", 0) + read_int(b, "def", 0) + read_int(b, "dmg_max", 0));
      EXPECT_GT(read_int(u, "cost_cap", 0), read_int(b, "cost_cap", 0));
      // Integer arithmetic, rounded down before the 5 is added: a base of 70 allows up to 110, a
      // base of 75 up to 112 + 5 = 117.
      EXPECT_LE(read_int(u, "cost_cap", 0), read_int(b, "cost_cap", 0) * 3 / 2 + 5);  // prices step by 5
      // Compared for equality, so an upgrade may neither lose nor gain one of these three.
      for (const char* k : {"ranged", "flying", "mechanical"})
        EXPECT_EQ(read_bool(u, k, false), read_bool(b, k, false)) << k;
      auto btags = strings(read_arr(b, "tags"));
      auto utags = strings(read_arr(u, "tags"));
      // The upgrade keeps every trait of the base, or its stronger form.
      static const std::map<std::string, std::string> STRONGER = {{"MAGIC_RESIST_50", "MAGIC_RESIST_75"},
                                                                  {"ON_DEATH_HEAL_ADJ_15", "ON_DEATH_HEAL_ADJ_20"},
                                                                  {"PLUGGABLE_MODE", "PLUGGABLE_MODE_ENHANCED"},
                                                                  {"IGNORE_DEF_40", "IGNORE_DEF_50"}};
      auto has = [&](const std::string& t) { return std::find(utags.begin(), utags.end(), t) != utags.end(); };
      // A base with MAGIC_RESIST_50 is satisfied by an upgrade with either the 50 or the 75 tag.
      // The count() test comes first because at() throws for a tag that has no stronger form. Tags
      // that only the upgrade has are not questioned.
      for (const auto& t : btags) EXPECT_TRUE(has(t) || (STRONGER.count(t) && has(STRONGER.at(t)))) << t;
      // Checked on the upgrade alone; the equality below carries the minimum of 1 over to the
      // base.
      EXPECT_GE(read_int(u, "growth", 0), 1);
      EXPECT_EQ(read_int(u, "growth", 0), read_int(b, "growth", 0));

      // Each tier is worth clearly more than the one below, and tougher.
      int64_t cost = read_int(b, "cost_cap", 0);
      // After a tier costing 100, the next has to cost more than 140 and, by the check below, less
      // than 300.
      EXPECT_GT(cost, prev_cost * 7 / 5);
      // Tier 1 has no tier below it, and a limit of 0 * 3 would fail any price.
      if (prev_cost > 0) {
        EXPECT_LT(cost, prev_cost * 3);
      }
      EXPECT_GT(read_int(b, "hp", 0), prev_hp);
      prev_cost = cost;
      prev_hp = read_int(b, "hp", 0);
      // Only the high tiers cost rares, and the upgrade never less than the base.
      const ojson* brc = read_obj(b, "rare_cost");
      const ojson* urc = read_obj(u, "rare_cost");
      // Both objects must be present even when they are empty, since they are dereferenced below.
      ASSERT_TRUE(brc && urc);
      if (tier <= 4) {
        EXPECT_TRUE(brc->empty() && urc->empty());
      }
      // A resource the upgrade does not list reads as 0, so dropping one that the base charges for
      // fails. Resources that only the upgrade lists are not compared.
      for (auto it = brc->begin(); it != brc->end(); ++it) EXPECT_GE(read_int(*urc, it.key(), 0), to_int64(it.value(), 0));
    }
  }
}

TEST(Dataset, EveryRuleHasSomethingToActOn) {
  const auto& d = shipped();
  // Each set gathers the words the records really use; all_used then looks for the validator's
  // words in them.
  std::set<std::string> tags, ults, effects, arena, world, laws, schools;
  for (const auto& u : d.units.records()) {
    for (const auto& t : strings(read_arr(u, "tags"))) tags.insert(t);
    if (const ojson* cs = read_obj(u, "concentration_skill")) ults.insert(read_str(*cs, "id"));
  }
  for (const auto& p : d.protocols.records()) {
    // Only combat protocols add an effect, while the school is taken from protocols of any scope.
    if (read_str(p, "scope") == "COMBAT") effects.insert(read_str(p, "effect"));
    schools.insert(read_str(p, "school"));
  }
  for (const auto& h : d.heroes.records()) {
    arena.insert(read_str(h, "arena_perk"));
    world.insert(read_str(h, "world_perk"));
  }
  for (const auto& l : d.laws.records()) laws.insert(read_str(l, "effect"));

  // Goes one way: each word of the vocabulary must occur in the data. A word in the data that the
  // vocabulary lacks is for DataValidator::check to report.
  auto all_used = [](const std::vector<std::string_view>& vocab, const std::set<std::string>& used, const char* what) {
    for (auto id : vocab) EXPECT_TRUE(used.count(std::string(id))) << what << " unused: " << id;
  };
  all_used(DataValidator::unit_tags(), tags, "tag");
  all_used(DataValidator::ultimate_ids(), ults, "ultimate");
  all_used(DataValidator::protocol_effects(), effects, "protocol effect");
  all_used(DataValidator::protocol_schools(), schools, "school");
  all_used(DataValidator::arena_perks(), arena, "arena perk");
  all_used(DataValidator::law_effects(), laws, "law effect");
  // A hero carries one world perk and there are more perks than heroes; every hero has its own.
  EXPECT_EQ(world.size(), d.heroes.size());

  // Every skill is learnable with two branches; every sub-skill belongs to one.
  std::set<std::string> subs;
  for (auto sid : DataValidator::skill_ids()) {
    const ojson* s = d.skills.find(sid);
    ASSERT_NE(s, nullptr) << sid;
    for (const auto& sub : strings(read_arr(*s, "subs"))) subs.insert(sub);
  }
  all_used(DataValidator::sub_skill_ids(), subs, "sub-skill");
}

TEST(Dataset, NumbersStayInSaneRanges) {
  const auto& d = shipped();
  for (const auto& h : d.heroes.records()) {
    const ojson& st = *read_obj(h, "stats");
    // A stat that is absent counts as 0, so leaving one out shows up as a wrong sum unless the
    // others make up for it.
    int64_t sum = read_int(st, "atk", 0) + read_int(st, "def", 0) + read_int(st, "sp", 0) + read_int(st, "knw", 0);
    if (read_str(h, "id") != "H_BLACKBOX_VOID") {
      EXPECT_EQ(sum, 8) << read_str(h, "id");  // heroes start even
    }
    // Outside the exception above, so this minimum also holds for H_BLACKBOX_VOID.
    EXPECT_GE(read_int(st, "knw", 0), 1);
  }
  for (const auto& p : d.protocols.records()) {
    // Every combat protocol fits in the token pool of a fresh hero with knowledge 2.
    if (read_str(p, "scope") == "COMBAT") {
      EXPECT_LE(read_int(p, "token_cost", 0), 25) << read_str(p, "id");
    }
  }
  // operator[] makes a missing rarity 0, so a rarity without relics fails its minimum below
  // instead of throwing.
  std::map<std::string, int> rarity;
  for (const auto& r : d.relics.records()) ++rarity[read_str(r, "rarity")];
  EXPECT_GE(rarity["COMMON"], DataValidator::MIN_COMMON_RELICS);
  EXPECT_GE(rarity["RARE"], DataValidator::MIN_RARE_RELICS);
  EXPECT_GE(rarity["LEGENDARY"], DataValidator::MIN_LEGENDARY_RELICS);
}

TEST(DataValidator, VocabulariesMatchTheBattleRules) {
  // Every battle tag the validator accepts is one the strikes know, and the other way round;
  // the one extra tag is read by the campaign's distillation.
  for (auto tag : DataValidator::unit_tags()) {
    if (tag == "IMMUNE_DISTILL") continue;
    // tag_bit_of answers 0 for a tag the battle rules do not know.
    EXPECT_NE(tag_bit_of(tag), 0u) << tag;
  }
  // The other direction, from the enum to the vocabulary. It counts up from 0, so the tags must be
  // numbered without gaps and COUNT must stay last.
  for (int t = 0; t < static_cast<int>(Tag::COUNT); ++t)
    EXPECT_TRUE(DataValidator::known(DataValidator::unit_tags(), tag_name(static_cast<Tag>(t))));
  for (const char* f : {"FRONTIER_SCALE", "OPEN_DIFFUSION", "SOVEREIGN_INFRA", "EMBODIED_WORLD", "SAFETY_GOVERNANCE",
                        "NEUTRAL", ""}) {
    auto mine = DataValidator::default_protocols(f);
    auto rules = HexCombatSim::_default_hero_protocols(f);
    // Stops here on a difference, because the loop below indexes both lists by the length of one.
    ASSERT_EQ(mine.size(), rules.size()) << f;
    // Compared place by place, so the same protocols in another order fail too.
    for (size_t i = 0; i < mine.size(); ++i) EXPECT_EQ(mine[i], rules[i]) << f;
  }
}

TEST(DataValidator, ReportsEachKindOfFault) {
  const auto& d = shipped();
  // One deliberate fault: the table it goes into, the edit that makes it and the problems the
  // validator must then report.
  struct Case {
    const char* name;
    const char* table;
    // Follows copy_with: change the record in place and return true, or return false to leave it
    // out.
    std::function<bool(const std::string&, ojson&)> edit;
    // Being a substring, it can leave out the table or the value where the id and the kind of
    // fault say enough.
    const char* expect;  // substring of one problem line
    // The exact total, so an edit that sets off a further problem is noticed. This holds only
    // while the shipped data has no problems of its own.
    size_t count = 1;    // problems in all
  };
  const std::vector<Case> cases = {
      {"unknown tag", "units",
       [](const std::string& id, ojson& r) {
         // An edit is called for all records of its table, so it picks its target by id and passes
         // the others on unchanged.
         if (id == "FR_T1_BASE") r["tags"].push_back("LASER_EYES");
         return true;
       },
       "table=units id=FR_T1_BASE what=unknown_tag value=LASER_EYES"},
      {"missing upgrade", "units", [](const std::string& id, ojson&) { return id != "IN_T3_UPG"; },
       "table=units id=IN_T3_BASE what=missing_upgrade value=IN_T3_UPG", 2},  // and a short ladder
      {"unknown ultimate", "units",
       [](const std::string& id, ojson& r) {
         // Changes the id inside the nested skill object and leaves the unit's own id alone.
         if (id == "EM_T7_UPG") r["concentration_skill"]["id"] = "NOVA";
         return true;
       },
       "id=EM_T7_UPG what=unknown_ultimate value=NOVA"},
      {"hero names a missing protocol", "heroes",
       [](const std::string& id, ojson& r) {
         if (id == "H_SA_REDTEAM_HACKER") r["protocols"].push_back("P_RED_NOTHING");
         return true;
       },
       "id=H_SA_REDTEAM_HACKER what=unknown_protocol value=P_RED_NOTHING"},
      {"unknown perk", "heroes",
       [](const std::string& id, ojson& r) {
         if (id == "H_OP_QUANT_WHALE") r["world_perk"] = "FREE_LUNCH";
         return true;
       },
       "what=unknown_world_perk value=FREE_LUNCH"},
      {"default protocol missing", "protocols", [](const std::string& id, ojson&) { return id != "P_DIF_PRUNE"; },
       "table=protocols id=P_DIF_PRUNE what=missing_protocol", 2},  // and the hero that lists it
      {"effect unknown", "protocols",
       [](const std::string& id, ojson& r) {
         if (id == "P_ALG_BLESS") r["effect"] = "MAKE_IT_RAIN";
         return true;
       },
       "id=P_ALG_BLESS what=unknown_effect"},
      {"school against prefix", "protocols",
       [](const std::string& id, ojson& r) {
         // The school is a known word here; the fault is that it no longer agrees with the P_RED
         // prefix of the id.
         if (id == "P_RED_BLIND") r["school"] = "SUPPORT";
         return true;
       },
       "id=P_RED_BLIND what=school_prefix_mismatch"},
      {"unknown sub-skill", "skills",
       [](const std::string& id, ojson& r) {
         if (id == "SK_TACTICS") r["subs"].push_back("SUB_TAC_TELEPATHY");
         return true;
       },
       "id=SK_TACTICS what=unknown_sub_skill value=SUB_TAC_TELEPATHY"},
      {"too few legendary relics", "relics",
       [](const std::string&, ojson& r) { return read_str(r, "rarity") != "LEGENDARY"; },
       "table=relics id= what=too_few_relics value=LEGENDARY"},
      {"law effect unknown", "laws",
       [](const std::string& id, ojson& r) {
         if (id == "L_EM_RUSH_ORDERS") r["effect"] = "OVERTIME";
         return true;
       },
       "id=L_EM_RUSH_ORDERS what=unknown_law_effect value=OVERTIME"},
      {"name missing", "units",
       [](const std::string& id, ojson& r) {
         if (id == "NEU_T5_WORM") r.erase("name_en");
         return true;
       },
       "id=NEU_T5_WORM what=missing_name_en"},
      {"fractional stat", "units",
       [](const std::string& id, ojson& r) {
         // Still a number, so this tests the demand for whole values and not the one for a number.
         if (id == "OP_T2_BASE") r["hp"] = 14.5;
         return true;
       },
       "id=OP_T2_BASE what=not_whole_hp"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh copy of the shipped data for each case, so the faults do not add up.
    DataLoader broken = copy_with(d, c.table, c.edit);
    auto problems = DataValidator::check(broken);
    bool found = std::any_of(problems.begin(), problems.end(),
                             [&](const DataProblem& p) { return p.line().find(c.expect) != std::string::npos; });
    EXPECT_TRUE(found) << "expected: " << c.expect;
    // Gathers the reported lines so that a wrong count prints what was found.
    std::string all;
    for (const auto& p : problems) all += p.line() + "\n";
    EXPECT_EQ(problems.size(), c.count) << all;
  }
}
