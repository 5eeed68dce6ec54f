// BakeCache: typed keys, least recently used under a byte budget, KEEP entries and invalidation.

#include <gtest/gtest.h>

#include <QImage>

#include <string>
#include <tuple>
#include <vector>

#include "ui/kit/bake_cache.h"

namespace qdr {
namespace {

// A 16 x 16 picture of 1 KiB.
QImage square(int shade) {
  QImage img(16, 16, QImage::Format_ARGB32_Premultiplied);
  img.fill(QColor(shade, shade, shade));
  return img;
}
constexpr int64_t KIB = 1024;

// DEPS is the mask of events that drop entries of this key type, and fields() is the tuple that
// tells two keys of the type apart. std::tie holds references, so the tuple is good only while the
// key lives.
struct RingKey {
  static constexpr uint8_t DEPS = BakeCache::ON_ZOOM;
  int size;
  bool focused;
  auto fields() const { return std::tie(size, focused); }
};
// Same fields as RingKey: a different type must not find RingKey's entries.
struct GlowKey {
  static constexpr uint8_t DEPS = BakeCache::ON_SIZE;
  int size;
  bool focused;
  auto fields() const { return std::tie(size, focused); }
};
// KEEP takes the entries out of the budget's reach, but the ON_BIND bit still lets
// invalidate(ON_BIND) drop them.
struct ArtKey {
  static constexpr uint8_t DEPS = BakeCache::KEEP | BakeCache::ON_BIND;
  std::string id;
  auto fields() const { return std::tie(id); }
};
// With no event bits, invalidate() leaves these entries alone; the budget or clear() removes them.
struct LabelKey {
  static constexpr uint8_t DEPS = 0;
  QString text;
  auto fields() const { return std::tie(text); }
};

TEST(KitBakeCache, AHitIsMadeOnceAndKeyTypesNeverCollide) {
  BakeCache cache(64 * KIB);
  int made = 0;
  // Each baker it returns counts its own run. The shade is captured by value because the parameter
  // is gone by the time the cache calls the baker.
  auto make = [&](int shade) {
    return [&made, shade] {
      ++made;
      return square(shade);
    };
  };
  const QImage a = cache.get(RingKey{4, true}, make(10));
  // The same key with another shade: if the entry were baked again, both made and the image's
  // cacheKey would change.
  const QImage b = cache.get(RingKey{4, true}, make(20));
  EXPECT_EQ(made, 1);
  EXPECT_EQ(a.cacheKey(), b.cacheKey());
  EXPECT_EQ(cache.get(GlowKey{4, true}, make(30)).pixelColor(0, 0), QColor(30, 30, 30));
  EXPECT_EQ(cache.get(RingKey{4, false}, make(40)).pixelColor(0, 0), QColor(40, 40, 40));
  EXPECT_EQ(cache.get(LabelKey{"12"}, make(50)).pixelColor(0, 0), QColor(50, 50, 50));
  EXPECT_EQ(cache.get(LabelKey{"12"}, make(60)).pixelColor(0, 0), QColor(50, 50, 50));
  // The runs are shades 10, 30, 40 and 50. Shades 20 and 60 were hits, so four entries of 1 KiB
  // are held and four misses counted.
  EXPECT_EQ(made, 4);
  EXPECT_EQ(cache.count(), 4);
  EXPECT_EQ(cache.count_of<RingKey>(), 2);
  EXPECT_EQ(cache.count_of<GlowKey>(), 1);
  EXPECT_EQ(cache.count_of<ArtKey>(), 0);
  EXPECT_EQ(cache.bytes(), 4 * KIB);
  EXPECT_EQ(cache.misses(), 4);
}

TEST(KitBakeCache, TheBudgetDropsTheLeastRecentlyUsedButNeverTheNewest) {
  BakeCache cache(3 * KIB);
  // Three pictures of 1 KiB fill the 3 KiB budget exactly, so nothing has been dropped yet.
  for (int i = 0; i < 3; ++i) cache.get(LabelKey{QString::number(i)}, [&] { return square(i); });
  // The baker returns a null image, so running it by mistake would put nothing usable under "0".
  cache.get(LabelKey{"0"}, [] { return QImage(); });  // "0" is now the most recent
  // This would make 4 KiB. By last use the order is now 1, 2, 0, so dropping "1" alone brings the
  // cache back to 3 KiB.
  cache.get(LabelKey{"3"}, [] { return square(3); });
  EXPECT_TRUE(cache.contains(LabelKey{"0"}));
  EXPECT_FALSE(cache.contains(LabelKey{"1"}));  // the oldest went
  EXPECT_TRUE(cache.contains(LabelKey{"2"}));
  EXPECT_LE(cache.bytes(), 3 * KIB);
  // One picture over the whole budget is still handed out and kept until the next bake.
  BakeCache tiny(KIB / 2);
  EXPECT_FALSE(tiny.get(LabelKey{"big"}, [] { return square(1); }).isNull());
  EXPECT_TRUE(tiny.contains(LabelKey{"big"}));
  // Both pictures are larger than the 512 byte budget. "big" has to go as soon as a newer entry
  // exists, while "next" stays because it is the newest.
  tiny.get(LabelKey{"next"}, [] { return square(2); });
  EXPECT_FALSE(tiny.contains(LabelKey{"big"}));
  EXPECT_EQ(tiny.count(), 1);
}

TEST(KitBakeCache, KeptArtOutlivesTheBudgetAndItsPointerStaysValid) {
  BakeCache cache(2 * KIB);
  int reads = 0;
  // pinned() gives a pointer to the cached image instead of a copy, so the entry must neither move
  // nor be baked again while other entries come and go.
  const QImage* art = cache.pinned(ArtKey{"FR_T1_BASE"}, [&] {
    ++reads;
    return square(200);
  });
  ASSERT_NE(art, nullptr);
  const QImage* missing = cache.pinned(ArtKey{"NO_SUCH"}, [&] {
    ++reads;
    return QImage();
  });
  EXPECT_EQ(missing, nullptr);
  // Twenty pictures pass through a budget of two, which forces many rounds of eviction past the
  // pinned art.
  for (int i = 0; i < 20; ++i) cache.get(LabelKey{QString::number(i)}, [&] { return square(i); });
  // Getting the same pointer back proves a hit, as this baker would have given a null image.
  EXPECT_EQ(cache.pinned(ArtKey{"FR_T1_BASE"}, [&] { return QImage(); }), art);
  EXPECT_EQ(cache.pinned(ArtKey{"NO_SUCH"}, [&] { return square(1); }), nullptr);  // a miss is read once
  EXPECT_EQ(reads, 2);
  EXPECT_EQ(art->pixelColor(1, 1), QColor(200, 200, 200));
  // 1 KiB of art plus the last two labels at 1 KiB each; the remembered miss adds no bytes.
  EXPECT_EQ(cache.bytes(), KIB + 2 * KIB);  // kept art counts, beside the budget
}

TEST(KitBakeCache, EachEventDropsWhatDependsOnIt) {
  struct Case {
    uint8_t event;
    bool ring, glow, art, label;
  };
  // The flags tell which entries remain after the event. Ring depends on zoom, glow on size and
  // art on bind, while the label has no dependency. The last row sends two bits at once, and a key
  // goes if it shares either of them.
  for (const Case& c : {Case{BakeCache::ON_ZOOM, false, true, true, true}, Case{BakeCache::ON_SIZE, true, false, true, true},
                        Case{BakeCache::ON_BIND, true, true, false, true},
                        Case{BakeCache::ON_SIZE | BakeCache::ON_ZOOM, false, false, true, true}}) {
    // A new cache for each row, so drops from one event cannot hide a mistake in the next.
    BakeCache cache(64 * KIB);
    cache.get(RingKey{1, false}, [] { return square(1); });
    cache.get(GlowKey{1, false}, [] { return square(2); });
    cache.pinned(ArtKey{"A"}, [] { return square(3); });
    cache.get(LabelKey{"L"}, [] { return square(4); });
    cache.invalidate(c.event);
    SCOPED_TRACE(int(c.event));
    EXPECT_EQ(cache.contains(RingKey{1, false}), c.ring);
    EXPECT_EQ(cache.contains(GlowKey{1, false}), c.glow);
    EXPECT_EQ(cache.contains(ArtKey{"A"}), c.art);
    EXPECT_EQ(cache.contains(LabelKey{"L"}), c.label);
    // The byte count has to fall with the entries: ON_ZOOM drops the ring alone and leaves 3 KiB.
    EXPECT_EQ(cache.bytes(), KIB * (int(c.ring) + int(c.glow) + int(c.art) + int(c.label)));
  }
}

TEST(KitBakeCache, ABakeMayAskForItsPartsAndObjectsAreShared) {
  BakeCache cache(KIB + KIB / 2);  // room for one picture and a half
  // The outer bake asks for a part; the part may be dropped to make room, the result is whole.
  const QImage outer = cache.get(RingKey{2, true}, [&] {
    // This get() runs while the outer one is still baking, so the cache must bear being changed in
    // the middle of a bake. The part is held by value, which keeps its pixels alive even if its
    // entry is dropped.
    const QImage part = cache.get(LabelKey{"part"}, [] { return square(9); });
    return part.copy();
  });
  EXPECT_EQ(outer.pixelColor(0, 0), QColor(9, 9, 9));
  EXPECT_TRUE(cache.contains(RingKey{2, true}));
  int builds = 0;
  auto mesh = [&] {
    ++builds;
    return std::make_shared<const std::vector<int>>(std::vector<int>{1, 2, 3});
  };
  const auto m1 = cache.object<std::vector<int>>(LabelKey{"mesh"}, mesh, 64);
  const auto m2 = cache.object<std::vector<int>>(LabelKey{"mesh"}, mesh, 64);
  // Comparing shared pointers compares addresses, so this shows one shared object and not just two
  // equal vectors.
  EXPECT_EQ(m1, m2);
  EXPECT_EQ(builds, 1);
  cache.clear();
  EXPECT_EQ(cache.count(), 0);
  EXPECT_EQ(cache.bytes(), 0);
  EXPECT_EQ(m1->size(), 3u);  // a holder keeps its object after the cache lets go
}

}  // namespace
}  // namespace qdr
