// qdr campaign route / walk: plan and walk a hero's route on a saved campaign, headless.

#include <cstdio>
#include <string>
#include <vector>

#include "data/data_loader.h"
#include "sim/campaign/world_turn_sim.h"
#include "tools/qdr/qdr_command.h"
#include "tools/qdr/qdr_load.h"

namespace {

using qdr::Cell;
using qdr::ojson;

// Plans a hero's route on a saved campaign and, for the walk command, carries it out and reports
// what the hero met. Both commands parse the same three options, load the state into a local
// WorldTurnSim and ask it for a RoutePlan. A plan can have two legs joined by a travel link: the
// path, the crossing, then the post path. The route command prints the joined plan, while the walk
// command moves leg by leg, merges the two results and saves the changed state when --out is
// given.
struct MoveArgs {
  std::string state_path;
  int64_t pid = 0;
  Cell goal;
};

// Reads --state, --player and --to; prints the usage line and returns false when they are malformed.
bool read_move_args(qdr::cli::Args& args, const char* usage, MoveArgs& out) {
  auto state = args.get("state");
  auto pid = args.get_int("player");
  auto to = args.get("to");
  // parse_cell_key comes last because it dereferences `to`, which the earlier tests have shown to
  // be present.
  if (!args.ok() || !state || !pid || !to || !args.positionals().empty() || !qdr::parse_cell_key(*to, out.goal)) {
    std::fprintf(stderr, "usage: %s\n", usage);
    return false;
  }
  out.state_path = *state;
  out.pid = static_cast<int64_t>(*pid);
  return true;
}

bool load_state(const std::string& path, qdr::WorldTurnSim& sim) {
  return qdr::cli::load_campaign_state(path, sim, nullptr);
}

std::string cells_text(const std::vector<Cell>& cells) {
  std::string out;
  for (Cell c : cells) {
    // The space goes in front of later cells, so an empty list gives an empty string and no space
    // trails.
    if (!out.empty()) out += ' ';
    out += qdr::cell_key(c);
  }
  return out;
}

const char* bool_text(bool b) { return b ? "true" : "false"; }

const char* ROUTE_USAGE = "qdr campaign route --state FILE --player P --to C,R [--data DIR]";
const char* WALK_USAGE = "qdr campaign walk --state FILE --player P --to C,R [--out FILE] [--data DIR]";

int cmd_campaign_route(const std::vector<std::string>& argv) {
  qdr::cli::Args args(argv);
  MoveArgs m;
  if (!read_move_args(args, ROUTE_USAGE, m)) return qdr::cli::EXIT_USAGE;
  qdr::WorldTurnSim sim;
  if (!load_state(m.state_path, sim)) return qdr::cli::EXIT_FAILED;
  const qdr::RoutePlan plan = sim.hero_route_plan(m.pid, m.goal);
  const double mp = sim.hero_mp(m.pid);
  std::vector<Cell> whole = plan.path;
  std::string link;
  if (plan.via_link) {
    link = plan.link_kind + " " + qdr::cell_key(plan.link_entry) + ">" + qdr::cell_key(plan.link_exit);
    // The exit cell goes between the two legs, so the printed path shows the far side of the
    // crossing before the post path begins.
    whole.push_back(plan.link_exit);
    whole.insert(whole.end(), plan.post_path.begin(), plan.post_path.end());
  }
  std::printf("reachable=%s\n", bool_text(plan.reachable));
  std::printf("cost=%s\n", qdr::WorldTurnSim::format_mp(plan.cost).c_str());
  // An unreachable goal spends nothing and shows the full budget. With 10 points and a cost of
  // 3.5, a reachable one shows 6.5.
  std::printf("mp_left=%s\n", qdr::WorldTurnSim::format_mp(plan.reachable ? mp - plan.cost : mp).c_str());
  std::printf("link=%s\n", link.c_str());
  std::printf("path=%s\n", cells_text(whole).c_str());
  return qdr::cli::EXIT_OK;
}

// The second leg's findings overwrite the first's, as later steps of one walk do.
qdr::MoveResult merge_legs(const qdr::MoveResult& a, const qdr::MoveResult& b) {
  // Starting from b keeps the second leg's stopping cell and encounters. The caller merges only
  // after an uninterrupted first leg, so no encounter, chest or opened town in a is lost.
  qdr::MoveResult r = b;
  r.moved = a.moved + b.moved;
  if (r.captured_mine.empty()) r.captured_mine = a.captured_mine;
  if (r.pickup_msg.empty()) r.pickup_msg = a.pickup_msg;
  // Type and amount move together, so the type from one leg is never paired with the amount from
  // the other.
  if (!r.pickup_res_type) {
    r.pickup_res_type = a.pickup_res_type;
    r.pickup_res_amt = a.pickup_res_amt;
  }
  return r;
}

bool interrupted(const qdr::MoveResult& r) {
  // Player 0 counts as a real encounter, hence >= 0 with negative values meaning none. Captured
  // mines and pickups are not tested, so they do not keep the hero from crossing a link.
  return !r.encounter_key.empty() || r.encounter_hero_pid >= 0 || r.encounter_sanctum_pid >= 0 ||
         !r.chest_key.empty() || r.opened_town;
}

int cmd_campaign_walk(const std::vector<std::string>& argv) {
  qdr::cli::Args args(argv);
  MoveArgs m;
  if (!read_move_args(args, WALK_USAGE, m)) return qdr::cli::EXIT_USAGE;
  qdr::DataLoader loader(args.data_dir());
  loader.load_all();
  qdr::WorldTurnSim sim;
  if (!load_state(m.state_path, sim)) return qdr::cli::EXIT_FAILED;
  // load_state passes no loader, so the tables are attached here, before planning and moving. The
  // loader is declared before the sim and therefore outlives it.
  sim.data = &loader;

  // Walk the plan the way the map canvas does: path, crossing, post path.
  const qdr::RoutePlan plan = sim.hero_route_plan(m.pid, m.goal);
  qdr::MoveResult res;
  // With an unreachable goal nothing moves, and this preset makes the report show the hero's
  // present cell.
  res.stopped_at = sim.get_hero_cell(m.pid);
  if (plan.reachable) {
    res = sim.move_hero_along_path(m.pid, plan.path);
    // The order matters: use_travel_link makes the crossing itself, so it runs only once the first
    // leg ended undisturbed on the entry cell with enough movement left. MP_EPS forgives a tiny
    // rounding shortfall.
    if (plan.via_link && !interrupted(res) && sim.get_hero_cell(m.pid) == plan.link_entry &&
        sim.hero_mp(m.pid) + qdr::WorldTurnSim::MP_EPS >= static_cast<double>(qdr::WorldTurnSim::LINK_TRAVEL_COST) &&
        sim.use_travel_link(m.pid, plan.link_exit, plan.link_kind)) {
      qdr::MoveResult after = sim.move_hero_along_path(m.pid, plan.post_path);
      // A second leg without a step, such as when the exit is already the goal, takes its stopping
      // cell from the hero's position after the crossing.
      if (after.moved == 0) after.stopped_at = sim.get_hero_cell(m.pid);
      res = merge_legs(res, after);
    }
  }

  std::printf("moved=%lld\n", static_cast<long long>(res.moved));
  std::printf("stopped_at=%s\n", qdr::cell_key(res.stopped_at).c_str());
  std::printf("encounter_key=%s\n", res.encounter_key.c_str());
  std::printf("encounter_hero_pid=%lld\n", static_cast<long long>(res.encounter_hero_pid));
  std::printf("encounter_sanctum_pid=%lld\n", static_cast<long long>(res.encounter_sanctum_pid));
  std::printf("captured_mine=%s\n", res.captured_mine.c_str());
  std::printf("opened_town=%s\n", bool_text(res.opened_town));
  std::printf("chest_key=%s\n", res.chest_key.c_str());
  std::printf("pickup_msg=%s\n", res.pickup_msg.c_str());
  std::printf("zoc_intercept=%s\n", bool_text(res.zoc_intercept));
  if (res.pickup_res_type) std::printf("pickup_res_type=%s\n", res.pickup_res_type->c_str());
  if (res.pickup_res_amt) std::printf("pickup_res_amt=%lld\n", static_cast<long long>(*res.pickup_res_amt));

  if (auto out = args.get("out")) {
    // The report is already printed by now, so a failed write shows only in stderr and the exit
    // code.
    if (!qdr::cli::write_text_file(*out, qdr::dump_json_pretty(sim.to_save_json()) + "\n")) {
      std::fprintf(stderr, "cannot write %s\n", out->c_str());
      return qdr::cli::EXIT_FAILED;
    }
  }
  return qdr::cli::EXIT_OK;
}

QDR_COMMAND("campaign route", "campaign route --state FILE --player P --to C,R   print a hero's route plan",
            cmd_campaign_route);
QDR_COMMAND("campaign walk",
            "campaign walk --state FILE --player P --to C,R [--out FILE]   walk the route, print what it met",
            cmd_campaign_walk);

}  // namespace
