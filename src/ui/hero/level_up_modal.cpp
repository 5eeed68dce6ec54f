/*
 * Builds a checkable card for each offered choice and reports the confirmed one through
 * choice_selected. open_level_up parses the records, lays out head and cards for the window's size
 * and shows the dialog with the confirm button disabled. A card press runs _select, which stores a
 * copy of the card's record in _pending and enables the button; _confirm_pressed then hides the
 * dialog, clears _pending and emits. _pending is the state that links the two steps, and null
 * means that nothing is selected.
 */
#include "ui/hero/level_up_modal.h"

#include <QButtonGroup>
#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

#include "data/data_loader.h"
#include "ui/kit/art_texture.h"
#include "ui/kit/cyber_theme.h"
#include "ui/kit/ui_text.h"

namespace qdr {

namespace {

QString qs(const std::string& s) { return QString::fromStdString(s); }

// The fallback name is the record's name_zh, or the id itself when the skill is unknown or that
// field is empty, so an untranslated skill still gets a visible name.
QString skill_name(const DataLoader& loader, const std::string& id) {
  const ojson* def = loader.skills.find(id);
  const QString fb = def ? qs(read_str(*def, "name_zh", "")) : QString();
  return ui::tr_entity(qs(id), fb.isEmpty() ? qs(id) : fb);
}

// A label that keeps to `lines` lines of its font.
QLabel* capped(QWidget* parent, const QString& text, int px, const QColor& c, bool bold, int lines) {
  QLabel* l = hero_ui::label(parent, text, px, c, bold, true);
  l->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  // With a line spacing of 17 and two lines the cap is 36 pixels. Longer text is cut off there;
  // the card's tooltip carries name and description in full.
  l->setMaximumHeight(QFontMetrics(l->font()).lineSpacing() * lines + 2);
  l->setAttribute(Qt::WA_TransparentForMouseEvents, true);
  return l;
}

}  // namespace

LevelUpChoiceCard::LevelUpChoiceCard(bool branch, QWidget* parent) : QPushButton(parent), _branch(branch) {
  setCheckable(true);
  setFocusPolicy(Qt::NoFocus);
  setCursor(Qt::PointingHandCursor);
  // Makes Qt send the HoverEnter and HoverLeave events that event() waits for.
  setAttribute(Qt::WA_Hover, true);
}

// paintEvent picks the border from underMouse(), so entering and leaving must each cause a
// repaint. The event still goes on to QPushButton for its normal handling.
bool LevelUpChoiceCard::event(QEvent* e) {
  if (e->type() == QEvent::HoverEnter || e->type() == QEvent::HoverLeave) update();
  return QPushButton::event(e);
}

// Draws the box alone and does not call QPushButton's own painting, so text set on the button
// itself would not appear; the content comes from child widgets. Hover and selection share the
// yellow 2 pixel border, while the lighter fill marks selection only.
void LevelUpChoiceCard::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const bool hot = isChecked() || underMouse();
  const QColor fill = _branch ? QColor(isChecked() ? "#3B1F66" : "#2A1748") : QColor(isChecked() ? "#17345C" : "#102544");
  const QColor border = hot ? QColor("#FDE047") : _branch ? QColor("#D4A53A") : QColor("#7DD3FC");
  CyberTheme::glass_box(fill, border, 12, hot ? 2 : 1, 0, 0, 6).paint(p, rect());
}

LevelUpModal::LevelUpModal(QWidget* parent) : HeroDialog("LevelUpModal", QColor(3, 7, 18, 209), parent) {
  set_card_look(QColor("#0B1322"), CyberTheme::with_alpha(QColor("#F59E0B"), 0.6));
  set_stripe(QColor("#F59E0B"));
  // The head gets no layout here, because its direction depends on the window height and is chosen
  // at each opening.
  _head = new QWidget(card());
  column()->addWidget(_head);
  _title = hero_ui::label(_head, QString(), 20, QColor("#FDE047"), true);
  _subtitle = hero_ui::label(_head, QString(), 13, QColor("#CBD5E1"), false, true);
  _row = new QWidget(card());
  _row->setObjectName("LevelUpRow");
  _row_layout = new QHBoxLayout(_row);
  _row_layout->setContentsMargins(0, 0, 0, 0);
  column()->addWidget(_row, 0, Qt::AlignHCenter);
  _confirm = new QPushButton(card());
  _confirm->setObjectName("BtnLevelUpConfirm");
  _confirm->setFocusPolicy(Qt::NoFocus);
  CyberTheme::style_primary_cta(_confirm);
  connect(_confirm, &QPushButton::clicked, this, &LevelUpModal::_confirm_pressed);
  // Exclusive, so checking one card unchecks the other and the highlighted card stays the one last
  // passed to _select.
  _group = new QButtonGroup(this);
  _group->setExclusive(true);
}

