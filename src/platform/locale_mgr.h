#pragma once
// LocaleMgr: every visible text in one of nine languages, looked up by key.

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <QObject>
#include <QString>

namespace qdr {

class TableTranslator;

struct LocaleRow {
  const char* code;   // interface language code
  const char* api;    // code sent to the backend
  const char* label;  // the language's own name, UTF-8
  bool enabled;
};

// Fixed order: also the order of every language menu.
inline constexpr std::array<LocaleRow, 9> ALL_LOCALES = {{
    {"en", "en_US", "English", true},
    {"de", "de_DE", "Deutsch", true},
    {"es", "es_ES", "Espa\xC3\xB1ol", true},
    {"fr", "fr_FR", "Fran\xC3\xA7" "ais", true},
    {"pt_BR", "pt_BR", "Portugu\xC3\xAAs (Brasil)", true},
    {"ja", "ja_JP", "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E", true},
    {"ko", "ko_KR", "\xED\x95\x9C\xEA\xB5\xAD\xEC\x96\xB4", true},
    {"zh_CN", "zh_CN", "\xE7\xAE\x80\xE4\xBD\x93\xE4\xB8\xAD\xE6\x96\x87", true},
    {"zh_TW", "zh_TW", "\xE7\xB9\x81\xE9\xAB\x94\xE4\xB8\xAD\xE6\x96\x87", true},
}};

class LocaleMgr : public QObject {
  Q_OBJECT

 public:
  using Table = std::map<std::string, std::string, std::less<>>;
  using Tables = std::map<std::string, Table, std::less<>>;

  static constexpr const char* NODE_NAME = "LocaleMgr";
  static constexpr const char* LOCALE_FILE = "quendrel_locale.json";
  static constexpr const char* TRANSLATION_FILE = "i18n/translations.json";
  static constexpr const char* SOVEREIGN_HERO_ID = "H_BLACKBOX_VOID";

  // Registers the node as the global LocaleMgr.
  explicit LocaleMgr(QObject* parent = nullptr);
  ~LocaleMgr() override;
  // The global node, nullptr when none exists.
  static LocaleMgr* instance();

  // Folder holding i18n/ and the unit, law and relic files (default: the packaged data).
  void set_data_dir(std::string dir) { _data_dir = std::move(dir); }
  const std::string& data_dir() const { return _data_dir; }

  // Start callback: load the table, then the saved language, else the system's; never writes.
  void start();

  // The interface language code; "zh_CN" until start() chose one.
  const std::string& current_code() const { return _current_code; }

  QString t(const QString& key) const;
  QString t(const char* key) const { return t(QString::fromUtf8(key)); }
  std::string t_str(std::string_view key) const;
  // `fallback_name` is the entity's default name from its data record (its name_zh).
  QString t_entity(const QString& entity_id, const QString& fallback_name) const;
  // A text with a count: `key` + "_ONE" when the language reads `count` as singular and has that
  // form, else `key` (the plural, and the only form of languages without plurals).
  QString t_count(const QString& key, int64_t count) const;
  std::string t_count_str(std::string_view key, int64_t count) const;
  // True when `code` reads `count` with the singular form (French and Portuguese also at 0).
  static bool is_singular(std::string_view code, int64_t count);
  std::string t_entity_str(std::string_view entity_id, std::string_view fallback_name) const;

  void set_locale(const std::string& code, bool persist = true);
  void set_locale(const QString& code, bool persist = true) { set_locale(code.toStdString(), persist); }
  void set_locale(const char* code, bool persist = true) { set_locale(std::string(code ? code : ""), persist); }

  static std::vector<LocaleRow> get_enabled_locales();
  // The backend code of `code` (the current one when empty); "en_US" when no row matches.
  std::string get_api_locale(std::string_view code = {}) const;
  // The sanctum holder's open void skills at a hero level, translated, joined by " · ".
  QString sovereign_skills(int64_t level) const;

  bool load_translations_json();

  // The interface code for an operating-system locale text ("zh-Hant-HK" -> "zh_TW").
  static std::string detect_system_locale(std::string_view os_locale);

  const Tables& tables() const { return _tables; }
  // The text of `key` in the current language or English, nullptr when neither has it.
  const std::string* find_text(std::string_view key) const;

 signals:
  void locale_changed(const QString& locale_code);

 private:
  const std::string* _find(std::string_view code, std::string_view key) const;
  void _merge_entity_file(const char* file_name, const char* list_key, bool with_desc);
  std::string _read_saved_choice() const;
  void _write_choice(const std::string& code) const;
  void _refresh_translator();

  std::string _current_code = "zh_CN";
  std::string _data_dir;
  Tables _tables;
  std::unique_ptr<TableTranslator> _translator;
};

}  // namespace qdr
