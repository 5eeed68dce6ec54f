/*
 * Lists a hero's protocols in a combat and a strategic tab and the talents in a third, and signals
 * which protocol was picked. open_for_battle and open_for_world copy the hero's numbers into
 * members and set _mode; the active tab may change afterwards, while _mode keeps the context of
 * the opening. _entries turns that state into sorted rows, each with a reason if it cannot be
 * cast, and _build_protocols makes cards from them. Changes of tab, school or pins update the
 * members first and then rebuild the list from them. The loader is held by pointer and must
 * outlive the book's use of it.
 */
#include "ui/hero/skill_book_modal.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

#include "data/data_loader.h"
#include "sim/battle/hex_combat_sim.h"
#include "ui/kit/art_texture.h"
#include "ui/kit/cyber_theme.h"
#include "ui/kit/ui_text.h"

namespace qdr {

namespace {

QString qs(const std::string& s) { return QString::fromStdString(s); }

// The button order of the filter bar. Each id is also the value stored in _active_school; those
// other than ALL are compared with a protocol's `school` field and complete the icon name
// `SCHOOL_` and the text key `UI_SCHOOL_`.
const char* const kFilters[] = {"ALL", "STRIKE", "SUPPORT", "DISRUPT", "MANEUVER"};

// Returns a null image when there is no asset for the id; the callers test for that and leave the
// icon out.
QImage icon_image(const QString& id) {
  const QString path = hero_ui::asset_path("icons", id);
  return path.isEmpty() ? QImage() : ArtTexture::load_image(path);
}

// A skin from the kit's button look with other text colours.
void skin_button(QPushButton* b, const QColor& fill, const QColor& border, const QColor& text) {
  CyberTheme::style_button(b, fill, border, CyberTheme::lightened(fill, 0.12), 8, 10, 4);
  // The skin is read back as const, so a copy is changed and set again. If there is none, the
  // button keeps the text colours that style_button gave it.
  if (const ButtonSkin* s = CyberTheme::button_skin(b)) {
    ButtonSkin k = *s;
    k.font_color = k.font_focus_color = text;
    k.font_hover_color = k.font_pressed_color = k.font_hover_pressed_color = CyberTheme::lightened(text, 0.2);
    CyberTheme::set_button_skin(b, k);
  }
}

// A protocol card: icon and two wrapped lines; it grows to show them whole.
class ProtocolCard : public QPushButton {
 public:
  // castable fixes the enabled state, the cursor and the colours for the card's whole life; a
  // change in the hero's state is shown by building new cards. min_h is the lower limit that
  // heightForWidth applies.
  ProtocolCard(const QImage& icon, const QString& text, const QColor& border, bool castable, int min_h, QWidget* parent)
      : QPushButton(parent), _border(border), _castable(castable), _min_h(min_h) {
    setFocusPolicy(Qt::NoFocus);
    setEnabled(castable);
    setCursor(castable ? Qt::PointingHandCursor : Qt::ArrowCursor);
    auto* h = new QHBoxLayout(this);
    h->setContentsMargins(10, 8, 10, 8);
    h->setSpacing(8);
    if (!icon.isNull()) {
      _icon = hero_ui::icon(this, 30);
      _icon->set_opacity(castable ? 1.0 : 0.5);
      _icon->set_image(icon);
      _icon->setAttribute(Qt::WA_TransparentForMouseEvents, true);
      h->addWidget(_icon, 0, Qt::AlignTop);
    }
    _label = hero_ui::label(this, text, HeroDialog::mobile() ? 15 : 12, castable ? QColor("#FFFFFF") : QColor("#94A3B8"),
                            false, true);
    _label->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    _label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    h->addWidget(_label, 1);
    QSizePolicy sp(QSizePolicy::Expanding, QSizePolicy::Preferred);
    sp.setHeightForWidth(true);
    setSizePolicy(sp);
  }
  QLabel* label() const { return _label; }
  bool hasHeightForWidth() const override { return true; }
  // Of the width, 20 goes to the side margins and 38 to the icon (30) with its gap (8). With an
  // icon and w = 300 the label gets 242: if it needs 70 there, the card is 70 + 18 = 88 high; if
  // it needs 50, the 68 is raised to a _min_h of 76. The 18 covers the two 8 pixel margins and 2
  // to spare. These numbers must change together with the constructor's margins, spacing and icon
  // size.
  int heightForWidth(int w) const override {
    const int text_w = std::max(40, w - 20 - (_icon ? 38 : 0));
    return std::max(_min_h, _label->heightForWidth(text_w) + 18);
  }
  // Names only the lower limit of the height; what wrapped text really needs comes from
  // heightForWidth.
  QSize sizeHint() const override { return QSize(300, _min_h); }
  QSize minimumSizeHint() const override { return QSize(120, _min_h); }