// Turns the choices into records and uses the other overload, so both ways in follow the same
// fallback rules.
void LevelUpModal::open_level_up(const DataLoader& loader, int64_t hero_level, const std::vector<LevelUpChoice>& choices) {
  ojson recs = ojson::array();
  for (const LevelUpChoice& c : choices) recs.push_back(c.to_json());
  open_level_up(loader, hero_level, recs);
}

void LevelUpModal::open_level_up(const DataLoader& loader, int64_t hero_level, const ojson& choices) {
  // Reset first, so that a selection left from an earlier opening cannot be confirmed in this one.
  _pending = ojson();
  _choices.clear();
  // Entries that are not objects are dropped from recs and _choices together. With one card made
  // per record, recs[i], _choices[i] and _cards[i] stay the same offer, which choose() relies on.
  std::vector<ojson> recs;
  if (choices.is_array())
    for (const ojson& c : choices)
      if (c.is_object()) {
        recs.push_back(c);
        _choices.push_back(LevelUpChoice::from_json(c));
      }
  // A single SUB record switches the whole dialog to the branch wording and the grouped columns.
  bool branches = false;
  for (const ojson& c : recs)
    if (read_str(c, "kind", "SKILL") == "SUB") branches = true;

  const QSize s = screen_size();
  const bool compact = s.height() < 460;
  const bool m = mobile();
  const int card_w = std::max(0, std::min(s.width() - 28, 700));
  const int card_h = std::max(0, std::min(s.height() - 24, compact ? 310 : 350));
  // On a short window minimum and maximum are equal, which fixes the card's height; otherwise it
  // may grow with its content.
  card()->setMinimumSize(card_w, card_h);
  card()->setMaximumHeight(compact ? card_h : QWIDGETSIZE_MAX);
  // At least 1, so an empty list does not divide by zero below. With card_w 700, three cards get
  // 628 / 3 = 209 each, and two get 314 limited to 210. With card_w 332, four cards get 65 raised
  // to 100.
  const int n = std::max<int>(1, static_cast<int>(recs.size()));
  const int cw = std::clamp((card_w - 72) / n, 100, 210);
  const int ch = compact ? 202 : 236;
  const int gap = compact && branches ? 8 : 12;
  column()->setSpacing(gap);
  column()->setContentsMargins(16, compact ? 8 : 12, 16, compact ? 8 : 14);

  // Head: title and subtitle; on a short screen the confirm button joins that line.
  delete _head->layout();
  // A widget accepts a new layout only while it has none, hence the delete above. Deleting a
  // layout does not delete the widgets in it, so the title, subtitle and button can be added
  // again.
  QBoxLayout* head = compact ? static_cast<QBoxLayout*>(new QHBoxLayout(_head)) : new QVBoxLayout(_head);
  head->setContentsMargins(0, 0, 0, 0);
  head->setSpacing(compact ? 10 : 4);
  head->addWidget(_title);
  head->addWidget(_subtitle, compact ? 1 : 0);
  // Takes the button out of the column if an earlier opening on a taller window put it there; it
  // may now belong in the head instead.
  column()->removeWidget(_confirm);
  _confirm->setFixedHeight(compact ? 32 : 40);
  _confirm->setMinimumWidth(compact ? 150 : 220);
  if (compact) head->addWidget(_confirm);
  else column()->addWidget(_confirm, 0, Qt::AlignHCenter);

  _confirm->setText(ui::tr_key(branches ? "UI_CONFIRM_CHOICE" : "UI_LVL_PICK_FIRST"));
  _confirm->setEnabled(false);
  _title->setFont(CyberTheme::ui_font(m ? 24 : compact ? 17 : 20, true));
  _title->setText(ui::tr_fmt("UI_LVL_TITLE_FMT", {hero_level}));
  _subtitle->setText(ui::tr_key(branches ? "UI_LVL_PICK_ONE" : "UI_LVL_PICK_TALENT"));

  // The old cards leave the group and the list before the row is cleared, so neither is left
  // holding pointers to them.
  for (LevelUpChoiceCard* c : _cards) {
    _group->removeButton(c);
  }
  _cards.clear();
  clear_layout(_row_layout);
  _row_layout->setSpacing(gap);

  const QString locale = ui::current_locale_code();
  QHBoxLayout* branch_row = nullptr;
  int branch_no = 0;
  // Returns a layout without a parent, which the caller has to add to its own. A null icon is left
  // out, and the heading is then text alone.
  auto group_head = [&](QWidget* parent, const QImage& icon, const QString& text) {
    auto* h = new QHBoxLayout;
    h->setSpacing(6);
    if (!icon.isNull()) {
      auto* ib = hero_ui::icon(parent, 26);
      ib->set_image(icon);
      h->addWidget(ib);
    }
    h->addWidget(hero_ui::label(parent, text, m ? 15 : 13, QColor("#FDE047"), true), 1);
    return h;
  };
  for (size_t i = 0; i < recs.size(); ++i) {
    const ojson& c = recs[i];
    const bool sub = read_str(c, "kind", "SKILL") == "SUB";
    const std::string skill_id = read_str(c, "skill_id", "");
    const ojson* sdef = loader.skills.find(skill_id);
    const ojson empty = ojson::object();
    const QString sname = skill_name(loader, skill_id);
    auto* card = new LevelUpChoiceCard(sub, nullptr);
    card->setObjectName(QString("LevelUpChoice%1").arg(i));
    card->setFixedSize(cw, ch);
    auto* v = new QVBoxLayout(card);
    v->setContentsMargins(10, 10, 10, 10);
    v->setSpacing(compact ? 4 : 6);
    QString name;
    QString desc = qs(read_str(c, "desc", ""));
    if (sub) {
      ++branch_no;
      const std::string sub_id = read_str(c, "sub_id", "");
      name = ArtTexture::talent_branch_name(sdef ? *sdef : empty, qs(sub_id), locale);
      QLabel* badge = hero_ui::label(card, branch_no == 1 ? "✦ I" : "✦ II", m ? 18 : 15, QColor("#FDE047"), true);
      badge->setObjectName("BranchBadge");
      badge->setAlignment(Qt::AlignCenter);
      badge->setAttribute(Qt::WA_TransparentForMouseEvents, true);
      v->addWidget(badge);
      v->addWidget(capped(card, name, m ? 16 : 14, QColor("#FDE047"), true, 2));
      if (desc.isEmpty())
        if (LocaleMgr* lm = LocaleMgr::instance()) desc = lm->t_entity(qs(sub_id + "_DESC"), QString());
    } else {
      // next_lv wins if it converts to an integer, then next_level, then 1. A result of zero or
      // less is raised to 1 only when the record has no next_level: next_lv 0 alone shows Lv.1,
      // but next_lv 0 beside a next_level stays 0.
      int64_t lv = 1;
      if (auto v1 = to_opt_int(c.contains("next_lv") ? c["next_lv"] : ojson())) lv = *v1;
      else if (auto v2 = to_opt_int(c.contains("next_level") ? c["next_level"] : ojson())) lv = *v2;
      if (lv <= 0 && !c.contains("next_level")) lv = 1;
      name = sname;
      auto* icon = hero_ui::icon(card, compact ? 46 : 56);
      icon->set_image(ArtTexture::talent_icon_for(qs(skill_id), &loader));
      icon->setAttribute(Qt::WA_TransparentForMouseEvents, true);
      v->addWidget(icon, 0, Qt::AlignHCenter);
      v->addWidget(capped(card, name, m ? 16 : 14, QColor("#F8FAFC"), true, 2));
      QLabel* tag = hero_ui::label(card, format_text("Lv.%d / 3", {lv}), m ? 14 : 12, QColor("#7DD3FC"), true);
      tag->setObjectName("LevelTag");
      tag->setAlignment(Qt::AlignCenter);
      tag->setAttribute(Qt::WA_TransparentForMouseEvents, true);
      v->addWidget(tag);
      if (desc.isEmpty()) desc = _talent_gain(skill_id, lv);
    }
    v->addWidget(capped(card, desc, m ? 13 : 11, QColor("#CBD5E1"), false, 4), 1);
    card->setToolTip(name + "\n" + desc);
    const QString confirm_text = sub ? ui::tr_fmt("UI_LVL_LEARN_EXPERT", {name})
                                     : format_text("✓ %s · %s", {ui::tr_key("UI_CONFIRM_CHOICE"), name});
    // recs ends with this function, so the handler keeps its own copy of the record for a press
    // that comes later.
    const ojson copy = c;
    connect(card, &QPushButton::clicked, this, [this, copy, confirm_text] {
      CyberTheme::play_sfx(this, "ui_click");
      _select(copy, confirm_text);
    });
    _group->addButton(card);
    _cards.push_back(card);

    if (sub) {
      // The first SUB card creates the group and gives it its skill's name and icon. Later SUB
      // cards join the same row, even with other offers in between.
      if (!branch_row) {
        auto* grp = new QWidget(_row);
        grp->setObjectName("ExpertGroup");
        auto* gv = new QVBoxLayout(grp);
        gv->setContentsMargins(0, 0, 0, 0);
        gv->setSpacing(4);
        gv->addLayout(group_head(grp, ArtTexture::talent_icon_for(qs(skill_id), &loader),
                                 ui::tr_fmt("UI_LVL_CHOOSE_EXPERT_GROUP", {sname})));
        branch_row = new QHBoxLayout;
        branch_row->setSpacing(gap);
        gv->addLayout(branch_row);
        _row_layout->addWidget(grp);
      }
      card->setParent(branch_row->parentWidget() ? branch_row->parentWidget() : _row);
      branch_row->addWidget(card);
    } else if (branches) {
      auto* tcol = new QWidget(_row);
      tcol->setObjectName("TalentGroup");
      auto* tv = new QVBoxLayout(tcol);
      tv->setContentsMargins(0, 0, 0, 0);
      tv->setSpacing(4);
      tv->addLayout(group_head(tcol, QImage(), ui::tr_key("UI_LVL_TALENT_GROUP")));
      card->setParent(tcol);
      tv->addWidget(card);
      _row_layout->addWidget(tcol);
    } else {
      card->setParent(_row);
      _row_layout->addWidget(card);
    }
  }
  // setParent() leaves a widget hidden, and layouts give hidden widgets no room, so the cards are
  // shown before relayout().
  for (LevelUpChoiceCard* c : _cards) c->show();
  relayout();
  present();
}

