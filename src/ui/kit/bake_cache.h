#pragma once
// BakeCache: what a screen bakes in code — small pictures (rings, plates, glows, popups), sprite
// poses, scaled art, meshes — kept by typed key under a byte budget, least recently used dropped
// first, and dropped by name when the view is bound to new content, resized or zoomed.
//
// Contract (the battle view uses it; the world-map canvas and the town screen are meant to):
// - A key is a small struct of the screen's own that names the content completely. It says what
//   makes the content wrong (DEPS) and lists its fields once (fields()):
//
//     struct RingKey {
//       static constexpr uint8_t DEPS = BakeCache::ON_ZOOM;
//       int radius_q;
//       QRgb color;
//       bool focused;
//       auto fields() const { return std::tie(radius_q, color, focused); }
//     };
//     QImage ring = cache.get(RingKey{r_q, c.rgba(), focused}, [&] { return bake_ring(...); });
//
//   Keys of different types never collide. Fields are whole numbers, enums, bools, QString or
//   std::string: quantise reals before they go into a key.
// - get(key, make) returns the picture, a shared QImage (cheap to copy). Hold it by value: a
//   later get may drop any entry but the one it returns. make() runs only on a miss and may ask
//   the cache itself. A null picture is kept like any other (a missing file is read once).
// - object<T>(key, make, bytes) keeps something that is not a picture (a mesh) the same way, as
//   a shared_ptr<const T>.
// - Budget: entries count their bytes; past the budget the least recently used go, never the
//   one just made. Keys with KEEP in DEPS (source art that a screen holds by pointer while it
//   draws) count in bytes() but are never dropped by the budget, only by invalidate() or
//   clear(); pinned() returns a pointer to such a picture that stays valid until then.
// - Invalidation: the screen calls invalidate(ON_BIND), invalidate(ON_SIZE) or
//   invalidate(ON_ZOOM) where the event happens; every entry whose DEPS holds it goes. A screen
//   keeps its key types in one header (the battle view: ui/battle/battle_bakes.h), so what each
//   event drops reads as one list.
// - Warm it while binding (the first full bake costs tens of milliseconds), not inside a paint.
// - One cache per view, used from the GUI thread only; SpriteCache is the shared, locked one
//   for asset copies.

#include <QImage>
#include <QString>

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <unordered_map>

namespace qdr {

class BakeCache {
 public:
  static constexpr uint8_t ON_BIND = 1;  // new content bound (a battle, a map, a town)
  static constexpr uint8_t ON_SIZE = 2;  // the view's size changed
  static constexpr uint8_t ON_ZOOM = 4;  // the camera's zoom changed
  static constexpr uint8_t KEEP = 8;     // never dropped by the budget

  explicit BakeCache(int64_t budget_bytes) : _budget(budget_bytes) {}
  BakeCache(const BakeCache&) = delete;
  BakeCache& operator=(const BakeCache&) = delete;

  template <class K, class Make>
  QImage get(const K& key, Make&& make) {
    return _find_or_make<K>(key, [&](Entry& e) {
      e.image = make();
      e.bytes = e.image.sizeInBytes();
    })->image;
  }

  // A KEEP picture by pointer, valid until it is invalidated or cleared; nullptr when null.
  template <class K, class Make>
  const QImage* pinned(const K& key, Make&& make) {
    static_assert(K::DEPS & KEEP, "pinned() is for KEEP keys: others may be dropped while held");
    Entry* e = _find_or_make<K>(key, [&](Entry& n) {
      n.image = make();
      n.bytes = n.image.sizeInBytes();
    });
    return e->image.isNull() ? nullptr : &e->image;
  }

  template <class T, class K, class Make>
  std::shared_ptr<const T> object(const K& key, Make&& make, int64_t bytes) {
    Entry* e = _find_or_make<K>(key, [&](Entry& n) {
      n.object = std::shared_ptr<const T>(make());
      n.bytes = bytes;
    });
    return std::static_pointer_cast<const T>(e->object);
  }

