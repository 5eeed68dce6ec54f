/*
 * Runs a stepwise tutorial on top of a running game screen. Showing it fills the step list from a
 * key table, then hooks a per-frame routine that asks the blocker whether to stay hidden, collects
 * the current target rectangles, picks a layout for the window size, places the card and requests
 * a repaint. The buttons move through the steps, and leaving by either one writes a done flag,
 * whereas dismissing writes nothing. Placement and painting both read the targets gathered in that
 * frame, so they have to be collected first.
 */
#include "ui/menus/tutorial_overlay.h"

#include <algorithm>
#include <cmath>

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTextLayout>
#include <QVBoxLayout>

#include "platform/platform_info.h"
#include "platform/saves/save_service.h"
#include "ui/kit/cyber_theme.h"
#include "ui/kit/frame_driver.h"
#include "ui/kit/ui_text.h"

namespace qdr {

using ui::tr_key;

namespace {

// The card: one glass panel that keeps every press it gets.
class TutorialCard : public QWidget {
 public:
  explicit TutorialCard(QWidget* parent)
      : QWidget(parent),
        _box(CyberTheme::glass_box(CyberTheme::rgba(0.035, 0.07, 0.14, 0.95), CyberTheme::rgba(0.22, 0.74, 0.97, 0.7),
                                   12, 1, 14, 10, 10)) {
    setObjectName("TutorialCard");
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    _box.paint(p, rect());
  }
  // Qt hands an ignored mouse event on to the parent widget. Accepting it here stops a press
  // between the buttons from reaching the game.
  void mousePressEvent(QMouseEvent* e) override { e->accept(); }
  void mouseReleaseEvent(QMouseEvent* e) override { e->accept(); }

 private:
  StyleBox _box;
};

// The badge behind the step icon.
class TutorialBadge : public QWidget {
 public:
  explicit TutorialBadge(QWidget* parent)
      : QWidget(parent),
        _box(CyberTheme::glass_box(CyberTheme::rgba(0.05, 0.16, 0.28, 0.95), CyberTheme::rgba(0.22, 0.74, 0.97, 0.8),
                                   8, 1, 0, 0, 0)) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    _box.paint(p, rect());
  }

 private:
  StyleBox _box;
};

// The icon is literal UTF-8 text; title and body are translation keys, looked up when the tutorial
// is shown.
struct StepKeys {
  const char* icon;
  const char* title;
  const char* body;
};

// A row's index is the step number passed to the target provider, so reordering rows also changes
// which targets they get. The step count follows from the table's length.
const StepKeys WORLD_STEPS[] = {
    {"\xE2\x8C\x96", "UI_TUT_W1_TITLE", "UI_TUT_W1_BODY"},  // ⌖
    {"\xE2\x97\x88", "UI_TUT_W2_TITLE", "UI_TUT_W2_BODY"},  // ◈
    {"\xE2\x9D\x96", "UI_TUT_W3_TITLE", "UI_TUT_W3_BODY"},  // ❖
};
const StepKeys BATTLE_STEPS[] = {
    {"\xE2\xAC\xA1", "UI_TUT_B1_TITLE", "UI_TUT_B1_BODY"},  // ⬡
    {"\xE2\x9C\xA6", "UI_TUT_B2_TITLE", "UI_TUT_B2_BODY"},  // ✦
    {"\xE2\x97\x88", "UI_TUT_B3_TITLE", "UI_TUT_B3_BODY"},  // ◈
};

struct LayoutSizes {
  bool badge_and_title;
  int max_lines;  // 0: no limit
  int title_px, body_px, button_px;
  QSize skip_min, next_min;
};

// Compact is tested first and wins over narrow. A 900 px wide desktop window in battle gets an 18
// px body and no badge or title; the world tutorial at that width gets the narrow row with a 21 px
// body.
LayoutSizes sizes_for(bool narrow, bool compact, bool mobile) {
  if (compact)
    return {false, 2, 22, mobile ? 20 : 18, mobile ? 22 : 19, mobile ? QSize(96, 76) : QSize(80, 60),
            mobile ? QSize(114, 76) : QSize(92, 60)};
  if (narrow)
    return {true, 0, 22, mobile ? 20 : 21, mobile ? 22 : 21, QSize(82, 82), QSize(96, 82)};
  return {true, 0, 15, 14, 16, QSize(64, 44), QSize(78, 44)};
}

// `text` cut after `lines` lines at `width`, the last line ending in an ellipsis when cut.
QString cut_to_lines(const QString& text, const QFont& font, int width, int lines) {
  // With no usable width or line limit the text comes back unchanged.
  if (width <= 0 || lines <= 0) return text;
  QTextLayout layout(text, font);
  layout.beginLayout();
  int shown = 0;
  int last_start = 0;
  bool cut = false;
  while (true) {
    QTextLine line = layout.createLine();
    if (!line.isValid()) break;
    line.setLineWidth(width);
    // One line more than allowed is requested to learn whether text is left over. With a limit of
    // 2, the third line sets the cut while last_start still points at the second.
    if (shown == lines) {
      cut = true;
      break;
    }
    last_start = line.textStart();
    ++shown;
  }
  layout.endLayout();
  if (!cut) return text;
  const QFontMetrics fm(font);
  const QString head = text.left(last_start);
  // Everything from the last allowed line onward is flattened to a single line and elided to the
  // width. Padding that survives is trimmed afterwards.
  const QString tail = fm.elidedText(text.mid(last_start).simplified() + QString(4, QChar(' ')), Qt::ElideRight, width);
  return head + tail.trimmed();
}

// Overlap in square pixels, 0 when the rectangles don't meet. One factor is widened first, so the
// product is computed in 64 bits.
qint64 shared_area(const QRect& a, const QRect& b) {
  const QRect i = a.intersected(b);
  return i.isEmpty() ? 0 : qint64(i.width()) * i.height();
}

}  // namespace

