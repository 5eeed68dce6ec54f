#pragma once
// The home mode's controller: the home column (logo, the launch dock and its buttons), the
// continue-or-new rule of its call to action and the layout rule of the logo. The root screen wires
// the campaign buttons; the arena and lobby buttons switch the mode themselves.

#include <QList>
#include <QObject>
#include <QString>

#include "ui/kit/mode_controller.h"

class QHBoxLayout;
class QLabel;
class QMenu;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace qdr {

class HomeAccountButton;
struct ScreenContext;

class HomeScreen : public QObject, public ShellController {
  Q_OBJECT

 public:
  // `root` is the window whose size the layout rule follows; the view is made a child of `parent`.
  HomeScreen(ScreenContext& ctx, QWidget* root, QWidget* parent);

  void leave(ShellMode next) override;
  void hide_view(ShellMode next) override;
  void show_view(ShellMode previous) override;
  void enter(ShellMode previous) override;
  void retext() override;

  // Continue (with the last save's faction and day) when a save exists, else a new campaign first.
  void refresh_cta();
  // The column's width, the logo's height and the spacers' stretch for the window size and language.
  void sync_logo_layout();
  // The top bar's texts: the account, settings and language buttons.
  void retext_top_bar();

  // The top bar over the column (shown in the home mode only).
  QWidget* nav_bar = nullptr;
  HomeAccountButton* btn_home_account = nullptr;
  QPushButton* btn_home_settings = nullptr;
  QPushButton* btn_home_language = nullptr;
  QMenu* language_menu = nullptr;

  QWidget* home_view = nullptr;
  QWidget* home_left_col = nullptr;
  QWidget* home_logo = nullptr;
  QLabel* home_title = nullptr;
  QWidget* home_dock = nullptr;
  QPushButton* btn_continue_campaign = nullptr;
  QPushButton* btn_new_campaign = nullptr;
  QPushButton* btn_save_slots = nullptr;
  QPushButton* btn_home_arena = nullptr;
  QPushButton* btn_home_lobby = nullptr;
  // Stretch ratios of the column's three spacers.
  double home_spacer_ratio[3] = {0.22, 0.14, 0.42};
  // The save the continue button loads ("" none).
  QString _continue_slot_id;

 private:
  void _build_top_bar(QWidget* parent);
  void _style_cta(QPushButton* b, bool primary);

  ScreenContext& _ctx;
  QWidget* _root;
  QHBoxLayout* _home_row = nullptr;
  QVBoxLayout* _home_col_layout = nullptr;
  QList<QWidget*> _home_spacers;
};

}  // namespace qdr
