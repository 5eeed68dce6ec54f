#pragma once
// TownView: the screen of one of player 0's towns — a full-bleed faction panorama with seven
// landmarks, two HUD islands, a dock of six buttons and a centred drawer holding one page.
// Built once in code, then only refreshed from the campaign. It reads the campaign through
// WorldTurnSim's accessors and quotes and changes it only through the named actions.
//
// A facade over its collaborators: it owns the chrome (panorama, landmarks, HUD, dock, drawer
// frame), the page switch and the town shown; each collaborator holds its own state:
// - TownBuildPage: the building cards, what can be built now, the build confirmation;
// - TownRecruitPage: the unit offers, the selection and count, the inspector, the purchase;
// - TownGarrisonPage: the hero's and the town's columns, upgrades, transfers, swaps, airdrops;
// - TownMarketPage: the exchange offers, or the card that leads to building a market;
// - TownBakes: the pictures loaded or baked once, on a BakeCache;
// - TownEffects: the panorama's ambient and build effects.

#include <QColor>
#include <QHash>
#include <QImage>
#include <QPixmap>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <array>
#include <map>
#include <memory>
#include <functional>
#include <optional>
#include <variant>
#include <string>
#include <vector>

#include "sim/campaign/campaign_records.h"
#include "ui/town/town_bakes.h"
#include "ui/town/town_build_page.h"
#include "ui/town/town_context.h"
#include "ui/town/town_effects.h"
#include "ui/town/town_garrison_page.h"
#include "ui/town/town_market_page.h"
#include "ui/town/town_recruit_page.h"

class QFrame;
class QGridLayout;
class QBoxLayout;
class QLayout;
class QLabel;
class QPushButton;
class QScrollArea;
class QVariantAnimation;
class QVBoxLayout;
class QHBoxLayout;
class QGraphicsOpacityEffect;

namespace qdr {

class DataLoader;
class WorldTurnSim;
class TownPanel;
class TownPicture;

class TownView : public QWidget {
  Q_OBJECT

 public:
  enum Page { OVERVIEW = 0, BUILD = 1, RECRUIT = 2, GARRISON = 3, MARKET = 4 };
  static constexpr int KIND_COUNT = 7;
  static constexpr std::array<const char*, KIND_COUNT> SCENE_KINDS{"HALL",       "DWELLING",   "ACADEMY", "FORT",
                                                                   "UNIQUE",     "AUDIT_NODE", "GRAIL"};
  static constexpr std::array<const char*, KIND_COUNT> BUILD_KINDS{"HALL",       "FORT",   "DWELLING", "ACADEMY",
                                                                   "AUDIT_NODE", "UNIQUE", "GRAIL"};
  struct Anchor {
    double x, y;
  };
  struct TownArt {
    const char* faction;
    const char* stem;
    std::array<Anchor, KIND_COUNT> anchors;
  };
  static const std::vector<TownArt>& TOWN_ART();
  struct ThemePalette {
    QColor accent, accent_soft, panel, hud, badge_bg, btn_bg, btn_active;
  };
  static const std::vector<std::pair<QString, ThemePalette>>& FACTION_THEMES();
  static const std::vector<std::pair<QString, int>>& SPLIT_ACADEMIES();
  static constexpr std::array<double, KIND_COUNT> LANDMARK_SHARE{0.155, 0.12, 0.12, 0.155, 0.095, 0.095, 0.118};
  static constexpr std::array<double, KIND_COUNT> LANDMARK_HEIGHT_LIMIT{0.29, 0.24, 0.24, 0.24, 0.24, 0.24, 0.24};

  // `mobile`: the phone layout; by default the platform's.
  explicit TownView(QWidget* parent = nullptr, std::optional<bool> mobile = std::nullopt);
  ~TownView() override;

  void init_town(const DataLoader& loader, WorldTurnSim& world_sim);
  void select_town(int hub_id, const QString& faction_id = QString());
  void open_town();
  void close_town();
  void refresh_town();
  void show_skill_result(const QString& message, bool ok);
  // The faction's town backdrop ("" for a faction without town art).
  static QString backdrop_path(const QString& faction_id);
  // The TOWN_ART row of a faction, nullptr without one.
  static const TownArt* town_art(const QString& faction_id);
  // An art id that may name a file ("^[A-Za-z0-9_]+$").
  static bool valid_art_id(const QString& id);
  static QString town_music(const QString& faction_id);

