/*
 * Sends clipboard and browser calls to the desktop through Qt. Callers reach it through current(),
 * which returns the shell held in the seam slot or, when that is empty, a built-in static one.
 */
#include "ui/kit/system_shell.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QUrl>

namespace qdr {

namespace {
SeamSlot<SystemShell>& shell_slot() {
  static SeamSlot<SystemShell> slot;
  return slot;
}
}  // namespace

void SystemShell::set_clipboard_text(const QString& text) {
  if (qGuiApp) QGuiApplication::clipboard()->setText(text);
}

QString SystemShell::clipboard_text() const { return qGuiApp ? QGuiApplication::clipboard()->text() : QString(); }

bool SystemShell::open_url(const QString& url) {
  if (!is_https_url(url)) return false;
  return QDesktopServices::openUrl(QUrl(url, QUrl::StrictMode));
}

bool SystemShell::is_https_url(const QString& url) {
  // Strict parsing rejects malformed text instead of repairing it, and open_url() parses with the
  // same mode.
  const QUrl u(url, QUrl::StrictMode);
  return u.isValid() && u.scheme() == "https" && !u.host().isEmpty();
}

SystemShell& SystemShell::current() {
  static SystemShell system_shell;
  SystemShell* s = shell_slot().get();
  return s ? *s : system_shell;
}

SystemShell* SystemShell::install(SystemShell* shell) { return shell_slot().exchange(shell); }

}  // namespace qdr
