#pragma once
// The settings dialog (node `UnifiedSettingsModal`). A plain panel for now (language and
// tutorial replay); the menus replace the body.

#include <functional>

#include <QString>
#include <QWidget>

class QLabel;

namespace qdr {

class SettingsModal : public QWidget {
  Q_OBJECT

 public:
  using Callback = std::function<void()>;
  // initial_page: "GENERAL", "SUPPORT", "DIAGNOSTICS", else "HOME".
  static SettingsModal* open_modal(QWidget* host, const QString& initial_page, Callback on_locale_changed,
                                   Callback on_account_updated, Callback on_tutorial_replay);
  void _refresh_account_ui();

  const QString& page() const { return _page; }
  int account_refreshes = 0;
  // What the dialog's own buttons do.
  void choose_locale(const QString& code);
  void replay_tutorial();
  void close_modal();

 private:
  SettingsModal(QWidget* root, const QString& page);
  bool eventFilter(QObject* watched, QEvent* event) override;

  QString _page;
  QLabel* _account = nullptr;
  Callback _on_locale_changed;
  Callback _on_account_updated;
  Callback _on_tutorial_replay;
};

}  // namespace qdr
