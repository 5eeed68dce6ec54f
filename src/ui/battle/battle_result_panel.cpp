// The battle's result overlay: built once, filled per finished battle, laid over the root screen.

#include "ui/battle/battle_result_panel.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>

#include "data/data_loader.h"
#include "sim/battle/hex_combat_sim.h"
#include "ui/kit/art_texture.h"
#include "ui/kit/asset_store.h"
#include "ui/kit/box_panel.h"
#include "ui/kit/cyber_theme.h"
#include "ui/kit/frame_driver.h"
#include "ui/kit/picture_box.h"
#include "ui/kit/ui_text.h"

namespace qdr {

using ui::tr_key;

namespace {

QString u8(const char* s) { return QString::fromUtf8(s); }

// Empties a layout and its nested layouts but leaves the layout itself usable, so the fill methods
// can run again for the next battle.
void clear_layout(QLayout* lay) {
  if (!lay) return;
  while (lay->count() > 0) {
    QLayoutItem* it = lay->takeAt(0);
    if (QWidget* w = it->widget()) {
      // deleteLater waits for the event loop, so the old widget is hidden now; otherwise it could
      // still be painted beside its replacement.
      w->hide();
      w->deleteLater();
    } else if (QLayout* sub = it->layout()) {
      // Deleting a layout does not delete the widgets it arranges, so a nested one is emptied
      // before `delete it` removes it.
      clear_layout(sub);
    }
    delete it;
  }
}

QLabel* plain_label(const QString& text, int px, const QColor& color, QWidget* parent, bool bold = false) {
  return CyberTheme::plain_label(parent, text, px, color, bold);
}

}  // namespace

// ---------------------------------------------------------------- BattleResultOverlay

BattleResultOverlay::BattleResultOverlay(QWidget* parent) : QWidget(parent) {
  setObjectName("BattleResultOverlay");
  // Together with the accepting handlers below, this keeps clicks and wheel turns on the dimmed
  // area from reaching the battle screen underneath.
  setAttribute(Qt::WA_NoMousePropagation, true);
}

void BattleResultOverlay::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // One blit: a translucent fill of the whole window would wait on Qt's threaded span path.
  if (_dim.size() != size()) {
    // The dim image is kept between paints and made again only when the overlay's size changes.
    _dim = QImage(size(), QImage::Format_ARGB32_Premultiplied);
    _dim.fill(CyberTheme::rgba(0.012, 0.025, 0.06, 0.82));
  }
  p.drawImage(QPoint(0, 0), _dim);
}

void BattleResultOverlay::mousePressEvent(QMouseEvent* e) { e->accept(); }
void BattleResultOverlay::mouseReleaseEvent(QMouseEvent* e) { e->accept(); }
void BattleResultOverlay::wheelEvent(QWheelEvent* e) { e->accept(); }

// ---------------------------------------------------------------- BattleResultPanel