TutorialOverlay::TutorialOverlay(QWidget* parent) : QWidget(parent) {
  setObjectName("TutorialOverlay");
  // Every pointer event reaches the game below; the card is a sibling that takes its own.
  setAttribute(Qt::WA_TransparentForMouseEvents, true);
  setAttribute(Qt::WA_NoSystemBackground, true);
  setFocusPolicy(Qt::NoFocus);

  // Without a parent the card becomes a child of the overlay itself. The destructor and the
  // coordinate conversions test for that case.
  auto* card = new TutorialCard(parent ? parent : this);
  _card = card;
  auto* row = new QHBoxLayout(card);
  row->setContentsMargins(14, 10, 14, 10);
  row->setSpacing(12);

  _badge = new TutorialBadge(card);
  _badge->setFixedSize(40, 40);
  auto* badge_col = new QVBoxLayout(_badge);
  badge_col->setContentsMargins(0, 0, 0, 0);
  _icon = new QLabel(_badge);
  _icon->setObjectName("TutorialIcon");
  _icon->setTextFormat(Qt::PlainText);
  _icon->setAlignment(Qt::AlignCenter);
  _icon->setFont(CyberTheme::ui_font(20, true));
  QPalette ip = _icon->palette();
  ip.setColor(QPalette::WindowText, QColor("#38BDF8"));
  _icon->setPalette(ip);
  badge_col->addWidget(_icon);
  row->addWidget(_badge, 0, Qt::AlignVCenter);

  auto* text_col = new QVBoxLayout;
  text_col->setSpacing(3);
  _title = new QLabel(card);
  _title->setObjectName("TutorialTitle");
  _title->setTextFormat(Qt::PlainText);
  _title->setWordWrap(true);
  QPalette tp = _title->palette();
  tp.setColor(QPalette::WindowText, QColor("#FDE047"));
  _title->setPalette(tp);
  _body = new QLabel(card);
  _body->setObjectName("TutorialBody");
  _body->setTextFormat(Qt::PlainText);
  _body->setWordWrap(true);
  QPalette bp = _body->palette();
  bp.setColor(QPalette::WindowText, QColor("#CBD5E1"));
  _body->setPalette(bp);
  text_col->addWidget(_title);
  text_col->addWidget(_body);
  row->addLayout(text_col, 1);

  _skip = new QPushButton(card);
  _skip->setObjectName("TutorialSkip");
  // Clicking the buttons leaves keyboard focus where it was, in the game.
  _skip->setFocusPolicy(Qt::NoFocus);
  _skip->setMinimumSize(68, 38);
  CyberTheme::style_button(_skip);
  _next = new QPushButton(card);
  _next->setObjectName("TutorialNext");
  _next->setFocusPolicy(Qt::NoFocus);
  _next->setMinimumSize(84, 38);
  CyberTheme::style_primary_cta(_next);
  row->addWidget(_skip, 0, Qt::AlignVCenter);
  row->addWidget(_next, 0, Qt::AlignVCenter);

  connect(_skip, &QPushButton::clicked, this, [this] {
    CyberTheme::play_sfx(this, "ui_click");
    _finish();
  });
  connect(_next, &QPushButton::clicked, this, [this] {
    CyberTheme::play_sfx(this, "ui_click");
    _advance();
  });

  // An explicitly hidden child stays hidden when its parent is shown, so neither widget appears
  // before maybe_show.
  card->hide();
  hide();
}

