// TownView: tables, state and the small text functions the other files share.

#include "ui/town/town_view.h"

#include <QLabel>
#include <QHBoxLayout>
#include <QMouseEvent>

#include <cstdlib>

#include "data/data_loader.h"
#include "platform/platform_info.h"
#include "sim/campaign/world_turn_sim.h"
#include "ui/kit/art_paths.h"
#include "ui/kit/art_texture.h"
#include "ui/kit/cyber_theme.h"
#include "ui/kit/ui_text.h"
#include "ui/town/town_card_text.h"
#include "ui/town/town_panel.h"

namespace qdr {

using ui::tr_key;

namespace {

// Supplies the town's art and colour tables, picks the faction and palette to show, and turns
// costs and amounts into text. Faction choices work by fallback, from the most specific source to
// the most general, and stop at the first that is not empty. Plain and bbcode costs are joined
// from one shared list of entries, so they agree in order and content. A finished action reports
// its result, refreshes the view and only then signals the update.
QColor rgbaf(double r, double g, double b, double a) { return CyberTheme::rgba(r, g, b, a); }

}  // namespace

// Built on the first call and kept for the rest of the run, so the row pointers town_art hands out
// stay valid. The pairs in each row are fractions between 0 and 1.
const std::vector<TownView::TownArt>& TownView::TOWN_ART() {
  static const std::vector<TownArt> rows = {
      {"FRONTIER_SCALE",
       "frontier",
       {{{0.5, 0.44}, {0.23, 0.57}, {0.76, 0.57}, {0.5, 0.72}, {0.9, 0.7}, {0.11, 0.71}, {0.27, 0.35}}}},
      {"OPEN_DIFFUSION",
       "open",
       {{{0.59, 0.34}, {0.31, 0.5}, {0.71, 0.535}, {0.5, 0.7}, {0.87, 0.64}, {0.145, 0.825}, {0.255, 0.275}}}},
      {"SOVEREIGN_INFRA",
       "infra",
       {{{0.5, 0.3}, {0.25, 0.47}, {0.7, 0.5}, {0.5, 0.65}, {0.89, 0.6}, {0.09, 0.59}, {0.24, 0.245}}}},
      {"EMBODIED_WORLD",
       "embodied",
       {{{0.622, 0.311}, {0.325, 0.496}, {0.68, 0.55}, {0.388, 0.664}, {0.88, 0.67}, {0.155, 0.705}, {0.37, 0.2}}}},
      {"SAFETY_GOVERNANCE",
       "safety",
       {{{0.65, 0.235}, {0.24, 0.456}, {0.72, 0.46}, {0.54, 0.708}, {0.87, 0.63}, {0.105, 0.825}, {0.445, 0.305}}}},
  };
  return rows;
}

// The first row doubles as the default palette for an unknown faction, so moving it changes that
// default.
const std::vector<std::pair<QString, TownView::ThemePalette>>& TownView::FACTION_THEMES() {
  static const std::vector<std::pair<QString, ThemePalette>> rows = {
      {"FRONTIER_SCALE",
       {QColor("#38BDF8"), QColor("#7DD3FC"), rgbaf(0.035, 0.075, 0.155, 0.9), rgbaf(0.03, 0.065, 0.135, 0.84),
        rgbaf(0.03, 0.07, 0.145, 0.86), rgbaf(0.065, 0.125, 0.23, 0.92), rgbaf(0.08, 0.32, 0.52, 0.96)}},
      {"OPEN_DIFFUSION",
       {QColor("#10F294"), QColor("#6EE7B7"), rgbaf(0.025, 0.105, 0.1, 0.9), rgbaf(0.02, 0.085, 0.085, 0.84),
        rgbaf(0.02, 0.09, 0.085, 0.86), rgbaf(0.045, 0.16, 0.15, 0.92), rgbaf(0.06, 0.36, 0.28, 0.96)}},
      {"SOVEREIGN_INFRA",
       {QColor("#F59E0B"), QColor("#FCD34D"), rgbaf(0.105, 0.075, 0.04, 0.9), rgbaf(0.085, 0.06, 0.03, 0.84),
        rgbaf(0.09, 0.065, 0.035, 0.86), rgbaf(0.16, 0.115, 0.055, 0.92), rgbaf(0.42, 0.26, 0.06, 0.96)}},
      {"EMBODIED_WORLD",
       {QColor("#FB923C"), QColor("#FDBA74"), rgbaf(0.115, 0.065, 0.045, 0.9), rgbaf(0.095, 0.052, 0.035, 0.84),
        rgbaf(0.1, 0.055, 0.038, 0.86), rgbaf(0.175, 0.095, 0.06, 0.92), rgbaf(0.45, 0.21, 0.08, 0.96)}},
      {"SAFETY_GOVERNANCE",
       {QColor("#C084FC"), QColor("#E9D5FF"), rgbaf(0.075, 0.055, 0.145, 0.9), rgbaf(0.06, 0.045, 0.12, 0.84),
        rgbaf(0.065, 0.048, 0.13, 0.86), rgbaf(0.12, 0.088, 0.22, 0.92), rgbaf(0.32, 0.18, 0.5, 0.96)}},
  };
  return rows;
}

const std::vector<std::pair<QString, int>>& TownView::SPLIT_ACADEMIES() {
  static const std::vector<std::pair<QString, int>> rows = {{"embodied_academy_t1", 170}, {"safety_academy_t1", 150}};
  return rows;
}

// An explicit choice from the caller wins; the platform is asked only when none is given.
TownView::TownView(QWidget* parent, std::optional<bool> mobile)
    : QWidget(parent), mobile_layout(mobile.value_or(PlatformInfo::current().is_mobile())) {
  setObjectName("TownView");
}

TownView::~TownView() = default;

// Matches the table's ids exactly and returns null for anything else. The extra ids that
// _faction_art_prefix accepts, such as PACIFIC_INFRA, are not found here.
const TownView::TownArt* TownView::town_art(const QString& faction_id) {
  for (const TownArt& row : TOWN_ART()) {
    if (faction_id == row.faction) return &row;
  }
  return nullptr;
}

QString TownView::backdrop_path(const QString& faction_id) { return art_paths::town_backdrop(faction_id); }

// Some factions share a prefix under two ids; an unknown id gives an empty string, which callers
// must expect.
QString TownView::_faction_art_prefix(const QString& f) {
  if (f == "FRONTIER_SCALE") return "frontier";
  if (f == "OPEN_DIFFUSION") return "open";
  if (f == "SOVEREIGN_INFRA" || f == "PACIFIC_INFRA") return "infra";
  if (f == "EMBODIED_WORLD" || f == "EMBODIED_PHYSICAL") return "embodied";
  if (f == "SAFETY_GOVERNANCE") return "safety";
  return {};
}

QString TownView::_faction_art_prefix() const {
  QString f = city_art_faction;
  // The player's own faction is used only when no art faction has been set on the view.
  if (f.isEmpty() && world_sim) f = QString::fromStdString(world_sim->player_view(0).faction_id());
  return _faction_art_prefix(f);
}

bool TownView::_is_compact_view() const {
  if (mobile_layout) return true;
  const int w = width();
  const int h = height();
  // A side of 10 pixels or less is taken as not laid out yet and doesn't count as small. So 800 by
  // 600 is compact through its width, while 1280 by 720 and 5 by 5 are not.
  return (w > 10 && w < 960) || (h > 10 && h < 520);
}

TownView::ThemePalette TownView::_get_theme_palette(const QString& faction_id) const {
  QString f = faction_id;
  // Each step runs only if the ones before left the id empty: the argument, the panorama on show,
  // the art faction, then player 0. An id missing from the table still gets a palette, the first
  // row's.
  if (f.isEmpty()) f = shown_panorama;
  if (f.isEmpty()) f = city_art_faction;
  if (f.isEmpty() && world_sim && !world_sim->players.empty()) {
    f = QString::fromStdString(world_sim->player_view(0).faction_id());
    if (f.isEmpty()) f = "FRONTIER_SCALE";
  }
  for (const auto& [id, pal] : FACTION_THEMES()) {
    if (id == f) return pal;
  }
  return FACTION_THEMES().front().second;
}

namespace {

// A chip that writes its tooltip into the drawer's status line when pressed.
class ResourceChip : public TownPanel {
 public:
  ResourceChip(TownView* view, QWidget* parent) : TownPanel(parent), _view(view) {}

