#include <gtest/gtest.h>

#include "sim/rng.h"

using namespace qdr;

// Frozen: online peers and saved replays depend on these exact streams.
TEST(Rng, GoldenValues) {
  Rng r(42);
  EXPECT_EQ(r.next_u32(), 3270867926u);
  EXPECT_EQ(r.next_u32(), 1795671209u);
  EXPECT_EQ(r.next_u32(), 1924641435u);

  Rng a(7);
  EXPECT_DOUBLE_EQ(a.randf(), 0.29650168656371534);
  EXPECT_DOUBLE_EQ(a.randf(), 0.97819196339696646);
  EXPECT_DOUBLE_EQ(a.randf(), 0.40990554774180055);

  Rng b(7);
  int64_t want[] = {2, 6, 3, 6, 1};
  for (int64_t w : want) EXPECT_EQ(b.randi_range(1, 6), w);
  EXPECT_EQ(b.state(), 12113458419928273836ull);
  EXPECT_EQ(Rng(0).state(), 1876011003808476466ull);
}

TEST(Rng, StateRoundTripsAndRangesHold) {
  Rng r(123);
  r.randf();
  Rng copy;
  copy.set_state(r.state());
  for (int i = 0; i < 100; ++i) EXPECT_EQ(r.next_u32(), copy.next_u32());

  Rng q(5);
  for (int i = 0; i < 2000; ++i) {
    double f = q.randf();
    EXPECT_GE(f, 0.0);
    EXPECT_LT(f, 1.0);
    int64_t v = q.randi_range(-3, 3);
    EXPECT_GE(v, -3);
    EXPECT_LE(v, 3);
    // Reversed bounds draw over the same range, still one draw.
    int64_t w = q.randi_range(9, 4);
    EXPECT_GE(w, 4);
    EXPECT_LE(w, 9);
  }
  Rng one(1), two(1);
  EXPECT_EQ(one.randi_range(5, 5), 5);
  two.next_u32();
  EXPECT_EQ(one.state(), two.state());
  Rng ext(3);
  int64_t big = ext.randi_range(INT64_MIN, INT64_MAX);
  (void)big;  // must not trap under the sanitizers
}
