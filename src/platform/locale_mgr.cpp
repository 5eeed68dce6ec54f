/*
 * Holds the texts of each language in memory and answers lookups by key, with English as the usual
 * fallback. Startup loads the translation file, fills gaps in the English table from the game data
 * files, then picks the saved or the system's language. Lookups read the tables and the current
 * code, which change only through loading and switching; both of these re-install the Qt
 * translator so that widgets ask for their texts again. A switch also passes the backend's code to
 * the API node and ends with a signal.
 */
#include "platform/locale_mgr.h"

#include <QCoreApplication>
#include <QVariant>

#include "data/data_loader.h"
#include "data/error_log.h"
#include "data/json_util.h"
#include "platform/file_ops.h"
#include "platform/platform_info.h"
#include "platform/service_nodes.h"
#include "platform/table_translator.h"
#include "platform/user_paths.h"

namespace qdr {

namespace {

// Game data files are large but bounded; the choice file is tiny.
constexpr int64_t MAX_TABLE_BYTES = 32LL * 1024 * 1024;
constexpr int64_t MAX_CHOICE_BYTES = 64 * 1024;

std::string value_text(const ojson& v) {
  if (v.is_string()) return v.get<std::string>();
  if (v.is_number_integer()) return format_int(v.is_number_unsigned() ? cut_to_int64(v.get<double>())
                                                                      : v.get<int64_t>());
  if (v.is_number_float()) return format_real(v.get<double>());
  if (v.is_boolean()) return v.get<bool>() ? "true" : "false";
  // Null becomes an empty text that still counts as present, so a lookup returns it and does not
  // fall back to English.
  if (v.is_null()) return {};
  return dump_json(v);
}

// Disabled rows do not match, so set_locale() turns their codes into English.
const LocaleRow* row_of(std::string_view code) {
  for (const LocaleRow& row : ALL_LOCALES) {
    if (row.enabled && code == row.code) return &row;
  }
  return nullptr;
}

bool starts_with(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

}  // namespace

LocaleMgr::LocaleMgr(QObject* parent) : QObject(parent), _data_dir(DataLoader::DATA_DIR) {
  setObjectName(NODE_NAME);
  service_nodes::add(NODE_NAME, this);
}

LocaleMgr::~LocaleMgr() {
  service_nodes::remove(NODE_NAME, this);
  // Taken out while this object is still whole, because the translator was built on it.
  if (_translator && QCoreApplication::instance()) QCoreApplication::removeTranslator(_translator.get());
}

LocaleMgr* LocaleMgr::instance() { return service_nodes::get<LocaleMgr>(NODE_NAME); }

void LocaleMgr::start() {
  load_translations_json();
  // Any failure to read gives an empty choice, which hands over to the system's language; passing
  // false below keeps that guess from being saved.
  std::string choice = _read_saved_choice();
  if (choice.empty()) choice = detect_system_locale(PlatformInfo::current().system_locale());
  set_locale(choice, false);
}

// Looks in one table without fallback. The pointer goes into `_tables`, so it is good only until
// load_translations_json() clears them.
const std::string* LocaleMgr::_find(std::string_view code, std::string_view key) const {
  auto table = _tables.find(code);
  if (table == _tables.end()) return nullptr;
  auto it = table->second.find(key);
  return it == table->second.end() ? nullptr : &it->second;
}

const std::string* LocaleMgr::find_text(std::string_view key) const {
  if (const std::string* s = _find(_current_code, key)) return s;
  return _find("en", key);
}

std::string LocaleMgr::t_str(std::string_view key) const {
  const std::string* s = find_text(key);
  return s ? *s : std::string(key);
}

QString LocaleMgr::t(const QString& key) const {
  const std::string k = key.toStdString();
  const std::string* s = find_text(k);
  return s ? QString::fromStdString(*s) : key;
}

// Differs from find_text() in that the data's own name can come before English, and a miss gives
// that name rather than the id.
std::string LocaleMgr::t_entity_str(std::string_view entity_id, std::string_view fallback_name) const {
  if (const std::string* s = _find(_current_code, entity_id)) return *s;
  // The data's default names are Chinese: a Chinese interface never falls back to English.
  if (_current_code == "zh_CN" || _current_code == "zh_TW") return std::string(fallback_name);
  if (const std::string* s = _find("en", entity_id)) return *s;
  return std::string(fallback_name);
}

QString LocaleMgr::t_entity(const QString& entity_id, const QString& fallback_name) const {
  return QString::fromStdString(t_entity_str(entity_id.toStdString(), fallback_name.toStdString()));
}

bool LocaleMgr::is_singular(std::string_view code, int64_t count) {
  if (code == "ja" || code == "ko" || code == "zh_CN" || code == "zh_TW") return false;
  if (code == "fr" || code == "pt_BR") return count == 0 || count == 1;
  return count == 1;
}

// For count 1 in German the order is: German `key`_ONE, then German `key`; only when both are
// missing, English `key`_ONE, English `key` and finally the key itself.
std::string LocaleMgr::t_count_str(std::string_view key, int64_t count) const {
  if (is_singular(_current_code, count)) {
    const std::string one = std::string(key) + "_ONE";
    if (const std::string* s = _find(_current_code, one)) return *s;
    // A language that lacks the singular keeps its own plural rather than English's singular.
    if (!_find(_current_code, key)) {
      if (const std::string* s = _find("en", one)) return *s;
    }
  }
  return t_str(key);
}

QString LocaleMgr::t_count(const QString& key, int64_t count) const {
  return QString::fromStdString(t_count_str(key.toStdString(), count));
}

std::vector<LocaleRow> LocaleMgr::get_enabled_locales() {
  std::vector<LocaleRow> rows;
  for (const LocaleRow& row : ALL_LOCALES) {
    if (row.enabled) rows.push_back(row);
  }
  return rows;
}

std::string LocaleMgr::get_api_locale(std::string_view code) const {
  const std::string_view wanted = code.empty() ? std::string_view(_current_code) : code;
  // Unlike row_of(), this also matches disabled rows.
  for (const LocaleRow& row : ALL_LOCALES) {
    if (wanted == row.code) return row.api;
  }
  return "en_US";
}

// The steps add up: level 16 lists aura, guard and pulse, and the aura is listed at any level.
QString LocaleMgr::sovereign_skills(int64_t level) const {
  QStringList parts{t("UI_VOID_AURA")};
  if (level >= 12) parts << t("UI_VOID_GUARD");
  if (level >= 16) parts << t("UI_VOID_PULSE");
  if (level >= 20) parts << t("UI_VOID_RAGE");
  return parts.join(QString::fromUtf8(" \xC2\xB7 "));
}

std::string LocaleMgr::detect_system_locale(std::string_view os_locale) {
  std::string s(os_locale);
  for (char& c : s) {
    if (c == '-') c = '_';
  }
  // Must come before the plain "zh" test, which would catch these too. "zh-Hant-HK" becomes
  // "zh_Hant_HK" and gives zh_TW, while "zh-Hans-CN" falls through to zh_CN.
  if (starts_with(s, "zh_TW") || starts_with(s, "zh_HK") || starts_with(s, "zh_Hant")) return "zh_TW";
  if (starts_with(s, "zh")) return "zh_CN";
  if (starts_with(s, "ja")) return "ja";
  if (starts_with(s, "ko")) return "ko";
  if (starts_with(s, "de")) return "de";
  if (starts_with(s, "fr")) return "fr";
  if (starts_with(s, "es")) return "es";
  if (starts_with(s, "pt")) return "pt_BR";
  return "en";
}

bool LocaleMgr::load_translations_json() {
  const std::string path = join_path(_data_dir, TRANSLATION_FILE);
  FileOps& files = FileOps::current();
  if (!files.exists(path)) {
    log_error("LocaleMgr: missing " + path);
    return false;
  }
  std::string text;
  if (!files.read_file(path, text, MAX_TABLE_BYTES)) return false;
  bool ok = false;
  ojson root = parse_json(text, ok);
  if (!ok || !root.is_object()) return false;

  // Cleared only after the new file has parsed, so a failed load keeps the earlier texts.
  _tables.clear();
  for (auto it = root.begin(); it != root.end(); ++it) {
    // A language whose value is no dictionary has no texts.
    if (!it.value().is_object()) continue;
    Table& table = _tables[it.key()];
    for (auto kv = it.value().begin(); kv != it.value().end(); ++kv) table[kv.key()] = value_text(kv.value());
  }
  // These come after the translation file because they add only keys that English does not have
  // yet.
  _merge_entity_file("units.json", "units", false);
  _merge_entity_file("laws.json", "laws", true);
  _merge_entity_file("relics.json", "relics", true);
  _refresh_translator();
  return true;
}

void LocaleMgr::_merge_entity_file(const char* file_name, const char* list_key, bool with_desc) {
  std::string text;
  if (!FileOps::current().read_file(join_path(_data_dir, file_name), text, MAX_TABLE_BYTES)) return;
  bool ok = false;
  ojson root = parse_json(text, ok);
  if (!ok || !root.is_object()) return;
  // Creates the English table if the translation file had none.
  Table& en = _tables["en"];
  const ojson* list = read_arr(root, list_key);
  if (!list) return;
  for (const ojson& rec : *list) {
    if (!rec.is_object()) continue;
    const ojson* id = read_any(rec, "id");
    if (!id || !id->is_string() || id->get_ref<const std::string&>().empty()) continue;
    const std::string& key = id->get_ref<const std::string&>();
    // The translation file always wins: only keys English lacks are filled.
    if (const ojson* name = read_any(rec, "name_en"); name && name->is_string()) {
      // Among records that share an id, the first name wins as well.
      en.try_emplace(key, name->get<std::string>());
    }
    if (!with_desc) continue;
    if (const ojson* desc = read_any(rec, "desc_en"); desc && desc->is_string()) {
      // An id "X" gives its description the key "X_DESC".
      en.try_emplace(key + "_DESC", desc->get<std::string>());
    }
  }
}

std::string LocaleMgr::_read_saved_choice() const {
  const std::string path = UserPaths::current().file(LOCALE_FILE);
  std::string text;
  if (!FileOps::current().read_file(path, text, MAX_CHOICE_BYTES)) return {};
  bool ok = false;
  ojson root = parse_json(text, ok);
  if (!ok || !root.is_object()) return {};
  return read_str(root, "code");
}

void LocaleMgr::_write_choice(const std::string& code) const {
  ojson rec = ojson::object();
  rec["code"] = code;
  // Written directly; a failure is skipped, the language still changes for this run.
  FileOps::current().write_file(UserPaths::current().file(LOCALE_FILE), dump_json(rec));
}

// Does nothing before the application object exists; the plain lookups work without it, and a
// later load or switch installs the translator.
void LocaleMgr::_refresh_translator() {
  if (!QCoreApplication::instance()) return;
  if (!_translator) _translator = std::make_unique<TableTranslator>(*this);
  // Re-installing sends LanguageChange to every widget, so self-translating controls refresh.
  QCoreApplication::removeTranslator(_translator.get());
  QCoreApplication::installTranslator(_translator.get());
}

void LocaleMgr::set_locale(const std::string& code, bool persist) {
  const LocaleRow* row = row_of(code);
  // An unknown or disabled code becomes "en", and that is also what gets saved. The code must be
  // set before the refresh, since the refresh makes widgets fetch their texts again.
  _current_code = row ? row->code : "en";
  _refresh_translator();
  if (QObject* api = service_nodes::find("QuendrelApi")) {
    api->setProperty("locale", QString::fromStdString(get_api_locale(_current_code)));
  }
  if (persist) _write_choice(_current_code);
  // Sent last, so listeners find the new code, translator and API property in place; it is sent
  // even when the language did not change.
  emit locale_changed(QString::fromStdString(_current_code));
}

}  // namespace qdr
