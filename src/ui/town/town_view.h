#pragma once
// TownView: the screen of one of player 0's towns — a full-bleed faction panorama with seven
// landmarks, two HUD islands, a dock of six buttons and a centred drawer holding one page
// (build, recruit, garrison, market). Built once in code, then only refreshed from the campaign.
// It reads the campaign through WorldTurnSim's accessors and quotes and changes it only through
// the named actions.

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
#include "ui/town/town_context.h"
#include "ui/town/town_effects.h"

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

  QString city_art_faction;

  // ---- shared helpers ----
  bool _is_compact_view() const;
  ThemePalette _get_theme_palette(const QString& faction_id = QString()) const;
  QImage _get_resource_icon(const QString& code);
  TownPanel* _create_resource_chip(const QString& code, bool rare);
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

  // ---- chrome, pages, input ----
  void _apply_faction_chrome(const QString& faction_id);
  QString _town_faction(int hub_id) const;
  void _play_town_music();
  static QString town_music(const QString& faction_id);
  void _show_town_picker();
  void _on_town_selected(int hub_id);
  void _cycle_town(int direction);
  void _set_status(const QString& message, bool error = false);
  void _toggle_or_open_page(Page p);
  void _select_page(Page p, const QString& building_focus = QString());
  void _sync_market_visibility();
  bool _has_market() const;
  void _update_drawer_header();
  void _open_city_shortcut(int which);
  void _open_landmark(int index);
  void _frame(double dt);
  void _set_drawer_opacity(double a);

  // ---- layout ----
  struct Insets {
    int left, right, top, bottom;
  };
  Insets _get_safe_insets() const;
  void _layout_chrome();
  int _drawer_natural_height() const;
  void _fit_drawer_after_layout();
  void _fit_panorama();
  void _apply_building_focus();
  void _scroll_to_focused_building(const QString& kind);

  // ---- refresh ----
  static QString _landmark_level_tag(const QString& kind, const TownContext& ctx);
  void _refresh_landmarks(const TownContext& ctx, const QString& faction);
  // The cropped landmark picture (or a split academy's annex), cached in building_textures.
  QImage _landmark_texture(const QString& art_id, bool split_annex = false);
  // The faction record's own building art id; "" when absent or not of the form ^[A-Z0-9_]+$.
  QString _faction_building_id(const QString& faction, const char* key) const;

  // ---- build cards ----
  void _refresh_build_page(const TownContext& ctx);
  void _add_build_btn(const QString& kind, const QString& label_text, bool is_disabled, const QString& art_id = {},
                      bool is_completed = false, const QString& block_reason = {},
                      const QString& extra_cost_tag = {});
  void _prompt_build_confirm(const QString& kind, const QImage& icon, const QString& raw_title,
                             const QString& cost_summary, bool can_build_now = true, bool is_completed = false,
                             const QString& status_text = {}, const QString& colored_cost = {});
  static QString _building_effect_summary(const QString& kind, const TownContext& ctx);
  static int _building_visual_tier(const QString& kind, const TownContext& ctx);
  QImage _make_framed_building_icon(const QImage& source, const QColor& accent, bool unlocked);
  void _attach_card_bbcode(QPushButton* card, const QString& rich, int font_px, int side_margin, int icon_w,
                           int icon_gap, bool has_icon);
  // One escaped fragment of a card's rich text, in a #RRGGBB colour.
  static QString _rich_span(const QString& color, const QString& text);
  // Text put into our bracket markup keeps its brackets as plain characters.
  static QString _bb_safe(const QString& text);
  static void _append_shortfall(QStringList& list, const QString& code, int64_t required, int64_t owned);
  void _play_build_celebration(const QString& kind);
  QImage _building_icon(const QString& kind, const QString& art_id, const TownContext& ctx);

  // ---- market ----
  void _refresh_market_page(const TownContext& ctx);
  void _add_exchange_offer(const QString& sell, const QString& buy, int64_t pay, int64_t receive, int64_t held);

  // ---- recruitment ----
  // One unit's offer on the recruit page, rebuilt from fresh quotes on every refresh.
  struct RecruitOffer {
    using Quote = std::variant<RecruitQuote, FieldAirdropQuote>;
    ojson unit;
    QString uid;
    QString uname;
    int64_t tier = 1;
    int64_t avail = 0;
    int64_t batch = 0;
    int64_t max_count = 0;
    bool can_buy = false;
    bool use_field_drop = false;
    QString fee_display;  // plain cost text
    QString fee_rich;     // the same, each part coloured by whether the player holds it
    Quote quote;
    int64_t dwell_lv = 4;
    QString block_reason;
    // Reads of the quote whichever kind it is.
    bool ok() const;
    const std::string& reason() const;
    int64_t total_cost() const;
    std::map<std::string, int64_t> rare_cost() const;
  };
  void _refresh_recruit_page(const TownContext& ctx);
  void _refresh_recruit_inspector();
  RecruitOffer::Quote _quote_recruit(const QString& uid, int64_t count, bool field_drop) const;
  int64_t _max_field_drop(const QString& uid, int64_t stock) const;
  RecruitOffer _make_recruit_offer(const ojson& unit, const TownContext& ctx, bool field_drop) const;
  void _add_recruit_card(const RecruitOffer& offer, const std::vector<std::string>& roster, const TownContext& ctx,
                         bool halted_outside);
  void _change_recruit_count(int step);
  QString _recruit_block_reason(const RecruitOffer& offer, const std::string& reason, const QString& shortfall) const;
  void _on_confirm_selected_recruit(bool confirmed_drop = false);
  // The unit's picture (assets/units/<id>.png), null for an id that cannot name a file.
  QImage _unit_picture(const QString& uid);
  // A picture fitted into a square of `side`, kept under `key` (pictures do not change while the game runs).
  QPixmap _fitted_icon(const QString& key, const QImage& source, int side);
  QString _unit_name(const std::string& uid) const;

  // ---- garrison ----
  void _refresh_garrison_page(const TownContext& ctx);
  void _add_unit_upgrade_button(QBoxLayout* row, const ojson& stack, int index, int font_px, const QColor& fg,
                                const QColor& border, int garrison_town = -1);
  static QString _garrison_block_text(const std::string& reason);
  void _add_garrison_transfer_button(QBoxLayout* row, QLabel* row_label, int index, bool from_garrison,
                                     const QString& unit_name, int font_px, const QColor& fg, const QColor& border);
  void _add_garrison_airdrop_button(QBoxLayout* row, QLabel* row_label, int town, int index, const QString& unit_name,
                                    int font_px);
  QString _army_stack_text(const ojson& stack) const;
  QString _swap_stack_text(const SwapStack& stack) const;
  void _add_waiting_airdrop_buttons(int font_px);
  void _confirm_army_swap(const ArmySwapQuote& quote, bool from_airdrop, std::function<bool()> accept);
  // After a town action: the cue, the status line, the refresh and the signal.
  void _finish_town_action(bool ok, const QString& message);

  // ---- state ----
  const DataLoader* loader = nullptr;
  WorldTurnSim* world_sim = nullptr;
  const bool mobile_layout;
  Page page = OVERVIEW;
  QString _building_focus;
  int selected_hub_id = -1;
  QString shown_panorama;
  QImage panorama_source;
  QString _theme_faction;
  double _pulse_time = 0.0;
  std::array<bool, KIND_COUNT> _landmark_available{};
  int _available_recruits_count = 0;
  std::map<QString, bool> build_available;
  QHash<QString, QImage> resource_icons;
  QHash<QString, QImage> building_textures;
  QHash<QString, QImage> _framed_build_icons;
  std::map<QString, RecruitOffer> _recruit_quotes;
  std::vector<QString> _recruit_ids;  // the offers in card order
  QString _selected_recruit_uid;
  int _selected_recruit_count = 0;
  QHash<QString, QImage> _unit_pictures;
  QHash<QString, QPixmap> _fitted_icons;
  int _scroll_finger = -1;
  QPointF _scroll_start;
  int _scroll_origin = 0;
  bool _touch_scrolling = false;
  double _drawer_tween = -1.0;  // seconds into the drawer's fade-in; -1 when none runs
  static constexpr double DRAWER_FADE_SEC = 0.15;
  TownEffects _effects;

  // Panorama fit results (tests read them).
  double _fit_scale = 1.0;
  QPointF _fit_offset;
  QSizeF _fit_size;

  // ---- controls ----
  QWidget* city_canvas = nullptr;
  TownPicture* panorama = nullptr;
  QImage _shadow_image;
  std::vector<TownPicture*> city_shadows;
  std::vector<TownPicture*> city_buttons;
  std::vector<TownPanel*> city_badges;
  std::vector<QLabel*> city_badge_dots;
  std::vector<QLabel*> city_labels;
  std::vector<QPushButton*> city_touch_targets;
  TownPicture* academy_annex = nullptr;
  TownPicture* academy_annex_shadow = nullptr;
  QWidget* top_vignette = nullptr;
  QWidget* bottom_vignette = nullptr;
  TownPanel* top_left_panel = nullptr;
  TownPanel* top_right_panel = nullptr;
  QPushButton* back = nullptr;
  QWidget* faction_stripe = nullptr;
  QPushButton* town_prev_button = nullptr;
  QLabel* city_name = nullptr;
  QPushButton* city_switch_button = nullptr;
  QPushButton* town_next_button = nullptr;
  QPointer<QWidget> city_switch_panel;
  TownPanel* fort_chip_panel = nullptr;
  QLabel* fort_chip_lbl = nullptr;
  QWidget* res_bar = nullptr;
  std::map<QString, QLabel*> res_value_labels;
  std::map<QString, TownPanel*> res_chips;
  std::map<QString, TownPanel*> rare_chips;
  TownPanel* build_status_panel = nullptr;
  QLabel* build_status_lbl = nullptr;
  TownPanel* dock_panel = nullptr;
  QHBoxLayout* tabs = nullptr;
  std::vector<QPushButton*> dock_buttons;
  QPushButton* drawer_scrim = nullptr;
  TownPanel* drawer_panel = nullptr;
  QWidget* drawer_accent_bar = nullptr;
  QLabel* drawer_title_lbl = nullptr;
  QLabel* drawer_subtitle_lbl = nullptr;
  QPushButton* drawer_close_btn = nullptr;
  TownPanel* status_panel = nullptr;
  QLabel* status_lbl = nullptr;
  QScrollArea* scroll = nullptr;
  QWidget* root_host = nullptr;
  QVBoxLayout* root_box = nullptr;
  QWidget* build_host = nullptr;
  QGridLayout* build_grid = nullptr;
  QWidget* exchange_host = nullptr;
  QGridLayout* exchange_row = nullptr;
  TownPanel* market_empty_card = nullptr;
  QLabel* market_empty_lbl = nullptr;
  QPushButton* market_empty_btn = nullptr;
  QWidget* recruit_host = nullptr;
  QGridLayout* recruit_grid = nullptr;
  QWidget* army_host = nullptr;
  QBoxLayout* army_box = nullptr;
  QWidget* hero_column = nullptr;
  QWidget* garrison_column = nullptr;
  TownPanel* recruit_inspector_panel = nullptr;
  QLabel* recruit_inspector_lbl = nullptr;
  QLabel* recruit_reason_lbl = nullptr;
  QLabel* recruit_waiting_lbl = nullptr;
  QPushButton* recruit_less = nullptr;
  QLabel* recruit_count_lbl = nullptr;
  QPushButton* recruit_more = nullptr;
  QPushButton* recruit_confirm_btn = nullptr;
  TownPanel* drawer_footer_panel = nullptr;
  QLabel* drawer_footer_lbl = nullptr;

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
  void _build_city_layer();
  void _build_hud();
  void _build_drawer();
  void _build_dock();
  void _clear_grid(QLayout* grid);
  void _set_badge_hover(int index, bool on);
  void _retint_badge(int index);
  void _fit_offer_height(QPushButton* offer);
  bool _dialog_open() const;
  // Shown with every parent up to its window (the window itself may not be on screen yet).
  bool _in_tree() const { return !isHidden() && (!parentWidget() || isVisibleTo(window())); }
  bool _handle_drawer_touch(QEvent* event);
  QString _current_faction() const;
  TownContext _context() const;
  ThemePalette _palette;
  std::array<bool, KIND_COUNT> _badge_hover{};
  std::array<QString, KIND_COUNT> _badge_border;  // "green", "recruit" or ""
  std::vector<QPointer<QWidget>> _retired;        // old page controls, freed after their handler
  bool _has_annex = false;
  bool _drawer_fit_queued = false;
};

}  // namespace qdr
