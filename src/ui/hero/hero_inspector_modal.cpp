/*
 * Fills one dialog with either a campaign hero or a battle commander. The widgets are built once;
 * open_hero() and open_battle_hero() then set the look, texts and portrait, rebuild the army and
 * relic areas, show the dialog and queue a height fit for later, when it is visible. Split, merge
 * and selection handlers on the campaign sheet act on the remembered world and then call
 * _reopen(), which redraws everything from live data. While a split overlay is a named child of
 * the dialog, blocked() keeps the dialog from closing.
 */
#include "ui/hero/hero_inspector_modal.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>

#include "data/data_loader.h"
#include "sim/battle/hex_combat_sim.h"
#include "sim/campaign/world_turn_sim.h"
#include "sim/whole_math.h"
#include "ui/cards/hero_portrait.h"
#include "ui/cards/unit_details.h"
#include "ui/hero/flow_layout.h"
#include "ui/kit/art_texture.h"
#include "ui/kit/asset_store.h"
#include "ui/kit/cyber_theme.h"
#include "ui/kit/frame_driver.h"
#include "ui/kit/ui_text.h"

namespace qdr {

namespace {

using whole_math::sat_add;
using whole_math::sat_mul;

const QColor kMuted("#94A3B8");
const QColor kText("#E2E8F0");
const QColor kGold("#FDE047");

QString qs(const std::string& s) { return QString::fromStdString(s); }

QString entity_name(const DataLoader& loader, const ojson* table_rec, const std::string& id) {
  (void)loader;
  // The fallback is the record's name_zh, or the id itself when there is no record or the name is
  // empty.
  const QString fb = table_rec ? qs(read_str(*table_rec, "name_zh", "")) : QString();
  return ui::tr_entity(qs(id), fb.isEmpty() ? qs(id) : fb);
}

// A card that reports a left press or touch on itself (not on its buttons or picture).
class PressPanel : public BoxPanel {
 public:
  using BoxPanel::BoxPanel;
  // May stay empty, in which case presses get the ordinary BoxPanel handling.
  std::function<void()> on_press;

 protected:
  void mousePressEvent(QMouseEvent* e) override {
    if (e->button() == Qt::LeftButton && on_press) {
      e->accept();
      // The copy keeps the closure and its captures alive even if on_press is replaced or
      // destroyed during the call.
      auto cb = on_press;  // the press may rebuild the sheet
      cb();
      return;
    }
    BoxPanel::mousePressEvent(e);
  }
};

QImage asset_image(const char* folder, const QString& id) {
  const QString path = hero_ui::asset_path(folder, id);
  // Ids that asset_path() rejects give a null image without any attempt to load a file.
  return path.isEmpty() ? QImage() : ArtTexture::load_image(path);
}

// The split dialog over the hero sheet: a slider from 1 to n - 1.
class SplitOverlay : public ConfirmOverlayEsc {
 public:
  explicit SplitOverlay(QWidget* parent) : ConfirmOverlayEsc(parent) {
    // This name is what blocked() searches for, so it marks the overlay as open.
    setObjectName(HeroInspectorModal::SPLIT_OVERLAY_NAME);
    setAttribute(Qt::WA_NoSystemBackground, true);
  }
  // Clears the name before hiding, because deleteLater() leaves the overlay a child of the dialog
  // until the event loop runs. Without that, blocked() would stay true for a while after closing,
  // and a new split or Esc would be refused.
  void close_overlay() {
    setObjectName(QString());  // no longer holds the hero dialog open
    hide();
    deleteLater();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), QColor(3, 7, 18, 184));
  }
  // Takes every press that reaches the overlay, so none goes on to the hero dialog below.
  void mousePressEvent(QMouseEvent* e) override { e->accept(); }
};

}  // namespace

HeroInspectorModal::HeroInspectorModal(QWidget* parent) : HeroDialog("HeroInspectorModal", QColor(3, 7, 18, 204), parent) {
  _build_ui();
}