 protected:
  void mousePressEvent(QMouseEvent* e) override {
    // The tooltip is read at the moment of the press, so the status line shows its current text.
    if (e->button() == Qt::LeftButton && _view) _view->_set_status(toolTip(), false);
    TownPanel::mousePressEvent(e);
  }

 private:
  TownView* _view;
};

}  // namespace

TownPanel* TownView::_create_resource_chip(const QString& code, bool rare) {
  // Created without a parent, so the caller has to place it in a layout or give it one.
  auto* chip = new ResourceChip(this, nullptr);
  chip->setObjectName("TownResChip_" + code);
  auto* row = new QHBoxLayout(chip);
  row->setContentsMargins(6, 2, 6, 2);
  row->setSpacing(4);
  row->addStretch(1);
  auto* icon = new QLabel(chip);
  const int side = rare ? 16 : 18;
  icon->setFixedSize(side, side);
  const QImage img = _bakes.resource_icon(code);
  // Without a picture the label keeps its fixed size, so the chip's layout doesn't change.
  if (!img.isNull())
    icon->setPixmap(QPixmap::fromImage(img.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
  row->addWidget(icon);
  auto* value = new QLabel("0", chip);
  value->setTextFormat(Qt::PlainText);
  static const std::map<QString, QString> colours = {{"CAP", "#FDE68A"}, {"PWR", "#FDE047"}, {"STL", "#E2E8F0"}};
  auto c = colours.find(code);
  QPalette pal = value->palette();
  pal.setColor(QPalette::WindowText, QColor(c != colours.end() ? c->second : QString("#CBD5E1")));
  value->setPalette(pal);
  row->addWidget(value);
  row->addStretch(1);
  // Registers the number's label by code so that it can be updated later from its initial 0. A
  // second chip for the same code would replace this entry.
  res_value_labels[code] = value;
  chip->setToolTip(tr_key("RES_" + code));
  return chip;
}

QString TownView::_format_res_number(int64_t amount) {
  // The magnitude as unsigned, so the most negative amount has one too.
  const uint64_t mag = amount < 0 ? 0ull - static_cast<uint64_t>(amount) : static_cast<uint64_t>(amount);
  const QString digits = QString::number(mag);
  QString out;
  const int n = static_cast<int>(digits.size());
  for (int i = 0; i < n; ++i) {
    // A comma goes in wherever a multiple of three digits remains. 1234567 has seven digits, so
    // commas land before positions 1 and 4, giving 1,234,567; the test on i stops 123456 from
    // starting with one.
    if (i > 0 && (n - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return amount < 0 ? "-" + out : out;
}

QString TownView::_format_res_tooltip(const QString& code, int64_t amount, int64_t daily) {
  const QString name = tr_key("RES_" + code);
  // Only the plus is added here, as the number formatter already writes the minus. A rate of zero
  // reads +0.
  const QString rate = (daily >= 0 ? "+" : "") + _format_res_number(daily);
  const QString per_day = ui::tr_fmt("UI_PER_DAY_FMT", {rate});
  const QString balance = _format_res_number(amount);
  // Chinese locales get full-width punctuation.
  if (ui::current_locale_code().startsWith("zh")) return QString("%1：%2（%3）").arg(name, balance, per_day);
  return QString("%1: %2 (%3)").arg(name, balance, per_day);
}

// Amounts of zero or less produce no entry, so a free building gives an empty list. Without a
// player nothing is marked short; with one, holding exactly the amount is enough, and 40 held
// against 50 is short.
std::vector<TownView::CostEntry> TownView::_building_cost_entries(const BuildingCost& cost, const TownContext* player) {
  std::vector<CostEntry> out;
  auto add = [&](const QString& code, int64_t amount) {
    if (amount <= 0) return;
    CostEntry e;
    e.label = QString("%1 %2").arg(amount).arg(tr_key("RES_" + code));
    e.is_short = player && player->held(code.toStdString()) < amount;
    out.push_back(e);
  };
  add("CAP", cost.cap);
  add("PWR", cost.pwr);
  add("STL", cost.stl);
  // Follows the fixed key list instead of the cost's own map, so rare resources appear in the same
  // order for every building.
  for (const char* code : WorldTurnSim::RARE_KEYS) {
    auto it = cost.rare.find(code);
    add(code, it == cost.rare.end() ? 0 : it->second);
  }
  return out;
}

QString TownView::_format_building_cost(const BuildingCost& cost) {
  QStringList parts;
  for (const CostEntry& e : _building_cost_entries(cost)) parts << e.label;
  return parts.join(", ");
}

QString TownView::_format_building_cost_bbcode(const BuildingCost& cost, const TownContext* player,
                                               const QString& ok_color, const QString& short_color) {
  QStringList parts;
  // The label is escaped because it is placed inside bbcode tags, where brackets of its own could
  // be read as markup.
  for (const CostEntry& e : _building_cost_entries(cost, player))
    parts << QString("[color=%1]%2[/color]").arg(e.is_short ? short_color : ok_color, town_card::bb_safe(e.label));
  return parts.join(", ");
}

QString TownView::_current_faction() const {
  QString f = _town_faction(selected_hub_id);
  if (f.isEmpty()) f = city_art_faction;
  return f;
}

TownContext TownView::_context() const {
  // Without a world the caller gets a default context, not an error.
  if (!world_sim) return {};
  return TownContext::from(world_sim->get_town_context(0, selected_hub_id));
}

QString TownView::_unit_name(const std::string& uid) const {
  const ojson* rec = loader ? loader->units.find(uid) : nullptr;
  const QString id = QString::fromStdString(uid);
  // The record's name_zh is handed over as the fallback name; without a record or a loader the id
  // takes its place.
  return ui::tr_entity(id, rec ? QString::fromStdString(read_str(*rec, "name_zh", uid)) : id);
}

void TownView::_finish_town_action(bool ok, const QString& message) {
  CyberTheme::play_sfx(this, ok ? "recruit" : "ui_error");
  _set_status(message, !ok);
  // refresh_town may lead to this view being destroyed, so the signal is sent only if it still
  // exists. It is sent after failed actions too.
  QPointer<TownView> self(this);
  refresh_town();
  if (self) emit town_updated();
}

}  // namespace qdr
