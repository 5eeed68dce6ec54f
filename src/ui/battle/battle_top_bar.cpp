/*
 * Builds the battle's top bar once and refills it from the running battle on each refresh. `build`
 * makes the menu, two commander cards, the round pill and a scrolling turn-order strip; `refresh`
 * writes the texts, portraits and strip entries, then hands the widths to `_fit`, which measures
 * that content and decides between one row and two. Strip widgets come from pools that grow and
 * are never emptied here, and pointer events on them go out through the hooks. `build` must come
 * before `refresh`, which also needs the view and the battle to be set.
 */
#include "ui/battle/battle_top_bar.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "sim/battle/hex_combat_sim.h"
#include "ui/battle/battle_column_widgets.h"
#include "ui/battle/hex_battle_view.h"
#include "ui/cards/hero_portrait.h"
#include "ui/kit/art_texture.h"
#include "ui/kit/box_label.h"
#include "ui/kit/box_panel.h"
#include "ui/kit/cyber_theme.h"
#include "ui/kit/screen_context.h"
#include "ui/kit/ui_text.h"

namespace qdr {

using ui::tr_fmt;
using ui::tr_key;

namespace {

QString u8(const char* s) { return QString::fromUtf8(s); }

}  // namespace

BattleTopBar::BattleTopBar(ScreenContext& ctx, QObject* parent) : QObject(parent), _ctx(ctx) {}

// The hooks are kept because the strip's entries are created later, during a refresh, and call
// `highlight` and `inspect` from there. The returned widget is a child of `column`, but the caller
// still has to place it.
QWidget* BattleTopBar::build(QWidget* column, bool mobile, Hooks hooks) {
  _hooks = std::move(hooks);
  // The top bar.
  _margin = new QWidget(column);
  _margin->setObjectName("BattleTopMargin");
  auto* top_margin = new QHBoxLayout(_margin);
  top_margin->setContentsMargins(0, 0, 0, 0);
  auto* top_panel = new BoxPanel(_margin);
  top_panel->setObjectName("BattleTopPanel");
  top_panel->set_box(CyberTheme::glass_box(CyberTheme::rgba(0.03, 0.07, 0.13, 0.86),
                                           CyberTheme::rgba(0.22, 0.74, 0.97, 0.30), 10, 1, 8, 4, 6));
  top_margin->addWidget(top_panel);
  // The top row; the middle group moves to a second row when the row cannot hold everything.
  auto* top_col = new QVBoxLayout(top_panel);
  top_col->setContentsMargins(8, 4, 8, 4);
  top_col->setSpacing(4);
  auto* top_row = new QHBoxLayout;
  top_row->setContentsMargins(0, 0, 0, 0);
  top_row->setSpacing(8);
  top_col->addLayout(top_row);
  _top_row = top_row;
  _top_wrap_row = new QHBoxLayout;
  _top_wrap_row->setContentsMargins(0, 0, 0, 0);
  _top_wrap_row->setSpacing(0);
  top_col->addLayout(_top_wrap_row);
  top_panel->setMinimumHeight(40);

  _menu = bar_button(top_panel, "BtnBattleMenu");
  _menu->setFont(CyberTheme::ui_font(mobile ? 20 : 15));
  _menu->setMinimumSize(mobile ? 96 : 76, mobile ? 44 : 36);
  _menu_popup = new QMenu(_menu);
  _menu_popup->setObjectName("BattleMenuPopup");
  CyberTheme::style_popup_menu(_menu_popup);

  auto make_card = [&](bool mirrored, const char* name, const char* portrait, const char* name_lbl,
                       const char* meta_lbl) {
    auto* card = new CommanderCard(mirrored, top_panel);
    card->setObjectName(name);
    card->setMinimumSize(mobile ? 210 : 268, 40);
    card->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // The lit portrait over the card's plain picture slot.
    auto* lit = new HeroPortrait(card);
    lit->setObjectName(portrait);
    // Clicks on the portrait fall through to the card beneath, so the whole card acts as one
    // button.
    lit->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    lit->setFixedSize(34, 34);
    delete card->layout()->replaceWidget(card->portrait, lit);  // the old item is ours to free
    // Replacing only takes the plain picture out of the layout; it stays a child of the card and
    // would still be drawn if it were not hidden.
    card->portrait->hide();
    card->name_lbl->setObjectName(name_lbl);
    card->meta_lbl->setObjectName(meta_lbl);
    if (mobile) {
      card->name_lbl->setFont(CyberTheme::ui_font(17, true));
      card->meta_lbl->setFont(CyberTheme::ui_font(14));
    }
    return std::make_pair(card, lit);
  };
  auto [atk, atk_pic] = make_card(false, "BtnHeroAtkCard", "HeroAtkPortrait", "HeroAtkName", "HeroAtkMeta");
  auto [def, def_pic] = make_card(true, "BtnHeroDefCard", "HeroDefPortrait", "HeroDefName", "HeroDefMeta");
  _atk_card = atk;
  _def_card = def;
  _atk_portrait = atk_pic;
  _def_portrait = def_pic;

  auto* middle = new QWidget(top_panel);
  middle->setObjectName("BattleTopMiddle");
  _top_middle = middle;
  auto* mid_row = new QHBoxLayout(middle);
  mid_row->setContentsMargins(0, 0, 0, 0);
  mid_row->setSpacing(6);
  _round = new BoxLabel(middle);
  _round->setObjectName("BattleRoundLbl");
  _round->setAlignment(Qt::AlignCenter);
  _round->setFont(CyberTheme::ui_font(mobile ? 18 : 14, true));
  _round->set_text_color(QColor("#FDE68A"));
  _round->set_box(CyberTheme::glass_box(CyberTheme::rgba(0.2, 0.15, 0.03, 0.85), QColor("#FACC15"), 8, 1,
                                                  8, 3, 0));
  _round->setMinimumWidth(40);
  _round->setFixedHeight(mobile ? 36 : 28);
  _queue_scroll = new QScrollArea(middle);
  _queue_scroll->setObjectName("BattleTurnQueueScroll");
  _queue_scroll->setFrameShape(QFrame::NoFrame);
  _queue_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  _queue_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  _queue_scroll->setWidgetResizable(true);
  _queue_scroll->setMinimumSize(mobile ? 520 : 370, mobile ? 64 : 54);
  _queue_scroll->setMaximumHeight(mobile ? 64 : 54);
  _queue_scroll->viewport()->setAutoFillBackground(false);
  _queue_scroll->setAutoFillBackground(false);
  _queue_entries = new QWidget;
  _queue_entries->setObjectName("BattleTurnQueueEntries");
  _queue_entries->setAutoFillBackground(false);
  auto* entries = new QHBoxLayout(_queue_entries);
  entries->setContentsMargins(0, 0, 0, 0);
  entries->setSpacing(3);
  entries->setAlignment(Qt::AlignCenter);
  // The scroll area takes ownership of the entries widget here, which is why that was created
  // without a parent.
  _queue_scroll->setWidget(_queue_entries);
  CyberTheme::enable_touch_scroll(_queue_scroll, mobile ? 12 : 8, Qt::Horizontal);
  mid_row->addWidget(_round, 0, Qt::AlignVCenter);
  mid_row->addWidget(_queue_scroll, 1);

  // The order matters to `_fit`: menu 0, card 1, stretch 2, middle 3, stretch 4, card 5. It puts
  // the middle group or the round pill back at index 3, between the two stretches.
  top_row->addWidget(_menu);
  top_row->addWidget(_atk_card);
  top_row->addStretch(1);
  top_row->addWidget(middle);
  top_row->addStretch(1);
  top_row->addWidget(_def_card);
  return _margin;
}

// The content is written first and measured last, because `_fit` reads the size hints of the round
// pill and of the strip's entries. `narrow` picks the compact sizes, while `mobile` affects the
// count badges and the menu's least width.
void BattleTopBar::refresh(int win_w, int win_h, bool narrow, bool mobile) {
  const int card_w = narrow ? 156 : (win_w < 1200 ? 220 : 240);
  const int strip_w = narrow ? 520 : (win_w < 1200 ? 370 : 420);
  // The side is clamped to 0 or 1 because it is compared with the battle's side numbers below.
  const int ps = std::clamp(_view->player_side, 0, 1);
  _round->setText(QStringLiteral("R%1").arg(_ctx.battle->round_num));
  _round->setToolTip(tr_fmt("UI_BTL_ROUND_FMT", {_ctx.battle->round_num}));
  _queue_scroll->setMinimumWidth(strip_w);
  for (CommanderCard* c : {_atk_card, _def_card}) c->setMinimumWidth(card_w);
  // Wide windows give the name line room beyond the least width.
  const int card_cap = narrow ? card_w : card_w + std::max(0, (win_w - 1200) / 6) + 70;

  // Commander cards.
  const BattleStack* act = _ctx.battle->get_active_stack();
  const bool deploying = _ctx.battle->tactics_phase;
  const bool running = !_ctx.battle->finished;
  // `v` is the place on screen, 0 for the left card and 1 for the right; `card_side` turns it into
  // the battle's side, which indexes the heroes and the concentration bars.
  for (int v = 0; v < 2; ++v) {
    CommanderCard* card = v == 0 ? _atk_card : _def_card;
    HeroPortrait* pic = v == 0 ? _atk_portrait : _def_portrait;
    const int side = card_side(v);
    const BattleHeroState& hero = _ctx.battle->heroes[static_cast<size_t>(side)];
    const bool force = force_side(hero);
    const QString name = side_name(hero);
    QString name_line = name;
    if (!narrow && !force) name_line += u8(" \xC2\xB7 ") + tr_fmt("UI_BTL_HSTAT_FMT", {hero.atk, hero.def, hero.sp});
    QString meta;
    if (force) {
      meta = _ctx.data.factions.has(hero.faction_id) ? tr_key(QString::fromStdString("FAC_" + hero.faction_id))
                                                  : tr_key("UI_NEUTRAL_GUARD");
    } else {
      QString pips;
      // Clamping keeps the row at three pips whatever the battle holds: a value of 2 gives two
      // filled and one hollow, and 5 gives three filled.
      const int64_t bars = std::clamp<int64_t>(_ctx.battle->conc_bars[static_cast<size_t>(side)], 0, 3);
      for (int i = 0; i < 3; ++i) pips += i < bars ? u8("\xE2\x97\x86") : u8("\xE2\x97\x87");
      meta = u8("\xE2\x9C\xA6 ") + QStringLiteral("%1/%2  %3").arg(hero.tokens).arg(hero.max_tokens).arg(pips);
    }
    card->set_lines(name_line, meta);
    // The picture is set again only when it changes (setting restarts the portrait's light).
    const QImage img = side_portrait(hero);
    // Copies of one `QImage` share a cache key, so an unchanged picture is recognised without
    // comparing pixels.
    if (img.cacheKey() != pic->art().cacheKey() || img.isNull() != pic->art().isNull()) pic->set_art(img);
    // A force without a commander has its card disabled, so it cannot be clicked, and its tooltip
    // is just the name.
    card->setEnabled(!force);
    card->setToolTip(force ? name : tr_fmt("UI_BTL_HERO_TIP_FMT", {name}));
    // Looks.
    const bool live = !deploying && running;
    style_card(card, side == ps, live && act && act->side == side);
  }

  // Turn-order strip, from the pool.
  {
    const int limit = narrow ? 8 : 9;
    const std::vector<TurnOrderEntry> entries = _ctx.battle->get_turn_order_preview_entries(limit);
    auto* row = static_cast<QHBoxLayout*>(_queue_entries->layout());
    std::vector<QWidget*> order;
    size_t used_entries = 0, used_dividers = 0;
    const int base = narrow ? 46 : 38;
    // The active entry is 18% larger: 38 gives 44.84, rounded to 45, and 46 gives 54.28, rounded
    // to 54.
    const int active_size = static_cast<int>(std::lround(base * 1.18));
    for (const TurnOrderEntry& e : entries) {
      if (e.separator) {
        // A divider is created only when those made so far are all in use in this pass; its font,
        // size and text are set again on each use, as `narrow` and the round can change.
        if (used_dividers == _queue_dividers.size()) {
          auto* d = new BoxLabel(_queue_entries);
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
      // An entry whose index does not fit the current stacks is skipped before it takes a widget
      // from the pool.
      if (e.stack_idx < 0 || static_cast<size_t>(e.stack_idx) >= _ctx.battle->stacks.size()) continue;
      const BattleStack& s = _ctx.battle->stacks[static_cast<size_t>(e.stack_idx)];
      if (used_entries == _queue_pool.size()) {
        auto* q = new QueueEntry(_queue_entries);
        connect(q, &QueueEntry::hovered, this, [this](int idx) { _hooks.highlight(idx); });
        connect(q, &QueueEntry::unhovered, this, [this] { _hooks.highlight(-1); });
        // A pooled entry stands for different stacks over time, so these handlers read its index
        // when the signal fires instead of capturing the one it was created with. Press and
        // release drive the same highlight as hovering, which serves touch input, and -1 clears
        // it.
        connect(q, &QPushButton::pressed, this, [this, q] { _hooks.highlight(q->stack_idx); });
        connect(q, &QPushButton::released, this, [this] { _hooks.highlight(-1); });
        connect(q, &QPushButton::clicked, this, [this, q] { _hooks.inspect(q->stack_idx); });
        _queue_pool.push_back(q);
      }
      QueueEntry* q = _queue_pool[used_entries++];
      q->stack_idx = e.stack_idx;
      const bool mine = s.side == ps;
      const QColor side_c = mine ? PLAYER_SIDE : ENEMY_SIDE;
      const QColor fill(mine ? "#102B45" : "#3B1720");
      const int sz = e.active ? active_size : base;
      q->setFixedSize(sz, sz);
      // The key holds all that the style depends on: a waiting ally at size 38 gives "1038", and
      // the same ally active gives "1145". Pool entries change stacks often, so the skin is
      // rebuilt only when this differs.
      const QString look = QStringLiteral("%1%2%3").arg(mine).arg(e.active).arg(sz);
      if (!same_look(q, look)) {
        if (e.active) {
          StyleBox box = CyberTheme::glass_box(CyberTheme::lightened(fill, 0.18), CyberTheme::lightened(side_c, 0.55), 7,
                                               3, 1, 1, 4);
          box.shadow_color = CyberTheme::with_alpha(side_c, 0.7);
          box.shadow_offset = QPoint(0, 0);
          ButtonSkin skin;
          // All states share one box, so hovering or pressing does not take the glow off the
          // active entry.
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
      q->setToolTip(u8("%1 \xC3\x97%2 \xC2\xB7 R%3").arg(unit_display_name(_ctx.data, s)).arg(s.count).arg(e.round));
      order.push_back(q);
    }
    // Re-seat the widgets only when the sequence changed.
    bool same = row->count() == static_cast<int>(order.size());
    // Each position is compared by widget, not by stack. A pool entry that now shows another stack
    // in the same place needs no new layout.
    for (int i = 0; same && i < row->count(); ++i) same = row->itemAt(i)->widget() == order[static_cast<size_t>(i)];
    // Taking the items out deletes only the layout items; the widgets remain children of the strip
    // and are seated again or left in the pool.
    if (!same) {
      while (row->count() > 0) delete row->takeAt(0);
      for (QWidget* w : order) row->addWidget(w, 0, Qt::AlignVCenter);
    }
    // An entry used now may have been hidden by an earlier, shorter pass, so it is shown
    // explicitly; the leftovers of both pools are hidden after it.
    for (QWidget* w : order) w->show();
    for (size_t i = used_entries; i < _queue_pool.size(); ++i) _queue_pool[i]->hide();
    for (size_t i = used_dividers; i < _queue_dividers.size(); ++i) _queue_dividers[i]->hide();
  }
  _fit(card_w, strip_w, card_cap, win_w, win_h, mobile);
}

// Starts from the window's width and takes off the horizontal margins around the row, such as the
// 8 + 8 of the panel's own layout. The middle group stays a child of the panel in either row, so
// its parent leads to the panel whether the bar is wrapped or not.
int BattleTopBar::_row_room(int win_w) const {
  auto across = [](const QLayout* l) {
    if (!l) return 0;
    const QMargins m = l->contentsMargins();
    return m.left() + m.right();
  };
  int room = win_w;
  if (QWidget* col = _margin->parentWidget()->parentWidget()) room -= across(col->layout());
  room -= across(_margin->layout());
  if (QWidget* panel = _top_middle->parentWidget()) {
    const QMargins m = panel->contentsMargins();
    room -= m.left() + m.right() + across(panel->layout());
  }
  return room;
}

// First finds the least width of a single row, then wraps or narrows the strip, and last shares
// what is left between the cards. The steps depend on each other: the cards' cap differs between
// the wrapped and the single row.
void BattleTopBar::_fit(int card_w, int strip_w, int card_cap, int win_w, int win_h, bool mobile) {
  // The menu is never narrower than its text (another language may be longer than the least width).
  _menu->setMinimumWidth(0);
  const int menu_w = std::max(mobile ? 96 : 76, _menu->sizeHint().width());
  _menu->setMinimumWidth(menu_w);
  const int gap = _top_row->spacing();
  const int round_w = std::max(_round->minimumWidth(), _round->sizeHint().width());
  const int mid_gap = _top_middle->layout()->spacing();
  // This is the width the entries want in full, which can exceed the strip's least width; the
  // strip then scrolls unless the row has room to spare.
  const int entries_w = _queue_entries->layout()->sizeHint().width();
  const int room = _row_room(win_w);
  // Menu, card, middle, card, with the two stretches between them.
  const int least = menu_w + 2 * card_w + round_w + mid_gap + strip_w + 5 * gap;
  // A second row would leave a short window (a phone held sideways) almost no board: there the
  // strip gives up width instead and scrolls.
  const bool short_window = win_h < 480;
  // With a menu of 76, cards of 220, a round pill of 40, its gap of 6, a strip of 370 and five
  // gaps of 8, the least is 972. A room of 944 then wraps in a tall window.
  const bool wrap = least > room && !short_window;
  // In a short window the strip pays for the shortage: with a least of 972 and a room of 944 it
  // shrinks from 370 to 342, but never below 120.
  _queue_scroll->setMinimumWidth(least > room && short_window ? std::max(120, strip_w - (least - room))
                                                                    : strip_w);
  // Widgets are moved only when the state flips, so a refresh at a steady size leaves the layouts
  // alone.
  if (wrap != _top_wrapped) {
    _top_wrapped = wrap;
    // Wrapped, the round pill stays between the cards and the strip takes the second row.
    auto* mid_row = static_cast<QBoxLayout*>(_top_middle->layout());
    if (wrap) {
      mid_row->removeWidget(_round);
      _top_row->removeWidget(_top_middle);
      // With the middle group removed, index 3 is again the slot between the two stretches, so the
      // pill lands centred between the cards.
      _top_row->insertWidget(3, _round, 0, Qt::AlignVCenter);
      _top_wrap_row->addWidget(_top_middle, 0, Qt::AlignHCenter);
    } else {
      _top_row->removeWidget(_round);
      _top_wrap_row->removeWidget(_top_middle);
      // Unwrapping restores the order that `build` made: the pill first in the middle group, then
      // the group between the stretches.
      mid_row->insertWidget(0, _round, 0, Qt::AlignVCenter);
      _top_row->insertWidget(3, _top_middle);
    }
  }
  int cap = card_cap;
  if (wrap) {
    // The strip has the second row to itself; the cards share the first with the menu.
    _top_middle->setMinimumWidth(std::min(room, std::max(strip_w, entries_w)));
    cap = std::min(cap, (room - menu_w - 3 * gap) / 2);
  } else {
    // The strip's entries come before the cards' long names.
    _top_middle->setMinimumWidth(0);
    const int mid_w = round_w + mid_gap + std::max(strip_w, entries_w);
    // Example at a window of 1200 with a room of 1184, a menu of 76, a pill of 40 and entries of
    // 450: the middle needs 40 + 6 + 450 = 496, so each card may take (1184 - 76 - 496 - 40) / 2 =
    // 286, under its cap of 310.
    cap = std::min(cap, (room - menu_w - mid_w - 5 * gap) / 2);
    // The middle claims its full width only if the cards still fit at their least. In the same
    // example 496 + 76 + 480 + 40 = 1092 fits in 1184; otherwise the minimum stays 0 and the strip
    // scrolls.
    if (mid_w + menu_w + 2 * card_w + 5 * gap <= room) _top_middle->setMinimumWidth(mid_w);
  }
  // The shared room can come out below the least width, or even negative, so the cap is raised to
  // at least `card_w`.
  for (CommanderCard* c : {_atk_card, _def_card}) c->set_width_cap(std::max(card_w, cap));
}

// The player's side is normally on the left: for side 1, place 0 gives 1 and place 1 gives 0. An
// offline siege with the player on side 1 keeps the battle's own order, side 0 on the left.
// Without a view the player counts as side 0 and the battle as offline.
int BattleTopBar::card_side(int visual_side) const {
  const int ps = _view ? std::clamp(_view->player_side, 0, 1) : 0;
  const bool offline = !_view || !_view->online_action;
  if (offline && _ctx.battle && _ctx.battle->siege_mode && ps == 1) return visual_side == 0 ? 0 : 1;
  return visual_side == 0 ? ps : 1 - ps;
}

// Ally and active state together pick the look, so the key needs just those two flags.
void BattleTopBar::style_card(CommanderCard* card, bool is_ally, bool is_active) {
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
        // The skin is copied before it is changed and set again. Normal and hover take the glow,
        // while the other states keep what `style_button` gave them.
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
  // The pulse is set outside the look check, so it follows the active state even when the skin was
  // left as it is.
  if (is_active) card->start_pulse();
  else card->stop_pulse();
}

QString BattleTopBar::side_name(const BattleHeroState& hero) const {
  // This id is tested before the force check, so it gets its translated name with the level
  // whatever else the hero holds.
  if (hero.id == "H_BLACKBOX_VOID") return QStringLiteral("%1 Lv.%2").arg(tr_key("H_BLACKBOX_VOID")).arg(hero.level);
  // The key is read as a string without a further test, so this relies on `force_side` being true
  // only for a hero that has one.
  if (force_side(hero)) return tr_key(QString::fromStdString(hero.force_name_key->get<std::string>()));
  // The fallback is the hero's own name, then the name in the data record, then the id, so the
  // translation call gets a non-empty fallback for any hero with an id.
  QString fallback = QString::fromStdString(hero.name_zh);
  if (fallback.isEmpty()) {
    const ojson* rec = _ctx.data.heroes.find(hero.id);
    fallback = rec ? QString::fromStdString(read_str(*rec, "name_zh")) : QString();
  }
  if (fallback.isEmpty()) fallback = QString::fromStdString(hero.id);
  return ui::tr_entity(QString::fromStdString(hero.id), fallback);
}

// The hero's own path wins; the data record is asked only when that is missing or not a string and
// the side is not a force. With no path at all the result is a null image, which `refresh`
// compares like any other.
QImage BattleTopBar::side_portrait(const BattleHeroState& hero) const {
  QString path;
  if (hero.portrait && hero.portrait->is_string()) path = QString::fromStdString(hero.portrait->get<std::string>());
  if (path.isEmpty() && !force_side(hero)) {
    if (const ojson* rec = _ctx.data.heroes.find(hero.id)) path = QString::fromStdString(read_str(*rec, "portrait"));
  }
  if (path.isEmpty()) return {};
  // Paths are relative to the data directory; one that already names it is cut back to that.
  const QString root = QString::fromStdString(_ctx.data.data_dir);
  // With a data directory of "data", the path "data/heroes/a.png" becomes "/heroes/a.png" here,
  // and stripping the leading slash leaves "heroes/a.png".
  if (!root.isEmpty() && path.startsWith(root)) path = path.mid(root.size());
  while (path.startsWith('/')) path.remove(0, 1);
  return ArtTexture::load_image(path);
}

}  // namespace qdr