 protected:
  // The highlight needs both castable and the mouse, so a disabled card keeps its plain look under
  // the pointer.
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    const bool hot = _castable && underMouse();
    const QColor fill = _castable ? QColor(hot ? "#173052" : "#112440") : QColor("#0E1626");
    CyberTheme::glass_box(fill, _border, 10, hot ? 2 : 1, 0, 0, 0).paint(p, rect());
  }

 private:
  QColor _border;
  bool _castable;
  int _min_h;
  PictureBox* _icon = nullptr;
  QLabel* _label = nullptr;
};

}  // namespace

QColor SkillBookModal::_school_color(const QString& school) {
  if (school == "STRIKE") return QColor("#EF4444");
  if (school == "SUPPORT") return QColor("#EAB308");
  if (school == "DISRUPT") return QColor("#A855F7");
  if (school == "MANEUVER") return QColor("#38BDF8");
  if (school == "ALL") return QColor("#7DD3FC");
  return QColor("#94A3B8");
}

// A name outside the four schools and ALL gets the strategic label, so a protocol with an empty or
// different school still has a text. _school_color treats such names alike and gives them grey.
QString SkillBookModal::_school_label(const QString& school) {
  if (school == "STRIKE" || school == "SUPPORT" || school == "DISRUPT" || school == "MANEUVER")
    return ui::tr_key("UI_SCHOOL_" + school);
  if (school == "ALL") return ui::tr_key("UI_SKILLS_ALL");
  return ui::tr_key("UI_SCHOOL_STRATEGIC");
}

SkillBookModal::SkillBookModal(QWidget* parent) : HeroDialog("SkillBookModal", QColor(6, 12, 28, 209), parent) {
  const bool m = mobile();
  set_card_look(QColor("#0B1322"), CyberTheme::with_alpha(QColor("#38BDF8"), 0.6));
  set_stripe(QColor("#38BDF8"));
  auto* header = new QHBoxLayout;
  _title = hero_ui::label(card(), QString(), m ? 24 : 19, QColor("#BAE6FD"), true);
  header->addWidget(_title, 1);
  auto* pill = new BoxPanel(card());
  pill->set_box(CyberTheme::glass_box(QColor("#0C2238"), CyberTheme::with_alpha(QColor("#38BDF8"), 0.6), 9, 1, 10, 4, 0));
  auto* pl = new QHBoxLayout(pill);
  pl->setContentsMargins(10, 4, 10, 4);
  _pill_text = hero_ui::label(pill, QString(), m ? 16 : 13, QColor("#7DD3FC"), true);
  pl->addWidget(_pill_text);
  header->addWidget(pill, 0, Qt::AlignVCenter);
  _close = make_close_button("BtnSkillBookClose", QSize(), QSize());
  header->addWidget(_close, 0, Qt::AlignVCenter);
  column()->addLayout(header);

  auto* tabs = new QHBoxLayout;
  tabs->setSpacing(6);
  // _tabs is filled in this order and later addressed by index, so tab_keys in _rebuild_all and
  // tab_ids in _rebuild_filter_bar must list the tabs in the same order.
  for (const char* tab : {"COMBAT", "STRATEGIC", "TALENTS"}) {
    auto* b = new QPushButton(card());
    b->setObjectName(QString("Tab_%1").arg(tab));
    b->setFocusPolicy(Qt::NoFocus);
    b->setMinimumHeight(m ? 40 : 32);
    const QString t = QString::fromLatin1(tab);
    connect(b, &QPushButton::clicked, this, [this, t] {
      CyberTheme::play_sfx(this, "ui_click");
      set_tab(t);
    });
    tabs->addWidget(b, 1);
    _tabs.push_back(b);
  }
  column()->addLayout(tabs);
  _filter_bar = new QWidget(card());
  _filter_bar->setObjectName("SchoolFilterBar");
  _filter_layout = new QHBoxLayout(_filter_bar);
  _filter_layout->setContentsMargins(0, 0, 0, 0);
  _filter_layout->setSpacing(6);
  column()->addWidget(_filter_bar);
  _list = new QWidget;
  _grid = new QGridLayout(_list);
  _grid->setContentsMargins(0, 0, 4, 0);
  _grid->setSpacing(8);
  _scroll = make_scroll(_list, m ? 16 : 10);
  _scroll->setObjectName("SkillBookList");
  column()->addWidget(_scroll, 0, Qt::AlignHCenter);
}

