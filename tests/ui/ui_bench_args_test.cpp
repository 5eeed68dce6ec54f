// qdr-ui-bench's option readers: 64-bit seeds and reals are read whole; a value they cannot read
// stops the bench with status 2 and names it, instead of running on the default.

#include <gtest/gtest.h>

#include <QProcess>

#include <clocale>
#include <cstdint>
#include <limits>

#include "tools/ui_bench/ui_bench.h"

namespace qdr::uibench {
namespace {

// Each default differs from the value expected for a present option, so a reader that fell back to
// it would fail here: --seed must give 20261207, not 7.
TEST(UiBenchArgs, SeedsAndRealsAreReadWhole) {
  const std::vector<std::string> args = {"--runs", "12", "--seed", "20261207", "--zoom", "2.15", "--big",
                                         "-9223372036854775808"};
  EXPECT_EQ(int_arg(args, "--runs", 5), 12);
  EXPECT_EQ(int64_arg(args, "--seed", 7), 20261207);
  // The lowest 64-bit value has no positive counterpart, so reading the digits first and negating
  // them afterwards would overflow.
  EXPECT_EQ(int64_arg(args, "--big", 7), std::numeric_limits<int64_t>::min());
  EXPECT_DOUBLE_EQ(real_arg(args, "--zoom", 1.0), 2.15);
  // Absent options give their defaults.
  EXPECT_EQ(int64_arg(args, "--other", 7), 7);
  EXPECT_DOUBLE_EQ(real_arg(args, "--other", 1.5), 1.5);
  EXPECT_EQ(str_arg(args, "--other", "x"), "x");
  // A decimal comma locale does not change how "2.15" reads.
  const char* old = std::setlocale(LC_NUMERIC, nullptr);
  // A later setlocale() call may overwrite the string the first one returned, so the name is
  // copied before the locale changes.
  const std::string saved = old ? old : "C";
  // setlocale() returns null where the German locale is not installed; the check is then skipped
  // rather than failed.
  if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) {
    EXPECT_DOUBLE_EQ(real_arg(args, "--zoom", 1.0), 2.15);
  }
  // The locale belongs to the whole process, so it is put back for the tests that run after this
  // one.
  std::setlocale(LC_NUMERIC, saved.c_str());
}

// The two flags part where the grammars differ: "2.15" and "1e3" are reals but not whole numbers.
// The twenty nines exceed the 64-bit range yet fit a double, while "1e999" is too large even for
// that.
TEST(UiBenchArgs, ParsersTakeOnlyWholeNumbers) {
  struct Case {
    const char* text;
    bool int_ok;
    bool real_ok;
  } cases[] = {{"0", true, true},           {"20261207", true, true},  {"-4", true, true},
               {"2.15", false, true},       {"1e3", false, true},      {"", false, false},
               {" 5", false, false},        {"5 ", false, false},      {"0x10", false, false},
               {"12abc", false, false},     {"nan", false, false},     {"inf", false, false},
               {"99999999999999999999", false, true}, {"1e999", false, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(parse_int64(c.text).has_value(), c.int_ok) << "'" << c.text << "'";
    EXPECT_EQ(parse_real(c.text).has_value(), c.real_ok) << "'" << c.text << "'";
  }
}

TEST(UiBenchArgs, AnUnreadableValueIsRefusedNotDefaulted) {
  // Each option fails in its own way: trailing text, a decimal comma, a number below the range
  // int_arg() takes, and a name at the end with no value after it.
  const std::vector<std::string> args = {"--seed", "20261207x", "--zoom", "2,15", "--runs", "-1", "--last"};
  EXPECT_THROW(int64_arg(args, "--seed", 1), BadOption);
  EXPECT_THROW(real_arg(args, "--zoom", 1.0), BadOption);
  EXPECT_THROW(int_arg(args, "--runs", 1), BadOption);
  EXPECT_THROW(str_arg(args, "--last", ""), BadOption);
  // EXPECT_THROW does not look at the message, so the call is repeated to read its text.
  try {
    int64_arg(args, "--seed", 1);
  } catch (const BadOption& e) {
    EXPECT_STREQ(e.what(), "cannot read --seed '20261207x' (a 64-bit whole number)");
  }
}

TEST(UiBenchArgs, AnUnreadableValueExitsTwoNamingIt) {
  struct Case {
    std::vector<QString> args;
    QString line;
  } cases[] = {
      {{"encounter", "--seed", "2026x"}, "qdr-ui-bench: cannot read --seed '2026x' (a 64-bit whole number)"},
      {{"encounter", "--runs", "99999999"}, "qdr-ui-bench: cannot read --runs '99999999' (a whole number 0..1000000)"},
      {{"card", "--runs", "2.5"}, "qdr-ui-bench: cannot read --runs '2.5' (a whole number 0..1000000)"},
      {{"home", "--width"}, "qdr-ui-bench: --width needs a value"},
  };
  for (const Case& c : cases) {
    QProcess p;
    p.start(QString::fromUtf8(QDR_UI_BENCH_BINARY), QStringList(c.args.begin(), c.args.end()));
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 2) << c.line.toStdString();
    // The match allows other output on the error stream, but the added newline requires the
    // message to end exactly there.
    EXPECT_TRUE(QString::fromUtf8(p.readAllStandardError()).contains(c.line + "\n")) << c.line.toStdString();
    EXPECT_TRUE(p.readAllStandardOutput().isEmpty()) << "no scenario ran";
  }
}

}  // namespace
}  // namespace qdr::uibench
