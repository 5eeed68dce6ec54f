// What the draft's steps hold: the offers rolled from the draft seed, rerolls, the hero cards, the
// pick rows, the preview card, the computer tiers, the record badge and the confirmation.

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

#include "data/data_loader.h"
#include "platform/locale_mgr.h"
#include "platform/saves/save_service.h"
#include "sim/arena/arena_draft_confirm.h"
#include "ui/arena/arena_draft_view.h"
#include "ui/arena/arena_draft_widgets.h"
#include "ui/cards/unit_details.h"
#include "ui/kit/art_texture.h"
#include "ui/kit/asset_store.h"
#include "ui/kit/cyber_theme.h"
#include "ui/kit/sprite_cache.h"
#include "ui/kit/ui_text.h"

namespace qdr {

using ui::tr_entity;
using ui::tr_fmt;
using ui::tr_key;

namespace {

const QString MID_DOT = QString::fromUtf8(" \xC2\xB7 ");

// Ids become part of a picture path only when they are plain upper-case ids.
bool path_id(const QString& id) {
  // The pattern needs at least one character, so an empty id fails along with lower-case letters,
  // slashes and dots: "RELIC_01" passes, "../X" does not. The static expression is built on the
  // first call and reused after that.
  static const QRegularExpression re(QStringLiteral("^[A-Z0-9_]+$"));
  return re.match(id).hasMatch();
}

// The icon of an id at a row's icon size, scaled once and kept by the kit's cache.
QPixmap id_icon(const QString& pattern, const QString& id, QSize size) {
  // The id is checked before it is put into the pattern, so a rejected id never reaches the asset
  // lookup. It gives a null pixmap, as does an id for which the store returns no path, and callers
  // must accept that result.
  if (!path_id(id)) return {};
  const QString path = AssetStore::id_path(pattern, id);
  return path.isEmpty() ? QPixmap() : SpriteCache::instance().scaled(path, size);
}

// A portrait named by the data: only a plain path under the asset folder.
QImage portrait_of(const ojson& hero) {
  const QString path = QString::fromStdString(read_str(hero, "portrait"));
  // Both conditions must hold: the path lies under the asset folder and the store accepts it as a
  // relative path. A hero without a portrait has an empty path, which fails the first test and
  // gives a null image.
  if (!path.startsWith(QStringLiteral("assets/")) || !AssetStore::is_safe_relative_path(path)) return {};
  return ArtTexture::load_image(path);
}

// A hero's name by the one entity rule, as every other screen shows it.
QString hero_name(const ojson& hero) {
  return tr_entity(QString::fromStdString(read_str(hero, "id")), QString::fromStdString(read_str(hero, "name_zh")));
}

// The translation of a key, or "" when the table has none.
QString translation_or_empty(const std::string& key) {
  LocaleMgr* lm = LocaleMgr::instance();
  // The table is asked first, so that a missing key comes back as "" and the caller can choose its
  // own fallback: the talent row drops its second line, the perk line shows the raw id. Having no
  // locale manager counts as a missing key.
  if (!lm || !lm->find_text(key)) return {};
  return lm->t(QString::fromStdString(key));
}

// Empties a grid so that it can be filled again. The grid object itself stays, with its spacing
// and column stretches.
void clear_grid(QGridLayout* grid) {
  // Taking item 0 moves the rest forward, so the loop ends when takeAt returns null on an empty
  // grid.
  while (QLayoutItem* item = grid->takeAt(0)) {
    if (QWidget* w = item->widget()) {
      // Deleted later: a press on one of them may be what rebuilds the grid.
      w->hide();
      // Deletion waits for the event loop, which is why the widget is hidden first: otherwise the
      // old one could still show beside its replacement until then.
      w->deleteLater();
    }
    // takeAt hands the layout item to the caller, and deleting it does not delete the widget it
    // held, so the two are released separately.
    delete item;
  }
}

// The look of one computer tier: its translation key, plus the accent and text colours used while
// that tier is selected.
struct TierLook {
  const char* key;
  QColor accent, text;
};
// Indexed by the same number as tier_buttons and ai_tier_ids, so the order must stay casual,
// standard, master. A change of order in only one of them would label a button with one tier and
// confirm another.
const TierLook TIER_LOOKS[3] = {{"UI_ARENA_AI_CASUAL", QColor("#34D399"), QColor("#A7F3D0")},
                                {"UI_ARENA_AI_STANDARD", QColor("#38BDF8"), QColor("#E0F2FE")},
                                {"UI_ARENA_AI_MASTER", QColor("#F59E0B"), QColor("#FEF08A")}};

}  // namespace

// ------------------------------------------------------------------ offers and rerolls

void ArenaDraftView::_roll_draft_pools() {
  if (!loader) return;
  // Talents and relics depend on the data and the seed alone, while the packs also take the
  // faction and the hero. That is why the packs have a method of their own that can run without
  // redrawing these two.
  current_skill_choices = ArenaDraftConfirm::roll_talents(*loader, draft_seed);
  current_relic_choices = ArenaDraftConfirm::roll_relics(*loader, draft_seed);
  _regenerate_army_packs();
}

void ArenaDraftView::_regenerate_army_packs() {
  if (!loader) return;
  // Reads the current faction and hero selection, so it must run after either of them changes. Run
  // earlier, it would roll packs for the previous hero. The faction index is used unchecked and
  // must stay within faction_ids.
  current_pack_choices = ArenaDraftConfirm::roll_packs(
      *loader, faction_ids[static_cast<size_t>(selected_faction_idx)], _selected_hero(), draft_seed);
}

void ArenaDraftView::_sync_rerolls_left() {
  // The number left is worked out from the hero and the count already used, not counted down.
  // Changing hero can therefore change it while rerolls_used stays as it was.
  rerolls_left = static_cast<int>(ArenaDraftConfirm::rerolls_left(_selected_hero(), rerolls_used));
}

void ArenaDraftView::_on_reroll_skills() {
  // Refused before any state changes, so a press with nothing left costs no reroll and keeps the
  // seed and the offers.
  if (rerolls_left <= 0 || !loader) {
    CyberTheme::play_sfx(this, "ui_error");
    return;
  }
  CyberTheme::play_sfx(this, "ui_click");
  ++rerolls_used;
  _sync_rerolls_left();
  // The seed moves on before the draws, and both draws use the new value. It stays in draft_seed,
  // where later pack rolls and the confirmation read it. The army packs are not drawn here, so
  // those on screen stay.
  draft_seed = ArenaDraftConfirm::next_reroll_seed(draft_seed);
  current_skill_choices = ArenaDraftConfirm::roll_talents(*loader, draft_seed);
  current_relic_choices = ArenaDraftConfirm::roll_relics(*loader, draft_seed);
  // Keeps a selected position valid if the new list is shorter: index 2 with two offers becomes 1.
  // An empty list gives 0 at once, because std::clamp needs an upper bound that is not below the
  // lower one, and it would be -1 here.
  auto clamp_into = [](int idx, size_t n) { return n == 0 ? 0 : std::clamp(idx, 0, static_cast<int>(n) - 1); };
  selected_skill_idx = clamp_into(selected_skill_idx, current_skill_choices.size());
  selected_relic_idx = clamp_into(selected_relic_idx, current_relic_choices.size());
  _rebuild_draft_rows();
  refresh_texts();
}

// Returns the hero by value, or an empty object when there is no loader or the index is outside
// the faction's list. Callers thus need no null check, but they must cope with missing fields.
ojson ArenaDraftView::_selected_hero() const {
  if (!loader) return ojson::object();
  const auto heroes = loader->get_faction_heroes(faction_ids[static_cast<size_t>(selected_faction_idx)]);
  if (selected_hero_idx < 0 || selected_hero_idx >= static_cast<int>(heroes.size())) return ojson::object();
  return heroes[static_cast<size_t>(selected_hero_idx)];
}

int ArenaDraftView::_enemy_hero_count() const {
  if (!loader) return 0;
  return static_cast<int>(loader->get_faction_heroes(faction_ids[static_cast<size_t>(selected_enemy_idx)]).size());
}

// ------------------------------------------------------------------ heroes

void ArenaDraftView::_select_hero_card(int idx) {
  CyberTheme::play_sfx(this, "ui_click");
  // Picking the selected hero again only redraws the preview. The packs are not rolled again and
  // the cards and rows are not rebuilt.
  if (idx == selected_hero_idx) {
    _refresh_preview_card();
    return;
  }
  selected_hero_idx = idx;
  // From here on everything reads the new selected_hero_idx, so the assignment has to come first.
  // The enemy hero is settled before the dropdown is filled, since the dropdown shows the
  // resulting index.
  _avoid_mirror_enemy_hero(_enemy_hero_count());
  // The enemy faction has not changed, so the names stored on the button as "entries" are used
  // again and only the selected position may differ.
  _fill_dropdown(enemy_hero_dd, enemy_hero_dd->property("entries").toStringList(), selected_enemy_hero_idx, 1);
  _sync_rerolls_left();
  // Packs are rolled for the new hero before the rows are rebuilt below, because the rows and the
  // preview draw straight from current_pack_choices.
  _regenerate_army_packs();
  _rebuild_heroes();
  _rebuild_draft_rows();
  refresh_texts();
}

void ArenaDraftView::_rebuild_heroes() {
  if (!_hero_grid || !loader) return;
  clear_grid(_hero_grid);
  // The list holds bare pointers to cards that clear_grid has just marked for deletion, so it is
  // emptied in the same step and refilled in the loop.
  hero_cards.clear();
  const auto heroes = loader->get_faction_heroes(faction_ids[static_cast<size_t>(selected_faction_idx)]);
  for (size_t i = 0; i < heroes.size(); ++i) {
    const int idx = static_cast<int>(i);
    const bool selected = idx == selected_hero_idx;
    auto* card = new DraftHeroCard(_hero_box);
    card->setObjectName(QString("DraftHeroCard%1").arg(idx));
    card->setMinimumHeight(178);
    // One shadow depth and one inset for every card, so the name plates stay in line.
    constexpr int SHADOW = 4;
    card->set_look(selected ? QColor(19, 52, 78, 245) : QColor(13, 22, 38, 235),
                   selected ? QColor("#68dcff") : QColor(100, 116, 139, 110), selected ? 2 : 1, SHADOW);
    auto* lay = new QVBoxLayout(card);
    // The bottom margin is 8 plus the shadow depth of 4, so 12 pixels, which keeps the name button
    // clear of the card's shadow.
    lay->setContentsMargins(6, 6, 6, 8 + SHADOW);
    lay->setSpacing(6);
    auto* pic = new DraftPicture(card);
    pic->setMinimumHeight(134);
    pic->set_aspect(0.82);
    QSizePolicy pol(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Lets the layout ask the picture for a height that follows its width, so the portrait keeps
    // its proportions as the columns change size.
    pol.setHeightForWidth(true);
    pic->setSizePolicy(pol);
    pic->set_image(portrait_of(heroes[i]));
    lay->addWidget(pic, 1);
    auto* name = new QPushButton(card);
    name->setObjectName(QString("BtnDraftHero%1").arg(idx));
    name->setMinimumHeight(44);
    // Long names wrap inside the card instead of widening the grid.
    name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    _style_pick_btn(name, selected);
    name->setText(hero_name(heroes[i]));
    lay->addWidget(name);
    // The card and its name button are two ways to the same pick. Both capture the index by value,
    // as the loop variable is gone by the time of a press.
    card->on_pick = [this, idx] { _select_hero_card(idx); };
    connect(name, &QPushButton::clicked, this, [this, idx] { _select_hero_card(idx); });
    _hero_grid->addWidget(card, idx / 4, idx % 4);
    hero_cards.push_back(card);
  }
  // All four columns get an equal share even when the faction has fewer heroes, so cards do not
  // widen to fill the line.
  for (int c = 0; c < 4; ++c) _hero_grid->setColumnStretch(c, 1);
  _refresh_preview_card();
}

void ArenaDraftView::_rebuild_enemy_heroes() {
  if (!enemy_hero_dd || !loader) return;
  const auto heroes = loader->get_faction_heroes(faction_ids[static_cast<size_t>(selected_enemy_idx)]);
  QStringList names;
  for (const ojson& h : heroes) names << hero_name(h);
  if (!heroes.empty()) {
    // The index may come from a longer list, so it is brought into range before the mirror rule
    // sees it. With no heroes both steps are skipped, since the upper bound would be -1, and the
    // dropdown gets an empty list.
    selected_enemy_hero_idx = std::clamp(selected_enemy_hero_idx, 0, static_cast<int>(heroes.size()) - 1);
    _avoid_mirror_enemy_hero(static_cast<int>(heroes.size()));
  }
  _fill_dropdown(enemy_hero_dd, names, selected_enemy_hero_idx, 1);
}

// Passes both sides' faction and hero to the draft rules and keeps the enemy index they return.
// Only the enemy's choice is written, so the player's own pick is never moved. The count is the
// size of the enemy faction's hero list.
void ArenaDraftView::_avoid_mirror_enemy_hero(int count) {
  selected_enemy_hero_idx = static_cast<int>(ArenaDraftConfirm::avoid_mirror(
      faction_ids[static_cast<size_t>(selected_faction_idx)], selected_hero_idx,
      faction_ids[static_cast<size_t>(selected_enemy_idx)], selected_enemy_hero_idx, count));
}

// ------------------------------------------------------------------ pick rows

QGridLayout* ArenaDraftView::_make_draft_grid() {
  auto* grid = new QGridLayout;
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setHorizontalSpacing(8);
  grid->setVerticalSpacing(8);
  // Three equal columns, matching the division by 3 that places the pick buttons. A row of two
  // offers leaves the third column empty instead of stretching them.
  for (int c = 0; c < 3; ++c) grid->setColumnStretch(c, 1);
  return grid;
}

void ArenaDraftView::_style_pick_btn(QAbstractButton* button, bool selected) {
  if (selected) {
    CyberTheme::style_selection(button);
  } else {
    CyberTheme::style_button(button, QColor(11, 19, 34, 235), QColor(56, 189, 248, 90), QColor(16, 44, 70, 245));
  }
  // The skin is handed out read-only, so a copy is changed and set back. This comes after the
  // styling calls, which choose the skin that wrapping is added to.
  if (const ButtonSkin* s = CyberTheme::button_skin(button)) {
    ButtonSkin copy = *s;
    copy.wrap = true;
    CyberTheme::set_button_skin(button, copy);
  }
  button->setProperty("selected_look", selected);
}

QString ArenaDraftView::_growth_name(const GrowthPack& g) const {
  return tr_entity(QString::fromStdString("DRAFT_GROWTH_" + g.id), QString::fromStdString(g.name_en));
}

QString ArenaDraftView::_talent_name(const TalentOffer& t) const {
  return tr_entity(QString::fromStdString(t.skill_id), QString::fromStdString(t.name_zh));
}

QString ArenaDraftView::_relic_name(const ojson& relic) const {
  const QString id = QString::fromStdString(read_str(relic, "id"));
  return tr_entity(id, QString::fromStdString(read_str(relic, "name_zh")));
}

QString ArenaDraftView::_pack_name(const ArmyPack& p) const {
  return tr_entity(QString::fromStdString("DRAFT_PACK_" + p.id), QString::fromStdString(p.name_en));
}

QString ArenaDraftView::_stacks_text(const Army& stacks, const QString& sep) const {
  QStringList parts;
  for (const ArmyStack& st : stacks) {
    // Without a loader, or for an id the unit table does not know, the pointer is null and the
    // name lookup gets an empty fallback name.
    const ojson* unit = loader ? loader->units.find(st.unit_id) : nullptr;
    const QString name =
        tr_entity(QString::fromStdString(st.unit_id), unit ? QString::fromStdString(read_str(*unit, "name_zh")) : QString());
    parts << QString::fromUtf8("%1 \xC3\x97%2").arg(name).arg(st.count);
  }
  return parts.join(sep);
}

QString ArenaDraftView::_relic_stat_summary(const ojson& relic) const {
  QStringList parts;
  const std::pair<const char*, const char*> stats[] = {{"atk", "UI_DRAFT_STAT_ATK_FMT"},
                                                       {"def", "UI_DRAFT_STAT_DEF_FMT"},
                                                       {"sp", "UI_DRAFT_STAT_SP_FMT"},
                                                       {"knw", "UI_DRAFT_STAT_KNW_FMT"}};
  for (const auto& [key, fmt] : stats) {
    const int64_t v = read_int(relic, key, 0);
    // Every space in the translated format becomes a plus sign before the number is filled in, so
    // a label and value parted by a space read as label+3. Stats of zero are left out.
    if (v != 0) parts << format_text(tr_key(fmt).replace(' ', '+'), {v});
  }
  if (const int64_t conc = read_int(relic, "bonus_conc", 0); conc > 0) parts << tr_fmt("UI_REL_CONC_FMT", {conc});
  if (const int64_t cap = read_int(relic, "daily_cap", 0); cap > 0) parts << tr_fmt("UI_REL_CAP_FMT", {cap});
  // A relic with no stat and no positive bonus still gets a line of text, so its button is not
  // left with the name alone.
  return parts.isEmpty() ? tr_key("UI_REL_BONUS_FALLBACK") : parts.join(MID_DOT);
}

void ArenaDraftView::_rebuild_row(int row, const QString& heading) {
  const size_t r = static_cast<size_t>(row);
  _row_headings[r]->setText(heading);
  clear_grid(_row_grids[r]);
  // Dropped together with the grid's widgets, because these pointers refer to the buttons that are
  // about to be deleted.
  pick_buttons[r].clear();

  // What one button needs, whichever kind of offer it shows, so that the loop below can build all
  // six rows alike. The pack pointer is set for army rows only and points into
  // current_pack_choices, so an entry must not outlive this call.
  struct Entry {
    QString text;
    QPixmap icon;
    int icon_w = 0;
    int min_h = 48;
    const ArmyPack* pack = nullptr;
  };
  std::vector<Entry> entries;
  int selected = 0;
  if (row == 0) {
    selected = selected_growth_idx;
    for (const GrowthPack& g : growth_choices) entries.push_back({_growth_name(g), {}, 0, 48});
  } else if (row == 1) {
    selected = selected_skill_idx;
    for (const TalentOffer& t : current_skill_choices) {
      const QString hint = translation_or_empty(t.skill_id + "_DESC");
      const QString sid = QString::fromStdString(t.skill_id);
      QPixmap icon;
      if (path_id(sid))
        icon = SpriteCache::instance().scaled_image("draft_talent:" + sid, ArtTexture::talent_icon_for(sid, loader),
                                                    QSize(34, 42));
      // Both texts are filled in by one arg call, so a percent sign inside the name or hint is not
      // taken for a placeholder. Without a hint the text ends in a line break, which trimmed
      // removes.
      entries.push_back({QString("%1 (Lv.3)\n%2").arg(_talent_name(t), hint).trimmed(), icon, 34, 68});
    }
  } else if (row == 2) {
    selected = selected_relic_idx;
    for (const ojson& rel : current_relic_choices)
      entries.push_back({QString("%1\n%2").arg(_relic_name(rel), _relic_stat_summary(rel)),
                         id_icon(QStringLiteral("assets/relics/%1.png"), QString::fromStdString(read_str(rel, "id")),
                                 QSize(34, 42)),
                         34, 64});
  } else {
    // Rows 3 to 5 are the army slots 0 to 2, so row 4 shows slot 1.
    const size_t slot = r - 3;
    selected = selected_pack_idx[slot];
    for (const ArmyPack& p : current_pack_choices[slot]) {
      Entry e{QString("%1\n%2").arg(_pack_name(p), _stacks_text(p.stacks, QStringLiteral("\n"))), {}, 36, 74, &p};
      // The first stack supplies the icon. The check matters because front on an empty list is
      // undefined; such a pack keeps its button without a picture.
      if (!p.stacks.empty())
        e.icon = id_icon(QStringLiteral("assets/units/%1.png"), QString::fromStdString(p.stacks.front().unit_id),
                         QSize(36, 44));
      entries.push_back(std::move(e));
    }
  }

  for (size_t i = 0; i < entries.size(); ++i) {
    const Entry& e = entries[i];
    const int idx = static_cast<int>(i);
    auto* btn = new QPushButton(_rows[r]);
    btn->setObjectName(QString("BtnDraftPick%1_%2").arg(row).arg(idx));
    btn->setMinimumHeight(e.min_h);
    btn->setAccessibleName(e.text);
    // The button's own text stays empty, as a child label draws the words. The accessible name and
    // this property carry them for code that looks at the button itself.
    btn->setProperty("pick_text", e.text);
    _style_pick_btn(btn, idx == selected);
    auto* lay = new QHBoxLayout(btn);
    lay->setContentsMargins(10, 6, 10, 6);
    lay->setSpacing(8);
    // The column depends on the width, not on the picture, so an offer whose icon is missing keeps
    // the space and its text stays in line with the others. Growth entries have width 0 and get no
    // column.
    if (e.icon_w > 0) {
      auto* icon = new QLabel(btn);
      icon->setFixedWidth(e.icon_w);
      icon->setAlignment(Qt::AlignCenter);
      if (!e.icon.isNull()) icon->setPixmap(e.icon);
      // The labels lie on top of the button, so they must let the mouse through for presses to
      // reach it.
      icon->setAttribute(Qt::WA_TransparentForMouseEvents);
      lay->addWidget(icon);
    }
    auto* text = draft_label(btn, 13, idx == selected ? QColor("#E0F7FF") : QColor("#CBD5E1"), false, true);
    text->setText(e.text);
    text->setAlignment(row == 0 ? Qt::AlignCenter : (Qt::AlignLeft | Qt::AlignVCenter));
    text->setAttribute(Qt::WA_TransparentForMouseEvents);
    lay->addWidget(text, 1);
    // Only the row and index are captured, since the entry itself is gone by the time of a press.
    // The press stores the choice in the field belonging to the row, for example row 5 in
    // selected_pack_idx[2].
    connect(btn, &QPushButton::clicked, this, [this, row, idx] {
      CyberTheme::play_sfx(this, "ui_click");
      if (row == 0) selected_growth_idx = idx;
      else if (row == 1) selected_skill_idx = idx;
      else if (row == 2) selected_relic_idx = idx;
      else selected_pack_idx[static_cast<size_t>(row - 3)] = idx;
      // This rebuilds every row, including the button whose signal is still running, which works
      // because clear_grid only schedules the deletion.
      _rebuild_draft_rows();
    });
    if (e.pack && !e.pack->stacks.empty())
      UnitDetails::bind_card(btn, loader, e.pack->stacks.front().unit_id,
                             UnitDetails::ids_from(army_to_json(e.pack->stacks)), 46);
    _row_grids[r]->addWidget(btn, idx / 3, idx % 3);
    pick_buttons[r].push_back(btn);
  }
}

void ArenaDraftView::_rebuild_draft_rows() {
  // The first grid stands for all six: while it is null the rows are not built yet and there is
  // nothing to fill.
  if (!_row_grids[0] || !loader) return;
  _rebuild_row(0, tr_key("UI_DRAFT_SEC_GROWTH"));
  _rebuild_row(1, tr_key("UI_DRAFT_SEC_TALENT"));
  _rebuild_row(2, tr_key("UI_DRAFT_SEC_RELIC"));
  _rebuild_row(3, tr_key("UI_DRAFT_PACK_1"));
  _rebuild_row(4, tr_key("UI_DRAFT_PACK_2"));
  _rebuild_row(5, tr_key("UI_DRAFT_PACK_3"));
  _refresh_preview_card();
}

// ------------------------------------------------------------------ preview card

QWidget* ArenaDraftView::_make_loadout_slot(QLabel*& header, QLabel*& value, const QColor& color) {
  // The tile has no parent here, so the caller must put it into a layout or parent it. Both labels
  // go back through the reference parameters so that their text can be set later.
  auto* tile = new DraftPanel;
  tile->set_look(QColor(15, 23, 42, 240), CyberTheme::with_alpha(color, 0.35));
  auto* lay = new QVBoxLayout(tile);
  lay->setContentsMargins(10, 6, 10, 8);
  lay->setSpacing(2);
  header = draft_label(tile, 11, QColor("#94A3B8"), true, false);
  value = draft_label(tile, 13, color, false, true);
  lay->addWidget(header);
  lay->addWidget(value);
  return tile;
}

void ArenaDraftView::_refresh_preview_card() {
  if (!loader || !_pv_name) return;
  const std::string fid = faction_ids[static_cast<size_t>(selected_faction_idx)];
  _brief_title->setText(tr_fmt("UI_DRAFT_DOC_TITLE", {_faction_name(fid)}));
  _brief_body->setText(tr_key(QString::fromStdString("FAC_" + fid + "_DOCTRINE")));
  const auto heroes = loader->get_faction_heroes(fid);
  // The doctrine texts above need only the faction, so they are set even when the hero index is
  // out of range. Everything below needs a hero.
  if (selected_hero_idx < 0 || selected_hero_idx >= static_cast<int>(heroes.size())) return;
  const ojson& hero = heroes[static_cast<size_t>(selected_hero_idx)];
  _pv_portrait->set_image(portrait_of(hero));
  _pv_name->setText(hero_name(hero));
  // A hero without a class counts as SYSTEMS, and any other value gets the protocol label.
  const std::string cls = read_str(hero, "class", "SYSTEMS");
  _pv_sub->setText(QString("%1 \xC2\xB7 %2 \xC2\xB7 Lv.%3")
                       .arg(_faction_name(fid), tr_key(cls == "SYSTEMS" ? "UI_CLS_SYSTEMS" : "UI_CLS_PROTOCOL"))
                       .arg(ArenaDraftSim::ARENA_HERO_LEVEL));
  const ojson* stats = read_obj(hero, "stats");
  if (!stats) stats = read_obj(hero, "base_stats");
  const ojson none = ojson::object();
  // The reference needs something to point at when the hero has neither object, and the named
  // empty object lives as long as the reference does.
  const ojson& st = stats ? *stats : none;
  // The second number is shown when a stat is missing, so a hero without any stats reads 2, 1, 1,
  // 2.
  const std::pair<const char*, int64_t> rows[] = {{"atk", 2}, {"def", 1}, {"sp", 1}, {"knw", 2}};
  const char* labels[] = {"UI_STAT_ATK", "UI_STAT_DEF", "UI_STAT_SP", "UI_STAT_KNW"};
  for (size_t i = 0; i < 4; ++i) {
    _pv_stat_labels[i]->setText(tr_key(labels[i]));
    _pv_stat_values[i]->setText(QString::number(read_int(st, rows[i].first, rows[i].second)));
  }
  const std::string perk = read_str(hero, "arena_perk");
  QString perk_text = translation_or_empty("PERK_" + perk);
  if (perk_text.isEmpty()) perk_text = QString::fromStdString(perk);
  _pv_perk->setText(tr_fmt("UI_DRAFT_PERK_FMT", {perk_text}));

  const char* headers[] = {"UI_DRAFT_PREVIEW_GROWTH", "UI_DRAFT_PREVIEW_RELIC", "UI_DRAFT_PREVIEW_TALENT",
                           "UI_DRAFT_PREVIEW_ARMY"};
  for (size_t i = 0; i < 4; ++i) _pv_slot_headers[i]->setText(tr_key(headers[i]));
  // Guards each slot against a negative index and against one past the end. With no offers the
  // slot is set to blank, so no earlier choice stays on the card.
  auto in = [](int idx, size_t n) { return idx >= 0 && static_cast<size_t>(idx) < n; };
  _pv_slot_values[0]->setText(in(selected_growth_idx, growth_choices.size())
                                  ? _growth_name(growth_choices[static_cast<size_t>(selected_growth_idx)])
                                  : QString());
  _pv_slot_values[1]->setText(in(selected_relic_idx, current_relic_choices.size())
                                  ? _relic_name(current_relic_choices[static_cast<size_t>(selected_relic_idx)])
                                  : QString());
  _pv_slot_values[2]->setText(
      in(selected_skill_idx, current_skill_choices.size())
          ? QString::fromUtf8("%1 \xC2\xB7 Lv.3").arg(_talent_name(current_skill_choices[static_cast<size_t>(selected_skill_idx)]))
          : QString());
  QStringList army;
  for (size_t s = 0; s < 3; ++s) {
    // The draft rules pick the pack for the stored index, and a null result leaves that slot out
    // of the list. The text therefore has up to three lines, one for each slot with a pack.
    const ArmyPack* p = ArenaDraftConfirm::clamped(current_pack_choices[s], selected_pack_idx[s]);
    if (p) army << QString::fromUtf8("\xE2\x96\xB8 %1 \xC2\xB7 %2").arg(_pack_name(*p), _stacks_text(p->stacks, " / "));
  }
  _pv_slot_values[3]->setText(army.join('\n'));
}

// ------------------------------------------------------------------ tiers and record

void ArenaDraftView::_refresh_ai_tier_buttons() {
  if (!tier_box) return;
  // The computer tier matters only against the offline opponent, so the whole box is hidden once a
  // room id is set.
  tier_box->setVisible(online_room_id.isEmpty());
  _ai_label->setText(tr_key("UI_ARENA_AI_LABEL"));
  for (int i = 0; i < 3; ++i) {
    QPushButton* b = tier_buttons[static_cast<size_t>(i)];
    const TierLook& look = TIER_LOOKS[i];
    const bool on = i == selected_ai_tier_idx;
    CyberTheme::style_button(b, on ? CyberTheme::darkened(look.accent, 0.72) : QColor(15, 23, 42, 220),
                             on ? look.accent : QColor(71, 85, 105, 160),
                             on ? CyberTheme::darkened(look.accent, 0.6) : QColor(30, 41, 59, 240), 8, 8, 4);
    ButtonSkin skin = *CyberTheme::button_skin(b);
    // The text colour is changed on a copy of the skin that the style call has just set, so this
    // has to follow that call.
    skin.font_color = on ? look.text : QColor("#94A3B8");
    CyberTheme::set_button_skin(b, skin);
    b->setText(tr_key(look.key));
    b->setToolTip(tr_key("UI_ARENA_AI_TIP"));
    b->setProperty("selected_look", on);
  }
}

void ArenaDraftView::_refresh_record_badge() {
  if (!record_badge) return;
  // The record counts offline games, so it is hidden in an online room without reading the save.
  if (!online_room_id.isEmpty()) {
    record_badge->hide();
    return;
  }
  const ojson rec = SaveService::get_arena_offline_record();
  const int64_t played = read_int(rec, "played", 0);
  if (played <= 0) {
    record_badge->hide();
    return;
  }
  const int64_t wins = read_int(rec, "wins", 0), streak = read_int(rec, "streak", 0);
  // A streak is mentioned from 2 upwards: 5 wins in 8 games with a streak of 1 uses the shorter
  // format with 5 and 8. The number of wins is the count passed for choosing the wording.
  QString text = streak >= 2 ? ui::tr_count_fmt("UI_ARENA_RECORD_FMT", wins, {wins, played, streak})
                             : ui::tr_count_fmt("UI_ARENA_RECORD_NOSTREAK_FMT", wins, {wins, played});
  const QString star = QString::fromUtf8("\xE2\x98\x85 ");
  // Removes a leading star when the translation has one and leaves other texts as they are.
  if (text.startsWith(star)) text = text.mid(star.size());
  record_badge->setText(text);
  record_badge->show();
}

// ------------------------------------------------------------------ confirmation

void ArenaDraftView::_on_enter_battle() {
  // The flag lets one confirmation through, so a second press, or a timer calling this again, does
  // not emit the signal twice.
  if (_battle_submitted || !loader) return;
  DraftSelection picks;
  picks.faction = faction_ids[static_cast<size_t>(selected_faction_idx)];
  picks.enemy_faction = faction_ids[static_cast<size_t>(selected_enemy_idx)];
  // Both sides need at least one hero. This is tested before the flag is set, so leaving here does
  // not block a later attempt.
  if (loader->get_faction_heroes(picks.faction).empty() || loader->get_faction_heroes(picks.enemy_faction).empty())
    return;
  _battle_submitted = true;
  picks.hero_idx = selected_hero_idx;
  picks.enemy_hero_idx = selected_enemy_hero_idx;
  picks.growth_idx = selected_growth_idx;
  picks.skill_idx = selected_skill_idx;
  picks.relic_idx = selected_relic_idx;
  for (size_t s = 0; s < 3; ++s) picks.pack_idx[s] = selected_pack_idx[s];
  // The tier index is clamped to the three known tiers before it is turned into an id, which keeps
  // the lookup inside ai_tier_ids.
  picks.ai_tier = ai_tier_ids[static_cast<size_t>(std::clamp(selected_ai_tier_idx, 0, 2))];
  picks.online = !online_room_id.isEmpty();
  // The offers as shown go along with the seed and the picked positions, because a position means
  // something only within the list it was chosen from.
  const DraftOffers offers{current_skill_choices, current_relic_choices, current_pack_choices};
  const auto draft = ArenaDraftConfirm::confirm(*loader, draft_seed, picks, offers);
  if (!draft) {
    // The rules returned no draft, so the flag is taken back and the player can confirm again.
    // After a success it stays set.
    _battle_submitted = false;
    return;
  }
  CyberTheme::play_sfx(this, "skill_support");
  // Both sides go out as the rules returned them, not as the raw selections. The last argument,
  // which the signal calls picked_skill, carries the draft's extras object.
  emit draft_confirmed(QString::fromStdString(draft->fa), draft->ha, QString::fromStdString(draft->fb), draft->hb,
                       draft->extras);
}

}  // namespace qdr
