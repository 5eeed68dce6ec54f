// qdr trace ...: the campaign trace's checkpoint of a campaign, as the game would queue it.

#include <cstdio>
#include <string>

#include "data/data_loader.h"
#include "platform/campaign_trace.h"
#include "sim/campaign/world_turn_sim.h"
#include "tools/qdr/qdr_command.h"

namespace {

using qdr::ojson;
namespace cli = qdr::cli;

int cmd_checkpoint(const std::vector<std::string>& argv) {
  cli::Args args(argv);
  const std::string kind = args.get_or("kind", "");
  if (!args.ok() || args.positionals().size() != 1 || (kind != "start" && kind != "day" && kind != "finish")) {
    std::fprintf(stderr, "usage: qdr trace checkpoint CAMPAIGN.json --kind start|day|finish [--data DIR]\n");
    return cli::EXIT_USAGE;
  }
  const std::string& path = args.positionals()[0];
  std::string text;
  if (!cli::read_text_file(path, text)) {
    std::fprintf(stderr, "qdr trace: cannot read %s\n", path.c_str());
    return cli::EXIT_FAILED;
  }
  bool ok = false;
  ojson campaign = qdr::parse_json(text, ok);
  qdr::DataLoader loader(args.data_dir());
  loader.load_all();
  qdr::WorldTurnSim sim;
  sim.data = &loader;
  std::string why;
  if (!ok || !sim.load_save_json(campaign, &why)) {
    std::fprintf(stderr, "qdr trace: %s is not a campaign: %s\n", path.c_str(), why.c_str());
    return cli::EXIT_FAILED;
  }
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
