// Root screen: what the home's buttons open (the set-up dialog, the last save, the save slots), the
// modal registry and the adventure casts.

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
#include "ui/shell/home_screen.h"
#include "ui/battle/battle_hud.h"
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

// ---- Forwarders: the names the home Parts give the root screen ----
void MainApp::_refresh_home_cta() { if (home) home->refresh_cta(); }
void MainApp::_sync_home_logo_layout() { if (home) home->sync_logo_layout(); }
// ---- end of forwarders ----

void MainApp::_open_campaign_setup_modal() {
  CyberTheme::play_sfx(this, "ui_click");
  CampaignSetupChoices choices;
  // Passed by pointer, so the dialog reads the window's own loader rather than a copy.
  choices.loader = &loader;
  choices.faction = "FRONTIER_SCALE";
  choices.mode = "BLACK_BOX";
  choices.difficulty = selected_home_diff;
  CampaignSetupModal::open_modal(this, choices, [this](const CampaignLaunchConfig& c) { _on_campaign_setup_launch(c); });
  _layout_overlays();
}

void MainApp::_on_continue_pressed() {
  CyberTheme::play_sfx(this, "ui_click");
  // With no slot to continue, the load is skipped and ok is false, so the player gets the same
  // notice as for a failed load. A load writes straight into the live world_sim.
  const bool ok = !home->_continue_slot_id.isEmpty() &&
                  SaveService::load_world(world_view->world_sim, home->_continue_slot_id.toStdString());
  _after_home_load(ok);
}

void MainApp::_on_browse_saves_pressed() {
  // The slot dialog may answer after the window is gone, and the guarded pointer then makes the
  // callback do nothing. Its result takes the same route as the continue button.
  QPointer<MainApp> self(this);
  SaveSlotsModal::open_slots(
      this, "LOAD", &world_view->world_sim,
      [self](bool ok, const QString&) {
        if (self) self->_after_home_load(ok);
      },
      false);
}

void MainApp::_after_home_load(bool ok) {
  // A failed load returns before the map is bound again or the mode changes, so the player stays
  // on the current screen with the notice over it.
  if (!ok) {
    ConfirmOptions spec;
    spec.show_cancel = false;
    spec.title = tr_key("UI_LOAD_UNREADABLE");
    spec.confirm_text = tr_key("UI_CLOSE");
    CyberTheme::show_confirm(this, spec);
    return;
  }
  // The canvas is bound to the loaded world before anything is refreshed or shown. Resuming comes
  // last, when the world screen is already up.
  world_view->map_canvas->bind_world(loader, world_view->world_sim);
  world_view->reset_event_snapshot();
  world_view->refresh_ui();
  _show_mode(ShellMode::WORLD);
  _resume_loaded_world_state();
}

void MainApp::_sync_curated_maps_bg() {
  // Runs even when the API service is not registered; only the server sync depends on it.
  CuratedMapService::ensure_loaded();
  if (auto* api = service_nodes::get<QuendrelApi>(QuendrelApi::NODE_NAME)) {
    // Nothing is shown, whatever the outcome.
    auto task = CuratedMapService::sync_from_server(api);
    (void)task;
  }
}

// Looks in two places: panels held as members are tested directly, and overlays opened on demand
// are found among the children by object name. isHidden looks at the widget's own state, so an
// open panel counts even while its parent is not visible.
bool MainApp::_has_any_modal_open() const {
  auto shown = [](const QWidget* w) { return w && !w->isHidden(); };
  if (shown(hud->result_modal) || shown(skill_modal) || shown(level_up_modal) || shown(hero_modal) ||
      shown(law_tree_modal))
    return true;
  // An overlay missing from this list does not count as open, so a new kind has to be added here
  // under its exact object name.
  static const char* const NAMES[] = {"CyberConfirmOverlay", "UnifiedSettingsModal", "CyberSaveSlotsOverlay",
                                      "PlayerFeedbackOverlay", "CampaignSetupModal"};
  // children() gives direct children only, so an overlay nested inside another widget is not
  // found. Children that are not widgets fail the cast and are skipped.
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
  // Returns -1 when there is no world view or no town; otherwise the first town in the player's
  // list serves as home.
  if (!world_view) return -1;
  std::vector<int64_t> towns = world_view->world_sim.player_view(0).town_ids();
  return towns.empty() ? -1 : towns.front();
}

