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
#include "ui/arena/lobby_settings_view.h"
#include "ui/battle/hex_battle_view.h"
#include "ui/kit/art_paths.h"
#include "ui/kit/art_texture.h"
#include "ui/kit/dialog_service.h"
#include "ui/kit/screen_context.h"
#include "data/data_loader.h"
#include "ui/kit/asset_store.h"
#include "ui/kit/cyber_theme.h"
#include "ui/kit/frame_driver.h"
#include "ui/battle/battle_hud_widgets.h"
#include "ui/arena/arena_session.h"
#include "ui/kit/box_label.h"
#include "ui/battle/battle_hud.h"
#include "ui/kit/ui_text.h"
#include "ui/world/world_map_view.h"
#include "ui/kit/box_panel.h"
#include "ui/kit/picture_box.h"

namespace qdr {

using ui::tr_fmt;
using ui::tr_key;

namespace {

QString u8(const char* s) { return QString::fromUtf8(s); }

QuendrelApi* api_node() { return service_nodes::get<QuendrelApi>(QuendrelApi::NODE_NAME); }

void clear_layout(QLayout* lay) {
  if (!lay) return;
  while (lay->count() > 0) {
    QLayoutItem* it = lay->takeAt(0);
    if (QWidget* w = it->widget()) {
      w->hide();
      w->deleteLater();
    } else if (QLayout* sub = it->layout()) {
      clear_layout(sub);
    }
    delete it;
  }
}

QLabel* plain_label(const QString& text, int px, const QColor& color, QWidget* parent, bool bold = false) {
  return CyberTheme::plain_label(parent, text, px, color, bold);
}


}  // namespace

// ---------------------------------------------------------------- telemetry

ojson BattleHud::_battle_telemetry(int winner_side, bool won, const QString& reason) const {
  if (!sim || _ctx.battle->heroes.size() < 2) return ojson();
  const int p0 = std::clamp(battle_view ? battle_view->player_side : 0, 0, 1);
  const int p1 = 1 - p0;
  const bool campaign = _links.world_battle() && _links.world_view;
  const WorldTurnSim* world = campaign ? &_links.world_view->world_sim : nullptr;
  std::string mode = _battle_mode_tag;
  if (mode.empty()) mode = _links.world_battle() ? "WORLD_FIELD" : !_links.arena->_online_battle_room.isEmpty() ? "ARENA_ONLINE" : "ARENA_OFFLINE";
  const bool retreated = _ctx.battle->retreated_side == p0;
  std::string why = reason.toStdString();
  if (why.empty()) why = retreated ? "RETREAT" : (winner_side != 0 && winner_side != 1) ? "DRAW" : "NORMAL";
  int64_t duration = 0;
  if (_battle_started_unix > 0)
    duration = std::clamp<int64_t>(Clock::current().unix_seconds() - _battle_started_unix, 0, 86400);
  const auto& h = _ctx.battle->heroes;
  ojson t = ojson::object();
  t["mode"] = mode;
  t["ai_tier"] = _battle_ai_tier;
  t["difficulty"] = world ? world->difficulty : std::string();
  t["map_id"] = world ? (!world->curated_map_id.empty() ? world->curated_map_id : world->map_template) : std::string();
  t["day"] = world ? world->game_day : int64_t{0};
  t["seed"] = _ctx.battle->match_seed;
  t["fa"] = h[static_cast<size_t>(p0)].faction_id;
  t["fb"] = h[static_cast<size_t>(p1)].faction_id;
  t["ha"] = h[static_cast<size_t>(p0)].id;
  t["hb"] = h[static_cast<size_t>(p1)].id;
  t["won"] = won ? 1 : 0;
  t["retreated"] = retreated ? 1 : 0;
  t["used_auto"] = _battle_used_auto ? 1 : 0;
  t["reason"] = why;
  t["rounds"] = _ctx.battle->round_num;
  t["duration_sec"] = duration;
  t["casts_p0"] = _ctx.battle->telemetry_casts[static_cast<size_t>(p0)];
  t["casts_p1"] = _ctx.battle->telemetry_casts[static_cast<size_t>(p1)];
  t["ults_p0"] = _ctx.battle->telemetry_ults[static_cast<size_t>(p0)];
  t["ults_p1"] = _ctx.battle->telemetry_ults[static_cast<size_t>(p1)];
  t["waits_p0"] = _ctx.battle->telemetry_waits[static_cast<size_t>(p0)];
  t["p0_survive_pct"] = _ctx.battle->get_surviving_power_pct(p0);
  t["p1_survive_pct"] = _ctx.battle->get_surviving_power_pct(p1);
  t["p0_power"] = static_cast<int64_t>(std::llround(_ctx.battle->initial_power[static_cast<size_t>(p0)]));
  t["p1_power"] = static_cast<int64_t>(std::llround(_ctx.battle->initial_power[static_cast<size_t>(p1)]));
  t["draft_skill"] = read_str(_battle_draft_meta, "skill");
  t["draft_relic"] = read_str(_battle_draft_meta, "relic");
  t["draft_packs"] = read_str(_battle_draft_meta, "packs");
  if (world && !world->campaign_id.empty()) t["campaign_id"] = world->campaign_id;
  return t;
}

void BattleHud::_emit_battle_telemetry(int winner_side, bool won, const QString& reason) {
  const ojson t = _battle_telemetry(winner_side, won, reason);
  if (t.is_null()) return;
  _ctx.report_event("battle_finish", t);
}

// ---------------------------------------------------------------- settlement

void BattleHud::_on_battle_finished(int winner_side, bool surrender, int surrender_to) {
  // A watched quick-combat copy ends in its own prompt.
  if (_links.watch_done(winner_side)) return;
  if (!_ctx.battle) return;
  // A campaign battle is settled once, however many roads report its end.
  if (_links.world_battle()) {
    if (!_links.claim_settlement()) return;
  }
  const int ps = std::clamp(battle_view->player_side, 0, 1);
  // Neither card stays marked active once the battle is over.
  _style_commander_card(btn_hero_atk_card, _card_side(0) == ps, false);
  _style_commander_card(btn_hero_def_card, _card_side(1) == ps, false);
  const bool won = winner_side == ps;
  const bool draw = winner_side != 0 && winner_side != 1;
  const bool online = !_links.arena->_online_battle_room.isEmpty();
  _emit_battle_telemetry(winner_side, won, online ? _links.arena->_online_finish_reason : QString());
  CyberTheme::play_sfx(_host, won ? "win" : "loss");
  QStringList body;
  body << tr_fmt("UI_RESULT_ROUNDS", {_ctx.battle->round_num});
  ojson summary = ojson::object();

  // Arena battles give account experience, synced when signed in.
  auto award_xp = [&summary, won](int64_t xp) {
    const ojson meta = SaveService::add_meta_xp(xp, won ? "ACH_FIRST_WIN" : "");
    summary["xp_gained"] = xp;
    QuendrelApi* api = api_node();
    if (api && api->user_id > 0) {
      auto task = api->sync_meta_progress(meta);
      (void)task;
    }
  };

  if (_links.world_battle() && _links.world_view) {
    QString primary;
    summary = _links.settle_campaign(winner_side, won, surrender, surrender_to, body, primary);
    result_primary_btn->setText(primary);
    result_secondary_btn->hide();
  } else if (online) {
    award_xp(won ? 150 : 50);
    _ctx.report_event("arena_online_finish", ojson{{"room", _links.arena->_online_battle_room.toStdString()},
                                               {"winner", winner_side},
                                               {"rounds", _ctx.battle->round_num},
                                               {"reason", _links.arena->_online_finish_reason.toStdString()}});
    if (_links.arena->_online_finish_reason == "TIMEOUT") body << tr_key(won ? "UI_ONLINE_TIMEOUT_WIN" : "UI_ONLINE_TIMEOUT_LOSS");
    if (_links.lobby_view) {
      _links.lobby_view->forget_arena_room();
      _links.lobby_view->invalidate_leaderboard();
    }
    result_primary_btn->setText(tr_key("UI_ONLINE_RETURN_LOBBY"));
    result_secondary_btn->hide();
  } else {
    award_xp(won ? 100 : 30);
    const std::string tier = _battle_ai_tier.empty() ? std::string("STANDARD") : _battle_ai_tier;
    const ojson rec =
        SaveService::record_arena_offline_result(won, _ctx.battle->heroes.size() > static_cast<size_t>(ps) ? _ctx.battle->heroes[static_cast<size_t>(ps)].faction_id : std::string(), tier);
    const int64_t wins = read_int(rec, "wins", 0), played = read_int(rec, "played", 0), streak = read_int(rec, "streak", 0);
    body << (streak >= 2 ? ui::tr_count_fmt("UI_ARENA_RECORD_FMT", wins, {wins, played, streak})
                         : ui::tr_count_fmt("UI_ARENA_RECORD_NOSTREAK_FMT", wins, {wins, played}));
    _ctx.report_event("arena_finish", ojson{{"winner", winner_side}, {"rounds", _ctx.battle->round_num}});
    result_primary_btn->setText(tr_key("UI_BACK_TO_DRAFT"));
    result_secondary_btn->setText(tr_key("UI_RETRY_BATTLE_BTN"));
    result_secondary_btn->show();
  }

  // Filling and showing.
  const char* emblem = won ? "win" : draw ? "draw" : "loss";
  _show_result_emblem(emblem);
  result_accent = QColor(won ? "#F59E0B" : draw ? "#38BDF8" : "#EF4444");
  static_cast<BoxPanel*>(result_stripe)->set_box(CyberTheme::glass_box(result_accent, result_accent, 1, 0, 0, 0, 0));
  result_card->setMinimumWidth(std::min(width() - 40, 580));
  result_card->set_box(CyberTheme::glass_box(CyberTheme::rgba(0.04, 0.08, 0.15, 0.97),
                                             CyberTheme::with_alpha(result_accent, 0.72), 14, 1, 0, 0, 14));
  result_title_lbl->setText(tr_key(won ? "UI_RES_VICTORY" : draw ? "UI_RES_DRAW" : "UI_RES_DEFEAT"));
  {
    QPalette pal = result_title_lbl->palette();
    pal.setColor(QPalette::WindowText, QColor(won ? "#FDE047" : draw ? "#7DD3FC" : "#FCA5A5"));
    result_title_lbl->setPalette(pal);
  }
  const ResultBadge badge = _format_battle_result_mode_badge();
  result_mode_lbl->setText(badge.text);
  {
    QPalette pal = result_mode_lbl->palette();
    pal.setColor(QPalette::WindowText, badge.fg);
    result_mode_lbl->setPalette(pal);
  }
  result_mode_pill->set_box(CyberTheme::glass_box(badge.bg, badge.accent, 10, 1, 12, 3, 0));
  result_body_lbl->setText(body.join(u8("  \xC2\xB7  ")));
  _populate_result_matchup(winner_side);
  _populate_result_visuals(summary);
  if (_ctx.dialogs) _ctx.dialogs->close_tutorial();
  // The faint town behind a campaign siege.
  QImage town;
  if (_links.world_battle() && _ctx.battle->siege_mode && _ctx.battle->heroes.size() > 1) {
    const QString path = art_paths::town_backdrop(QString::fromStdString(_ctx.battle->heroes[1].faction_id));
    if (!path.isEmpty()) town = ArtTexture::load_image(path);
  }
  result_town_art->set_image(town);
  result_town_art->setVisible(!town.isNull());
  bot_bar_ref->hide();
  battle_inspector_panel->hide();
  result_modal->setGeometry(_host->rect());
  result_modal->show();
  result_modal->raise();
  result_town_art->setGeometry(result_card->rect());
  QPointer<BattleHud> self(this);
  FrameDriver::defer(this, [self] {
    if (self) self->_fit_result_modal();
  });
  if (!_is_mobile()) result_primary_btn->setFocus(Qt::OtherFocusReason);
  hud_status_label->setText(QStringLiteral("%1 (R%2)  ").arg(result_title_lbl->text()).arg(_ctx.battle->round_num));
  if (_links.world_battle()) _links.campaign_titled(result_title_lbl->text());
}

BattleHud::ResultBadge BattleHud::_format_battle_result_mode_badge() const {
  ResultBadge b;
  if (_links.world_battle()) {
    QString text;
    if (_battle_mode_tag == "WORLD_SANCTUM") {
      text = u8("\xE2\x9C\xA6 ") + tr_key("UI_RES_MODE_WORLD_SANCTUM");
      b.accent = QColor("#C084FC");
      b.bg = CyberTheme::rgba(0.14, 0.07, 0.24, 0.92);
      b.fg = QColor("#F3E8FF");
    } else {
      text = u8("\xE2\x97\x88 ") + tr_key(_battle_mode_tag == "WORLD_SIEGE" ? "UI_RES_MODE_WORLD_SIEGE" : "UI_RES_MODE_WORLD_FIELD");
      b.accent = QColor("#38BDF8");
      b.bg = CyberTheme::rgba(0.05, 0.13, 0.24, 0.92);
      b.fg = QColor("#E0F2FE");
    }
    if (_links.world_view && !_links.world_view->world_sim.difficulty.empty()) {
      const QString key = QString::fromStdString("DIFF_" + _links.world_view->world_sim.difficulty);
      const QString name = tr_key(key);
      if (name != key) text += u8(" \xC2\xB7 ") + name;
    }
    b.text = text;
    return b;
  }
  if (!_links.arena->_online_battle_room.isEmpty()) {
    b.text = u8("\xE2\x9C\xA6 ") + tr_key("UI_RES_MODE_ARENA_ONLINE");
    b.accent = QColor("#F59E0B");
    b.bg = CyberTheme::rgba(0.24, 0.15, 0.04, 0.94);
    b.fg = QColor("#FEF08A");
    return b;
  }
  const QString tier = _battle_ai_tier.empty() ? QStringLiteral("STANDARD") : QString::fromStdString(_battle_ai_tier);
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
    b.accent = QColor("#38BDF8");
    b.bg = CyberTheme::rgba(0.05, 0.14, 0.25, 0.92);
    b.fg = QColor("#E0F2FE");
  }
  return b;
}