// Creates the fixed skeleton with empty texts; the two open functions fill it in. _set_look()
// comes last because it recolours _title, which has to exist by then.
void HeroInspectorModal::_build_ui() {
  const bool m = mobile();
  // A starting size only: _set_width() replaces both minimums each time a sheet is opened.
  card()->setMinimumSize(680, 340);
  QVBoxLayout* col = column();
  auto* header = new QHBoxLayout;
  _title = hero_ui::label(card(), QString(), m ? 24 : 19, kGold, true, true);
  header->addWidget(_title, 1);
  _close = make_close_button("BtnHeroModalClose", QSize(72, 32), QSize(92, 44));
  header->addWidget(_close, 0, Qt::AlignTop);
  col->addLayout(header);

  // Created without a parent because make_scroll() hands it to the scroll area, which takes
  // ownership.
  _body = new QWidget;
  _scroll = make_scroll(_body, m ? 16 : 10);
  _scroll->setObjectName("HeroBodyScroll");
  col->addWidget(_scroll, 1);

  auto* body = new QVBoxLayout(_body);
  body->setContentsMargins(0, 0, 6, 0);
  body->setSpacing(10);
  auto* top = new QHBoxLayout;
  top->setSpacing(14);
  _portrait_frame = new BoxPanel(_body);
  _portrait_frame->set_box(CyberTheme::glass_box(QColor("#0B1526"), CyberTheme::with_alpha(QColor("#F59E0B"), 0.5), 10,
                                                 1, 0, 0, 0));
  auto* pf = new QVBoxLayout(_portrait_frame);
  pf->setContentsMargins(5, 5, 5, 5);
  _portrait = new HeroPortrait(_portrait_frame);
  pf->addWidget(_portrait);
  // Reads the portrait members at the time of the press, so this one hotspot serves whichever hero
  // is shown. Without a loaded picture the press does nothing.
  UnitDetails::hotspot(_portrait_frame, [this] {
    if (_portrait_img.isNull()) return;
    UnitDetails::show_art(this, Picture{_portrait_img, _portrait_path, QString()});
  });
  top->addWidget(_portrait_frame, 0, Qt::AlignTop);
  auto* right = new QVBoxLayout;
  right->setSpacing(8);
  auto* pills = new QHBoxLayout;
  pills->setSpacing(8);
  pills->addWidget(_make_stat_pill("ATK", "UI_STAT_ATK", QColor("#FCA5A5")), 1);
  pills->addWidget(_make_stat_pill("DEF", "UI_STAT_DEF", QColor("#93C5FD")), 1);
  pills->addWidget(_make_stat_pill("SP", "UI_STAT_SP", QColor("#D8B4FE")), 1);
  pills->addWidget(_make_stat_pill("KNW", "UI_STAT_KNW", QColor("#6EE7B7")), 1);
  right->addLayout(pills);
  auto* prog = new QHBoxLayout;
  _bar = new QProgressBar(_body);
  _bar->setObjectName("HeroBar");
  _bar->setTextVisible(false);
  _bar->setMinimumSize(180, 12);
  _bar->setMaximumHeight(12);
  prog->addWidget(_bar, 1);
  _bar_text = hero_ui::label(_body, QString(), m ? 16 : 13, kText);
  prog->addWidget(_bar_text);
  right->addLayout(prog);
  _meta = hero_ui::label(_body, QString(), m ? 16 : 13, QColor("#CBD5E1"), false, true);
  right->addWidget(_meta);
  right->addStretch(1);
  top->addLayout(right, 1);
  body->addLayout(top);

  _army_header = hero_ui::label(_body, QString(), m ? 18 : 15, kGold, true);
  body->addWidget(_army_header);
  _army_row = new QWidget(_body);
  // A wrapping layout, so the height of the army row depends on its width. _fit_body_height() has
  // to measure with the real width for this reason.
  _army_flow = new FlowLayout(_army_row, 8);
  body->addWidget(_army_row);
  _relic_header = hero_ui::label(_body, QString(), m ? 18 : 15, kGold, true);
  body->addWidget(_relic_header);
  _relic_grid = new QWidget(_body);
  _relic_layout = new QGridLayout(_relic_grid);
  _relic_layout->setContentsMargins(0, 0, 0, 0);
  _relic_layout->setSpacing(8);
  body->addWidget(_relic_grid);
  body->addStretch(1);
  _set_look(QColor("#F59E0B"), 0.58, kGold);
}

QWidget* HeroInspectorModal::_make_stat_pill(const QString& key, const QString& caption_key, const QColor& color) {
  const bool m = mobile();
  auto* pill = new BoxPanel(_body);
  pill->setObjectName("Pill" + key);
  pill->set_box(CyberTheme::glass_box(QColor("#0B1526"), CyberTheme::with_alpha(color, 0.45), 9, 1, 10, 6, 0));
  auto* v = new QVBoxLayout(pill);
  v->setContentsMargins(10, 6, 10, 6);
  v->setSpacing(2);
  QLabel* cap = hero_ui::label(pill, ui::tr_key(caption_key), m ? 13 : 11, kMuted);
  QLabel* val = hero_ui::label(pill, "0", m ? 22 : 18, color, true);
  v->addWidget(cap);
  v->addWidget(val);
  // Keeps the key, not just the translated text, so _set_stat() can translate the caption again on
  // each opening.
  cap->setProperty("caption_key", caption_key);
  // _set_stat() finds both labels under this short key; the pill itself goes into _pills.
  _stat_vals[key] = {cap, val};
  _pills.push_back(pill);
  return pill;
}

StyleBox HeroInspectorModal::_relic_frame(const std::string& rarity) {
  // The starting colour also serves unknown and missing rarities, including relics without a
  // definition.
  QColor border("#7089a7");
  if (rarity == "RARE") border = QColor("#65cef6");
  else if (rarity == "LEGENDARY") border = QColor("#edbe6b");
  const QColor base("#101c30");
  const double k = 0.065;
  // Mixes 6.5 percent of the border colour into the dark base. For RARE the red channel goes from
  // 16 towards 101, giving 16 + 85 * 0.065, about 21.5.
  const QColor fill = QColor::fromRgbF(base.redF() + (border.redF() - base.redF()) * k,
                                       base.greenF() + (border.greenF() - base.greenF()) * k,
                                       base.blueF() + (border.blueF() - base.blueF()) * k);
  return CyberTheme::glass_box(fill, CyberTheme::with_alpha(border, 0.8), 9, 1, 10, 8, 0);
}

void HeroInspectorModal::_set_look(const QColor& accent, double border_alpha, const QColor& title_color) {
  // Remembered because open_battle_hero() derives the borders of its army cards from it, so the
  // look has to be set before those cards are built.
  _accent = accent;
  set_card_look(QColor("#0B1322"), CyberTheme::with_alpha(accent, border_alpha), 1);
  set_stripe(accent);
  QPalette pal = _title->palette();
  pal.setColor(QPalette::WindowText, title_color);
  _title->setPalette(pal);
}

