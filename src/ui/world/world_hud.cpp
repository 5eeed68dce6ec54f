/*
 * Builds the campaign HUD as floating islands and places them on the stage by explicit geometry.
 * The constructor creates the widgets, apply_density() sets fonts and minimum sizes for the
 * window, and fit() folds, measures and positions everything. The arithmetic sits in place(),
 * which turns measured sizes into rectangles without touching a widget. Size changes and the army
 * toggle go through schedule(), which merges them into one deferred call of on_fit. The density,
 * the movement bar's fraction and the full heat text are stored, so a later pass can apply them
 * again.
 */
#include "ui/world/world_hud.h"

#include <algorithm>

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "ui/kit/cyber_theme.h"
#include "ui/kit/fit_label.h"
#include "ui/kit/frame_driver.h"
#include "ui/kit/pointer_pass.h"
#include "ui/world/world_hud_island.h"

namespace qdr {

namespace {

// A wrapper the pointer passes through except where its children are.
QWidget* passive(QWidget* parent) {
  auto* w = new QWidget(parent);
  let_pointer_through(w);
  return w;
}

// The new layout belongs to `w`, and a widget can hold only one layout, so call this once per
// widget.
QHBoxLayout* row_in(QWidget* w, int spacing) {
  auto* row = new QHBoxLayout(w);
  row->setContentsMargins(w->contentsMargins());
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(spacing);
  return row;
}

QLabel* plain_label(QWidget* parent) {
  auto* l = new QLabel(parent);
  // Plain text stops QLabel from detecting tags in a text and rendering it as rich text.
  l->setTextFormat(Qt::PlainText);
  return l;
}

void set_font_px(QWidget* w, int px, bool bold = false) { w->setFont(CyberTheme::ui_font(px, bold)); }

void set_text_color(QWidget* w, const QColor& c) {
  QPalette pal = w->palette();
  pal.setColor(QPalette::WindowText, c);
  w->setPalette(pal);
}

}  // namespace

WorldHudIsland* WorldHud::mark(QWidget* parent, const QColor& color, int radius) {
  auto* m = new WorldHudIsland(parent);
  m->set_fill(color, radius);
  // A mark may lie on a button, so it must let the mouse through or it would swallow presses meant
  // for that button.
  m->setAttribute(Qt::WA_TransparentForMouseEvents, true);
  return m;
}

namespace {

}  // namespace

// Ownership runs through Qt parents up to the stage, so the widgets go when it does. The stage
// gets no layout here: the islands have no useful position until the first fit().
WorldHud::WorldHud(QWidget* stage_) : QObject(stage_), stage(stage_) {
  // Resource island: the root screen puts its menu button first in this row.
  resource_panel = new WorldHudIsland(stage);
  resource_panel->setObjectName("ResourcePanel");
  resource_row = row_in(resource_panel, 6);
  res_bar = new QWidget(resource_panel);
  res_bar->setObjectName("ResBar");
  auto* chips = new QGridLayout(res_bar);
  chips->setContentsMargins(0, 0, 0, 0);
  chips->setSpacing(2);
  resource_row->addWidget(res_bar);

  tactical_panel = new WorldHudIsland(stage);
  tactical_panel->setObjectName("TacticalPanel");
  tactical_row = row_in(tactical_panel, 3);

  laws_panel = new WorldHudIsland(stage);
  laws_panel->setObjectName("LawsPanel");
  auto* laws_row = row_in(laws_panel, 0);
  law_toggle = new QPushButton(laws_panel);
  law_toggle->setObjectName("BtnLaws");
  law_toggle->setFlat(true);
  law_toggle->setFocusPolicy(Qt::NoFocus);
  CyberTheme::style_button(law_toggle, QColor(0, 0, 0, 0), QColor(0, 0, 0, 0), 6, 4, 2);
  laws_row->addWidget(law_toggle);

  army_panel = new WorldHudIsland(stage);
  army_panel->setObjectName("ArmyPanel");
  auto* army_row = row_in(army_panel, 4);
  army_toggle = new QToolButton(army_panel);
  army_toggle->setObjectName("ArmyToggle");
  army_toggle->setAutoRaise(true);
  army_toggle->setFixedSize(44, 44);
  army_toggle->setFocusPolicy(Qt::NoFocus);
  CyberTheme::style_button(army_toggle, QColor(0, 0, 0, 0), QColor(0, 0, 0, 0), 6, 0, 0);
  army_toggle->setFont(CyberTheme::ui_font(18, true));
  army_row->addWidget(army_toggle);
  army_slots = new QWidget(army_panel);
  row_in(army_slots, 3);
  army_row->addWidget(army_slots);
  // The click only flips the flag; the next fit() hides or shows the slots and turns the arrow, so
  // the fold and the new layout appear together.
  connect(army_toggle, &QToolButton::clicked, this, [this] {
    army_folded = !army_folded;
    schedule();
  });

  // Command bar: transparent; only its two islands take the pointer.
  cmd_panel = passive(stage);
  cmd_panel->setObjectName("CommandBar");
  command_box = new QVBoxLayout(cmd_panel);
  command_box->setContentsMargins(0, 0, 0, 0);
  command_box->setSpacing(5);
  actions_row = new QHBoxLayout();
  actions_row->setSpacing(6);
  command_box->addLayout(actions_row);
  left_island = new WorldHudIsland(cmd_panel);
  left_island->setObjectName("LeftIsland");
  left_box = row_in(left_island, 6);
  right_island = new WorldHudIsland(cmd_panel);
  right_island->setObjectName("RightIsland");
  right_box = row_in(right_island, 6);
  actions_row->addWidget(left_island);
  // This stretch holds the two islands apart. fold_to_span() removes and appends only the right
  // island, so the stretch has to stay directly after the left one.
  actions_row->addStretch(1);
  actions_row->addWidget(right_island);
  stacked_row = new QHBoxLayout();
  stacked_row->setSpacing(6);
  // Empty (and so taking no room) until the islands stack.
  command_box->addLayout(stacked_row);
  // The buttons appear in the order they are created here. Travel and revive start hidden, and a
  // hidden button takes no room in its row.
  travel_button = _command(left_box, "BtnTravel");
  travel_button->hide();
  town_button = _command(left_box, "BtnTown");
  hero_button = _command(left_box, "BtnHero");
  skills_button = _command(left_box, "BtnSkills");
  revive_button = _command(right_box, "BtnRevive");
  revive_button->hide();
  airdrop_button = _command(right_box, "BtnAirdrop");
  end_day_button = _command(right_box, "BtnEndDay");
  hero_mp_track = mark(hero_button, QColor("#0B1220"), 2);
  hero_mp_track->setObjectName("HeroMpTrack");
  // The fill lies over the track as its sibling: marks stay leaves.
  hero_mp_fill = mark(hero_button, QColor("#34D399"), 2);

  // Feedback card: the wrapper lets taps through, the card itself takes them.
  feedback_wrap = passive(stage);
  feedback_wrap->setObjectName("FeedbackWrap");
  auto* wrap_row = row_in(feedback_wrap, 0);
  feedback_panel = new WorldHudIsland(feedback_wrap);
  feedback_panel->setObjectName("FeedbackPanel");
  wrap_row->addWidget(feedback_panel);
  feedback_row = row_in(feedback_panel, 7);
  auto* accent = mark(feedback_panel, QColor("#38BDF8"), 1);
  accent->setFixedWidth(3);
  feedback_row->addWidget(accent);
  auto* details = new QVBoxLayout();
  details->setSpacing(2);
  auto* title_row = new QHBoxLayout();
  title_row->setSpacing(6);
  status_label = new ui::FitLabel(feedback_panel);
  status_label->setObjectName("WorldStatus");
  // Wrapping makes the card's height depend on its width, which is why fit() may run place() a
  // second time.
  status_label->setWordWrap(true);
  set_text_color(status_label, QColor("#E2E8F0"));
  title_row->addWidget(status_label, 1);
  threat_pill = new WorldHudIsland(feedback_panel);
  threat_pill->setObjectName("ThreatPill");
  // This installs the layout that threat_pill->layout() returns two lines below; without it that
  // call would give null.
  row_in(threat_pill, 0);
  threat_label = plain_label(threat_pill);
  threat_pill->layout()->addWidget(threat_label);
  threat_pill->hide();
  title_row->addWidget(threat_pill, 0, Qt::AlignTop);
  details->addLayout(title_row);
  route_cost = plain_label(feedback_panel);
  route_cost->setObjectName("RouteCost");
  set_text_color(route_cost, QColor("#94A3B8"));
  route_cost->hide();
  details->addWidget(route_cost);
  feedback_row->addLayout(details, 1);
  enter_town_confirm = new QPushButton(feedback_panel);
  enter_town_confirm->setObjectName("BtnEnterSelectedTown");
  enter_town_confirm->hide();
  feedback_row->addWidget(enter_town_confirm, 0, Qt::AlignVCenter);
  move_confirm = new QPushButton(feedback_panel);
  move_confirm->hide();
  feedback_row->addWidget(move_confirm, 0, Qt::AlignVCenter);
  close_card = new QPushButton(QString::fromUtf8("✕"), feedback_panel);
  close_card->setFlat(true);
  close_card->setFocusPolicy(Qt::NoFocus);
  CyberTheme::style_button(close_card, QColor(0, 0, 0, 0), QColor(0, 0, 0, 0), 6, 2, 2);
  feedback_row->addWidget(close_card, 0, Qt::AlignTop);

  // Popups: their containers let taps through; the chips take them.
  rare_popup = new WorldHudIsland(stage);
  rare_popup->setObjectName("RarePopup");
  rare_popup->set_box(StyleBox{});
  let_pointer_through(rare_popup);
  // The popup is its own chip container. flow_chips() looks only at direct children and positions
  // them itself, so chips must be parented to the popup and need no layout.
  rare_flow = rare_popup;
  rare_popup->hide();
  info_popup = new WorldHudIsland(stage);
  info_popup->setObjectName("InfoPopup");
  info_popup->set_box(StyleBox{});
  let_pointer_through(info_popup);
  info_flow = info_popup;
  info_popup->hide();

  // Several islands changing in the same frame still lead to one fit, because schedule() merges
  // the requests. The popups are not in this list, so filling or showing one needs its own
  // request.
  for (WorldHudIsland* panel : {resource_panel, laws_panel, tactical_panel, feedback_panel, army_panel, left_island,
                                right_island})
    connect(panel, &WorldHudIsland::min_size_changed, this, &WorldHud::schedule);
}

QPushButton* WorldHud::_command(QHBoxLayout* box, const char* name) {
  // The box must already be installed on a widget, as row_in() does, or the button would be
  // created without a parent.
  auto* b = new QPushButton(box->parentWidget());
  b->setObjectName(name);
  b->setFocusPolicy(Qt::NoFocus);
  box->addWidget(b);
  return b;
}

// Adds a pressable pill to the row and returns its label, whose text the caller sets. `panel` may
// be null when the caller has no use for the pill itself.
QLabel* WorldHud::add_hud_metric(QHBoxLayout* row, const QColor& accent, WorldHudIsland** panel,
                                 std::function<void()> toggle) {
  auto* pill = new WorldHudIsland(row->parentWidget());
  StyleBox box = WorldHudIsland::island_box(8, 4);
  box.shadow_size = 0;
  pill->set_box(box);
  auto* pill_row = row_in(pill, 0);
  QLabel* label = plain_label(pill);
  set_text_color(label, accent);
  pill_row->addWidget(label);
  pill->set_pressable(true);
  connect(pill, &WorldHudIsland::pressed, this, [toggle] {
    // The callback is held by value and may be empty; calling an empty std::function would throw.
    if (toggle) toggle();
  });
  row->addWidget(pill);
  if (panel) *panel = pill;
  return label;
}

void WorldHud::apply_command_style(QPushButton* b, bool primary) const {
  const bool narrow = _density.narrow, tight = _density.tight;
  if (primary)
    CyberTheme::style_primary_cta(b, 9, tight ? 9 : 14, narrow ? 7 : 6);
  else
    CyberTheme::style_button(b, QColor(12, 28, 56, 235), QColor(56, 189, 248, 150), 8, tight ? 6 : 10, narrow ? 6 : 5);
  // Tight buttons use 14 pixels whether primary or not, since the extra pixel belongs to the other
  // branch. A narrow primary button gets 20 + 1 = 21 and a wide secondary one 16.
  const int px = tight ? 14 : (narrow ? 20 : 16) + (primary ? 1 : 0);
  set_font_px(b, px, primary);
}

WorldHud::Density WorldHud::density_for(int window_width, bool mobile) {
  Density d;
  // On a desktop, 960 pixels is narrow but not tight and 900 is both. A mobile window is narrow at
  // any width and tight only below 940.
  d.narrow = mobile || window_width < 1000;
  d.tight = d.narrow && window_width < 940;
  return d;
}

void WorldHud::apply_density(Density d, bool mobile) {
  // Stored before anything else, because apply_command_style() reads the density from the member
  // and not from the argument.
  _density = d;
  const bool narrow = d.narrow;
  left_island->set_box(WorldHudIsland::island_box());
  right_island->set_box(WorldHudIsland::island_box());
  feedback_panel->set_box(WorldHudIsland::island_box(10, 6));
  laws_panel->set_box(WorldHudIsland::island_box(10, 3));
  // The metric panels, their labels and the minimap and zoom controls are not created by the
  // constructor, so each is checked for null before use.
  if (diff_panel) diff_panel->setVisible(!narrow);
  for (QPushButton* b : {travel_button, town_button, hero_button, skills_button, revive_button, airdrop_button,
                         end_day_button}) {
    apply_command_style(b, b == end_day_button);
    b->setMinimumHeight(narrow ? (d.tight ? 54 : 60) : 36);
  }
  set_font_px(law_toggle, narrow ? 17 : 14, true);
  law_toggle->setMinimumHeight(narrow ? 34 : 28);
  for (QLabel* l : {day_label, heat_label, diff_label})
    if (l) set_font_px(l, narrow ? 19 : 16, true);
  set_font_px(status_label, narrow ? 17 : 15);
  set_font_px(route_cost, narrow ? 14 : 13);
  set_font_px(threat_label, narrow ? 13 : 12, true);
  for (QPushButton* b : {enter_town_confirm, move_confirm}) {
    b->setMinimumHeight(narrow ? 42 : 34);
    set_font_px(b, narrow ? 17 : 15, true);
  }
  for (QPushButton* b : {minimap_button, zoom_in, zoom_out})
    if (b) b->setFixedSize(narrow ? 44 : 36, narrow ? 44 : 36);
  if (zoom_divider) zoom_divider->setFixedHeight(narrow ? 20 : 16);
  close_card->setFixedSize(mobile ? 36 : 30, mobile ? 36 : 30);
  set_mp_fill(_mp_fraction, _mp_color);
}

void WorldHud::set_mp_fill(double fraction, const QColor& color) {
  // The fraction and the colour are remembered so that apply_density() and fit() can lay the bar
  // out again without the caller.
  _mp_fraction = std::clamp(fraction, 0.0, 1.0);
  const QSize bs = hero_button->size();
  // A button 114 wide leaves a track of 100 with 7 pixels at each side, and a fraction of 0.25
  // fills 25 of them. A button narrower than 14 gives an empty bar, not a negative width.
  const int w = std::max(0, bs.width() - 14);
  hero_mp_track->setGeometry(7, std::max(0, bs.height() - 7), w, 5);
  hero_mp_fill->setGeometry(hero_mp_track->x(), hero_mp_track->y(), static_cast<int>(w * _mp_fraction), 5);
  _mp_color = color;
  hero_mp_fill->set_fill(color, 2);
}

void WorldHud::schedule() {
  if (_pending) return;
  _pending = true;
  FrameDriver::defer(this, [this] {
    // The flag is cleared before the callback runs, so a request made during on_fit queues another
    // pass instead of being lost.
    _pending = false;
    if (on_fit) on_fit();
  });
}

void WorldHud::clear_children(QWidget* container) {
  if (!container) return;
  for (QWidget* w : container->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
    if (container->layout()) container->layout()->removeWidget(w);
    w->hide();
    // deleteLater() frees the widget only once control returns to the event loop. Detaching it now
    // keeps a search of the container's children, in flow_chips() or fold_to_span(), from finding
    // the old chips beside their replacements.
    w->setParent(nullptr);
    w->deleteLater();
  }
}

namespace {

// Lays chips out in rows of `width`, gathered at the right end when asked; returns the height used.
int flow_chips(QWidget* popup, int width, bool right_aligned) {
  const QList<QWidget*> chips = popup->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
  std::vector<std::vector<QWidget*>> rows(1);
  int x = 0;
  for (QWidget* c : chips) {
    const int w = c->sizeHint().width();
    // With a width of 200, chips of 90, 90 and 50 put two in the first row, as x reaches 192 and
    // 192 + 50 is too much. The test on x lets a chip wider than the popup take a row of its own
    // instead of leaving an empty one.
    if (x > 0 && x + w > width) {
      rows.emplace_back();
      x = 0;
    }
    rows.back().push_back(c);
    x += w + 6;
  }
  int y = 0;
  for (const auto& row : rows) {
    if (row.empty()) continue;
    // Starting at -6 cancels the gap counted after the last chip: two chips of 90 make 186, so
    // right alignment in 200 starts at 14.
    int row_w = -6, row_h = 0;
    for (QWidget* c : row) {
      row_w += c->sizeHint().width() + 6;
      row_h = std::max(row_h, c->sizeHint().height());
    }
    int cx = right_aligned ? std::max(0, width - row_w) : 0;
    for (QWidget* c : row) {
      c->setGeometry(cx, y, c->sizeHint().width(), row_h);
      cx += c->sizeHint().width() + 6;
    }
    y += row_h + 4;
  }
  // Takes off the gap below the last row; with no chips the result is 0.
  return std::max(0, y - 4);
}

}  // namespace

// Depends on the given sizes alone and changes no widget, so it can be run again with a corrected
// height. The feedback card's width never depends on its height, which is why one repeat is
// enough.
WorldHud::Placement WorldHud::place(const Sizes& s) {
  Placement p;
  const int ax = std::max(10, s.safe.left()), ay = std::max(8, s.safe.top());
  const int ax2 = s.stage.width() - std::max(10, s.safe.right());
  const int ay2 = s.stage.height() - std::max(10, s.safe.bottom());
  const int span = ax2 - ax;
  p.resource = QRect(QPoint(ax, ay), QSize(std::min(s.resource.width(), span), s.resource.height()));
  // fit() uses the same 1050 to hide the zoom buttons before it measures, so the two limits must
  // change together.
  p.compact = span < 1050;
  p.tactical = QRect(QPoint(ax2 - s.tactical.width(), ay), s.tactical);
  // QRect's right() and bottom() name the last pixel inside, so the + 1 here and below steps to
  // the true edge before the gap is added.
  if (p.tactical.left() < p.resource.right() + 1 + 6) {
    p.tactical_wrapped = true;
    p.tactical.moveTop(p.resource.bottom() + 1 + 4);
  }
  p.laws = QRect(QPoint(ax, p.resource.bottom() + 1 + 5), s.laws);
  // The laws island stays beside a wrapped tactical island only if it fits on its left with 6
  // pixels to spare. With 190 free, a width of 180 stays and 190 moves below.
  if (p.tactical_wrapped && p.tactical.left() - ax < s.laws.width() + 6)
    p.laws.moveTop(p.tactical.bottom() + 1 + 5);
  int rare_top = p.laws.bottom() + 1;
  if (p.tactical_wrapped) rare_top = std::max(rare_top, p.tactical.bottom() + 1);
  // The popups get a position and a width but no height; fit() adds that once the chips have been
  // laid out.
  p.rare_popup = QRect(ax, rare_top + 5, span, 0);
  p.info_popup = QRect(ax, std::max(p.resource.bottom(), p.tactical.bottom()) + 1 + 5, span, 0);
  p.command = QRect(ax, ay2 - s.command.height(), span, s.command.height());
  p.army = QRect(QPoint(ax, p.command.top() - 5 - s.army.height()), s.army);
  // The room between the command islands, less 10 pixels at each side. A span of 1400 with islands
  // of 420 and 300 leaves 660, so a 580 card sits inline with 40 more on either side. Stacked
  // islands make this negative, so the card then goes above the commands.
  const int gap = span - s.left.width() - s.right.width() - 20;
  int width = std::min(span, 580);
  const int h = s.feedback.height();
  if (gap >= 440) {
    p.feedback_inline = true;
    width = std::min(width, gap);
    p.feedback = QRect(ax + s.left.width() + 10 + (gap - width) / 2, ay2 - h, width, h);
  } else {
    int left = ax + (span - width) / 2;
    int bottom = p.command.top() - 6;
    if (s.army_shown) {
      // With a span of 800 and an army island of 300 the card narrows to 490 and is pushed right
      // to sit exactly beside it. With a span of 600 only 290 would remain, so the card keeps its
      // 580 and rises above the army island.
      const int room = span - s.army.width() - 10;
      if (room >= 400) {
        width = std::min(width, room);
        left = ax + (span - width) / 2;
      }
      if (width + s.army.width() + 10 <= span)
        left = std::max(left, p.army.right() + 1 + 10);
      else
        bottom = p.army.top() - 6;
    }
    p.feedback = QRect(left, bottom - h, width, h);
  }
  p.inset_top = p.tactical.bottom() + 1 + 3;
  p.inset_right = s.stage.width() - ax2;
  p.inset_bottom = s.stage.height() - p.command.top();
  p.inset_left = ax;
  return p;
}

// Rearranges the resource chips and the command islands for the given width and returns whether
// anything moved. It measures size hints, so fonts and texts must be set before it runs.
bool WorldHud::fold_to_span(int span) {
  bool moved = false;
  // Resource chips: as few rows as let the island (the root's menu button included) fit.
  auto* grid = qobject_cast<QGridLayout*>(res_bar->layout());
  const QList<QWidget*> chips = res_bar->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
  if (grid && !chips.isEmpty()) {
    const int n = static_cast<int>(chips.size());
    int others = 0;
    for (int i = 0; i < resource_row->count(); ++i) {
      QWidget* w = resource_row->itemAt(i)->widget();
      // isHidden() is true only for a widget that was hidden itself, so the siblings are counted
      // correctly even before the window is shown.
      if (w && w != res_bar && !w->isHidden()) others += w->sizeHint().width() + resource_row->spacing();
    }
    const QMargins m = resource_panel->contentsMargins();
    const int room = span - others - m.left() - m.right();
    int chip_w = 0;
    for (QWidget* c : chips) chip_w = std::max(chip_w, c->sizeHint().width());
    int total = 0;
    for (QWidget* c : chips) total += c->sizeHint().width() + grid->spacing();
    int cols = n;
    // Six chips of 80 with a spacing of 2 need 490. In a room of 400 that gives 402 / 82 = 4
    // columns, so rows of four and two. The widest chip sets the step, and at least one column
    // remains even when the room is negative.
    if (total - grid->spacing() > room) cols = std::max(1, std::min(n, (room + grid->spacing()) / (chip_w + grid->spacing())));
    // The column count alone does not prove the grid is current: chips that were replaced have no
    // cell yet, so indexOf() gives -1 and forces a new placement.
    bool placed = cols == res_columns;
    for (int i = 0; placed && i < n; ++i) {
      const int at = grid->indexOf(chips[i]);
      int r = -1, c = -1, rs = 0, cs = 0;
      if (at >= 0) grid->getItemPosition(at, &r, &c, &rs, &cs);
      placed = r == i / cols && c == i % cols;
    }
    if (!placed) {
      for (QWidget* c : chips) grid->removeWidget(c);
      for (int i = 0; i < n; ++i) grid->addWidget(chips[i], i / cols, i % cols);
      res_columns = cols;
      moved = true;
    }
  }
  // Commands: the right island drops below the left one when both cannot share a row.
  const bool stack = left_island->sizeHint().width() + right_island->sizeHint().width() + actions_row->spacing() > span;
  // Acts only on a change of state, so repeated fits do not pile up stretches in the stacked row.
  if (stack != commands_stacked) {
    commands_stacked = stack;
    if (stack) {
      actions_row->removeWidget(right_island);
      stacked_row->addStretch(1);
      stacked_row->addWidget(right_island);
    } else {
      // The island leaves first, so the loop below deletes only the stretch. takeAt() hands over
      // ownership of the item, hence the delete, and the emptied row takes no height again.
      stacked_row->removeWidget(right_island);
      while (QLayoutItem* item = stacked_row->takeAt(0)) delete item;
      actions_row->addWidget(right_island);
    }
    moved = true;
  }
  return moved;
}

void WorldHud::set_heat_text(const QString& text, int keep) {
  _heat_full = text;
  // `keep` counts the leading characters that are never cut, limited to the text's length. The
  // full text is shown until the next fit() shortens it.
  _heat_keep = std::clamp(keep, 0, static_cast<int>(text.size()));
  if (heat_label) heat_label->setText(text);
}

void WorldHud::_fit_heat_text(int room) {
  if (!heat_label || _heat_full.isEmpty()) return;
  // The pill's own layout first, or the island measures the pill's last text.
  auto remeasure = [this] {
    for (QWidget* w : {static_cast<QWidget*>(heat_panel), static_cast<QWidget*>(tactical_panel)}) {
      if (!w || !w->layout()) continue;
      w->layout()->invalidate();
      w->layout()->activate();
    }
  };
  // Starts from the full text each time, so a text cut for a narrow window grows back when there
  // is room.
  if (heat_label->text() != _heat_full) heat_label->setText(_heat_full);
  remeasure();
  const int excess = tactical_panel->sizeHint().width() - room;
  if (excess <= 0) return;
  const QFontMetrics fm(heat_label->font());
  const QString head = _heat_full.left(_heat_keep);
  const QString tail = _heat_full.mid(_heat_keep);
  // If the island is 60 too wide and the tail measures 140, the tail is elided to 80. With an
  // average character of 8 pixels the least accepted is 48, so a tail of 100 would be dropped
  // whole.
  const int tail_room = fm.horizontalAdvance(tail) - excess;
  // With no room for a readable part of the tail the island wraps as it would anyway.
  if (tail_room < fm.averageCharWidth() * 6) heat_label->setText(head);
  else heat_label->setText(head + fm.elidedText(tail, Qt::ElideRight, tail_room));
  remeasure();
}

WorldHud::Placement WorldHud::fit(const QMargins& safe) {
  // Zoom buttons first: whether they show changes the tactical island's width.
  Sizes s;
  s.stage = stage->size();
  s.safe = safe;
  const int span = s.stage.width() - std::max(10, safe.left()) - std::max(10, safe.right());
  const bool compact = span < 1050;
  for (QWidget* w : {static_cast<QWidget*>(zoom_in), static_cast<QWidget*>(zoom_out), static_cast<QWidget*>(zoom_divider)})
    if (w) w->setVisible(!compact);
  army_slots->setVisible(!army_folded);
  army_toggle->setText(army_folded ? QString::fromUtf8("▸") : QString::fromUtf8("◂"));
  // Folding comes before the heat text, because the number of chip columns sets the resource
  // island's width and so the room left for the tactical one.
  fold_to_span(span);
  resource_panel->layout()->activate();
  // The 6 is the gap that place() demands between the two islands, so a text that fits this room
  // keeps the tactical island on the first row.
  _fit_heat_text(span - resource_panel->minimumSizeHint().expandedTo(resource_panel->sizeHint()).width() - 6);
  for (QWidget* w : {static_cast<QWidget*>(resource_panel), static_cast<QWidget*>(tactical_panel),
                     static_cast<QWidget*>(laws_panel), static_cast<QWidget*>(army_panel),
                     static_cast<QWidget*>(left_island), static_cast<QWidget*>(right_island),
                     static_cast<QWidget*>(feedback_panel)})
    if (w->layout()) w->layout()->activate();
  s.resource = resource_panel->minimumSizeHint().expandedTo(resource_panel->sizeHint());
  s.tactical = tactical_panel->sizeHint();
  s.laws = laws_panel->sizeHint();
  s.left = left_island->sizeHint();
  s.right = right_island->sizeHint();
  // The width stays 0 because place() gives the command bar the whole span and reads only its
  // height. Stacked islands of 60 each with a spacing of 5 need 125.
  s.command = commands_stacked ? QSize(0, s.left.height() + command_box->spacing() + s.right.height())
                               : QSize(0, std::max(s.left.height(), s.right.height()));
  s.army = army_panel->sizeHint();
  // Asks whether the panel would show if the stage did, so the answer holds before the stage
  // itself is visible.
  s.army_shown = army_panel->isVisibleTo(stage);
  s.feedback = QSize(0, feedback_panel->sizeHint().height());
  Placement p = place(s);
  if (p.feedback.width() > 0 && feedback_panel->hasHeightForWidth()) {
    // The first pass fixed the card's width; its wrapped height is now known, and the second pass
    // moves the card's top edge to suit.
    s.feedback.setHeight(std::max(feedback_panel->minimumSizeHint().height(),
                                  feedback_panel->heightForWidth(p.feedback.width())));
    p = place(s);
  }
  resource_panel->setGeometry(p.resource);
  tactical_panel->setGeometry(p.tactical);
  laws_panel->setGeometry(p.laws);
  cmd_panel->setGeometry(p.command);
  army_panel->setGeometry(p.army);
  feedback_wrap->setGeometry(p.feedback);
  if (rare_popup->isVisibleTo(stage)) {
    // The chips are placed in the popup's own coordinates, and the height returned completes the
    // zero-height rectangle from place().
    const int h = flow_chips(rare_popup, p.rare_popup.width(), false);
    rare_popup->setGeometry(p.rare_popup.adjusted(0, 0, 0, h));
    rare_popup->raise();
  }
  if (info_popup->isVisibleTo(stage)) {
    const int h = flow_chips(info_popup, p.info_popup.width(), true);
    info_popup->setGeometry(p.info_popup.adjusted(0, 0, 0, h));
    info_popup->raise();
  }
  // The track is measured from the hero button's size, so it is laid out again after the islands
  // have been given their geometry.
  set_mp_fill(_mp_fraction, _mp_color);
  // Sent last, so whoever listens finds the islands already in their new places.
  emit layout_requested();
  return p;
}

}  // namespace qdr
