#pragma once
// Short forms for translated texts in the screens.

#include <QString>

#include "platform/locale_mgr.h"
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
