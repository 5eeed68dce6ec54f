// qdr data check: loads the seven tables, reports their sizes and every problem the
// validation finds (one line each), then every name missing from a language.

#include <cstdio>
#include <fstream>
#include <sstream>

#include "data/data_loader.h"
#include "data/data_validator.h"
#include "data/name_check.h"
#include "tools/qdr/qdr_command.h"

namespace {

// A JSON file of the data folder (64 MiB at most, as the tables); null when missing or unreadable.
qdr::ojson read_json(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return nullptr;
  in.seekg(0, std::ios::end);
  if (in.tellg() < 0 || in.tellg() > std::streamoff(64LL * 1024 * 1024)) return nullptr;
  in.seekg(0, std::ios::beg);
  std::ostringstream text;
  text << in.rdbuf();
  bool ok = false;
  qdr::ojson root = qdr::parse_json(text.str(), ok);
  return ok ? root : qdr::ojson(nullptr);
}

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
  auto names = qdr::NameCheck::check(loader, read_json(dir + "/i18n/translations.json"),
                                     read_json(dir + "/curated_maps.json"));
  problems.insert(problems.end(), names.begin(), names.end());
  for (const auto& p : problems) std::printf("%s\n", p.line().c_str());
  return ok && problems.empty() ? qdr::cli::EXIT_OK : qdr::cli::EXIT_FAILED;
}

QDR_COMMAND("data check", "data check [DIR]   load the seven data tables, print their sizes and every data problem and missing name", cmd_data_check);

}  // namespace
