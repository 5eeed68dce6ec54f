#pragma once
// The system's clipboard and web browser behind one seam, so tests record what a screen copied
// or opened instead of touching the desktop.

#include <QString>
#include <QStringList>

#include "platform/seam.h"

namespace qdr {

class SystemShell {
 public:
  virtual ~SystemShell() = default;
  virtual void set_clipboard_text(const QString& text);
  virtual QString clipboard_text() const;
  // Only https addresses are handed to the browser; false when refused or not opened.
  virtual bool open_url(const QString& url);

  static bool is_https_url(const QString& url);
  static SystemShell& current();
  static SystemShell* install(SystemShell* shell);
};

class FakeSystemShell : public SystemShell {
 public:
  QString clipboard;
  int clipboard_writes = 0;
  QStringList opened;
  void set_clipboard_text(const QString& text) override {
    clipboard = text;
    ++clipboard_writes;
  }
  QString clipboard_text() const override { return clipboard; }
  bool open_url(const QString& url) override {
    if (!is_https_url(url)) return false;
    opened << url;
    return true;
  }
};

}  // namespace qdr