// Takes a snapshot of the hero: later changes to hero_state do not reach the book until it is
// opened again. The tab and the school filter start afresh each time.
void SkillBookModal::open_for_battle(const DataLoader& loader, const BattleHeroState& hero_state, bool cast_used,
                                     bool phase_locked, const QStringList& fav_ids) {
  _loader = &loader;
  _mode = _active_tab = "COMBAT";
  _active_school = "ALL";
  _battle_hero = hero_state;
  // A value of the wrong JSON type becomes an empty object or array, so the talent tab can look up
  // levels and loop over branches without checking the type again.
  _hero_skills = hero_state.skills.is_object() ? hero_state.skills : ojson::object();
  _hero_subs = hero_state.sub_skills.is_array() ? hero_state.sub_skills : ojson::array();
  _hero_tokens = hero_state.tokens;
  _hero_max_tokens = hero_state.max_tokens;
  _hero_sp = std::max<int64_t>(1, hero_state.sp);
  _cast_used = cast_used;
  _phase_locked = phase_locked;
  _available_ids.clear();
  if (hero_state.protocols.is_array())
    for (const auto& p : hero_state.protocols)
      if (p.is_string()) _available_ids << qs(p.get<std::string>());
  // Keeps the last MAX_PINS ids, which are the newest because toggle_pin appends. If the limit
  // were 3, five ids would start at mid(2) and keep the last three; a shorter list starts at 0 and
  // stays whole.
  _favorite_ids = fav_ids.mid(std::max<qsizetype>(0, fav_ids.size() - MAX_PINS));
  last_opened_for_combat = true;
  _rebuild_all();
  present();
}

// Leaves _battle_hero and the pins as they are. That does not affect the costs, since _entries
// consults the battle hero only when _mode is COMBAT.
void SkillBookModal::open_for_world(const DataLoader& loader, int64_t tokens, int64_t max_tokens, int64_t spell_power,
                                    const ojson& hero_skills, const ojson& hero_subs, CastBlock cast_block) {
  _loader = &loader;
  _mode = _active_tab = "STRATEGIC";
  _active_school = "ALL";
  _cast_used = false;
  _phase_locked = false;
  // May be an empty function; _entries tests it before the call and then adds no world reason.
  _world_cast_block = std::move(cast_block);
  _hero_tokens = tokens;
  _hero_max_tokens = max_tokens;
  _hero_sp = std::max<int64_t>(1, spell_power);
  _hero_skills = hero_skills.is_object() ? hero_skills : ojson::object();
  _hero_subs = hero_subs.is_array() ? hero_subs : ojson::array();
  _available_ids.clear();
  // Offers all protocols of the loader, whatever their scope; _entries narrows them to the scope
  // of the active tab.
  for (const std::string& id : loader.protocols.ids()) _available_ids << qs(id);
  last_opened_for_combat = false;
  _rebuild_all();
  present();
}

