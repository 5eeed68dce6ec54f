// Root screen: the home column, its launch buttons, the layout rule, the set-up dialog opener,
// the modal registry and the adventure casts.

#include <algorithm>

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QPainter>
#include <QVBoxLayout>

#include "platform/backend/quendrel_api_service.h"
#include "platform/platform_info.h"
#include "platform/saves/save_service.h"
#include "platform/service_nodes.h"
#include "sim/campaign/world_turn_sim.h"
#include "ui/hero/hero_inspector_modal.h"
#include "ui/hero/law_tree_modal.h"
#include "ui/hero/level_up_modal.h"
#include "ui/hero/skill_book_modal.h"
#include "ui/menus/campaign_setup_modal.h"
#include "ui/menus/save_slots_modal.h"
#include "ui/kit/cyber_theme.h"
#include "ui/kit/style_box.h"
#include "ui/shell/home_backdrop.h"
#include "platform/curated_map_service.h"
#include "ui/shell/main_app.h"
#include "ui/shell/shell_mode.h"
#include "ui/kit/confirm_overlay.h"
#include "ui/kit/ui_text.h"
#include "ui/town/town_view.h"
#include "ui/world/world_map_canvas.h"
#include "ui/world/world_map_view.h"

namespace qdr {

using ui::tr_fmt;
using ui::tr_key;

namespace {

const char* const ARROW = "\xE2\x96\xB8 ";  // "▸ "
const char* const DIAMOND = "\xE2\x97\x87 ";  // "◇ "

// The launch dock: the glass box is the one panel shape.
class GlassPanel : public QWidget {
 public:
  explicit GlassPanel(QWidget* parent) : QWidget(parent) {
    _box = CyberTheme::glass_box(CyberTheme::rgba(0.02, 0.05, 0.11, 0.74), CyberTheme::rgba(0.30, 0.62, 0.92, 0.34), 14,
                                 1, 14, 14, 10);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    _box.paint(p, rect());
  }

