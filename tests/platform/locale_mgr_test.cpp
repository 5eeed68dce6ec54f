/*
 * Checks how LocaleMgr loads its text tables, chooses a language and looks texts up. The fixture
 * writes small data files into a temporary directory and swaps the platform and user paths through
 * ScopedSeam; make() then gives a manager that reads those files. Lookups need
 * load_translations_json() or start() first, since before that there are no tables to fall back
 * on. set_locale() selects the table and also reaches the signal, the saved choice and the backend
 * node, which the tests watch separately. The plural test at the end reads the shipped data
 * instead.
 */
#include <QCoreApplication>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "data/error_log.h"
#include "platform/fake_platform_info.h"
#include "platform/faulty_file_ops.h"
#include "platform/file_ops.h"
#include "platform/locale_mgr.h"
#include "platform/service_nodes.h"
#include "platform/user_paths.h"

namespace qdr {
namespace {

// Stands in for the backend client: LocaleMgr only writes its `locale` property.
class FakeApiNode : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString locale MEMBER locale)

 public:
  FakeApiNode() { service_nodes::add("QuendrelApi", this); }
  // Takes the node out again, so that the registry does not keep a pointer to a dead object for
  // later tests.
  ~FakeApiNode() override { service_nodes::remove("QuendrelApi", this); }
  QString locale = "zh_CN";
};

// Each oddity serves a test: ko is not a dictionary, it is a language the game does not offer,
// UI_NUMBER is not a string, and FR_T1_BASE and LAW_A_DESC also exist in the data files with other
// texts. ja and zh_TW lack most keys on purpose, to show the fallbacks.
const char* const TABLE = R"({
  "en": {"UI_BOTH": "Both", "UI_ONLY_EN": "English only", "FR_T1_BASE": "Table Scout",
         "UI_VOID_AURA": "Aura", "UI_VOID_GUARD": "Guard", "UI_VOID_PULSE": "Pulse", "UI_VOID_RAGE": "Rage",
         "LAW_A_DESC": "Desc from the table", "UI_NUMBER": 7},
  "ja": {"UI_BOTH": "両方", "UI_VOID_AURA": "オーラ"},
  "zh_TW": {"UI_BOTH": "兩者", "OP_T1_BASE": "表格名稱"},
  "it": {"UI_BOTH": "Entrambi"},
  "ko": "not a table"
})";

class LocaleMgrTest : public ::testing::Test {
 protected:
  void SetUp() override {
    data_dir = tmp.path().toStdString() + "/data";
    user_dir = tmp.path().toStdString() + "/user";
    files.make_dirs(data_dir + "/i18n");
    files.make_dirs(user_dir);
    put("i18n/translations.json", TABLE);
    // Holds rows without an id or a name and one that is not an object. They are skipped without
    // spoiling the good ones.
    put("units.json", R"({"units": [
        {"id": "FR_T1_BASE", "name_en": "Data Scout"},
        {"id": "OP_T1_BASE", "name_en": "Open Crawler"},
        {"name_en": "No id"},
        {"id": "IN_T1_BASE"}, 7]})");
    put("laws.json", R"({"laws": [
        {"id": "LAW_A", "name_en": "Law A", "desc_en": "Desc from data"},
        {"id": "LAW_B", "desc_en": "Only a description"}]})");
    // Broken on purpose: loading the translations must still succeed without this file.
    put("relics.json", "{broken");
    platform.locale = "de_DE";
  }
  void put(const std::string& name, const std::string& text) { files.write_file(data_dir + "/" + name, text); }
  std::string user_file(const std::string& name) { return user_dir + "/" + name; }
  std::unique_ptr<LocaleMgr> make() {
    auto mgr = std::make_unique<LocaleMgr>();
    mgr->set_data_dir(data_dir);
    return mgr;
  }

  QTemporaryDir tmp;
  // Always the real disk, so put() and the checks keep working while a test has a faulty FileOps
  // in place.
  DiskFileOps& files = DiskFileOps::instance();
  std::string data_dir, user_dir;
  FakePlatformInfo platform;
  ScopedSeam<PlatformInfo> use_platform{platform};
  // Built before SetUp() runs, when user_dir is still empty, so the path is spelled out from tmp,
  // which has to be declared earlier. Each seam likewise follows the object it points to and is
  // undone before that object goes away.
  FixedUserPaths paths{tmp.path().toStdString() + "/user"};
  ScopedSeam<UserPaths> use_paths{paths};
};

