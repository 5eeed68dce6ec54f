#pragma once
// What the battle view keeps in its BakeCache, one key type per kind of bake, and what drops it:
//
//   kind                       DEPS                    why
//   unit / siege / vfx art     KEEP                    source files, read once, held by pointer
//   joint and apex meshes      -                       depend on the unit and step alone
//   floor at the view's size   ON_BIND ON_SIZE         other floor art or a new size makes it garbage
//   glows, rings, plates,      ON_SIZE                 sized from the hex radius, which follows
//   popups, labels, tokens                             the view's size
//   status badges              -                       a fixed size
//   poses, zoomed copies,      ON_SIZE ON_ZOOM         baked at one zoom step
//   board bakes, defeat art,
//   move ghosts, cell states,
//   range outline pieces
//
// The view calls invalidate(ON_BIND) when set_battlefield_art binds other floor art (bind_sim
// keeps the bakes: the next battle shows the same rings, plates and walls), invalidate(ON_SIZE)
// on a resize and invalidate(ON_ZOOM) when the camera comes to rest at a new zoom. Keys name
// their content completely; reals are quantised as the view draws them. Cue bakes of a finished
// battle simply age out under the budget.

#include <QRgb>
#include <QString>

#include <cstdint>
#include <string>
#include <tuple>

#include "ui/kit/bake_cache.h"

namespace qdr::battle_bakes {

constexpr uint8_t SIZED = BakeCache::ON_SIZE;
constexpr uint8_t ZOOMED = BakeCache::ON_SIZE | BakeCache::ON_ZOOM;

struct UnitTexture {
  static constexpr uint8_t DEPS = BakeCache::KEEP;
  std::string unit_id;
  auto fields() const { return std::tie(unit_id); }
};
// Siege art: "NATIVE:<art>", "<faction>:<art>" recoloured, "frontier/<file>", "siege_drone".
struct SiegeArt {
  static constexpr uint8_t DEPS = BakeCache::KEEP;
  QString name;
  auto fields() const { return std::tie(name); }
};
struct ApexTexture {
  static constexpr uint8_t DEPS = BakeCache::KEEP;
  std::string folder, faction;
  auto fields() const { return std::tie(folder, faction); }
};
struct FrontierVfx {
  static constexpr uint8_t DEPS = BakeCache::KEEP;
  std::string part;
  auto fields() const { return std::tie(part); }
};
struct JointMeshKey {
  static constexpr uint8_t DEPS = 0;
  std::string rig;
  int step;
  auto fields() const { return std::tie(rig, step); }
};
struct ApexMeshKey {
  static constexpr uint8_t DEPS = 0;
  std::string unit_id;
  int step;
  auto fields() const { return std::tie(unit_id, step); }
};
struct Floor {
  static constexpr uint8_t DEPS = BakeCache::ON_BIND | BakeCache::ON_SIZE;
  QString path;
  int w, h;
  auto fields() const { return std::tie(path, w, h); }
};
struct Light {
  static constexpr uint8_t DEPS = SIZED;
  QRgb tint;
  int w, h;
  int row0, row1;  // the rows kept of the w x h light
  auto fields() const { return std::tie(tint, w, h, row0, row1); }
};
struct Ring {
  static constexpr uint8_t DEPS = SIZED;
  QRgb color;
  int rx4, ry4;
  bool focused;
  auto fields() const { return std::tie(color, rx4, ry4, focused); }
};
struct Token {  // the stand-in for a unit without art
  static constexpr uint8_t DEPS = SIZED;
  QRgb main, border;
  int rad4, yscale_q;
  auto fields() const { return std::tie(main, border, rad4, yscale_q); }
};
struct Popup {
  static constexpr uint8_t DEPS = SIZED;
  QString text;
  int px;
  QRgb color;
  bool crit;
  auto fields() const { return std::tie(text, px, color, crit); }
};
struct Label {
  static constexpr uint8_t DEPS = SIZED;
  QString text;
  int px;
  auto fields() const { return std::tie(text, px); }
};
struct Plate {
  static constexpr uint8_t DEPS = SIZED;
  QString text;
  int px;
  bool ally;
  int health_q;
  bool shield, upgraded;
  auto fields() const { return std::tie(text, px, ally, health_q, shield, upgraded); }
};
struct Badge {
  static constexpr uint8_t DEPS = 0;
  int kind;
  auto fields() const { return std::tie(kind); }
};
struct ScaledArt {  // unit art pre-scaled for a pose bake
  static constexpr uint8_t DEPS = ZOOMED;
  std::string unit_id;
  int size;
  auto fields() const { return std::tie(unit_id, size); }
};
struct Pose {
  static constexpr uint8_t DEPS = ZOOMED;
  std::string unit_id;
  int size, facing, tilt_q, rise_q, flash_q, swing_q, sx_q, apex_step;
  auto fields() const { return std::tie(unit_id, size, facing, tilt_q, rise_q, flash_q, swing_q, sx_q, apex_step); }
};
// A small picture scaled once per zoom step (by the source picture's identity).
struct Zoomed {
  static constexpr uint8_t DEPS = ZOOMED;
  qint64 source;
  int zoom_q;
  auto fields() const { return std::tie(source, zoom_q); }
};
// A picture over one cell's box, drawn at the static layer's scale with the cell's place on it
// baked in: its state (kind 0: fill, border, width and marks) or one pass of its stretch of the
// range outline (kinds 1 and 2: colour and side mask).
struct CellPic {
  static constexpr uint8_t DEPS = ZOOMED;
  int kind, cell;
  QRgb c1, c2;
  int a, zoom_q, radius_q, yscale_q, origin_x, origin_y;
  bool mirror;
  auto fields() const { return std::tie(kind, cell, c1, c2, a, zoom_q, radius_q, yscale_q, origin_x, origin_y, mirror); }
};
// A shape drawn once at the current zoom and blitted after (siege walls, barriers, cue glows).
struct Board {
  static constexpr uint8_t DEPS = ZOOMED;
  QString what;
  int zoom_q, w, h, radius_q, yscale_q;
  bool mirror;
  auto fields() const { return std::tie(what, zoom_q, w, h, radius_q, yscale_q, mirror); }
};
struct Ghost {  // where a move will end
  static constexpr uint8_t DEPS = ZOOMED;
  std::string unit_id;
  int size, facing;
  auto fields() const { return std::tie(unit_id, size, facing); }
};
struct DefeatArt {
  static constexpr uint8_t DEPS = ZOOMED;
  std::string unit_id;
  int size;
  QRgb tint;  // 0: the plain art
  bool tinted;
  auto fields() const { return std::tie(unit_id, size, tint, tinted); }
};

}  // namespace qdr::battle_bakes
