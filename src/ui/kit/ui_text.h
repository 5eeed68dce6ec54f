#pragma once
// Short forms for translated texts in the screens.

#include <QString>

#include "platform/locale_mgr.h"
#include "platform/platform_info.h"
#include "platform/text_format.h"

namespace qdr::ui {

inline QString tr_key(const char* key) {
  LocaleMgr* lm = LocaleMgr::instance();
  return lm ? lm->t(key) : QString::fromUtf8(key);
}

inline QString tr_key(const QString& key) {
  LocaleMgr* lm = LocaleMgr::instance();
  return lm ? lm->t(key) : key;
}

inline QString tr_fmt(const char* key, const std::vector<TextArg>& args) { return format_text(tr_key(key), args); }

// A text that names the pointer: `key` says click; on a phone `key` + "_TOUCH" (tap) when it exists.
inline QString tr_pointer(const char* key) {
  LocaleMgr* lm = LocaleMgr::instance();
  if (!lm) return QString::fromUtf8(key);
  if (PlatformInfo::current().is_mobile()) {
    const std::string touch = std::string(key) + "_TOUCH";
    if (lm->find_text(touch)) return lm->t(QString::fromStdString(touch));
  }
  return lm->t(key);
}

inline QString tr_pointer_fmt(const char* key, const std::vector<TextArg>& args) {
  return format_text(tr_pointer(key), args);
}

// A text with a count in the form the language uses for that count.
inline QString tr_count(const char* key, int64_t count) {
  LocaleMgr* lm = LocaleMgr::instance();
  return lm ? lm->t_count(QString::fromUtf8(key), count) : QString::fromUtf8(key);
}

inline QString tr_count_fmt(const char* key, int64_t count, const std::vector<TextArg>& args) {
  return format_text(tr_count(key, count), args);
}

// A difficulty's name; a difficulty the game does not know (say, from the backend) reads as unknown.
inline QString tr_difficulty(const QString& code) {
  LocaleMgr* lm = LocaleMgr::instance();
  const QString key = QStringLiteral("DIFF_") + code;
  if (!lm) return key;
  if (!code.isEmpty() && lm->find_text(key.toStdString())) return lm->t(key);
  return lm->t("UI_DIFF_UNKNOWN");
}
inline QString tr_difficulty(const std::string& code) { return tr_difficulty(QString::fromStdString(code)); }

// An entity's display name: its translation, else its data name, else the id.
inline QString tr_entity(const QString& id, const QString& fallback_name) {
  LocaleMgr* lm = LocaleMgr::instance();
  if (lm) return lm->t_entity(id, fallback_name.isEmpty() ? id : fallback_name);
  return fallback_name.isEmpty() ? id : fallback_name;
}

inline QString current_locale_code() {
  LocaleMgr* lm = LocaleMgr::instance();
  return lm ? QString::fromStdString(lm->current_code()) : QStringLiteral("en");
}

}  // namespace qdr::ui
