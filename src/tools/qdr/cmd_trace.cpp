// qdr trace ...: the campaign trace's checkpoint of a campaign, as the game would queue it.

#include <cstdio>
#include <string>

#include "data/data_loader.h"
#include "platform/campaign_trace.h"
#include "sim/campaign/world_turn_sim.h"
#include "tools/qdr/qdr_command.h"
#include "tools/qdr/qdr_load.h"

namespace {

using qdr::ojson;
namespace cli = qdr::cli;

// Runs the checkpoint for the single campaign file given. Stdout carries either the JSON line or a
// skipped= line with exit code 1, while usage and load errors go to stderr.
int cmd_checkpoint(const std::vector<std::string>& argv) {
  cli::Args args(argv);
  const std::string kind = args.get_or("kind", "");
  // A missing --kind reads as "", which matches none of the three kinds, so the option is in
  // effect required.
  if (!args.ok() || args.positionals().size() != 1 || (kind != "start" && kind != "day" && kind != "finish")) {
    std::fprintf(stderr, "usage: qdr trace checkpoint CAMPAIGN.json --kind start|day|finish [--data DIR]\n");
    return cli::EXIT_USAGE;
  }
  const std::string& path = args.positionals()[0];
  // The sim keeps a bare pointer to the loader, so the loader is declared first and is destroyed
  // after it.
  qdr::DataLoader loader(args.data_dir());
  loader.load_all();
  qdr::WorldTurnSim sim;
  if (!cli::load_campaign_state(path, sim, &loader)) return cli::EXIT_FAILED;
  const std::string reason = qdr::CampaignTrace::_skip_reason(sim, kind);
  if (!reason.empty()) {
    std::printf("skipped=%s\n", reason.c_str());
    return cli::EXIT_FAILED;
  }
  std::printf("%s\n", qdr::dump_json(qdr::CampaignTrace::_summarize(sim, kind)).c_str());
  return cli::EXIT_OK;
}

QDR_COMMAND("trace checkpoint",
            "trace checkpoint CAMPAIGN.json --kind start|day|finish   the trace checkpoint of a campaign as one JSON line",
            cmd_checkpoint);

}  // namespace
