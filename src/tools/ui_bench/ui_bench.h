#pragma once
// qdr-ui-bench: one subcommand a screen, each registered with QDR_UI_BENCH. A subcommand prints
// one `scenario=NAME median_ms= p95_ms= max_ms=` line a scenario (print_scenario).

#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/locale_mgr.h"
#include "platform/user_paths.h"

namespace qdr::uibench {

using BenchFn = std::function<int(const std::vector<std::string>& args)>;

struct BenchInfo {
  std::string usage;
  BenchFn fn;
};

std::map<std::string, BenchInfo>& bench_registry();

struct BenchRegistrar {
  BenchRegistrar(const std::string& name, const std::string& usage, BenchFn fn) {
    bench_registry()[name] = BenchInfo{usage, std::move(fn)};
  }
};

// Milliseconds of each run; prints the line with median, p95 and max.
void print_scenario(const std::string& name, std::vector<double> ms);
// The same with `key=value` fields between the scenario and the times (faction=..., size=...).
void print_scenario(const std::string& name, const std::vector<std::pair<std::string, std::string>>& fields,
                    std::vector<double> ms);

// Milliseconds since the timer started.
inline double ms_since(const QElapsedTimer& t) { return static_cast<double>(t.nsecsElapsed()) / 1e6; }

// Option readers, `--key value`: an absent option gives the default. A value that cannot be read
// (or is outside the reader's range) throws BadOption, which main() prints as one line naming it
// before it exits with status 2, so a typo never runs a scenario on the default.
struct BadOption : std::runtime_error {
  using std::runtime_error::runtime_error;
};
std::string str_arg(const std::vector<std::string>& args, const std::string& key, const std::string& def);
// A count or a size: a whole number 0..1,000,000.
int int_arg(const std::vector<std::string>& args, const std::string& key, int def);
// Any 64-bit whole number (seeds).
int64_t int64_arg(const std::vector<std::string>& args, const std::string& key, int64_t def);
// A finite real, written with a point ("2.15"), whatever the locale.
double real_arg(const std::vector<std::string>& args, const std::string& key, double def);

// The parsers under the readers: nullopt when the whole text is not such a number.
std::optional<int64_t> parse_int64(const std::string& text);
std::optional<double> parse_real(const std::string& text);

// A private user folder and English texts from the translation table, for benches that build
// screens: they show translated texts and never touch the player's own files.
struct BenchEnv {
  explicit BenchEnv(const std::string& data_dir = {});
  QTemporaryDir dir;
  FixedUserPaths paths;
  ScopedSeam<UserPaths> use_paths;
  LocaleMgr locale;
};

}  // namespace qdr::uibench

#define QDR_UI_BENCH_CAT2(a, b) a##b
#define QDR_UI_BENCH_CAT(a, b) QDR_UI_BENCH_CAT2(a, b)
#define QDR_UI_BENCH(name, usage, fn) \
  static ::qdr::uibench::BenchRegistrar QDR_UI_BENCH_CAT(_qdr_ui_bench_, __LINE__)(name, usage, fn)