  // The collaborators.
  TownBakes& bakes() { return _bakes; }
  TownBuildPage& build_page() { return _build_page; }
  TownRecruitPage& recruit_page() { return _recruit_page; }
  TownGarrisonPage& garrison_page() { return _garrison_page; }
  TownMarketPage& market_page() { return _market_page; }
  using RecruitOffer = TownRecruitPage::RecruitOffer;

  // ---- shared helpers ----
  bool _is_compact_view() const;
  static QString _format_res_number(int64_t amount);
  static QString _format_res_tooltip(const QString& code, int64_t amount, int64_t daily);
  struct CostEntry {
    QString label;
    bool is_short = false;
  };
  static std::vector<CostEntry> _building_cost_entries(const BuildingCost& cost, const TownContext* player = nullptr);
  static QString _format_building_cost(const BuildingCost& cost);
  static QString _format_building_cost_bbcode(const BuildingCost& cost, const TownContext* player,
                                              const QString& ok_color = "#CBD5E1",
                                              const QString& short_color = "#F29B9B");
  QString _faction_art_prefix() const;
  static QString _faction_art_prefix(const QString& faction_id);

  // ---- what a player does: towns, pages, landmarks ----
  void _show_town_picker();
  void _on_town_selected(int hub_id);
  void _cycle_town(int direction);
  void _set_status(const QString& message, bool error = false);
  void _toggle_or_open_page(Page p);
  void _select_page(Page p, const QString& building_focus = QString());
  void _open_city_shortcut(int which);
  void _open_landmark(int index);

  // ---- what the screen shows ----
  Page current_page() const { return page; }
  // The building the build page is narrowed to ("" for all).
  const QString& building_focus() const { return _building_focus; }
  // The faction whose panorama is shown, and its backdrop (null without town art).
  const QString& shown_faction() const { return shown_panorama; }
  const QImage& backdrop() const { return panorama_source; }
  const QString& theme_faction() const { return _theme_faction; }
  // Seconds the badges' pulse has run, and whether a landmark's badge pulses.
  double pulse_time() const { return _pulse_time; }
  bool landmark_available(int index) const { return _landmark_available.at(static_cast<size_t>(index)); }
  // The phone drawer's own drag: a finger is held on it, and it has moved far enough to scroll.
  bool drawer_finger_down() const { return _scroll_finger != -1; }
  bool drawer_dragging() const { return _touch_scrolling; }
  // Where the panorama was fitted: its scale, its top-left and its size in the view.
  struct PanoramaFit {
    double scale = 1.0;
    QPointF offset;
    QSizeF size;
  };
  const PanoramaFit& panorama_fit() const { return _fit; }

  QString city_art_faction;  // the town mode's faction for a hub without one
  int selected_hub_id = -1;
  TownEffects _effects;

  // ---- controls tests press or read ----
  QWidget* city_canvas = nullptr;
  TownPicture* panorama = nullptr;
  std::vector<TownPicture*> city_buttons;
  std::vector<QLabel*> city_badge_dots;
  std::vector<QPushButton*> city_touch_targets;
  TownPicture* academy_annex = nullptr;
  QPushButton* town_prev_button = nullptr;
  QLabel* city_name = nullptr;
  QPushButton* city_switch_button = nullptr;
  QPushButton* town_next_button = nullptr;
  std::map<QString, TownPanel*> res_chips;
  std::vector<QPushButton*> dock_buttons;
  TownPanel* drawer_panel = nullptr;
  QLabel* drawer_subtitle_lbl = nullptr;
  TownPanel* status_panel = nullptr;
  QLabel* status_lbl = nullptr;
  QScrollArea* scroll = nullptr;
  QWidget* root_host = nullptr;

 signals:
  void skills_requested();
  void back_requested();
  void end_day_requested();
  void town_updated();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  // The pages reach the view's shared state, palette and actions.
  friend class TownBuildPage;
  friend class TownRecruitPage;
  friend class TownGarrisonPage;
  friend class TownMarketPage;

