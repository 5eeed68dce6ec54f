#pragma once
// Feeds Qt's translation machinery from LocaleMgr's tables, so controls that translate their
// own texts (tr("UI_...")) see the same tables and the current language.

#include <QTranslator>

namespace qdr {

class LocaleMgr;

class TableTranslator : public QTranslator {
  Q_OBJECT

 public:
  explicit TableTranslator(const LocaleMgr& mgr) : _mgr(mgr) {}

  // Contexts are ignored: keys are unique over the whole game.
  QString translate(const char* context, const char* source_text, const char* disambiguation = nullptr,
                    int n = -1) const override;
  bool isEmpty() const override { return false; }
  QString language_code() const;

 private:
  const LocaleMgr& _mgr;
};

}  // namespace qdr
