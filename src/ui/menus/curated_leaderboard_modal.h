/*
 * Declares a panel that is constructed empty and becomes usable through `setup`, which later calls
 * may repeat. After that the content is replaced as a whole, by a fetch or by `set_preview_data`.
 */
#pragma once
// The curated map leaderboard (node `CuratedLeaderboardModal`, 10 layers above the set-up dialog):
// the online top 20 of one map beside the player's own best. Names come from other players and
// are shown as plain text.

#include <array>

#include <QPointer>
#include <QString>
#include <QWidget>

#include "data/json_util.h"
#include "ui/menus/menu_widgets.h"

class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace qdr {

class BoxPanel;
class TrimLabel;

class CuratedLeaderboardModal : public QWidget {
  Q_OBJECT

 public:
  explicit CuratedLeaderboardModal(QWidget* parent = nullptr);

  void setup(const QString& map_id, const QString& map_name, bool auto_fetch = true);
  // Ignored until `setup` has built the widgets. The default total of -1 means the number of
  // entries is used.
  void set_preview_data(const ojson& entries, const ojson& my_entry = nullptr, int64_t total_players = -1,
                        const QString& status_msg = QString());

  // Readers for tests.
  bool loading() const { return _loading; }
  QWidget* card() const { return _card; }
  QLabel* total_label() const { return _total; }
  QPushButton* refresh_button() const { return _refresh; }
  QWidget* banner() const { return _banner; }
  QVBoxLayout* rows() const { return _rows; }
  QString banner_left() const;
  QString banner_right() const;
  QString status_text() const;
  // Also the refresh button's action; calls made during a running request return at once.
  void _fetch_leaderboard();

 protected:
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;

 private:
  void _build();
  void _release();
  void _render_rows(const ojson& entries, const QString& status);
  void _render_my_banner(const ojson& my_entry);
  QWidget* _row_widget(QWidget* parent, const std::array<QString, 6>& texts, bool header, int rank, bool own,
                       int index, const QString& difficulty);
  void _apply_result(bool ok, const ojson& rsp);

  QString _map_id;
  QString _map_name;
  bool _mobile = false;
  // True from the start of a request until its result is drawn; the refresh button is disabled for
  // the same span.
  bool _loading = false;
  bool _built = false;
  // Set by the first `_release` and never reset: a closed panel is on its way to deletion and
  // cannot be reused.
  bool _released = false;

  // This and the pointers below stay null until `_build`. Qt's parent tree owns the widgets, so
  // nothing here deletes them.
  BoxPanel* _card = nullptr;
  TrimLabel* _title = nullptr;
  QLabel* _total = nullptr;
  QPushButton* _refresh = nullptr;
  BoxPanel* _banner = nullptr;
  QLabel* _banner_left = nullptr;
  QLabel* _banner_right = nullptr;
  QScrollArea* _list = nullptr;
  QVBoxLayout* _rows = nullptr;
};

}  // namespace qdr
