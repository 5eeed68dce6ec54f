// TownGarrisonPage: the garrison page — the hero's army beside the town's garrison, with unit upgrades,
// transfers, swaps into a full army, garrison airdrops to a hero away and the waiting airdrops.

#include "ui/town/town_garrison_page.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "data/data_loader.h"
#include "sim/campaign/world_turn_sim.h"
#include "ui/cards/unit_details.h"
#include "ui/kit/confirm_overlay.h"
#include "ui/kit/cyber_theme.h"
#include "ui/kit/ui_text.h"
#include "ui/town/town_card_text.h"
#include "ui/town/town_view.h"

namespace qdr {

using ui::tr_fmt;
using ui::tr_key;

namespace {

const QColor HERO_TEXT("#E2E8F0");
const QColor GARRISON_TEXT("#93C5FD");
const QColor SHORT_RED("#F87171");

QString qs(const std::string& s) { return QString::fromStdString(s); }

QLabel* text_label(QWidget* parent, const QString& text, const QColor& color, int px, bool bold = false) {
  return CyberTheme::plain_label(parent, text, px, color, bold);
}

// Changes the text colour in a copy of the button's skin and installs that copy, keeping the fill,
// border and padding already set. A button that has no skin is left as it is, so style_button()
// has to run first.
void set_button_text_color(QPushButton* b, const QColor& c) {
  const ButtonSkin* s = CyberTheme::button_skin(b);
  if (!s) return;
  ButtonSkin skin = *s;
  skin.font_color = skin.font_hover_color = skin.font_pressed_color = skin.font_hover_pressed_color =
      skin.font_focus_color = c;
  CyberTheme::set_button_skin(b, skin);
}

// Adds a line under a row's text. add_row() derives the row height from the line breaks in the
// label, so lines have to be appended before that measurement.
void append_line(QLabel* label, const QString& line) {
  if (label && !line.isEmpty()) label->setText(label->text() + "\n" + line);
}

}  // namespace

// Builds the empty frame; refresh() fills the two columns and uses their layouts without checks,
// so this has to run first. The columns have equal stretch and stand side by side on phones, one
// above the other elsewhere.
void TownGarrisonPage::make(QWidget* root_host, QVBoxLayout* root_box) {
  _host = new QWidget(root_host);
  _box = new QBoxLayout(_v.mobile_layout ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom, _host);
  _box->setContentsMargins(0, 0, 0, 0);
  _box->setSpacing(10);
  _hero_column = new QWidget(_host);
  _hero_column->setObjectName("TownHeroColumn");
  _garrison_column = new QWidget(_host);
  _garrison_column->setObjectName("TownGarrisonColumn");
  for (QWidget* c : {_hero_column, _garrison_column}) {
    auto* box = new QVBoxLayout(c);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(6);
  }
  _box->addWidget(_hero_column, 1);
  _box->addWidget(_garrison_column, 1);
  root_box->addWidget(_host);
}

// Reads the unit from "unit_id" and falls back to "id" when that is absent; a stack without a
// count reads as ×0.
QString TownGarrisonPage::_stack_text(const ojson& stack) const {
  const std::string uid = read_str(stack, "unit_id", read_str(stack, "id", ""));
  return QString::fromUtf8("%1 ×%2").arg(_v._unit_name(uid)).arg(read_int(stack, "count", 0));
}

QString TownGarrisonPage::swap_stack_text(const SwapStack& stack) const {
  return QString::fromUtf8("%1 ×%2").arg(_v._unit_name(stack.unit_id)).arg(stack.count);
}

// Turns the campaign's reason codes into player text. A code not listed here, the empty one
// included, reads as insufficient resources, so a new kind of block needs its own line.
QString TownGarrisonPage::_block_text(const std::string& reason) {
  if (reason == "hero_full") return tr_key("UI_TOWN_HERO_FULL");
  if (reason == "garrison_full") return tr_key("UI_TOWN_GARRISON_FULL");
  if (reason == "last_stack") return tr_key("UI_TOWN_LAST_STACK");
  if (reason == "hero_fallen") return tr_key("UI_HERO_FALLEN_HINT");
  if (reason == "hero_away") return tr_key("UI_TOWN_TRANSFER_HERO_AWAY");
  if (reason == "outside_safe_zone") return tr_key("UI_TOWN_OUTER_HALTED");
  return tr_key("UI_INSUFFICIENT_RES");
}

// Throws both columns away and rebuilds them from the town record. The buttons remember the
// position of their stack at build time, so the page has to be refreshed whenever either army
// changes.
void TownGarrisonPage::refresh(const TownContext& ctx) {
  town_card::clear_grid(_hero_column->layout());
  town_card::clear_grid(_garrison_column->layout());
  // An earlier refresh may have hidden the garrison column by folding it, so both are shown again
  // before the early return below can leave.
  _hero_column->show();
  _garrison_column->show();
  // The row helpers use the campaign and the loader without checks and act for player 0, so
  // without them the page stays empty.
  if (!_v.world_sim || !_v.loader || _v.world_sim->players.empty()) return;
  // Phones less than 520 high get 14 px text, other phones 17 and the desktop 15; headers are 2 px
  // larger, so 16, 19 and 17.
  const int font_px = _v.mobile_layout ? (_v.height() < 520 ? 14 : 17) : 15;
  const int head_px = font_px + 2;
  const ojson* hero_arr = read_arr(ctx.record, "hero_army");
  const ojson* garr_arr = read_arr(ctx.record, "town_garrison");
  // A missing array counts as an empty army, so the page still gets its headers and the garrison
  // reads 0 / 7.
  const ojson hero = hero_arr ? *hero_arr : ojson::array();
  const ojson garrison = garr_arr ? *garr_arr : ojson::array();
  auto* hero_box = static_cast<QVBoxLayout*>(_hero_column->layout());
  auto* garr_box = static_cast<QVBoxLayout*>(_garrison_column->layout());

  // Builds one stack's row from left to right: picture, text, upgrade button, transfer button. The
  // index is the stack's place in its army array, and the campaign calls behind the buttons take
  // that same index.
  auto add_row = [&](QVBoxLayout* box, QWidget* column, const ojson& stack, int index, bool in_garrison,
                     const std::vector<std::string>& roster) {
    const std::string uid = read_str(stack, "unit_id", read_str(stack, "id", ""));
    const QString name = _v._unit_name(uid);
    auto* row = new QWidget(column);
    row->setObjectName(in_garrison ? "TownGarrisonRow" : "TownHeroRow");
    row->setProperty("stack_index", index);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    auto* pic = new QLabel(row);
    pic->setFixedSize(38, 38);
    pic->setAlignment(Qt::AlignCenter);
    const QImage img = _v._bakes.unit_picture(qs(uid));
    // Without a picture the label stays blank but keeps its fixed 38 px, so the texts of all rows
    // still line up.
    if (!img.isNull()) pic->setPixmap(_v._bakes.fitted_icon("unit:" + qs(uid), img, 38));
    UnitDetails::bind_icon(pic, _v.loader, uid, roster);
    line->addWidget(pic, 0, Qt::AlignTop);
    const QString text =
        in_garrison ? QString::fromUtf8("[%1] %2 ×%3").arg(tr_key("UI_GARR_TAG"), name).arg(read_int(stack, "count", 0))
                    : _stack_text(stack);
    QLabel* label = text_label(row, text, in_garrison ? GARRISON_TEXT : HERO_TEXT, font_px);
    label->setObjectName("TownStackLabel");
    label->setMinimumWidth(60);
    // The label ignores its own text width, so a long unit name is cut instead of widening the
    // column; the stretch gives it the space the buttons leave, down to 60 px.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    line->addWidget(label, 1);
    const QColor fg = in_garrison ? GARRISON_TEXT : HERO_TEXT;
    const QColor border = CyberTheme::with_alpha(_v._palette.accent, 0.6);
    // The last argument names the army: -1 for the hero's own, the town's id for its garrison.
    _add_upgrade_button(line, stack, index, font_px, fg, border, in_garrison ? _v.selected_hub_id : -1);
    // This has to come before the height is measured, as it may add a block reason or an airdrop
    // line to the label.
    _add_transfer_button(line, label, index, in_garrison, name, font_px, fg, border);
    // Rows keep one line per text line (no wrapping, which would let the scroll squeeze them);
    // a cut line is whole in the tooltip.
    const int lines = static_cast<int>(label->text().count('\n')) + 1;
    // With a line spacing of 20, two lines need 46 and just meet the phone minimum, while three
    // need 66 and raise the row. On the desktop a single line needs 26 and gets 40.
    row->setMinimumHeight(std::max(_v.mobile_layout ? 46 : 40, lines * QFontMetrics(label->font()).lineSpacing() + 6));
    label->setToolTip(label->text());
    box->addWidget(row);
  };

  // The hero's column.
  QLabel* hero_head = text_label(_hero_column, tr_key("UI_TOWN_HERO_ARMY"), QColor("#F8FAFC"), head_px, true);
  hero_head->setObjectName("TownHeroHeader");
  hero_box->addWidget(hero_head);
  // The helper appends to the hero's layout, so calling it here puts the waiting airdrops between
  // the header and the stacks.
  _add_waiting_airdrops(font_px);
  const std::vector<std::string> hero_roster = UnitDetails::ids_from(hero);
  for (size_t i = 0; i < hero.size(); ++i) {
    // An entry that is not an object gets no row but still uses up its index: if entry 1 is
    // skipped, the rows carry 0 and 2, which keeps the campaign calls on the right stacks.
    if (hero[i].is_object()) add_row(hero_box, _hero_column, hero[i], static_cast<int>(i), false, hero_roster);
  }
  // The garrison's column; on phones an empty one folds into the hero's.
  const bool fold = _v.mobile_layout && garrison.empty();
  // When folded, the garrison's header and its empty note become children of the hero's column and
  // follow the hero's rows; the garrison column itself is hidden.
  QWidget* gcol = fold ? _hero_column : _garrison_column;
  QVBoxLayout* gbox = fold ? hero_box : garr_box;
  _garrison_column->setVisible(!fold);
  QLabel* garr_head = text_label(
      gcol, QString::fromUtf8("%1 · %2 / 7").arg(tr_key("UI_TOWN_GARRISON")).arg(static_cast<int64_t>(garrison.size())),
      QColor("#F8FAFC"), head_px, true);
  garr_head->setObjectName("TownGarrisonHeader");
  gbox->addWidget(garr_head);
  if (garrison.empty()) {
    QLabel* empty = text_label(gcol, tr_key("UI_GARR_EMPTY"), QColor("#94A3B8"), font_px);
    empty->setObjectName("TownGarrisonEmpty");
    gbox->addWidget(empty);
  }
  const std::vector<std::string> garr_roster = UnitDetails::ids_from(garrison);
  for (size_t i = 0; i < garrison.size(); ++i) {
    if (garrison[i].is_object()) add_row(gbox, gcol, garrison[i], static_cast<int>(i), true, garr_roster);
  }
  // The stretch pushes the rows to the top. It has to wait until the garrison part is done,
  // because a folded garrison is added to this same layout.
  hero_box->addStretch(1);
  if (!fold) garr_box->addStretch(1);
}

// Adds a button only when the quote names a next unit. A quote that is not ok still gets a
// pressable button in red, whose dialog shows the shortfall and offers nothing but closing.
void TownGarrisonPage::_add_upgrade_button(QBoxLayout* row, const ojson& stack, int index, int font_px,
                                           const QColor& fg, const QColor& border, int garrison_town) {
  const UnitUpgradeQuote q = _v.world_sim->quote_army_upgrade(0, index, garrison_town);
  if (q.new_id.empty()) return;
  QWidget* parent = row->parentWidget();
  auto* b = new QPushButton(tr_fmt("UI_UPG_BTN_FMT", {q.cost}), parent);
  b->setObjectName("TownUpgradeButton");
  b->setFocusPolicy(Qt::NoFocus);
  b->setFont(CyberTheme::ui_font(font_px - 1));
  b->setMinimumHeight(_v.mobile_layout ? 42 : 34);
  const QImage cap = _v._bakes.resource_icon("CAP");
  if (!cap.isNull()) {
    b->setIcon(QIcon(QPixmap::fromImage(cap)));
    b->setIconSize(QSize(16, 16));
  }
  // The shortfall is the cost less what the player holds: a cost of 500 with 320 held reads as
  // 180.
  const int64_t held = _v.world_sim->player_view(0).cap();
  const QString shortfall =
      q.ok ? QString() : tr_fmt("UI_TOWN_SHORTFALL", {QString("%1 %2").arg(q.cost - held).arg(tr_key("RES_CAP"))});
  CyberTheme::style_button(b, CyberTheme::rgba(0.06, 0.1, 0.2, 0.92), q.ok ? border : SHORT_RED,
                           CyberTheme::rgba(0.08, 0.32, 0.52, 0.96), 8, 8, 4);
  // Affordable upgrades read in the row's colour on gold trim; short ones in red.
  set_button_text_color(b, q.ok ? fg : SHORT_RED);
  if (!q.ok) b->setToolTip(shortfall);
  const std::string uid = read_str(stack, "unit_id");
  const int64_t tier = read_int(stack, "tier", -1);
  const ojson* def = _v.loader->units.find(uid);
  // The stack's own tier wins, and -1 marks it as missing; then the unit's definition is asked,
  // and 1 is the last resort. A stack without a tier whose definition says 3 shows as T3.
  const int64_t unit_tier = tier >= 0 ? tier : (def ? read_int(*def, "tier", 1) : 1);
  const int64_t count = read_int(stack, "count", 0);
  const QString name = _v._unit_name(uid);
  const QString up_name = _v._unit_name(q.new_id);
  // Everything is captured by value: the stack is a reference into an array local to refresh(),
  // which is gone by the time the button is pressed.
  QObject::connect(
      b, &QPushButton::clicked, &_v, [this, q, index, garrison_town, unit_tier, count, name, up_name, shortfall] {
        ConfirmOptions o;
        o.title = tr_key("UI_UPG_TITLE");
        o.subtitle = QString::fromUtf8("T%1 · %2 ×%3 → %4").arg(unit_tier).arg(name).arg(count).arg(up_name);
        o.body = tr_fmt("UI_UPG_BODY_FMT", {name, count, up_name});
        o.cost_text = tr_fmt("UI_UPG_COST_FMT", {q.cost, tr_key("RES_CAP")});
        if (!q.ok) {
          o.status_text = shortfall;
          o.status_color = QColor("#F29B9B");
        }
        o.icon = _v._bakes.unit_picture(qs(q.new_id));
        o.accent = QColor(q.ok ? "#F59E0B" : "#EF4444");
        o.show_confirm = q.ok;
        o.confirm_text = tr_key("UI_UPG_OK_BTN");
        o.cancel_text = tr_key(q.ok ? "UI_CANCEL" : "UI_CLOSE");
        // The view may be destroyed while the dialog is open; the guarded pointer then turns null
        // and the confirm does nothing.
        QPointer<TownView> self(&_v);
        o.on_confirm = [self, index, garrison_town, up_name] {
          if (!self || !self->world_sim) return;
          // The campaign decides anew at this point, and its answer, not the quote taken when the
          // row was built, picks the message.
          const bool ok = self->world_sim->upgrade_army_unit(0, index, garrison_town).ok;
          self->_finish_town_action(ok, ok ? tr_fmt("UI_UPG_DONE_FMT", {up_name}) : tr_key("UI_INSUFFICIENT_RES"));
        };
        CyberTheme::show_confirm(&_v, o);
      });
  row->addWidget(b, 0, Qt::AlignVCenter);
}

// Picks one of three actions for a stack. A garrison stack whose hero is away gets the airdrop
// button, one facing a full hero army may offer a swap, and the rest get a plain take or store
// button, disabled when blocked.
void TownGarrisonPage::_add_transfer_button(QBoxLayout* row, QLabel* row_label, int index, bool from_garrison,
                                            const QString& unit_name, int font_px, const QColor& fg,
                                            const QColor& border) {
  const int hub = _v.selected_hub_id;
  const std::string block = _v.world_sim->get_garrison_transfer_block(0, hub, from_garrison, index);
  if (from_garrison && block == "hero_away") {
    _add_airdrop_button(row, row_label, hub, index, unit_name, font_px);
    return;
  }
  // A swap is quoted only when a full hero army is what stops the take; in the other cases the
  // empty quote leads the press to a plain transfer.
  const ArmySwapQuote swap =
      (from_garrison && block == "hero_full") ? _v.world_sim->quote_garrison_swap(0, hub, index) : ArmySwapQuote{};
  auto* b = new QPushButton(tr_key(from_garrison ? "UI_GARR_TAKE" : "UI_GARR_STORE"), row->parentWidget());
  b->setObjectName(from_garrison ? "TownTakeButton" : "TownStoreButton");
  b->setFocusPolicy(Qt::NoFocus);
  b->setFont(CyberTheme::ui_font(font_px - 1, true));
  b->setMinimumHeight(_v.mobile_layout ? 42 : 34);
  b->setMinimumWidth(_v.mobile_layout ? 84 : 72);
  CyberTheme::style_button(b, CyberTheme::rgba(0.06, 0.12, 0.22, 0.92), border,
                           CyberTheme::rgba(0.08, 0.32, 0.52, 0.96), 8, 8, 4);
  set_button_text_color(b, fg);
  // A block counts only if no swap gets around it: "hero_full" with a swap quote stays enabled,
  // while "last_stack" disables the button.
  const bool blocked = !block.empty() && swap.empty();
  b->setEnabled(!blocked);
  if (blocked) {
    const QString text = _block_text(block);
    b->setToolTip(text);
    // The reason also goes into the row's text, so it can be read without hovering over the
    // button.
    append_line(row_label, text);
  }
  QObject::connect(b, &QPushButton::clicked, &_v, [this, hub, index, from_garrison, unit_name, swap] {
    if (!_v.world_sim) return;
    if (!swap.empty()) {
      WorldTurnSim* sim = _v.world_sim;
      // The quote shown in the dialog is handed back to the campaign along with the index, so the
      // call carries the terms the player agreed to.
      _confirm_swap(swap, false, [sim, hub, index, swap] { return sim->accept_garrison_swap(0, hub, index, swap); });
      return;
    }
    if (_v.world_sim->transfer_town_garrison_unit(0, hub, from_garrison, index)) {
      _v._finish_town_action(true, tr_fmt(from_garrison ? "UI_TOWN_TAKEN" : "UI_TOWN_STORED", {unit_name}));
      return;
    }
    CyberTheme::play_sfx(&_v, "ui_error");
    // The reason is asked for again after the refusal, as the one known when the button was built
    // may no longer apply.
    _v._set_status(_block_text(_v.world_sim->get_garrison_transfer_block(0, hub, from_garrison, index)), true);
  });
  row->addWidget(b, 0, Qt::AlignVCenter);
}

// Offers to send a garrison stack to a hero who is away. An empty reason in the quote means the
// drop can be ordered; otherwise the button is disabled. The tooltip and the row's text carry the
// fee or the reason.
void TownGarrisonPage::_add_airdrop_button(QBoxLayout* row, QLabel* row_label, int town, int index,
                                           const QString& unit_name, int font_px) {
  const GarrisonAirdropQuote q = _v.world_sim->quote_garrison_airdrop(0, town, index);
  const bool ok = q.reason.empty();
  const QString order = tr_fmt("UI_TOWN_AIRDROP_ORDER_FMT", {q.fee, tr_key("RES_CAP")});
  const QString tip = ok ? order : _block_text(q.reason);
  auto* b = new QPushButton(tr_key("UI_TOWN_FIELD_DROP"), row->parentWidget());
  b->setObjectName("TownAirdropButton");
  b->setFocusPolicy(Qt::NoFocus);
  b->setFont(CyberTheme::ui_font(font_px - 1, true));
  b->setMinimumHeight(_v.mobile_layout ? 42 : 34);
  CyberTheme::style_button(b, CyberTheme::rgba(0.04, 0.14, 0.24, 0.92), QColor("#38BDF8"),
                           CyberTheme::rgba(0.08, 0.32, 0.52, 0.96), 8, 8, 4);
  set_button_text_color(b, QColor("#7DD3FC"));
  b->setEnabled(ok);
  b->setToolTip(tip);
  append_line(row_label, tip);
  // The stack the row was built for: the launch goes ahead only for the same stack and quote.
  const ojson built_state = _v.world_sim->town_state(0, town);
  const ojson* built = read_arr(built_state, "town_garrison");
  // An index outside the garrison leaves a null value here, which does not equal a stack object,
  // so the check before the launch fails.
  const ojson shown = built && index >= 0 && static_cast<size_t>(index) < built->size()
                          ? (*built)[static_cast<size_t>(index)]
                          : ojson();
  (void)unit_name;  // the confirm names the stack as it stands at the press
  QObject::connect(b, &QPushButton::clicked, &_v, [this, q, town, index, shown, order] {
    if (!_v.world_sim) return;
    // The garrison is read again at the press, so the dialog shows the current unit and count; if
    // the index no longer exists, the press does nothing.
    const ojson state = _v.world_sim->town_state(0, town);
    const ojson* now = read_arr(state, "town_garrison");
    if (!now || index < 0 || static_cast<size_t>(index) >= now->size()) return;
    const ojson stack = (*now)[static_cast<size_t>(index)];
    ConfirmOptions o;
    o.title = tr_key("UI_TOWN_FIELD_DROP");
    o.subtitle = _stack_text(stack);
    o.body = tr_key("UI_AIRDROP_FULL_DELIVERY_HINT");
    o.cost_text = order;
    o.confirm_text = tr_key("UI_AIRDROP_OK_BTN");
    o.icon = _v._bakes.unit_picture(qs(read_str(stack, "unit_id")));
    o.accent = QColor("#38BDF8");
    QPointer<TownView> self(&_v);
    o.on_confirm = [self, q, town, index, shown, stack] {
      if (!self || !self->world_sim) return;
      WorldTurnSim& sim = *self->world_sim;
      // Time may pass while the dialog is open, so the garrison is read once more before anything
      // is launched.
      const ojson st = sim.town_state(0, town);
      const ojson* g = read_arr(st, "town_garrison");
      // The whole record is compared, not just the unit: a stack that went from 12 to 11 since the
      // row was built no longer matches.
      const bool same =
          g && index >= 0 && static_cast<size_t>(index) < g->size() && (*g)[static_cast<size_t>(index)] == shown;
      // The order of the three tests matters: the launch comes last and runs only if the stack is
      // the same and a fresh quote equals the old one, so the fee in the dialog still holds.
      const bool ok =
          same && sim.quote_garrison_airdrop(0, town, index) == q && sim.launch_garrison_airdrop(0, town, index);
      self->_finish_town_action(ok, ok ? tr_fmt("UI_TOWN_DROP_OK_FMT", {self->_unit_name(read_str(stack, "unit_id")),
                                                                        read_int(stack, "count", 0)})
                                       : tr_key("UI_TOWN_UNAVAILABLE"));
    };
    CyberTheme::show_confirm(&_v, o);
  });
  row->addWidget(b, 0, Qt::AlignVCenter);
}

// Adds a button for each waiting airdrop that the campaign can quote as a swap for player 0; those
// with an empty quote are passed over.
void TownGarrisonPage::_add_waiting_airdrops(int font_px) {
  auto* box = static_cast<QVBoxLayout*>(_hero_column->layout());
  WorldTurnSim* sim = _v.world_sim;
  for (size_t i = 0; i < _v.world_sim->airdrops.size(); ++i) {
    // The number is the airdrop's place in the campaign's list, not the button's place on the
    // page: if entry 0 is skipped, the first button still sends 1.
    const int64_t order = static_cast<int64_t>(i);
    const ArmySwapQuote q = _v.world_sim->quote_waiting_airdrop_swap(0, order);
    if (q.empty()) continue;
    auto* b = new QPushButton(
        QString::fromUtf8("%1 · %2").arg(tr_key("UI_AIRDROP_RECEIVE"), swap_stack_text(q.incoming)), _hero_column);
    b->setObjectName("TownWaitingAirdrop");
    b->setFocusPolicy(Qt::NoFocus);
    b->setFont(CyberTheme::ui_font(font_px, true));
    b->setMinimumHeight(_v.mobile_layout ? 44 : 36);
    CyberTheme::style_button(b, CyberTheme::rgba(0.2, 0.14, 0.03, 0.94), QColor("#FBBF24"),
                             CyberTheme::rgba(0.36, 0.24, 0.05, 0.96), 8, 10, 4);
    set_button_text_color(b, QColor("#FCD34D"));
    QObject::connect(b, &QPushButton::clicked, &_v, [this, sim, order, q] {
      _confirm_swap(q, true, [sim, order, q] { return sim->accept_waiting_airdrop_swap(0, order, q); });
    });
    box->addWidget(b);
  }
}

// Shared by garrison swaps and waiting airdrops. It names both stacks and runs the caller's action
// only after the player confirms and while the view still exists; the action's result picks the
// closing message.
void TownGarrisonPage::_confirm_swap(const ArmySwapQuote& quote, bool from_airdrop, std::function<bool()> accept) {
  const QString incoming = swap_stack_text(quote.incoming);
  const QString outgoing = swap_stack_text(quote.outgoing);
  ConfirmOptions o;
  o.title = tr_key("UI_ARMY_SWAP");
  o.body = tr_fmt(from_airdrop ? "UI_AIRDROP_SWAP_BODY" : "UI_TOWN_SWAP_BODY", {incoming, outgoing});
  // Only a swap that comes from an airdrop is marked as dangerous in the dialog.
  o.danger = from_airdrop;
  o.icon = _v._bakes.unit_picture(qs(quote.incoming.unit_id));
  o.confirm_text = tr_key("UI_ARMY_SWAP");
  o.cancel_text = tr_key("UI_CANCEL");
  QPointer<TownView> self(&_v);
  o.on_confirm = [self, accept = std::move(accept), incoming] {
    if (!self || !accept) return;
    const bool ok = accept();
    self->_finish_town_action(ok, ok ? tr_fmt("UI_TOWN_TAKEN", {incoming}) : tr_key("UI_TOWN_UNAVAILABLE"));
  };
  CyberTheme::show_confirm(&_v, o);
}

}  // namespace qdr