void HeroInspectorModal::_set_width() {
  const QSize s = screen_size();
  // Leaves 36 px of the window free. A desktop window 1280 wide gives a minimum of 740 and a
  // maximum of 1244; one 600 wide gives 564 for both, so the card cannot outgrow the window. The
  // zero minimum height lets short sheets shrink.
  card()->setMinimumSize(std::max(0, std::min(s.width() - 36, mobile() ? 860 : 740)), 0);
  card()->setMaximumWidth(std::max(0, s.width() - 36));
}

void HeroInspectorModal::_set_portrait(const QString& path) {
  const QSize s = screen_size();
  // Follows the tighter window side within 96 to 212 px. A window of 800 by 480 gives min(182.4,
  // 152) = 152, while 1280 by 720 gives 243, cut to 212.
  const int side = std::clamp(static_cast<int>(std::min(s.height() * 0.38, s.width() * 0.19)), 96, 212);
  _portrait_frame->setFixedSize(side, side);
  _portrait_path = path;
  _portrait_img = path.isEmpty() ? QImage() : ArtTexture::load_image(path);
  _portrait->set_art(_portrait_img, path);
}

void HeroInspectorModal::_set_stat(const QString& key, const QString& value) {
  auto it = _stat_vals.find(key);
  // Unknown keys are ignored, so a stat without a pill does no harm.
  if (it == _stat_vals.end()) return;
  // The caption is translated again here, so a language change shows the next time a sheet is
  // opened.
  it->second.first->setText(ui::tr_key(it->second.first->property("caption_key").toString()));
  it->second.second->setText(value);
}

void HeroInspectorModal::_schedule_fit() {
  // Several requests before the deferred call share one fit. The flag is cleared before fitting,
  // so a request made during the fit is queued again.
  if (_fit_queued) return;
  _fit_queued = true;
  FrameDriver::defer(this, [this] {
    _fit_queued = false;
    _fit_body_height();
  });
}

// Gives the scroll area exactly the height of its content, up to what the window allows; beyond
// that the content scrolls. It works only while the dialog is visible, since the viewport width it
// measures with has to be the real one.
void HeroInspectorModal::_fit_body_height() {
  if (!isVisible()) return;
  const int header_h = _title->parentWidget() ? std::max(_title->sizeHint().height(), _close->height()) : 0;
  // The header takes the taller of title and close button. In a window 720 high with a 32 px
  // header the limit is 720 - 32 - 69 = 619, so content of 400 gets 400 and content of 900 gets
  // 619 and scrolls.
  const int limit = std::max(64, screen_size().height() - header_h - 69);
  const int w = std::max(1, _scroll->viewport()->width());
  QLayout* l = _body->layout();
  // The plain size hint would ignore the wrapping of the army cards and long labels at this width.
  const int content = l->hasHeightForWidth() ? l->totalHeightForWidth(w) : l->totalSizeHint().height();
  _scroll->setMinimumHeight(std::min(content, limit));
  _scroll->setMaximumHeight(std::min(content, limit));
  // Nested layouts would otherwise go on using the sizes they cached before the change.
  relayout();
}

bool HeroInspectorModal::blocked() const {
  // Looks at direct children only, which is where the overlay is created. No separate flag has to
  // be kept in step with the overlay's life.
  return findChild<QWidget*>(SPLIT_OVERLAY_NAME, Qt::FindDirectChildrenOnly) != nullptr;
}

void HeroInspectorModal::_reopen() {
  // Does nothing until a campaign hero has been opened. Otherwise it runs the full open path
  // again, so figures, army and relics are all read anew from the world.
  if (_loader && _world) open_hero(*_loader, *_world, _pid);
}

// ---------------------------------------------------------------- campaign sheet