BattleResultPanel::BattleResultPanel(QWidget* host, bool mobile) : QObject(host), _host(host), _mobile(mobile) {

  // A child of the host that sits in none of its layouts: show_over gives it its geometry. The
  // stretches on the four sides keep the card centred.
  _modal = new BattleResultOverlay(host);
  _modal->hide();
  auto* outer = new QVBoxLayout(_modal);
  outer->setContentsMargins(20, 20, 20, 20);
  outer->addStretch(1);
  auto* centre = new QHBoxLayout;
  centre->addStretch(1);
  _card = new BoxPanel(_modal);
  _card->setObjectName("ResultCard");
  _card->setMinimumWidth(mobile ? 620 : 560);
  _card->set_box(CyberTheme::glass_box(CyberTheme::rgba(0.04, 0.08, 0.15, 0.97),
                                             CyberTheme::with_alpha(QColor("#F59E0B"), 0.72), 14, 1, 0, 0, 14));
  centre->addWidget(_card);
  centre->addStretch(1);
  outer->addLayout(centre);
  outer->addStretch(1);

  // The art is placed in no layout, because it has to lie under the whole card. Its geometry is
  // set by hand in show_over and again in _fit, and it must follow the card whenever the card's
  // size changes.
  _town_art = new PictureBox(_card);
  _town_art->setObjectName("ResultTownArt");
  _town_art->set_cover(true);
  _town_art->set_opacity(0.34);
  _town_art->lower();

  auto* colm = new QVBoxLayout(_card);
  // The zero top margin lets the coloured stripe sit against the card's upper edge.
  colm->setContentsMargins(18, 0, 18, 16);
  colm->setSpacing(10);
  _stripe = new BoxPanel(_card);
  _stripe->setObjectName("ResultStripe");
  _stripe->setFixedHeight(3);
  colm->addWidget(_stripe);

  auto* header = new QVBoxLayout;
  header->setSpacing(4);
  _emblem = new PictureBox(_card);
  _emblem->setObjectName("ResultEmblem");
  _emblem->setFixedHeight(52);
  header->addWidget(_emblem);
  _title = new QLabel(_card);
  _title->setObjectName("ResultTitle");
  _title->setTextFormat(Qt::PlainText);
  _title->setAlignment(Qt::AlignCenter);
  _title->setFont(CyberTheme::ui_font(mobile ? 34 : 28, true));
  header->addWidget(_title);
  _mode_pill = new BoxPanel(_card);
  _mode_pill->setObjectName("ResultModePill");
  auto* pill_row = new QHBoxLayout(_mode_pill);
  pill_row->setContentsMargins(12, 3, 12, 3);
  _mode_label = new QLabel(_mode_pill);
  _mode_label->setObjectName("ResultModeLbl");
  _mode_label->setTextFormat(Qt::PlainText);
  _mode_label->setFont(CyberTheme::ui_font(mobile ? 17 : 13, true));
  pill_row->addWidget(_mode_label);
  // The pill gets a row of its own with stretches on both sides, so it stays as wide as its text
  // instead of filling the card.
  auto* pill_centre = new QHBoxLayout;
  pill_centre->addStretch(1);
  pill_centre->addWidget(_mode_pill);
  pill_centre->addStretch(1);
  header->addLayout(pill_centre);
  _body = new QLabel(_card);
  _body->setObjectName("ResultBody");
  _body->setTextFormat(Qt::PlainText);
  _body->setAlignment(Qt::AlignCenter);
  _body->setWordWrap(true);
  _body->setFont(CyberTheme::ui_font(mobile ? 18 : 14));
  header->addWidget(_body);
  colm->addLayout(header);

  auto* matchup = new BoxPanel(_card);
  matchup->setObjectName("ResultMatchup");
  matchup->set_box(CyberTheme::glass_box(CyberTheme::rgba(0.05, 0.10, 0.18, 0.80), CyberTheme::rgba(0.4, 0.5, 0.65, 0.30),
                                         10, 1, 10, 6, 0));
  auto* matchup_lay = new QHBoxLayout(matchup);
  matchup_lay->setContentsMargins(10, 6, 10, 6);
  // The frame around the matchup is permanent; this inner row is what fill_matchup empties and
  // fills for each battle.
  _matchup_row = new QWidget(matchup);
  _matchup_row->setObjectName("ResultMatchupRow");
  auto* mrow = new QHBoxLayout(_matchup_row);
  mrow->setContentsMargins(0, 0, 0, 0);
  mrow->setSpacing(10);
  matchup_lay->addWidget(_matchup_row);
  colm->addWidget(matchup);

  _scroll = new QScrollArea(_card);
  _scroll->setObjectName("ResultScroll");
  _scroll->setFrameShape(QFrame::NoFrame);
  _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  _scroll->setWidgetResizable(true);
  _scroll->setMinimumSize(500, 96);
  _scroll->viewport()->setAutoFillBackground(false);
  _scroll->setAutoFillBackground(false);
  // Made without a parent because setWidget takes ownership. Its layout is installed first, as Qt
  // expects of a scroll area's widget.
  _visual_box = new QWidget;
  _visual_box->setObjectName("ResultVisualBox");
  auto* vis = new QVBoxLayout(_visual_box);
  vis->setContentsMargins(0, 0, 0, 0);
  vis->setSpacing(8);
  _scroll->setWidget(_visual_box);
  CyberTheme::enable_touch_scroll(_scroll, mobile ? 16 : 10);
  // The stretch factor gives spare card height to the scroll area, while its minimum height is set
  // by _fit from the content.
  colm->addWidget(_scroll, 1);

  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(12);
  buttons->addStretch(1);
  _secondary = new QPushButton(_card);
  _secondary->setObjectName("ResultSecondaryBtn");
  CyberTheme::style_button(_secondary);
  _secondary->setMinimumSize(150, mobile ? 48 : 40);
  _primary = new QPushButton(_card);
  _primary->setObjectName("ResultPrimaryBtn");
  CyberTheme::style_primary_cta(_primary);
  _primary->setMinimumSize(190, mobile ? 48 : 40);
  // On mobile the buttons take no focus, so show_over does not set one and Return in key() falls
  // back to the primary button.
  for (QPushButton* b : {_secondary, _primary}) {
    if (mobile) {
      b->setFocusPolicy(Qt::NoFocus);
      b->setFont(CyberTheme::ui_font(21));
    } else {
      // The theme's buttons carry the amber focus ring.
      b->setFocusPolicy(Qt::StrongFocus);
    }
    buttons->addWidget(b);
  }
  buttons->addStretch(1);
  colm->addLayout(buttons);
}