  ThemePalette _get_theme_palette(const QString& faction_id = QString()) const;
  TownPanel* _create_resource_chip(const QString& code, bool rare);
  void _apply_faction_chrome(const QString& faction_id);
  QString _town_faction(int hub_id) const;
  void _play_town_music();
  bool _has_market() const;
  void _update_drawer_header();
  void _frame(double dt);
  void _set_drawer_opacity(double a);
  struct Insets {
    int left, right, top, bottom;
  };
  Insets _get_safe_insets() const;
  void _layout_chrome();
  int _drawer_natural_height() const;
  void _fit_drawer_after_layout();
  void _fit_panorama();
  static QString _landmark_level_tag(const QString& kind, const TownContext& ctx);
  void _refresh_landmarks(const TownContext& ctx, const QString& faction);
  // The faction record's own building art id; "" when absent or not of the form ^[A-Z0-9_]+$.
  QString _faction_building_id(const QString& faction, const char* key) const;
  QString _unit_name(const std::string& uid) const;
  // After a town action: the cue, the status line, the refresh and the signal.
  void _finish_town_action(bool ok, const QString& message);
  void _build_city_layer();
  void _build_hud();
  void _build_drawer();
  void _build_dock();
  void _set_badge_hover(int index, bool on);
  void _retint_badge(int index);
  void _fit_offer_height(QPushButton* offer);
  bool _dialog_open() const;
  // Shown with every parent up to its window (the window itself may not be on screen yet).
  bool _in_tree() const { return !isHidden() && (!parentWidget() || isVisibleTo(window())); }
  bool _handle_drawer_touch(QEvent* event);
  QString _current_faction() const;
  TownContext _context() const;

  const DataLoader* loader = nullptr;
  WorldTurnSim* world_sim = nullptr;
  const bool mobile_layout;
  Page page = OVERVIEW;
  QString _building_focus;
  QString shown_panorama;
  QImage panorama_source;
  QString _theme_faction;
  double _pulse_time = 0.0;
  std::array<bool, KIND_COUNT> _landmark_available{};
  int _scroll_finger = -1;
  bool _touch_scrolling = false;
  PanoramaFit _fit;
  QPointF _scroll_start;
  int _scroll_origin = 0;
  double _drawer_tween = -1.0;  // seconds into the drawer's fade-in; -1 when none runs
  static constexpr double DRAWER_FADE_SEC = 0.15;
  ThemePalette _palette;
  std::array<bool, KIND_COUNT> _badge_hover{};
  std::array<QString, KIND_COUNT> _badge_border;  // "green", "recruit" or ""
  std::vector<QPointer<QWidget>> _retired;        // old page controls, freed after their handler
  bool _has_annex = false;
  bool _drawer_fit_queued = false;

  // Controls.
  QImage _shadow_image;
  std::vector<TownPicture*> city_shadows;
  std::vector<TownPanel*> city_badges;
  std::vector<QLabel*> city_labels;
  TownPicture* academy_annex_shadow = nullptr;
  QWidget* top_vignette = nullptr;
  QWidget* bottom_vignette = nullptr;
  TownPanel* top_left_panel = nullptr;
  TownPanel* top_right_panel = nullptr;
  QPushButton* back = nullptr;
  QWidget* faction_stripe = nullptr;
  QPointer<QWidget> city_switch_panel;
  TownPanel* fort_chip_panel = nullptr;
  QLabel* fort_chip_lbl = nullptr;
  QWidget* res_bar = nullptr;
  std::map<QString, QLabel*> res_value_labels;
  std::map<QString, TownPanel*> rare_chips;
  TownPanel* build_status_panel = nullptr;
  QLabel* build_status_lbl = nullptr;
  TownPanel* dock_panel = nullptr;
  QHBoxLayout* tabs = nullptr;
  QPushButton* drawer_scrim = nullptr;
  QWidget* drawer_accent_bar = nullptr;
  QLabel* drawer_title_lbl = nullptr;
  QPushButton* drawer_close_btn = nullptr;
  QVBoxLayout* root_box = nullptr;
  TownPanel* drawer_footer_panel = nullptr;
  QLabel* drawer_footer_lbl = nullptr;

  // The collaborators, each over its own state.
  TownBakes _bakes;
  TownBuildPage _build_page{*this};
  TownRecruitPage _recruit_page{*this};
  TownGarrisonPage _garrison_page{*this};
  TownMarketPage _market_page{*this};
};

}  // namespace qdr
