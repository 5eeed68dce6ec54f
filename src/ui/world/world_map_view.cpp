#include "ui/world/world_map_view.h"

#include <algorithm>

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "data/data_loader.h"
#include "data/error_log.h"
#include "platform/backend/quendrel_api_service.h"
#include "platform/campaign_trace.h"
#include "platform/clock.h"
#include "platform/curated_map_service.h"
#include "platform/saves/save_service.h"
#include "platform/service_nodes.h"
#include "ui/menus/save_slots_modal.h"
#include "ui/kit/cyber_theme.h"
#include "ui/kit/confirm_overlay.h"
#include "ui/kit/ui_text.h"
#include "ui/world/world_hud_island.h"
#include "ui/world/world_map_canvas.h"

namespace qdr {

using ui::tr_fmt;
using ui::tr_key;

namespace {

constexpr const char* FACTION_ORDER[] = {"FRONTIER_SCALE", "OPEN_DIFFUSION", "SOVEREIGN_INFRA", "EMBODIED_WORLD",
                                         "SAFETY_GOVERNANCE"};

int64_t clock_seed() { return Clock::current().unix_ms() & 2147483647LL; }

}  // namespace

WorldMapView::WorldMapView(CampaignSession& session, QWidget* parent)
    : QWidget(parent), _session(session), world_sim(session.world()) {
  setObjectName("WorldMapView");
}

WorldMapView::WorldMapView(QWidget* parent)
    : QWidget(parent),
      _own_session(std::make_unique<CampaignSession>()),
      _session(*_own_session),
      world_sim(_session.world()) {
  setObjectName("WorldMapView");
}

void WorldMapView::init_world(const DataLoader& loader, const std::string& player_faction) {
  _loader = &loader;
  _last_launch.faction = player_faction;
  std::vector<std::string> factions{player_faction};
  for (const char* f : FACTION_ORDER)
    if (factions.size() < 5 && f != player_faction) factions.emplace_back(f);
  if (!world_sim.setup_world(loader, factions, true, false, true, clock_seed()))
    log_error("Initial campaign map failed validation");
  _build();
  if (map_canvas) map_canvas->bind_world(loader, world_sim);
  reset_event_snapshot();
  refresh_ui();
}

bool WorldMapView::start_new_campaign(const std::string& player_faction, int64_t seed, const std::string& game_mode,
                                      const std::string& difficulty, const std::string& map_template,
                                      const std::string& map_size, int64_t player_count, const ojson& curated_map,
                                      const std::string& player_hero_id) {
  if (!_loader) return false;
  int64_t max_players = 5;
  if (curated_map.is_object() && !curated_map.empty()) max_players = std::max<int64_t>(2, read_int(curated_map, "player_count", 5));
  int64_t count = std::clamp<int64_t>(player_count, 2, std::min<int64_t>(5, max_players));
  std::vector<std::string> factions{player_faction};
  for (const char* f : FACTION_ORDER)
    if (static_cast<int64_t>(factions.size()) < count && f != player_faction) factions.emplace_back(f);
  if (!world_sim.setup_world(*_loader, factions, true, false, true, seed & 2147483647LL, game_mode, difficulty,
                             map_template, map_size, curated_map, player_hero_id))
    return false;
  _last_launch = {player_faction, game_mode, difficulty, map_template, map_size, count, curated_map, player_hero_id};
  _trace_checkpoint_day = -1;
  if (map_canvas) map_canvas->bind_world(*_loader, world_sim);
  reset_event_snapshot();
  refresh_ui();
  return true;
}

void WorldMapView::record_campaign_start() {
  _trace_checkpoint_day = world_sim.game_day;
  SaveService::capture_campaign_diagnostics(world_sim, "start");
  if (auto* api = service_nodes::get<QuendrelApi>(QuendrelApi::NODE_NAME)) {
    ojson params = ojson::object();
    params["faction"] = world_sim.player_view(0).faction_id();
    params["mode"] = world_sim.game_mode;
    params["difficulty"] = world_sim.difficulty;
    params["template"] = world_sim.map_template;
    params["size"] = world_sim.map_size_preset;
    params["players"] = static_cast<int64_t>(world_sim.players.size());
    params["curated_map"] = world_sim.curated_map_id;
    params["pack_version"] = CuratedMapService::get_pack_version();
    api->report_event("campaign_start", params);
  }
  _queue_trace_checkpoint("start");
}

void WorldMapView::_queue_trace_checkpoint(const std::string& checkpoint) {
  auto* api = service_nodes::get<QuendrelApi>(QuendrelApi::NODE_NAME);
  if (api && api->campaign_trace) api->campaign_trace->queue_checkpoint(world_sim, checkpoint);
}

void WorldMapView::reset_campaign_trace_checkpoint() { _trace_checkpoint_day = world_sim.game_day; }

bool WorldMapView::can_manage_campaign() const {
  if (_advancing_day || world_sim.pending_day_settlement || world_sim.players.empty()) return false;
  return !(map_canvas && map_canvas->is_hero_walking());
}

QString WorldMapView::restart_label() const {
  return tr_key(world_sim.curated_map_id.empty() ? "UI_MAP_REGENERATE" : "UI_MAP_REPLAY");
}

void WorldMapView::request_restart() {
  ConfirmOptions spec;
  spec.title = restart_label();
  spec.confirm_text = tr_key("UI_NEW_MAP_BTN");
  spec.cancel_text = tr_key("UI_CANCEL");
  spec.danger = true;
  QPointer<WorldMapView> self(this);
  spec.on_confirm = [self] {
    if (!self) return;
    const LaunchParams p = self->_last_launch;
    const int64_t seed = clock_seed();
    if (!self->start_new_campaign(p.faction, seed, p.mode, p.difficulty, p.map_template, p.size, p.players, p.curated,
                                  p.hero_id)) {
      self->_set_status(tr_key("UI_MAP_GENERATION_FAILED"));
      return;
    }
    self->record_campaign_start();
    self->_set_status(tr_fmt("UI_SEED_FMT", {seed}));
  };
  CyberTheme::show_confirm(this, spec);
}

void WorldMapView::open_save_slots() {
  QPointer<WorldMapView> self(this);
  SaveSlotsModal::open_slots(this, "SAVE", &world_sim, [self](bool ok, const QString&) {
    if (self) self->_set_status(tr_key(ok ? "UI_SAVE_OK" : "UI_SAVE_FAIL"));
  });
}

void WorldMapView::open_load_slots() {
  if (!SaveService::has_world_save()) {
    CyberTheme::play_sfx(this, "ui_error");
    _set_status(tr_key("UI_LOAD_FAIL"));
    return;
  }
  QPointer<WorldMapView> self(this);
  SaveSlotsModal::open_slots(this, "LOAD", &world_sim, [self](bool ok, const QString&) {
    if (!self) return;
    if (!ok) {
      self->_set_status(tr_key("UI_LOAD_UNREADABLE"));
      return;
    }
    if (self->map_canvas && self->_loader) self->map_canvas->bind_world(*self->_loader, self->world_sim);
    self->reset_event_snapshot();
    self->refresh_ui();
    self->_set_status(tr_key("UI_LOAD_OK"));
    emit self->world_loaded();
  });
}

QPushButton* WorldMapView::get_action_button(const QString& name) const {
  if (!hud) return nullptr;
  // Direct children only, in the order the tutorial and the day rely on.
  const QWidget* rooms[] = {hud->laws_panel, hud->tactical_panel, hud->left_island, hud->right_island, hud->cmd_panel};
  for (const QWidget* room : rooms)
    if (auto* b = room->findChild<QPushButton*>(name, Qt::FindDirectChildrenOnly)) return b;
  return nullptr;
}

}  // namespace qdr