// `won` is tested before `draw` throughout, so a call with both set shows a victory.
void BattleResultPanel::set_outcome(bool won, bool draw, int room) {
  _show_emblem(won ? "win" : draw ? "draw" : "loss");
  _accent = QColor(won ? "#F59E0B" : draw ? "#38BDF8" : "#EF4444");
  _stripe->set_box(CyberTheme::glass_box(_accent, _accent, 1, 0, 0, 0, 0));
  // Leaves 40 px of the room free and stops at 580: room 600 gives 560, room 800 gives 580. This
  // replaces the minimum width set in the constructor.
  _card->setMinimumWidth(std::min(room - 40, 580));
  _card->set_box(CyberTheme::glass_box(CyberTheme::rgba(0.04, 0.08, 0.15, 0.97), CyberTheme::with_alpha(_accent, 0.72), 14,
                                       1, 0, 0, 14));
  _title->setText(tr_key(won ? "UI_RES_VICTORY" : draw ? "UI_RES_DRAW" : "UI_RES_DEFEAT"));
  QPalette pal = _title->palette();
  pal.setColor(QPalette::WindowText, QColor(won ? "#FDE047" : draw ? "#7DD3FC" : "#FCA5A5"));
  _title->setPalette(pal);
}

void BattleResultPanel::set_badge(const Badge& badge) {
  _mode_label->setText(badge.text);
  QPalette pal = _mode_label->palette();
  pal.setColor(QPalette::WindowText, badge.fg);
  _mode_label->setPalette(pal);
  _mode_pill->set_box(CyberTheme::glass_box(badge.bg, badge.accent, 10, 1, 12, 3, 0));
}

void BattleResultPanel::set_body(const QStringList& lines) { _body->setText(lines.join(u8("  \xC2\xB7  "))); }

void BattleResultPanel::fill_matchup(const DataLoader& data, const std::array<Side, 2>& sides, int winner_side,
                                     int player_side) {
  const bool mobile = _mobile;
  auto* row = static_cast<QHBoxLayout*>(_matchup_row->layout());
  clear_layout(row);
  const int ps = player_side;
  // The columns follow battle sides, with side 0 on the left, whichever side the player has; the
  // ally and enemy tags and colours come from `player_side`. The right column is mirrored, so both
  // portraits stand at the outer edges.
  for (int side = 0; side < 2; ++side) {
    const Side& hero = sides[static_cast<size_t>(side)];
    auto* pic = new PictureBox(_matchup_row);
    pic->setFixedSize(40, 40);
    pic->set_image(hero.portrait);
    auto* text = new QVBoxLayout;
    text->setSpacing(1);
    // A winner side other than 0 or 1, as in a draw, puts the star on neither name.
    const bool winner = winner_side == side;
    const QString name = hero.name;
    auto* name_lbl = plain_label((winner ? u8("\xE2\x98\x85 ") : QString()) + name, mobile ? 17 : 15,
                                 QColor(winner ? "#FDE047" : "#CBD5E1"), _matchup_row, true);
    // A faction id missing from the data, an empty one for instance, is shown as the neutral
    // guard.
    const QString fac = data.factions.has(hero.faction_id) ? tr_key(QString::fromStdString("FAC_" + hero.faction_id))
                                                             : tr_key("UI_NEUTRAL_GUARD");
    const QString tag = tr_key(side == ps ? "UI_SIDE_ALLY" : "UI_SIDE_ENEMY");
    // When the side's name is already the faction's name, the tag stands alone so the same words
    // do not appear twice.
    auto* meta_lbl = plain_label(name == fac ? tag : tag + u8(" \xC2\xB7 ") + fac, mobile ? 14 : 12,
                                 QColor(side == ps ? "#7DD3FC" : "#FCA5A5"), _matchup_row);
    const Qt::Alignment align = side == 0 ? Qt::AlignLeft : Qt::AlignRight;
    name_lbl->setAlignment(align | Qt::AlignVCenter);
    meta_lbl->setAlignment(align | Qt::AlignVCenter);
    text->addWidget(name_lbl);
    text->addWidget(meta_lbl);
    if (side == 0) {
      row->addWidget(pic);
      row->addLayout(text, 1);
      auto* vs = plain_label("VS", 14, QColor("#64748B"), _matchup_row, true);
      vs->setAlignment(Qt::AlignCenter);
      row->addWidget(vs);
    } else {
      row->addLayout(text, 1);
      row->addWidget(pic);
    }
  }
}

