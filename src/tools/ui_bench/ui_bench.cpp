/*
 * Keeps the table of subcommands, prints the result lines and reads the command-line options. Each
 * option reader finds its text through value_of and, for numbers, hands it to a strict parser. An
 * absent option falls back to the default, while a missing or unreadable value leaves as
 * BadOption, so callers need no error checks of their own.
 */
#include "tools/ui_bench/ui_bench.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace qdr::uibench {

namespace {

// The value after `key`, or nullopt when the option is absent; a key with nothing after it
// is a usage error.
std::optional<std::string> value_of(const std::vector<std::string>& args, const std::string& key) {
  // The first occurrence of a key wins and later repeats are ignored.
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] != key) continue;
    if (i + 1 < args.size()) return args[i + 1];
    throw BadOption(key + " needs a value");
  }
  return std::nullopt;
}

[[noreturn]] void unreadable(const std::string& key, const std::string& value, const char* what) {
  throw BadOption("cannot read " + key + " '" + value + "' (" + what + ")");
}

}  // namespace

std::map<std::string, BenchInfo>& bench_registry() {
  // Created on the first call, so registrars that run during static initialisation find the table
  // ready whatever the order of the source files.
  static std::map<std::string, BenchInfo> registry;
  return registry;
}

void print_scenario(const std::string& name, std::vector<double> ms) { print_scenario(name, {}, std::move(ms)); }

void print_scenario(const std::string& name, const std::vector<std::pair<std::string, std::string>>& fields,
                    std::vector<double> ms) {
  // An empty list becomes a single zero; otherwise n - 1 and back() below would have nothing to
  // refer to.
  if (ms.empty()) ms.push_back(0.0);
  std::sort(ms.begin(), ms.end());
  const size_t n = ms.size();
  const double median = n % 2 ? ms[n / 2] : (ms[n / 2 - 1] + ms[n / 2]) / 2.0;
  // Nearest-rank percentile: 30 samples give ceil(28.5) = 29, so index 28, and one sample gives
  // index 0.
  const size_t p95_index = std::min(n - 1, static_cast<size_t>(std::ceil(0.95 * static_cast<double>(n))) - 1);
  std::string extra;
  for (const auto& [k, v] : fields) extra += " " + k + "=" + v;
  std::printf("scenario=%s%s median_ms=%.3f p95_ms=%.3f max_ms=%.3f\n", name.c_str(), extra.c_str(), median,
              ms[p95_index], ms.back());
  std::fflush(stdout);
}

std::optional<int64_t> parse_int64(const std::string& text) {
  int64_t v = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, v);
  // from_chars stops at the first character it cannot use, so the end check is what refuses "12x".
  // It also takes no leading space or plus sign.
  if (text.empty() || ec != std::errc() || ptr != end) return std::nullopt;
  return v;
}

std::optional<double> parse_real(const std::string& text) {
  double v = 0.0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, v);
  // from_chars reads "inf" and "nan" as valid numbers, hence the finite check.
  if (text.empty() || ec != std::errc() || ptr != end || !std::isfinite(v)) return std::nullopt;
  return v;
}

std::string str_arg(const std::vector<std::string>& args, const std::string& key, const std::string& def) {
  return value_of(args, key).value_or(def);
}

namespace {

// The whole number after `key` within lo..hi; nullopt when the option is absent.
std::optional<int64_t> whole_arg(const std::vector<std::string>& args, const std::string& key, int64_t lo, int64_t hi,
                                 const char* what) {
  const auto text = value_of(args, key);
  if (!text) return std::nullopt;
  const auto v = parse_int64(*text);
  // unreadable() never returns, so v holds a value after this line.
  if (!v || *v < lo || *v > hi) unreadable(key, *text, what);
  return v;
}

}  // namespace

int int_arg(const std::vector<std::string>& args, const std::string& key, int def) {
  // The range is checked before the narrowing, so a value that was read fits an int; the default
  // is passed on unchecked.
  return static_cast<int>(whole_arg(args, key, 0, 1000000, "a whole number 0..1000000").value_or(def));
}

int64_t int64_arg(const std::vector<std::string>& args, const std::string& key, int64_t def) {
  return whole_arg(args, key, INT64_MIN, INT64_MAX, "a 64-bit whole number").value_or(def);
}

double real_arg(const std::vector<std::string>& args, const std::string& key, double def) {
  const auto text = value_of(args, key);
  if (!text) return def;
  const auto v = parse_real(*text);
  if (!v) unreadable(key, *text, "a finite number such as 2.15");
  return *v;
}

// Members are built in declaration order: the temporary folder, the paths into it, their
// installation, then the locale manager. The data folder has to be set before start().
BenchEnv::BenchEnv(const std::string& data_dir) : paths(dir.path().toStdString()), use_paths(paths) {
  if (!data_dir.empty()) locale.set_data_dir(data_dir);
  locale.start();
  locale.set_locale("en", false);
}

}  // namespace qdr::uibench
