/*
 * Answers a tap on a town of player 0 by opening it or by planning a march there, and places the
 * panel that offers both. select() decides; its march branch stores a route plan through the
 * canvas and ends in layout(), which reads the goal back, builds the panel on first use and moves
 * it to a free spot beside the town. Goal, route, buttons and touch flag all live in the canvas,
 * so the panel stays in place only if layout() runs again after the view or the goal changes.
 */
#include "ui/world/world_town_actions.h"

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

const MapObject* WorldTownActions::own_town_at(Cell cell) const {
  if (!_c.world_sim || !_c.world_sim->in_map(cell)) return nullptr;
  const MapObject* o = _c.world_sim->map_objects.at(cell);
  // A town without an owner reads as -1 and so never matches player 0.
  return o && o->type == "CASTLE" && o->owner_id.value_or(-1) == 0 ? o : nullptr;
}


void WorldTownActions::select(Cell cell, const MapObject& town, bool touch, bool double_click) {
  // Read first, because the condition below asks for the hero's cell and movement only once a
  // living hero is certain.
  const bool hero = _c.world_sim->has_living_hero(0);
  // Managed from afar whenever the hero cannot march there now.
  if ((double_click && !touch) || !hero || _c.world_sim->get_hero_cell(0) == cell || _c.world_sim->hero_mp(0) <= EPS) {
    open(town);
    return;
  }
  // The mouse's second click on the goal marches.
  if (_c.pending_goal && *_c.pending_goal == cell && !touch && _c.has_queued_route()) {
    // Touch never gets here: a repeated tap on the goal plans the route again and leaves marching
    // to the panel's button.
    _c._routes.execute_pending_route();
    return;
  }
  // Plan the march; a route that cannot start today opens the town instead.
  _c._travel_preview.reset();
  _c.inspected_enemy_pid = -1;
  _c._routes.set_route_plan(cell, _c.world_sim->hero_route_plan(0, cell));
  if (!_c.has_queued_route()) {
    open(town);
    return;
  }
  _c._touch_town_route = touch;
  // layout() fills this label only when it is empty, so the text of the town chosen before has to
  // go. The button is null until build() has run.
  if (_c._town_march) _c._town_march->setText(QString());
  _c._sfx("ui_click");
  _c._status(_c._routes.analyze_route_preview(_c.preview_path, cell).summary);
  layout();
  _c._redraw();
}


void WorldTownActions::open(const MapObject& town) {
  _c.clear_route_preview();
  _c._status(ui::tr_pointer("UI_WORLD_HINT"));
  _c._sfx("ui_click");
  emit _c.open_town_requested(QString::fromStdString(town.faction_id.value_or("")),
                           static_cast<int>(town.hub_id.value_or(-1)));
}


void WorldTownActions::build() {
  // layout() calls this on each pass that gets that far, so a panel that exists is kept.
  if (_c._town_actions) return;
  auto* panel = new QWidget(&_c);
  panel->setObjectName("TownActions");
  auto* glass = new BoxPanel(&_c);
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
    b->setFont(CyberTheme::ui_font(_c._mobile_zoom ? 17 : 14, true));
    CyberTheme::style_button(b, bg, border, active);
    row->addWidget(b);
    return b;
  };
  _c._town_manage = button("BtnTownManage", QColor(6, 78, 59, 235), QColor("#6EE7B7"), QColor(4, 120, 87, 245));
  _c._town_march = button("BtnTownMarch", QColor(12, 46, 86, 235), QColor("#38BDF8"), QColor(8, 86, 142, 245));
  QObject::connect(_c._town_manage, &QPushButton::clicked, &_c, [this] { _c.manage_selected_town(); });
  QObject::connect(_c._town_march, &QPushButton::clicked, &_c, [this] { _c.continue_queued_route(); });
  panel->hide();
  _c._town_actions = panel;
}