void BattleResultPanel::_add_chip(QBoxLayout* row, const QString& text, const QString& icon_path, const QColor& tint,
                                  const QString& hint) {
  // Created without a parent: the chip gets one when `row`, or the layout it is later nested in,
  // belongs to a widget. A caller has to attach a loose row afterwards, or the chip is neither
  // shown in the panel nor owned by it.
  auto* chip = new QWidget;
  auto* lay = new QHBoxLayout(chip);
  lay->setContentsMargins(4, 2, 4, 2);
  lay->setSpacing(4);
  lay->addStretch(1);
  // An empty path gives a chip of text alone, still centred by the two stretches.
  if (!icon_path.isEmpty()) {
    auto* icon = new PictureBox(chip);
    icon->setFixedSize(24, 24);
    icon->set_image(ArtTexture::load_image(icon_path));
    icon->setToolTip(hint);
    lay->addWidget(icon);
  }
  auto* label = plain_label(text, _mobile ? 19 : 14, tint, chip, true);
  label->setToolTip(hint);
  lay->addWidget(label);
  lay->addStretch(1);
  chip->setToolTip(hint);
  row->addWidget(chip);
}

void BattleResultPanel::fill_visuals(const DataLoader& data, const HexCombatSim& battle, const ojson& summary,
                                     int player_side, bool campaign) {
  auto* box = static_cast<QVBoxLayout*>(_visual_box->layout());
  // Everything below is rebuilt for each battle: the two loss cards side by side, then the
  // rewards. _fit has to run afterwards, because the height of this content decides the scroll
  // area's height.
  clear_layout(box);
  const int ps = player_side;
  auto* grid = new QGridLayout;
  grid->setSpacing(8);
  const bool surrendered = read_bool(summary, "surrendered", false);
  for (int side = 0; side < 2; ++side) {
    const bool mine = side == ps;
    auto* card = new BoxPanel(_visual_box);
    card->set_box(CyberTheme::glass_box(CyberTheme::rgba(0.05, 0.09, 0.16, 0.85),
                                        CyberTheme::with_alpha(QColor(mine ? "#38BDF8" : "#EF4444"), 0.55), 10, 1, 8, 6, 0));
    auto* col = new QVBoxLayout(card);
    col->setContentsMargins(8, 6, 8, 6);
    col->setSpacing(2);
    col->addWidget(plain_label(tr_key(mine ? "UI_RESULT_ALLIES" : "UI_RESULT_ENEMIES"), _mobile ? 16 : 13,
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
      _add_chip(cell, text, icon, tint, hint);
      // Fills left to right, two to a row: the fourth loss has chips_in = 3 and lands in row 1,
      // column 1.
      losses->addLayout(cell, chips_in / 2, chips_in % 2);
      ++chips_in;
    };
    bool any = false;
    // In a campaign, a side that retreated without surrendering is shown as having lost its whole
    // army. With 20 units at the start and 12 alive, the chip reads 20 instead of 8; after a
    // surrender, or outside a campaign, it reads 8.
    const bool fled = campaign && !surrendered && battle.retreated_side == side;
    for (const auto& [uid, loss] : battle.get_unit_loss_summary(side)) {
      const int64_t survived = fled ? 0 : loss.survived;
      // A stack that ends larger than it began, say 5 grown to 8, would give -3; it is held at 0
      // and gets no chip.
      const int64_t lost = std::max<int64_t>(0, loss.initial - survived);
      if (lost <= 0) continue;
      any = true;
      // A unit missing from the data is still listed, with its id standing in for the name.
      const ojson* rec = data.units.find(uid);
      const QString name = ui::tr_entity(QString::fromStdString(uid),
                                         rec ? QString::fromStdString(read_str(*rec, "name_zh", uid)) : QString::fromStdString(uid));
      add_loss(u8("\xE2\x88\x92%1").arg(lost), AssetStore::id_path("assets/units/%1.png", QString::fromStdString(uid)),
               QColor("#FCA5A5"), name);
    }
    // Goes straight into the card's column rather than the two-column grid, so it is centred over
    // the full width.
    if (!any) _add_chip(col, tr_key("UI_RES_NO_LOSSES"), QString(), QColor("#64748B"), QString());
    col->addStretch(1);
    grid->addWidget(card, 0, side);
  }
  box->addLayout(grid);

  auto* rewards = new BoxPanel(_visual_box);
  rewards->set_box(CyberTheme::glass_box(CyberTheme::rgba(0.05, 0.09, 0.16, 0.85), CyberTheme::rgba(0.98, 0.8, 0.3, 0.45),
                                         10, 1, 8, 6, 0));
  auto* rcol = new QVBoxLayout(rewards);
  rcol->setContentsMargins(8, 6, 8, 6);
  rcol->setSpacing(2);
  rcol->addWidget(plain_label(tr_key("UI_RESULT_REWARDS") + ":", _mobile ? 16 : 13, QColor("#FDE047"), rewards, true),
                  0, Qt::AlignHCenter);
  auto* chips = new QHBoxLayout;
  chips->setSpacing(6);
  // Counts chips from the four sources below, so the placeholder appears only when none of them
  // added one.
  int added = 0;
  if (const ojson* res = read_obj(summary, "resources")) {
    for (auto it = res->begin(); it != res->end(); ++it) {
      // Amounts may be negative: 500 is written "+500" in gold, -200 as "-200" in red, and zero is
      // skipped.
      const int64_t amount = read_int(*res, it.key(), 0);
      if (amount == 0) continue;
      const QString code = QString::fromStdString(it.key());
      _add_chip(chips, QString::asprintf("%+lld ", static_cast<long long>(amount)) + tr_key("RES_" + code),
                       AssetStore::id_path("assets/resources/%1.png", code.toLower()),
                       QColor(amount > 0 ? "#F8DC86" : "#FCA5A5"), QString());
      ++added;
    }
  }
  // Unlike resources, experience and the distilled count are shown only when above zero.
  if (const int64_t xp = read_int(summary, "xp_gained", 0); xp > 0) {
    _add_chip(chips, QStringLiteral("+%1 XP").arg(xp), QString(), QColor("#7DD3FC"), QString());
    ++added;
  }
  if (const int64_t d = read_int(summary, "distilled", 0); d > 0) {
    const ojson* rec = data.units.find("OP_T1_BASE");
    const QString name = ui::tr_entity("OP_T1_BASE", rec ? QString::fromStdString(read_str(*rec, "name_zh")) : QString());
    _add_chip(chips, u8("+%1 \xC3\x97 %2").arg(d).arg(name), "assets/units/OP_T1_BASE.png", QColor("#6EE7B7"),
                     QString());
    ++added;
  }
  if (const ojson* relics = read_arr(summary, "relics_dropped")) {
    // Entries that are not strings are passed over. The same relic listed twice gets two chips, as
    // nothing is merged here.
    for (const ojson& r : *relics) {
      if (!r.is_string()) continue;
      const std::string id = r.get<std::string>();
      const ojson* rec = data.relics.find(id);
      const QString name = ui::tr_entity(QString::fromStdString(id),
                                         rec ? QString::fromStdString(read_str(*rec, "name_zh", id)) : QString::fromStdString(id));
      _add_chip(chips, name, AssetStore::id_path("assets/relics/%1.png", QString::fromStdString(id)),
                       QColor("#D8B4FE"), name);
      ++added;
    }
  }
  if (added == 0) _add_chip(chips, tr_key("UI_RESULT_NONE"), QString(), QColor("#64748B"), QString());
  rcol->addLayout(chips);
  box->addWidget(rewards);
  box->addStretch(1);
}

// Call this after the outcome, matchup and visuals are filled in: it starts the measuring that
// sizes the card to them.
void BattleResultPanel::show_over(const QImage& town) {
  _town_art->set_image(town);
  _town_art->setVisible(!town.isNull());
  // Taken once from the host's present size; nothing here follows a later resize of the host while
  // the overlay is open.
  _modal->setGeometry(_host->rect());
  _modal->show();
  _modal->raise();
  // A first placement from the card's current size, which may still be that of the last battle.
  // _fit sets it again once the card has settled.
  _town_art->setGeometry(_card->rect());
  // The deferred call may come after the panel is destroyed; the QPointer then reads null and the
  // call does nothing.
  QPointer<BattleResultPanel> self(this);
  FrameDriver::defer(this, [self] {
    if (self) self->_fit();
  });
  // Starts the keyboard on the primary button, so key() has a focused button to move from or to
  // press.
  if (!_mobile) _primary->setFocus(Qt::OtherFocusReason);
}

void BattleResultPanel::release() {
  _modal->hide();
  // The overlay stays built for the next battle, but the town picture is dropped here instead of
  // being held while hidden.
  _town_art->set_image(QImage());
  _town_art->hide();
}

void BattleResultPanel::key(QKeyEvent* event) {
  const int key = event->key();
  QList<QPushButton*> buttons;
  // isHidden tells whether the button itself was hidden, so a result with a single choice cycles
  // over that one button.
  for (QPushButton* b : {_secondary, _primary})
    if (b && !b->isHidden()) buttons << b;
  QPushButton* focused = nullptr;
  for (QPushButton* b : buttons)
    if (b->hasFocus()) focused = b;
  if (key == Qt::Key_Tab || key == Qt::Key_Backtab || key == Qt::Key_Left || key == Qt::Key_Right) {
    if (buttons.isEmpty()) return;
    const bool back = key == Qt::Key_Left || key == Qt::Key_Backtab;
    // With no button focused, the first press goes to button 0 in either direction. Otherwise the
    // index wraps, and adding the size before the modulo keeps it from going negative: with two
    // buttons, back from 0 gives (0 - 1 + 2) % 2 = 1.
    int at = focused ? static_cast<int>(buttons.indexOf(focused)) : -1;
    if (at < 0) at = 0;
    else at = (at + (back ? -1 : 1) + static_cast<int>(buttons.size())) % static_cast<int>(buttons.size());
    buttons[at]->setFocus(Qt::TabFocusReason);
    return;
  }
  // Space presses a button only if it has the focus; Return and Enter do not need one.
  if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
    // With the focus lost elsewhere, Return still takes the default (primary) button.
    if (!focused && key != Qt::Key_Space && _primary && !_primary->isHidden()) focused = _primary;
    // click() goes through the button's own signal, so keyboard and mouse take the same path, and
    // a disabled button ignores it.
    if (focused) focused->click();
  }
}

