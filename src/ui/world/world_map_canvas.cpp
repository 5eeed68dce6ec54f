#include "ui/world/world_map_canvas.h"

#include <algorithm>

#include <QPainter>

#include "sim/campaign/world_turn_sim.h"
#include "sim/world/world_map_gen.h"

namespace qdr {

namespace {

QColor faction_colour(const std::string& faction) {
  if (faction == "FRONTIER_SCALE") return QColor("#38BDF8");
  if (faction == "OPEN_DIFFUSION") return QColor("#F59E0B");
  if (faction == "SOVEREIGN_INFRA") return QColor("#A3A3A3");
  if (faction == "EMBODIED_WORLD") return QColor("#F97316");
  if (faction == "SAFETY_GOVERNANCE") return QColor("#22C55E");
  return QColor("#CBD5E1");
}

}  // namespace

WorldMapCanvas::WorldMapCanvas(QWidget* parent) : QWidget(parent) {
  setObjectName("WorldMapCanvas");
  setMinimumSize(200, 160);
}

void WorldMapCanvas::bind_world(const DataLoader& loader, const WorldTurnSim& world_sim) {
  _loader = &loader;
  _world = &world_sim;
  _walking = false;
  _rebake();
  update();
}

void WorldMapCanvas::center_on_hero() { update(); }

QRect WorldMapCanvas::_cell_rect(int col, int row) const {
  if (!_world || _world->map_width <= 0 || _world->map_height <= 0) return {};
  const double cw = static_cast<double>(width()) / _world->map_width;
  const double ch = static_cast<double>(height()) / _world->map_height;
  const double side = std::min(cw, ch);
  const double ox = (width() - side * _world->map_width) / 2.0;
  const double oy = (height() - side * _world->map_height) / 2.0;
  return QRect(static_cast<int>(ox + col * side), static_cast<int>(oy + row * side), static_cast<int>(side + 1),
               static_cast<int>(side + 1));
}

QList<QRect> WorldMapCanvas::tutorial_targets(int step) const {
  QList<QRect> out;
  if (!_world || step != 0) return out;
  Cell hero = _world->get_hero_cell(0);
  QRect r = _cell_rect(hero.c, hero.r);
  if (!r.isEmpty() && rect().contains(r)) out.push_back(QRect(mapToGlobal(r.topLeft()), r.size()));
  return out;
}

void WorldMapCanvas::resizeEvent(QResizeEvent*) { _rebake(); }

void WorldMapCanvas::_rebake() {
  if (width() <= 0 || height() <= 0) return;
  _baked = QImage(size(), QImage::Format_ARGB32_Premultiplied);
  _baked.fill(QColor("#050A14"));
  if (!_world) return;
  QPainter p(&_baked);
  const int w = _world->map_width;
  const int h = _world->map_height;
  for (int r = 0; r < h; ++r) {
    for (int c = 0; c < w; ++c) {
      size_t i = static_cast<size_t>(r) * static_cast<size_t>(w) + static_cast<size_t>(c);
      int tile = i < _world->map_tiles.size() ? _world->map_tiles[i] : 0;
      int biome = i < _world->map_biomes.size() ? _world->map_biomes[i] : 0;
      QColor col("#1C3B2E");
      if (biome & WorldMapGen::OCEAN_BIOME_FLAG) col = QColor("#0B2545");
      else if (biome & WorldMapGen::WATER_BIOME_FLAG) col = QColor("#134074");
      else if (tile == WorldMapGen::TILE_OBSTACLE) col = QColor("#3F3A34");
      else if (tile == WorldMapGen::TILE_ROAD) col = QColor("#8D7B5A");
      else if ((biome & WorldMapGen::ZONE_MASK) == WorldMapGen::CORE_ZONE) col = QColor("#2E2A4F");
      // A little per-cell variation keeps the ground from reading as flat fills.
      int jitter = static_cast<int>(((static_cast<unsigned>(c) * 73856093u) ^ (static_cast<unsigned>(r) * 19349663u)) % 13u) - 6;
      col = col.lighter(100 + jitter);
      bool revealed = _world->is_revealed(Cell{c, r});
      if (!revealed) col = col.darker(320);
      p.fillRect(_cell_rect(c, r), col);
    }
  }
  p.setRenderHint(QPainter::Antialiasing, true);
  for (const auto& e : _world->map_objects) {
    if (!e.obj.pos) continue;
    if (!_world->is_revealed(*e.obj.pos)) continue;
    QRect r = _cell_rect(e.obj.pos->c, e.obj.pos->r);
    QColor dot = e.obj.type == "TOWN" || e.obj.type == "CASTLE" ? QColor("#FACC15") : QColor("#94A3B8");
    if (e.obj.has_guard()) dot = QColor("#EF4444");
    p.setPen(Qt::NoPen);
    p.setBrush(dot);
    p.drawEllipse(r.adjusted(r.width() / 4, r.height() / 4, -r.width() / 4, -r.height() / 4));
  }
  for (int64_t pid = 0; pid < static_cast<int64_t>(_world->players.size()); ++pid) {
    if (!_world->has_living_hero(pid)) continue;
    Cell cell = _world->get_hero_cell(pid);
    if (pid != 0 && !_world->is_revealed(cell)) continue;
    QRect r = _cell_rect(cell.c, cell.r).adjusted(-2, -2, 2, 2);
    p.setPen(QPen(QColor("#F8FAFC"), 1.5));
    p.setBrush(faction_colour(_world->player_view(pid).faction_id()));
    p.drawEllipse(r);
  }
}

void WorldMapCanvas::paintEvent(QPaintEvent*) {
  QPainter p(this);
  if (_baked.size() != size()) _rebake();
  p.drawImage(0, 0, _baked);
}

}  // namespace qdr