// Shows the book again without a rebuild, so tab, filter, pins and costs are those it last had.
// After an opening for the world it does nothing, because the members then describe the strategic
// context.
void SkillBookModal::resume_combat_book() {
  if (!last_opened_for_combat) return;
  present();
}

// The member is set before both rebuilds because each of them reads it. _active_school is left
// alone, so coming back to the combat tab finds the same filter.
void SkillBookModal::set_tab(const QString& tab) {
  _active_tab = tab;
  _rebuild_filter_bar();
  _rebuild_list();
}

void SkillBookModal::set_school(const QString& school) {
  _active_school = school;
  _rebuild_filter_bar();
  _rebuild_list();
}

// On a full list the oldest pin makes room: with a limit of 3 and the pins A, B, C, pinning D
// leaves B, C, D. The signal names the toggled id and not the pin that was dropped.
void SkillBookModal::toggle_pin(const QString& id) {
  if (_favorite_ids.contains(id)) {
    _favorite_ids.removeAll(id);
  } else {
    while (_favorite_ids.size() >= MAX_PINS) _favorite_ids.removeFirst();
    _favorite_ids << id;
  }
  emit favorite_protocol_toggled(id);
  _rebuild_list();
}

// Sets the texts at each opening, so a change of language or of the hero's numbers since the last
// one shows up.
void SkillBookModal::_rebuild_all() {
  _title->setText(ui::tr_key("UI_SKILLS_TITLE"));
  _pill_text->setText(ui::tr_fmt("UI_SKB_HEADER_FMT", {_hero_tokens, _hero_max_tokens, _hero_sp}));
  _close->setText("✕ " + ui::tr_key("UI_CLOSE"));
  const char* tab_keys[] = {"UI_TAB_COMBAT_SKILLS", "UI_TAB_STRATEGIC_SKILLS", "UI_SKB_TAB_TALENTS"};
  for (size_t i = 0; i < _tabs.size(); ++i) _tabs[i]->setText(ui::tr_key(tab_keys[i]));
  _rebuild_filter_bar();
  _rebuild_list();
}

// Restyles the lasting tab buttons but makes the filter buttons anew, since the active school
// decides their skin. The bar is hidden outside the combat tab, the one tab where _entries filters
// by school.
void SkillBookModal::_rebuild_filter_bar() {
  const char* tab_ids[] = {"COMBAT", "STRATEGIC", "TALENTS"};
  for (size_t i = 0; i < _tabs.size(); ++i) {
    if (_active_tab == tab_ids[i]) CyberTheme::style_selection(_tabs[i]);
    else CyberTheme::style_button(_tabs[i]);
  }
  clear_layout(_filter_layout);
  const bool m = mobile();
  for (const char* f : kFilters) {
    const QString school = QString::fromLatin1(f);
    auto* b = new QPushButton(_school_label(school), _filter_bar);
    b->setObjectName("Filter_" + school);
    b->setFocusPolicy(Qt::NoFocus);
    b->setMinimumHeight(m ? 38 : 28);
    if (school != "ALL") {
      const QImage ic = icon_image("SCHOOL_" + school);
      if (!ic.isNull()) {
        b->setIcon(QIcon(QPixmap::fromImage(ic)));
        b->setIconSize(QSize(m ? 20 : 16, m ? 20 : 16));
      }
    }
    const QColor c = _school_color(school);
    if (school == _active_school) skin_button(b, QColor("#1D4ED8"), c, QColor("#FFFFFF"));
    else skin_button(b, QColor("#0F1A2D"), CyberTheme::with_alpha(c, 0.35), school == "ALL" ? QColor("#CBD5E1") : c);
    connect(b, &QPushButton::clicked, this, [this, school] {
      CyberTheme::play_sfx(this, "ui_click");
      set_school(school);
    });
    _filter_layout->addWidget(b, 1);
  }
  _filter_bar->setVisible(_active_tab == "COMBAT");
}

