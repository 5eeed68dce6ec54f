// The world mode: the campaign's launch and loads, the resume order, the level-up chain, the world game
// menu, the adventure casts and the world's tutorial targets.

#include "ui/world/world_mode.h"

#include <algorithm>

#include <QLabel>
#include <QMenu>
#include <QStringList>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

#include "data/data_loader.h"
#include "platform/clock.h"
#include "platform/platform_info.h"
#include "platform/saves/save_service.h"
#include "sim/campaign/day_flow.h"
#include "sim/campaign/world_turn_sim.h"
#include "ui/kit/art_paths.h"
#include "ui/kit/asset_store.h"
#include "ui/kit/confirm_overlay.h"
#include "ui/kit/cyber_theme.h"
#include "ui/kit/dialog_service.h"
#include "ui/kit/frame_driver.h"
#include "ui/kit/music.h"
#include "ui/kit/screen_context.h"
#include "ui/kit/screen_links.h"
#include "ui/kit/ui_text.h"
#include "ui/world/world_map_canvas.h"
#include "ui/world/world_map_view.h"

namespace qdr {

using ui::tr_fmt;
using ui::tr_key;

namespace {

void set_font_px(QWidget* w, int px) {
  QFont f = w->font();
  f.setPixelSize(px);
  f.setBold(false);
  w->setFont(f);
}

}  // namespace

// Only keeps the context. The menu button is made by _build_map_menu and the signals are connected
// by _wire.
WorldMode::WorldMode(ScreenContext& ctx) : _ctx(ctx) {}

// Nothing to undo here; hide_view takes the widgets off the screen.
void WorldMode::leave(ShellMode) {}

void WorldMode::hide_view(ShellMode) {
  map_menu->hide();
  _links.world_view->hide();
}

void WorldMode::show_view(ShellMode) {
  map_menu->show();
  _links.world_view->show();
  _ctx.links->set_full_bleed(true);
}

// The view is refreshed before the tutorial and the level-up dialog are offered over it. The
// tutorial gets a callback instead of fixed rectangles, so its targets are measured when a step
// asks for them.
void WorldMode::enter(ShellMode) {
  WorldMapView* world_view = _links.world_view;
  _ctx.links->set_backdrop(QString(), QColor(Qt::white), false);

  world_view->refresh_ui();
  if (_ctx.dialogs) _ctx.dialogs->show_world_tutorial([this](int step) { return _tutorial_targets(step); });
  _maybe_open_level_up();
  ui::play_bgm(_links.host, "bgm_world");
}

void WorldMode::retext() {
  map_menu->setText(QString::fromUtf8("\xE2\x89\xA1 ") + tr_key("UI_GAME_MENU"));
  _links.world_view->refresh_ui();
}

// Must run before _wire, which connects this button. The button starts hidden until show_view, and
// its popup stays empty until a click fills it. Without a focus policy, clicking the button does
// not take keyboard focus from the map.
void WorldMode::_build_map_menu(QWidget* parent, bool mobile) {
  map_menu = new QPushButton(parent);
  map_menu->setObjectName("BtnMapMenu");
  map_menu->setFocusPolicy(Qt::NoFocus);
  set_font_px(map_menu, mobile ? 20 : 15);
  map_menu->setMinimumSize(mobile ? 98 : 76, mobile ? 48 : 34);
  CyberTheme::style_button(map_menu);
  map_menu_popup = new QMenu(map_menu);
  map_menu_popup->setObjectName("MapMenuPopup");
  CyberTheme::style_popup_menu(map_menu_popup);
  map_menu->hide();
}

void WorldMode::_wire() {
  WorldMapView* world_view = _links.world_view;
  // World game menu.
  connect(map_menu, &QPushButton::clicked, this, [this] {
    // Filled on every click, so the enabled states match the campaign at that moment.
    _populate_map_menu();
    map_menu_popup->popup(map_menu->mapToGlobal(QPoint(0, map_menu->height())));
  });

  // World map screen (the town's door is the town mode's).
  connect(world_view, &WorldMapView::open_skills_requested, this, &WorldMode::_open_world_skill_book);
  connect(world_view, &WorldMapView::ai_assault_requested, this, [this] { _links.ai_assault(); });
  connect(world_view, &WorldMapView::sanctum_defense_requested, this,
          [this](int attacker_pid) { _links.sanctum_challenge(attacker_pid); });
  connect(world_view, &WorldMapView::campaign_end_requested, this, [this] { _ctx.show_mode(ShellMode::HOME); });
  // A load made inside the world view ends in the same resume routine as a load from the home
  // screen.
  connect(world_view, &WorldMapView::world_loaded, this, &WorldMode::_resume_loaded_world_state);
  connect(world_view, &WorldMapView::open_hero_requested, this, [this] {
    if (_ctx.dialogs) _ctx.dialogs->open_hero(_ctx.data, _links.world_view->world_sim, 0);
  });
  connect(world_view, &WorldMapView::open_laws_requested, this, [this] {
    if (_ctx.dialogs) _ctx.dialogs->open_laws(_ctx.data, _links.world_view->world_sim);
  });
  connect(world_view, &WorldMapView::level_up_check_requested, this, &WorldMode::_maybe_open_level_up);

  // Hero dialogs.
  if (DialogService* dialogs = _ctx.dialogs) {
    dialogs->on_world_skill_chosen(this, [this](const QString& pid) { _on_strategic_skill_selected(pid); });
    dialogs->on_level_up_chosen(this, [this](const LevelUpChoice& choice) { _on_level_up_choice(choice); });
    // The world view is the context here, not this mode, because the callback touches nothing
    // else.
    dialogs->on_law_enacted(world_view, [world_view] { world_view->refresh_ui(); });
  }
}

// ---------------------------------------------------------------- launch and resume order

void WorldMode::_on_campaign_setup_launch(const ojson& config) {
  // Keys absent from the config fall back to the defaults given here.
  WorldMapView* world_view = _links.world_view;
  const std::string faction = read_str(config, "faction", "FRONTIER_SCALE");
  const std::string mode = read_str(config, "mode", "BLACK_BOX");
  const std::string difficulty = read_str(config, "difficulty", "NORMAL");
  // The mask keeps the low 31 bits, so the seed lies between 0 and 2147483647 whatever the config
  // or clock gives: 2147483648 becomes 0, and -1 becomes 2147483647.
  const int64_t seed = read_int(config, "seed", Clock::current().unix_ms()) & 2147483647LL;
  const std::string map_template = read_str(config, "template", "STANDARD_RING");
  const std::string size = read_str(config, "size", "STANDARD");
  const int64_t players = read_int(config, "players", 5);
  const ojson* curated = read_obj(config, "curated_map");
  const std::string hero_id = read_str(config, "hero_id");
  // On failure the player gets a message and the mode does not change, so the steps below run only
  // with a campaign in place.
  if (!world_view->start_new_campaign(faction, seed, mode, difficulty, map_template, size, players,
                                      curated ? *curated : ojson::object(), hero_id)) {
    _show_message_dialog(tr_key("UI_MAP_GENERATION_FAILED"));
    return;
  }
  CyberTheme::play_sfx(_links.host, "skill_support");
  // Has to follow a successful start, since it reads the factions from the new world's players.
  _warm_campaign_art();
  world_view->record_campaign_start();
  _ctx.show_mode(ShellMode::WORLD);
}

// open() returns at once instead of blocking, so the box cannot live on the stack;
// WA_DeleteOnClose frees it when the player closes it. Plain text keeps any markup in the message
// from being interpreted.
void WorldMode::_show_message_dialog(const QString& text) {
  auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Quendrel"), text, QMessageBox::Ok, _links.host);
  box->setObjectName("CampaignLaunchFailed");
  box->setTextFormat(Qt::PlainText);
  box->setAttribute(Qt::WA_DeleteOnClose, true);
  box->setWindowModality(Qt::WindowModal);
  box->open();
}

void WorldMode::_warm_campaign_art() {
  // Every faction in the campaign: its units' pictures and its battlefield, decoded off the UI
  // thread now, so the first battle and the first unit card decode nothing.
  const WorldTurnSim& world = _links.world_view->world_sim;
  QStringList paths;
  std::vector<std::string> seen;
  // Player ids run from 0 until the first invalid one. A faction shared by several players is
  // gathered once, so five players with three different factions add three sets of paths.
  for (int64_t pid = 0; world.valid_player(pid); ++pid) {
    const std::string fid = world.player_view(pid).faction_id();
    if (fid.empty() || std::find(seen.begin(), seen.end(), fid) != seen.end()) continue;
    seen.push_back(fid);
    for (const ojson& u : _ctx.data.get_faction_units(fid))
      paths << AssetStore::id_path("assets/units/%1.png", QString::fromStdString(read_str(u, "id")));
    for (const QString& art : art_paths::battlefield(fid, false)) paths << art;
  }
  AssetStore::instance().warm(paths);
}

// Picks up a loaded campaign where it stopped. At most one thing takes the screen: the result of a
// finished campaign, a waiting battle, or the alerts of the rivals' turns. When a battle is raised
// the alerts are not flushed here.
void WorldMode::_resume_loaded_world_state() {
  _warm_campaign_art();
  WorldMapView* world_view = _links.world_view;
  WorldTurnSim& world = world_view->world_sim;
  world_view->reset_campaign_trace_checkpoint();
  // A finished campaign shows its result and stops, so no battle is raised and no day settled in
  // it.
  if (world.campaign_result != "ONGOING") {
    world_view->show_loaded_campaign_result();
    return;
  }
  // A battle the rivals left waiting comes first; then a held day is closed, which may raise one more.
  if (_raise_pending_human_battle()) return;
  if (world.pending_day_settlement) {
    // Settling changes the world, so the view is refreshed and the checkpoint written before the
    // second look for a battle. That look may take a sanctum challenge out of the world, and the
    // save should precede it.
    world.complete_pending_day_settlement();
    world_view->refresh_ui();
    world_view->save_checkpoint();
    if (!_raise_pending_human_battle()) world_view->flush_ai_alerts();
    return;
  }
  world_view->flush_ai_alerts();
}

// Returns true when a battle has been scheduled, not when it has been fought. The start is
// deferred, so the caller finishes first and must not go on to show other things. The QPointer
// turns the deferred call into a no-op if this mode is destroyed in between.
bool WorldMode::_raise_pending_human_battle() {
  WorldTurnSim& world = _links.world_view->world_sim;
  QPointer<WorldMode> self(this);
  switch (day_flow::pending_human_battle(world)) {
    case day_flow::HumanBattle::ASSAULT:
      FrameDriver::defer(this, [self] {
        if (self) self->_links.ai_assault();
      });
      return true;
    case day_flow::HumanBattle::SANCTUM_CHALLENGE: {
      // Taken now and captured by value, so the deferred call does not depend on the world still
      // holding the challenge.
      const int pid = static_cast<int>(world.take_sanctum_challenge());
      FrameDriver::defer(this, [self, pid] {
        if (self) self->_links.sanctum_challenge(pid);
      });
      return true;
    }
    case day_flow::HumanBattle::NONE:
      break;
  }
  return false;
}

// Opens a dialog for one level at a time, and only with a display, a dialog service and a pending
// level that has choices. _on_level_up_choice calls back here after applying a choice, so two
// pending levels give two dialogs in turn, and the chain ends when none is pending.
void WorldMode::_maybe_open_level_up() {
  if (!PlatformInfo::current().has_display()) return;
  if (!_ctx.dialogs || !_links.world_view) return;
  const WorldTurnSim& world = _links.world_view->world_sim;
  PlayerView p = world.player_view(0);
  if (!p.exists() || p.pending_level_ups() <= 0) return;
  std::vector<LevelUpChoice> choices = world.get_level_up_choices(0);
  if (choices.empty()) return;
  _ctx.dialogs->open_level_up(_ctx.data, p.hero_level(), choices);
}

void WorldMode::_on_level_up_choice(const LevelUpChoice& choice) {
  // Applied before the next check; otherwise the same pending level would be offered again.
  _links.world_view->world_sim.apply_level_up_choice(0, choice);
  _links.world_view->refresh_ui();
  _maybe_open_level_up();
}

// Returns the screen areas a tutorial step points at. Steps 0 and 1 ask the canvas, and step 1
// adds the travel button unless it is hidden; any other step uses the town and end-day buttons.
// Missing widgets are left out, so the list can be empty.
QList<QRect> WorldMode::_tutorial_targets(int step) const {
  WorldMapView* world_view = _links.world_view;
  QList<QRect> out;
  // Widget positions are relative to their parents, so the corner is mapped to global coordinates
  // and combined with the widget's size.
  auto global_rect = [](const QWidget* w) { return QRect(w->mapToGlobal(QPoint(0, 0)), w->size()); };
  if (step == 0 || step == 1) {
    if (world_view->map_canvas) out = world_view->map_canvas->tutorial_targets(step);
    if (step == 1 && world_view->travel_button && !world_view->travel_button->isHidden())
      out.push_back(global_rect(world_view->travel_button));
    return out;
  }
  for (const char* name : {"BtnTown", "BtnEndDay"})
    if (QPushButton* b = world_view->get_action_button(name)) out.push_back(global_rect(b));
  return out;
}

// ---------------------------------------------------------------- loads from the home screen

void WorldMode::_load_slot(const QString& slot_id) {
  CyberTheme::play_sfx(_links.host, "ui_click");
  // An empty slot id counts as a failed load without calling the save service.
  const bool ok = !slot_id.isEmpty() && SaveService::load_world(_links.world_view->world_sim, slot_id.toStdString());
  _after_home_load(ok);
}

void WorldMode::_open_load_slots() {
  if (!_ctx.dialogs) return;
  // The dialog's callback can arrive after this mode is gone, so it holds a guarded pointer
  // instead of a bare this.
  QPointer<WorldMode> self(this);
  _ctx.dialogs->open_save_slots(
      _links.host, "LOAD", &_links.world_view->world_sim,
      [self](bool ok, const QString&) {
        if (self) self->_after_home_load(ok);
      },
      false);
}

// Common end of both home-screen loads. A failure shows a notice with a single button and leaves
// the mode as it is.
void WorldMode::_after_home_load(bool ok) {
  WorldMapView* world_view = _links.world_view;
  if (!ok) {
    ConfirmOptions spec;
    spec.show_cancel = false;
    spec.title = tr_key("UI_LOAD_UNREADABLE");
    spec.confirm_text = tr_key("UI_CLOSE");
    CyberTheme::show_confirm(_links.host, spec);
    return;
  }
  // The canvas is bound to the loaded world before anything is refreshed or shown. Resuming comes
  // last, so a waiting battle or a campaign result appears after the switch to the world screen.
  world_view->map_canvas->bind_world(_ctx.data, world_view->world_sim);
  world_view->reset_event_snapshot();
  world_view->refresh_ui();
  _ctx.show_mode(ShellMode::WORLD);
  _resume_loaded_world_state();
}

// ---------------------------------------------------------------- world game menu

void WorldMode::_populate_map_menu() {
  CyberTheme::play_sfx(_links.host, "ui_click");
  // clear() deletes the actions the menu owns, and their connections go with them, so repeated
  // openings do not pile up entries.
  map_menu_popup->clear();
  const bool manage = _links.world_view->can_manage_campaign();
  auto add = [this](const QString& text, MapCommand id, bool enabled) {
    QAction* a = map_menu_popup->addAction(text);
    a->setData(static_cast<int>(id));
    a->setEnabled(enabled);
    connect(a, &QAction::triggered, this, [this, id] { _on_map_command(static_cast<int>(id)); });
  };
  add(tr_key("UI_SAVE"), MapCommand::SAVE, manage);
  // Loading needs both a campaign that may be managed now and an existing save. Settings, below,
  // stays enabled in all cases.
  add(tr_key("UI_LOAD"), MapCommand::LOAD, manage && SaveService::has_world_save());
  map_menu_popup->addSeparator();
  add(tr_key("UI_GAME_SETTINGS"), MapCommand::SETTINGS, true);
  map_menu_popup->addSeparator();
  add(_links.world_view->restart_label(), MapCommand::RESTART, manage);
  add(tr_key("UI_MAP_RETURN_HOME"), MapCommand::HOME, manage);
}

void WorldMode::_on_map_command(int id) {
  WorldMapView* world_view = _links.world_view;
  CyberTheme::play_sfx(_links.host, "ui_click");
  // Asked again because the campaign's state may have changed since the menu was filled. Settings
  // is exempt, as it is in the menu.
  if (id != static_cast<int>(MapCommand::SETTINGS) && !world_view->can_manage_campaign()) return;
  switch (static_cast<MapCommand>(id)) {
    case MapCommand::SAVE:
      world_view->open_save_slots();
      break;
    case MapCommand::LOAD:
      world_view->open_load_slots();
      break;
    case MapCommand::SETTINGS:
      if (_ctx.dialogs) _ctx.dialogs->open_settings("GENERAL");
      break;
    case MapCommand::RESTART:
      world_view->request_restart();
      break;
    case MapCommand::HOME:
      // Going home depends on the save: if the checkpoint fails, the player stays in the world and
      // is told, so unsaved progress is not left behind.
      if (world_view->save_checkpoint()) {
        _ctx.show_mode(ShellMode::HOME);
      } else {
        ConfirmOptions spec;
        spec.show_cancel = false;
        spec.title = tr_key("UI_SAVE_FAIL");
        spec.confirm_text = tr_key("UI_CLOSE");
        CyberTheme::show_confirm(_links.host, spec);
      }
      break;
  }
}

// ---------------------------------------------------------------- adventure casts

int64_t WorldMode::_strategic_cast_home_hub() const {
  // The town a cast is reckoned from is the first one player 0 owns, or -1 with no town or no
  // view.
  if (!_links.world_view) return -1;
  std::vector<int64_t> towns = _links.world_view->world_sim.player_view(0).town_ids();
  return towns.empty() ? -1 : towns.front();
}

// Asks for a quote without casting. Empty text means nothing blocks the protocol; a reason not
// listed here gets the general text. It passes the same home town as the real cast, so both judge
// the same case.
QString WorldMode::_strategic_cast_block_text(const QString& pid) const {
  auto& world = _links.world_view->world_sim;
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

void WorldMode::_on_strategic_skill_selected(const QString& pid) {
  WorldMapView* world_view = _links.world_view;
  auto& world = world_view->world_sim;
  if (world.players.empty()) return;
  const bool ok = world.cast_adventure_protocol(0, pid.toStdString(), _strategic_cast_home_hub());
  CyberTheme::play_sfx(_links.host, ok ? "skill_support" : "ui_error");
  QString message;
  if (ok) {
    const ojson* def = _ctx.data.protocols.find(pid.toStdString());
    message = tr_fmt("UI_SKILL_CAST_OK",
                     {ui::tr_entity(pid, def ? QString::fromStdString(read_str(*def, "name_zh")) : pid)});
  } else {
    message = _strategic_cast_block_text(pid);
    // The quote is taken after the failed cast and may name no reason, so a general text fills in
    // to avoid an empty message.
    if (message.isEmpty()) message = tr_key("UI_SKILL_UNAVAILABLE");
  }
  world_view->refresh_ui();
  if (ok) world_view->map_canvas->center_on_hero();
  // The town is offered the message first, if its callback is set. The status label is used only
  // when the town does not accept it, so the message appears in one place.
  const bool in_town = _links.town_skill_result && _links.town_skill_result(message, ok);
  if (!in_town && world_view->status_label) world_view->status_label->setText(message);
}

void WorldMode::_open_world_skill_book() {
  auto& world = _links.world_view->world_sim;
  if (!_ctx.dialogs || world.players.empty()) return;
  PlayerView p = world.player_view(0);
  if (!p.exists()) return;
  // The exists() check above has to come before the record is read and dereferenced below.
  const ojson* rec = p.record();
  // The hero sheet's figures: tokens of the battle pool, spell power with levels and relics.
  const HeroStatLine stats = world.hero_stat_line(0);
  // Floors for odd stat lines: -3 tokens become 0, and a spell power of 0 becomes 1.
  const int64_t tokens = std::max<int64_t>(0, stats.max_tokens);
  const int64_t sp = std::max<int64_t>(1, stats.sp);
  const ojson* skills = read_obj(*rec, "hero_skills");
  const ojson* subs = read_arr(*rec, "hero_sub_skills");
  // A hero without skill records gets an empty object and array. The last argument lets the book
  // ask, for a given protocol, why it cannot be cast.
  _ctx.dialogs->open_world_skill_book(_ctx.data, tokens, tokens, sp, skills ? *skills : ojson::object(),
                                      subs ? *subs : ojson::array(),
                                      [this](const QString& pid) { return _strategic_cast_block_text(pid); });
}

}  // namespace qdr