void HeroInspectorModal::open_hero(const DataLoader& loader, WorldTurnSim& world_sim, int64_t player_id) {
  // A player id out of range, or a player that does not exist, leaves the dialog as it was,
  // including its remembered world.
  if (player_id < 0 || player_id >= static_cast<int64_t>(world_sim.players.size())) return;
  const PlayerView p = world_sim.player_view(player_id);
  if (!p.exists()) return;
  // Plain pointers for _reopen() and the button handlers. The dialog does not own these objects,
  // so they must live as long as the sheet can be used.
  _loader = &loader;
  _world = &world_sim;
  _pid = player_id;
  _set_width();
  // Restores the amber look, because a battle sheet shown earlier may have left a side colour
  // behind.
  _set_look(QColor("#F59E0B"), 0.58, kGold);

  const std::string hero_id = p.hero_id();
  const ojson* def = loader.heroes.find(hero_id);
  const QString name = entity_name(loader, def, hero_id);
  _title->setText(name + " · " + ui::tr_fmt("UI_HERO_LEVEL_SHORT_FMT", {p.hero_level()}));
  _close->setText(ui::tr_key("UI_CLOSE"));
  _set_portrait(def ? qs(read_str(*def, "portrait", "")) : QString());

  // The same figures the skill book and the battle read.
  const HeroStatLine stats = world_sim.hero_stat_line(player_id);
  _set_stat("ATK", QString::number(stats.atk));
  _set_stat("DEF", QString::number(stats.def));
  _set_stat("SP", QString::number(stats.sp));
  _set_stat("KNW", format_text("%d (%s)", {stats.knw, ui::tr_count_fmt("UI_TOKEN_COST_FMT", stats.max_tokens, {stats.max_tokens})}));

  const int64_t xp = p.hero_xp();
  // The bar compares the hero's experience with the figure for the next level. The saturating add
  // keeps an extreme level from overflowing.
  const int64_t next = WorldTurnSim::hero_level_xp(sat_add(p.hero_level(), int64_t{1}));
  // QProgressBar takes int values, and a range of 0 to 0 would turn it into a busy indicator,
  // hence at least 1. With 500 of 400 the bar is simply full, while the text still shows the uncut
  // numbers.
  const int bar_max = static_cast<int>(std::clamp<int64_t>(next, 1, INT32_MAX));
  _bar->setRange(0, bar_max);
  _bar->setValue(static_cast<int>(std::clamp<int64_t>(std::min(xp, next), 0, bar_max)));
  _bar_text->setText(format_text("XP %d / %d", {xp, next}));

  QString meta = ui::tr_fmt("UI_HERO_META_FMT", {static_cast<int64_t>(p.hero_skills().size()),
                                                 static_cast<int64_t>(p.hero_sub_skills().size()),
                                                 ui::tr_key("RES_CAP"), world_sim.hero_daily_cap(player_id)});
  const QString perk_key = "WORLD_" + (def ? qs(read_str(*def, "world_perk", "")) : QString());
  const QString perk = ui::tr_key(perk_key);
  // A translation equal to its key counts as missing. The perk line is then left out rather than
  // showing a raw key.
  if (def && perk != perk_key && !read_str(*def, "world_perk", "").empty())
    meta += "\n" + ui::tr_key("UI_PERK_PREFIX") + perk;
  _meta->setText(meta);

  _army_header->setText(ui::tr_count_fmt("UI_HERO_ARMY_FMT", static_cast<int64_t>(p.hero_army().size()),
                                                     {static_cast<int64_t>(p.hero_army().size())}));
  _rebuild_army(loader, world_sim, player_id);
  _rebuild_relics(loader, p.relics());
  // The dialog is shown before the fit is queued, because a fit that finds it hidden returns
  // without doing anything.
  present();
  _schedule_fit();
}