 private:
  StyleBox _box;
};

void set_font_px(QWidget* w, int px) {
  QFont f = w->font();
  f.setPixelSize(px);
  w->setFont(f);
}

}  // namespace

void MainApp::_style_home_cta(QPushButton* b, bool primary) {
  if (b->property("primary_cta").isValid() && b->property("primary_cta").toBool() == primary) return;
  CyberTheme::apply_menu_button(b, primary);
  b->setProperty("primary_cta", primary);
}

void MainApp::_build_home_view() {
  const bool mobile = _is_mobile();
  home_view = new QWidget(root_margin);
  home_view->setObjectName("HomeView");
  _home_row = new QHBoxLayout(home_view);
  _home_row->setContentsMargins(0, 0, 0, 0);
  _home_row->setSpacing(0);
  _home_row->addSpacing(mobile ? 34 : 52);
  home_left_col = new QWidget(home_view);
  home_left_col->setObjectName("home_left_col");
  _home_col_layout = new QVBoxLayout(home_left_col);
  _home_col_layout->setContentsMargins(0, 0, 0, 0);
  _home_col_layout->setSpacing(10);
  auto spacer = [this](const char* name) {
    auto* s = new QWidget(home_left_col);
    s->setObjectName(name);
    s->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    s->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    s->setMinimumHeight(0);
    _home_spacers.push_back(s);
    return s;
  };
  _home_col_layout->addWidget(spacer("HomeTopSpacer"), 22);
  home_logo = new HomeLogo(home_left_col);
  _home_col_layout->addWidget(home_logo);
  home_title = new QLabel(home_left_col);
  home_title->setObjectName("HomeTitle");
  home_title->setTextFormat(Qt::PlainText);
  home_title->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  home_title->setFont(CyberTheme::ui_font(32, true));
  home_title->hide();
  _home_col_layout->addWidget(home_title);
  _home_col_layout->addWidget(spacer("HomeMidSpacer"), 14);

  home_dock = new GlassPanel(home_left_col);
  home_dock->setObjectName("HomeDock");
  auto* dock = new QVBoxLayout(home_dock);
  dock->setContentsMargins(14, 14, 14, 14);
  dock->setSpacing(10);
  btn_continue_campaign = new QPushButton(home_dock);
  btn_continue_campaign->setObjectName("btn_continue_campaign");
  btn_continue_campaign->setMinimumHeight(mobile ? 56 : 48);
  set_font_px(btn_continue_campaign, mobile ? 24 : 16);
  dock->addWidget(btn_continue_campaign);
  auto* row1 = new QHBoxLayout;
  row1->setSpacing(10);
  btn_new_campaign = new QPushButton(home_dock);
  btn_new_campaign->setObjectName("btn_new_campaign");
  btn_new_campaign->setMinimumHeight(mobile ? 52 : 46);
  set_font_px(btn_new_campaign, mobile ? 22 : 15);
  btn_save_slots = new QPushButton(home_dock);
  btn_save_slots->setObjectName("btn_save_slots");
  btn_save_slots->setMinimumHeight(mobile ? 52 : 46);
  set_font_px(btn_save_slots, mobile ? 20 : 14);
  row1->addWidget(btn_new_campaign, 1);
  row1->addWidget(btn_save_slots, 1);
  dock->addLayout(row1);
  auto* row2 = new QHBoxLayout;
  row2->setSpacing(10);
  btn_home_arena = new QPushButton(home_dock);
  btn_home_arena->setObjectName("btn_home_arena");
  btn_home_lobby = new QPushButton(home_dock);
  btn_home_lobby->setObjectName("btn_home_lobby");
  for (QPushButton* b : {btn_home_arena, btn_home_lobby}) {
    b->setMinimumHeight(mobile ? 52 : 44);
    set_font_px(b, mobile ? 20 : 14);
    row2->addWidget(b, 1);
  }
  dock->addLayout(row2);
  for (QPushButton* b : {btn_continue_campaign, btn_new_campaign, btn_save_slots, btn_home_arena, btn_home_lobby}) {
    b->setFocusPolicy(Qt::NoFocus);
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    _style_home_cta(b, false);
  }
  _home_col_layout->addWidget(home_dock);
  _home_col_layout->addWidget(spacer("HomeBotSpacer"), 42);
  _home_row->addWidget(home_left_col);
  auto* rest = new QWidget(home_view);
  rest->setObjectName("HomeRest");
  rest->setAttribute(Qt::WA_TransparentForMouseEvents, true);
  _home_row->addWidget(rest, 1);
}

void MainApp::_refresh_home_cta() {
  if (!btn_continue_campaign) return;
  ojson summary = SaveService::get_world_save_summary();
  _continue_slot_id = QString::fromStdString(read_str(summary, "slot_id"));
  const bool has_save = !_continue_slot_id.isEmpty();
  btn_continue_campaign->setVisible(has_save);
  btn_continue_campaign->setEnabled(has_save);
  btn_save_slots->setVisible(has_save);
  btn_save_slots->setEnabled(has_save);
  btn_save_slots->setText(QString::fromUtf8(DIAMOND) + tr_key("UI_LOAD_BROWSE_BTN"));
  _style_home_cta(btn_save_slots, false);
  if (has_save) {
    const std::string faction = read_str(summary, "faction_id");
    const QString faction_name = faction.empty() ? QString() : tr_key(QString::fromStdString("FAC_" + faction));
    const int64_t day = read_int(summary, "game_day", 1);
    QString caption = QString::fromUtf8(ARROW) + tr_key("UI_CONTINUE_CAMPAIGN");
    if (!faction_name.isEmpty()) {
      const QString meta = tr_fmt("UI_CONTINUE_META_FMT", {faction_name, day});
      const QString one_line = QString("%1 (%2)").arg(caption, meta);
      if (_is_mobile() && QFontMetrics(btn_continue_campaign->font()).horizontalAdvance(one_line) > 468)
        caption = caption + "\n" + meta;
      else
        caption = one_line;
    }
    btn_continue_campaign->setText(caption);
    _style_home_cta(btn_continue_campaign, true);
    btn_new_campaign->setText(tr_key("UI_NEW_CAMPAIGN"));
    _style_home_cta(btn_new_campaign, false);
  } else {
    btn_new_campaign->setText(QString::fromUtf8(ARROW) + tr_key("UI_NEW_CAMPAIGN"));
    _style_home_cta(btn_new_campaign, true);
  }
}

void MainApp::_sync_home_logo_layout() {
  if (!home_left_col || !home_logo) return;
  const int w = width();
  const int h = height();
  const bool compact = h < 500;
  const bool zh = ui::current_locale_code().startsWith("zh");
  home_left_col->setMinimumWidth(std::clamp(static_cast<int>(0.37 * w), 410, 540));
  home_left_col->setMaximumWidth(home_left_col->minimumWidth());
  int logo_h = 0;
  if (compact) logo_h = zh ? 104 : 128;
  else logo_h = std::clamp(static_cast<int>(h * (zh ? 0.26 : 0.31)), 168, 240);
  home_logo->setMinimumHeight(logo_h);
  home_logo->setMaximumHeight(logo_h);
  auto* logo = static_cast<HomeLogo*>(home_logo);
  const bool loaded = logo->set_picture(QString("assets/ui/logo_%1.png").arg(zh ? "zh" : "en"));
  home_logo->setVisible(loaded);
  home_title->setVisible(!loaded);
  const double ratios_compact[3] = {0.08, 0.06, 0.18};
  const double ratios_normal[3] = {0.22, 0.14, 0.42};
  for (int i = 0; i < 3; ++i) {
    home_spacer_ratio[i] = compact ? ratios_compact[i] : ratios_normal[i];
    if (i < _home_spacers.size())
      _home_col_layout->setStretchFactor(_home_spacers[i], static_cast<int>(home_spacer_ratio[i] * 100 + 0.5));
  }
}

void MainApp::_open_campaign_setup_modal() {
  CyberTheme::play_sfx(this, "ui_click");
  CampaignSetupChoices choices;
  choices.loader = &loader;
  choices.faction = "FRONTIER_SCALE";
  choices.mode = "BLACK_BOX";
  choices.difficulty = selected_home_diff;
  CampaignSetupModal::open_modal(this, choices, [this](const CampaignLaunchConfig& c) { _on_campaign_setup_launch(c); });
  _layout_overlays();
}

void MainApp::_on_continue_pressed() {
  CyberTheme::play_sfx(this, "ui_click");
  const bool ok = !_continue_slot_id.isEmpty() &&
                  SaveService::load_world(world_view->world_sim, _continue_slot_id.toStdString());
  _after_home_load(ok);
}

void MainApp::_on_browse_saves_pressed() {
  QPointer<MainApp> self(this);
  SaveSlotsModal::open_slots(
      this, "LOAD", &world_view->world_sim,
      [self](bool ok, const QString&) {
        if (self) self->_after_home_load(ok);
      },
      false);
}

void MainApp::_after_home_load(bool ok) {
  if (!ok) {
    ConfirmOptions spec;
    spec.show_cancel = false;
    spec.title = tr_key("UI_LOAD_UNREADABLE");
    spec.confirm_text = tr_key("UI_CLOSE");
    CyberTheme::show_confirm(this, spec);
    return;
  }
  world_view->map_canvas->bind_world(loader, world_view->world_sim);
  world_view->reset_event_snapshot();
  world_view->refresh_ui();
  _show_mode(ShellMode::WORLD);
  _resume_loaded_world_state();
}

void MainApp::_sync_curated_maps_bg() {
  CuratedMapService::ensure_loaded();
  if (auto* api = service_nodes::get<QuendrelApi>(QuendrelApi::NODE_NAME)) {
    // Nothing is shown, whatever the outcome.
    auto task = CuratedMapService::sync_from_server(api);
    (void)task;
  }
}

bool MainApp::_has_any_modal_open() const {
  auto shown = [](const QWidget* w) { return w && !w->isHidden(); };
  if (shown(result_modal) || shown(skill_modal) || shown(level_up_modal) || shown(hero_modal) ||
      shown(law_tree_modal))
    return true;
  static const char* const NAMES[] = {"CyberConfirmOverlay", "UnifiedSettingsModal", "CyberSaveSlotsOverlay",
                                      "PlayerFeedbackOverlay", "CampaignSetupModal"};
  for (QObject* o : children()) {
    auto* w = qobject_cast<QWidget*>(o);
    if (!w) continue;
    const QString n = w->objectName();
    for (const char* name : NAMES)
      if (n == QLatin1String(name) && !w->isHidden()) return true;
  }
  return false;
}

int64_t MainApp::_strategic_cast_home_hub() const {
  if (!world_view) return -1;
  std::vector<int64_t> towns = world_view->world_sim.player_view(0).town_ids();
  return towns.empty() ? -1 : towns.front();
}

QString MainApp::_strategic_cast_block_text(const QString& pid) const {
  auto& world = world_view->world_sim;
  AdventureProtocolQuote q = world.quote_adventure_protocol(0, pid.toStdString(), _strategic_cast_home_hub());
  const std::string& r = q.reason;
  if (r.empty()) return {};
  if (r == "hero_fallen") return tr_key("UI_HERO_FALLEN_HINT");
  if (r == "no_owned_town") return tr_key("UI_SKILL_NO_OWNED_TOWN");
  if (r == "no_mp")
    return tr_fmt("UI_PORTAL_NO_MP_FMT", {2, WorldTurnSim::format_mp(world.hero_mp(0))});
  if (r == "hidden_landing") return tr_key("UI_SKILL_HIDDEN_LANDING");
  if (r == "invalid_landing") return tr_key("UI_SKILL_INVALID_LANDING");
  return tr_key("UI_SKILL_UNAVAILABLE");
}

void MainApp::_on_strategic_skill_selected(const QString& pid) {
  auto& world = world_view->world_sim;
  if (world.players.empty()) return;
  const bool ok = world.cast_adventure_protocol(0, pid.toStdString(), _strategic_cast_home_hub());
  CyberTheme::play_sfx(this, ok ? "skill_support" : "ui_error");
  QString message;
  if (ok) {
    const ojson* def = loader.protocols.find(pid.toStdString());
    message = tr_fmt("UI_SKILL_CAST_OK",
                     {ui::tr_entity(pid, def ? QString::fromStdString(read_str(*def, "name_zh")) : pid)});
  } else {
    message = _strategic_cast_block_text(pid);
    if (message.isEmpty()) message = tr_key("UI_SKILL_UNAVAILABLE");
  }
  world_view->refresh_ui();
  if (ok) world_view->map_canvas->center_on_hero();
  if (town_view && !town_view->isHidden()) town_view->show_skill_result(message, ok);
  else if (world_view->status_label) world_view->status_label->setText(message);
}

void MainApp::_open_world_skill_book() {
  auto& world = world_view->world_sim;
  if (!skill_modal || world.players.empty()) return;
  PlayerView p = world.player_view(0);
  if (!p.exists()) return;
  const ojson* rec = p.record();
  const ojson* def = loader.heroes.find(p.hero_id());
  const ojson* stats = def ? read_obj(*def, "stats") : nullptr;
  const int64_t knw = std::max<int64_t>(1, stats ? read_int(*stats, "knw", 2) : 2);
  const int64_t sp = std::max<int64_t>(1, stats ? read_int(*stats, "sp", 2) : 2);
  const ojson* skills = read_obj(*rec, "hero_skills");
  const ojson* subs = read_arr(*rec, "hero_sub_skills");
  skill_modal->open_for_world(loader, 10 * knw, 10 * knw, sp, skills ? *skills : ojson::object(),
                              subs ? *subs : ojson::array(),
                              [this](const QString& pid) { return _strategic_cast_block_text(pid); });
}

}  // namespace qdr
