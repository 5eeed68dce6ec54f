/*
 * Runs format_text_utf8 over tables of templates, arguments and wanted texts, and reads the error
 * log next to each result. Correct calls must log nothing; mismatched ones must still return a
 * readable text and log the reason. Named arguments, the QString form and the placeholder list
 * that translations are compared by are checked as well.
 */
#include <gtest/gtest.h>

#include "data/error_log.h"
#include "platform/text_format.h"

namespace qdr {
namespace {

// A minus sign counts towards the width: -3 already fills %02d, and %03d gives "-03".
TEST(TextFormat, FillsPlaceholders) {
  struct Case {
    const char* text;
    std::vector<TextArg> args;
    const char* want;
  } cases[] = {
      {"Day %d", {12}, "Day 12"},
      {"%s gains %+d ATK", {"Scout", 3}, "Scout gains +3 ATK"},
      {"%+d", {-4}, "-4"},
      {"%+d", {0}, "+0"},
      {"Slot %02d", {7}, "Slot 07"},
      {"%02d", {-3}, "-3"},
      {"%03d", {-3}, "-03"},
      {"x%5sy", {"ab"}, "x   aby"},
      {"x%-5sy", {"ab"}, "xab   y"},
      {"%.1f%%", {12.25}, "12.2%"},  // to_chars rounds the binary value: 12.25 is exact, ties to even
      {"%.1f", {7}, "7.0"},
      {"%.0f", {2.5}, "2"},
      {"%f", {0.5}, "0.500000"},
      {"%d units", {3.9}, "3 units"},  // a real where a whole number belongs is cut
      {"%d", {int64_t{-9223372036854775807LL - 1}}, "-9223372036854775808"},
      {"%s", {2.5}, "2.5"},
      {"%i/%d", {1, 2}, "1/2"},
      {"100%% sure", {}, "100% sure"},
      {"50% off", {}, "50% off"},
      {"日%d日", {3}, "日3日"},
      {"%s", {"%d {name} %s"}, "%d {name} %s"},  // arguments are never formatted again
  };
  ErrorLogCapture log;
  for (const Case& c : cases) EXPECT_EQ(format_text_utf8(c.text, c.args), c.want) << c.text;
  // The streamed front() is evaluated only when the check fails, and then there is at least one
  // message.
  EXPECT_TRUE(log.messages().empty()) << log.messages().front();
}

// A placeholder without an argument stays in the text as written. A width or precision that is too
// large is not taken as a placeholder at all, so its argument is reported as unused.
TEST(TextFormat, MismatchesFillWhatTheyCanAndAreLogged) {
  struct Case {
    const char* text;
    std::vector<TextArg> args;
    const char* want;
    const char* logged;
  } cases[] = {
      {"%s and %s", {"one"}, "one and %s", "missing argument"},
      {"%d%d%d%d%d%d%d%d", {}, "%d%d%d%d%d%d%d%d", "missing argument"},
      {"only %s", {"a", "b"}, "only a", "unused arguments"},
      {"%d gold", {"many"}, "many gold", "text given for a number"},
      {"%x %n %s", {"a"}, "%x %n a", "bad placeholder"},
      {"%999999999d", {1}, "%999999999d", "unused arguments"},
      {"%.99999f", {1.0}, "%.99999f", "unused arguments"},
      {"trailing %", {1}, "trailing %", "bad placeholder"},
      {"{who} wins {prize}", {}, "{who} wins {prize}", nullptr},  // no named arguments asked for
  };
  for (const Case& c : cases) {
    // A new capture for each case, so a message from an earlier one cannot satisfy the check.
    ErrorLogCapture log;
    EXPECT_EQ(format_text_utf8(c.text, c.args), c.want) << c.text;
    if (c.logged) {
      EXPECT_TRUE(log.contains(c.logged)) << c.text;
    } else {
      EXPECT_TRUE(log.messages().empty()) << c.text;
    }
  }
}

TEST(TextFormat, NamedReplacements) {
  ErrorLogCapture log;
  EXPECT_EQ(format_text_utf8("{who} takes {n} of {n}", {}, {{"who", "Ada"}, {"n", 2}}), "Ada takes 2 of 2");
  EXPECT_EQ(format_text_utf8("{who}: %d", {5}, {{"who", "Ada"}}), "Ada: 5");
  EXPECT_TRUE(log.messages().empty());
  // A name without a value stays visible, and braces that hold no plain name are ordinary text.
  EXPECT_EQ(format_text_utf8("{who} {what} {} {a-b}", {}, {{"who", "Ada"}}), "Ada {what} {} {a-b}");
  EXPECT_TRUE(log.contains("missing named argument"));
  EXPECT_EQ(format_text(QString::fromUtf8("第{n}天"), {}, {{"n", 3}}), QString::fromUtf8("第3天"));
}

TEST(TextFormat, Placeholders) {
  // Positional placeholders keep their order because arguments are matched by position. Named ones
  // are sorted, so a translation may move them freely.
  EXPECT_EQ(text_placeholders("%s has %+d and {b} {a} 100%% %02d"),
            (std::vector<std::string>{"%s", "%+d", "%02d", "{a}", "{b}"}));
  // printf would read "% d" as a %d with a space flag; here it is a percent sign in a sentence.
  EXPECT_TRUE(text_placeholders("50% de réduction, 100%").empty());
}

}  // namespace
}  // namespace qdr
