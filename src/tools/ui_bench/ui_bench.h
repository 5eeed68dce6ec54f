#pragma once
// qdr-ui-bench: one subcommand a screen, each registered with QDR_UI_BENCH. A subcommand prints
// one `scenario=NAME median_ms= p95_ms= max_ms=` line a scenario (print_scenario).

#include <QElapsedTimer>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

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
// The same with `key=value` fields after `scenario=NAME`, in the order given.
void print_scenario(const std::string& name, const std::vector<std::pair<std::string, std::string>>& fields,
                    std::vector<double> ms);

// Milliseconds since the timer started.
inline double ms_since(const QElapsedTimer& t) { return static_cast<double>(t.nsecsElapsed()) / 1e6; }

// `--key value` lookup with a default (whole numbers only).
int int_arg(const std::vector<std::string>& args, const std::string& key, int def);
std::string str_arg(const std::vector<std::string>& args, const std::string& key, const std::string& def);
// `--key value` as a whole 64-bit number or a finite real: the default when absent, nullopt when the
// value is malformed (the caller then exits 2 through usage_error).
std::optional<int64_t> int64_arg(const std::vector<std::string>& args, const std::string& key, int64_t def);
std::optional<double> real_arg(const std::vector<std::string>& args, const std::string& key, double def);
// Prints the subcommand's usage to stderr; returns 2.
int usage_error(const std::string& name, const std::string& usage);

}  // namespace qdr::uibench

#define QDR_UI_BENCH_CAT2(a, b) a##b
#define QDR_UI_BENCH_CAT(a, b) QDR_UI_BENCH_CAT2(a, b)
#define QDR_UI_BENCH(name, usage, fn) \
  static ::qdr::uibench::BenchRegistrar QDR_UI_BENCH_CAT(_qdr_ui_bench_, __LINE__)(name, usage, fn)
