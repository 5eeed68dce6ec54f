#include "platform/table_translator.h"

#include "platform/locale_mgr.h"

namespace qdr {

QString TableTranslator::translate(const char*, const char* source_text, const char*, int) const {
  if (!source_text) return {};
  const std::string* text = _mgr.find_text(source_text);
  // A null result lets Qt show the source text, which is the key: the same as LocaleMgr.t.
  return text ? QString::fromStdString(*text) : QString();
}

QString TableTranslator::language_code() const { return QString::fromStdString(_mgr.current_code()); }

}  // namespace qdr