void BattleResultPanel::_show_emblem(const QString& emblem_id) {
  _emblem_id = emblem_id;
  const QString path = AssetStore::id_path("assets/ui/results/%1.png", emblem_id);
  const QImage img = path.isEmpty() ? QImage() : ArtTexture::load_image(path);
  _emblem->set_image(img);
  // A picture that is missing or fails to load hides the emblem, so the header closes up instead
  // of keeping a 52 px gap.
  _emblem->setVisible(!img.isNull());
}

void BattleResultPanel::_fit() {
  // The overlay can be released between show_over and this deferred call, so a hidden one is not
  // measured. The same test is repeated inside the lambda, which runs later still.
  if (!_modal || _modal->isHidden()) return;
  QPointer<BattleResultPanel> self(this);
  // A frame later, when the filled content has its size.
  FrameDriver::defer(this, [self] {
    if (!self || !self->_modal || self->_modal->isHidden()) return;
    self->_visual_box->adjustSize();
    const int content = self->_visual_box->sizeHint().height();
    const int cap = static_cast<int>(0.34 * self->_host->height());
    // The scroll area wants the content plus 6 px, at least 76 and at most 34% of the host's
    // height. At a host height of 800 the cap is 272, so content of 300 scrolls. The inner max
    // matters on a host of 200, where the cap would be 68: std::clamp requires its upper bound not
    // to be below the lower one.
    self->_scroll->setMinimumHeight(std::clamp(content + 6, 76, std::max(76, cap)));
    // The scroll area is reused, so the position left from the last battle is put back to the top.
    self->_scroll->verticalScrollBar()->setValue(0);
    // The order matters: the card takes its size from the new scroll height, and only then can the
    // art copy the card's rectangle.
    self->_card->adjustSize();
    self->_town_art->setGeometry(self->_card->rect());
  });
}

}  // namespace qdr
