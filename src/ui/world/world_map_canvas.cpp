/*
 * Runs the map widget: it ties a simulation to a camera, a set of gesture fields and a stack of
 * cached pictures. A change goes through _redraw, which marks layers stale and asks for a paint;
 * paintEvent then renders the stale layers and draws the stack. Motion that needs no new event,
 * such as the hero's walk, a fling, key panning and the long press timer, advances in _on_frame.
 * The first framing of the view waits for a visible widget of at least 120 by 120, which is why
 * binding, showing and resizing all test for it.
 */
#include "ui/world/world_map_canvas.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QPlainTextEdit>
#include <QTextEdit>

#include <algorithm>
#include <cmath>

#include "data/data_loader.h"
#include "platform/audio/audio_mgr.h"
#include "platform/platform_info.h"
#include "sim/campaign/world_turn_sim.h"
#include "ui/kit/asset_store.h"
#include "ui/kit/frame_driver.h"
#include "ui/kit/sprite_cache.h"
#include "ui/kit/ui_text.h"
#include "ui/world/world_soundscape.h"

namespace qdr {

WorldMapCanvas::WorldMapCanvas(QWidget* parent) : QWidget(parent) {
  setObjectName("WorldMapCanvas");
  setMinimumSize(200, 160);
  setFocusPolicy(Qt::StrongFocus);
  // Tells Qt not to clear the widget before a paint, so the layers have to cover it completely;
  // the opaque ground view at the bottom does that.
  setAttribute(Qt::WA_OpaquePaintEvent, true);
  _mobile_zoom = PlatformInfo::current().is_mobile();
  _soundscape = std::make_unique<WorldSoundscape>();
  _clock.start();
  if (FrameDriver* fd = FrameDriver::instance()) {
    // Remembered so that bind_world does not connect a second time, which would run _on_frame
    // twice per frame.
    _frame_driver = fd;
    connect(fd, &FrameDriver::frame, this, &WorldMapCanvas::_on_frame);
  }
}

// Defined here, where WorldSoundscape is a complete type, as a unique_ptr needs that to delete it.
WorldMapCanvas::~WorldMapCanvas() = default;

void WorldMapCanvas::_silence_soundscape() {
  if (_soundscape) _soundscape->silence();
}

// The last known theme argument wins, and an unknown value leaves the current theme as it is.
QString WorldMapCanvas::theme_from_args(const QStringList& args, const QString& current) {
  QString theme = current;
  for (const QString& a : args) {
    if (a == "--theme=star_v3") theme = "star_v3";
    else if (a == "--theme=silicon_v4") theme = "silicon_v4";
  }
  return theme;
}

// Keeps plain pointers to both arguments and owns neither, so they must outlive the binding.
// Binding the same simulation again still resets gestures, preview and caches, but lets the sound
// play on.
void WorldMapCanvas::bind_world(const DataLoader& p_loader, WorldTurnSim& p_sim) {
  // The frame clock may have been made after the canvas.
  if (!_frame_driver) {
    if (FrameDriver* fd = FrameDriver::instance()) {
      _frame_driver = fd;
      connect(fd, &FrameDriver::frame, this, &WorldMapCanvas::_on_frame);
    }
  }
  overworld_theme = theme_from_args(QCoreApplication::arguments(), overworld_theme);
  if (world_sim != &p_sim) _silence_soundscape();
  loader = &p_loader;
  world_sim = &p_sim;
  _inspected_land_cell = Cell{-1, -1};
  clear_route_preview();
  _touches_down = 0;
  _mouse_dragging = false;
  _long_press_armed = false;
  _hero_tap_until = 0;
  _fling_velocity = QPointF();
  _input.reset();
  _needs_opening_frame = true;
  // Caches are emptied once world_sim points to the new world and before the terrain is set up, so
  // that setup starts without the old world's ground.
  layers.on_bind();
  bakes.invalidate(BakeCache::ON_BIND);
  _terrain.setup();
  FrameDriver::defer(this, [this] {
    // Tested again when the deferred call runs, since the view may have been framed, hidden or
    // left too small meanwhile; showEvent and resizeEvent cover the later cases.
    if (_needs_opening_frame && isVisible() && width() >= 120 && height() >= 120) _frame_opening();
  });
  _redraw(true);
}

// Drops the whole preview together, link and town details included, so no part of an old route
// outlives its goal. The town widgets may not exist yet, hence the null tests.
void WorldMapCanvas::clear_route_preview() {
  preview_path.clear();
  pending_goal.reset();
  _preview_via_link = false;
  _preview_link_entry = Cell{-1, -1};
  _preview_link_exit = Cell{-1, -1};
  _preview_link_kind.clear();
  _preview_post_path.clear();
  _travel_preview.reset();
  inspected_enemy_pid = -1;
  _touch_town_route = false;
  if (_town_actions) _town_actions->hide();
  if (_town_march) _town_march->setText(QString());
  _redraw();
}

void WorldMapCanvas::set_inspected_land_cell(Cell cell) {
  if (_inspected_land_cell == cell) return;
  _inspected_land_cell = cell;
  _redraw();
}

void WorldMapCanvas::set_input_enabled(bool on) {
  if (_input_on == on) return;
  _input_on = on;
  // With this set Qt hands mouse events to whatever lies beneath the map, as if the widget were
  // not there.
  setAttribute(Qt::WA_TransparentForMouseEvents, !on);
  if (!on) {
    // A gesture under way when the input went off ends without its tap or long press.
    _touches.clear();
    _touches_down = 0;
    _dragging = false;
    _mouse_dragging = false;
    _minimap_dragging = false;
    _long_press_armed = false;
    _hero_tap_until = 0;
  }
  _town.layout();
}

bool WorldMapCanvas::_has_players() const { return world_sim && !world_sim->players.empty(); }

// Guards drawing against an unbound, empty or oversized map; both sides must lie between 1 and
// MAX_DRAWN_SIDE.
bool WorldMapCanvas::_map_drawable() const {
  if (!world_sim) return false;
  const int w = world_sim->map_width;
  const int h = world_sim->map_height;
  return w > 0 && h > 0 && w <= MAX_DRAWN_SIDE && h <= MAX_DRAWN_SIDE && !world_sim->map_tiles.empty();
}

Cell WorldMapCanvas::_pixel_to_cell(QPointF p) const {
  return _camera.pixel_to_cell(p);
}

QRect WorldMapCanvas::_visible_cells(double eff) const {
  if (!world_sim || eff <= 0) return {};
  return _camera.visible_cells(eff, size(), _map_size());
}

QPointF WorldMapCanvas::_cell_center(Cell c) const {
  return _camera.cell_center(c);
}

// ---- notifications ----

void WorldMapCanvas::resizeEvent(QResizeEvent*) {
  // Caches are marked even with no world bound, so a later binding cannot pick up pictures of the
  // old size.
  layers.on_resize();
  bakes.invalidate(BakeCache::ON_SIZE);
  if (!world_sim) return;
  if (_needs_opening_frame && isVisible() && width() >= 120 && height() >= 120) _frame_opening();
  else _clamp_cam();
  _redraw(true);
}

void WorldMapCanvas::showEvent(QShowEvent*) {
  _input.install();
  if (world_sim && _needs_opening_frame) {
    FrameDriver::defer(this, [this] {
      if (_needs_opening_frame && isVisible() && width() >= 120 && height() >= 120) _frame_opening();
    });
  }
}

void WorldMapCanvas::hideEvent(QHideEvent*) {
  if (world_sim) _silence_soundscape();
  // Frees the view-sized pictures but keeps the baked ground, so showing the map again does not
  // need a new terrain bake.
  layers.on_hide();
  _terrain.drop_ground_squares();
}

void WorldMapCanvas::keyPressEvent(QKeyEvent* e) {
  // Auto-repeat is ignored here and on release, so a key counts as held from its real press to its
  // real release, even where the platform reports repeats as release and press pairs.
  if (!e->isAutoRepeat()) _held_keys.insert(e->key());
  switch (e->key()) {
    case Qt::Key_W: case Qt::Key_A: case Qt::Key_S: case Qt::Key_D:
    case Qt::Key_Up: case Qt::Key_Down: case Qt::Key_Left: case Qt::Key_Right:
      // Accepted so that the pan keys do not travel on to parent widgets; the movement itself
      // happens in _on_frame.
      e->accept();
      return;
    default:
      QWidget::keyPressEvent(e);
  }
}

void WorldMapCanvas::keyReleaseEvent(QKeyEvent* e) {
  if (!e->isAutoRepeat()) _held_keys.erase(e->key());
  QWidget::keyReleaseEvent(e);
}

void WorldMapCanvas::focusOutEvent(QFocusEvent* e) {
  // A key released while another control had the focus must not keep the map moving.
  _held_keys.clear();
  QWidget::focusOutEvent(e);
}

// ---- per-frame update ----

void WorldMapCanvas::_on_frame(double dt) {
  // The single tap on the hero that no second tap followed.
  if (_hero_tap_until > 0 && _clock.elapsed() >= _hero_tap_until && _touches_down == 0 && !_mouse_dragging) {
    // Cleared before the signal so it fires once. This stands ahead of the visibility exit, so a
    // tap pending on a hidden map expires silently.
    _hero_tap_until = 0;
    if (isVisible() && world_sim && _has_players() && world_sim->has_living_hero(0)) emit inspect_hero_requested();
  }
  // Nothing to run for a hidden or unbound map.
  if (!isVisible() || !world_sim || !_has_players()) {
    _silence_soundscape();
    return;
  }
  _routes.advance_hero_walk(dt);
  // The beds of ambient sound follow the view.
  if (AudioMgr* audio = AudioMgr::instance(); audio && PlatformInfo::current().has_display())
    _soundscape->advance(*this, dt, audio->sfx_gain());
  // Atmosphere.
  _atmosphere.advance(dt);
  // Route-effect clock: its layer alone repaints, 15 times a second.
  if (!_route_dots.empty() || _route_flash) {
    _route_fx_time += dt;
    // Whole fifteenths of a second: 0.10 s and 0.13 s both give tick 1 and 0.14 s gives 2, so a
    // faster frame rate does not cause extra repaints.
    const int tick = static_cast<int>(std::floor(_route_fx_time * 15.0));
    if (tick != _route_fx_tick) {
      _route_fx_tick = tick;
      layers.invalidate(WorldLayer::RouteFx);
      update();
    }
  }
  // Long press.
  if (_long_press_armed && !_long_press_fired) {
    _long_press_elapsed += dt;
    if (_long_press_elapsed >= LONG_PRESS_SEC) {
      // Marked as fired and disarmed before the inspect call, so one hold reports once; dropping
      // the pending hero tap keeps the same press from also opening the hero.
      _long_press_fired = true;
      _long_press_armed = false;
      _hero_tap_until = 0;
      _input.fire_long_press_inspect(_long_press_pos);
    }
  }
  // Fling.
  const double v2 = QPointF::dotProduct(_fling_velocity, _fling_velocity);
  if (!_mouse_dragging && _touches_down == 0 && v2 > 16.0) {
    _camera.move_by(_fling_velocity * dt);
    // The loss is capped at the whole speed: a frame of 0.02 s keeps 81 percent, while one of 0.2
    // s would give a factor of -0.9 and throw the map backwards. Below a speed of 12 (144 squared)
    // the fling ends.
    _fling_velocity *= 1.0 - std::min(1.0, dt * 9.5);
    if (QPointF::dotProduct(_fling_velocity, _fling_velocity) < 144.0) _fling_velocity = QPointF();
    _clamp_cam();
    _redraw(true);
  }
  // Own-town actions.
  _town.layout();
  // Alt shows the highlights while held.
  const bool alt = QApplication::queryKeyboardModifiers().testFlag(Qt::AltModifier);
  if (alt != _alt_held) {
    _alt_held = alt;
    _redraw();
  }
  // Keyboard panning: W and up bring the map's upper part into view.
  if (!_input.key_pan_blocked()) {
    const QPointF v = _input.key_pan_vector();
    const double len = std::hypot(v.x(), v.y());
    if (len > 0.0) {
      // Dividing by the length keeps the speed at 520 per second in every direction; a diagonal
      // gets about 368 on each axis. The test above also prevents a division by zero when no key
      // is held.
      _camera.move_by(v / len * 520.0 * dt);
      _clamp_cam();
      _redraw(true);
    }
  }
}

// ---- textures ----

QImage WorldMapCanvas::_load_tex(const QString& path) {
  // A suffix on the path asks for an altered copy, and each one is peeled off by a recursive call:
  // "a.png#mirror#rot150" loads the picture, mirrors it, then turns it by 15 degrees. Each stage
  // is stored under its own path. The turn has to come last, because everything after "#rot" is
  // read as its angle.
  return bakes.get(world_bakes::TextureKey{path}, [&]() -> QImage {
    QImage img;
    const int rot_at = path.lastIndexOf("#rot");
    if (rot_at > 0) {
      // A copy turned about its centre in the same square, made once: "#rot" and tenths of a degree.
      const QImage src = _load_tex(path.left(rot_at));
      if (!src.isNull()) {
        img = QImage(src.size(), QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        QPainter p(&img);
        p.setRenderHint(QPainter::SmoothPixmapTransform, true);
        // Moving the origin to the centre and drawing from minus half the size makes the picture
        // turn in place; corners that swing outside the square are cut off.
        p.translate(src.width() / 2.0, src.height() / 2.0);
        p.rotate(path.mid(rot_at + 4).toInt() / 10.0);
        p.drawImage(QPointF(-src.width() / 2.0, -src.height() / 2.0), src);
      }
    } else if (path.endsWith("#grey")) {
      img = _load_tex(path.chopped(5));
      if (!img.isNull()) {
        // Worked on without premultiplied alpha, otherwise half-transparent pixels would read as
        // darker than their colour. Writing to this copy leaves the cached original untouched.
        QImage g = img.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < g.height(); ++y) {
          QRgb* row = reinterpret_cast<QRgb*>(g.scanLine(y));
          for (int x = 0; x < g.width(); ++x) {
            const int v = qGray(row[x]);
            row[x] = qRgba(v, v, v, qAlpha(row[x]));
          }
        }
        img = g.convertToFormat(QImage::Format_ARGB32_Premultiplied);
      }
    } else if (path.endsWith("#mirror")) {
      // A mirrored copy, made once beside its picture.
      img = _load_tex(path.chopped(7));
      if (!img.isNull()) img = img.mirrored(true, false);
    } else if (!path.isEmpty()) {
      img = AssetStore::instance().image(path).image;
    }
    return img;
  });
}

QImage WorldMapCanvas::_load_circular_portrait(const QString& path) {
  return bakes.get(world_bakes::PortraitDiscKey{path}, [&]() -> QImage {
    const QImage src = _load_tex(path);
    if (src.isNull()) return src;
    QImage img = SpriteCache::resize_hq(src, QSize(96, 96), Qt::IgnoreAspectRatio)
                     .convertToFormat(QImage::Format_RGBA8888);
    // The loops below write 96 rows of 96 pixels, so a picture of another size is returned uncut
    // instead.
    if (img.size() != QSize(96, 96)) return src;
    for (int y = 0; y < 96; ++y) {
      uchar* row = img.scanLine(y);
      for (int x = 0; x < 96; ++x) {
        const double d = std::hypot(x + 0.5 - 48.0, y + 0.5 - 48.0);
        // RGBA8888 keeps its bytes in the same order on every platform, with alpha fourth.
        uchar& a = row[x * 4 + 3];
        // Full inside radius 45.5, clear from 47.5 outward, and a straight ramp between to smooth
        // the rim: at distance 46.5 an alpha of 255 becomes 128.
        if (d >= 47.5) a = 0;
        else if (d > 45.5) a = static_cast<uchar>(std::lround(a * (47.5 - d) * 0.5));
      }
    }
    return img.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  });
}

QPixmap WorldMapCanvas::_sprite(const QString& path, QSize size, const QColor* tint) {
  if (size.width() < 1 || size.height() < 1) return {};
  // A spent site reads grey, not just darker.
  const bool spent = tint && *tint == QColor(SPENT_GREY);
  // The suffix also enters the sprite cache key below, so grey and coloured copies of one picture
  // stay apart.
  const QString source = spent ? path + "#grey" : path;
  const QImage img = _load_tex(source);
  if (img.isNull()) return {};
  // Sizes come in steps of 2 px, so a slow zoom does not scale a new copy every frame.
  const QSize q((size.width() + 1) / 2 * 2, (size.height() + 1) / 2 * 2);
  if (tint) return SpriteCache::instance().tinted_image("wm:" + source, img, *tint, q);
  return SpriteCache::instance().scaled_image("wm:" + source, img, q, Qt::IgnoreAspectRatio);
}

// Ids come from data, so only capitals, digits and underscores may become part of a path. "FORT_1"
// passes and is lowered to "fort_1" unless keep_case is set; "../X" and "fort" give an empty path.
QString WorldMapCanvas::_data_id_path(const QString& pattern, const std::string& id, bool keep_case) {
  const QString q = QString::fromStdString(id);
  if (q.isEmpty()) return {};
  for (QChar ch : q) {
    if (!((ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '_')) return {};
  }
  return AssetStore::id_path(pattern, keep_case ? q : q.toLower());
}

QString WorldMapCanvas::_portrait_asset_path(const std::string& portrait) {
  const QString p = QString::fromStdString(portrait);
  if (p.isEmpty() || !AssetStore::is_safe_relative_path(p)) return {};
  return p;
}

// ---- layers ----

void WorldMapCanvas::_redraw(bool camera_moved) {
  // The camera case marks the content layer as well as the ground view. Repeated calls before the
  // next paint cost little, because Qt merges the updates.
  if (camera_moved) layers.on_camera();
  else layers.invalidate(WorldLayer::Content);
  update();
}

void WorldMapCanvas::_render_layers() {
  const QSize sz = size();
  if (sz.isEmpty()) return;
  // Bakes sized for the last zoom go when the zoom changes (panning keeps them).
  if (_camera.zoom() != _bakes_zoom) {
    // Done before any layer is drawn, so this paint already uses bakes made for the new zoom.
    bakes.invalidate(BakeCache::ON_ZOOM);
    _bakes_zoom = _camera.zoom();
  }
  // Newly revealed cells reach the ground and its roads in this same paint.
  if (_terrain.shown() && world_sim) _terrain.update_fog();
  if (!layers.valid(WorldLayer::TerrainView) || layers.storage(WorldLayer::TerrainView).size() != sz) {
    QImage& img = layers.storage(WorldLayer::TerrainView);
    // The stale picture's memory is painted over when the size still fits; a new one is allocated
    // only after a resize or a hide.
    if (img.size() != sz) img = QImage(sz, QImage::Format_RGB32);
    _terrain.paint_ground_view(img);
    // img refers to the slot's own picture; put takes it by value and moves it back, so no pixels
    // are copied, and marks the slot valid.
    layers.put(WorldLayer::TerrainView, std::move(img));
    ++_renders.terrain_view;
  }
  if (!layers.valid(WorldLayer::Content) || layers.storage(WorldLayer::Content).size() != sz) {
    QImage& img = layers.storage(WorldLayer::Content);
    if (img.size() != sz) img = QImage(sz, QImage::Format_ARGB32_Premultiplied);
    // A reused picture still holds the last pass, which would show through wherever nothing new is
    // drawn.
    img.fill(Qt::transparent);
    {
      // The inner block ends the painter before the picture is moved; an image must not be moved
      // while a painter is active on it.
      QPainter p(&img);
      _draw_frame(p);
    }
    layers.put(WorldLayer::Content, std::move(img));
    ++_renders.content;
  }
  if (_atmosphere.shown() && (!layers.valid(WorldLayer::Ambient) || layers.storage(WorldLayer::Ambient).size() != sz)) {
    QImage& img = layers.storage(WorldLayer::Ambient);
    if (img.size() != sz) img = QImage(sz, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    {
      QPainter p(&img);
      _atmosphere.draw(p);
    }
    layers.put(WorldLayer::Ambient, std::move(img));
    ++_renders.ambient;
  }
  if (!layers.valid(WorldLayer::RouteFx) || layers.storage(WorldLayer::RouteFx).size() != sz) {
    QImage& img = layers.storage(WorldLayer::RouteFx);
    if (img.size() != sz) img = QImage(sz, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    // With no effects the layer is still cleared and stored as valid, so later paints do not
    // repeat the work.
    if (!_route_dots.empty() || _route_flash) {
      QPainter p(&img);
      _overlays.paint_route_fx(p);
    }
    layers.put(WorldLayer::RouteFx, std::move(img));
    ++_renders.route_fx;
  }
}

void WorldMapCanvas::_composite(QPainter& p) {
  // Listed from bottom to top: weather lies over the ground but under the content, and route
  // effects come last. A layer that is still stale returns null and is skipped.
  for (WorldLayer l : {WorldLayer::TerrainView, WorldLayer::Ambient, WorldLayer::Content, WorldLayer::RouteFx}) {
    if (l == WorldLayer::Ambient && !_atmosphere.shown()) continue;
    if (l == WorldLayer::RouteFx && _route_dots.empty() && !_route_flash) continue;
    if (const QImage* img = layers.get(l)) p.drawImage(0, 0, *img);
  }
}

void WorldMapCanvas::paintEvent(QPaintEvent*) {
  // Layers are finished in their own images before a painter opens on the widget, which then only
  // has to copy pictures.
  _render_layers();
  QPainter p(this);
  _composite(p);
}

}  // namespace qdr
