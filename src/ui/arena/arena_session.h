#pragma once
// The arena side of the root screen and the draft mode's controller: the draft's confirmation kept as
// the match a replay starts again, the battle built from it, and what the online draft and battle rooms
// hold while their modes show (the online room client lands here).

#include <memory>
#include <string>

#include <QString>
#include <QStringList>

#include "data/json_util.h"
#include "ui/kit/mode_controller.h"

namespace qdr {

class ArenaDraftView;
class HexCombatSim;
class LobbySettingsView;
struct ScreenContext;

class ArenaSession : public ShellController {
 public:
  explicit ArenaSession(ScreenContext& ctx);
  // The draft and lobby views, once the root screen has built them (a battle may start before).
  void bind_views(ArenaDraftView* draft, LobbySettingsView* lobby);

  // The draft mode.
  void leave(ShellMode next) override;
  void enter(ShellMode previous) override;
  void retext() override;
  // Esc leaves the draft for home.
  bool key(QKeyEvent* event) override;

  // The draft's confirmation, kept with a seed from the clock; reports "arena_start".
  void keep_match(const std::string& fa, const ojson& ha, const std::string& fb, const ojson& hb, const ojson& sk);
  bool has_match() const { return last_match_params.is_object() && !last_match_params.empty(); }

  // A battle of the kept match, set up and not yet shown.
  struct MatchBattle {
    std::shared_ptr<HexCombatSim> battle;
    std::string faction_a;
    std::string ai_tier;
    ojson draft_meta;
  };
  MatchBattle build_battle() const;
  // A confirmation inside a room: the player's built hero and drafted army become the room pick.
  void _submit_online_draft(const ojson& hero, const ojson& army);

  // Leaving the battle mode closes the online battle room (kept saved while unfinished, so the lobby
  // can resume it); true when one was open.
  bool close_battle_room(bool battle_over);
  bool online_battle() const { return !_online_battle_room.isEmpty(); }

  // The kept match: {fa, ha, fb, hb, sk, seed}.
  ojson last_match_params = ojson::object();
  int _online_draft_generation = 0;
  int _online_draft_seq = -1;
  QString _online_battle_room;
  int _online_battle_seq = 2;
  QStringList _online_players;
  bool _online_battle_failed = false;
  int64_t _online_turn_deadline_ms = 0;
  int _online_turn_last_sec = -1;
  QString _online_finish_reason;
  // The last pick handed to the room, and how many were.
  ojson _online_pick = ojson::object();
  int _online_picks_submitted = 0;

 private:
  ScreenContext& _ctx;
  ArenaDraftView* _draft = nullptr;
  LobbySettingsView* _lobby = nullptr;
};

}  // namespace qdr
