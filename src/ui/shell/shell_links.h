#pragma once
// The root screen's answers to the questions screens ask of each other, given with the objects it owns
// today: the arena session and lobby, the encounter road and the world view.

#include "ui/kit/screen_links.h"

namespace qdr {

class MainApp;

class ShellLinks : public ScreenLinks {
 public:
  explicit ShellLinks(MainApp& app) : app(app) {}

  QString online_battle_room() const override;
  int64_t online_turn_deadline_ms() const override;
  QString online_finish_reason() const override;
  bool close_online_battle_room(bool finished) override;
  void forget_arena_room() override;
  bool has_kept_match() const override;
  ArenaMatch build_arena_battle() override;
  void retry_manual_battle() override;

  bool world_battle() const override;
  bool watch_done(int winner_side) override;
  bool claim_settlement() override;
  ojson settle_campaign(int winner_side, bool won, bool surrender, int surrender_to, QStringList& body,
                        QString& primary) override;
  void campaign_titled(const QString& title) override;
  void drop_watch_start() override;
  QString withdrawal_funds_hint(const WithdrawalQuote& quote) const override;
  void confirm_campaign_retreat() override;
  void resume_world() override;
  QString take_chest_key() override;
  void open_world_chest(const QString& key) override;

  void set_backdrop(const QString& path, const QColor& tint, bool scrim) override;
  void set_full_bleed(bool full_bleed) override;

 private:
  MainApp& app;
};

}  // namespace qdr