void WorldTownActions::layout() {
  // The goal is dereferenced below, which relies on uses_touch_town_actions() being false when
  // there is none.
  if (!_c.uses_touch_town_actions() || !_c._input_on || _c._walking) {
    if (_c._town_actions) _c._town_actions->hide();
    return;
  }
  const double t = _c._eff();
  const QPointF c = _c._cell_center(*_c.pending_goal);
  QRectF bounds(QPointF(0.0, _c._camera.hud_insets()[0]), QPointF(_c.width(), _c.height() - _c._camera.hud_insets()[2]));
  bounds.adjust(5, 5, -5, -5);
  if (_c._mobile_zoom) {
    const SafeMargins sm = ThermalGuard::get_safe_margins();
    bounds.adjust(sm.left, 0, -sm.right, 0);
  }
  if (!bounds.contains(c)) {
    if (_c._town_actions) _c._town_actions->hide();
    return;
  }
  build();
  _c._town_manage->setText(ui::tr_key("UI_MAP_ENTER_TOWN_BTN"));
  const bool march = _c.has_queued_route();
  _c._town_march->setVisible(march);
  if (march && _c._town_march->text().isEmpty()) _c._town_march->setText(_c.get_town_march_action());
  _c._town_actions->adjustSize();
  // Measured after the texts and the march button's visibility are set, since both change the
  // width.
  const QSizeF size = _c._town_actions->minimumSizeHint().expandedTo(_c._town_actions->sizeHint());
  const double w = size.width(), h = size.height();
  // Centred on the town, then pushed inside: with bounds from 5 to 395, a width of 200 and the
  // town at 50, -50 becomes 5. The inner max keeps the upper limit from dropping below the lower
  // one, which std::clamp does not allow.
  const double x = std::clamp(c.x() - w / 2.0, bounds.left(), std::max(bounds.left(), bounds.right() - w));
  const double y = std::clamp(c.y() - h / 2.0, bounds.top(), std::max(bounds.top(), bounds.bottom() - h));
  // Tried in this order: above, below, right, left. With t = 40, a centre at y = 300 and h = 56,
  // the first spans 192 to 248 and the second starts at 328.
  const QPointF candidates[] = {{x, c.y() - 1.3 * t - h}, {x, c.y() + 0.7 * t}, {c.x() + 0.8 * t, y},
                                {c.x() - 0.8 * t - w, y}};
  // Also clear of the HUD's cards floating over the map (the insets leave some of them out).
  const QRectF minimap = _c._minimap.area();
  std::vector<QRectF> cards;
  // Passive wrappers (they let the map take the pointer) are looked into, one level down.
  std::function<void(QWidget*, int)> collect = [&](QWidget* holder, int depth) {
    for (QObject* o : holder->children()) {
      auto* card = qobject_cast<QWidget*>(o);
      // Skipping the canvas also skips the panel, its child, which would otherwise block its own
      // placement.
      if (!card || card == &_c || card->isHidden()) continue;
      if (card->testAttribute(Qt::WA_TransparentForMouseEvents) || lets_pointer_through(card)) {
        if (depth < 2) collect(card, depth + 1);
        continue;
      }
      const QRectF g(_c.mapFromGlobal(card->mapToGlobal(QPoint(0, 0))), QSizeF(card->size()));
      // A widget covering half the canvas or more is no card; counted as one, it could rule out
      // all four spots.
      if (g.width() * g.height() < 0.5 * _c.width() * _c.height()) cards.push_back(g);
    }
  };
  if (QWidget* stage = _c.parentWidget()) collect(stage, 0);
  for (const QPointF& at : candidates) {
    const QRectF r(at, QSizeF(w, h));
    if (!bounds.contains(r)) continue;
    if (!minimap.isEmpty() && minimap.intersects(r)) continue;
    if (std::any_of(cards.begin(), cards.end(), [&](const QRectF& g) { return g.intersects(r); })) continue;
    _c._town_actions->setGeometry(r.toAlignedRect());
    _c._town_actions->show();
    _c._town_actions->raise();
    return;
  }
  _c._town_actions->hide();
}

}  // namespace qdr
