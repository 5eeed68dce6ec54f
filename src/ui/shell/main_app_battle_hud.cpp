// Root screen: the battle HUD. Every refresh recomputes the bars from the battle and the battle
// screen; the turn strip reuses its entries, since the HUD refreshes many times a second.

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>

#include <algorithm>
#include <cmath>

#include "platform/backend/quendrel_api_service.h"
#include "platform/service_nodes.h"
#include "sim/battle/hex_combat_sim.h"
#include "ui/battle/hero_portrait.h"
#include "ui/battle/hex_battle_view.h"
#include "ui/hero/hero_inspector_modal.h"
#include "ui/kit/art_texture.h"
#include "ui/kit/asset_store.h"
#include "ui/kit/confirm_overlay.h"
#include "ui/kit/cyber_theme.h"
#include "ui/kit/frame_driver.h"
#include "ui/battle/battle_hud_widgets.h"
#include "ui/arena/arena_session.h"
#include "ui/shell/encounter_road.h"
#include "ui/shell/main_app.h"
#include "ui/kit/ui_text.h"
#include "ui/kit/box_label.h"

namespace qdr {

using ui::tr_fmt;
using ui::tr_key;

namespace {

const QColor PLAYER_SIDE("#38BDF8");
const QColor ENEMY_SIDE("#EF4444");
const QColor DEPLOY_SIDE("#FACC15");

QString u8(const char* s) { return QString::fromUtf8(s); }

// The first `n` characters of a text as code points (never half a surrogate pair).
QString first_code_points(const QString& s, int n) {
  QString out;
  int taken = 0;
  for (int i = 0; i < s.size() && taken < n; ++i) {
    out += s[i];
    if (s[i].isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate()) out += s[++i];
    ++taken;
  }
  return out;
}

QString unit_display_name(const DataLoader& loader, const BattleStack& s) {
  const ojson* rec = loader.units.find(s.unit_id);
  QString fallback = rec ? QString::fromStdString(read_str(*rec, "name_zh")) : QString();
  if (fallback.isEmpty()) fallback = QString::fromStdString(s.name_zh);
  return ui::tr_entity(QString::fromStdString(s.unit_id), fallback);
}

QImage unit_picture(const std::string& unit_id) {
  const QString path = AssetStore::id_path(QStringLiteral("assets/units/%1.png"), QString::fromStdString(unit_id));
  return path.isEmpty() ? QImage() : ArtTexture::load_image(path);
}

bool force_side(const BattleHeroState& h) {
  return h.force_name_key && h.force_name_key->is_string() && !h.force_name_key->get<std::string>().empty();
}

QuendrelApi* api_node() { return service_nodes::get<QuendrelApi>(QuendrelApi::NODE_NAME); }

// Looks kept as a key on the control, so an unchanged look is not installed again.
bool same_look(QWidget* w, const QString& key) {
  if (w->property("qdr_look").toString() == key) return true;
  w->setProperty("qdr_look", key);
  return false;
}

}  // namespace

bool MainApp::_battle_column_visible() const { return battle_container && !battle_container->isHidden(); }

bool MainApp::_hud_narrow() const { return _is_mobile() || width() < 1000; }

// ---------------------------------------------------------------- refresh

void MainApp::_refresh_battle_hud() {
  if (!sim || sim->heroes.size() < 2 || !_built) return;
  // The pinned protocols first: the bar's height below depends on them.
  _rebuild_protocol_bar();
  // Layout classes.
  const bool mobile = _is_mobile();
  const int win_w = width();
  const bool narrow = _hud_narrow();
  const int card_w = narrow ? 156 : (win_w < 1200 ? 220 : 240);
  const int strip_w = narrow ? 520 : (win_w < 1200 ? 370 : 420);
  const int bar_h = narrow ? 64 : 36;
  const int ps = std::clamp(battle_view->player_side, 0, 1);
  battle_round_lbl->setText(QStringLiteral("R%1").arg(sim->round_num));
  battle_round_lbl->setToolTip(tr_fmt("UI_BTL_ROUND_FMT", {sim->round_num}));
  battle_queue_scroll->setMinimumWidth(strip_w);
  for (CommanderCard* c : {btn_hero_atk_card, btn_hero_def_card}) {
    c->setMinimumWidth(card_w);
    // Wide windows give the name line room beyond the least width.
    c->set_width_cap(narrow ? card_w : card_w + std::max(0, (win_w - 1200) / 6) + 70);
  }

  // Commander cards.
  const BattleStack* act = sim->get_active_stack();
  const bool deploying = sim->tactics_phase;
  const bool running = !sim->finished;
  for (int v = 0; v < 2; ++v) {
    CommanderCard* card = v == 0 ? btn_hero_atk_card : btn_hero_def_card;
    HeroPortrait* pic = v == 0 ? hero_atk_portrait : hero_def_portrait;
    const int side = _card_side(v);
    const BattleHeroState& hero = sim->heroes[static_cast<size_t>(side)];
    const bool force = force_side(hero);
    const QString name = _battle_side_name(hero);
    QString name_line = name;
    if (!narrow && !force) name_line += u8(" \xC2\xB7 ") + tr_fmt("UI_BTL_HSTAT_FMT", {hero.atk, hero.def, hero.sp});
    QString meta;
    if (force) {
      meta = loader.factions.has(hero.faction_id) ? tr_key(QString::fromStdString("FAC_" + hero.faction_id))
                                                  : tr_key("UI_NEUTRAL_GUARD");
    } else {
      QString pips;
      const int64_t bars = std::clamp<int64_t>(sim->conc_bars[static_cast<size_t>(side)], 0, 3);
      for (int i = 0; i < 3; ++i) pips += i < bars ? u8("\xE2\x97\x86") : u8("\xE2\x97\x87");
      meta = u8("\xE2\x9C\xA6 ") + QStringLiteral("%1/%2  %3").arg(hero.tokens).arg(hero.max_tokens).arg(pips);
    }
    card->set_lines(name_line, meta);
    // The picture is set again only when it changes (setting restarts the portrait's light).
    const QImage img = _battle_side_portrait(hero);
    if (img.cacheKey() != pic->art().cacheKey() || img.isNull() != pic->art().isNull()) pic->set_art(img);
    card->setEnabled(!force);
    card->setToolTip(force ? name : tr_fmt("UI_BTL_HERO_TIP_FMT", {name}));
    // Looks.
    const bool live = !deploying && running;
    _style_commander_card(card, side == ps, live && act && act->side == side);
  }

  // Turn-order strip, from the pool.
  {
    const int limit = narrow ? 8 : 9;
    const std::vector<TurnOrderEntry> entries = sim->get_turn_order_preview_entries(limit);
    auto* row = static_cast<QHBoxLayout*>(battle_queue_entries->layout());
    std::vector<QWidget*> order;
    size_t used_entries = 0, used_dividers = 0;
    const int base = narrow ? 46 : 38;
    const int active_size = static_cast<int>(std::lround(base * 1.18));
    for (const TurnOrderEntry& e : entries) {
      if (e.separator) {
        if (used_dividers == _queue_dividers.size()) {
          auto* d = new BoxLabel(battle_queue_entries);
          d->setAttribute(Qt::WA_TransparentForMouseEvents, true);
          d->setAlignment(Qt::AlignCenter);
          StyleBox box = CyberTheme::glass_box(CyberTheme::rgba(0.2, 0.15, 0.03, 0.92), QColor("#FACC15"), 5, 1, 4, 2, 0);
          d->set_box(box);
          d->set_text_color(QColor("#FDE68A"));
          _queue_dividers.push_back(d);
        }
        BoxLabel* d = _queue_dividers[used_dividers++];
        d->setFont(CyberTheme::ui_font(narrow ? 15 : 13, true));
        d->setMinimumSize(30, narrow ? 34 : 40);
        d->setText(QStringLiteral("R%1").arg(e.round));
        order.push_back(d);
        continue;
      }
      if (e.stack_idx < 0 || static_cast<size_t>(e.stack_idx) >= sim->stacks.size()) continue;
      const BattleStack& s = sim->stacks[static_cast<size_t>(e.stack_idx)];
      if (used_entries == _queue_pool.size()) {
        auto* q = new QueueEntry(battle_queue_entries);
        connect(q, &QueueEntry::hovered, this, [this](int idx) { _on_queue_entry_mouse_entered(idx); });
        connect(q, &QueueEntry::unhovered, this, [this] { _on_queue_entry_mouse_exited(); });
        connect(q, &QPushButton::pressed, this, [this, q] { _on_queue_entry_mouse_entered(q->stack_idx); });
        connect(q, &QPushButton::released, this, [this] { _on_queue_entry_mouse_exited(); });
        connect(q, &QPushButton::clicked, this, [this, q] { _on_queue_entry_pressed(q->stack_idx); });
        _queue_pool.push_back(q);
      }
      QueueEntry* q = _queue_pool[used_entries++];
      q->stack_idx = e.stack_idx;
      const bool mine = s.side == ps;
      const QColor side_c = mine ? PLAYER_SIDE : ENEMY_SIDE;
      const QColor fill(mine ? "#102B45" : "#3B1720");
      const int sz = e.active ? active_size : base;
      q->setFixedSize(sz, sz);
      const QString look = QStringLiteral("%1%2%3").arg(mine).arg(e.active).arg(sz);
      if (!same_look(q, look)) {
        if (e.active) {
          StyleBox box = CyberTheme::glass_box(CyberTheme::lightened(fill, 0.18), CyberTheme::lightened(side_c, 0.55), 7,
                                               3, 1, 1, 4);
          box.shadow_color = CyberTheme::with_alpha(side_c, 0.7);
          box.shadow_offset = QPoint(0, 0);
          ButtonSkin skin;
          skin.normal = skin.hover = skin.pressed = skin.focus = box;
          skin.disabled = box;
          CyberTheme::set_button_skin(q, skin);
        } else {
          CyberTheme::style_button(q, fill, side_c, CyberTheme::darkened(side_c, 0.42), 6, 1, 1);
        }
      }
      const int inset = narrow ? 6 : 5;
      q->set_insets(inset, inset - 1, inset + 2);
      q->set_picture(unit_picture(s.unit_id));
      if (mobile) q->set_count(s.count, side_c, 28, 22, 17);
      else if (narrow) q->set_count(s.count, side_c, 22, 17, 12);
      else q->set_count(s.count, side_c, 18, 14, 11);
      q->setToolTip(u8("%1 \xC3\x97%2 \xC2\xB7 R%3").arg(unit_display_name(loader, s)).arg(s.count).arg(e.round));
      order.push_back(q);
    }
    // Re-seat the widgets only when the sequence changed.
    bool same = row->count() == static_cast<int>(order.size());
    for (int i = 0; same && i < row->count(); ++i) same = row->itemAt(i)->widget() == order[static_cast<size_t>(i)];
    if (!same) {
      while (row->count() > 0) delete row->takeAt(0);
      for (QWidget* w : order) row->addWidget(w, 0, Qt::AlignVCenter);
    }
    for (QWidget* w : order) w->show();
    for (size_t i = used_entries; i < _queue_pool.size(); ++i) _queue_pool[i]->hide();
    for (size_t i = used_dividers; i < _queue_dividers.size(); ++i) _queue_dividers[i]->hide();
  }

  // Visibility and enabling.
  const bool targeting = battle_view->targeting_mode != "NONE";
  const bool online = !arena->_online_battle_room.isEmpty();
  const bool locked = online && (battle_view->online_input_locked || sim->arena_next_side() != ps);
  const bool input_ok = !online || !locked;
  const BattleHeroState& my_hero = sim->heroes[static_cast<size_t>(ps)];
  const bool has_protocols = my_hero.protocols.is_array() && !my_hero.protocols.empty();
  const bool combat_controls = !deploying && (!narrow || !targeting);
  btn_proto_drawer->setVisible(has_protocols && combat_controls);
  btn_proto_drawer->setEnabled(input_ok);
  fav_proto_bar->setVisible(!deploying && !narrow);
  btn_ult->setVisible(combat_controls);
  btn_wait->setVisible(combat_controls);
  btn_skip->setVisible(combat_controls);
  btn_wait->setEnabled(input_ok);
  btn_skip->setEnabled(input_ok);
  btn_siege_drone->setVisible(sim->siege_mode && ps == 0 && combat_controls);
  btn_siege_drone->setText(tr_fmt("UI_SIEGE_DRONE", {sim->get_siege_drone_damage()}));
  btn_siege_drone->setEnabled(running && sim->siege_drone_ready && !sim->obstacles.cells().empty());
  btn_exec_target->setText(u8("\xE2\x96\xB8 ") + tr_key("UI_BATTLE_EXECUTE"));
  btn_exec_target->setVisible(!deploying && targeting && HexGrid::is_valid(battle_view->_touch_target_cell));
  btn_cancel->setVisible(!deploying && targeting);
  btn_auto->setVisible(!online && !deploying && !targeting && win_w >= 760);
  btn_retry->setVisible(!online && !deploying && !road->is_world_battle && !narrow);
  btn_tactics_done->setText(tr_key("UI_TACTICS_DONE"));
  btn_tactics_done->setVisible(deploying);
  btn_tactics_done->setEnabled(input_ok);

  // Bar height.
  bot_bar_ref->setMinimumHeight(std::max(mobile ? 68 : 38, bar_h + 2));
  for (QPushButton* b : bot_bar_ref->findChildren<QPushButton*>(QString(), Qt::FindDirectChildrenOnly))
    b->setFixedHeight(bar_h);

  // Status line and ultimate.
  bool ult_possible = false;
  if (act) {
    const auto unit_args = [&](const BattleStack& s) {
      return std::vector<TextArg>{unit_display_name(loader, s), s.tier, s.count};
    };
    if (act->side == ps) {
      const ojson& skill = act->concentration_skill;
      if (skill.is_object() && act->skill_uses_left > 0 &&
          sim->conc_bars[static_cast<size_t>(ps)] >= read_int(skill, "bars", 1))
        ult_possible = true;
      if (deploying && online && sim->tactics_side != ps) {
        _hud_status_base = tr_key("UI_ONLINE_TACTICS_WAIT");
        _hud_status_look = 2;
      } else if (deploying) {
        _hud_status_base = tr_key("UI_TACTICS_STATUS");
        _hud_status_look = 1;
      } else if (HexGrid::is_valid(battle_view->pending_move_cell)) {
        const auto it = battle_view->reachable_cells.find(battle_view->pending_move_cell);
        _hud_status_base = tr_fmt("UI_BATTLE_MOVE_CONFIRM", {it == battle_view->reachable_cells.end() ? 0 : it->second});
        _hud_status_look = 0;
      } else {
        _hud_status_base = tr_fmt(narrow ? "UI_TURN_HINT_TOUCH" : "UI_TURN_HINT", unit_args(*act)) + "  ";
        _hud_status_look = 0;
      }
    } else {
      if (deploying && sim->tactics_side == ps) {
        _hud_status_base = tr_key("UI_TACTICS_STATUS");
        _hud_status_look = 1;
      } else if (deploying) {
        _hud_status_base = tr_key("UI_ONLINE_TACTICS_WAIT");
        _hud_status_look = 2;
      } else {
        _hud_status_base = tr_fmt("UI_ENEMY_TURN_FMT", unit_args(*act));
        _hud_status_look = 2;
      }
    }
  }
  QString status = _hud_status_base;
  if (online && running && arena->_online_turn_deadline_ms > 0) {
    QuendrelApi* api = api_node();
    const int64_t now = api ? api->get_server_now_ms() : QDateTime::currentMSecsSinceEpoch();
    const int64_t left = arena->_online_turn_deadline_ms - now;
    const int64_t secs = std::max<int64_t>(0, left <= 0 ? 0 : (left + 999) / 1000);
    status = status.trimmed() + u8("  \xC2\xB7  ") + tr_fmt("UI_ONLINE_TURN_TIMER_FMT", {secs});
  }
  btn_ult->setEnabled(ult_possible && input_ok);
  // Looks of the status line.
  if (_hud_status_look == 1) _style_turn_status(QColor("#FDE68A"), DEPLOY_SIDE);
  else if (_hud_status_look == 2) _style_turn_status(QColor("#FECACA"), ENEMY_SIDE);
  else _style_turn_status(QColor("#BAE6FD"), PLAYER_SIDE);

  // Readiness marks.
  const bool my_turn = !deploying && running && act && act->side == ps && btn_proto_drawer->isEnabled();
  const bool can_cast = my_turn && sim->can_hero_cast_any_protocol(ps);
  btn_proto_drawer->setText(u8("\xE2\x9C\xA6 ") + tr_key("UI_PROTOCOLS") + (can_cast ? u8(" \xE2\x97\x8F") : QString()));
  if (!same_look(btn_proto_drawer, can_cast ? "bright" : "muted")) {
    if (can_cast)
      CyberTheme::style_button(btn_proto_drawer, CyberTheme::rgba(0.06, 0.22, 0.36, 0.96), QColor("#38BDF8"),
                               CyberTheme::rgba(0.10, 0.34, 0.54, 0.98), 8, 10, 4);
    else
      CyberTheme::style_button(btn_proto_drawer, CyberTheme::rgba(0.06, 0.11, 0.20, 0.90),
                               CyberTheme::rgba(0.28, 0.40, 0.56, 0.42), CyberTheme::rgba(0.09, 0.19, 0.32, 0.96), 8, 10, 4);
    if (const ButtonSkin* sk = CyberTheme::button_skin(btn_proto_drawer)) {
      ButtonSkin s = *sk;
      s.font_color = QColor(can_cast ? "#E0F2FE" : "#94A3B8");
      CyberTheme::set_button_skin(btn_proto_drawer, s);
    }
  }
  const bool ult_ready = my_turn && btn_ult->isEnabled();
  btn_ult->setText(u8("\xE2\x98\x85 ") + tr_key("UI_ULT") + (ult_ready ? u8(" \xE2\x97\x8F") : QString()));
  if (!same_look(btn_ult, ult_ready ? "gold" : "muted")) {
    if (ult_ready)
      CyberTheme::style_button(btn_ult, CyberTheme::rgba(0.28, 0.17, 0.04, 0.96), QColor("#FACC15"),
                               CyberTheme::rgba(0.38, 0.24, 0.06, 0.98), 8, 10, 4);
    else
      CyberTheme::style_button(btn_ult, CyberTheme::rgba(0.06, 0.11, 0.20, 0.88), CyberTheme::rgba(0.28, 0.40, 0.56, 0.38),
                               CyberTheme::rgba(0.09, 0.19, 0.32, 0.94), 8, 10, 4);
    if (const ButtonSkin* sk = CyberTheme::button_skin(btn_ult)) {
      ButtonSkin s = *sk;
      s.font_color = QColor(ult_ready ? "#FEF08A" : "#94A3B8");
      CyberTheme::set_button_skin(btn_ult, s);
    }
  }

  // Auto combat.
  const bool auto_on = battle_view->auto_play && running;
  btn_auto_speed->setVisible(auto_on);
  btn_auto_stop->setVisible(auto_on);
  btn_auto_skip->setVisible(auto_on);
  if (auto_on) {
    for (QWidget* w : {static_cast<QWidget*>(btn_proto_drawer), static_cast<QWidget*>(btn_wait),
                       static_cast<QWidget*>(btn_skip), static_cast<QWidget*>(btn_ult), static_cast<QWidget*>(btn_auto),
                       static_cast<QWidget*>(btn_retry), static_cast<QWidget*>(btn_cancel), fav_proto_bar,
                       static_cast<QWidget*>(btn_exec_target), static_cast<QWidget*>(btn_siege_drone)})
      w->hide();
    btn_auto_speed->setText(u8("\xE2\x96\xB8 %1\xC3\x97").arg(std::llround(battle_view->auto_speed)));
    btn_auto_stop->setText(tr_key("UI_AUTO_TAKE_CONTROL"));
    btn_auto_skip->setText(u8("\xC2\xBB ") + tr_key("UI_AUTO_SKIP_END"));
    status = tr_key("UI_AUTO_RUNNING") + "  " + status;
  }
  // A shown notice stays until the battle moves on.
  if (!battle_status_text.isEmpty()) {
    if (_battle_status_mark == _battle_state_mark())
      status = battle_status_text;
    else
      battle_status_text.clear();
  }
  hud_status_label->setText(status);
}

void MainApp::_style_turn_status(const QColor& text, const QColor& side) {
  const QString key = text.name() + side.name();
  hud_status_label->set_text_color(text);
  if (same_look(hud_status_label, key)) return;
  StyleBox box;
  box.bg = QColor::fromRgbF(side.redF() * 0.18f, side.greenF() * 0.18f, side.blueF() * 0.18f, 0.72f);
  box.border = side;
  box.border_left = 5;
  box.set_radius_all(6);
  box.margin_left = 12;
  box.margin_right = 10;
  box.margin_top = box.margin_bottom = 3;
  hud_status_label->set_box(box);
}

// ---------------------------------------------------------------- cards

int MainApp::_card_side(int visual_side) const {
  const int ps = battle_view ? std::clamp(battle_view->player_side, 0, 1) : 0;
  const bool offline = !battle_view || !battle_view->online_action;
  if (offline && sim && sim->siege_mode && ps == 1) return visual_side == 0 ? 0 : 1;
  return visual_side == 0 ? ps : 1 - ps;
}

void MainApp::_style_commander_card(CommanderCard* card, bool is_ally, bool is_active) {
  if (!card) return;
  const QColor side = is_ally ? PLAYER_SIDE : ENEMY_SIDE;
  const QColor fill(is_ally ? "#0A2740" : "#3B1720");
  const QColor idle(is_ally ? "#07182A" : "#24121A");
  const QColor pressed(is_ally ? "#123C5D" : "#581F2A");
  const QString key = QStringLiteral("%1%2").arg(is_ally).arg(is_active);
  if (!same_look(card, key)) {
    CyberTheme::style_button(card, is_active ? fill : idle, is_active ? CyberTheme::lightened(side, 0.3) : side, pressed,
                             9, 6, 3);
    if (is_active) {
      if (const ButtonSkin* sk = CyberTheme::button_skin(card)) {
        ButtonSkin s = *sk;
        StyleBox glow = CyberTheme::glass_box(fill, CyberTheme::lightened(side, 0.45), 9, 2, 6, 3, 8);
        glow.shadow_color = CyberTheme::with_alpha(side, 0.75);
        glow.shadow_offset = QPoint(0, 0);
        s.normal = glow;
        s.hover = glow;
        CyberTheme::set_button_skin(card, s);
      }
    }
  }
  if (is_active) card->start_pulse();
  else card->stop_pulse();
}

QString MainApp::_battle_side_name(const BattleHeroState& hero) const {
  if (hero.id == "H_BLACKBOX_VOID") return QStringLiteral("%1 Lv.%2").arg(tr_key("H_BLACKBOX_VOID")).arg(hero.level);
  if (force_side(hero)) return tr_key(QString::fromStdString(hero.force_name_key->get<std::string>()));
  QString fallback = QString::fromStdString(hero.name_zh);
  if (fallback.isEmpty()) {
    const ojson* rec = loader.heroes.find(hero.id);
    fallback = rec ? QString::fromStdString(read_str(*rec, "name_zh")) : QString();
  }
  if (fallback.isEmpty()) fallback = QString::fromStdString(hero.id);
  return ui::tr_entity(QString::fromStdString(hero.id), fallback);
}

QImage MainApp::_battle_side_portrait(const BattleHeroState& hero) const {
  QString path;
  if (hero.portrait && hero.portrait->is_string()) path = QString::fromStdString(hero.portrait->get<std::string>());
  if (path.isEmpty() && !force_side(hero)) {
    if (const ojson* rec = loader.heroes.find(hero.id)) path = QString::fromStdString(read_str(*rec, "portrait"));
  }
  if (path.isEmpty()) return {};
  // Paths are relative to the data directory; one that already names it is cut back to that.
  const QString root = QString::fromStdString(loader.data_dir);
  if (!root.isEmpty() && path.startsWith(root)) path = path.mid(root.size());
  while (path.startsWith('/')) path.remove(0, 1);
  return ArtTexture::load_image(path);
}

void MainApp::_open_battle_hero_intel(int side) {
  if (!hero_modal || !sim || side < 0 || side > 1 || sim->heroes.size() < 2) return;
  if (force_side(sim->heroes[static_cast<size_t>(side)])) return;
  CyberTheme::play_sfx(this, "ui_click");
  hero_modal->open_battle_hero(loader, *sim, side, std::clamp(battle_view->player_side, 0, 1));
}

// ---------------------------------------------------------------- strip entries

void MainApp::_on_queue_entry_mouse_entered(int stack_idx) { battle_view->set_queue_highlight(stack_idx); }

void MainApp::_on_queue_entry_mouse_exited() { battle_view->set_queue_highlight(-1); }

void MainApp::_on_queue_entry_pressed(int stack_idx) { battle_view->inspect_stack_by_index(stack_idx); }

// ---------------------------------------------------------------- pinned favourites

void MainApp::_rebuild_protocol_bar() {
  if (!fav_proto_bar) return;
  auto* row = static_cast<QHBoxLayout*>(fav_proto_bar->layout());
  const auto clear = [&] {
    while (row->count() > 0) {
      QLayoutItem* it = row->takeAt(0);
      if (QWidget* w = it->widget()) w->deleteLater();
      delete it;
    }
    _pins_key.clear();
  };
  if (!sim || sim->heroes.size() < 2 || _is_mobile()) {
    if (!_pins_key.isEmpty() || row->count() > 0) clear();
    return;
  }
  const int ps = std::clamp(battle_view->player_side, 0, 1);
  const BattleHeroState& hero = sim->heroes[static_cast<size_t>(ps)];
  QStringList known;
  if (hero.protocols.is_array())
    for (const ojson& p : hero.protocols)
      if (p.is_string() && loader.protocols.has(p.get<std::string>())) known << QString::fromStdString(p.get<std::string>());
  QStringList pins;
  for (const std::string& f : favorite_protocols)
    if (known.contains(QString::fromStdString(f)) && pins.size() < 2) pins << QString::fromStdString(f);
  if (pins.isEmpty()) pins = known.mid(0, 2);
  const BattleStack* act = sim->get_active_stack();
  const bool turn_ok = !sim->finished && act && act->side == ps && !sim->hero_cast_used_round[static_cast<size_t>(ps)];
  struct Pin {
    QString id, name;
    int64_t cost;
    bool enabled;
  };
  std::vector<Pin> list;
  QString key = ui::current_locale_code();
  for (const QString& id : pins) {
    const ojson& rec = *loader.protocols.find(id.toStdString());
    const QString name = ui::tr_entity(id, QString::fromStdString(read_str(rec, "name_zh", id.toStdString())));
    const int64_t cost = HexCombatSim::protocol_token_cost(hero, rec);
    const bool enabled = turn_ok && hero.tokens >= cost;
    list.push_back({id, name, cost, enabled});
    key += QStringLiteral("|%1:%2:%3").arg(id).arg(cost).arg(enabled);
  }
  // Same pins, costs and states: the row stays as it is.
  if (key == _pins_key && row->count() == static_cast<int>(list.size())) return;
  clear();
  _pins_key = key;
  for (const Pin& p : list) {
    auto* b = new QPushButton(fav_proto_bar);
    b->setObjectName("FavProtoPin");
    b->setFocusPolicy(Qt::NoFocus);
    b->setText(u8("\xE2\x98\x85") + first_code_points(p.name, 4) + u8(" \xC2\xB7 ") + QString::number(p.cost));
    b->setToolTip(QStringLiteral("%1 (%2)").arg(p.name, tr_fmt("UI_TOKEN_COST_FMT", {p.cost})));
    b->setFixedHeight(34);
    b->setFont(CyberTheme::ui_font(13));
    CyberTheme::style_button(b, CyberTheme::rgba(0.07, 0.13, 0.24, 0.92), CyberTheme::rgba(0.22, 0.74, 0.97, 0.45),
                             CyberTheme::rgba(0.10, 0.30, 0.50, 0.98), 8, 8, 4);
    b->setEnabled(p.enabled);
    b->setProperty("protocol_id", p.id);
    const QString id = p.id, name = p.name;
    connect(b, &QPushButton::clicked, this, [this, id, name] {
      CyberTheme::play_sfx(this, "ui_click");
      battle_view->set_selected_protocol(id.toStdString());
      btn_cancel->show();
      hud_status_label->setText(tr_fmt("UI_CAST_HINT", {name}) + "  ");
    });
    row->addWidget(b);
  }
}

// ---------------------------------------------------------------- actions

void MainApp::_on_use_ult() {
  if (!battle_view->start_ult_targeting()) return;
  _refresh_battle_hud();
  if (battle_view->targeting_mode != "NONE") hud_status_label->setText(tr_key("UI_ULT_TARGET_HINT") + "  ");
}

void MainApp::_start_auto_combat() {
  if (!sim || sim->finished || sim->tactics_phase || !arena->_online_battle_room.isEmpty()) return;
  _battle_used_auto = true;
  battle_view->start_auto_play();
  CyberTheme::play_sfx(this, "skill_support");
  _refresh_battle_hud();
}

void MainApp::_run_quick_auto_combat() {
  if (!sim || sim->finished) return;
  battle_view->finish_auto_play_instantly();
  _refresh_battle_hud();
}

// ---------------------------------------------------------------- inspection

void MainApp::_on_stack_inspected(int stack_idx) {
  if (!sim || stack_idx < 0 || static_cast<size_t>(stack_idx) >= sim->stacks.size()) return;
  const BattleStack& s = sim->stacks[static_cast<size_t>(stack_idx)];
  if (s.unit_id.empty()) return;
  inspected_unit_id = QString::fromStdString(s.unit_id);
  inspector_unit->set_image(unit_picture(s.unit_id));
  QString name = unit_display_name(loader, s);
  if (s.ranged) name += u8(" \xC2\xB7 ") + tr_key("UI_UNIT_TAG_RANGED");
  else if (s.flying) name += u8(" \xC2\xB7 ") + tr_key("UI_UNIT_TAG_FLYING");
  const QString mark = s.side == 0 ? u8("\xE2\x97\x8F ") : u8("\xE2\x96\xB2 ");
  QStringList ids;
  for (const auto& [id, turns] : s.statuses.items()) {
    (void)turns;
    ids << QString::fromStdString(id);
  }
  const QString statuses = ids.isEmpty() ? QString() : tr_key("UI_BTL_STATUS_PREFIX") + ids.join(", ");
  const QString retal = tr_key(s.retaliations_left > 0 ? "UI_BTL_RETAL_READY" : "UI_BTL_RETAL_USED");
  inspector_label->setText(tr_fmt("UI_BTL_INSPECT_FMT",
                                  {mark, name, s.tier, s.count, s.atk + s.atk_buff, s.def + s.def_buff, s.dmg_min,
                                   s.dmg_max, sim->_eff_speed(s), s.top_hp, s.max_hp, s.shield_hp, retal, statuses}));
  QPalette pal = inspector_label->palette();
  pal.setColor(QPalette::WindowText, QColor(s.side == 0 ? "#BAE6FD" : "#FECACA"));
  inspector_label->setPalette(pal);
  battle_inspector_panel->show();
}

void MainApp::_show_obstacle_preview(QPoint cell_pt, const QVariantMap& obstacle) {
  if (!sim) return;
  const Cell cell{cell_pt.x(), cell_pt.y()};
  const QString art = obstacle.value("siege_art").toString();
  static const QStringList known = {"gate", "tower", "wall", "sanctum_barrier"};
  const QString title_key = known.contains(art) ? "UI_OBSTACLE_" + art.toUpper() : QStringLiteral("UI_OBSTACLE_GENERIC");
  const int64_t damage = std::max<int64_t>(0, sim->preview_obstacle_damage(cell));
  const qlonglong hp = obstacle.value("hp").toLongLong();
  const qlonglong max_hp = obstacle.contains("max_hp") ? obstacle.value("max_hp").toLongLong() : hp;
  QString body = tr_fmt("UI_OBSTACLE_HP", {static_cast<int64_t>(hp), static_cast<int64_t>(max_hp)}) + "\n" +
                 (damage > 0 ? tr_fmt("UI_OBSTACLE_DAMAGE", {damage}) : tr_key("UI_OBSTACLE_OUT_OF_RANGE"));
  ConfirmOptions o;
  o.title = tr_key(title_key);
  o.body = body;
  o.confirm_text = tr_key(damage > 0 ? "UI_OBSTACLE_ATTACK" : "UI_CLOSE");
  o.show_cancel = damage > 0;
  std::weak_ptr<HexCombatSim> opened = sim;
  const size_t log_len = sim->action_log.size();
  if (damage > 0) {
    QPointer<MainApp> self(this);
    o.on_confirm = [self, opened, log_len, cell] {
      if (!self) return;
      const auto now = opened.lock();
      // Only the very moment the dialog showed: same battle, no turn taken, still on screen.
      if (!now || now != self->sim || now->action_log.size() != log_len || !self->_battle_column_visible()) return;
      self->battle_view->_handle_cell_click(cell);
    };
  }
  CyberTheme::show_confirm(this, o);
}

// ---------------------------------------------------------------- texts

void MainApp::_apply_battle_locale_texts() {
  btn_battle_menu->setText(u8("\xE2\x89\xA1 ") + tr_key("UI_GAME_MENU"));
  btn_proto_drawer->setText(u8("\xE2\x9C\xA6 ") + tr_key("UI_PROTOCOLS"));
  btn_wait->setText(u8("\xE2\x97\x87 ") + tr_key("UI_WAIT"));
  btn_skip->setText(u8("\xC2\xBB ") + tr_key("UI_SKIP"));
  btn_ult->setText(u8("\xE2\x98\x85 ") + tr_key("UI_ULT"));
  btn_cancel->setText(u8("\xE2\x9C\x95 ") + tr_key("UI_CANCEL"));
  btn_exec_target->setText(u8("\xE2\x96\xB8 ") + tr_key("UI_BATTLE_EXECUTE"));
  btn_auto->setText(tr_key("UI_AUTO_COMBAT"));
  btn_retry->setText(tr_key("UI_RETRY_MANUAL"));
  btn_tactics_done->setText(tr_key("UI_TACTICS_DONE"));
  result_secondary_btn->setText(tr_key("UI_RETRY_MANUAL"));
  if (_battle_column_visible()) {
    _pins_key.clear();
    _rebuild_protocol_bar();
    _refresh_battle_hud();
  }
}

}  // namespace qdr
