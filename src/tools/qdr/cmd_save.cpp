// qdr save ...: the world save format and slots, as the game writes them.

#include <cstdio>
#include <memory>

#include "data/json_util.h"
#include "platform/saves/save_io.h"
#include "platform/user_paths.h"
#include "data/data_loader.h"
#include "sim/campaign/world_turn_sim.h"
#include "platform/saves/save_service.h"
#include "tools/qdr/qdr_command.h"

namespace {

using qdr::ojson;
using qdr::SaveService;
namespace cli = qdr::cli;

// Encodes, decodes, lists and writes world saves through SaveService. Encode and write both read a
// campaign JSON file with the same helper, which prints its own error, so they only return
// failure. Encode wraps that JSON directly, while write first loads it into a WorldTurnSim and
// refuses what the sim refuses. The commands that work on slots install the optional user
// directory before their first slot access and keep it until they return.
bool read_campaign(const std::string& path, ojson& out) {
  std::string text;
  if (qdr::save_io::read_file(path, text) != qdr::save_io::ReadStatus::OK) {
    std::fprintf(stderr, "qdr save: cannot read %s\n", path.c_str());
    return false;
  }
  bool ok = false;
  std::string why;
  out = qdr::parse_json(text, ok, why);
  // Two cases share this exit: text that does not parse shows the parser's reason, while valid
  // JSON such as an array is refused for not being an object.
  if (!ok || !out.is_object()) {
    std::fprintf(stderr, "qdr save: %s: %s\n", path.c_str(), ok ? "not a JSON object" : why.c_str());
    return false;
  }
  return true;
}

// The user data directory of --user-dir for the rest of the command.
struct UserDirOption {
  explicit UserDirOption(const cli::Args& args) {
    if (auto dir = args.get("user-dir")) {
      paths = std::make_unique<qdr::FixedUserPaths>(*dir);
      use = std::make_unique<qdr::ScopedSeam<qdr::UserPaths>>(*paths);
    }
  }
  // Keep this ahead of `use`: members are destroyed in reverse, so the seam is gone before the
  // paths it refers to.
  std::unique_ptr<qdr::FixedUserPaths> paths;
  std::unique_ptr<qdr::ScopedSeam<qdr::UserPaths>> use;
};

int cmd_encode(const std::vector<std::string>& argv) {
  cli::Args args(argv);
  if (!args.ok() || args.positionals().size() != 2) {
    std::fprintf(stderr, "usage: qdr save encode CAMPAIGN.json FILE\n");
    return cli::EXIT_USAGE;
  }
  ojson campaign;
  if (!read_campaign(args.positionals()[0], campaign)) return cli::EXIT_FAILED;
  std::string bytes = SaveService::_encode_world_bytes(SaveService::_build_world_payload(campaign));
  // Empty bytes mean there is nothing to write, and testing them first keeps an existing file from
  // being replaced by an empty one.
  if (bytes.empty() || !cli::write_text_file(args.positionals()[1], bytes)) {
    std::fprintf(stderr, "qdr save: cannot write %s\n", args.positionals()[1].c_str());
    return cli::EXIT_FAILED;
  }
  std::printf("bytes=%zu\n", bytes.size());
  return cli::EXIT_OK;
}

int cmd_decode(const std::vector<std::string>& argv) {
  cli::Args args(argv);
  if (!args.ok() || args.positionals().size() != 1) {
    std::fprintf(stderr, "usage: qdr save decode FILE\n");
    return cli::EXIT_USAGE;
  }
  ojson payload = SaveService::_read_world_payload(args.positionals()[0]);
  // An empty payload stands for a file that could not be read as a save. The answer goes to
  // stdout, so a script should test the exit code before parsing the output.
  if (payload.empty()) {
    std::printf("unreadable\n");
    return cli::EXIT_FAILED;
  }
  std::printf("%s\n", qdr::dump_json(payload).c_str());
  return cli::EXIT_OK;
}

int cmd_slots(const std::vector<std::string>& argv) {
  cli::Args args(argv);
  if (!args.ok() || !args.positionals().empty()) {
    std::fprintf(stderr, "usage: qdr save slots --user-dir DIR\n");
    return cli::EXIT_USAGE;
  }
  UserDirOption user_dir(args);
  for (const auto& e : SaveService::list_save_slots()) {
    // Fields absent from an entry print as false or 0, so each line carries the same set of names.
    std::printf("slot_id=%s exists=%s corrupted=%s day=%lld campaign_group=%s stat_sig=%s\n",
                qdr::read_str(e, "slot_id").c_str(), qdr::read_bool(e, "exists", false) ? "true" : "false",
                qdr::read_bool(e, "corrupted", false) ? "true" : "false",
                static_cast<long long>(qdr::read_int(e, "game_day", 0)), qdr::read_str(e, "campaign_group").c_str(),
                qdr::read_str(e, "stat_sig").c_str());
  }
  return cli::EXIT_OK;
}

int cmd_write(const std::vector<std::string>& argv) {
  cli::Args args(argv);
  auto repeat = args.get_int("repeat");
  // --repeat is optional, but 0 or a negative count is refused, so at least one write is tried.
  if (!args.ok() || args.positionals().size() != 1 || !args.has("slot") || (repeat && *repeat < 1)) {
    std::fprintf(stderr, "usage: qdr save write --user-dir DIR --slot ID CAMPAIGN.json [--repeat N]\n");
    return cli::EXIT_USAGE;
  }
  UserDirOption user_dir(args);
  ojson campaign;
  if (!read_campaign(args.positionals()[0], campaign)) return cli::EXIT_FAILED;
  // The campaign object the game would hold, written through the game's own call.
  qdr::DataLoader loader(args.data_dir());
  loader.load_all();
  qdr::WorldTurnSim sim;
  // The tables are attached before load_save_json, so they are in place while the campaign is
  // being loaded.
  sim.data = &loader;
  std::string why;
  // Loading can refuse JSON that read_campaign accepted, since that helper checks only for an
  // object. Nothing has been written to the slot at this point.
  if (!sim.load_save_json(campaign, &why)) {
    std::fprintf(stderr, "qdr save: %s is not a campaign: %s\n", args.positionals()[0].c_str(), why.c_str());
    return cli::EXIT_FAILED;
  }
  // The choice between autosave and plain save compares resolved file paths, not ids, so any id
  // that leads to the auto_0 file takes the autosave route.
  std::string slot = args.get_or("slot", "auto_0");
  // The game writes auto_0 only as its autosave, which first moves the older autosaves down.
  const bool autosave = SaveService::slot_paths(slot).path == SaveService::slot_paths("auto_0").path;
  long long n = repeat ? *repeat : 1;
  long long failed = 0;
  // A failed write is counted and the loop goes on. With --repeat 5 and one failure the line reads
  // writes=5 failed=1, and the command exits with failure.
  for (long long i = 0; i < n; ++i)
    if (!(autosave ? SaveService::save_autosave(sim) : SaveService::save_world(sim, slot))) ++failed;
  std::printf("writes=%lld failed=%lld\n", n, failed);
  return failed == 0 ? cli::EXIT_OK : cli::EXIT_FAILED;
}

QDR_COMMAND("save encode", "save encode CAMPAIGN.json FILE   write a campaign as a save file", cmd_encode);
QDR_COMMAND("save decode", "save decode FILE   print the campaign JSON of a readable save", cmd_decode);
QDR_COMMAND("save slots", "save slots --user-dir DIR   one line per world save slot", cmd_slots);
QDR_COMMAND("save write",
            "save write --user-dir DIR --slot ID CAMPAIGN.json [--repeat N]   write a slot as the game does "
            "(auto_0 as an autosave: the five autosaves rotate on a new day or campaign)",
            cmd_write);

}  // namespace
