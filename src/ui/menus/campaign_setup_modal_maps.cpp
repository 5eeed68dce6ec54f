// The set-up dialog's map and hero pieces: the curated map cards, the preview card, the pack's
// background update and the hero picker.

#include <algorithm>

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <qcoro/qcorotask.h>

#include "data/data_loader.h"
#include "platform/backend/quendrel_api_service.h"
#include "platform/curated_map_service.h"
#include "platform/saves/save_service.h"
#include "platform/service_nodes.h"
#include "sim/world/world_map_gen.h"
#include "ui/kit/art_texture.h"
#include "ui/kit/cyber_theme.h"
#include "ui/kit/overlay_stack.h"
#include "ui/kit/ui_text.h"
#include "ui/menus/campaign_setup_modal.h"
#include "ui/menus/curated_leaderboard_modal.h"
#include "ui/menus/menu_widgets.h"

namespace qdr {

using ui::tr_fmt;
using ui::tr_key;

namespace {

// Marks the good news on both sides of the dialog: the recommended and cleared badges on the cards
// and the player's own best in the preview.
const QColor BADGE_AMBER("#FBBF24");
// The record line's colour while the map has no score above zero; _fill_preview switches between
// this and the amber on each fill.
const QColor GREY("#94A3B8");

QString qs(const std::string& s) { return QString::fromStdString(s); }

// Fits the picture inside `box` without distorting it, so one side may come out shorter: a 200x100
// image in an 88x68 box becomes 88x44. A missing or zero-sized image gives a null pixmap, which
// leaves the label blank.
QPixmap thumbnail(const ojson& map, int tile_px, QSize box) {
  std::shared_ptr<const RgbaImage> img = CuratedMapService::build_thumbnail(map, tile_px);
  if (!img || img->width <= 0 || img->height <= 0) return {};
  // The QImage only borrows the pixel buffer, at four bytes per pixel and no row padding. `img`
  // has to stay alive until the scaled pixmap exists, so don't return or store `q` itself.
  QImage q(img->pixels.data(), img->width, img->height, img->width * 4, QImage::Format_RGBA8888);
  return QPixmap::fromImage(q.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

// The difficulty that goes with the best score wins over `best_difficulty`; a record with neither
// reads as NORMAL, so the badge text has a difficulty to name.
QString difficulty_of(const ojson& rec) {
  std::string d = read_str(rec, "score_difficulty");
  if (d.empty()) d = read_str(rec, "best_difficulty");
  if (d.empty()) d = "NORMAL";
  return qs(d);
}

// Size is tested before players, so a two-player LARGE map still says 40-60, while two players on
// STANDARD get 18-28 and five get 25-40. Used for generated maps, which have no
// `recommended_minutes` of their own.
QString estimated_minutes(const QString& size, int players) {
  if (size == "EPIC") return "65-95";
  if (size == "LARGE") return "40-60";
  if (players == 2) return "18-28";
  return "25-40";
}

// A framed button that never looks disabled or focused: a border `bw` wide, its own pressed fill.
ButtonSkin framed_skin(const QColor& bg, const QColor& border, const QColor& hover_border, const QColor& pressed_bg,
                       int bw, int radius, int pad_x, int pad_y) {
  // Normal, hover and pressed share radius, border width and padding, so the content does not
  // shift as the pointer comes and goes.
  ButtonSkin s;
  s.normal = CyberTheme::glass_box(bg, border, radius, bw, pad_x, pad_y, 0);
  s.hover = CyberTheme::glass_box(CyberTheme::lightened(bg, 0.05), hover_border, radius, bw, pad_x, pad_y, 0);
  s.pressed = CyberTheme::glass_box(pressed_bg, border, radius, bw, pad_x, pad_y, 0);
  s.disabled = s.normal;
  s.focus = s.normal;
  return s;
}

// Selection shows in fill, border colour and a border of 2 instead of 1. A selected card keeps its
// border colour under the pointer; only unselected ones change it.
void style_card(QPushButton* card, bool selected) {
  const QColor bg = selected ? QColor("#143055") : QColor("#0C1829");
  const QColor border = selected ? QColor("#38BDF8") : QColor("#22324A");
  CyberTheme::set_button_skin(card, framed_skin(bg, border, selected ? border : QColor("#35507A"),
                                                CyberTheme::lightened(bg, 0.10), selected ? 2 : 1, 10, 10, 8));
}

void style_hero_slot(QPushButton* b, bool chosen) {
  // The same border is passed for normal and hover, so hovering changes just the fill and the
  // amber frame stays the sign of the chosen hero.
  const QColor border = chosen ? QColor("#FBBF24") : QColor("#384E70");
  ButtonSkin s = framed_skin(chosen ? QColor("#493514") : QColor("#101E35"), border, border, QColor("#245785"),
                             chosen ? 2 : 1, 8, 4, 4);
  s.font_color = s.font_hover_color = s.font_pressed_color = s.font_focus_color = QColor("#FDE68A");
  CyberTheme::set_button_skin(b, std::move(s));
}

// Only the card as a whole reacts to the pointer.
void pass_through(QWidget* w) {
  w->setAttribute(Qt::WA_TransparentForMouseEvents, true);
}

}  // namespace

// Works out the translated key first and passes it to the resolver along with the map's own
// `name_i18n` texts. A map without `name_key` has its id looked up as the key instead.
QString CampaignSetupModal::_map_name(const ojson& map) const {
  const std::string id = read_str(map, "id");
  const std::string key = read_str(map, "name_key", id);
  return qs(CuratedMapService::resolve_text(map, "name_i18n", "name_key", ui::current_locale_code().toStdString(),
                                            tr_key(qs(key)).toStdString()));
}

// Unlike the name, a description has no id to fall back on: without `desc_key` an empty string is
// passed rather than a translation of an empty key.
QString CampaignSetupModal::_map_desc(const ojson& map) const {
  const std::string key = read_str(map, "desc_key");
  return qs(CuratedMapService::resolve_text(map, "desc_i18n", "desc_key", ui::current_locale_code().toStdString(),
                                            key.empty() ? std::string() : tr_key(qs(key)).toStdString()));
}

// --- curated list ---

void CampaignSetupModal::_rebuild_curated_cards() {
  // takeAt hands over the layout item but leaves its widget alive, so both are deleted here. The
  // closing stretch is an item without a widget. Deleting a card takes its picture and labels with
  // it.
  while (QLayoutItem* item = _curated_list->takeAt(0)) {
    if (QWidget* w = item->widget()) delete w;
    delete item;
  }
  // The map still holds pointers to the cards just deleted, and _highlight_curated_cards walks it
  // without checking them.
  _curated_cards.clear();
  const std::vector<ojson>& maps = CuratedMapService::get_maps();
  const ojson records = SaveService::get_all_curated_records();
  // A newer pack may have dropped the selected map. The first map then takes its place and brings
  // its own player count; an empty pack leaves the selection as it was.
  if (!maps.empty()) {
    const bool found = std::any_of(maps.begin(), maps.end(),
                                   [&](const ojson& m) { return qs(read_str(m, "id")) == _selected_curated_id; });
    if (!found) {
      _selected_curated_id = qs(read_str(maps.front(), "id"));
      _selected_players = static_cast<int>(read_int(maps.front(), "player_count", 5));
    }
  }
  // The cards' parent is the scroll area's content widget, which must be set before this runs.
  QWidget* holder = _curated_area->widget();
  const QSize thumb_box = _mobile ? QSize(106, 82) : QSize(88, 68);
  for (const ojson& map : maps) {
    const QString id = qs(read_str(map, "id"));
    auto* card = new QPushButton(holder);
    card->setObjectName("CuratedCard_" + id);
    card->setFocusPolicy(Qt::NoFocus);
    // Leaves room for the thumbnail within the row's margins of 8 above and below: 94 - 16 = 78
    // for a height of 68, and on mobile 112 - 16 = 96 for 82.
    card->setMinimumHeight(_mobile ? 112 : 94);
    card->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(10, 8, 10, 8);
    row->setSpacing(12);
    auto* pic = new QLabel(card);
    pic->setFixedSize(thumb_box);
    pic->setAlignment(Qt::AlignCenter);
    pic->setPixmap(thumbnail(map, 4, thumb_box));
    pass_through(pic);
    row->addWidget(pic, 0, Qt::AlignTop);
    // Its labels let the pointer through; what falls on the column itself goes on to the card.
    auto* text = new QWidget(card);
    auto* tcol = new QVBoxLayout(text);
    tcol->setContentsMargins(0, 0, 0, 0);
    tcol->setSpacing(3);
    auto* name_row = new QHBoxLayout;
    QLabel* name = menu_ui::label(text, _map_name(map), _mobile ? 19 : 15, QColor("#F8FAFC"), true, true);
    pass_through(name);
    name_row->addWidget(name, 1);
    if (read_bool(map, "recommended", false)) {
      QLabel* badge = menu_ui::label(text, tr_key("UI_SETUP_BADGE_RECOMMENDED"), _mobile ? 14 : 11, BADGE_AMBER, false, true);
      badge->setObjectName("RecommendedBadge");
      pass_through(badge);
      name_row->addWidget(badge, 0, Qt::AlignTop);
    }
    tcol->addLayout(name_row);
    auto* meta_row = new QHBoxLayout;
    // The fallbacks of 28 by 22 and "25-40" match those in _fill_preview, so a map with gaps in
    // its data reads the same in both places.
    TrimLabel* meta = menu_ui::trim_label(
        text,
        tr_fmt("UI_SETUP_MAP_META_FMT", {read_int(map, "player_count", 5), read_int(map, "width", 28),
                                         read_int(map, "height", 22), read_str(map, "recommended_minutes", "25-40")}),
        _mobile ? 15 : 12, QColor("#9CAFC8"));
    meta->setObjectName("MapMeta");
    pass_through(meta);
    meta_row->addWidget(meta, 1);
    const ojson* rec = read_obj(records, id.toStdString());
    // Records are looked up by map id. One with a best score of 0 counts as not cleared and gets
    // no badge, the same test the preview uses.
    if (rec && read_int(*rec, "best_score", 0) > 0) {
      QLabel* cleared = menu_ui::label(text,
                                       ui::tr_count_fmt("UI_MAP_LB_CLEARED_BADGE_FMT", read_int(*rec, "best_days", 0),
                                              {ui::tr_difficulty(difficulty_of(*rec)), read_int(*rec, "best_days", 0),
                                               read_int(*rec, "best_score", 0)}),
                                       _mobile ? 14 : 11, BADGE_AMBER, false, true);
      cleared->setObjectName("ClearedBadge");
      pass_through(cleared);
      meta_row->addWidget(cleared);
    }
    tcol->addLayout(meta_row);
    QLabel* desc = menu_ui::label(text, _map_desc(map), _mobile ? 15 : 12, QColor("#B8C4D6"), true);
    pass_through(desc);
    tcol->addWidget(desc);
    row->addWidget(text, 1);
    // The id is captured by value because the lambda outlives this turn of the loop.
    connect(card, &QPushButton::clicked, this, [this, id] { _select_curated(id); });
    _curated_list->addWidget(card);
    _curated_cards[id] = card;
  }
  // Takes up the spare height so that a short list stays at the top; the next rebuild removes it
  // with the cards.
  _curated_list->addStretch(1);
  CyberTheme::enable_touch_scroll(_curated_area, _mobile ? 16 : 10);
}

// Choosing a map also resets the player count to that map's own, or 5 if it names none. Both
// fields are set before the refresh because _fill_preview reads them.
void CampaignSetupModal::_select_curated(const QString& map_id) {
  CyberTheme::play_sfx(this, "ui_click");
  _selected_curated_id = map_id;
  _selected_players = static_cast<int>(read_int(CuratedMapService::get_map_by_id(map_id.toStdString()), "player_count", 5));
  _refresh_all();
}

// Restyles the whole set instead of remembering the previous selection, which also covers cards
// fresh from a rebuild.
void CampaignSetupModal::_highlight_curated_cards() {
  for (auto& [id, card] : _curated_cards) style_card(card, id == _selected_curated_id);
}

// --- preview ---

QWidget* CampaignSetupModal::_build_preview_card(QWidget* parent) {
  _preview = menu_ui::panel(parent, CyberTheme::glass_box(QColor("#0E1D33"), QColor("#27405F"), 10, 1, 10, 8, 0));
  _preview->setObjectName("MapPreview");
  auto* row = new QHBoxLayout(_preview);
  row->setContentsMargins(10, 10, 10, 10);
  row->setSpacing(12);
  _preview_thumb = new QLabel(_preview);
  _preview_thumb->setFixedSize(_mobile ? QSize(124, 96) : QSize(116, 90));
  _preview_thumb->setAlignment(Qt::AlignCenter);
  row->addWidget(_preview_thumb, 0, Qt::AlignTop);
  auto* col = new QVBoxLayout;
  col->setSpacing(3);
  _preview_title = menu_ui::label(_preview, QString(), _mobile ? 20 : 16, QColor("#F8FAFC"), true, true);
  _preview_title->setObjectName("PreviewTitle");
  _preview_sub = menu_ui::label(_preview, QString(), _mobile ? 15 : 12, QColor("#9CAFC8"), true);
  _preview_sub->setObjectName("PreviewSubtitle");
  _preview_metrics = menu_ui::label(_preview, QString(), _mobile ? 15 : 12, QColor("#B8C4D6"), true);
  _preview_metrics->setObjectName("PreviewMetrics");
  col->addWidget(_preview_title);
  col->addWidget(_preview_sub);
  col->addWidget(_preview_metrics);
  // The record text and the leaderboard button share one widget so that a single call can hide
  // both for generated maps.
  _record_row = new QWidget(_preview);
  auto* rrow = new QHBoxLayout(_record_row);
  rrow->setContentsMargins(0, 2, 0, 0);
  _record_text = menu_ui::label(_record_row, QString(), _mobile ? 15 : 12, GREY, true, true);
  _record_text->setObjectName("PreviewRecord");
  rrow->addWidget(_record_text, 1);
  _lb_btn = new QPushButton(QString::fromUtf8("\xE2\x98\x85 ") + tr_key("UI_MAP_LEADERBOARD_BTN"), _record_row);
  _lb_btn->setObjectName("BtnMapLeaderboard");
  _lb_btn->setFont(CyberTheme::ui_font(_mobile ? 16 : 12, true));
  _lb_btn->setFocusPolicy(Qt::NoFocus);
  CyberTheme::style_button(_lb_btn, QColor("#2A1E08"), QColor("#F59E0B"), QColor("#3D2C0C"), 8, 10, 4);
  connect(_lb_btn, &QPushButton::clicked, this, [this] {
    CyberTheme::play_sfx(this, "ui_click");
    open_selected_map_leaderboard(true);
  });
  rrow->addWidget(_lb_btn);
  col->addWidget(_record_row);
  row->addLayout(col, 1);
  return _preview;
}

// Fills the same labels from one of two sources: the curated map's record, or the template and
// size picked for a generated map. Call it after a change of tab, selection, player count,
// template or size.
void CampaignSetupModal::_fill_preview() {
  if (!_preview) return;
  if (_tab_mode == "CURATED") {
    const ojson map = CuratedMapService::get_map_by_id(_selected_curated_id.toStdString());
    if (map.empty()) return;  // keeps what it showed
    _preview_thumb->show();
    // The preview is drawn at 6 pixels per tile against 4 on the cards, because its box is larger.
    _preview_thumb->setPixmap(thumbnail(map, 6, _preview_thumb->size()));
    _preview_title->setText(_map_name(map));
    _preview_sub->setText(tr_fmt("UI_SETUP_MAP_META_FMT",
                                 {_selected_players, read_int(map, "width", 28), read_int(map, "height", 22),
                                  read_str(map, "recommended_minutes", "25-40")}));
    const ojson* m = read_obj(map, "metrics");
    const ojson metrics = m ? *m : ojson::object();
    // Seats the map offers beyond the chosen players are counted as neutral castles. A five-seat
    // map with three players has two spare, so a metric of 2 shows as 4. The floor of 0 keeps a
    // larger player count from lowering the number.
    const int64_t empty_seats = std::max<int64_t>(0, read_int(map, "player_count", 5) - _selected_players);
    _preview_metrics->setText(tr_fmt("UI_SETUP_METRICS_FMT",
                                     {read_int(metrics, "gates", 5), read_int(metrics, "neutral_castles", 2) + empty_seats,
                                      read_int(metrics, "wild_barracks", 3), read_int(metrics, "compute_mills", 3)}));
    _record_row->show();
    const ojson rec = SaveService::get_curated_record(_selected_curated_id.toStdString());
    if (read_int(rec, "best_score", 0) > 0) {
      _record_text->setText(QString::fromUtf8("\xE2\x98\x85 ") +
                            ui::tr_count_fmt("UI_MAP_LB_MY_BEST_FMT", read_int(rec, "best_days", 0),
                                         {read_int(rec, "best_score", 0), read_int(rec, "best_days", 0),
                                          ui::tr_difficulty(difficulty_of(rec))}));
      menu_ui::set_color(_record_text, BADGE_AMBER);
    } else {
      _record_text->setText(QString::fromUtf8("\xE2\x97\x87 ") + tr_key("UI_MAP_LB_NO_RECORD"));
      menu_ui::set_color(_record_text, GREY);
    }
    return;
  }
  // The curated branch shows both of these, so they must be hidden again after a switch of tab.
  _preview_thumb->hide();
  _record_row->hide();
  // The text keys are built from the selected ids: STANDARD_RING and STANDARD look up
  // MAP_TPL_STANDARD_RING and MAP_SIZE_STANDARD. A new template also needs its MAP_TPL_DESC_ text.
  _preview_title->setText(QString("%1 · %2").arg(tr_key("MAP_TPL_" + _selected_template), tr_key("MAP_SIZE_" + _selected_size)));
  const auto [w, h] = WorldMapGen::size_for_preset(_selected_size.toStdString());
  _preview_sub->setText(
      tr_fmt("UI_SETUP_MAP_META_FMT", {_selected_players, w, h, estimated_minutes(_selected_size, _selected_players)}));
  _preview_metrics->setText(tr_key("MAP_TPL_DESC_" + _selected_template));
}

CuratedLeaderboardModal* CampaignSetupModal::open_selected_map_leaderboard(bool auto_fetch) {
  const ojson map = CuratedMapService::get_map_by_id(_selected_curated_id.toStdString());
  if (map.empty()) return nullptr;
  // Created without a parent and then handed to the overlay stack of this dialog, on layer 100,
  // above the dialog's own 90.
  auto* panel = new CuratedLeaderboardModal(nullptr);
  panel->setProperty("qdr_owner", QVariant::fromValue<QObject*>(this));
  // What `add` gives back is deleted here, before the new panel is set up.
  if (QWidget* old = OverlayStack::of(this)->add(panel, "CuratedLeaderboardModal", LAYER + 10)) delete old;
  panel->setup(_selected_curated_id, _map_name(map), auto_fetch);
  return panel;
}

// --- background update ---

namespace {

// The parameters are taken by value so that they live in the coroutine's frame; references to the
// caller's locals would dangle after the first suspension. The QPointers turn null if the dialog
// or the service is destroyed during the wait.
QCoro::Task<void> sync_pack_task(QPointer<CampaignSetupModal> self, QPointer<QuendrelApi> api,
                                 std::function<void()> on_fresh) {
  if (!api) co_return;
  const bool fresh = co_await CuratedMapService::sync_from_server(api.data());
  // Only a dialog still on screen takes a newer pack.
  if (!self || !fresh || self->isHidden()) co_return;
  on_fresh();
}

}  // namespace

// Without the service node the dialog simply stays with the pack it has.
void CampaignSetupModal::_trigger_background_sync() {
  auto* api = service_nodes::get<QuendrelApi>(QuendrelApi::NODE_NAME);
  if (!api) return;
  QPointer<CampaignSetupModal> self(this);
  // A QCoro task starts at once and keeps running after its Task object is dropped, so the dialog
  // is usable during the update and nobody waits for the result.
  auto task = sync_pack_task(self, api, [self] {
    if (!self) return;
    // Rebuilding goes first: it may move the selection to another map, and the refresh then has to
    // show that choice on the new cards.
    self->_rebuild_curated_cards();
    self->_refresh_all();
  });
  (void)task;
}

// --- hero picker ---

void CampaignSetupModal::_build_hero_picker(QWidget* parent, QVBoxLayout* col) {
  _hero_name = menu_ui::trim_label(parent, QString(), _mobile ? 16 : 13, QColor("#FDE68A"), true);
  _hero_name->setObjectName("HeroPickerName");
  col->addSpacing(4);
  col->addWidget(_hero_name);
  auto* row = new QHBoxLayout;
  row->setSpacing(6);
  const int side = _mobile ? 60 : 50;
  for (int i = 0; i < 5; ++i) {
    auto* b = new QPushButton(parent);
    b->setObjectName(QString("HeroSlot_%1").arg(i));
    b->setFocusPolicy(Qt::NoFocus);
    // Only the height is fixed from below; the equal stretch shares out the width. The icon is 10
    // smaller than `side`, so 40 on desktop and 50 on mobile.
    b->setMinimumHeight(side);
    b->setIconSize(QSize(side - 10, side - 10));
    b->setFont(CyberTheme::ui_font(_mobile ? 22 : 18, true));
    connect(b, &QPushButton::clicked, this, [this, i] { _pick_hero(i); });
    _hero_slots[static_cast<size_t>(i)] = b;
    row->addWidget(b, 1);
  }
  col->addLayout(row);
  _hero_details = menu_ui::label(parent, QString(), _mobile ? 15 : 12, QColor("#B8C4D6"), true);
  _hero_details->setObjectName("HeroPickerDetails");
  col->addWidget(_hero_details);
}

// Redraws the picker for the selected faction and sets `_selected_hero` as it goes, so it must run
// after a change of faction. `_hero_name` also serves as the sign that the picker has been built.
void CampaignSetupModal::_refresh_heroes() {
  if (!_hero_name) return;
  // No loader means an empty roster: the four hero slots hide and the choice becomes random.
  const std::vector<ojson> roster = _loader ? _loader->get_faction_heroes(_selected_faction.toStdString())
                                            : std::vector<ojson>{};
  // A faction with no remembered choice starts on its first hero, not on random.
  int chosen = 0;
  if (auto it = _hero_choices.find(_selected_faction); it != _hero_choices.end()) chosen = it->second;
  // A slot without a hero (a smaller roster than remembered, or none at all) falls to random.
  if (chosen < 4 && static_cast<size_t>(chosen) >= roster.size()) chosen = 4;
  QString chosen_tip;
  for (int i = 0; i < 5; ++i) {
    QPushButton* b = _hero_slots[static_cast<size_t>(i)];
    if (i < 4 && static_cast<size_t>(i) >= roster.size()) {
      b->hide();
      continue;
    }
    b->show();
    style_hero_slot(b, i == chosen);
    QString tip;
    if (i == 4) {
      // Icon and text are both set on each pass, since a slot may still carry what the previous
      // faction left there.
      b->setIcon(QIcon());
      b->setText("?");
      tip = tr_key("UI_HERO_RANDOM");
    } else {
      const ojson& hero = roster[static_cast<size_t>(i)];
      const QImage portrait = ArtTexture::load_image(qs(read_str(hero, "portrait")));
      // Without a portrait the slot shows the third and fourth characters of the id, as "CD" from
      // "ABCDEF"; with one, the text is cleared to leave room for the icon.
      b->setText(portrait.isNull() ? qs(read_str(hero, "id")).mid(2, 2) : QString());
      b->setIcon(portrait.isNull() ? QIcon() : QIcon(QPixmap::fromImage(portrait.scaled(b->iconSize(), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation))));
      tip = ui::tr_entity(qs(read_str(hero, "id")), qs(read_str(hero, "name_zh")));
    }
    b->setToolTip(tip);
    // The chosen slot is never a hidden one after the check above, so the headline below gets its
    // name from here.
    if (i == chosen) chosen_tip = tip;
  }
  _hero_name->set_full_text(tr_key("UI_DRAFT_HERO") + " · " + chosen_tip);
  // Must return before the roster is indexed: slot 4 has no roster entry of its own.
  if (chosen == 4) {
    _selected_hero = "RANDOM";
    _hero_details->setText(tr_key("UI_HERO_RANDOM_HINT"));
    return;
  }
  const ojson& hero = roster[static_cast<size_t>(chosen)];
  _selected_hero = qs(read_str(hero, "id"));
  // Reads `stats` first and `base_stats` only if that is absent; a value missing from the one used
  // shows as 2.
  const ojson* st = read_obj(hero, "stats");
  if (!st) st = read_obj(hero, "base_stats");
  const ojson stats = st ? *st : ojson::object();
  // Each arg fills the lowest marker still open, so label and number must stay in pairs in this
  // order.
  const QString line = QString("%1 %2   %3 %4   %5 %6   %7 %8")
                           .arg(tr_key("UI_STAT_ATK")).arg(read_int(stats, "atk", 2))
                           .arg(tr_key("UI_STAT_DEF")).arg(read_int(stats, "def", 2))
                           .arg(tr_key("UI_STAT_SP")).arg(read_int(stats, "sp", 2))
                           .arg(tr_key("UI_STAT_KNW")).arg(read_int(stats, "knw", 2));
  _hero_details->setText(line + "\n" + tr_key("WORLD_" + qs(read_str(hero, "world_perk"))));
}

void CampaignSetupModal::_pick_hero(int slot) {
  CyberTheme::play_sfx(this, "ui_click");
  // Remembered per faction, so coming back to a faction restores its hero. The clamp keeps the
  // value a valid index into the five slots.
  _hero_choices[_selected_faction] = std::clamp(slot, 0, 4);
  _refresh_heroes();
}

}  // namespace qdr
