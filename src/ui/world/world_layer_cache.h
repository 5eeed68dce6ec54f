#pragma once
// The map canvas's layers behind one small typed interface: a slot per layer, and the one list of
// what a binding, a resize and a camera move invalidate. The terrain is baked per binding and
// survives pans and zooms (its fog is repainted in place); the view-sized layers are repainted
// into their own pictures. The small bakes (discs, shadows) live in the kit's BakeCache.

#include <QImage>

#include <array>
#include <cstdint>

namespace qdr {

enum class WorldLayer : int {
  Terrain = 0,  // the whole map's ground, baked per binding
  TerrainView,  // the visible part of the ground at the current camera
  Ambient,      // weather and lights, 15 repaints a second
  Content,      // the canvas's own draw pass
  RouteFx,      // route dots and the interception flash, 15 repaints a second
  Count
};

class WorldLayerCache {
 public:
  // The layer's picture, nullptr while it is not baked.
  QImage* get(WorldLayer layer) {
    Slot& s = _slots[static_cast<size_t>(layer)];
    return s.valid ? &s.image : nullptr;
  }
  // Stores a fresh picture for the layer and marks it baked.
  QImage& put(WorldLayer layer, QImage image) {
    Slot& s = _slots[static_cast<size_t>(layer)];
    s.image = std::move(image);
    s.valid = true;
    return s.image;
  }
  // Marks the layer stale; the picture's memory is kept for the next bake of the same size.
  void invalidate(WorldLayer layer) { _slots[static_cast<size_t>(layer)].valid = false; }
  bool valid(WorldLayer layer) const { return _slots[static_cast<size_t>(layer)].valid; }
  // The picture kept for reuse (valid or not), so a rebake can paint into it in place.
  QImage& storage(WorldLayer layer) { return _slots[static_cast<size_t>(layer)].image; }

  void on_bind() {
    for (Slot& s : _slots) s.valid = false;
    _slots[static_cast<size_t>(WorldLayer::Terrain)].image = QImage();
  }
  void on_resize() {
    invalidate(WorldLayer::TerrainView);
    invalidate(WorldLayer::Ambient);
    invalidate(WorldLayer::Content);
    invalidate(WorldLayer::RouteFx);
  }
  // Pans and zooms move the view; the ground itself is never baked again for them.
  void on_camera() {
    invalidate(WorldLayer::TerrainView);
    invalidate(WorldLayer::Content);
  }

  // A hidden map keeps its ground bake and lets the view-sized pictures go; the next paint makes them.
  void on_hide() {
    for (WorldLayer l : {WorldLayer::TerrainView, WorldLayer::Ambient, WorldLayer::Content, WorldLayer::RouteFx}) {
      Slot& s = _slots[static_cast<size_t>(l)];
      s.valid = false;
      s.image = QImage();
    }
  }

  int64_t bytes() const {
    int64_t n = 0;
    for (const Slot& s : _slots) n += static_cast<int64_t>(s.image.sizeInBytes());
    return n;
  }

 private:
  struct Slot {
    QImage image;
    bool valid = false;
  };
  std::array<Slot, static_cast<size_t>(WorldLayer::Count)> _slots;
};

}  // namespace qdr