TEST_F(LocaleMgrTest, TextLookupOrder) {
  auto mgr = make();
  // The system's de_DE is not consulted until start().
  EXPECT_EQ(mgr->current_code(), "zh_CN");  // before start
  ASSERT_TRUE(mgr->load_translations_json());
  EXPECT_EQ(LocaleMgr::instance(), mgr.get());
  mgr->set_locale("ja", false);
  EXPECT_EQ(mgr->t("UI_BOTH"), QString::fromUtf8("両方"));
  // Missing in Japanese, so the English text is used; a key that English lacks too comes back as
  // itself.
  EXPECT_EQ(mgr->t("UI_ONLY_EN"), "English only");
  EXPECT_EQ(mgr->t("UI_NOWHERE"), "UI_NOWHERE");
  EXPECT_EQ(mgr->t("UI_NUMBER"), "7");  // values are shown as text whatever their JSON type
  mgr->set_locale("ko", false);  // its table is not a dictionary
  EXPECT_EQ(mgr->t("UI_BOTH"), "Both");
  EXPECT_EQ(mgr->t_str("UI_NOWHERE"), "UI_NOWHERE");
}

TEST_F(LocaleMgrTest, EntityNamesAndTheDataMerge) {
  auto mgr = make();
  ASSERT_TRUE(mgr->load_translations_json());
  // Data files fill only the gaps of the English table: an entry that is already there stays, and
  // a row with no name adds nothing under its id.
  const LocaleMgr::Table& en = mgr->tables().at("en");
  EXPECT_EQ(en.at("FR_T1_BASE"), "Table Scout");  // the file wins over name_en
  EXPECT_EQ(en.at("OP_T1_BASE"), "Open Crawler");
  EXPECT_EQ(en.at("LAW_A"), "Law A");
  EXPECT_EQ(en.at("LAW_A_DESC"), "Desc from the table");
  EXPECT_EQ(en.at("LAW_B_DESC"), "Only a description");
  EXPECT_FALSE(en.count("LAW_B"));
  EXPECT_FALSE(en.count("IN_T1_BASE"));
  EXPECT_FALSE(mgr->tables().at("ja").count("OP_T1_BASE"));  // only English is filled

  struct Case {
    const char* code;
    const char* id;
    // The order is the current language, then English unless the interface is Chinese, then the
    // name passed in. FR_T1_BASE has an English name, but zh_TW lacks it and so shows the passed
    // name.
    const char* want;
  } cases[] = {
      {"ja", "OP_T1_BASE", "Open Crawler"},    // English name when the language lacks it
      {"zh_TW", "FR_T1_BASE", "默认名"},       // a Chinese interface never shows English
      {"zh_CN", "OP_T1_BASE", "默认名"},
      {"zh_TW", "OP_T1_BASE", "表格名稱"},
      {"de", "NEU_T1_NOBODY", "默认名"},
      {"de", "LAW_A", "Law A"},
  };
  for (const Case& c : cases) {
    mgr->set_locale(c.code, false);
    EXPECT_EQ(mgr->t_entity(c.id, QString::fromUtf8("默认名")), QString::fromUtf8(c.want)) << c.code << " " << c.id;
  }
}

TEST_F(LocaleMgrTest, EnglishTableIsCreatedWhenTheFileHasNone) {
  put("i18n/translations.json", R"({"de": {"UI_BOTH": "Beide"}})");
  auto mgr = make();
  ASSERT_TRUE(mgr->load_translations_json());
  // French has no table in this file either, so the name can only come from the English one built
  // from units.json.
  mgr->set_locale("fr", false);
  EXPECT_EQ(mgr->t_entity("FR_T1_BASE", "x"), "Data Scout");
}

