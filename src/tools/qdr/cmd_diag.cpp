// qdr diag ...: campaign diagnostics reports in a user data directory, as the game keeps them.

#include <cstdio>
#include <memory>
#include <string>

#include "data/data_loader.h"
#include "platform/campaign_diagnostics.h"
#include "platform/saves/save_service.h"
#include "platform/user_paths.h"
#include "sim/campaign/world_turn_sim.h"
#include "tools/qdr/qdr_command.h"
#include "tools/qdr/qdr_load.h"

namespace {

using qdr::CampaignDiagnostics;
using qdr::ojson;
namespace cli = qdr::cli;

// Takes one diagnostics snapshot of a saved campaign, or prints the newest report, inside the
// directory given by --user-dir. Both commands demand that option and install it through a
// ScopedSeam before they call CampaignDiagnostics. A capture loads the campaign with its data
// tables, turns diagnostics on if asked, derives the campaign's group key and passes it on with
// the sim.
int cmd_capture(const std::vector<std::string>& argv) {
  cli::Args args(argv, {"enable"});
  if (!args.ok() || args.positionals().size() != 1 || !args.has("user-dir")) {
    std::fprintf(stderr,
                 "usage: qdr diag capture --user-dir DIR CAMPAIGN.json [--checkpoint C] [--enable] [--data DIR]\n");
    return cli::EXIT_USAGE;
  }
  qdr::FixedUserPaths paths(args.get_or("user-dir", ""));
  // The seam holds on to paths, so it is declared after it and ends first.
  qdr::ScopedSeam<qdr::UserPaths> use_paths(paths);
  const std::string& path = args.positionals()[0];
  qdr::DataLoader loader(args.data_dir());
  loader.load_all();
  qdr::WorldTurnSim sim;
  if (!cli::load_campaign_state(path, sim, &loader)) return cli::EXIT_FAILED;
  // The setting is written before the capture so that the capture already runs with it on. Without
  // --enable the stored setting stays as it is.
  if (args.has("enable") && !CampaignDiagnostics::set_enabled(true)) {
    std::fprintf(stderr, "qdr diag: cannot write the diagnostics setting\n");
    return cli::EXIT_FAILED;
  }
  // The group key the save service hands the capture.
  const std::string key =
      qdr::SaveService::_campaign_group_key(qdr::SaveService::_build_world_payload(sim.to_save_json()));
  auto res = CampaignDiagnostics::_capture(sim, key, std::string(qdr::SaveService::CURRENT_RULE_VERSION),
                                           args.get_or("checkpoint", "progress"));
  const bool written = res.status == CampaignDiagnostics::CaptureStatus::WRITTEN;
  std::printf("report_id=%s snapshots=%lld written=%s\n", res.report_id.c_str(), static_cast<long long>(res.snapshots),
              written ? "true" : "false");
  // Only FAILED is an error. A status that is neither WRITTEN nor FAILED prints written=false yet
  // exits with success, so callers must read the line to tell whether a snapshot was stored.
  return res.status == CampaignDiagnostics::CaptureStatus::FAILED ? cli::EXIT_FAILED : cli::EXIT_OK;
}

int cmd_latest(const std::vector<std::string>& argv) {
  cli::Args args(argv);
  if (!args.ok() || !args.positionals().empty() || !args.has("user-dir")) {
    std::fprintf(stderr, "usage: qdr diag latest --user-dir DIR\n");
    return cli::EXIT_USAGE;
  }
  qdr::FixedUserPaths paths(args.get_or("user-dir", ""));
  qdr::ScopedSeam<qdr::UserPaths> use_paths(paths);
  const std::string text = CampaignDiagnostics::latest_report_text();
  // Having no report is not an error: nothing is printed and the command succeeds.
  if (!text.empty()) std::printf("%s\n", text.c_str());
  return cli::EXIT_OK;
}

QDR_COMMAND("diag capture",
            "diag capture --user-dir DIR CAMPAIGN.json [--checkpoint C] [--enable]   one diagnostics snapshot",
            cmd_capture);
QDR_COMMAND("diag latest", "diag latest --user-dir DIR   the newest diagnostics report as indented JSON", cmd_latest);

}  // namespace