void BattleHud::_populate_result_matchup(int winner_side) {
  if (!sim || _ctx.battle->heroes.size() < 2) return;
  const bool mobile = _is_mobile();
  auto* row = static_cast<QHBoxLayout*>(result_matchup_row->layout());
  clear_layout(row);
  const int ps = std::clamp(battle_view->player_side, 0, 1);
  for (int side = 0; side < 2; ++side) {
    const BattleHeroState& hero = _ctx.battle->heroes[static_cast<size_t>(side)];
    auto* pic = new PictureBox(result_matchup_row);
    pic->setFixedSize(40, 40);
    pic->set_image(_battle_side_portrait(hero));
    auto* text = new QVBoxLayout;
    text->setSpacing(1);
    const bool winner = winner_side == side;
    const QString name = _battle_side_name(hero);
    auto* name_lbl = plain_label((winner ? u8("\xE2\x98\x85 ") : QString()) + name, mobile ? 17 : 15,
                                 QColor(winner ? "#FDE047" : "#CBD5E1"), result_matchup_row, true);
    const QString fac = _ctx.data.factions.has(hero.faction_id) ? tr_key(QString::fromStdString("FAC_" + hero.faction_id))
                                                             : tr_key("UI_NEUTRAL_GUARD");
    const QString tag = tr_key(side == ps ? "UI_SIDE_ALLY" : "UI_SIDE_ENEMY");
    auto* meta_lbl = plain_label(name == fac ? tag : tag + u8(" \xC2\xB7 ") + fac, mobile ? 14 : 12,
                                 QColor(side == ps ? "#7DD3FC" : "#FCA5A5"), result_matchup_row);
    const Qt::Alignment align = side == 0 ? Qt::AlignLeft : Qt::AlignRight;
    name_lbl->setAlignment(align | Qt::AlignVCenter);
    meta_lbl->setAlignment(align | Qt::AlignVCenter);
    text->addWidget(name_lbl);
    text->addWidget(meta_lbl);
    if (side == 0) {
      row->addWidget(pic);
      row->addLayout(text, 1);
      auto* vs = plain_label("VS", 14, QColor("#64748B"), result_matchup_row, true);
      vs->setAlignment(Qt::AlignCenter);
      row->addWidget(vs);
    } else {
      row->addLayout(text, 1);
      row->addWidget(pic);
    }
  }
}

