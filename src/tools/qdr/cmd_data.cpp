// qdr data check: loads the seven tables, reports their sizes and every problem the
// validation finds (one line each).

#include <cstdio>

#include "data/data_loader.h"
#include "data/data_validator.h"
#include "tools/qdr/qdr_command.h"

namespace {

int cmd_data_check(const std::vector<std::string>& argv) {
  qdr::cli::Args args(argv);
  if (!args.ok() || args.positionals().size() > 1) {
    std::fprintf(stderr, "usage: qdr data check [DIR] [--data DIR]\n");
    return qdr::cli::EXIT_USAGE;
  }
  std::string dir = args.positionals().empty() ? args.data_dir() : args.positionals()[0];
  qdr::DataLoader loader(dir);
  bool ok = loader.load_all();
  std::printf("factions=%zu heroes=%zu units=%zu protocols=%zu laws=%zu skills=%zu relics=%zu load_all=%s\n",
              loader.factions.size(), loader.heroes.size(), loader.units.size(), loader.protocols.size(),
              loader.laws.size(), loader.skills.size(), loader.relics.size(), ok ? "true" : "false");
  auto problems = qdr::DataValidator::check(loader);
  for (const auto& p : problems) std::printf("%s\n", p.line().c_str());
  return ok && problems.empty() ? qdr::cli::EXIT_OK : qdr::cli::EXIT_FAILED;
}

QDR_COMMAND("data check", "data check [DIR]   load the seven data tables, print their sizes and every data problem", cmd_data_check);

}  // namespace
