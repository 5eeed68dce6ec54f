#pragma once
// The save slots dialog: static functions that build one overlay (`CyberSaveSlotsOverlay`, layer
// 88) that saves the running campaign into a manual slot or loads a slot into the campaign
// object. The overlay, its controls and the actions bound to them hold all of its state; a slot
// whose files cannot be read is shown as such, never left out.

#include <functional>
#include <vector>

#include <QPointer>
#include <QString>

#include "data/json_util.h"
#include "ui/kit/confirm_overlay_esc.h"
#include "ui/menus/menu_widgets.h"

class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace qdr {

class BoxPanel;
class WorldTurnSim;

class CyberSaveSlotsOverlay : public ConfirmOverlayEsc {
  Q_OBJECT

 public:
  static constexpr const char* NODE_NAME = "CyberSaveSlotsOverlay";
  static constexpr int LAYER = 88;
  using DoneFn = std::function<void(bool ok, const QString& slot_id)>;

  explicit CyberSaveSlotsOverlay(QWidget* parent = nullptr);

  // The list's rebuild (a confirmed delete runs it).
  std::function<void()> refresh_slots;

  // Presses the action button of that slot's row (false when the row has none or it is disabled).
  bool choose_slot(const QString& slot_id);
  // What the close button, Escape and a press outside the card do.
  void close_without_choice();

  bool is_save() const { return _save; }
  bool compact() const { return _compact; }
  QWidget* card() const;
  QPushButton* tab_auto() const { return _tab_auto; }
  QPushButton* tab_manual() const { return _tab_manual; }
  QPushButton* close_button() const { return _close; }
  QVBoxLayout* list() const { return _list; }
  QScrollArea* scroll() const { return _scroll; }

 protected:
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;

 private:
  friend class SaveSlotsModal;
  void _layout_card();
  void _release();

  bool _save = false;
  bool _compact = false;
  bool _mobile = false;
  bool _released = false;
  bool _confirm_load = true;
  WorldTurnSim* _sim = nullptr;
  DoneFn _on_done;
  QRect _screen_rect;
  QSize _min_card;
  BoxPanel* _card = nullptr;
  QPushButton* _tab_auto = nullptr;
  QPushButton* _tab_manual = nullptr;
  QPushButton* _close = nullptr;
  QScrollArea* _scroll = nullptr;
  QVBoxLayout* _list = nullptr;
  std::vector<std::pair<QString, QPointer<QPushButton>>> _actions;
};

class SaveSlotsModal {
 public:
  SaveSlotsModal() = delete;
  using DoneFn = CyberSaveSlotsOverlay::DoneFn;

  // mode "SAVE" or "LOAD"; nullptr (nothing opened) without a host.
  static CyberSaveSlotsOverlay* open_slots(QWidget* host, const QString& mode, WorldTurnSim* sim, DoneFn on_done,
                                           bool confirm_load = true);
  // The short local time of a Unix time: today / yesterday with the time, else month-day and
  // time; empty for 0 or less. `now_ts` > 0 replaces the clock, `bias_minutes` (unless 999999)
  // the system's offset from UTC.
  static QString format_local_timestamp(int64_t ts, int64_t now_ts = -1, int bias_minutes = 999999);

 private:
  static void _rebuild_list(CyberSaveSlotsOverlay* o);
  static void _add_slot(CyberSaveSlotsOverlay* o, QVBoxLayout* into, const ojson& slot,
                        std::vector<QPointer<QAbstractButton>>& focus);
  // A slot of a campaign whose running state or another save records its end.
  static bool _campaign_over(const CyberSaveSlotsOverlay* o, const ojson& slot);
  static int _occupied_count(const std::vector<ojson>& list, bool manual);
  static QString _slot_title(const ojson& slot);
  static QString _campaign_label(const ojson& slot);
  static QString _resolve_map_label(const ojson& slot);
  static QString _format_slot_meta(const ojson& slot);
  static QLabel* _label(QWidget* parent, const QString& text, int px, const QColor& color, bool trimmed, bool mobile);
  static QPushButton* _button(QWidget* parent, const QString& text, const QColor& tint, const CyberSaveSlotsOverlay* o);
  static void _act(CyberSaveSlotsOverlay* o, const QString& slot_id);
};

}  // namespace qdr
