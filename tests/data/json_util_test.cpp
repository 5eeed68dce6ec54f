/*
 * Pins down how the JSON helpers treat input that doesn't fit. Numbers are cut or clamped to
 * int64, values of the wrong type give the caller's default or null, and unusable text is reported
 * through a flag and a reason.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "data/json_util.h"

using namespace qdr;

TEST(JsonUtil, ReadIntCutsTowardZeroAndSaturates) {
  bool ok = false;
  // g is 2^64 - 1, which must saturate; wrapping it would give -1, the very default used here.
  ojson rec = parse_json(R"({"a": 3.9, "b": -3.9, "c": 1e300, "d": -1e300, "e": "7", "f": null,
                             "g": 18446744073709551615, "h": true, "i": 42})", ok);
  ASSERT_TRUE(ok);
  struct Case { const char* key; int64_t want; } cases[] = {
      {"a", 3}, {"b", -3}, {"c", std::numeric_limits<int64_t>::max()}, {"d", std::numeric_limits<int64_t>::min()},
      {"e", -1}, {"f", -1}, {"g", std::numeric_limits<int64_t>::max()}, {"h", -1}, {"i", 42}, {"missing", -1}};
  for (const auto& c : cases) EXPECT_EQ(read_int(rec, c.key, -1), c.want) << c.key;
  EXPECT_EQ(cut_to_int64(std::nan("")), 0);
  EXPECT_FALSE(opt_int(rec, "e").has_value());
  EXPECT_EQ(*opt_int(rec, "a"), 3);
}

TEST(JsonUtil, WrongTypesReadAsMissing) {
  ojson rec = {{"s", 5}, {"b", 1}, {"r", "x"}, {"arr", ojson::object()}, {"obj", ojson::array()}};
  EXPECT_EQ(read_str(rec, "s", "def"), "def");
  EXPECT_TRUE(read_bool(rec, "b", true));
  EXPECT_EQ(read_real(rec, "r", 1.5), 1.5);
  EXPECT_EQ(read_arr(rec, "arr"), nullptr);
  EXPECT_EQ(read_obj(rec, "obj"), nullptr);
  ojson not_obj = ojson::array({1, 2});
  EXPECT_EQ(read_int(not_obj, "x", 9), 9);
}

TEST(JsonUtil, ParseRejectsBadTextAndDeepNesting) {
  bool ok = true;
  parse_json("{\"a\": ", ok);
  EXPECT_FALSE(ok);
  // One level over the limit, while the string of exactly MAX_JSON_DEPTH brackets below must still
  // parse.
  std::string deep(MAX_JSON_DEPTH + 1, '[');
  deep += std::string(MAX_JSON_DEPTH + 1, ']');
  parse_json(deep, ok);
  EXPECT_FALSE(ok);
  std::string fine(MAX_JSON_DEPTH, '[');
  fine += std::string(MAX_JSON_DEPTH, ']');
  parse_json(fine, ok);
  EXPECT_TRUE(ok);
  // The reason tells valid but too deep text from broken text, also deep inside a record.
  std::string why;
  parse_json(deep, ok, why);
  EXPECT_EQ(why, "nested too deeply");
  parse_json("{\"a\": 1, \"b\": " + deep + ", \"c\": 2}", ok, why);
  EXPECT_FALSE(ok);
  EXPECT_EQ(why, "nested too deeply");
  // The syntax error comes after the deep value, so broken text outranks depth as the reason and
  // the rest of the text has to be checked too.
  parse_json("{\"b\": " + deep + ", \"c\": }", ok, why);
  EXPECT_EQ(why, "not valid JSON");
  parse_json(std::string(MAX_JSON_DEPTH + 1, '['), ok, why);
  EXPECT_EQ(why, "not valid JSON");
  parse_json(fine, ok, why);
  EXPECT_TRUE(ok);
  EXPECT_EQ(why, "");
}

TEST(JsonUtil, FormattingIsLocaleFreeAndKeepsOrder) {
  EXPECT_EQ(format_real(1.5), "1.5");
  EXPECT_EQ(format_real(2.0), "2");
  EXPECT_EQ(format_real(-0.0), "0");
  EXPECT_EQ(format_real(0.1), "0.1");
  EXPECT_EQ(format_int(-42), "-42");
  ojson o;
  o["z"] = 1;
  o["a"] = 2;
  EXPECT_EQ(dump_json(o), R"({"z":1,"a":2})");
  // Neither byte can occur in UTF-8, so the dump must cope with a string that isn't text.
  ojson bad = std::string("\xff\xfe");
  EXPECT_NO_THROW(dump_json(bad));
}
