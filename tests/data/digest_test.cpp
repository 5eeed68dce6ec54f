/*
 * Checks the digest functions against fixed outputs and the error-log capture for nesting, where a
 * message goes to the innermost live capture alone.
 */
#include <gtest/gtest.h>

#include "data/digest.h"
#include "data/error_log.h"

using namespace qdr;

TEST(Digest, KnownValues) {
  EXPECT_EQ(sha256_hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(sha256_hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(fnv1a32(""), 2166136261u);
  EXPECT_EQ(fnv1a32("a"), 0xe40c292cu);
  EXPECT_EQ(fnv1a32("foobar"), 0xbf9cf968u);
}

TEST(ErrorLog, CaptureSeesMessagesAndRestores) {
  {
    ErrorLogCapture outer;
    {
      ErrorLogCapture inner;
      log_error("inner");
      EXPECT_TRUE(inner.contains("inner"));
    }
    // The inner capture has ended, so messages reach outer again.
    log_error("outer");
    ASSERT_EQ(outer.messages().size(), 1u);
    EXPECT_EQ(outer.messages()[0], "outer");
  }
}