void BattleHud::_add_result_chip(QBoxLayout* row, const QString& text, const QString& icon_path, const QColor& tint,
                               const QString& hint) {
  auto* chip = new QWidget;
  auto* lay = new QHBoxLayout(chip);
  lay->setContentsMargins(4, 2, 4, 2);
  lay->setSpacing(4);
  lay->addStretch(1);
  if (!icon_path.isEmpty()) {
    auto* icon = new PictureBox(chip);
    icon->setFixedSize(24, 24);
    icon->set_image(ArtTexture::load_image(icon_path));
    icon->setToolTip(hint);
    lay->addWidget(icon);
  }
  auto* label = plain_label(text, _is_mobile() ? 19 : 14, tint, chip, true);
  label->setToolTip(hint);
  lay->addWidget(label);
  lay->addStretch(1);
  chip->setToolTip(hint);
  row->addWidget(chip);
}

void BattleHud::_populate_result_visuals(const ojson& summary) {
  auto* box = static_cast<QVBoxLayout*>(result_visual_box->layout());
  clear_layout(box);
  if (!_ctx.battle) return;
  const int ps = std::clamp(battle_view->player_side, 0, 1);
  auto* grid = new QGridLayout;
  grid->setSpacing(8);
  const bool surrendered = read_bool(summary, "surrendered", false);
  for (int side = 0; side < 2; ++side) {
    const bool mine = side == ps;
    auto* card = new BoxPanel(result_visual_box);
    card->set_box(CyberTheme::glass_box(CyberTheme::rgba(0.05, 0.09, 0.16, 0.85),
                                        CyberTheme::with_alpha(QColor(mine ? "#38BDF8" : "#EF4444"), 0.55), 10, 1, 8, 6, 0));
    auto* col = new QVBoxLayout(card);
    col->setContentsMargins(8, 6, 8, 6);
    col->setSpacing(2);
    col->addWidget(plain_label(tr_key(mine ? "UI_RESULT_ALLIES" : "UI_RESULT_ENEMIES"), _is_mobile() ? 16 : 13,
                               QColor(mine ? "#7DD3FC" : "#FCA5A5"), card, true),
                   0, Qt::AlignHCenter);
    // Losses stand two to a row, so a whole army's losses leave room for the rewards below.
    auto* losses = new QGridLayout;
    losses->setHorizontalSpacing(4);
    losses->setVerticalSpacing(0);
    col->addLayout(losses);
    int chips_in = 0;
    auto add_loss = [&](const QString& text, const QString& icon, const QColor& tint, const QString& hint) {
      auto* cell = new QHBoxLayout;
      _add_result_chip(cell, text, icon, tint, hint);
      losses->addLayout(cell, chips_in / 2, chips_in % 2);
      ++chips_in;
    };
    bool any = false;
    const bool fled = _links.world_battle() && !surrendered && _ctx.battle->retreated_side == side;
    for (const auto& [uid, loss] : _ctx.battle->get_unit_loss_summary(side)) {
      const int64_t survived = fled ? 0 : loss.survived;
      const int64_t lost = std::max<int64_t>(0, loss.initial - survived);
      if (lost <= 0) continue;
      any = true;
      const ojson* rec = _ctx.data.units.find(uid);
      const QString name = ui::tr_entity(QString::fromStdString(uid),
                                         rec ? QString::fromStdString(read_str(*rec, "name_zh", uid)) : QString::fromStdString(uid));
      add_loss(u8("\xE2\x88\x92%1").arg(lost), AssetStore::id_path("assets/units/%1.png", QString::fromStdString(uid)),
               QColor("#FCA5A5"), name);
    }
    if (!any) _add_result_chip(col, tr_key("UI_RES_NO_LOSSES"), QString(), QColor("#64748B"), QString());
    col->addStretch(1);
    grid->addWidget(card, 0, side);
  }
  box->addLayout(grid);

  auto* rewards = new BoxPanel(result_visual_box);
  rewards->set_box(CyberTheme::glass_box(CyberTheme::rgba(0.05, 0.09, 0.16, 0.85), CyberTheme::rgba(0.98, 0.8, 0.3, 0.45),
                                         10, 1, 8, 6, 0));
  auto* rcol = new QVBoxLayout(rewards);
  rcol->setContentsMargins(8, 6, 8, 6);
  rcol->setSpacing(2);
  rcol->addWidget(plain_label(tr_key("UI_RESULT_REWARDS") + ":", _is_mobile() ? 16 : 13, QColor("#FDE047"), rewards, true),
                  0, Qt::AlignHCenter);
  auto* chips = new QHBoxLayout;
  chips->setSpacing(6);
  int added = 0;
  if (const ojson* res = read_obj(summary, "resources")) {
    for (auto it = res->begin(); it != res->end(); ++it) {
      const int64_t amount = read_int(*res, it.key(), 0);
      if (amount == 0) continue;
      const QString code = QString::fromStdString(it.key());
      _add_result_chip(chips, QString::asprintf("%+lld ", static_cast<long long>(amount)) + tr_key("RES_" + code),
                       AssetStore::id_path("assets/resources/%1.png", code.toLower()),
                       QColor(amount > 0 ? "#F8DC86" : "#FCA5A5"), QString());
      ++added;
    }
  }
  if (const int64_t xp = read_int(summary, "xp_gained", 0); xp > 0) {
    _add_result_chip(chips, QStringLiteral("+%1 XP").arg(xp), QString(), QColor("#7DD3FC"), QString());
    ++added;
  }
  if (const int64_t d = read_int(summary, "distilled", 0); d > 0) {
    const ojson* rec = _ctx.data.units.find("OP_T1_BASE");
    const QString name = ui::tr_entity("OP_T1_BASE", rec ? QString::fromStdString(read_str(*rec, "name_zh")) : QString());
    _add_result_chip(chips, u8("+%1 \xC3\x97 %2").arg(d).arg(name), "assets/units/OP_T1_BASE.png", QColor("#6EE7B7"),
                     QString());
    ++added;
  }
  if (const ojson* relics = read_arr(summary, "relics_dropped")) {
    for (const ojson& r : *relics) {
      if (!r.is_string()) continue;
      const std::string id = r.get<std::string>();
      const ojson* rec = _ctx.data.relics.find(id);
      const QString name = ui::tr_entity(QString::fromStdString(id),
                                         rec ? QString::fromStdString(read_str(*rec, "name_zh", id)) : QString::fromStdString(id));
      _add_result_chip(chips, name, AssetStore::id_path("assets/relics/%1.png", QString::fromStdString(id)),
                       QColor("#D8B4FE"), name);
      ++added;
    }
  }
  if (added == 0) _add_result_chip(chips, tr_key("UI_RESULT_NONE"), QString(), QColor("#64748B"), QString());
  rcol->addLayout(chips);
  box->addWidget(rewards);
  box->addStretch(1);
}

