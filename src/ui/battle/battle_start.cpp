// The battle put on the board: the arena's kept match and a campaign battle.

#include "ui/battle/battle_start.h"

#include <QEvent>
#include <QWidget>

#include "platform/clock.h"
#include "sim/battle/hex_combat_sim.h"
#include "ui/kit/screen_links.h"
#include "ui/battle/battle_hud.h"
#include "ui/battle/hex_battle_view.h"
#include "ui/kit/art_paths.h"
#include "ui/kit/music.h"
#include "ui/kit/screen_context.h"

namespace qdr {

namespace {

// Keeps the battle view over the whole window until the root screen lays out its modes.
class FillParent : public QObject {
 public:
  // The filter is a child of the widget it resizes, so it is destroyed with that widget, and Qt
  // then drops it from the parent's event filters.
  FillParent(QWidget* parent, QWidget* child) : QObject(child), _child(child) { parent->installEventFilter(this); }

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    // The child takes the parent's new rect, and returning false lets the parent still handle the
    // event itself.
    if (e->type() == QEvent::Resize) _child->setGeometry(static_cast<QWidget*>(watched)->rect());
    return false;
  }

 private:
  QWidget* _child;
};

}  // namespace

// `battle_view` is held as a reference to the caller's pointer, so a view created here is seen by
// the owner at once; that pointer must outlive this object.
BattleStart::BattleStart(ScreenContext& ctx, BattleHud& hud, QWidget* host, HexBattleView*& battle_view,
                         std::function<bool()> built)
    : _ctx(ctx), _hud(hud), _host(host), _battle_view(battle_view), _built(std::move(built)) {}

std::array<QString, 2> BattleStart::_battlefield_art_for_faction(const std::string& fid, bool is_sanctum) {
  return art_paths::battlefield(fid, is_sanctum);
}

void BattleStart::_start_battle_from_params() {
  ArenaMatch match = _ctx.links->build_arena_battle();
  const std::string& fa = match.faction_a;
  _hud.record.mode_tag = match.online ? "ARENA_ONLINE" : "ARENA_OFFLINE";
  _hud.record.ai_tier = match.ai_tier;
  _hud.record.draft_meta = match.draft_meta;
  _hud.record.started_unix = Clock::current().unix_seconds();
  _hud.record.used_auto = false;
  _ctx.battle = match.battle;

  // The view is created on the first start and reused afterwards, so the resize filter is
  // installed once.
  if (!_battle_view) {
    _battle_view = new HexBattleView(_host);
    new FillParent(_host, _battle_view);
  }
  // No layout places the view before the modes are built, and the filter acts only on later
  // resizes, so the first size is set by hand.
  if (!_built()) _battle_view->setGeometry(_host->rect());
  const auto art = _battlefield_art_for_faction(fa, false);
  _battle_view->set_battlefield_art(art[0], art[1]);
  ui::play_bgm(_host, "bgm_battle");
  // Without an online action the local player takes side 0; with one, the side already set on the
  // view is kept.
  if (!_battle_view->online_action) _battle_view->player_side = 0;
  _battle_view->bind_sim(_ctx.battle);
  // With the modes built, the protocol bar is rebuilt for the bound battle before the mode is
  // shown and the HUD refreshed. Otherwise the HUD is left alone and the view is raised above its
  // siblings.
  if (_built()) {
    if (_hud.battle_inspector_panel) _hud.battle_inspector_panel->hide();
    _hud._rebuild_protocol_bar();
    _ctx.show_mode(ShellMode::BATTLE);
    _hud._refresh_battle_hud();
  } else {
    _battle_view->raise();
    _battle_view->show();
  }
}

void BattleStart::_start_campaign_battle(std::shared_ptr<HexCombatSim> battle, const QString& art_faction,
                                         bool sanctum_art, const QString& bgm) {
  _ctx.battle = std::move(battle);
  // Without a view the battle is still stored in the context, but nothing is bound or shown.
  if (!_battle_view) return;
  const auto art = _battlefield_art_for_faction(art_faction.toStdString(), sanctum_art);
  _battle_view->set_battlefield_art(art[0], art[1]);
  ui::play_bgm(_host, bgm);
  _battle_view->bind_sim(_ctx.battle);
  if (_hud.battle_inspector_panel) _hud.battle_inspector_panel->hide();
  _hud._rebuild_protocol_bar();
  _ctx.show_mode(ShellMode::BATTLE);
  _hud._refresh_battle_hud();
  // This comes last, once the battle is bound, its mode shown and the HUD refreshed.
  _battle_view->resume_ai_if_needed();
}

}  // namespace qdr
