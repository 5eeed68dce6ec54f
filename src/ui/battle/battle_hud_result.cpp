// The battle HUD: a finished battle — the "battle_finish" event, the arena settlements, and the
// result overlay with its matchup, casualties and rewards.

#include <QDateTime>
#include <QKeyEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "platform/backend/quendrel_api_service.h"
#include "platform/clock.h"
#include "platform/platform_info.h"
#include "platform/saves/save_service.h"
#include "platform/service_nodes.h"
#include "sim/battle/hex_combat_sim.h"
#include "sim/campaign/world_turn_sim.h"
#include "ui/battle/hex_battle_view.h"
#include "ui/kit/art_paths.h"
#include "ui/kit/art_texture.h"
#include "ui/kit/dialog_service.h"
#include "ui/kit/screen_context.h"
#include "data/data_loader.h"
#include "ui/kit/asset_store.h"
#include "ui/kit/cyber_theme.h"
#include "ui/kit/frame_driver.h"
#include "ui/battle/battle_column_widgets.h"
#include "ui/battle/battle_top_bar.h"
#include "ui/battle/battle_result_panel.h"
#include "ui/kit/box_label.h"
#include "ui/battle/battle_hud.h"
#include "ui/kit/ui_text.h"
#include "ui/kit/campaign_session.h"
#include "ui/kit/screen_links.h"
#include "ui/kit/box_panel.h"
#include "ui/kit/picture_box.h"