void BattleHud::_show_result_emblem(const QString& emblem_id) {
  result_emblem_id = emblem_id;
  const QString path = AssetStore::id_path("assets/ui/results/%1.png", emblem_id);
  const QImage img = path.isEmpty() ? QImage() : ArtTexture::load_image(path);
  result_emblem->set_image(img);
  result_emblem->setVisible(!img.isNull());
}

void BattleHud::_fit_result_modal() {
  if (!result_modal || result_modal->isHidden()) return;
  QPointer<BattleHud> self(this);
  // A frame later, when the filled content has its size.
  FrameDriver::defer(this, [self] {
    if (!self || !self->result_modal || self->result_modal->isHidden()) return;
    self->result_visual_box->adjustSize();
    const int content = self->result_visual_box->sizeHint().height();
    const int cap = static_cast<int>(0.34 * self->_host->height());
    self->result_scroll->setMinimumHeight(std::clamp(content + 6, 76, std::max(76, cap)));
    self->result_scroll->verticalScrollBar()->setValue(0);
    self->result_card->adjustSize();
    self->result_town_art->setGeometry(self->result_card->rect());
  });
}

void BattleHud::_close_result_overlay() {
  CyberTheme::play_sfx(_host, "ui_click");
  result_modal->hide();
  bot_bar_ref->show();
  // The room test comes before the switch, which clears the room.
  const bool online = !_links.arena->_online_battle_room.isEmpty();
  const bool campaign = _links.world_battle();
  _show_mode(online ? ShellMode::LOBBY : campaign ? ShellMode::WORLD : ShellMode::DRAFT);
  if (!online && campaign) {
    _links.resume_world();
    if (const QString key = _links.take_chest_key(); !key.isEmpty()) {
      QPointer<BattleHud> self(this);
      FrameDriver::defer(this, [self, key] {
        if (!self || !self->_links.world_view) return;
        WorldMapView* view = self->_links.world_view;
        if (view->world_sim.map_objects.contains(key.toStdString())) view->_show_chest_dialog(key);
      });
    }
  }
}

