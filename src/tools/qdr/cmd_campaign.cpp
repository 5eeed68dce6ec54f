// qdr campaign ...: set up campaigns and carry older campaign JSON forward, headless.

#include <cstdio>

#include "data/data_loader.h"
#include "sim/campaign/world_turn_sim.h"
#include "tools/qdr/qdr_command.h"

namespace {

using qdr::ojson;

int cmd_campaign_normalize(const std::vector<std::string>& argv) {
  qdr::cli::Args args(argv);
  if (!args.ok() || args.positionals().size() != 1) {
    std::fprintf(stderr, "usage: qdr campaign normalize FILE [--data DIR]\n");
    return qdr::cli::EXIT_USAGE;
  }
  const std::string& path = args.positionals()[0];
  std::string text;
  if (!qdr::cli::read_text_file(path, text)) {
    std::fprintf(stderr, "cannot read %s\n", path.c_str());
    return qdr::cli::EXIT_FAILED;
  }
  bool ok = false;
  ojson payload = qdr::parse_json(text, ok);
  if (!ok) {
    std::fprintf(stderr, "%s is not JSON\n", path.c_str());
    return qdr::cli::EXIT_FAILED;
  }
  // Normalisation reads no game data.
  qdr::WorldTurnSim sim;
  std::string error;
  if (!sim.load_save_json(payload, &error)) {
    std::fprintf(stderr, "unreadable campaign: %s\n", error.c_str());
    return qdr::cli::EXIT_FAILED;
  }
  std::printf("%s\n", qdr::dump_json(sim.to_save_json()).c_str());
  return qdr::cli::EXIT_OK;
}

QDR_COMMAND("campaign normalize", "campaign normalize FILE   load an older campaign JSON, normalise it, print it",
            cmd_campaign_normalize);

}  // namespace
