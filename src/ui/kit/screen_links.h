#pragma once
// The questions one screen asks of another, answered by the root screen with the objects it owns: the
// arena's online room (its name, turn clock and finish reason, closing it, the room the lobby forgets),
// the arena's kept match put on the board, and the encounter road's side of a battle (whether it is the
// campaign's, its settlement, the withdrawal, the way back to the world); and the picture behind each
// mode, which the mode sets as it enters. A screen asks here instead of including another screen's room.

#include <cstdint>
#include <memory>
#include <string>

#include <QColor>
#include <QString>
#include <QStringList>

#include "data/json_util.h"

namespace qdr {

class HexCombatSim;
struct WithdrawalQuote;

// The arena's kept match built as a battle, for the battle start.
struct ArenaMatch {
  std::shared_ptr<HexCombatSim> battle;
  std::string faction_a;
  std::string ai_tier;
  ojson draft_meta;
  bool online = false;
};

class ScreenLinks {
 public:
  virtual ~ScreenLinks() = default;

  // ---- The arena ----
  // The online battle room; empty in an offline battle.
  virtual QString online_battle_room() const = 0;
  // When the side to act runs out of time (0 unknown), in ms since the epoch.
  virtual int64_t online_turn_deadline_ms() const = 0;
  // Why the room's battle ended ("TIMEOUT" when the server ended it); empty otherwise.
  virtual QString online_finish_reason() const = 0;
  // Leaving the battle: the room goes (kept saved while `finished` is false); false without a room.
  virtual bool close_online_battle_room(bool finished) = 0;
  // A finished online battle: the lobby forgets its room and its leaderboard.
  virtual void forget_arena_room() = 0;
  // The arena has a kept match to replay.
  virtual bool has_kept_match() const = 0;
  virtual ArenaMatch build_arena_battle() = 0;
  virtual void retry_manual_battle() = 0;

  // ---- The campaign's battles (the encounter road) ----
  // The battle on the board is the campaign's.
  virtual bool world_battle() const = 0;
  // A watched quick-combat preview ended; true when it took the end.
  virtual bool watch_done(int winner_side) = 0;
  // True once per battle: the caller settles it.
  virtual bool claim_settlement() = 0;
  virtual ojson settle_campaign(int winner_side, bool won, bool surrender, int surrender_to, QStringList& body,
                                QString& primary) = 0;
  virtual void campaign_titled(const QString& title) = 0;
  // A manual start picked during a watched preview is no longer offered.
  virtual void drop_watch_start() = 0;
  virtual QString withdrawal_funds_hint(const WithdrawalQuote& quote) const = 0;
  virtual void confirm_campaign_retreat() = 0;
  // Back from a battle result to the world: the day resumes; the chest the battle guarded waits.
  virtual void resume_world() = 0;
  virtual QString take_chest_key() = 0;
  virtual void open_world_chest(const QString& key) = 0;

  // ---- The root screen's backdrop ----
  // The picture behind the mode (an empty path: none), its tint, and whether a scrim darkens it.
  virtual void set_backdrop(const QString& path, const QColor& tint, bool scrim) = 0;
  // Whether the mode's view reaches the window's edges or keeps inside the device's safe area.
  virtual void set_full_bleed(bool full_bleed) = 0;
};

}  // namespace qdr