// The QPointer is null if the shared parent has already deleted the card, which prevents a double
// delete. A card owned by the overlay is left to Qt's child cleanup.
TutorialOverlay::~TutorialOverlay() {
  // The card lives beside the overlay, so it goes with it.
  if (_card && _card->parent() != this) delete _card.data();
}

// Testing and setting the flag both go through this mapping. reset_tutorials spells out the same
// two names, so they must stay in step.
const char* TutorialOverlay::_flag_for(const QString& mode) {
  return mode == "WORLD" ? "tutorialWorldDone" : "tutorialBattleDone";
}

bool TutorialOverlay::_is_mobile() const { return PlatformInfo::current().is_mobile(); }

void TutorialOverlay::maybe_show(const QString& mode, Targets targets, Blocker blocker) {
  if (!PlatformInfo::current().has_display()) return;
  const ojson meta = SaveService::load_meta();
  // A missing flag reads as false, so a new player sees the tutorial.
  if (read_bool(meta, _flag_for(mode), false)) return;

  _mode = mode;
  _target_provider = std::move(targets);
  _blocker_provider = std::move(blocker);
  _pulse = 0.0;
  _step = 0;
  _steps.clear();
  for (const StepKeys& k : (mode == "WORLD" ? WORLD_STEPS : BATTLE_STEPS))
    _steps.push_back({QString::fromUtf8(k.icon), tr_key(k.title), ui::tr_pointer(k.body)});
  _targets.clear();
  // Forces the first frame to apply fonts and sizes even if the mode flags match those of the
  // previous run.
  _layout_ready = false;

  _refresh_step();
  if (parentWidget()) setGeometry(parentWidget()->rect());
  _showing = true;
  show();
  // The overlay is raised before the card, so the card ends up on top and its buttons can be
  // clicked.
  raise();
  _card_shown = !(_blocker_provider && _blocker_provider());
  if (_card_shown) {
    _card->show();
    _card->raise();
  }
  _set_frame_hook(true);
  // Lays out and places everything at once instead of waiting for the clock. A zero step leaves
  // the pulse unchanged.
  _frame(0.0);
}

// Stops the tutorial without marking it done, so a later maybe_show can start it again from the
// first step.
void TutorialOverlay::dismiss() {
  _showing = false;
  _set_frame_hook(false);
  _targets.clear();
  _card_shown = false;
  if (_card) _card->hide();
  hide();
}

// The record is loaded and changed in place, so its other fields are saved back with it.
void TutorialOverlay::reset_tutorials() {
  ojson meta = SaveService::load_meta();
  meta["tutorialWorldDone"] = false;
  meta["tutorialBattleDone"] = false;
  SaveService::save_meta(meta);
}

void TutorialOverlay::_refresh_step() {
  if (_step < 0 || _step >= _steps.size()) {
    _finish();
    return;
  }
  _icon->setText(_steps[_step].icon);
  _apply_texts();
  _skip->setText(tr_key("UI_TUT_SKIP"));
  _next->setText(tr_key(_step == _steps.size() - 1 ? "UI_TUT_GOT_IT" : "UI_TUT_NEXT"));
}

