// The quick-combat preview of a guard battle: a copy played by the battle AI for both sides, then the
// offer to accept its outcome, watch it, or fight by hand; the prompt after a watched copy; and leaving a
// campaign battle: flight or surrender at the fees the campaign quotes.

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/platform_info.h"
#include "sim/army_stack.h"
#include "ui/kit/frame_driver.h"
#include "sim/battle/battle_ai.h"
#include "sim/battle/hex_combat_sim.h"
#include "sim/campaign/world_turn_sim.h"
#include "ui/battle/hex_battle_view.h"
#include "ui/cards/unit_details.h"
#include "ui/kit/art_texture.h"
#include "ui/kit/confirm_overlay.h"
#include "ui/kit/cyber_theme.h"
#include "ui/kit/screen_context.h"
#include "ui/kit/ui_text.h"
#include "ui/shell/encounter_road.h"
#include "ui/world/world_map_view.h"

namespace qdr {

using ui::tr_fmt;
using ui::tr_key;

namespace {

// Caps the calls to the battle AI in one preview, not the battle's rounds. A copy still undecided
// after 180 calls gives no forecast, and the offer goes straight to the manual start.
constexpr int QUICK_COMBAT_MAX_TURNS = 180;

QLabel* colored_label(const QString& text, const QColor& color, int px, QWidget* parent) {
  return CyberTheme::plain_label(parent, text, px, color);
}

// A fallen unit's picture: greyed, with a cross over it.
QPixmap chip_picture(const QImage& art, int side, bool wiped) {
  QPixmap pm(side, side);
  // A new pixmap's pixels are undefined, so the corners outside the rounded frame must be cleared
  // first.
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setRenderHint(QPainter::SmoothPixmapTransform, true);
  p.setPen(QPen(QColor(wiped ? "#6B7280" : "#FDA4AF"), 1));
  p.setBrush(CyberTheme::rgba(0.05, 0.09, 0.16, 0.9));
  p.drawRoundedRect(QRectF(0.5, 0.5, side - 1, side - 1), 6, 6);
  // The art keeps its proportions inside a two-pixel margin. At side 48 it fits into 44 by 44, and
  // a result of 44 by 30 is later drawn 9 pixels down to centre it.
  QImage img = art.scaled(side - 4, side - 4, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  if (wiped) {
    // The loop below reads scan lines as QRgb, which needs 32-bit pixels. Unpremultiplied ARGB
    // also lets the colour change while alpha stays as it is.
    img = img.convertToFormat(QImage::Format_ARGB32);
    const QColor grey("#9CA3AF");
    for (int y = 0; y < img.height(); ++y) {
      auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
      for (int x = 0; x < img.width(); ++x) {
        // Brightness scales the grey tint: v = 255 gives 156, 163, 175 and v = 128 gives 78, 81,
        // 87, so the shading survives without the colours.
        const int v = qGray(row[x]);
        row[x] = qRgba(grey.red() * v / 255, grey.green() * v / 255, grey.blue() * v / 255, qAlpha(row[x]));
      }
    }
  }
  p.drawImage(QPointF((side - img.width()) / 2.0, (side - img.height()) / 2.0), img);
  if (wiped) {
    p.setPen(QColor("#FB7185"));
    p.setFont(CyberTheme::ui_font(side * 2 / 3, true));
    p.drawText(QRect(0, 0, side, side), Qt::AlignCenter, QString::fromUtf8("\xC3\x97"));
  }
  return pm;
}


// Reads the army standing on one board side at the moment of the call. Both withdrawal steps price
// from it, so units lost between the two can change the quote.
ojson survivors_json(const HexCombatSim& b, int side) {
  ojson out = ojson::array();
  for (const ArmyStack& s : b.get_surviving_army(side)) out.push_back(s.to_json());
  return out;
}

}  // namespace

// Plays a separate sim without touching the battle on the board. The result may come back
// unfinished, so a caller must check `finished` before it reads the winner.
std::shared_ptr<HexCombatSim> EncounterRoad::_run_quick_combat_sim(int64_t seed, const ojson& hero_a,
                                                                   const ojson& army_a, const ojson& hero_b,
                                                                   const ojson& army_b,
                                                                   const std::vector<Cell>& obstacles, bool tide,
                                                                   bool sanctum) {
  auto copy = std::make_shared<HexCombatSim>();
  // Deep copies: the manual battle's records stay as they are.
  const ojson ha = hero_a, aa = army_a, hb = hero_b, ab = army_b;
  copy->setup_battle(_ctx.data, seed, ha, aa, hb, ab, obstacles, tide);
  // Added after setup and before the tactics phase closes, so the first AI turn already meets the
  // defences.
  if (sanctum) copy->add_sanctum_defenses(1);
  copy->finish_tactics_phase();
  for (int step = 0; step < QUICK_COMBAT_MAX_TURNS && !copy->finished; ++step) BattleAI::take_turn(*copy);
  return copy;
}

// Plays the copy first and asks afterwards. The save callback runs on whichever path is taken,
// before the battle is started or settled; both callbacks may be empty.
void EncounterRoad::_offer_quick_combat_preview(int64_t seed, const ojson& hero_a, const ojson& army_a,
                                                const ojson& hero_b, const ojson& army_b,
                                                const std::vector<Cell>& obstacles, bool tide,
                                                std::function<void()> manual_start, bool sanctum,
                                                std::function<void()> prebattle_save) {
  auto copy = _run_quick_combat_sim(seed, hero_a, army_a, hero_b, army_b, obstacles, tide, sanctum);
  if (!copy->finished) {
    if (prebattle_save) prebattle_save();
    if (manual_start) manual_start();
    return;
  }
  // The player is side 0 here. A winner that is neither 0 nor 1 counts as a draw, which shares the
  // amber accent with a loss.
  const bool won = copy->winner_side == 0;
  const bool draw = copy->winner_side != 0 && copy->winner_side != 1;
  int64_t xp = 0, cap = 0;
  // Experience is worked out from the fallen of side 1, and the bounty is read from the copy.
  // After a loss or a draw both stay 0, and the bounty text is left out of the rewards line.
  if (won && _links.world_view) {
    ojson fallen = ojson::array();
    for (const auto& d : copy->dead_units_log[1]) fallen.push_back(dead_unit_to_json(d));
    xp = _links.world_view->world_sim.battle_victory_xp(0, fallen);
    cap = copy->post_battle_bounty_cap[0];
  }
  const char* pred = draw ? "UI_QUICK_COMBAT_DRAW" : won ? "UI_QUICK_COMBAT_WIN" : "UI_QUICK_COMBAT_LOSS";

  ConfirmOptions o;
  o.title = tr_fmt("UI_QUICK_COMBAT_HEADING", {tr_key("UI_QUICK_COMBAT_TITLE"), tr_key(pred), copy->round_num});
  if (read_str(hero_b, "id") == "H_BLACKBOX_VOID" && copy->heroes.size() > 1)
    o.subtitle = _links.side_name(copy->heroes[1]);
  // The roster comes from the army that enters the battle, not from the losses, so the enemies
  // button also lists units that came through unharmed.
  QStringList enemy_ids;
  for (const auto& id : UnitDetails::ids_from(army_b)) enemy_ids << QString::fromStdString(id);
  o.body_content = _quick_combat_losses(copy->get_unit_loss_summary(0), enemy_ids);
  const BattleHeroState* hero = copy->heroes.empty() ? nullptr : &copy->heroes[0];
  const QString cap_text = cap > 0 ? QStringLiteral(" / +%1 %2").arg(cap).arg(tr_key("RES_CAP")) : QString();
  o.body = tr_fmt("UI_QUICK_COMBAT_TOKENS",
                  {copy->protocol_tokens_spent[0], hero ? hero->tokens : 0, hero ? hero->max_tokens : 0}) +
           "\n" + tr_fmt("UI_QUICK_COMBAT_REWARDS", {xp, cap_text});
  o.accent = QColor(won ? "#34D399" : "#F59E0B");
  o.confirm_text = tr_key("UI_QUICK_COMBAT_ACCEPT");
  o.cancel_text = tr_key("UI_QUICK_COMBAT_MANUAL");
  o.extra_text = tr_key("UI_QUICK_COMBAT_WATCH");
  // The dialog's callbacks can run after this object is gone; the QPointer then reads null and
  // they do nothing.
  QPointer<EncounterRoad> self(this);
  // The previewed copy itself becomes the current battle, so the accepted result is the one shown
  // and nothing is played again. The capture keeps the copy alive while the dialog is open. The
  // player side is set to 0 because the forecast was judged from that side.
  o.on_confirm = [self, copy, prebattle_save] {
    if (!self) return;
    if (prebattle_save) prebattle_save();
    self->_links.mark_auto();
    if (self->_links.battle_view) self->_links.battle_view->player_side = 0;
    self->_ctx.battle = copy;
    self->_campaign_battle_end(copy->winner_side);
  };
  o.on_extra = [self, manual_start, prebattle_save] {
    if (!self) return;
    if (prebattle_save) prebattle_save();
    self->_watch_quick_combat(manual_start);
  };
  // Fighting by hand and every dismissal start the manual battle; a dismissal never accepts.
  o.on_cancel = [self, manual_start, prebattle_save] {
    if (!self) return;
    if (prebattle_save) prebattle_save();
    if (manual_start) manual_start();
  };
  CyberTheme::show_confirm(_links.host, o);
}

// Builds one chip per unit type that lost anyone, or a single line when nobody fell. The panel is
// returned without a parent, so the caller must hand it to an owner.
QWidget* EncounterRoad::_quick_combat_losses(const UnitLossSummary& losses, const QStringList& enemy_ids) {
  auto* panel = new QWidget();
  auto* col = new QVBoxLayout(panel);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(8);
  auto* header = new QHBoxLayout();
  header->addWidget(colored_label(tr_key("UI_RESULT_ALLIES"), QColor("#CBD5E1"), 14, panel));
  header->addStretch(1);
  if (!enemy_ids.isEmpty()) {
    auto* enemies = new QPushButton(tr_key("UNIT_ENEMIES"), panel);
    enemies->setObjectName("QuickCombatEnemies");
    enemies->setMinimumHeight(40);
    CyberTheme::style_button(enemies);
    std::vector<std::string> roster;
    for (const QString& id : enemy_ids) roster.push_back(id.toStdString());
    QPointer<EncounterRoad> self(this);
    // The panel is the connection's context, so the click handler goes away with it; `self` covers
    // the road being destroyed earlier.
    connect(enemies, &QPushButton::clicked, panel, [self, roster] {
      if (self && !roster.empty()) UnitDetails::show_unit(self->_links.host, &self->_ctx.data, roster.front(), roster);
    });
    header->addWidget(enemies);
  }
  col->addLayout(header);

  // Holds the ids of all types in the summary, even those without losses, and goes to the details
  // binding along with the clicked unit's own id.
  std::vector<std::string> all_ids;
  for (const auto& [uid, _] : losses) all_ids.push_back(uid);
  const bool mobile = PlatformInfo::current().is_mobile();
  const int side = mobile ? 48 : 42;
  auto* grid = new QGridLayout();
  grid->setHorizontalSpacing(10);
  grid->setVerticalSpacing(6);
  int n = 0;
  for (const auto& [uid, loss] : losses) {
    // With 20 at the start and 13 left the chip shows 7 lost. If more survive than started, the
    // difference is clamped to 0 and the type gets no chip.
    const int64_t lost = std::max<int64_t>(0, loss.initial - loss.survived);
    if (lost <= 0) continue;
    const QString id = QString::fromStdString(uid);
    const ojson* def = _ctx.data.units.find(uid);
    const QString name = ui::tr_entity(id, def ? QString::fromStdString(read_str(*def, "name_zh")) : QString());
    const QString count = QString::fromUtf8("\xE2\x88\x92%1").arg(lost);
    auto* chip = new QWidget(panel);
    chip->setObjectName("QuickCombatLoss_" + id);
    auto* v = new QVBoxLayout(chip);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(2);
    const QImage art = ArtTexture::load_image("assets/units/" + id + ".png");
    QLabel* count_lbl = nullptr;
    // Without art the name moves into the label itself, since there is no picture to identify the
    // unit.
    if (!art.isNull()) {
      auto* pic = new QLabel(chip);
      pic->setObjectName("QuickCombatLossPicture");
      pic->setFixedSize(side, side);
      pic->setPixmap(chip_picture(art, side, loss.survived <= 0));
      pic->setProperty("wiped", loss.survived <= 0);
      pic->setToolTip(name + QString::fromUtf8(" \xC2\xB7 ") + count);
      v->addWidget(pic, 0, Qt::AlignHCenter);
      UnitDetails::bind_icon(pic, &_ctx.data, uid, all_ids);
      count_lbl = colored_label(count, QColor("#FDA4AF"), mobile ? 19 : 15, chip);
    } else {
      count_lbl = colored_label(name + " " + count, QColor("#FDA4AF"), mobile ? 19 : 15, chip);
    }
    count_lbl->setAlignment(Qt::AlignHCenter);
    count_lbl->setToolTip(name + QString::fromUtf8(" \xC2\xB7 ") + count);
    v->addWidget(count_lbl, 0, Qt::AlignHCenter);
    chip->setToolTip(name + QString::fromUtf8(" \xC2\xB7 ") + count);
    // Seven chips fill a row: the eighth has n = 7 and lands in row 1, column 0. Skipped types
    // don't advance n, so they leave no gaps.
    grid->addWidget(chip, n / 7, n % 7, Qt::AlignLeft | Qt::AlignTop);
    ++n;
  }
  if (n == 0) {
    auto* none = colored_label(tr_key("UI_RES_NO_LOSSES"), QColor("#6EE7B7"), mobile ? 19 : 15, panel);
    none->setObjectName("QuickCombatNoLosses");
    col->addWidget(none);
    // The grid was created without a parent and never added to the column, so nothing else would
    // free it.
    delete grid;
  } else {
    // Column 7 holds no chip; it takes the spare width and keeps the chips packed to the left.
    grid->setColumnStretch(7, 1);
    col->addLayout(grid);
  }
  return panel;
}

// Starts the real battle through the manual path and lets auto play fight it. The start callback
// is kept so that the end of the battle leads to a prompt instead of a settlement.
void EncounterRoad::_watch_quick_combat(std::function<void()> manual_start) {
  if (!manual_start) return;
  manual_start();
  // The preview copy closed its tactics phase before the first turn, so the watched battle does
  // the same. The view is bound again to pick up the changed sim.
  if (_ctx.battle && _ctx.battle->tactics_phase) {
    _ctx.battle->finish_tactics_phase();
    if (_links.battle_view) _links.battle_view->bind_sim(_ctx.battle);
  }
  // Must be set before auto play starts: `_quick_combat_watch_done` takes a battle's end only when
  // this callback is present.
  _watch_manual_start = manual_start;
  _links.mark_auto();
  if (_links.battle_view) _links.battle_view->start_auto_play();
  _links.refresh_hud();
}

// Returns false when no preview is being watched, leaving the end to the caller. Otherwise nothing
// is settled until the player accepts.
bool EncounterRoad::_quick_combat_watch_done(int winner_side) {
  if (!_watch_manual_start) return false;
  // Taking the callback out makes the prompt a one-time step, so a replay by hand is not caught
  // here again. The explicit null is needed because a moved-from std::function has no specified
  // content.
  std::function<void()> manual = std::move(_watch_manual_start);
  _watch_manual_start = nullptr;
  const int ps = _links.battle_view ? _links.battle_view->player_side : 0;
  const bool won = winner_side == ps;
  const bool draw = winner_side != 0 && winner_side != 1;
  ConfirmOptions o;
  o.title = tr_key("UI_QUICK_COMBAT_TITLE");
  o.subtitle = tr_key(draw ? "UI_QUICK_COMBAT_DRAW" : won ? "UI_QUICK_COMBAT_WIN" : "UI_QUICK_COMBAT_LOSS");
  o.body = tr_key("UI_QUICK_COMBAT_WATCH_DONE");
  o.accent = QColor(won ? "#34D399" : "#F59E0B");
  o.confirm_text = tr_key("UI_QUICK_COMBAT_ACCEPT");
  o.cancel_text = tr_key("UI_QUICK_COMBAT_MANUAL");
  QPointer<EncounterRoad> self(this);
  // Accepting does nothing if a different battle has become current while the prompt was open.
  std::weak_ptr<HexCombatSim> watched = _ctx.battle;
  o.on_confirm = [self, watched, winner_side] {
    if (!self || watched.lock() != self->_ctx.battle) return;
    self->_campaign_battle_end(winner_side);
  };
  // The same battle again from its start, by hand; the pre-battle save is already written.
  o.on_cancel = [self, manual] {
    if (self && manual) manual();
  };
  CyberTheme::show_confirm(_links.host, o);
  return true;
}

// ---------------------------------------------------------------- withdrawal

QString EncounterRoad::_withdrawal_funds_hint(const WithdrawalQuote& quote) const {
  if (quote.reason != "insufficient_cap") return QString();
  return tr_fmt("UI_WORLD_WITHDRAWAL_FUNDS_FMT", {quote.fee, tr_key("RES_CAP")});
}

// Opens only for an unfinished campaign battle. It changes nothing itself: both choices go to
// `_settle_campaign_withdrawal` with the quote the player saw.
void EncounterRoad::_confirm_campaign_retreat() {
  if (!_ctx.battle || _ctx.battle->finished || !is_world_battle || !_links.world_view) return;
  if (_assault_defense_info || !pending_assault_defense.empty()) {
    // A town under assault is held to the end.
    _links.show_status(tr_key("UI_AI_ASSAULT_NO_RETREAT"));
    return;
  }
  const WorldTurnSim& w = _links.world_view->world_sim;
  // This is the side on the board, clamped to 0 or 1 for the survivor lookup. The 0 in the quotes
  // below is the campaign's player and does not follow it.
  const int ps = _links.battle_view ? std::clamp(_links.battle_view->player_side, 0, 1) : 0;
  const ojson surv = survivors_json(*_ctx.battle, ps);
  const WithdrawalQuote flee = w.quote_campaign_withdrawal(0, surv, false);
  const WithdrawalQuote ransom = w.quote_campaign_withdrawal(0, surv, true);
  if (flee.reason == "insufficient_cap") {
    _links.show_status(_withdrawal_funds_hint(flee));
    return;
  }
  const QString cap_name = tr_key("RES_CAP");
  QStringList lines;
  lines << tr_fmt("UI_WORLD_FLEE_COST_FMT", {flee.fee, cap_name});
  // Without a town or survivors there is no surrender price to show. When only the funds fall
  // short the price stays visible, and the gap is listed below: a fee of 1200 with 900 in hand
  // reports 300 missing.
  if (ransom.reason != "no_owned_town" && ransom.reason != "no_survivors") {
    lines << tr_fmt("UI_WORLD_SURRENDER_COST_FMT", {ransom.fee, cap_name});
    lines << tr_fmt("UI_WORLD_RANSOM_BREAKDOWN_FMT", {ransom.ransom, flee.fee, cap_name});
  }
  QStringList blocked;
  if (flee.reason == "no_owned_town") blocked << tr_key("UI_WORLD_RETREAT_NO_TOWN");
  if (ransom.reason == "no_survivors") {
    blocked << tr_key("UI_WORLD_SURRENDER_NO_SURVIVORS");
  } else if (ransom.reason == "insufficient_cap") {
    const int64_t missing = ransom.fee - w.player_view(0).cap();
    blocked << tr_key("UI_WORLD_SURRENDER") + QString::fromUtf8(" \xC2\xB7 ") +
                   tr_fmt("UI_TOWN_SHORTFALL", {QStringLiteral("%1 %2").arg(missing).arg(cap_name)});
  }
  ConfirmOptions o;
  o.title = tr_key("UI_BATTLE_RETREAT");
  o.subtitle = tr_key("UI_WORLD_RETREAT_RETURN");
  o.body = lines.join("\n");
  o.status_text = blocked.join("\n");
  o.danger = true;
  o.confirm_text = tr_key("UI_WORLD_FLEE");
  // An empty reason means the withdrawal is allowed; any other text disables its button.
  o.confirm_disabled = !flee.reason.empty();
  o.extra_text = tr_key("UI_WORLD_SURRENDER");
  o.extra_disabled = !ransom.reason.empty();
  QPointer<EncounterRoad> self(this);
  std::weak_ptr<HexCombatSim> opened = _ctx.battle;
  o.on_confirm = [self, opened, flee] {
    if (self) self->_settle_campaign_withdrawal(opened, false, flee);
  };
  o.on_extra = [self, opened, ransom] {
    if (self) self->_settle_campaign_withdrawal(opened, true, ransom);
  };
  CyberTheme::show_confirm(_links.host, o);
}

// Carries out the choice only if the battle the dialog was opened for is still current and
// unfinished.
void EncounterRoad::_settle_campaign_withdrawal(std::weak_ptr<HexCombatSim> battle, bool surrender,
                                          const WithdrawalQuote& quote) {
  const auto b = battle.lock();
  if (!b || b != _ctx.battle || b->finished || !_links.world_view) return;
  const WorldTurnSim& w = _links.world_view->world_sim;
  const int ps = _links.battle_view ? std::clamp(_links.battle_view->player_side, 0, 1) : 0;
  const WithdrawalQuote fresh = w.quote_campaign_withdrawal(0, survivors_json(*b, ps), surrender);
  // If the dialog showed a fee of 500 and the new quote says 550, nothing is settled and the
  // dialog opens again. A quote that is unchanged but carries a reason is turned back too.
  if (!(fresh == quote) || !fresh.reason.empty()) {
    // Never charge a stale price: ask again with today's figures.
    QPointer<EncounterRoad> self(this);
    FrameDriver::defer(this, [self] {
      if (self) self->_confirm_campaign_retreat();
    });
    return;
  }
  // The rival hero is the default recipient; a valid hub replaces it with the hub's owner.
  int recipient = pending_enemy_hero_pid;
  if (w.valid_hub(pending_world_hub_id)) recipient = static_cast<int>(w.hub_view(pending_world_hub_id).owner_id());
  // A watched preview must not take this end as its own: the choice and its recipient reach the settlement.
  _watch_manual_start = nullptr;
  if (_links.battle_view) _links.battle_view->stop_auto_play();
  // The settlement follows only when the sim accepts the retreat, and the winner is read after
  // that call. Flight and surrender are the same act on the board; only the settlement learns
  // which it was.
  if (b->act_retreat(ps)) _campaign_battle_end(b->winner_side, surrender, recipient);
}

}  // namespace qdr