bool BattleHud::_on_result_key(QKeyEvent* event) {
  const int key = event->key();
  if (key == Qt::Key_Escape) {
    _close_result_overlay();
    return true;
  }
  QList<QPushButton*> buttons;
  for (QPushButton* b : {result_secondary_btn, result_primary_btn})
    if (b && !b->isHidden()) buttons << b;
  QPushButton* focused = nullptr;
  for (QPushButton* b : buttons)
    if (b->hasFocus()) focused = b;
  if (key == Qt::Key_Tab || key == Qt::Key_Backtab || key == Qt::Key_Left || key == Qt::Key_Right) {
    if (buttons.isEmpty()) return true;
    const bool back = key == Qt::Key_Left || key == Qt::Key_Backtab;
    int at = focused ? static_cast<int>(buttons.indexOf(focused)) : -1;
    if (at < 0) at = 0;
    else at = (at + (back ? -1 : 1) + static_cast<int>(buttons.size())) % static_cast<int>(buttons.size());
    buttons[at]->setFocus(Qt::TabFocusReason);
    return true;
  }
  if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
    // With the focus lost elsewhere, Return still takes the default (primary) button.
    if (!focused && key != Qt::Key_Space && result_primary_btn && !result_primary_btn->isHidden())
      focused = result_primary_btn;
    if (focused) focused->click();
    return true;
  }
  return true;
}

void BattleHud::_release_result_overlay() {
  if (!result_modal) return;
  result_modal->hide();
  if (result_town_art) {
    result_town_art->set_image(QImage());
    result_town_art->hide();
  }
}

void BattleHud::_retry_from_result() {
  CyberTheme::play_sfx(_host, "ui_click");
  result_modal->hide();
  bot_bar_ref->show();
  _links.retry_manual_battle();
}


void BattleHud::_warm_result_and_card() {
  if (!sim) return;
  QStringList paths;
  for (const char* emblem : {"win", "loss", "draw"}) paths << AssetStore::id_path("assets/ui/results/%1.png", emblem);
  for (const BattleStack& s : _ctx.battle->stacks)
    paths << AssetStore::id_path("assets/units/%1.png", QString::fromStdString(s.unit_id));
  if (_links.world_battle && _links.world_battle() && _ctx.battle->siege_mode && _ctx.battle->heroes.size() > 1)
    paths << art_paths::town_backdrop(QString::fromStdString(_ctx.battle->heroes[1].faction_id));
  AssetStore::instance().warm(paths);
}

}  // namespace qdr