  // True when `key` is held (no use is recorded).
  template <class K>
  bool contains(const K& key) const {
    return _find<K>(key, _hash_of(key)).has_value();
  }

  // How many entries of key type K are held.
  template <class K>
  int count_of() const {
    int n = 0;
    for (const List* list : {&_lru, &_kept})
      for (const Entry& e : *list) n += e.key->type() == _type_tag<K>();
    return n;
  }

  // Drops every entry whose key's DEPS hold one of `events`.
  void invalidate(uint8_t events);
  // Drops every entry the budget may drop that holds at least `bytes` (a hidden view's big bakes).
  void drop_larger(int64_t bytes);
  void clear();

  int64_t bytes() const { return _bytes + _kept_bytes; }
  int64_t budget() const { return _budget; }
  int count() const { return static_cast<int>(_lru.size() + _kept.size()); }
  int64_t misses() const { return _misses; }

 private:
  struct KeyBase {
    virtual ~KeyBase() = default;
    virtual const void* type() const = 0;
  };
  template <class K>
  static const void* _type_tag() {
    static const char tag = 0;
    return &tag;
  }
  template <class K>
  struct KeyOf final : KeyBase {
    explicit KeyOf(const K& k) : key(k) {}
    const void* type() const override { return _type_tag<K>(); }
    K key;
  };
  struct Entry {
    std::unique_ptr<KeyBase> key;
    size_t hash = 0;
    uint8_t deps = 0;
    QImage image;
    std::shared_ptr<const void> object;
    int64_t bytes = 0;
  };
  using List = std::list<Entry>;

  static size_t _mix(size_t h, size_t v) { return h ^ (v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2)); }
  template <class F>
  static size_t _hash_field(const F& f) {
    if constexpr (std::is_same_v<F, QString>) {
      return qHash(f);
    } else if constexpr (std::is_same_v<F, std::string>) {
      return std::hash<std::string>{}(f);
    } else {
      static_assert(std::is_integral_v<F> || std::is_enum_v<F>, "quantise reals before they go into a key");
      return std::hash<F>{}(f);
    }
  }
  template <class K>
  static size_t _hash_of(const K& key) {
    size_t h = reinterpret_cast<size_t>(_type_tag<K>());
    std::apply([&](const auto&... f) { ((h = _mix(h, _hash_field<std::decay_t<decltype(f)>>(f))), ...); },
               key.fields());
    return h;
  }

  template <class K>
  std::optional<List::iterator> _find(const K& key, size_t hash) const {
    auto [from, to] = _index.equal_range(hash);
    for (auto it = from; it != to; ++it) {
      const Entry& e = *it->second;
      if (e.key->type() == _type_tag<K>() && static_cast<const KeyOf<K>&>(*e.key).key.fields() == key.fields())
        return it->second;
    }
    return std::nullopt;
  }

  template <class K, class Fill>
  Entry* _find_or_make(const K& key, Fill&& fill) {
    const size_t hash = _hash_of(key);
    if (auto found = _find(key, hash)) {
      if (!((*found)->deps & KEEP)) _lru.splice(_lru.begin(), _lru, *found);
      return &**found;
    }
    ++_misses;
    Entry made;
    fill(made);  // before inserting: the bake may ask the cache for its parts
    made.key = std::make_unique<KeyOf<K>>(key);
    made.hash = hash;
    made.deps = K::DEPS;
    return _insert(std::move(made));
  }

  Entry* _insert(Entry&& e);
  void _drop(List& list, List::iterator it);

  int64_t _budget;
  int64_t _bytes = 0;       // entries the budget may drop
  int64_t _kept_bytes = 0;  // KEEP entries
  int64_t _misses = 0;
  List _lru;   // front = most recently used
  List _kept;  // KEEP entries, in no order
  std::unordered_multimap<size_t, List::iterator> _index;
};

}  // namespace qdr