// Works in three steps: collect the ids that fit tab and filter, sort them, then work out cost,
// reason and text for each. Without a loader, or on the talent tab, the list is empty.
std::vector<SkillBookModal::Entry> SkillBookModal::_entries() const {
  std::vector<Entry> out;
  if (!_loader || _active_tab == "TALENTS") return out;
  const bool combat_tab = _active_tab == "COMBAT";
  const std::string scope = combat_tab ? "COMBAT" : "ADVENTURE";
  struct Row {
    const ojson* def;
    QString id;
  };
  std::vector<Row> rows;
  // Skips ids the loader does not know and those of the other scope. A combat protocol without a
  // school counts as STRIKE, both here and in the entry built from it.
  auto take = [&](const QString& id) {
    const ojson* def = _loader->protocols.find(id.toStdString());
    if (!def || read_str(*def, "scope", "") != scope) return;
    if (combat_tab && _active_school != "ALL" && qs(read_str(*def, "school", "STRIKE")) != _active_school) return;
    rows.push_back({def, id});
  };
  for (const QString& id : _available_ids) take(id);
  // If no available id fits the strategic tab, as with a battle hero who has combat protocols
  // alone, the tab lists the loader's adventure protocols instead. The combat tab has no such
  // fallback and stays empty.
  if (rows.empty() && !combat_tab)
    for (const std::string& id : _loader->protocols.ids()) take(qs(id));
  // Lowest level first, then by id: B at level 1, C at level 2 and A at level 1 come out as A, B,
  // C.
  std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
    const int64_t la = read_int(*a.def, "level", 1), lb = read_int(*b.def, "level", 1);
    if (la != lb) return la < lb;
    return a.id < b.id;
  });
  LocaleMgr* lm = LocaleMgr::instance();
  for (const Row& r : rows) {
    Entry e;
    e.id = r.id;
    e.school = qs(read_str(*r.def, "school", "STRIKE"));
    e.level = read_int(*r.def, "level", 1);
    // In battle the sim works out the cost for this hero; elsewhere the record's token_cost is
    // taken, or 5 if it has none.
    e.cost = (_mode == "COMBAT" && combat_tab) ? HexCombatSim::protocol_token_cost(_battle_hero, *r.def)
                                               : read_int(*r.def, "token_cost", 5);
    const QString fb = qs(read_str(*r.def, "name_zh", ""));
    e.name = ui::tr_entity(r.id, fb.isEmpty() ? r.id : fb);
    // The first case that holds decides. A tab other than the one the book was opened for, or a
    // locked phase, bars the cast whatever the tokens are; then comes a cast already used. An
    // empty reason is what _build_protocols takes as castable, so a new restriction must leave a
    // text here.
    if (_active_tab != _mode || _phase_locked) {
      e.reason = ui::tr_key("UI_CAST_UNAVAILABLE");
    } else if (_cast_used) {
      e.reason = ui::tr_key("UI_CAST_SPENT");
    } else {
      // Too few tokens and a world block can hold together, so both are gathered and joined. With
      // 3 tokens and a cost of 5 the shortage is listed first.
      QStringList parts;
      if (_hero_tokens < e.cost) parts << ui::tr_key("UI_CAST_SHORT");
      if (_mode == "STRATEGIC" && _world_cast_block) {
        const QString why = _world_cast_block(r.id);
        if (!why.isEmpty()) parts << why;
      }
      e.reason = parts.join(" · ");
    }
    const QString mass = read_bool(*r.def, "expert_mass", false) ? ui::tr_key("UI_SKB_MASS_TAG") : QString();
    const QString line1 = format_text("%s%s · %s · %s", {e.name, mass, ui::tr_count_fmt("UI_TOKEN_COST_FMT", e.cost, {e.cost}),
                                                         format_text("%s Lv.%d", {_school_label(e.school), e.level})});
    const QString desc = lm ? lm->t_entity(r.id + "_DESC", QString()) : QString();
    QString line2 = desc;
    if (!e.reason.isEmpty()) line2 = desc.isEmpty() ? e.reason : desc + " · " + e.reason;
    // The first line break divides the heading from the description. _build_protocols cuts the
    // text there for the tooltip, so line1 must not contain a break of its own.
    e.text = line1 + "\n" + line2;
    out.push_back(std::move(e));
  }
  return out;
}

