/*
 * Starts, restarts, saves and loads campaigns, and keeps the canvas and HUD in step with the
 * simulation held by a campaign session. init_world has to run first, because it stores the loader
 * that start_new_campaign refuses to work without. First starts and restarts both go through
 * start_new_campaign, which sets up the world and then rebinds a canvas that already exists. A
 * load instead rebinds and refreshes in the dialog's callback, then emits world_loaded. Restarts
 * also record diagnostics and a start event through record_campaign_start.
 */
#include "ui/world/world_map_view.h"

#include <algorithm>

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRandomGenerator>
#include <QVBoxLayout>

#include "data/data_loader.h"
#include "data/error_log.h"
#include "platform/backend/quendrel_api_service.h"
#include "platform/campaign_trace.h"
#include "platform/clock.h"
#include "platform/curated_map_service.h"
#include "platform/saves/save_service.h"
#include "platform/service_nodes.h"
#include "platform/text_format.h"
#include "ui/kit/dialog_service.h"
#include "ui/kit/cyber_theme.h"
#include "ui/kit/confirm_overlay.h"
#include "ui/kit/ui_text.h"
#include "ui/world/world_hud_island.h"
#include "ui/world/world_map_canvas.h"

namespace qdr {

using ui::tr_fmt;
using ui::tr_key;

namespace {

// The order in which rivals fill the free seats. Its five entries match the cap of five in
// player_target.
constexpr const char* FACTION_ORDER[] = {"FRONTIER_SCALE", "OPEN_DIFFUSION", "SOVEREIGN_INFRA", "EMBODIED_WORLD",
                                         "SAFETY_GOVERNANCE"};

// Keeps the low 31 bits, so a seed is never negative and fits a signed 32-bit integer.
constexpr int64_t SEED_MASK = 0x7FFFFFFF;

}  // namespace

// Two starts within the same second get the same seed.
int64_t WorldMapView::start_seed(int64_t unix_seconds) { return unix_seconds & SEED_MASK; }

int64_t WorldMapView::restart_seed(int64_t unix_seconds, uint32_t random) {
  // Unsigned, so the product wraps instead of overflowing; the random part keeps two restarts in
  // one second apart.
  const uint64_t mixed = static_cast<uint64_t>(unix_seconds) * 31u + random;
  // With 100 seconds and a random part of 7, the sum is 3107, which the mask leaves as it is.
  return static_cast<int64_t>(mixed & static_cast<uint64_t>(SEED_MASK));
}

// Without a curated map, a request for 8 gives 5. With a curated count of 3, a request for 4 gives
// 3.
int64_t WorldMapView::player_target(int64_t requested, const ojson& curated_map) {
  int64_t upper = 5;
  if (curated_map.is_object() && !curated_map.empty()) upper = read_int(curated_map, "player_count", 5);
  // Min first, then max: a curated count below two still gives two.
  return std::max<int64_t>(2, std::min<int64_t>({requested, upper, 5}));
}

// The player's faction goes first and is skipped when the list is walked. OPEN_DIFFUSION with a
// count of 3 gives OPEN_DIFFUSION, FRONTIER_SCALE, SOVEREIGN_INFRA.
std::vector<std::string> WorldMapView::campaign_factions(const std::string& player_faction, int64_t count) {
  std::vector<std::string> factions{player_faction};
  for (const char* f : FACTION_ORDER)
    if (static_cast<int64_t>(factions.size()) < count && f != player_faction) factions.emplace_back(f);
  return factions;
}

// These keys are what the event carries, and two differ from their fields: "template" comes from
// map_template, which could not share the name because it is a C++ keyword, and "size" is the map
// size preset.
ojson CampaignStartTelemetry::to_json() const {
  ojson o = ojson::object();
  o["campaign_id"] = campaign_id;
  o["faction"] = faction;
  o["mode"] = mode;
  o["difficulty"] = difficulty;
  o["template"] = map_template;
  o["size"] = size;
  o["players"] = players;
  o["curated_map_id"] = curated_map_id;
  o["pack_version"] = pack_version;
  return o;
}

// Reads the simulation after setup, so the event tells what the campaign holds, not what was asked
// for. The pack version alone comes from the map service.
CampaignStartTelemetry CampaignStartTelemetry::from(const WorldTurnSim& sim) {
  CampaignStartTelemetry t;
  t.campaign_id = sim.campaign_id;
  t.faction = sim.player_view(0).faction_id();
  t.mode = sim.game_mode;
  t.difficulty = sim.difficulty;
  t.map_template = sim.map_template;
  t.size = sim.map_size_preset;
  t.players = static_cast<int64_t>(sim.players.size());
  t.curated_map_id = sim.curated_map_id;
  t.pack_version = CuratedMapService::get_pack_version();
  return t;
}

WorldMapView::WorldMapView(CampaignSession& session, QWidget* parent)
    : QWidget(parent), _session(session), world_sim(session.world()) {
  setObjectName("WorldMapView");
}

// Each initialiser uses the one before it. Members are initialised in the order the class declares
// them, so _own_session, _session and world_sim must stay declared in that order.
WorldMapView::WorldMapView(QWidget* parent)
    : QWidget(parent),
      _own_session(std::make_unique<CampaignSession>()),
      _session(*_own_session),
      world_sim(_session.world()) {
  setObjectName("WorldMapView");
}

void WorldMapView::init_world(const DataLoader& loader, const std::string& player_faction) {
  // Only the address is kept, so the loader must outlive its use by this view.
  _loader = &loader;
  // A failed start is logged and the widgets are built all the same.
  if (!start_new_campaign(player_faction, start_seed(Clock::current().unix_seconds())))
    log_error("Initial campaign map failed validation");
  _build();
  if (map_canvas) map_canvas->bind_world(loader, world_sim);
  refresh_ui();
}

bool WorldMapView::start_new_campaign(const std::string& player_faction, int64_t seed, const std::string& game_mode,
                                      const std::string& difficulty, const std::string& map_template,
                                      const std::string& map_size, int64_t player_count, const ojson& curated_map,
                                      const std::string& player_hero_id) {
  if (!_loader) return false;
  // The count is settled before the factions are picked, so the list handed to setup_world already
  // respects the curated limit.
  const std::vector<std::string> factions = campaign_factions(player_faction, player_target(player_count, curated_map));
  if (!world_sim.setup_world(*_loader, factions, true, false, true, seed, game_mode, difficulty, map_template, map_size,
                             curated_map, player_hero_id))
    return false;
  reset_event_snapshot();
  // Day 1 of a campaign is never sent as a day checkpoint.
  reset_campaign_trace_checkpoint();
  if (map_canvas) map_canvas->bind_world(*_loader, world_sim);
  // During init_world the widgets may not be built yet; that method refreshes them itself once
  // they are.
  if (_built) refresh_ui();
  return true;
}

// Kept apart from start_new_campaign, so the start made by init_world does not report itself. Call
// it only after a successful setup, since it reads everything from world_sim. Without the API
// service the event is skipped, while the diagnostics are still captured.
void WorldMapView::record_campaign_start() {
  reset_campaign_trace_checkpoint();
  SaveService::capture_campaign_diagnostics(world_sim, "start");
  if (auto* api = service_nodes::get<QuendrelApi>(QuendrelApi::NODE_NAME))
    api->report_event("campaign_start", CampaignStartTelemetry::from(world_sim).to_json());
  _queue_trace_checkpoint("start");
}

void WorldMapView::_queue_trace_checkpoint(const std::string& checkpoint) {
  auto* api = service_nodes::get<QuendrelApi>(QuendrelApi::NODE_NAME);
  if (api && api->campaign_trace) api->campaign_trace->queue_checkpoint(world_sim, checkpoint);
}

void WorldMapView::reset_campaign_trace_checkpoint() { _trace_checkpoint_day = world_sim.game_day; }

bool WorldMapView::can_manage_campaign() const {
  // While a day is advancing or waits for its settlement, the world is in mid-change; a walking
  // hero blocks in the same way.
  if (_advancing_day || world_sim.pending_day_settlement || world_sim.players.empty()) return false;
  return !(map_canvas && map_canvas->is_hero_walking());
}

QString WorldMapView::restart_label() const {
  return tr_key(world_sim.curated_map_id.empty() ? "UI_MAP_REGENERATE" : "UI_MAP_REPLAY");
}

void WorldMapView::request_restart() {
  const bool curated = !world_sim.curated_map_id.empty();
  ConfirmOptions spec;
  spec.title = restart_label();
  spec.body = tr_fmt(curated ? "UI_MAP_REPLAY_BODY" : "UI_NEW_MAP_BODY_FMT", {world_sim.game_day});
  spec.confirm_text = tr_key("UI_NEW_MAP_BTN");
  spec.cancel_text = tr_key("UI_CANCEL");
  spec.danger = true;
  // The confirm can be answered after this view is gone. The guarded pointer is then null and the
  // callback does nothing.
  QPointer<WorldMapView> self(this);
  spec.on_confirm = [self] {
    if (self) self->_restart();
  };
  CyberTheme::show_confirm(this, spec);
}

bool WorldMapView::_restart() {
  // The settings are copied out before the setup. start_new_campaign takes references and
  // setup_world works on this same world_sim, so passing its own fields could change the arguments
  // midway.
  const PlayerView p = world_sim.player_view(0);
  const std::string faction = p.faction_id();
  const std::string hero_id = p.hero_id();
  const std::string mode = world_sim.game_mode;
  const std::string difficulty = world_sim.difficulty;
  const std::string map_template = world_sim.map_template;
  const std::string size = world_sim.map_size_preset;
  const int64_t players = static_cast<int64_t>(world_sim.players.size());
  ojson curated = ojson::object();
  int64_t seed = 0;
  if (world_sim.curated_map_id.empty()) {
    seed = restart_seed(Clock::current().unix_seconds(), QRandomGenerator::global()->generate());
  } else {
    // A curated map is replayed with its old seed, while a generated one gets a new seed above.
    seed = world_sim.world_seed;
    curated = CuratedMapService::get_map_by_id(world_sim.curated_map_id);
    // A map the service no longer has stops the restart here, before the running campaign is
    // touched.
    if (!curated.is_object() || curated.empty()) {
      _set_status(tr_key("UI_MAP_GENERATION_FAILED"));
      return false;
    }
  }
  if (!start_new_campaign(faction, seed, mode, difficulty, map_template, size, players, curated, hero_id)) {
    _set_status(tr_key("UI_MAP_GENERATION_FAILED"));
    return false;
  }
  // Reached only after a successful setup, so a failed restart reports no campaign start.
  record_campaign_start();
  CyberTheme::play_sfx(this, "skill_support");
  _set_status(format_text(QString::fromUtf8("%s #%d · %s"),
                          {restart_label(), seed, ui::tr_difficulty(difficulty)}));
  return true;
}

void WorldMapView::open_save_slots() {
  if (!dialogs) return;
  QPointer<WorldMapView> self(this);
  dialogs->open_save_slots(this, "SAVE", &world_sim, [self](bool ok, const QString&) {
    if (!self) return;
    // The card now reads as the save's; a route planned before is planned again by a tap.
    if (ok) self->_canvas.clear_route_preview();
    self->_set_status(tr_key(ok ? "UI_SAVE_OK" : "UI_SAVE_FAIL"));
  }, true);
}

void WorldMapView::open_load_slots() {
  // Checked before the dialog service, so the player hears of a missing save even when no dialog
  // can open.
  if (!SaveService::has_world_save()) {
    CyberTheme::play_sfx(this, "ui_error");
    _set_status(tr_key("UI_LOAD_FAIL"));
    return;
  }
  if (!dialogs) return;
  QPointer<WorldMapView> self(this);
  dialogs->open_save_slots(this, "LOAD", &world_sim, [self](bool ok, const QString&) {
    if (!self) return;
    if (!ok) {
      self->_set_status(tr_key("UI_LOAD_UNREADABLE"));
      return;
    }
    // The canvas is bound to the loaded world before the refresh and the signal, so whatever they
    // read from it is already the new campaign.
    if (self->map_canvas && self->_loader) self->map_canvas->bind_world(*self->_loader, self->world_sim);
    self->reset_event_snapshot();
    self->refresh_ui();
    // The root screen resumes the loaded campaign first; its messages must not cover the load's.
    emit self->world_loaded();
    // Checked again because a slot connected to world_loaded may have deleted this view.
    if (self) self->_set_status(tr_key("UI_LOAD_OK"));
  }, true);
}

QPushButton* WorldMapView::get_action_button(const QString& name) const {
  // Gives null without a HUD or a match. If two panels hold a button of the same name, the panel
  // listed first wins.
  if (!hud) return nullptr;
  // Direct children only, in the order the tutorial and the day rely on.
  const QWidget* rooms[] = {hud->laws_panel, hud->tactical_panel, hud->left_island, hud->right_island, hud->cmd_panel};
  for (const QWidget* room : rooms)
    if (auto* b = room->findChild<QPushButton*>(name, Qt::FindDirectChildrenOnly)) return b;
  return nullptr;
}

}  // namespace qdr
