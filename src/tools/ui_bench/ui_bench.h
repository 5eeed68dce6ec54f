#pragma once
// qdr-ui-bench: one subcommand a screen, each registered with QDR_UI_BENCH. A subcommand prints
// one `scenario=NAME median_ms= p95_ms= max_ms=` line a scenario (print_scenario).

#include <QElapsedTimer>

#include <functional>
#include <map>
#include <string>
#include <utility>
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
// The same with `key=value` fields between the scenario and the times (faction=..., size=...).
void print_scenario(const std::string& name, const std::vector<std::pair<std::string, std::string>>& fields,
                    std::vector<double> ms);

// Milliseconds since the timer started.
inline double ms_since(const QElapsedTimer& t) { return static_cast<double>(t.nsecsElapsed()) / 1e6; }

// `--key value` lookup with a default (whole numbers only).
int int_arg(const std::vector<std::string>& args, const std::string& key, int def);
std::string str_arg(const std::vector<std::string>& args, const std::string& key, const std::string& def);

}  // namespace qdr::uibench

#define QDR_UI_BENCH_CAT2(a, b) a##b
#define QDR_UI_BENCH_CAT(a, b) QDR_UI_BENCH_CAT2(a, b)
#define QDR_UI_BENCH(name, usage, fn) \
  static ::qdr::uibench::BenchRegistrar QDR_UI_BENCH_CAT(_qdr_ui_bench_, __LINE__)(name, usage, fn)