namespace qdr {

using ui::tr_fmt;
using ui::tr_key;

namespace {

// Takes text as UTF-8 bytes, because the badge prefixes below are written as byte escapes; a
// three-byte escape becomes one character.
QString u8(const char* s) { return QString::fromUtf8(s); }

QuendrelApi* api_node() { return service_nodes::get<QuendrelApi>(QuendrelApi::NODE_NAME); }



}  // namespace

// ---------------------------------------------------------------- telemetry

ojson BattleHud::_battle_telemetry(int winner_side, bool won, const QString& reason) const {
  // The null value returned here is the signal _emit_battle_telemetry tests to send nothing, so a
  // battle with fewer than two heroes finishes without a "battle_finish" event.
  if (!sim || _ctx.battle->heroes.size() < 2) return ojson();
  // Without a view the player counts as side 0, and the clamp keeps an odd value such as -1 inside
  // the two sides.
  const int p0 = std::clamp(battle_view ? battle_view->player_side : 0, 0, 1);
  const bool campaign = _ctx.links->world_battle();
  const WorldTurnSim* world = campaign ? &_ctx.campaign.world() : nullptr;
  // The campaign is tested first, so the online room decides the tag only outside a campaign
  // battle.
  const char* fallback = campaign ? "WORLD_FIELD" : !_ctx.links->online_battle_room().isEmpty() ? "ARENA_ONLINE" : "ARENA_OFFLINE";
  return record.finish_params(*_ctx.battle, p0, world, fallback, winner_side, won, reason);
}

void BattleHud::_emit_battle_telemetry(int winner_side, bool won, const QString& reason) {
  const ojson t = _battle_telemetry(winner_side, won, reason);
  if (t.is_null()) return;
  _ctx.report_event("battle_finish", t);
}

// ---------------------------------------------------------------- settlement

void BattleHud::_on_battle_finished(int winner_side, bool surrender, int surrender_to) {
  // A watched quick-combat copy ends in its own prompt.
  if (_ctx.links->watch_done(winner_side)) return;
  // By now the watched copy has had its chance to end elsewhere; everything below uses the battle
  // without testing it again.
  if (!_ctx.battle) return;
  // A campaign battle is settled once, however many roads report its end.
  if (_ctx.links->world_battle()) {
    // A refused claim returns before the event, the sound and the rewards, so a second report of
    // the same campaign battle changes nothing here.
    if (!_ctx.links->claim_settlement()) return;
  }
  // This value indexes the heroes and is compared with the winner, so it has to be 0 or 1.
  const int ps = std::clamp(battle_view->player_side, 0, 1);
  // Neither card stays marked active once the battle is over.
  BattleTopBar::style_card(btn_hero_atk_card(), _top->card_side(0) == ps, false);
  BattleTopBar::style_card(btn_hero_def_card(), _top->card_side(1) == ps, false);
  const bool won = winner_side == ps;
  // Any winner other than 0 or 1, such as -1, is a draw. The player's side is 0 or 1, so `won` is
  // then false: a draw plays the loss sound and, in the arena, earns the lower experience (50
  // online, 30 offline).
  const bool draw = winner_side != 0 && winner_side != 1;
  const bool online = !_ctx.links->online_battle_room().isEmpty();
  _emit_battle_telemetry(winner_side, won, online ? _ctx.links->online_finish_reason() : QString());
  CyberTheme::play_sfx(_host, won ? "win" : "loss");
  QStringList body;
  body << tr_fmt("UI_RESULT_ROUNDS", {_ctx.battle->round_num});
  // Carries the rewards to fill_visuals: a campaign settlement replaces the whole object, an arena
  // battle only adds "xp_gained".
  ojson summary = ojson::object();

  // Arena battles give account experience, synced when signed in.
  auto award_xp = [&summary, won](int64_t xp) {
    // The save is updated first, signed in or not, and the record it returns is what the sync
    // sends. The achievement id goes along only with a win.
    const ojson meta = SaveService::add_meta_xp(xp, won ? "ACH_FIRST_WIN" : "");
    summary["xp_gained"] = xp;
    QuendrelApi* api = api_node();
    // The service node may be absent, and a user id of 0 or less counts as signed out; both skip
    // the sync.
    if (api && api->user_id > 0) {
      auto task = api->sync_meta_progress(meta);
      (void)task;
    }
  };

  if (_ctx.links->world_battle()) {
    QString primary;
    // `body` already holds the rounds line; `primary` starts empty and comes back as the text of
    // the overlay's main button.
    summary = _ctx.links->settle_campaign(winner_side, won, surrender, surrender_to, body, primary);
    _result->primary_button()->setText(primary);
    _result->secondary_button()->hide();
  } else if (online) {
    award_xp(won ? 150 : 50);
    // The room name and the finish reason are read from the links here and in the timeout line,
    // before forget_arena_room gives the room up.
    _ctx.report_event("arena_online_finish", ojson{{"room", _ctx.links->online_battle_room().toStdString()},
                                               {"winner", winner_side},
                                               {"rounds", _ctx.battle->round_num},
                                               {"reason", _ctx.links->online_finish_reason().toStdString()}});
    if (_ctx.links->online_finish_reason() == "TIMEOUT") body << tr_key(won ? "UI_ONLINE_TIMEOUT_WIN" : "UI_ONLINE_TIMEOUT_LOSS");
    _ctx.links->forget_arena_room();
    _result->primary_button()->setText(tr_key("UI_ONLINE_RETURN_LOBBY"));
    _result->secondary_button()->hide();
  } else {
    award_xp(won ? 100 : 30);
    const std::string tier = record.ai_tier.empty() ? std::string("STANDARD") : record.ai_tier;
    // The faction is passed empty when the player's side has no hero: with side 1 and a single
    // hero, 1 > 1 fails and heroes[1] is never read.
    const ojson rec =
        SaveService::record_arena_offline_result(won, _ctx.battle->heroes.size() > static_cast<size_t>(ps) ? _ctx.battle->heroes[static_cast<size_t>(ps)].faction_id : std::string(), tier);
    const int64_t wins = read_int(rec, "wins", 0), played = read_int(rec, "played", 0), streak = read_int(rec, "streak", 0);
    // A streak is mentioned from 2 up: 5 wins in 8 battles with a streak of 1 uses the text
    // without it. The wins are also passed separately as the count for the wording.
    body << (streak >= 2 ? ui::tr_count_fmt("UI_ARENA_RECORD_FMT", wins, {wins, played, streak})
                         : ui::tr_count_fmt("UI_ARENA_RECORD_NOSTREAK_FMT", wins, {wins, played}));
    _ctx.report_event("arena_finish", ojson{{"winner", winner_side}, {"rounds", _ctx.battle->round_num}});
    _result->primary_button()->setText(tr_key("UI_BACK_TO_DRAFT"));
    _result->secondary_button()->setText(tr_key("UI_RETRY_BATTLE_BTN"));
    // The panel is reused between battles, and a campaign or online result leaves this button
    // hidden, so it must be shown again.
    _result->secondary_button()->show();
  }

  // Filling and showing.
  _result->set_outcome(won, draw, width());
  _result->set_badge(_format_battle_result_mode_badge());
  _result->set_body(body);
  if (_ctx.battle->heroes.size() >= 2) {
    std::array<BattleResultPanel::Side, 2> sides;
    for (size_t side = 0; side < 2; ++side) {
      const BattleHeroState& hero = _ctx.battle->heroes[side];
      // Sides stay in battle order, not player first; `ps` tells the panel which one is the
      // player's.
      sides[side] = {_battle_side_name(hero), _top->side_portrait(hero), hero.faction_id};
    }
    _result->fill_matchup(_ctx.data, sides, winner_side, ps);
  }
  // Has to follow the settlement above, which fills `summary`.
  _result->fill_visuals(_ctx.data, *_ctx.battle, summary, ps, _ctx.links->world_battle());
  if (_ctx.dialogs) _ctx.dialogs->close_tutorial();
  // The faint town behind a campaign siege.
  QImage town;
  if (_ctx.links->world_battle() && _ctx.battle->siege_mode && _ctx.battle->heroes.size() > 1) {
    const QString path = art_paths::town_backdrop(QString::fromStdString(_ctx.battle->heroes[1].faction_id));
    if (!path.isEmpty()) town = ArtTexture::load_image(path);
  }
  // _close_result_overlay and _retry_from_result show the bottom bar again; neither reopens the
  // inspector line.
  bot_bar_ref->hide();
  battle_inspector_panel->hide();
  _result->show_over(town);
  // Read back from the overlay, so the status line and the campaign use the same words as the
  // result. In round 7 the status line ends in "(R7)" and two spaces.
  const QString title = _result->title_label()->text();
  hud_status_label()->setText(QStringLiteral("%1 (R%2)  ").arg(title).arg(_ctx.battle->round_num));
  if (_ctx.links->world_battle()) _ctx.links->campaign_titled(title);
}

BattleResultPanel::Badge BattleHud::_format_battle_result_mode_badge() const {
  BattleResultPanel::Badge b;
  if (_ctx.links->world_battle()) {
    QString text;
    if (record.mode_tag == "WORLD_SANCTUM") {
      text = u8("\xE2\x9C\xA6 ") + tr_key("UI_RES_MODE_WORLD_SANCTUM");
      b.accent = QColor("#C084FC");
      b.bg = CyberTheme::rgba(0.14, 0.07, 0.24, 0.92);
      b.fg = QColor("#F3E8FF");
    } else {
      // Any campaign tag other than the sanctum and the siege, an empty one included, is labelled
      // as a field battle.
      text = u8("\xE2\x97\x88 ") + tr_key(record.mode_tag == "WORLD_SIEGE" ? "UI_RES_MODE_WORLD_SIEGE" : "UI_RES_MODE_WORLD_FIELD");
      b.accent = QColor("#38BDF8");
      b.bg = CyberTheme::rgba(0.05, 0.13, 0.24, 0.92);
      b.fg = QColor("#E0F2FE");
    }
    if (!_ctx.campaign.world().difficulty.empty()) {
      const QString key = QString::fromStdString("DIFF_" + _ctx.campaign.world().difficulty);
      const QString name = tr_key(key);
      // tr_key giving the key back means there is no text for it: difficulty "HARD" looks up
      // "DIFF_HARD", and if that same string returns, the badge leaves the difficulty out.
      if (name != key) text += u8(" \xC2\xB7 ") + name;
    }
    b.text = text;
    return b;
  }
  if (!_ctx.links->online_battle_room().isEmpty()) {
    b.text = u8("\xE2\x9C\xA6 ") + tr_key("UI_RES_MODE_ARENA_ONLINE");
    b.accent = QColor("#F59E0B");
    b.bg = CyberTheme::rgba(0.24, 0.15, 0.04, 0.94);
    b.fg = QColor("#FEF08A");
    return b;
  }
  const QString tier = record.ai_tier.empty() ? QStringLiteral("STANDARD") : QString::fromStdString(record.ai_tier);
  // The tier name is itself a translated text put into the format: "MASTER" looks up
  // "UI_ARENA_AI_MASTER".
  b.text = u8("\xE2\x97\x88 ") + tr_fmt("UI_RES_MODE_ARENA_OFFLINE_FMT", {tr_key("UI_ARENA_AI_" + tier)});
  if (tier == "CASUAL") {
    b.accent = QColor("#34D399");
    b.bg = CyberTheme::rgba(0.05, 0.2, 0.15, 0.92);
    b.fg = QColor("#A7F3D0");
  } else if (tier == "MASTER") {
    b.accent = QColor("#F59E0B");
    b.bg = CyberTheme::rgba(0.24, 0.15, 0.04, 0.92);
    b.fg = QColor("#FEF08A");
  } else {
    // "STANDARD" and any tier not named above share these colours.
    b.accent = QColor("#38BDF8");
    b.bg = CyberTheme::rgba(0.05, 0.14, 0.25, 0.92);
    b.fg = QColor("#E0F2FE");
  }
  return b;
}






void BattleHud::_close_result_overlay() {
  CyberTheme::play_sfx(_host, "ui_click");
  _result->modal()->hide();
  bot_bar_ref->show();
  // The room test comes before the switch, which clears the room.
  const bool online = !_ctx.links->online_battle_room().isEmpty();
  const bool campaign = _ctx.links->world_battle();
  _show_mode(online ? ShellMode::LOBBY : campaign ? ShellMode::WORLD : ShellMode::DRAFT);
  // The same choice that picked the WORLD mode above: an online room wins over a campaign, so the
  // world resumes only when its screen was chosen.
  if (!online && campaign) {
    _ctx.links->resume_world();
    if (const QString key = _ctx.links->take_chest_key(); !key.isEmpty()) {
      // The deferred call runs after this method has returned, so it holds its own copy of the
      // key, and the QPointer turns null if the HUD is destroyed first.
      QPointer<BattleHud> self(this);
      FrameDriver::defer(this, [self, key] {
        if (self) self->_ctx.links->open_world_chest(key);
      });
    }
  }
}

bool BattleHud::_on_result_key(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) _close_result_overlay();
  else _result->key(event);
  // Consumed even when the panel has no use for the key, so no key press goes on to the battle's
  // hotkeys while the overlay shows.
  return true;
}