void TutorialOverlay::_apply_texts() {
  if (_step < 0 || _step >= _steps.size()) return;
  const Step& s = _steps[_step];
  _title->setText(s.title);
  // The title label is hidden in compact layout, so the title is put in front of the body text.
  _body->setText(_compact ? s.title + QString::fromUtf8(" \xC2\xB7 ") + s.body : s.body);
}

void TutorialOverlay::_advance() {
  ++_step;
  if (_step >= _steps.size()) {
    _finish();
    return;
  }
  _refresh_step();
  // The new text may need a different height, so the card is placed again without waiting for the
  // next frame.
  if (_showing) _place_card();
}

// Skipping and completing both end here, and both count as done.
void TutorialOverlay::_finish() {
  const QString mode = _mode;
  dismiss();
  ojson meta = SaveService::load_meta();
  meta[_flag_for(mode)] = true;
  SaveService::save_meta(meta);
}

// Keeps at most one connection to the frame clock. Clearing the handle when switching off lets a
// later call connect again.
void TutorialOverlay::_set_frame_hook(bool on) {
  if (!on) {
    if (_frame_conn) disconnect(_frame_conn);
    _frame_conn = {};
    return;
  }
  if (_frame_conn) return;
  if (FrameDriver* fd = FrameDriver::instance())
    _frame_conn = connect(fd, &FrameDriver::frame, this, [this](double dt) { _frame(dt); });
}

void TutorialOverlay::_frame(double dt) {
  if (!_showing) return;
  if (_blocker_provider && _blocker_provider()) {
    // Only the first blocked frame needs a repaint, to erase the brackets. The step and pulse are
    // kept, so the tutorial resumes where it was.
    const bool was_drawn = _card_shown || !_targets.isEmpty();
    _card_shown = false;
    _card->hide();
    _targets.clear();
    if (was_drawn) update();
    return;
  }
  if (!_card_shown) {
    _card_shown = true;
    raise();
    _card->show();
    _card->raise();
  }
  // Wrapping at a full turn keeps the phase small without a jump in the sine. One pulse lasts
  // about 2π / 3.4 = 1.85 seconds.
  _pulse = std::fmod(_pulse + PULSE_SPEED * dt, 2.0 * M_PI);
  // Targets are fetched anew each frame. The provider must return global screen coordinates, since
  // each corner is mapped from global here.
  _targets.clear();
  if (_target_provider)
    for (const QRect& r : _target_provider(_step)) _targets.push_back(QRect(mapFromGlobal(r.topLeft()), r.size()));

  const int window_w = window() ? window()->width() : width();
  const bool narrow = _is_mobile() || window_w < NARROW_BELOW;
  const bool compact = narrow && _mode != "WORLD";
  if (!_layout_ready || narrow != _narrow || compact != _compact) {
    _narrow = narrow;
    _compact = compact;
    _layout_ready = true;
    _apply_layout();
    _apply_texts();
  }
  _place_card();
  update();
}

// Reads _narrow and _compact, so they must be set first. The caller then reapplies the texts,
// because compact changes what the body says.
void TutorialOverlay::_apply_layout() {
  const LayoutSizes s = sizes_for(_narrow, _compact, _is_mobile());
  _badge->setVisible(s.badge_and_title);
  _title->setVisible(s.badge_and_title);
  _title->setFont(CyberTheme::ui_font(s.title_px, true));
  _body->setFont(CyberTheme::ui_font(s.body_px));
  for (QPushButton* b : {_skip, _next}) b->setFont(CyberTheme::ui_font(s.button_px, true));
  _skip->setMinimumSize(s.skip_min);
  _next->setMinimumSize(s.next_min);
}