void SkillBookModal::_rebuild_list() {
  const bool m = mobile();
  const QSize s = screen_size();
  // Example off mobile at 1280x720: the card is min(1244, 780) = 780 wide, and the list is 736
  // wide and min(520, 300) = 300 high. Below a window height of 500 the list is 180 high, and on
  // the strategic tab it is 112 at either size.
  const int card_w = std::max(0, std::min(s.width() - 36, m ? 900 : 780));
  card()->setFixedWidth(card_w);
  int list_h = 0;
  if (_active_tab == "STRATEGIC") list_h = m ? 128 : 112;
  else list_h = s.height() >= 500 ? std::min(s.height() - 200, m ? 380 : 300) : 180;
  _scroll->setFixedSize(std::max(0, card_w - 44), std::max(0, list_h));
  clear_layout(_grid);
  for (int c = 0; c < 2; ++c) _grid->setColumnStretch(c, 1);
  if (_active_tab == "TALENTS") _build_talents();
  else _build_protocols();
  _grid->setRowStretch(_grid->rowCount(), 1);
  _grid->invalidate();
  _list->updateGeometry();
  relayout();  // the list changes height between tabs
}

// Each cell pairs a card with, on the combat tab, a pin button. The two are siblings, not nested,
// so a pin can still be pressed while its card is disabled.
void SkillBookModal::_build_protocols() {
  const bool m = mobile();
  const bool combat_tab = _active_tab == "COMBAT";
  int i = 0;
  for (const Entry& e : _entries()) {
    const bool castable = e.reason.isEmpty();
    auto* cell = new QWidget(_list);
    auto* h = new QHBoxLayout(cell);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(4);
    const QColor border = castable ? CyberTheme::with_alpha(_school_color(e.school), 0.65) : QColor("#475569");
    auto* card = new ProtocolCard(icon_image(e.id), e.text, border, castable, m ? 88 : 76, cell);
    card->setObjectName("Proto_" + e.id);
    card->setToolTip(format_text("%s: %s", {e.name, e.text.section('\n', 1)}));
    // e lives for one pass of the loop, so the handlers capture a copy of the id.
    const QString id = e.id;
    connect(card, &QPushButton::clicked, this, [this, id] { _pick(id); });
    h->addWidget(card, 1);
    if (combat_tab) {
      const bool pinned = _favorite_ids.contains(e.id);
      auto* pin = new QPushButton(pinned ? "★" : "☆", cell);
      pin->setObjectName("Pin_" + e.id);
      pin->setToolTip(ui::tr_key("UI_SKB_PIN_TIP"));
      pin->setFocusPolicy(Qt::NoFocus);
      pin->setFixedSize(m ? 44 : 34, m ? 44 : 34);
      skin_button(pin, QColor("#0F1A2D"), CyberTheme::with_alpha(QColor("#EAB308"), pinned ? 0.8 : 0.3),
                  pinned ? QColor("#FACC15") : QColor("#94A3B8"));
      connect(pin, &QPushButton::clicked, this, [this, id] {
        CyberTheme::play_sfx(this, "ui_click");
        toggle_pin(id);
      });
      h->addWidget(pin, 0, Qt::AlignTop);
    }
    // Fills the two columns row by row: the third cell (i = 2) goes to row 1, column 0.
    _grid->addWidget(cell, i / 2, i % 2);
    cell->show();
    ++i;
  }
}