void BattleHud::_release_result_overlay() {
  // The mode can change before the overlay has been built.
  if (_result) _result->release();
}

void BattleHud::_retry_from_result() {
  CyberTheme::play_sfx(_host, "ui_click");
  _result->modal()->hide();
  // The finished battle hid this bar, and the retried one needs it back before the links take
  // over.
  bot_bar_ref->show();
  _ctx.links->retry_manual_battle();
}


void BattleHud::_warm_result_and_card() {
  if (!sim) return;
  QStringList paths;
  // The outcome is not known while the battle starts, so all three emblems are warmed.
  for (const char* emblem : {"win", "loss", "draw"}) paths << AssetStore::id_path("assets/ui/results/%1.png", emblem);
  for (const BattleStack& s : _ctx.battle->stacks)
    paths << AssetStore::id_path("assets/units/%1.png", QString::fromStdString(s.unit_id));
  // The same siege condition and path as in _on_battle_finished; if they differ, the town picture
  // is decoded when the overlay opens.
  if (_ctx.links && _ctx.links->world_battle() && _ctx.battle->siege_mode && _ctx.battle->heroes.size() > 1)
    paths << art_paths::town_backdrop(QString::fromStdString(_ctx.battle->heroes[1].faction_id));
  AssetStore::instance().warm(paths);
}

}  // namespace qdr