void TutorialOverlay::_place_card() {
  if (!_card || _steps.isEmpty()) return;
  const bool mobile = _is_mobile();
  const int cap = (_narrow || _compact) ? (mobile ? 1080 : 920) : 700;
  // On a 1280 px wide desktop overlay the cap gives 700 and x becomes 290. Below 24 px the width
  // stops at 0 instead of going negative.
  const int card_w = std::max(0, std::min(width() - 24, cap));
  QLayout* lay = _card->layout();
  if (_compact) {
    // Two lines at most: cut the body at the width it gets in this card.
    _apply_texts();
    // The full text was just restored because the label may hold an earlier cut. Resizing and
    // activating the layout gives the body its real width, which the cut depends on.
    lay->invalidate();
    _card->resize(card_w, lay->totalHeightForWidth(card_w));
    lay->activate();
    _body->setText(cut_to_lines(_body->text(), _body->font(), _body->width(), 2));
  }
  // Measured after the cut, so the height matches the text finally shown.
  const int card_h = lay->hasHeightForWidth() ? lay->totalHeightForWidth(card_w) : lay->totalMinimumSize().height();

  const bool world_narrow = _mode == "WORLD" && _narrow;
  const bool prefer_bottom = _compact && height() < 560;
  const int top_y = world_narrow ? 116 : 90;
  const int gap = prefer_bottom ? 6 : (world_narrow ? 155 : 74);
  const int x = (width() - card_w) / 2;
  const QRect top_place(x, top_y, card_w, card_h);
  const QRect bottom_place(x, height() - gap - card_h, card_w, card_h);

  qint64 top_overlap = 0, bottom_overlap = 0;
  bool into_band = false;
  for (const QRect& t : _targets) {
    top_overlap += shared_area(t, top_place);
    bottom_overlap += shared_area(t, bottom_place);
    // Counts a target reaching to within 16 px of the bottom place, even if it lies to one side.
    // With the place at y 414, a target ending at 405 counts.
    if (t.y() + t.height() > bottom_place.top() - 16) into_band = true;
  }
  // Normally a tie goes to the top. When the bottom is preferred a tie stays there, unless a
  // target reaches the band and the top place is free.
  bool top;
  if (!prefer_bottom)
    top = top_overlap <= bottom_overlap;
  else
    top = top_overlap < bottom_overlap || (into_band && top_overlap == 0);
  const QRect place = top ? top_place : bottom_place;
  // The card is a sibling: its parent's coordinates differ from ours by our position.
  const QPoint origin = _card->parentWidget() == this ? QPoint() : pos();
  _card->setGeometry(place.translated(origin));
}

QList<QRect> TutorialOverlay::bracketed_targets() const {
  QList<QRect> out;
  if (!_showing || !_card_shown || !_card) return out;
  // Undoes the offset added in _place_card, so card and targets are compared in overlay
  // coordinates.
  const QRect card_rect = _card->parentWidget() == this ? _card->geometry() : _card->geometry().translated(-pos());
  for (const QRect& t : _targets)
    if (rect().contains(t) && !t.intersects(card_rect)) out.push_back(t);
  return out;
}

void TutorialOverlay::paintEvent(QPaintEvent*) {
  const QList<QRect> drawn = bracketed_targets();
  if (drawn.isEmpty()) return;
  // The wave runs from 0 to 1, so the alpha swings between 0.68 and 1.0.
  const double wave = 0.5 + 0.5 * std::sin(_pulse);
  QColor c = QColor::fromRgbF(0.62f, 0.94f, 1.0f);
  c.setAlphaF(float(0.68 + 0.32 * wave));
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setPen(QPen(c, 2, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
  for (const QRect& t : drawn) {
    // Arms shrink on small targets so that two on one side never meet: a 40 by 30 target gets 8.7
    // px, a large one 14.
    const double arm = std::min(14.0, 0.29 * std::min(t.width(), t.height()));
    const QRectF r = QRectF(t).adjusted(-3, -3, 3, 3);
    const QPointF corners[4] = {r.topLeft(), r.topRight(), r.bottomRight(), r.bottomLeft()};
    // Signs follow the order of the corners and point each arm inward along its side.
    const double sx[4] = {1, -1, -1, 1};
    const double sy[4] = {1, 1, -1, -1};
    for (int i = 0; i < 4; ++i) {
      const QPointF o = corners[i];
      const QPointF pts[3] = {o + QPointF(sx[i] * arm, 0), o, o + QPointF(0, sy[i] * arm)};
      p.drawPolyline(pts, 3);
    }
  }
}

void TutorialOverlay::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (_showing) _place_card();
}

// A sibling card doesn't move along with the overlay, so it has to be placed again.
void TutorialOverlay::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  if (_showing) _place_card();
}

}  // namespace qdr