TEST_F(LocaleMgrTest, MissingOrBrokenTranslationFile) {
  {
    ErrorLogCapture log;
    files.remove_file(data_dir + "/i18n/translations.json");
    auto mgr = make();
    EXPECT_FALSE(mgr->load_translations_json());
    EXPECT_TRUE(log.contains("LocaleMgr: missing " + data_dir + "/i18n/translations.json"));
    EXPECT_TRUE(mgr->tables().empty());
    // Without tables a language can still be chosen, and lookups give back the key or the passed
    // name.
    mgr->set_locale("de", false);
    EXPECT_EQ(mgr->t("UI_BOTH"), "UI_BOTH");
    EXPECT_EQ(mgr->t_entity("FR_T1_BASE", "fallback"), "fallback");
  }
  // A wrong top-level type, a text that breaks off and an empty file all leave no tables behind.
  for (const char* bad : {"[1, 2]", "{\"en\": ", ""}) {
    put("i18n/translations.json", bad);
    auto mgr = make();
    EXPECT_FALSE(mgr->load_translations_json()) << bad;
    EXPECT_TRUE(mgr->tables().empty());
  }
  put("i18n/translations.json", TABLE);
  FaultyFileOps faulty;
  // Here the file is in place and valid, but reading it fails.
  faulty.fail(FileOp::READ, "translations.json");
  ScopedSeam<FileOps> use(faulty);
  EXPECT_FALSE(make()->load_translations_json());
}

TEST_F(LocaleMgrTest, SetLocaleFallsBackRemembersAndTellsTheBackend) {
  FakeApiNode api;
  auto mgr = make();
  mgr->load_translations_json();
  QSignalSpy spy(mgr.get(), &LocaleMgr::locale_changed);

  mgr->set_locale("it");  // in the table, but not a language of the game
  EXPECT_EQ(mgr->current_code(), "en");
  EXPECT_EQ(mgr->t("UI_BOTH"), "Both");
  // The backend gets the language actually in use, so the refused it arrives as en_US.
  EXPECT_EQ(api.locale, "en_US");
  std::string text;
  ASSERT_TRUE(files.read_file(user_file(LocaleMgr::LOCALE_FILE), text));
  // The choice is saved after the fallback too, as en and not as the code that was asked for.
  EXPECT_EQ(text, R"({"code":"en"})");

  mgr->set_locale("pt_BR");
  EXPECT_EQ(api.locale, "pt_BR");
  // false only keeps the choice out of the file; the signal and the backend still get it, hence
  // three signals below.
  mgr->set_locale("ko", false);
  EXPECT_EQ(api.locale, "ko_KR");
  ASSERT_TRUE(files.read_file(user_file(LocaleMgr::LOCALE_FILE), text));
  EXPECT_EQ(text, R"({"code":"pt_BR"})");  // not persisted

  ASSERT_EQ(spy.count(), 3);
  EXPECT_EQ(spy.at(0).at(0).toString(), "en");
  EXPECT_EQ(spy.at(2).at(0).toString(), "ko");

  // A choice file that cannot be written: the language still changes.
  FaultyFileOps faulty;
  faulty.fail(FileOp::OPEN, LocaleMgr::LOCALE_FILE, -1);
  ScopedSeam<FileOps> use(faulty);
  mgr->set_locale("fr");
  EXPECT_EQ(mgr->current_code(), "fr");
  // The write was tried once and not repeated.
  EXPECT_EQ(faulty.failures(), 1);
}

TEST_F(LocaleMgrTest, StartUsesTheSavedChoiceElseTheSystemAndNeverWrites) {
  struct Case {
    const char* saved;  // nullptr: no file
    const char* system;
    // A non-empty string as the saved code settles the matter, even an unknown one. An empty code,
    // a number, an array or text that does not parse counts as no choice, and the system's
    // language is used: fr_CA gives fr.
    const char* want;
  } cases[] = {
      {nullptr, "ja_JP", "ja"},
      {R"({"code":"ko"})", "ja_JP", "ko"},
      {R"({"code":"xx"})", "ja_JP", "en"},  // unknown saved code: English, not the system's
      {R"({"code":""})", "fr_CA", "fr"},
      {R"({"code":5})", "fr_CA", "fr"},
      {R"(["ko"])", "de-AT", "de"},
      {"not json", "", "en"},
  };
  for (const Case& c : cases) {
    const std::string path = user_file(LocaleMgr::LOCALE_FILE);
    // Clears what the case before left, so that a null entry really starts without a file.
    files.remove_file(path);
    if (c.saved) files.write_file(path, c.saved);
    platform.locale = c.system;
    auto mgr = make();
    QSignalSpy spy(mgr.get(), &LocaleMgr::locale_changed);
    mgr->start();
    EXPECT_EQ(mgr->current_code(), c.want) << (c.saved ? c.saved : "-") << " " << c.system;
    // Starting announces the language exactly once, whichever source it came from.
    EXPECT_EQ(spy.count(), 1);
    std::string after;
    if (c.saved) {
      files.read_file(path, after);
      // Even an unusable file stays as it was, so a language that was merely detected never
      // becomes a saved choice.
      EXPECT_EQ(after, c.saved);
    } else {
      EXPECT_FALSE(files.exists(path));
    }
  }
}

