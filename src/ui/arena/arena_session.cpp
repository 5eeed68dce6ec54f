#include "ui/arena/arena_session.h"

#include <QKeyEvent>

#include "platform/clock.h"
#include "sim/arena/arena_match_setup.h"
#include "sim/battle/hex_combat_sim.h"
#include "ui/arena/arena_draft_view.h"
#include "ui/arena/lobby_settings_view.h"
#include "ui/kit/cyber_theme.h"
#include "ui/kit/music.h"
#include "ui/kit/screen_context.h"
#include "ui/kit/screen_links.h"
#include "ui/kit/art_paths.h"

namespace qdr {

ArenaSession::ArenaSession(ScreenContext& ctx) : _ctx(ctx), _anchor(std::make_unique<QObject>()) {}

// The waits go first, so every suspended loop wakes and sees the session gone.
ArenaSession::~ArenaSession() { _anchor.reset(); }

void ArenaSession::bind_views(ArenaDraftView* draft, LobbySettingsView* lobby) {
  _draft = draft;
  _lobby = lobby;
}

void ArenaSession::leave(ShellMode next) {
  (void)next;
  if (!_draft || _draft->online_room_id.isEmpty()) return;
  // Replies of the room being left find a newer generation and are dropped.
  ++_online_draft_generation;
  _draft->configure_online_room("");
}

void ArenaSession::hide_view(ShellMode) {
  if (!_draft) return;
  _draft->hide();
  // A hidden draft lets go of its town picture.
  _draft->_refresh_town_preview();
}

void ArenaSession::show_view(ShellMode) {
  if (!_draft) return;
  _draft->show();
  _draft->_refresh_town_preview();
  _ctx.links->set_full_bleed(false);
}

void ArenaSession::enter(ShellMode previous) {
  // A draft opened from home keeps the home picture; from elsewhere it shows a town.
  const QString path =
      previous == ShellMode::HOME ? QString("assets/ui/home_bg.jpg") : art_paths::town_backdrop("FRONTIER_SCALE");
  _ctx.links->set_backdrop(path, QColor::fromRgbF(0.22f, 0.26f, 0.34f), false);
  if (_draft) _draft->refresh_texts();
  ui::play_bgm(_draft, "bgm_home");
}

void ArenaSession::retext() {
  if (_draft) _draft->refresh_texts();
}

bool ArenaSession::key(QKeyEvent* event) {
  if (event->key() != Qt::Key_Escape || focus_in_text_field()) return false;
  CyberTheme::play_sfx(_draft, "ui_click");
  if (_ctx.show_mode) _ctx.show_mode(ShellMode::HOME);
  return true;
}

void ArenaSession::keep_match(const std::string& fa, const ojson& ha, const std::string& fb, const ojson& hb,
                              const ojson& sk) {
  const int64_t seed = Clock::current().unix_seconds() & 0x7FFFFFFF;
  last_match_params = ojson{{"fa", fa}, {"ha", ha}, {"fb", fb}, {"hb", hb},
                            {"sk", sk.is_object() ? sk : ojson::object()}, {"seed", seed}};
  // Through the root's reporter, so the test spy hears it as the backend does.
  if (_ctx.report_event) _ctx.report_event("arena_start", ojson{{"fa", fa}, {"fb", fb}, {"hero", read_str(ha, "id")}});
}

ArenaSession::MatchBattle ArenaSession::build_battle() const {
  // The rules half lives with the draft rules: drafted armies, balanced ones where a side has none,
  // sudden death, tier and the seed's obstacles.
  const ArenaBattleSides sides = ArenaMatchSetup::sides_from_params(_ctx.data, last_match_params);
  MatchBattle out;
  out.faction_a = sides.fa;
  out.ai_tier = online_battle() ? std::string() : sides.ai_tier;
  out.draft_meta = sides.draft_meta;
  out.battle = std::make_shared<HexCombatSim>();
  ArenaMatchSetup::setup(*out.battle, _ctx.data, sides, online_battle());
  return out;
}

bool ArenaSession::close_battle_room(bool battle_over) {
  if (_online_battle_room.isEmpty()) return false;
  if (battle_over && _lobby) _lobby->forget_arena_room();
  _online_battle_room.clear();
  _online_turn_deadline_ms = 0;
  _online_turn_last_sec = -1;
  _online_finish_reason.clear();
  return true;
}

}  // namespace qdr
