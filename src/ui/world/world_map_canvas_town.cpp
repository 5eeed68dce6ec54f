// The player's own towns on the map: a tap either opens the town or plans the march to it, and
// after a touch selection a small panel beside the town offers to enter or to march.

#include <QHBoxLayout>
#include <QPushButton>

#include <algorithm>
#include <functional>

#include "platform/thermal_guard.h"
#include "sim/campaign/world_turn_sim.h"
#include "ui/kit/box_panel.h"
#include "ui/kit/cyber_theme.h"
#include "ui/kit/pointer_pass.h"
#include "ui/kit/ui_text.h"
#include "ui/world/world_map_canvas.h"

namespace qdr {

namespace {
constexpr double EPS = WorldTurnSim::MP_EPS;
}  // namespace

const MapObject* WorldMapCanvas::_own_town_at(Cell cell) const {
  if (!world_sim || !world_sim->in_map(cell)) return nullptr;
  const MapObject* o = world_sim->map_objects.at(cell);
  return o && o->type == "CASTLE" && o->owner_id.value_or(-1) == 0 ? o : nullptr;
}

MapObject WorldMapCanvas::get_selected_own_town() const {
  if (!world_sim || !_has_players() || !pending_goal) return {};
  const MapObject* town = _own_town_at(*pending_goal);
  return town ? *town : MapObject{};
}

void WorldMapCanvas::manage_selected_town() {
  if (!_input_on || !world_sim || !_has_players() || !pending_goal) return;
  if (const MapObject* town = _own_town_at(*pending_goal)) _open_owned_town(*town);
}

bool WorldMapCanvas::uses_touch_town_actions() const {
  return _touch_town_route && world_sim && _has_players() && world_sim->has_living_hero(0) && pending_goal &&
         _own_town_at(*pending_goal);
}

QString WorldMapCanvas::get_town_march_action() {
  if (!world_sim || !pending_goal || !_own_town_at(*pending_goal) || !has_queued_route()) return {};
  const QString action = get_route_action();
  if (action == ui::tr_key("UI_MAP_ENTER_TOWN") || action == ui::tr_key("UI_MAP_MOVE_ACTION"))
    return ui::tr_key("UI_MAP_MARCH_TOWN_BTN");
  return action;
}

void WorldMapCanvas::refresh_town_actions() {
  if (!_town_actions) return;
  _town_march->setText(get_town_march_action());
  _layout_town_actions();
}

void WorldMapCanvas::_select_own_town(Cell cell, const MapObject& town, bool touch, bool double_click) {
  const bool hero = world_sim->has_living_hero(0);
  // Managed from afar whenever the hero cannot march there now.
  if ((double_click && !touch) || !hero || world_sim->get_hero_cell(0) == cell || world_sim->hero_mp(0) <= EPS) {
    _open_owned_town(town);
    return;
  }
  // The mouse's second click on the goal marches.
  if (pending_goal && *pending_goal == cell && !touch && has_queued_route()) {
    _routes.execute_pending_route();
    return;
  }
  // 3.-4. Plan the march; a route that cannot start today opens the town instead.
  _travel_preview.reset();
  inspected_enemy_pid = -1;
  _routes.set_route_plan(cell, world_sim->hero_route_plan(0, cell));
  if (!has_queued_route()) {
    _open_owned_town(town);
    return;
  }
  _touch_town_route = touch;
  if (_town_march) _town_march->setText(QString());
  _sfx("ui_click");
  _status(_routes.analyze_route_preview(preview_path, cell).summary);
  _layout_town_actions();
  _redraw();
}

void WorldMapCanvas::_open_owned_town(const MapObject& town) {
  clear_route_preview();
  _status(ui::tr_pointer("UI_WORLD_HINT"));
  _sfx("ui_click");
  emit open_town_requested(QString::fromStdString(town.faction_id.value_or("")),
                           static_cast<int>(town.hub_id.value_or(-1)));
}

void WorldMapCanvas::_build_town_actions() {
  if (_town_actions) return;
  auto* panel = new QWidget(this);
  panel->setObjectName("TownActions");
  auto* glass = new BoxPanel(this);
  glass->setObjectName("TownActionsGlass");
  glass->set_box(CyberTheme::glass_box(QColor(8, 16, 32, 215), QColor(56, 189, 248, 120), 12, 1, 6, 6, 6));
  // The panel lets the map take what falls between its buttons; the glass is drawn behind it.
  let_pointer_through(panel, glass);
  auto* row = new QHBoxLayout(panel);
  row->setContentsMargins(6, 6, 6, 6);
  row->setSpacing(6);
  auto button = [&](const char* name, const QColor& bg, const QColor& border, const QColor& active) {
    auto* b = new QPushButton(panel);
    b->setObjectName(name);
    b->setFocusPolicy(Qt::NoFocus);
    b->setMinimumHeight(44);
    b->setFont(CyberTheme::ui_font(_mobile_zoom ? 17 : 14, true));
    CyberTheme::style_button(b, bg, border, active);
    row->addWidget(b);
    return b;
  };
  _town_manage = button("BtnTownManage", QColor(6, 78, 59, 235), QColor("#6EE7B7"), QColor(4, 120, 87, 245));
  _town_march = button("BtnTownMarch", QColor(12, 46, 86, 235), QColor("#38BDF8"), QColor(8, 86, 142, 245));
  connect(_town_manage, &QPushButton::clicked, this, [this] { manage_selected_town(); });
  connect(_town_march, &QPushButton::clicked, this, [this] { continue_queued_route(); });
  panel->hide();
  _town_actions = panel;
}

void WorldMapCanvas::_layout_town_actions() {
  if (!uses_touch_town_actions() || !_input_on || _walking) {
    if (_town_actions) _town_actions->hide();
    return;
  }
  // 2.-3.
  const double t = _eff();
  const QPointF c = _cell_center(*pending_goal);
  QRectF bounds(QPointF(0.0, hud_insets[0]), QPointF(width(), height() - hud_insets[2]));
  bounds.adjust(5, 5, -5, -5);
  if (_mobile_zoom) {
    const SafeMargins sm = ThermalGuard::get_safe_margins();
    bounds.adjust(sm.left, 0, -sm.right, 0);
  }
  if (!bounds.contains(c)) {
    if (_town_actions) _town_actions->hide();
    return;
  }
  _build_town_actions();
  _town_manage->setText(ui::tr_key("UI_MAP_ENTER_TOWN_BTN"));
  const bool march = has_queued_route();
  _town_march->setVisible(march);
  if (march && _town_march->text().isEmpty()) _town_march->setText(get_town_march_action());
  _town_actions->adjustSize();
  const QSizeF size = _town_actions->minimumSizeHint().expandedTo(_town_actions->sizeHint());
  const double w = size.width(), h = size.height();
  const double x = std::clamp(c.x() - w / 2.0, bounds.left(), std::max(bounds.left(), bounds.right() - w));
  const double y = std::clamp(c.y() - h / 2.0, bounds.top(), std::max(bounds.top(), bounds.bottom() - h));
  const QPointF candidates[] = {{x, c.y() - 1.3 * t - h}, {x, c.y() + 0.7 * t}, {c.x() + 0.8 * t, y},
                                {c.x() - 0.8 * t - w, y}};
  // 7.-8. Also clear of the HUD's cards floating over the map (the insets leave some of them out).
  const QRectF minimap = _minimap.area();
  std::vector<QRectF> cards;
  // Passive wrappers (they let the map take the pointer) are looked into, one level down.
  std::function<void(QWidget*, int)> collect = [&](QWidget* holder, int depth) {
    for (QObject* o : holder->children()) {
      auto* card = qobject_cast<QWidget*>(o);
      if (!card || card == this || card->isHidden()) continue;
      if (card->testAttribute(Qt::WA_TransparentForMouseEvents) || lets_pointer_through(card)) {
        if (depth < 2) collect(card, depth + 1);
        continue;
      }
      const QRectF g(mapFromGlobal(card->mapToGlobal(QPoint(0, 0))), QSizeF(card->size()));
      if (g.width() * g.height() < 0.5 * width() * height()) cards.push_back(g);
    }
  };
  if (QWidget* stage = parentWidget()) collect(stage, 0);
  for (const QPointF& at : candidates) {
    const QRectF r(at, QSizeF(w, h));
    if (!bounds.contains(r)) continue;
    if (!minimap.isEmpty() && minimap.intersects(r)) continue;
    if (std::any_of(cards.begin(), cards.end(), [&](const QRectF& g) { return g.intersects(r); })) continue;
    _town_actions->setGeometry(r.toAlignedRect());
    _town_actions->show();
    _town_actions->raise();
    return;
  }
  _town_actions->hide();
}

}  // namespace qdr