TEST(LocaleDetection, SystemLocales) {
  struct Case {
    const char* os;
    // Chinese is split by script or region: Hant, HK and TW give zh_TW, the rest zh_CN. Other
    // languages go by their first part, after either separator, so pt_PT becomes pt_BR. The match
    // is case-sensitive, and ZH_TW ends up as English.
    const char* want;
  } cases[] = {
      {"zh-Hant-HK", "zh_TW"}, {"zh_HK", "zh_TW"}, {"zh_TW", "zh_TW"}, {"zh-Hant", "zh_TW"},
      {"zh_SG", "zh_CN"},      {"zh_CN", "zh_CN"}, {"zh-Hans-CN", "zh_CN"}, {"zh", "zh_CN"},
      {"ja_JP", "ja"},         {"ko-KR", "ko"},    {"de_CH", "de"},       {"fr_BE", "fr"},
      {"es_MX", "es"},         {"pt_PT", "pt_BR"}, {"pt_BR", "pt_BR"},    {"nl_NL", "en"},
      {"en_GB", "en"},         {"", "en"},         {"ZH_TW", "en"},       {"it_IT", "en"},
  };
  for (const Case& c : cases) EXPECT_EQ(LocaleMgr::detect_system_locale(c.os), c.want) << c.os;
}

TEST_F(LocaleMgrTest, RowsApiCodesAndSovereignSkills) {
  std::vector<std::string> codes;
  for (const LocaleRow& row : LocaleMgr::get_enabled_locales()) codes.push_back(row.code);
  // The order is part of the check, and the label test below relies on zh_TW being at index 8.
  EXPECT_EQ(codes, (std::vector<std::string>{"en", "de", "es", "fr", "pt_BR", "ja", "ko", "zh_CN", "zh_TW"}));
  EXPECT_STREQ(LocaleMgr::get_enabled_locales()[8].label, "繁體中文");

  auto mgr = make();
  mgr->load_translations_json();
  EXPECT_EQ(mgr->get_api_locale("pt_BR"), "pt_BR");
  EXPECT_EQ(mgr->get_api_locale("ko"), "ko_KR");
  EXPECT_EQ(mgr->get_api_locale("it"), "en_US");
  // Without an argument the current language is used, which is still the initial zh_CN here.
  EXPECT_EQ(mgr->get_api_locale(), "zh_CN");
  mgr->set_locale("ja", false);
  EXPECT_EQ(mgr->get_api_locale(), "ja_JP");

  mgr->set_locale("en", false);
  // The list grows with the number: one name at 11, two at 12, three at 19 and four at 20.
  EXPECT_EQ(mgr->sovereign_skills(11), "Aura");
  EXPECT_EQ(mgr->sovereign_skills(12), QString::fromUtf8("Aura · Guard"));
  EXPECT_EQ(mgr->sovereign_skills(19), QString::fromUtf8("Aura · Guard · Pulse"));
  EXPECT_EQ(mgr->sovereign_skills(20), QString::fromUtf8("Aura · Guard · Pulse · Rage"));
  mgr->set_locale("ja", false);
  // The fallback works name by name: Japanese has the first one only, so the second stays English
  // within the same line.
  EXPECT_EQ(mgr->sovereign_skills(12), QString::fromUtf8("オーラ · Guard"));
}

