// qdr-ui-bench SUBCOMMAND [options]: frame and service timings of the screens (Release builds).

#include <QApplication>

#include <cstdio>

#include "tools/ui_bench/ui_bench.h"

int main(int argc, char** argv) {
  // Must come before QApplication, which picks its platform plugin when constructed; a value
  // already in the environment is kept.
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  auto& reg = qdr::uibench::bench_registry();
  // Tested with count() because reg[...] would insert an empty entry for an unknown name.
  if (argc < 2 || !reg.count(argv[1])) {
    std::fprintf(stderr, "usage: qdr-ui-bench SUBCOMMAND [options]\n");
    for (auto& [name, info] : reg) std::fprintf(stderr, "  %s %s\n", name.c_str(), info.usage.c_str());
    return 2;
  }
  std::vector<std::string> args(argv + 2, argv + argc);
  try {
    return reg[argv[1]].fn(args);
  } catch (const qdr::uibench::BadOption& e) {
    // Scenario lines already printed come out before the error.
    std::fflush(stdout);
    std::fprintf(stderr, "qdr-ui-bench: %s\n", e.what());
    return 2;
  }
}
