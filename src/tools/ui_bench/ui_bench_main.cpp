// qdr-ui-bench SUBCOMMAND [options]: frame and service timings of the screens (Release builds).

#include <QApplication>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "tools/ui_bench/ui_bench.h"

namespace qdr::uibench {

std::map<std::string, BenchInfo>& bench_registry() {
  static std::map<std::string, BenchInfo> registry;
  return registry;
}

void print_scenario(const std::string& name, std::vector<double> ms) { print_scenario(name, {}, std::move(ms)); }

void print_scenario(const std::string& name, const std::vector<std::pair<std::string, std::string>>& fields,
                    std::vector<double> ms) {
  if (ms.empty()) ms.push_back(0.0);
  std::string head = "scenario=" + name;
  for (const auto& [k, v] : fields) head += " " + k + "=" + v;
  std::sort(ms.begin(), ms.end());
  const size_t n = ms.size();
  const double median = n % 2 ? ms[n / 2] : (ms[n / 2 - 1] + ms[n / 2]) / 2.0;
  const size_t p95_index = std::min(n - 1, static_cast<size_t>(std::ceil(0.95 * static_cast<double>(n))) - 1);
  std::printf("%s median_ms=%.3f p95_ms=%.3f max_ms=%.3f\n", head.c_str(), median, ms[p95_index], ms.back());
  std::fflush(stdout);
}

std::string str_arg(const std::vector<std::string>& args, const std::string& key, const std::string& def) {
  for (size_t i = 0; i + 1 < args.size(); ++i) {
    if (args[i] == key) return args[i + 1];
  }
  return def;
}

std::optional<int64_t> int64_arg(const std::vector<std::string>& args, const std::string& key, int64_t def) {
  bool present = false;
  for (size_t i = 0; i < args.size(); ++i) present = present || args[i] == key;
  if (!present) return def;
  const std::string v = str_arg(args, key, "");
  int64_t n = 0;
  const auto r = std::from_chars(v.data(), v.data() + v.size(), n);
  if (v.empty() || r.ec != std::errc() || r.ptr != v.data() + v.size()) return std::nullopt;
  return n;
}

std::optional<double> real_arg(const std::vector<std::string>& args, const std::string& key, double def) {
  bool present = false;
  for (size_t i = 0; i < args.size(); ++i) present = present || args[i] == key;
  if (!present) return def;
  const std::string v = str_arg(args, key, "");
  double d = 0.0;
  const auto r = std::from_chars(v.data(), v.data() + v.size(), d);
  if (v.empty() || r.ec != std::errc() || r.ptr != v.data() + v.size() || !std::isfinite(d)) return std::nullopt;
  return d;
}

int usage_error(const std::string& name, const std::string& usage) {
  std::fprintf(stderr, "usage: qdr-ui-bench %s %s\n", name.c_str(), usage.c_str());
  return 2;
}

int int_arg(const std::vector<std::string>& args, const std::string& key, int def) {
  const std::string v = str_arg(args, key, "");
  if (v.empty()) return def;
  char* end = nullptr;
  const long n = std::strtol(v.c_str(), &end, 10);
  if (end == v.c_str() || *end != '\0' || n < 0 || n > 1000000) return def;
  return static_cast<int>(n);
}

}  // namespace qdr::uibench

int main(int argc, char** argv) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  auto& reg = qdr::uibench::bench_registry();
  if (argc < 2 || !reg.count(argv[1])) {
    std::fprintf(stderr, "usage: qdr-ui-bench SUBCOMMAND [options]\n");
    for (auto& [name, info] : reg) std::fprintf(stderr, "  %s %s\n", name.c_str(), info.usage.c_str());
    return 2;
  }
  std::vector<std::string> args(argv + 2, argv + argc);
  return reg[argv[1]].fn(args);
}
