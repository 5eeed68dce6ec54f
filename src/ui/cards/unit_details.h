#pragma once
// The unit card: the full-screen overlay that shows one unit type (animated art, statistics,
// traits, ultimate, price and, from a town, its dwelling and pool), compares a unit's base and
// upgraded versions, pages through a roster and shows one version's art full-screen. It also
// serves as the full-screen viewer of a hero portrait. Screens open it only through the static
// entry points and never keep it; while open it is the node "UnitDetails" under the window.

#include <QPointer>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

#include "data/json_util.h"

class QAbstractButton;
class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class QGridLayout;

namespace qdr {

class DataLoader;
class HeroPortrait;
class UnitStage;
struct Picture;

class UnitDetails : public QWidget {
  Q_OBJECT

 public:
  static constexpr const char* NODE_NAME = "UnitDetails";
  static constexpr const char* HOTSPOT_NAME = "InspectPortrait";
  static constexpr double LONG_PRESS_SEC = 0.48;
  static constexpr int SWIPE_MIN_PX = 54;
  static constexpr double SWIPE_RATIO = 1.5;
  static constexpr int TAP_MAX_PX = 12;
  static constexpr const char* GOLD = "#ffdd83";
  static constexpr const char* BLUE = "#93d5ff";
  static constexpr const char* MUTED = "#afc4de";
  static constexpr const char* RIM_HIGH_TIER = "#ae9cf3";
  static constexpr const char* RISE = "#72e7bb";  // an upgrade that raises a statistic
  static constexpr const char* FALL = "#ffada7";  // one that lowers it

  // Opens the card for `uid` under `host`'s window. Nothing (nullptr) without a loader, for an
  // unknown unit, or while a card or portrait viewer is open.
  static UnitDetails* show_unit(QWidget* host, const DataLoader* loader, const std::string& uid,
                                const std::vector<std::string>& roster = {}, const ojson& context = ojson());
  // The full-screen viewer of a portrait; nothing for no picture or while a card is open.
  static UnitDetails* show_art(QWidget* host, const Picture& texture);
  // A flat "InspectPortrait" button over `parent` (its left `width` pixels when above 0).
  static QPushButton* hotspot(QWidget* parent, std::function<void()> callback, int width = 0);
  static QPushButton* bind_icon(QWidget* icon, const DataLoader* loader, const std::string& uid,
                                const std::vector<std::string>& roster = {});
  // A hotspot over the picture part of a button with an action of its own, and a long press on
  // the whole button that opens the card instead of running that action.
  static QPushButton* bind_card(QAbstractButton* button, const DataLoader* loader, const std::string& uid,
                                const std::vector<std::string>& roster, int width, const ojson& context = ojson());
  // The roster of stack or army records: each `unit_id`, else `id`, without empties or repeats.
  static std::vector<std::string> ids_from(const ojson& stacks);

  // The card open under `any`'s window, if one is.
  static UnitDetails* find_open(const QWidget* any);
  static bool is_open(const QWidget* any) { return find_open(any) != nullptr; }

  ~UnitDetails() override;

  // State, for the screens' tests.
  const std::vector<std::string>& ids() const { return _ids; }
  int index() const { return _index; }
  bool comparing() const { return _comparing; }
  bool small() const { return _small; }
  bool full_view_open() const { return _full_open; }
  bool portrait_viewer() const { return _portrait != nullptr; }
  const std::vector<std::string>& preview_ids() const { return _preview_ids; }
  QWidget* panel() const { return _panel; }
  QWidget* body() const { return _body; }
  QLabel* heading() const { return _heading; }
  QLabel* counter() const { return _counter; }
  QWidget* page_row() const { return _page_row; }
  QAbstractButton* compare_button() const { return _compare; }
  QAbstractButton* close_button() const { return _close; }
  QAbstractButton* full_close_button() const { return _art_close; }
  QAbstractButton* prev_button() const { return _prev; }
  QAbstractButton* next_button() const { return _next; }
  QWidget* picture_frame() const { return _pic_frame; }
  QWidget* full_view() const { return _art_view; }
  UnitStage* stage() const { return _stage; }
  UnitStage* full_stage() const { return _art_stage; }
  HeroPortrait* portrait() const { return _portrait; }
  QColor rim() const { return _rim; }
  // The texts of the body's rows, top to bottom, with their colours (checks).
  struct Line {
    QString text;
    QColor color;
  };
  std::vector<Line> body_lines() const;

  void _back();
  void _move(int step);
  void _refresh();

 protected:
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

 private:
  explicit UnitDetails(QWidget* root);
  static UnitDetails* _create(QWidget* host);
  void _build();
  void _build_art(bool portrait);
  void _layout_panel();
  void _restore_focus();
  bool _input(QEvent* e);
  void _open_full(const std::string& id);
  void _toggle_compare();
  QString _price(const ojson& unit) const;
  void _abilities(QVBoxLayout* rows, const ojson& unit);
  void _grid(QVBoxLayout* rows, const std::vector<const ojson*>& versions, bool with_week);
  int64_t _stat(const ojson& unit, const char* key) const;
  bool _offered(std::string* base_id, std::string* upg_id) const;
  QLabel* _label(const QString& text, const QColor& color, bool wrap = false, int size = 0);
  QPoint _window_pos(QEvent* e) const;

  const DataLoader* _data = nullptr;
  std::vector<std::string> _ids;
  int _index = 0;
  ojson _town;
  bool _comparing = false;
  bool _small = false;
  std::vector<std::string> _preview_ids;
  QPoint _start;
  bool _tracking = false;
  bool _swiped = false;
  bool _press_on_close = false;
  QPointer<QWidget> _focus_before;
  bool _full_open = false;
  QColor _rim;

  QWidget* _panel = nullptr;
  QLabel* _heading = nullptr;
  QAbstractButton* _compare = nullptr;
  QAbstractButton* _close = nullptr;
  QWidget* _pic_frame = nullptr;
  UnitStage* _stage = nullptr;
  QWidget* _page_row = nullptr;
  QAbstractButton* _prev = nullptr;
  QAbstractButton* _next = nullptr;
  QLabel* _counter = nullptr;
  QScrollArea* _scroll = nullptr;
  QPointer<QObject> _touch;
  QWidget* _body = nullptr;
  QVBoxLayout* _rows = nullptr;
  QWidget* _art_view = nullptr;
  UnitStage* _art_stage = nullptr;
  HeroPortrait* _portrait = nullptr;
  QAbstractButton* _art_close = nullptr;
};

}  // namespace qdr