// The tab chooses the signal. Cards on a tab that differs from _mode are disabled, so at a press
// the tab and the opening context agree. The tab is read before the book hides, and the signal
// comes last, so a slot that opens the book again is not undone by hide().
void SkillBookModal::_pick(const QString& id) {
  CyberTheme::play_sfx(this, "ui_click");
  const bool combat = _active_tab == "COMBAT";
  hide();
  if (combat) emit combat_skill_selected(id);
  else emit strategic_skill_selected(id);
}

// Shows the loader's whole skill list, not just what the hero has; talents not owned appear dimmed
// with a dash in place of the level.
void SkillBookModal::_build_talents() {
  if (!_loader) return;
  const bool compact = mobile() || screen_size().width() < 1000;
  const QString locale = ui::current_locale_code();
  // A copy is sorted, which leaves the loader's own order alone and gives the grid a fixed order
  // by id.
  std::vector<std::string> ids(_loader->skills.ids().begin(), _loader->skills.ids().end());
  std::stable_sort(ids.begin(), ids.end());
  int i = 0;
  for (const std::string& id : ids) {
    const ojson* def = _loader->skills.find(id);
    if (!def) continue;
    // A missing level, or one that is not a number, counts as 0 and therefore as not owned. The
    // border then has three steps: yellow from level 3, blue for 1 and 2, grey for 0.
    const int64_t lv = _hero_skills.contains(id) ? to_opt_int(_hero_skills[id]).value_or(0) : 0;
    const bool owned = lv > 0;
    const QColor border(lv >= 3 ? "#EAB308" : lv > 0 ? "#38BDF8" : "#334155");
    auto* card = new BoxPanel(_list);
    card->setObjectName("Talent_" + qs(id));
    card->set_box(CyberTheme::glass_box(QColor(owned ? "#13243D" : "#0B1322"), border, 10, 1, 10, 8, 0));
    auto* v = new QVBoxLayout(card);
    v->setContentsMargins(10, 8, 10, 8);
    v->setSpacing(4);
    auto* top = new QHBoxLayout;
    auto* ic = hero_ui::icon(card, compact ? 24 : 28);
    ic->set_image(ArtTexture::talent_icon_for(qs(id), _loader));
    top->addWidget(ic);
    const QString fb = qs(read_str(*def, "name_zh", ""));
    const QString name = ui::tr_entity(qs(id), fb.isEmpty() ? qs(id) : fb);
    top->addWidget(hero_ui::label(card, format_text("%s  %s", {name, owned ? format_text("Lv.%d/3", {lv}) : QString("—")}),
                                  compact ? 13 : 14, owned ? QColor("#FFFFFF") : QColor("#94A3B8"), true),
                   1);
    v->addLayout(top);
    if (const ojson* subs = read_arr(*def, "subs")) {
      for (const auto& s : *subs) {
        if (!s.is_string()) continue;
        const std::string sub = s.get<std::string>();
        // A branch is marked as learned when its id is among the hero's sub skills, without regard
        // to the level of the talent above it. Entries that are not strings are passed over, since
        // get_ref would throw on them.
        bool has = false;
        for (const auto& o : _hero_subs)
          if (o.is_string() && o.get_ref<const std::string&>() == sub) has = true;
        auto* row = new QHBoxLayout;
        row->setContentsMargins(6, 0, 0, 0);
        auto* si = hero_ui::icon(card, compact ? 18 : 20);
        si->set_opacity(has ? 1.0 : 0.4);
        si->set_image(ArtTexture::talent_icon_for(qs(sub), _loader));
        row->addWidget(si);
        row->addWidget(hero_ui::label(card, (has ? "✓ " : "◇ ") + ArtTexture::talent_branch_name(*def, qs(sub), locale),
                                      compact ? 12 : 13, has ? QColor("#FACC15") : QColor("#94A3B8")),
                       1);
        v->addLayout(row);
      }
    }
    _grid->addWidget(card, i / 2, i % 2);
    card->show();  // measured by the list at once, not at the next turn of the loop
    ++i;
  }
}

}  // namespace qdr