void HeroInspectorModal::_rebuild_army(const DataLoader& loader, WorldTurnSim& world, int64_t pid) {
  const bool m = mobile();
  const bool compact = m || screen_size().width() < 1000;
  // Remembered before clearing, because emptying the row changes the content height and can move
  // the scroll bar. The deferred call at the end puts it back.
  const int scroll_pos = _scroll->verticalScrollBar()->value();
  clear_layout(_army_flow);
  const ojson& army = world.player_view(pid).hero_army();
  const int n = static_cast<int>(army.size());
  // The selection is an index and survives rebuilds, so it is dropped when the army has become too
  // short for it.
  if (_selected_stack_idx >= n) _selected_stack_idx = -1;
  const std::vector<std::string> roster = UnitDetails::ids_from(army);
  std::map<std::string, int> seen;
  bool can_merge = false;
  for (int i = 0; i < n; ++i) {
    const ojson& st = army[static_cast<size_t>(i)];
    const std::string uid = read_str(st, "unit_id", "");
    const int64_t count = read_int(st, "count", 0);
    // Turns true when a unit id turns up for the second time: for stacks A, B, A that happens at
    // the third. Stacks with an empty id or no units are not counted.
    if (!uid.empty() && count > 0 && ++seen[uid] == 2) can_merge = true;
    // Splitting needs at least two units and a free place, so an army of seven stacks offers no
    // split buttons.
    const bool can_split = count > 1 && n < 7;
    const bool selected = i == _selected_stack_idx;
    const QString name = entity_name(loader, loader.units.find(uid), uid);

    auto* card = new PressPanel(_army_row);
    card->setObjectName(QString("ArmyCard%1").arg(i));
    card->setCursor(Qt::PointingHandCursor);
    const QColor fill = selected ? QColor("#1B2B45") : QColor("#0F1A2D");
    card->set_box(selected ? CyberTheme::glass_box(fill, kGold, 9, 2, 8, 6, 0)
                           : CyberTheme::glass_box(fill, CyberTheme::rgba(0.22, 0.74, 0.97, 0.25), 9, 1, 8, 6, 0));
    card->setFixedWidth(compact ? 232 : 256);
    auto* h = new QHBoxLayout(card);
    h->setContentsMargins(8, 6, 8, 6);
    h->setSpacing(8);
    auto* icon = hero_ui::icon(card, 44);
    icon->set_image(asset_image("units", qs(uid)));
    UnitDetails::bind_icon(icon, &loader, uid, roster);
    h->addWidget(icon, 0, Qt::AlignTop);
    auto* v = new QVBoxLayout;
    v->setSpacing(4);
    QLabel* nl = hero_ui::label(card, name, m ? 16 : 13, kText, true, true);
    QLabel* cl = hero_ui::label(card, format_text("×%d", {count}), m ? 16 : 13, kGold);
    v->addWidget(nl);
    v->addWidget(cl);
    // The compact layout shows split buttons only on the selected card, while the wide one shows
    // them on each stack that can be split.
    if (can_split && (!compact || selected)) {
      auto* row = new QHBoxLayout;
      row->setSpacing(4);
      struct SplitBtn {
        const char* caption;
        const char* tip;
        int64_t amount;  // 0: the split dialog
      };
      // An amount of 0 stands for the dialog. Half cannot be confused with it, since can_split
      // guarantees a count of at least 2: a count of 2 gives 1, and 5 gives 2.
      for (const SplitBtn& sb : {SplitBtn{"UI_SPLIT_ONE", "UI_SPLIT_ONE_TIP", 1},
                                 SplitBtn{"UI_SPLIT_HALF", "UI_SPLIT_HALF_TIP", count / 2},
                                 SplitBtn{"UI_SPLIT_CUSTOM", "UI_SPLIT_CUSTOM_TIP", 0}}) {
        auto* b = new QPushButton(ui::tr_key(sb.caption), card);
        // mid(9) cuts off "UI_SPLIT_", so the first button of stack 0 is named Split_ONE_0.
        b->setObjectName(QString("Split_%1_%2").arg(QString::fromLatin1(sb.caption).mid(9)).arg(i));
        b->setToolTip(ui::tr_key(sb.tip));
        b->setFocusPolicy(Qt::NoFocus);
        b->setFixedHeight(compact ? 42 : 28);
        CyberTheme::style_button(b, CyberTheme::rgba(0.07, 0.13, 0.24, 0.92), CyberTheme::rgba(0.22, 0.74, 0.97, 0.45),
                                 CyberTheme::rgba(0.08, 0.34, 0.56, 0.96), 7, 4, 2);
        b->setFont(CyberTheme::ui_font(m ? 14 : 12));
        const int64_t amount = sb.amount;
        // Captures plain values rather than the card, because _reopen() replaces the card and this
        // button. clear_layout() deletes them later, so the running handler finishes first.
        connect(b, &QPushButton::clicked, this, [this, pid, i, amount, uid, name, count] {
          // Set before anything else, so the rebuilt sheet highlights the stack that was acted on.
          _selected_stack_idx = i;
          if (amount == 0) {
            _open_custom_split_modal(pid, i, qs(uid), name, count);
            return;
          }
          // A refused split plays the error sound and leaves the sheet as it is, since nothing
          // changed.
          if (!_world || !_world->split_army_stack(pid, i, amount)) {
            CyberTheme::play_sfx(this, "ui_error");
            return;
          }
          CyberTheme::play_sfx(this, "ui_click");
          _reopen();
        });
        row->addWidget(b);
      }
      v->addLayout(row);
    }
    h->addLayout(v, 1);
    card->on_press = [this, i, selected, compact] {
      CyberTheme::play_sfx(this, "ui_click");
      // In the compact layout a second press on the selected card clears the selection and folds
      // its buttons away; in the wide layout the card stays selected.
      _selected_stack_idx = (selected && compact) ? -1 : i;
      _reopen();
    };
    _army_flow->addWidget(card);
  }
  if (can_merge) {
    auto* merge = new QPushButton(ui::tr_key("UI_MERGE_ALL"), _army_row);
    merge->setObjectName("BtnMergeAll");
    merge->setFixedSize(96, 40);
    merge->setFocusPolicy(Qt::NoFocus);
    CyberTheme::style_primary_cta(merge, 10, 8, 4);
    connect(merge, &QPushButton::clicked, this, [this, pid] {
      // The sheet is rebuilt only when the merge reports success.
      if (_world && _world->merge_army_stacks(pid)) _reopen();
    });
    _army_flow->addWidget(merge);
  }
  // The deferred call may run after the scroll area is gone, so it checks a guarded pointer.
  // Setting the value at once would act on the old scroll range, before the new cards are laid
  // out.
  QPointer<QScrollArea> sc = _scroll;
  FrameDriver::defer(this, [sc, scroll_pos] {
    if (sc) sc->verticalScrollBar()->setValue(scroll_pos);
  });
}

void HeroInspectorModal::_rebuild_relics(const DataLoader& loader, const ojson& relics) {
  const bool m = mobile();
  _relic_header->setText(ui::tr_fmt("UI_HERO_RELICS_FMT", {static_cast<int64_t>(relics.size())}));
  clear_layout(_relic_layout);
  if (relics.empty()) {
    auto* empty = new BoxPanel(_relic_grid);
    empty->set_box(CyberTheme::glass_box(QColor("#0F1A2D"), CyberTheme::with_alpha(kMuted, 0.3), 9, 1, 10, 10, 0));
    auto* l = new QVBoxLayout(empty);
    QLabel* t = hero_ui::label(empty, ui::tr_key("UI_HERO_RELICS_EMPTY"), m ? 15 : 13, kMuted, false, true);
    t->setAlignment(Qt::AlignCenter);
    l->addWidget(t);
    // Spans both columns, so the notice fills the row that two relic cards would share.
    _relic_layout->addWidget(empty, 0, 0, 1, 2);
    return;
  }
  int i = 0;
  for (const auto& r : relics) {
    // An entry that is not a string gets an empty id but still a card, with zero stats if no
    // definition is found, so the number of cards matches the header.
    const std::string id = r.is_string() ? r.get<std::string>() : std::string();
    const ojson* def = loader.relics.find(id);
    auto* card = new BoxPanel(_relic_grid);
    card->setObjectName("RelicCard_" + qs(id));
    card->set_box(_relic_frame(def ? read_str(*def, "rarity", "") : std::string()));
    auto* h = new QHBoxLayout(card);
    h->setContentsMargins(10, 8, 10, 8);
    auto* icon = hero_ui::icon(card, 38);
    icon->set_image(asset_image("relics", qs(id)));
    h->addWidget(icon, 0, Qt::AlignTop);
    auto num = [&](const char* k) { return def ? read_int(*def, k, 0) : int64_t{0}; };
    QLabel* t = hero_ui::label(card,
                               ui::tr_fmt("UI_RELIC_STAT_FMT", {entity_name(loader, def, id), num("atk"), num("def"),
                                                                num("sp"), num("knw")}),
                               m ? 15 : 12, kText, false, true);
    h->addWidget(t, 1);
    // Two cards per row: the fourth, with i = 3, lands in row 1, column 1.
    _relic_layout->addWidget(card, i / 2, i % 2);
    ++i;
  }
  _relic_layout->setColumnStretch(0, 1);
  _relic_layout->setColumnStretch(1, 1);
}

