// The root screen's answers to the screens' cross-room questions.

#include "ui/shell/shell_links.h"

#include <utility>

#include "sim/battle/hex_combat_sim.h"
#include "ui/arena/arena_session.h"
#include "ui/arena/lobby_settings_view.h"
#include "ui/kit/campaign_session.h"
#include "ui/shell/encounter_road.h"
#include "ui/shell/main_app.h"
#include "ui/world/world_map_view.h"

namespace qdr {

// Answers by reading and calling the arena session, encounter road, lobby and world view through
// the MainApp reference, and keeps no state of its own. The arena and the road are used without a
// null check, so both must exist before a call that needs them, while the lobby and world views
// may be null. Settling a campaign battle takes several calls: claim_settlement() grants it once,
// settle_campaign() carries it out and leaves the result on the road, and campaign_titled() adds
// the title.
QString ShellLinks::online_battle_room() const { return app.arena->_online_battle_room; }
int64_t ShellLinks::online_turn_deadline_ms() const { return app.arena->_online_turn_deadline_ms; }
QString ShellLinks::online_finish_reason() const { return app.arena->_online_finish_reason; }
bool ShellLinks::close_online_battle_room(bool finished) { return app.arena->close_battle_room(finished); }

void ShellLinks::forget_arena_room() {
  if (!app.lobby_view) return;
  app.lobby_view->forget_arena_room();
  app.lobby_view->invalidate_leaderboard();
}

bool ShellLinks::has_kept_match() const { return app.arena->has_match(); }

ArenaMatch ShellLinks::build_arena_battle() {
  ArenaSession::MatchBattle match = app.arena->build_battle();
  // online_battle() is asked only after build_battle() has returned, so the flag matches the
  // session as the build left it.
  return ArenaMatch{std::move(match.battle), std::move(match.faction_a), std::move(match.ai_tier),
                    std::move(match.draft_meta), app.arena->online_battle()};
}

void ShellLinks::retry_manual_battle() { app._retry_manual_battle(); }

bool ShellLinks::world_battle() const { return app.road->is_world_battle; }
bool ShellLinks::watch_done(int winner_side) { return app.road->_quick_combat_watch_done(winner_side); }

bool ShellLinks::claim_settlement() {
  // The first call for a battle returns true and marks it; a second call for the same battle
  // returns false, so it is not settled twice. With no battle and none marked, both sides are
  // null, compare equal and give false.
  if (app.road->_settled_battle.lock() == app.sim) return false;
  app.road->_settled_battle = app.sim;
  return true;
}

ojson ShellLinks::settle_campaign(int winner_side, bool won, bool surrender, int surrender_to, QStringList& body,
                                  QString& primary) {
  const ojson summary = app.road->_settle_campaign_battle(winner_side, won, surrender, surrender_to, body, primary);
  // body and primary are passed by reference, so they are copied to the road only after the call
  // has had its chance to write them.
  app.road->last_campaign_summary = summary;
  app.road->last_campaign_body = body;
  app.road->last_campaign_primary = primary;
  return summary;
}

void ShellLinks::campaign_titled(const QString& title) { app.road->last_campaign_title = title; }
void ShellLinks::drop_watch_start() { app.road->_watch_manual_start = nullptr; }
QString ShellLinks::withdrawal_funds_hint(const WithdrawalQuote& quote) const {
  return app.road->_withdrawal_funds_hint(quote);
}
void ShellLinks::confirm_campaign_retreat() { app.road->_confirm_campaign_retreat(); }
void ShellLinks::resume_world() { app._resume_loaded_world_state(); }
// Hands the key over and empties it in one step, so a second call returns an empty string until a
// new key is stored.
QString ShellLinks::take_chest_key() { return std::exchange(app.road->_pending_post_battle_chest_key, QString()); }

void ShellLinks::open_world_chest(const QString& key) {
  if (!app.world_view) return;
  // A key that is no longer among the world's map objects opens nothing.
  if (app.campaign->world().map_objects.contains(key.toStdString())) app.world_view->_show_chest_dialog(key);
}

void ShellLinks::set_backdrop(const QString& path, const QColor& tint, bool scrim) {
  app._set_home_background(path, tint, scrim);
}

void ShellLinks::set_full_bleed(bool full_bleed) { app._apply_safe_area(full_bleed); }

}  // namespace qdr