QString MainApp::_strategic_cast_block_text(const QString& pid) const {
  auto& world = world_view->world_sim;
  // Quotes with the same player and home town as the actual cast, so the two judge the same
  // request. An empty result means nothing blocks the cast.
  AdventureProtocolQuote q = world.quote_adventure_protocol(0, pid.toStdString(), _strategic_cast_home_hub());
  const std::string& r = q.reason;
  if (r.empty()) return {};
  if (r == "hero_fallen") return tr_key("UI_HERO_FALLEN_HINT");
  if (r == "no_owned_town") return tr_key("UI_SKILL_NO_OWNED_TOWN");
  if (r == "no_mp")
    return tr_fmt("UI_PORTAL_NO_MP_FMT", {2, WorldTurnSim::format_mp(world.hero_mp(0))});
  if (r == "hidden_landing") return tr_key("UI_SKILL_HIDDEN_LANDING");
  if (r == "invalid_landing") return tr_key("UI_SKILL_INVALID_LANDING");
  // A reason not listed above still gives a text, so the skill is never mistaken for castable.
  return tr_key("UI_SKILL_UNAVAILABLE");
}

void MainApp::_on_strategic_skill_selected(const QString& pid) {
  auto& world = world_view->world_sim;
  if (world.players.empty()) return;
  const bool ok = world.cast_adventure_protocol(0, pid.toStdString(), _strategic_cast_home_hub());
  CyberTheme::play_sfx(this, ok ? "skill_support" : "ui_error");
  QString message;
  if (ok) {
    // The definition supplies a fallback name for the message; a protocol the loader does not know
    // falls back to its id.
    const ojson* def = loader.protocols.find(pid.toStdString());
    message = tr_fmt("UI_SKILL_CAST_OK",
                     {ui::tr_entity(pid, def ? QString::fromStdString(read_str(*def, "name_zh")) : pid)});
  } else {
    // The reason is asked for only after the cast has failed. If the quote finds none, the general
    // text stands in, so a failure always has a message.
    message = _strategic_cast_block_text(pid);
    if (message.isEmpty()) message = tr_key("UI_SKILL_UNAVAILABLE");
  }
  world_view->refresh_ui();
  if (ok) world_view->map_canvas->center_on_hero();
  // The message goes to the town view while that is open, otherwise to the world's status label.
  if (town_view && !town_view->isHidden()) town_view->show_skill_result(message, ok);
  else if (world_view->status_label) world_view->status_label->setText(message);
}

void MainApp::_open_world_skill_book() {
  auto& world = world_view->world_sim;
  if (!skill_modal || world.players.empty()) return;
  PlayerView p = world.player_view(0);
  // Must precede the use of the record, which is dereferenced below without a check of its own.
  if (!p.exists()) return;
  const ojson* rec = p.record();
  const ojson* def = loader.heroes.find(p.hero_id());
  const ojson* stats = def ? read_obj(*def, "stats") : nullptr;
  // A missing stat counts as 2 and anything lower than 1 is raised to 1. The book gets ten times
  // this value twice: knw 3 gives 30 and 30, a missing one 20 and 20.
  const int64_t knw = std::max<int64_t>(1, stats ? read_int(*stats, "knw", 2) : 2);
  const int64_t sp = std::max<int64_t>(1, stats ? read_int(*stats, "sp", 2) : 2);
  const ojson* skills = read_obj(*rec, "hero_skills");
  const ojson* subs = read_arr(*rec, "hero_sub_skills");
  // The callback lets the book ask for the current blocking reason of a protocol through the same
  // text function a failed cast uses.
  skill_modal->open_for_world(loader, 10 * knw, 10 * knw, sp, skills ? *skills : ojson::object(),
                              subs ? *subs : ojson::array(),
                              [this](const QString& pid) { return _strategic_cast_block_text(pid); });
}

}  // namespace qdr