void HeroInspectorModal::_open_custom_split_modal(int64_t pid, int idx, const QString& unit_id, const QString& unit_name,
                                                  int64_t n) {
  // A stack of one cannot be divided, and blocked() keeps a second overlay from opening over the
  // first.
  if (n < 2 || blocked()) return;
  CyberTheme::play_sfx(this, "ui_click");
  const bool m = mobile();
  auto* ov = new SplitOverlay(this);
  ov->setGeometry(rect());
  auto* outer = new QVBoxLayout(ov);
  auto* card = new BoxPanel(ov);
  card->set_box(CyberTheme::glass_box(QColor("#0B1322"), CyberTheme::with_alpha(QColor("#38BDF8"), 0.7), 12, 1, 0, 0, 8));
  const int w = std::min(window()->width() - 40, 400);
  // The card is the window width less 40 px, held between 120 and 400: a window 360 wide gives
  // 320.
  card->setFixedWidth(std::max(120, w));
  outer->addStretch(1);
  outer->addWidget(card, 0, Qt::AlignHCenter);
  outer->addStretch(1);
  auto* cc = new QVBoxLayout(card);
  cc->setContentsMargins(0, 0, 0, 0);
  cc->setSpacing(0);
  auto* stripe = new BoxPanel(card);
  StyleBox sb;
  sb.bg = QColor("#38BDF8");
  sb.radius_tl = sb.radius_tr = 10;
  stripe->set_box(sb);
  stripe->setFixedHeight(3);
  cc->addWidget(stripe);
  auto* in = new QVBoxLayout;
  in->setContentsMargins(16, 12, 16, 14);
  in->setSpacing(10);
  cc->addLayout(in);
  auto* head = new QHBoxLayout;
  auto* icon = hero_ui::icon(card, 40);
  icon->set_image(asset_image("units", unit_id));
  head->addWidget(icon);
  head->addWidget(hero_ui::label(card, ui::tr_fmt("UI_SPLIT_TITLE_FMT", {unit_name, n}), m ? 19 : 16, QColor("#BAE6FD"),
                                 true, true),
                  1);
  in->addLayout(head);
  // Starts at half, rounded down. For 7 units the preview first shows 4 staying and 3 split off.
  const int64_t v0 = std::max<int64_t>(1, n / 2);
  QLabel* preview = hero_ui::label(card, ui::tr_fmt("UI_SPLIT_PREVIEW_FMT", {n - v0, v0}), m ? 16 : 14, kText, false, true);
  preview->setObjectName("SplitPreview");
  in->addWidget(preview);
  auto* slider = new QSlider(Qt::Horizontal, card);
  slider->setObjectName("SplitSlider");
  // The range 1 to n - 1 leaves at least one unit on each side. QSlider works with int, so huge
  // stacks are cut to what it can hold.
  const int hi = static_cast<int>(std::min<int64_t>(n - 1, INT32_MAX));
  slider->setRange(1, hi);
  slider->setSingleStep(1);
  slider->setValue(static_cast<int>(std::min<int64_t>(v0, hi)));
  // Using the preview label as context ends the connection when the label is destroyed.
  connect(slider, &QSlider::valueChanged, preview, [preview, n](int v) {
    preview->setText(ui::tr_fmt("UI_SPLIT_PREVIEW_FMT", {n - v, static_cast<int64_t>(v)}));
  });
  in->addWidget(slider);
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  auto* cancel = new QPushButton(ui::tr_key("UI_CANCEL"), card);
  cancel->setObjectName("BtnSplitCancel");
  cancel->setFixedSize(92, 36);
  cancel->setFocusPolicy(Qt::NoFocus);
  CyberTheme::style_button(cancel);
  auto* ok = new QPushButton(ui::tr_key("UI_SPLIT_CONFIRM"), card);
  ok->setObjectName("BtnSplitConfirm");
  ok->setFixedSize(118, 36);
  ok->setFocusPolicy(Qt::NoFocus);
  CyberTheme::style_primary_cta(ok, 10, 10, 4);
  row->addWidget(cancel);
  row->addWidget(ok);
  in->addLayout(row);
  // The closures use a guarded pointer because the overlay deletes itself after closing.
  QPointer<SplitOverlay> guard = ov;
  auto close = [this, guard] {
    CyberTheme::play_sfx(this, "ui_click");
    if (guard) guard->close_overlay();
  };
  connect(cancel, &QPushButton::clicked, ov, close);
  // Esc takes the same path as the cancel button and closes just the overlay, leaving the hero
  // sheet open.
  ov->cancel_cb = close;
  ov->focus_buttons = {cancel, ok};
  connect(ok, &QPushButton::clicked, ov, [this, guard, slider, pid, idx] {
    // The slider is read before the overlay closes. The world has the final word: if it refuses,
    // the error sound plays and the overlay still closes, but the sheet is not rebuilt.
    const bool done = _world && _world->split_army_stack(pid, idx, slider->value());
    CyberTheme::play_sfx(this, done ? "recruit" : "ui_error");
    if (guard) guard->close_overlay();
    if (done) _reopen();
  });
  ov->show();
  ov->raise();
}