void LevelUpModal::_select(const ojson& choice, const QString& confirm_text) {
  _pending = choice;  // a copy of the record the card was built with
  _confirm->setEnabled(true);
  _confirm->setText(confirm_text);
}

// The order matters for a slot that opens the dialog again for a further level: hide() and the
// reset of _pending both come before the emit, so neither can undo the new opening. With nothing
// selected it returns at once.
void LevelUpModal::_confirm_pressed() {
  if (_pending.is_null()) return;
  CyberTheme::play_sfx(this, "relic_drop");
  hide();
  const LevelUpChoice out = LevelUpChoice::from_json(_pending);
  _pending = ojson();
  emit choice_selected(out);
}

// An index past the end is ignored. The card comes first because click() does nothing on a
// disabled button, and it is the card's handler that enables the confirm button.
void LevelUpModal::choose(size_t index) {
  if (index >= _cards.size()) return;
  _cards[index]->click();
  _confirm->click();
}

// The clamp protects only the table index; the comparisons use the level as given. SK_PATHFIND at
// level 5 reads path[3] = 20, and SK_TACTICS at level 5 gets the expert unlock text. Ids not
// listed here fall through to their `_DESC` entry, or to an empty string without a locale manager.
QString LevelUpModal::_talent_gain(const std::string& skill_id, int64_t level) {
  const int64_t l = std::clamp<int64_t>(level, 0, 3);
  const QString expert = ui::tr_key(level >= 3 ? "UI_LVL_GAIN_EXPERT_UNLOCK" : "UI_LVL_GAIN_EXPERT_PATH");
  static const int64_t path[] = {0, 8, 15, 20}, resist[] = {0, 10, 18, 25}, sorcery[] = {0, 10, 8, 7};
  if (skill_id == "SK_PATHFIND") return ui::tr_fmt("UI_LVL_GAIN_PATH", {path[l]});
  if (skill_id == "SK_RESISTANCE") return ui::tr_fmt("UI_LVL_GAIN_RESIST", {resist[l]});
  if (skill_id == "SK_SORCERY") return ui::tr_fmt("UI_LVL_GAIN_SORCERY", {sorcery[l]});
  if (skill_id == "SK_TACTICS") return level == 1 ? ui::tr_key("UI_LVL_GAIN_TACTICS") : expert;
  if (skill_id == "SK_SCOUTING") return level == 1 ? ui::tr_key("UI_LVL_GAIN_SCOUTING") : expert;
  // mid(3) drops the `SK_` prefix: SK_INFRA_M at level 3 looks up UI_LVL_GAIN_INFRA_M, and below
  // level 3 the expert path text is returned.
  for (const char* id : {"SK_INFRA_M", "SK_DIFF_M", "SK_RED_ALIGN_M"})
    if (skill_id == id) return level >= 3 ? ui::tr_key(QString("UI_LVL_GAIN_") + QString(id).mid(3)) : expert;
  for (const char* id : {"SK_OFFENSE", "SK_ARMORER", "SK_ARTILLERY", "SK_WISDOM", "SK_INTEL", "SK_ARCHERY", "SK_LOGISTICS",
                         "SK_ESTATES"})
    if (skill_id == id) return ui::tr_key(QString("UI_LVL_GAIN_") + QString(id).mid(3));
  LocaleMgr* lm = LocaleMgr::instance();
  return lm ? lm->t_entity(qs(skill_id + "_DESC"), QString()) : QString();
}

}  // namespace qdr
