#include "ui/arena/arena_session.h"

#include <QKeyEvent>

#include "platform/backend/quendrel_api_service.h"
#include "platform/clock.h"
#include "platform/service_nodes.h"
#include "sim/battle/hex_combat_sim.h"
#include "sim/campaign/world_turn_sim.h"
#include "ui/arena/arena_draft_view.h"
#include "ui/arena/lobby_settings_view.h"
#include "ui/kit/cyber_theme.h"
#include "ui/kit/music.h"
#include "ui/kit/screen_context.h"

namespace qdr {

ArenaSession::ArenaSession(ScreenContext& ctx) : _ctx(ctx) {}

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

void ArenaSession::enter(ShellMode previous) {
  (void)previous;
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
  if (auto* api = service_nodes::get<QuendrelApi>(QuendrelApi::NODE_NAME))
    api->report_event("arena_start", ojson{{"fa", fa}, {"fb", fb}, {"hero", read_str(ha, "id")}});
}

ArenaSession::MatchBattle ArenaSession::build_battle() const {
  const ojson& m = last_match_params;
  MatchBattle out;
  out.faction_a = read_str(m, "fa");
  const std::string fb = read_str(m, "fb");
  // Deep copies: the kept heroes never change, so a replay starts from the same records.
  ojson ha = m.contains("ha") && m["ha"].is_object() ? m["ha"] : ojson::object();
  ojson hb = m.contains("hb") && m["hb"].is_object() ? m["hb"] : ojson::object();
  const ojson sk = m.contains("sk") && m["sk"].is_object() ? m["sk"] : ojson::object();
  const int64_t seed = read_int(m, "seed", 1);
  const std::string skill = read_str(sk, "skill_id");
  if (!skill.empty()) {
    if (!ha.contains("skills") || !ha["skills"].is_object()) ha["skills"] = ojson::object();
    ha["skills"][skill] = read_int(sk, "next_level", 1);
  }
  // Each side fights with its faction's starting army until the arena draft builds the armies.
  WorldTurnSim armies;
  armies.data = &_ctx.data;
  const ojson army_a = armies._default_starter_army(out.faction_a);
  const ojson army_b = armies._default_starter_army(fb);

  out.ai_tier = read_str(sk, "ai_tier", "STANDARD");
  out.draft_meta =
      ojson{{"skill", skill}, {"relic", read_str(sk, "draft_relic")}, {"packs", read_str(sk, "draft_packs")}};
  out.battle = std::make_shared<HexCombatSim>();
  out.battle->set_match_options(8, out.ai_tier);
  out.battle->setup_battle(_ctx.data, seed, ha, army_a, hb, army_b, HexCombatSim::generate_field_obstacles(seed),
                           false, false, true);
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
