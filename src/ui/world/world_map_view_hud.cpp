// The campaign screen's HUD: building it once, the command relays, density and the layout pass.
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

#include "platform/platform_info.h"
#include "platform/thermal_guard.h"
#include "ui/kit/cyber_theme.h"
#include "ui/kit/ui_text.h"
#include "ui/world/world_hud_island.h"
#include "ui/world/world_map_canvas.h"
#include "ui/world/world_map_view.h"

namespace qdr {

using ui::tr_fmt;
using ui::tr_key;

// Builds the campaign screen once, then keeps its HUD in step with the window. _build puts the
// canvas and the HUD on one stage widget, connects the buttons to the canvas port, to signals or
// to handlers here, and ends with a density pass. Show and resize events go through
// _on_window_size_changed, which picks the density and schedules a layout; _fit_map_hud, handed to
// the HUD as on_fit, places the panels and tells the canvas which insets they take. The return on
// _built keeps a second call from adding another layout and a second set of connections.
void WorldMapView::_build() {
  if (_built) return;
  _built = true;
  _mobile = PlatformInfo::current().is_mobile();
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  auto* col = new QVBoxLayout(this);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(0);
  _map_stage = new QWidget(this);
  _map_stage->setObjectName("MapStage");
  _map_stage->setMinimumSize(300, 180);
  // The stage's own resizes do not arrive in this widget's resizeEvent, so they are caught in
  // eventFilter.
  _map_stage->installEventFilter(this);
  col->addWidget(_map_stage, 1);
  // The canvas is in no layout. eventFilter and _fit_map_hud set its geometry to the whole stage,
  // and the HUD's panels float above it.
  map_canvas = new WorldMapCanvas(_map_stage);
  map_canvas->setMinimumSize(300, 180);
  _canvas = WorldCanvasPort(map_canvas);
  _minimap_on = _canvas.mobile_minimap_open();

  hud = new WorldHud(_map_stage);
  hud->on_fit = [this] { _fit_map_hud(); };
  res_bar = hud->res_bar;
  status_label = hud->status_label;
  travel_button = hud->travel_button;

  // With cue false no click sound is played here; the revive handler, for one, plays its own
  // success or error sound.
  auto click = [this](QPushButton* b, std::function<void()> fn, bool cue) {
    connect(b, &QPushButton::clicked, this, [this, fn = std::move(fn), cue] {
      if (cue) CyberTheme::play_sfx(this, "ui_click");
      fn();
    });
  };
  hud->diff_label = hud->add_hud_metric(hud->tactical_row, QColor("#38BDF8"), &hud->diff_panel,
                                        [this] { _toggle_info_popup(); });
  hud->day_label = hud->add_hud_metric(hud->tactical_row, QColor("#FCD34D"), &hud->day_panel,
                                       [this] { _toggle_info_popup(); });
  hud->heat_label = hud->add_hud_metric(hud->tactical_row, QColor("#DBB9D3"), &hud->heat_panel,
                                        [this] { _toggle_info_popup(); });
  // The marks are plain children of the day pill, placed by hand in _fit_map_hud whenever the
  // pill's size may have changed.
  for (int i = 0; i < 7; ++i) {
    hud->week_segments[i] = WorldHud::mark(hud->day_panel, QColor("#475569"), 1);
  }
  hud->heat_fill = WorldHud::mark(hud->heat_panel, QColor("#DBB9D3"), 1);
  hud->day_panel->installEventFilter(this);
  hud->heat_panel->installEventFilter(this);

  auto square = [this](const char* name, const QString& glyph) {
    auto* b = new QPushButton(glyph, hud->tactical_panel);
    b->setObjectName(name);
    b->setFlat(true);
    // Without focus a press on the button does not take the keyboard away from the widget that has
    // it.
    b->setFocusPolicy(Qt::NoFocus);
    CyberTheme::style_button(b, QColor(15, 30, 55, 200), QColor(56, 189, 248, 110), 7, 0, 0);
    b->setFont(CyberTheme::ui_font(20, true));
    hud->tactical_row->addWidget(b);
    return b;
  };
  hud->minimap_button = square("BtnMinimap", _minimap_on ? QString::fromUtf8("▴") : QString::fromUtf8("⊞"));
  hud->minimap_button->setCheckable(true);
  hud->minimap_button->setChecked(_minimap_on);
  hud->zoom_divider = WorldHud::mark(hud->tactical_panel, QColor(148, 163, 184, 110), 0);
  hud->zoom_divider->setFixedWidth(1);
  hud->tactical_row->addWidget(hud->zoom_divider, 0, Qt::AlignVCenter);
  hud->zoom_in = square("BtnZoomIn", "+");
  hud->zoom_out = square("BtnZoomOut", "-");

  click(hud->minimap_button, [this] {
    _minimap_on = _canvas.toggle_mobile_minimap();
    // The click has already flipped the checkable button. It is set again from the canvas's
    // answer, with signals blocked so that the correction emits no toggled signal.
    QSignalBlocker block(hud->minimap_button);
    hud->minimap_button->setChecked(_minimap_on);
    hud->minimap_button->setText(_minimap_on ? QString::fromUtf8("▴") : QString::fromUtf8("⊞"));
  }, true);
  click(hud->zoom_in, [this] { _canvas.set_zoom_delta(0.2); }, true);
  click(hud->zoom_out, [this] { _canvas.set_zoom_delta(-0.2); }, true);
  click(hud->hero_button, [this] { _on_hero_pressed(); }, true);
  click(hud->skills_button, [this] { emit open_skills_requested(); }, true);
  click(hud->law_toggle, [this] { emit open_laws_requested(); }, true);
  click(hud->town_button, [this] { _on_town_button_pressed(); }, false);
  click(hud->revive_button, [this] { _on_revive_pressed(); }, false);
  click(hud->airdrop_button, [this] { _on_airdrop_pressed(); }, false);
  click(hud->end_day_button, [this] { request_end_day(this, nullptr); }, false);
  // Going back to the default hint also sets _status_is_hint, which lets the feedback card close
  // when nothing else holds it open.
  click(hud->close_card, [this] {
    _canvas.clear_route_preview();
    _set_status(_default_world_hint());
  }, false);
  hud->close_card->setToolTip(tr_key("UI_CANCEL"));
  // Mid-advance nothing walks: the rivals are moving.
  click(hud->move_confirm, [this] {
    if (!_advancing_day) _canvas.confirm_route_preview();
  }, false);
  click(hud->travel_button, [this] {
    if (!_advancing_day) _canvas.select_travel_destination();
  }, false);
  connect(map_canvas, &WorldMapCanvas::map_updated, this, &WorldMapView::refresh_ui);
  connect(map_canvas, &WorldMapCanvas::inspect_hero_requested, this, &WorldMapView::open_hero_requested);
  connect(map_canvas, &WorldMapCanvas::open_town_requested, this, &WorldMapView::open_town_requested);
  connect(map_canvas, &WorldMapCanvas::map_encounter_requested, this, &WorldMapView::map_object_encounter_requested);
  connect(map_canvas, &WorldMapCanvas::enemy_hero_encounter_requested, this,
          &WorldMapView::enemy_hero_encounter_requested);
  connect(map_canvas, &WorldMapCanvas::chest_requested, this, &WorldMapView::_show_chest_dialog);
  connect(map_canvas, &WorldMapCanvas::tile_previewed, this, &WorldMapView::_set_status);
  _connect_commands();
  _refresh_density();
}

// The first press brings a living hero to the centre of the map. With the hero already there, or
// fallen, the press opens the hero screen.
void WorldMapView::_on_hero_pressed() {
  if (world_sim.has_living_hero(0) && !_canvas.is_hero_centered()) {
    _canvas.center_on_hero();
    return;
  }
  emit open_hero_requested();
}

void WorldMapView::_on_revive_pressed() {
  if (world_sim.revive_hero(0)) {
    CyberTheme::play_sfx(this, "skill_support");
    _canvas.clear_route_preview();
    _canvas.center_on_hero();
    _set_status(tr_key("UI_REVIVE_OK"));
  } else {
    CyberTheme::play_sfx(this, "ui_error");
    _set_status(_revive_block_text());
  }
  refresh_ui();
  _canvas.redraw();
}

void WorldMapView::_toggle_info_popup() { _toggle_popup(true); }

void WorldMapView::_toggle_popup(bool info) {
  // At most one of the two popups is open.
  CyberTheme::play_sfx(this, "ui_click");
  // The two references stand for the member flags, so one path serves both popups. With the rare
  // popup open, a press for info sets info_expanded, clears rare_expanded, hides the rare popup
  // and shows the other. A second press for info just closes it.
  bool& mine = info ? info_expanded : rare_expanded;
  bool& other = info ? rare_expanded : info_expanded;
  mine = !mine;
  if (mine) {
    other = false;
    (info ? hud->rare_popup : hud->info_popup)->hide();
  }
  (info ? hud->info_popup : hud->rare_popup)->setVisible(mine);
  _schedule_hud();
}

QString WorldMapView::_default_world_hint() const {
  // The null test lets this be called before the HUD is built.
  const bool narrow = hud && hud->density().narrow;
  return tr_key(_mobile || narrow ? "UI_WORLD_HINT_TOUCH" : "UI_WORLD_HINT");
}

void WorldMapView::_on_window_size_changed() {
  if (!hud) return;
  const QWidget* top = window();
  // The density follows the width of the whole window, not of this widget, and falls back to the
  // widget when there is no window.
  const WorldHud::Density d = WorldHud::density_for(top ? top->width() : width(), _mobile);
  // Texts and sizes depend on the density, so a full refresh is needed when it changes. Within one
  // density the panels still have to move, so the layout is scheduled in both cases.
  if (!(d == hud->density())) {
    hud->apply_density(d, _mobile);
    _update_feedback_visibility();
    refresh_ui();
  }
  _schedule_hud();
}

void WorldMapView::_refresh_density() {
  if (!hud || !_map_stage) return;
  hud->apply_density(hud->density(), _mobile);
  _update_feedback_visibility();
}

void WorldMapView::_update_feedback_visibility() {
  if (!hud) return;
  // isVisibleTo asks whether a button would show if the panel did. Plain isVisible would be false
  // while the card is hidden, and a confirm button could then not bring the card back.
  const bool confirm = hud->move_confirm->isVisibleTo(hud->feedback_panel) ||
                       hud->enter_town_confirm->isVisibleTo(hud->feedback_panel);
  const bool message = !_status_is_hint && !status_label->text().trimmed().isEmpty();
  const bool ongoing = world_sim.campaign_result == "ONGOING";
  // A hint alone leaves the card hidden; an advance, a confirm button, a message, the collapse or
  // a finished campaign keeps it up.
  hud->feedback_wrap->setVisible(_advancing_day || confirm || message || world_sim.collapse_active || !ongoing);
  hud->close_card->setVisible(!_advancing_day && ongoing && (confirm || !_status_is_hint));
  _schedule_hud();
}

void WorldMapView::_schedule_hud() {
  if (hud) hud->schedule();
}

void WorldMapView::_fit_map_hud() {
  // Nothing can be placed while the view is hidden or has no width. showEvent schedules another
  // pass, so a layout skipped here is made up for.
  if (!hud || !isVisible() || _map_stage->width() <= 0 || world_sim.players.empty()) return;
  const SafeMargins sm = _mobile ? ThermalGuard::get_safe_margins() : SafeMargins{};
  map_canvas->setGeometry(_map_stage->rect());
  const WorldHud::Placement p = hud->fit(QMargins(sm.left, sm.top, sm.right, sm.bottom));
  // The week marks and the heat bar follow their pills' sizes.
  const QSize ds = hud->day_panel->size();
  // Seven equal shares with a pixel free on both sides. In a pill 140 wide and 30 high, mark 2
  // starts at x 41, is 18 wide and sits at y 27.
  for (int i = 0; i < 7; ++i)
    hud->week_segments[i]->setGeometry(ds.width() * i / 7 + 1, ds.height() - 3, ds.width() / 7 - 2, 2);
  const QSize hs = hud->heat_panel->size();
  // The fraction is left by refresh_ui: 0.25 in a pill 200 wide gives a bar of 50.
  hud->heat_fill->setGeometry(0, hs.height() - 2, static_cast<int>(hs.width() * _heat_fraction), 2);
  // The insets come out of the fit above, so the canvas is told after it.
  _canvas.set_hud_bounds(p.inset_top, p.inset_right, p.inset_bottom, p.inset_left);
}

void WorldMapView::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  _session.set_interactive_defense(true);
  _install_keys();
  // The window may have been resized while this view was hidden, so the density is worked out
  // again.
  _on_window_size_changed();
}

void WorldMapView::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  _on_window_size_changed();
}

bool WorldMapView::eventFilter(QObject* watched, QEvent* e) {
  if (watched == _map_stage && e->type() == QEvent::Resize) {
    map_canvas->setGeometry(_map_stage->rect());
    _schedule_hud();
  } else if (hud && watched == hud->heat_panel && e->type() == QEvent::Resize) {
    _schedule_hud();
  }
  // The base class's answer is returned, so watching a widget does not keep its events from it.
  return QWidget::eventFilter(watched, e);
}

}  // namespace qdr