TEST_F(LocaleMgrTest, QtTranslationSeesTheSameTables) {
  // QCoreApplication keeps a reference to argc and uses argv, so both must outlive app.
  int argc = 1;
  char arg0[] = "locale_test";
  char* argv[] = {arg0, nullptr};
  // Declared outside the block below so that the application is still alive when the manager goes
  // away and takes its translator out. An application that already exists is used instead, as
  // there can be only one.
  std::unique_ptr<QCoreApplication> app;
  if (!QCoreApplication::instance()) app = std::make_unique<QCoreApplication>(argc, argv);
  {
    auto mgr = make();
    mgr->load_translations_json();
    mgr->set_locale("ja", false);
    // The context name plays no part in the lookup; any screen gets the same text for a key.
    EXPECT_EQ(QCoreApplication::translate("AnyScreen", "UI_BOTH"), QString::fromUtf8("両方"));
    EXPECT_EQ(QCoreApplication::translate("AnyScreen", "UI_ONLY_EN"), "English only");
    EXPECT_EQ(QCoreApplication::translate("AnyScreen", "UI_NOWHERE"), "UI_NOWHERE");
    // Qt follows the change of language without further steps by the caller.
    mgr->set_locale("zh_TW", false);
    EXPECT_EQ(QCoreApplication::translate("AnyScreen", "UI_BOTH"), QString::fromUtf8("兩者"));
  }
  // The node is gone: its translator left with it.
  EXPECT_EQ(QCoreApplication::translate("AnyScreen", "UI_BOTH"), "UI_BOTH");
}

// Counted texts take the language's form: English singular at 1, French also at 0, Japanese one form;
// a language without the singular keeps its own plural rather than English's singular.
TEST(LocaleCounts, PluralFormsOfTheShippedTable) {
  LocaleMgr mgr;
  // The real table, not the small one above, so a changed wording or a lost plural entry shows up
  // here.
  mgr.set_data_dir(QDR_DATA_DIR);
  ASSERT_TRUE(mgr.load_translations_json());
  struct Case {
    const char* code;
    int64_t n;
    const char* key;
    // The %d stays in the result: t_count() only picks the form, and the caller puts the number
    // in.
    const char* want;
  } cases[] = {
      {"en", 0, "UI_SAVE_TOWN_COUNT", "%d towns"},  {"en", 1, "UI_SAVE_TOWN_COUNT", "%d town"},
      {"en", 2, "UI_SAVE_TOWN_COUNT", "%d towns"},  {"fr", 0, "UI_SAVE_TOWN_COUNT", "%d ville"},
      {"fr", 1, "UI_SAVE_TOWN_COUNT", "%d ville"},  {"fr", 2, "UI_SAVE_TOWN_COUNT", "%d villes"},
      {"ja", 0, "UI_SAVE_TOWN_COUNT", "都市 %d"},  {"ja", 1, "UI_SAVE_TOWN_COUNT", "都市 %d"},
      {"ja", 2, "UI_SAVE_TOWN_COUNT", "都市 %d"},  {"en", 1, "UI_MAP_LB_CLEARS_FMT", "%d clear"},
      {"fr", 0, "UI_MAP_LB_CLEARS_FMT", "%d victoire"}, {"fr", 2, "UI_MAP_LB_CLEARS_FMT", "%d victoires"},
      {"en", 1, "UI_DROP_ETA", "arrives in %d day"}, {"en", 2, "UI_DROP_ETA", "arrives in %d days"},
      {"ja", 1, "UI_DROP_ETA", "%d日で到着"},
  };
  for (const Case& c : cases) {
    mgr.set_locale(c.code, false);
    EXPECT_EQ(mgr.t_count(c.key, c.n), QString::fromUtf8(c.want)) << c.code << " " << c.n << " " << c.key;
  }
  // Brazilian Portuguese treats 0 like 1, as French does. Korean has a single form, so not even 1
  // counts as singular.
  EXPECT_TRUE(LocaleMgr::is_singular("pt_BR", 0));
  EXPECT_FALSE(LocaleMgr::is_singular("de", 0));
  EXPECT_FALSE(LocaleMgr::is_singular("ko", 1));
}

}  // namespace
}  // namespace qdr

#include "locale_mgr_test.moc"