// ---------------------------------------------------------------- commander sheet

void HeroInspectorModal::open_battle_hero(const DataLoader& loader, const HexCombatSim& sim, int side, int player_side) {
  // A side without a hero leaves the dialog unchanged. The sheet built below only displays the
  // battle state, so its cards get no split, merge or selection handlers.
  if (side < 0 || static_cast<size_t>(side) >= sim.heroes.size()) return;
  const BattleHeroState& h = sim.heroes[static_cast<size_t>(side)];
  const ojson* d = loader.heroes.find(h.id);
  const bool m = mobile();

  // The name comes from the battle state first, then from the hero record, and last from the id.
  QString name = ui::tr_entity(qs(h.id), !h.name_zh.empty() ? qs(h.name_zh)
                                         : d ? qs(read_str(*d, "name_zh", h.id))
                                             : qs(h.id));
  std::string fac = !h.faction_id.empty() ? h.faction_id : (d ? read_str(*d, "faction_id", "") : std::string());
  const QString fac_text = (fac.empty() || fac == "NEUTRAL") ? ui::tr_key("UI_NEUTRAL_GUARD") : ui::tr_key(qs("FAC_" + fac));
  const bool ally = side == player_side;
  _set_look(QColor(ally ? "#38BDF8" : "#FB7185"), 0.65, QColor(ally ? "#BAE6FD" : "#FECACA"));
  QStringList parts{name};
  // A non-empty forced name suppresses the level in the title, even when the level is above zero.
  const bool forced = h.force_name_key.has_value() && h.force_name_key->is_string() &&
                      !h.force_name_key->get_ref<const std::string&>().empty();
  if (h.level > 0 && !forced) parts << ui::tr_fmt("UI_HERO_LEVEL_SHORT_FMT", {h.level});
  parts << ui::tr_key(ally ? "UI_ALLY_COMMANDER" : "UI_ENEMY_COMMANDER") << fac_text;
  _title->setText(parts.join(" · "));
  _close->setText(ui::tr_key("UI_CLOSE"));

  // A portrait set in the battle state wins over the one in the hero record. If neither exists,
  // the path stays empty and the picture is null.
  QString portrait = h.portrait && h.portrait->is_string() ? qs(h.portrait->get<std::string>()) : QString();
  if (portrait.isEmpty() && d) portrait = qs(read_str(*d, "portrait", ""));
  _set_portrait(portrait);

  _set_stat("ATK", QString::number(h.atk));
  _set_stat("DEF", QString::number(h.def));
  _set_stat("SP", QString::number(h.sp));
  _set_stat("KNW", QString::number(h.knw));

  // At least 1, so a hero without tokens does not give the bar the range 0 to 0, which Qt shows as
  // a busy indicator.
  const int64_t max_t = std::max<int64_t>(1, h.max_tokens);
  const int bar_max = static_cast<int>(std::min<int64_t>(max_t, INT32_MAX));
  _bar->setRange(0, bar_max);
  _bar->setValue(static_cast<int>(std::clamp<int64_t>(h.tokens, 0, bar_max)));
  // Limited to the three symbols drawn below, so 2 appears as ◆◆◇. A side with no entry counts as
  // 0.
  const int64_t bars = static_cast<size_t>(side) < sim.conc_bars.size() ? std::clamp<int64_t>(sim.conc_bars[side], 0, 3) : 0;
  QString focus;
  for (int i = 0; i < 3; ++i) focus += i < bars ? QStringLiteral("◆") : QStringLiteral("◇");
  _bar_text->setText(ui::tr_fmt("UI_HERO_BTL_META_FMT", {h.tokens, max_t, focus}));

  QStringList meta;
  if (h.id == "H_BLACKBOX_VOID")
    if (LocaleMgr* lm = LocaleMgr::instance()) meta << lm->sovereign_skills(h.level);
  // The perk carried by the battle hero wins over the record's. If its translation is empty or
  // equals the key, it is left out.
  const std::string perk = !h.arena_perk.empty() ? h.arena_perk : (d ? read_str(*d, "arena_perk", "") : std::string());
  if (!perk.empty()) {
    const QString key = qs("PERK_" + perk);
    const QString txt = ui::tr_key(key);
    if (!txt.isEmpty() && txt != key) meta << ui::tr_key("UI_PERK_PREFIX") + txt;
  }
  if (h.skills.is_object() && !h.skills.empty()) {
    QStringList sk;
    for (auto it = h.skills.begin(); it != h.skills.end(); ++it)
      sk << format_text("%s Lv.%d", {entity_name(loader, loader.skills.find(it.key()), it.key()),
                                     to_opt_int(it.value()).value_or(0)});
    meta << ui::tr_key("UI_TALENTS_PREFIX") + sk.join(" · ");
  }
  // The cast state appears only when no skills or perk filled the line, and a side missing from
  // the list counts as not having cast.
  if (meta.isEmpty()) {
    const bool used = static_cast<size_t>(side) < sim.hero_cast_used_round.size() && sim.hero_cast_used_round[side];
    meta << ui::tr_key(used ? "UI_CAST_USED" : "UI_CAST_READY");
  }
  _meta->setText(meta.join("  |  "));

  // Army: the side's living stacks, clones left out.
  clear_layout(_army_flow);
  // A small JSON copy of the unit ids, because ids_from() is also used on the campaign army and
  // takes the same shape.
  ojson living = ojson::array();
  // Points into the simulation's own stacks, which is enough because the cards copy what they show
  // before this function returns.
  std::vector<const BattleStack*> shown;
  for (const BattleStack& s : sim.stacks) {
    if (s.side != side || !s.alive || s.is_clone) continue;
    shown.push_back(&s);
    living.push_back(ojson{{"unit_id", s.unit_id}});
  }
  const std::vector<std::string> roster = UnitDetails::ids_from(living);
  _army_header->setText(ui::tr_fmt("UI_HERO_BTL_ARMY_FMT", {static_cast<int64_t>(shown.size())}));
  const QColor card_border = CyberTheme::with_alpha(_accent, 0.36);
  for (const BattleStack* s : shown) {
    auto* card = new BoxPanel(_army_row);
    card->setObjectName("BattleStackCard");
    card->set_box(CyberTheme::glass_box(QColor("#0F1A2D"), card_border, 9, 1, 8, 6, 0));
    card->setFixedWidth(218);
    auto* hl = new QHBoxLayout(card);
    hl->setContentsMargins(8, 6, 8, 6);
    auto* icon = hero_ui::icon(card, 44);
    icon->set_image(asset_image("units", qs(s->unit_id)));
    UnitDetails::bind_icon(icon, &loader, s->unit_id, roster);
    hl->addWidget(icon, 0, Qt::AlignTop);
    auto* v = new QVBoxLayout;
    v->addWidget(hero_ui::label(card, format_text("T%d · %s", {s->tier, entity_name(loader, loader.units.find(s->unit_id), s->unit_id)}),
                                m ? 16 : 13, kText, true, true));
    v->addWidget(hero_ui::label(card, format_text("×%d", {s->count}), m ? 16 : 13, QColor("#BAE6FD")));
    hl->addLayout(v, 1);
    _army_flow->addWidget(card);
  }

  // Loadout: the protocols with a definition; the header counts every id.
  const int64_t n_proto = h.protocols.is_array() ? static_cast<int64_t>(h.protocols.size()) : 0;
  _relic_header->setText(ui::tr_fmt("UI_HERO_BTL_LOADOUT_FMT", {n_proto, int64_t{0}}));
  clear_layout(_relic_layout);
  // Counts placed cards rather than ids, so skipped entries leave no holes in the grid. It also
  // stays 0 for a missing list, which brings up the notice below.
  int i = 0;
  if (h.protocols.is_array()) {
    for (const auto& pid : h.protocols) {
      if (!pid.is_string()) continue;
      const std::string id = pid.get<std::string>();
      const ojson* pdef = loader.protocols.find(id);
      if (!pdef) continue;
      auto* card = new BoxPanel(_relic_grid);
      card->setObjectName("LoadoutCard_" + qs(id));
      card->set_box(CyberTheme::glass_box(QColor("#0F1A2D"), CyberTheme::with_alpha(QColor("#38BDF8"), 0.55), 9, 1, 8, 6, 0));
      auto* hl = new QHBoxLayout(card);
      hl->setContentsMargins(8, 6, 8, 6);
      auto* icon = hero_ui::icon(card, 26);
      icon->set_image(asset_image("icons", qs(id)));
      hl->addWidget(icon);
      hl->addWidget(hero_ui::label(card,
                                   entity_name(loader, pdef, id) + " · " +
                                       ui::tr_count_fmt("UI_TOKEN_COST_FMT", HexCombatSim::protocol_token_cost(h, *pdef),
                                                        {HexCombatSim::protocol_token_cost(h, *pdef)}),
                                   m ? 15 : 12, kText, false, true),
                    1);
      _relic_layout->addWidget(card, i / 2, i % 2);
      ++i;
    }
  }
  if (i == 0) {
    QLabel* t = hero_ui::label(_relic_grid, ui::tr_key("UI_HERO_BTL_LOADOUT_EMPTY"), m ? 15 : 13, kMuted, false, true);
    t->setObjectName("LoadoutEmpty");
    t->setAlignment(Qt::AlignCenter);
    _relic_layout->addWidget(t, 0, 0, 1, 2);
  }
  _set_width();
  QPointer<QScrollArea> sc = _scroll;
  // A newly opened battle sheet starts at the top, unlike the campaign army rebuild, which
  // restores the old position.
  FrameDriver::defer(this, [sc] {
    if (sc) sc->verticalScrollBar()->setValue(0);
  });
  present();
  _schedule_fit();
}

}  // namespace qdr
