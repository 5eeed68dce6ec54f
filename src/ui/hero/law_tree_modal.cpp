/*
 * Shows the laws of player 0's faction as cards in three branch columns and enacts one after a
 * confirm overlay. open_laws stores pointers to the loader and the world sim, then _rebuild reads
 * the sim's present state and makes the columns anew. A press on an affordable card goes to
 * _confirm_enact, whose callback runs _enact; when the sim accepts the law, that emits law_enacted
 * and rebuilds, so points and cards follow. The dialog keeps no list of enacted laws itself, and
 * both pointers are borrowed, so loader and sim must outlive its use of them.
 */
#include "ui/hero/law_tree_modal.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

#include "data/data_loader.h"
#include "sim/campaign/world_turn_sim.h"
#include "ui/kit/confirm_overlay.h"
#include "ui/kit/cyber_theme.h"
#include "ui/kit/interface_art.h"
#include "ui/kit/ui_text.h"

namespace qdr {

namespace {

// The id has three uses: it is compared with a law's `branch` field, passed as the icon name and
// put into the column's object name. It must therefore keep the spelling of the law data.
struct Branch {
  const char* id;
  const char* title_key;
  const char* color;
};
// The order is the left-to-right order of the columns, and the index is what _rebuild passes on to
// _confirm_enact. The loop bound of 3 and the clamp to 0..2 repeat this array's length and have to
// change with it.
constexpr Branch kBranches[] = {
    {"ECON", "UI_LAW_BRANCH_ECON", "#F59E0B"},
    {"WAR", "UI_LAW_BRANCH_WAR", "#F87171"},
    {"DEF", "UI_LAW_BRANCH_DEF", "#38BDF8"},
};

QString qs(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

LawTreeModal::LawTreeModal(QWidget* parent) : HeroDialog("LawTreeModal", QColor(3, 7, 18, 204), parent) {
  const bool m = mobile();
  card()->setMinimumSize(700, 290);
  set_card_look(QColor("#0B1322"), QColor("#425b76"));
  auto* header = new QHBoxLayout;
  header->setSpacing(10);
  _title = hero_ui::label(card(), QString(), m ? 24 : 19, QColor("#F8FAFC"), true, true);
  header->addWidget(_title, 1);
  _pts_pill = new BoxPanel(card());
  _pts_pill->setObjectName("LawPointsPill");
  _pts_pill->set_box(CyberTheme::glass_box(QColor("#2A1F08"), CyberTheme::with_alpha(QColor("#F59E0B"), 0.7), 9, 1, 12, 4, 0));
  auto* pl = new QHBoxLayout(_pts_pill);
  pl->setContentsMargins(12, 4, 12, 4);
  _pts_text = hero_ui::label(_pts_pill, QString(), m ? 17 : 14, QColor("#FDE047"), true);
  pl->addWidget(_pts_text);
  header->addWidget(_pts_pill, 0, Qt::AlignVCenter);
  _close = make_close_button("BtnLawClose", QSize(74, 32), QSize(92, 40));
  header->addWidget(_close, 0, Qt::AlignVCenter);
  column()->addLayout(header);
  _columns = new QWidget;
  _columns->setObjectName("LawColumns");
  _columns_row = new QHBoxLayout(_columns);
  _columns_row->setContentsMargins(0, 0, 0, 0);
  _columns_row->setSpacing(10);
  _scroll = make_scroll(_columns, 16);
  column()->addWidget(_scroll, 1);
}

// True while a visible widget named ConfirmOverlay::NODE_NAME sits directly under this dialog's
// parent; overlays nested deeper do not count. The cast relies on that name being given to widgets
// alone. Without a parent there is nothing to search and the answer is false.
bool LawTreeModal::blocked() const {
  const QWidget* root = parentWidget();
  if (!root) return false;
  for (const QObject* o : root->children())
    if (o->objectName() == ConfirmOverlay::NODE_NAME && static_cast<const QWidget*>(o)->isVisible()) return true;
  return false;
}

void LawTreeModal::open_laws(const DataLoader& loader, WorldTurnSim& world_sim) {
  _loader = &loader;
  _world_sim = &world_sim;
  _rebuild();
  present();
}

// Without a loader, a sim or a player it returns and leaves the old content as it was, so
// player_view(0) is reached only when a player exists.
void LawTreeModal::_rebuild() {
  if (!_loader || !_world_sim || _world_sim->players.empty()) return;
  const bool m = mobile();
  const QSize s = screen_size();
  // Leaves 36 pixels of the window free each way and never goes below zero. Example off mobile at
  // 800x360: the minimum is min(764, 880) = 764 by min(324, 330) = 324 and the maximum is also
  // 764x324, so the card has exactly one size there.
  card()->setMinimumSize(std::max(0, std::min(s.width() - 36, m ? 1020 : 880)),
                         std::max(0, std::min(s.height() - 36, m ? 370 : 330)));
  card()->setMaximumSize(std::max(0, s.width() - 36), std::max(0, s.height() - 36));
  // The old columns must go first, or a rebuild after an enactment would append three more beside
  // them.
  clear_layout(_columns_row);
  const PlayerView p = _world_sim->player_view(0);
  const std::string faction = p.faction_id();
  const int64_t points = p.law_points();
  // Entries that are not strings are skipped, since get<std::string>() throws on them.
  std::vector<std::string> enacted;
  for (const auto& e : p.enacted_laws())
    if (e.is_string()) enacted.push_back(e.get<std::string>());
  _title->setText(ui::tr_fmt("UI_LAW_TITLE_FMT", {ui::tr_key(qs("FAC_" + faction))}));
  _pts_text->setText(ui::tr_fmt("UI_LAW_PTS_FMT", {points}));
  _close->setText(ui::tr_key("UI_CLOSE"));

  for (int bi = 0; bi < 3; ++bi) {
    const Branch& br = kBranches[bi];
    const QColor color(br.color);
    auto* col = new BoxPanel(_columns);
    col->setObjectName(QString("LawColumn_%1").arg(br.id));
    col->set_box(CyberTheme::glass_box(QColor("#0D1628"), CyberTheme::with_alpha(color, 0.3), 10, 1, 10, 10, 0));
    auto* v = new QVBoxLayout(col);
    v->setContentsMargins(10, 10, 10, 10);
    v->setSpacing(8);
    auto* head = new QHBoxLayout;
    auto* emblem = hero_ui::icon(col, m ? 28 : 22);
    emblem->set_image(hero_ui::tinted(InterfaceArt::icon(br.id), color));
    head->addWidget(emblem);
    const QString branch_title = ui::tr_key(br.title_key);
    head->addWidget(hero_ui::label(col, branch_title, m ? 18 : 15, color, true), 1);
    v->addLayout(head);
    for (size_t i = 0; i < _loader->laws.size(); ++i) {
      const ojson& law = _loader->laws.records()[i];
      // The whole law list is scanned once per column. A law whose branch matches none of the
      // three ids is therefore shown nowhere.
      if (read_str(law, "faction_id", "") != faction || read_str(law, "branch", "") != br.id) continue;
      const std::string id = _loader->laws.ids()[i];
      const QString qid = qs(id);
      const int64_t cost = read_int(law, "cost_pts", 10);
      const QString name = ui::tr_entity(qid, qs(read_str(law, "name_zh", id)));
      LocaleMgr* lm = LocaleMgr::instance();
      const QString desc_fb = qs(read_str(law, "desc_zh", ""));
      // Without a locale manager the record's own text is used directly; with one, it is the
      // fallback for the `_DESC` entry.
      const QString effect = lm ? lm->t_entity(qid + "_DESC", desc_fb) : desc_fb;
      const bool done = std::find(enacted.begin(), enacted.end(), id) != enacted.end();
      // An enacted law is not available, however many points are left. Otherwise the cost may use
      // up the points exactly: with 10 points a cost of 10 is available and a cost of 11 is not.
      const bool avail = !done && points >= cost;
      auto* card = new BoxPanel(col);
      card->setObjectName("LawCard_" + qid);
      if (done) card->set_box(CyberTheme::glass_box(QColor("#0E2A22"), QColor("#34D399"), 9, 1, 10, 8, 0));
      else if (avail) card->set_box(CyberTheme::glass_box(QColor("#12213A"), QColor("#30475e"), 9, 1, 10, 8, 0));
      else card->set_box(CyberTheme::glass_box(QColor("#0D1422"), CyberTheme::with_alpha(QColor("#94A3B8"), 0.25), 9, 1, 10, 8, 0));
      auto* cv = new QVBoxLayout(card);
      cv->setContentsMargins(10, 8, 10, 8);
      cv->setSpacing(6);
      cv->addWidget(hero_ui::label(card, name, m ? 17 : 14, QColor(done ? "#6EE7B7" : avail ? "#F8FAFC" : "#94A3B8"), true, true));
      QLabel* eff = hero_ui::label(card, effect, m ? 15 : 12, QColor(done ? "#D1FAE5" : "#CBD5E1"), false, true);
      eff->setAlignment(Qt::AlignLeft | Qt::AlignTop);
      cv->addWidget(eff, 1);
      if (done) {
        auto* pill = new BoxPanel(card);
        pill->setObjectName("LawEnactedPill");
        pill->set_box(CyberTheme::glass_box(QColor("#065F46"), QColor("#34D399"), 8, 1, 8, 4, 0));
        auto* pl = new QHBoxLayout(pill);
        pl->setContentsMargins(8, 4, 8, 4);
        QLabel* t = hero_ui::label(pill, ui::tr_key("UI_LAW_ENACTED"), m ? 15 : 12, QColor("#D1FAE5"), true);
        t->setAlignment(Qt::AlignCenter);
        pl->addWidget(t);
        cv->addWidget(pill);
      } else {
        auto* b = new QPushButton(avail ? ui::tr_fmt("UI_LAW_ENACT_FMT", {cost}) : ui::tr_fmt("UI_LAW_NEED_MORE_FMT", {cost}), card);
        b->setObjectName("LawBtn_" + qid);
        b->setFocusPolicy(Qt::NoFocus);
        b->setFixedHeight(m ? 44 : 36);
        b->setEnabled(avail);
        if (avail)
          CyberTheme::style_button(b, CyberTheme::darkened(color, 0.72), color, CyberTheme::darkened(color, 0.5));
        else
          CyberTheme::style_button(b, QColor("#1E293B"), QColor("#475569"), QColor("#1E293B"));
        // The connection is made for both states, but a disabled button emits no clicked, so it
        // matters only when avail is true. Cost and points are captured as they were at this
        // rebuild and serve the confirm text alone.
        connect(b, &QPushButton::clicked, this, [this, qid, name, effect, bi, cost, points] {
          _confirm_enact(qid, name, effect, bi, cost, points);
        });
        cv->addWidget(b);
      }
      v->addWidget(card);
    }
    v->addStretch(1);
    _columns_row->addWidget(col, 1);
  }
  // The columns show whole up to the window's height; beyond it they scroll.
  const int room = std::max(120, s.height() - 36 - 90);
  // The room is the window height less 126, but at least 120. At a height of 360 it is 234:
  // columns that hint 400 get a minimum of 234 and scroll, columns that hint 200 get 200.
  _scroll->setMinimumHeight(std::min(_columns->sizeHint().height(), room));
  relayout();
}

void LawTreeModal::_confirm_enact(const QString& law_id, const QString& name, const QString& effect, int branch,
                                  int64_t cost, int64_t points) {
  const Branch& br = kBranches[std::clamp(branch, 0, 2)];
  const QColor color(br.color);
  ConfirmOptions o;
  o.title = ui::tr_fmt("UI_LAW_CONFIRM_TITLE", {name});
  o.subtitle = ui::tr_key(br.title_key);
  o.emblem = QString::fromLatin1(br.id);
  // The note is joined on with no separator, so a space or line break between the two has to come
  // from the translated text.
  o.body = effect + ui::tr_key("UI_LAW_PERM_NOTE");
  o.cost_text = ui::tr_fmt("UI_LAW_COST_FMT", {cost, points});
  o.accent = color;
  o.confirm_text = ui::tr_key("UI_LAW_CONFIRM_BTN");
  o.cancel_text = ui::tr_key("UI_CANCEL");
  // The QPointer turns null when the dialog is destroyed, so a confirm arriving later does
  // nothing. The id is captured by value because the reference parameter is not valid beyond this
  // call.
  QPointer<LawTreeModal> self(this);
  o.on_confirm = [self, law_id] {
    if (self) self->_enact(law_id);
  };
  CyberTheme::show_confirm(this, o);
}

// The sim's answer decides here, not the availability worked out when the card was built. On
// refusal there is an error sound, no signal and no rebuild. On success the signal goes out first,
// so a directly connected slot still sees the old cards, and what it changes in the sim is picked
// up by the rebuild.
void LawTreeModal::_enact(const QString& law_id) {
  if (!_world_sim || !_world_sim->enact_law(0, law_id.toStdString())) {
    CyberTheme::play_sfx(this, "ui_error");
    return;
  }
  CyberTheme::play_sfx(this, "skill_support");
  emit law_enacted(law_id);
  _rebuild();
}

}  // namespace qdr
