// qdr arena draft / battle: a player's draft order confirmed as the draft screen does, and the arena
// battle set up from kept match parameters, played by the AI on both sides.

#include <cstdio>
#include <string>
#include <vector>

#include "data/data_loader.h"
#include "data/json_util.h"
#include "sim/arena/arena_draft_confirm.h"
#include "sim/arena/arena_match_setup.h"
#include "sim/battle/battle_ai.h"
#include "sim/battle/hex_combat_sim.h"
#include "tools/qdr/qdr_command.h"
#include "tools/qdr/qdr_load.h"

namespace {

using qdr::ojson;
namespace cli = qdr::cli;

// Far beyond any battle's length under sudden death; only a broken battle meets it.
constexpr int64_t MAX_ARENA_TURNS = 5000;

const char* const DRAFT_USAGE =
    "usage: qdr arena draft --seed S [--faction F] [--hero I] [--opponent F] [--opponent-hero I] [--tier T] "
    "[--rerolls N] [--growth I] [--talent I] [--relic I] [--packs I,J,K] [--online] "
    "[--match-out FILE --battle-seed B] [--data DIR]\n";

// Writes the stacks as id:count pairs parted by commas, so 5 of unit x and 2 of unit y give
// "x:5,y:2". An empty army gives an empty string.
std::string army_text(const qdr::Army& army) {
  std::string s;
  for (const qdr::ArmyStack& st : army) s += (s.empty() ? "" : ",") + st.unit_id + ":" + std::to_string(st.count);
  return s;
}

std::string join(const std::vector<std::string>& items) {
  std::string s;
  for (const std::string& i : items) s += (s.empty() ? "" : ",") + i;
  return s;
}

// An index option: absent keeps `def`; present must lie in [0, size).
bool read_index(cli::Args& args, const std::string& key, int64_t size, int64_t& out) {
  // A missing value is a success only while args.ok() still holds. The caller's value in `out`
  // then stays as it was, without a range check.
  auto v = args.get_int(key);
  if (!v) return args.ok();
  if (*v < 0 || *v >= size) {
    std::fprintf(stderr, "--%s %lld: out of range (0 to %lld)\n", key.c_str(), *v, static_cast<long long>(size) - 1);
    return false;
  }
  out = *v;
  return true;
}

// Reads exactly three indices from "I,J,K". On false, `out` may already hold the leading parts, so
// the caller must not go on with it. Upper bounds depend on the offers and are left to the caller.
bool parse_packs(const std::string& text, std::array<int64_t, 3>& out) {
  size_t pos = 0;
  for (int s = 0; s < 3; ++s) {
    const size_t comma = text.find(',', pos);
    // The first two parts must be followed by a comma and the third must not: "1,2" fails at s=1,
    // "1,2,3,4" at s=2.
    if ((s < 2) != (comma != std::string::npos)) return false;
    const std::string part = text.substr(pos, s < 2 ? comma - pos : std::string::npos);
    // Digits only, and at most three of them, so signs and spaces are refused and std::stoll
    // cannot throw. Each index therefore lies between 0 and 999.
    if (part.empty() || part.size() > 3 || part.find_first_not_of("0123456789") != std::string::npos) return false;
    out[static_cast<size_t>(s)] = std::stoll(part);
    pos = comma + 1;
  }
  return true;
}

// Builds one side's output line. Level, bars and stats that the hero lacks are printed as 0, so
// the line has the same fields for every hero.
std::string side_line(const char* side, const std::string& faction, const ojson& hero, const std::string& growth,
                      const std::string& talent, const std::string& relic, const std::string& packs,
                      const ojson& army) {
  const ojson* stats = qdr::read_obj(hero, "stats");
  // A named object, since `st` is a reference and needs something that outlives it when the hero
  // has no stats.
  const ojson none = ojson::object();
  const ojson& st = stats ? *stats : none;
  return std::string("side=") + side + " faction=" + faction + " hero=" + qdr::read_str(hero, "id") +
         " growth=" + growth + " talent=" + talent + " relic=" + relic + " packs=" + packs +
         " level=" + std::to_string(qdr::read_int(hero, "level", 0)) + " atk=" + std::to_string(qdr::read_int(st, "atk", 0)) +
         " def=" + std::to_string(qdr::read_int(st, "def", 0)) + " sp=" + std::to_string(qdr::read_int(st, "sp", 0)) +
         " knw=" + std::to_string(qdr::read_int(st, "knw", 0)) +
         " bars=" + std::to_string(qdr::read_int(hero, "relic_concentration_bars", 0)) +
         " army=" + army_text(qdr::army_from_json(army)) + "\n";
}

// Replays a draft from its seed: roll the offers, apply the rerolls, check the picks against what
// is then on offer, confirm, and print. The report reaches stdout only at the very end, so a
// failed run leaves nothing there but a message on stderr at most.
int cmd_arena_draft(const std::vector<std::string>& argv) {
  cli::Args args(argv, {"online"});
  auto seed = args.get_int("seed");
  auto battle_seed = args.get_int("battle-seed");
  auto rerolls = args.get_int("rerolls");
  // Both seeds must lie in 0 to SEED_MASK. --match-out and --battle-seed are accepted only
  // together, which is what lets the match record below dereference battle_seed without another
  // test.
  if (!args.ok() || !seed || *seed < 0 || *seed > qdr::ArenaDraftConfirm::SEED_MASK || !args.positionals().empty() ||
      args.has("match-out") != battle_seed.has_value() ||
      (battle_seed && (*battle_seed < 0 || *battle_seed > qdr::ArenaDraftConfirm::SEED_MASK)) ||
      (rerolls && *rerolls < 0)) {
    std::fputs(DRAFT_USAGE, stderr);
    return cli::EXIT_USAGE;
  }
  qdr::DataLoader data(args.data_dir());
  if (!data.load_all()) {
    std::fprintf(stderr, "data set at %s not loadable\n", data.data_dir.c_str());
    return cli::EXIT_FAILED;
  }
  qdr::DraftSelection picks;
  // The current members of `picks` serve as fallbacks, so the defaults are those of DraftSelection
  // and are not repeated here.
  picks.faction = args.get_or("faction", picks.faction);
  picks.enemy_faction = args.get_or("opponent", picks.enemy_faction);
  picks.ai_tier = args.get_or("tier", picks.ai_tier);
  picks.online = args.has("online");
  for (const std::string& f : {picks.faction, picks.enemy_faction})
    if (!data.factions.has(f)) {
      std::fprintf(stderr, "unknown faction %s\n", f.c_str());
      return cli::EXIT_USAGE;
    }
  if (!qdr::ArenaDraftConfirm::is_tier(picks.ai_tier)) {
    std::fprintf(stderr, "unknown tier %s (CASUAL, STANDARD or MASTER)\n", picks.ai_tier.c_str());
    return cli::EXIT_USAGE;
  }
  const auto own_heroes = data.get_faction_heroes(picks.faction);
  const auto enemy_heroes = data.get_faction_heroes(picks.enemy_faction);
  // Must come before the hero lookup: read_index does not check an absent --hero, so an empty list
  // would be indexed out of bounds.
  if (own_heroes.empty() || enemy_heroes.empty()) {
    std::fprintf(stderr, "faction %s has no heroes: the draft cannot be confirmed\n",
                 own_heroes.empty() ? picks.faction.c_str() : picks.enemy_faction.c_str());
    return cli::EXIT_FAILED;
  }
  const auto n_own = static_cast<int64_t>(own_heroes.size());
  const auto n_enemy = static_cast<int64_t>(enemy_heroes.size());
  // The own hero has to be settled first, because the mirror rule below takes its index.
  if (!read_index(args, "hero", n_own, picks.hero_idx)) return cli::EXIT_USAGE;
  // The opponent's hero follows the mirror rule unless it was picked by hand.
  picks.enemy_hero_idx = qdr::ArenaDraftConfirm::avoid_mirror(picks.faction, picks.hero_idx, picks.enemy_faction, 0, n_enemy);
  if (!read_index(args, "opponent-hero", n_enemy, picks.enemy_hero_idx)) return cli::EXIT_USAGE;

  const ojson& hero = own_heroes[static_cast<size_t>(picks.hero_idx)];
  int64_t draft_seed = *seed;
  // These offers belong to the seed as given. Their packs are kept to the end; the rerolls below
  // replace just the talents and relics.
  qdr::DraftOffers offers = qdr::ArenaDraftConfirm::roll_offers(data, picks.faction, hero, draft_seed);
  int64_t used = 0;
  // Each pass asks for the remaining allowance before using one up. Asking for more rerolls than
  // the hero has fails the whole command rather than stopping at the limit.
  for (long long i = 0; i < (rerolls ? *rerolls : 0); ++i) {
    if (qdr::ArenaDraftConfirm::rerolls_left(hero, used) <= 0) {
      std::fprintf(stderr, "reroll %lld refused: the hero allows %lld\n", i + 1,
                   static_cast<long long>(qdr::ArenaDraftSim::hero_rerolls(hero)));
      return cli::EXIT_FAILED;
    }
    ++used;
    // Seeds form a chain, each derived from the one before, so two rerolls end on the second
    // successor of --seed. That last seed is also the one confirmed and printed.
    draft_seed = qdr::ArenaDraftConfirm::next_reroll_seed(draft_seed);
    offers.skills = qdr::ArenaDraftConfirm::roll_talents(data, draft_seed);
    offers.relics = qdr::ArenaDraftConfirm::roll_relics(data, draft_seed);
  }
  // Checked only after the rerolls, since the talent and relic indices refer to the final offers.
  if (!read_index(args, "growth", 3, picks.growth_idx) ||
      !read_index(args, "talent", static_cast<int64_t>(offers.skills.size()), picks.skill_idx) ||
      !read_index(args, "relic", static_cast<int64_t>(offers.relics.size()), picks.relic_idx))
    return cli::EXIT_USAGE;
  if (auto packs = args.get("packs")) {
    if (!parse_packs(*packs, picks.pack_idx)) {
      std::fprintf(stderr, "--packs %s: three indices I,J,K\n", packs->c_str());
      return cli::EXIT_USAGE;
    }
    // An index for a slot without offers is let through unchecked. Elsewhere it must be below the
    // slot's count: with 3 offers, 0 to 2 pass.
    for (size_t s = 0; s < 3; ++s)
      if (!offers.packs[s].empty() && picks.pack_idx[s] >= static_cast<int64_t>(offers.packs[s].size())) {
        std::fprintf(stderr, "--packs: slot %zu has %zu offers\n", s, offers.packs[s].size());
        return cli::EXIT_USAGE;
      }
  }
  // Takes the seed as advanced by the rerolls, together with the offers rolled from it. An empty
  // result ends the command with no message from here.
  const auto draft = qdr::ArenaDraftConfirm::confirm(data, draft_seed, picks, offers);
  if (!draft) return cli::EXIT_FAILED;

  std::string out = "seed=" + std::to_string(draft_seed) +
                    " rerolls_left=" + std::to_string(qdr::ArenaDraftConfirm::rerolls_left(hero, used)) + "\n";
  for (size_t i = 0; i < offers.skills.size(); ++i)
    out += "talent i=" + std::to_string(i) + " id=" + offers.skills[i].skill_id +
           " next_level=" + std::to_string(offers.skills[i].next_level) + " subs=" + join(offers.skills[i].subs) + "\n";
  for (size_t i = 0; i < offers.relics.size(); ++i)
    out += "relic i=" + std::to_string(i) + " id=" + qdr::read_str(offers.relics[i], "id") + "\n";
  for (size_t s = 0; s < 3; ++s)
    for (size_t i = 0; i < offers.packs[s].size(); ++i) {
      const qdr::ArmyPack& p = offers.packs[s][i];
      out += "pack slot=" + std::to_string(s) + " i=" + std::to_string(i) + " id=" + p.id +
             " cap_value=" + std::to_string(p.cap_value) + " stacks=" + army_text(p.stacks) + "\n";
    }
  const ojson& x = draft->extras;
  // Side a's talent, relic and packs are read from the extras, while side b's come from the
  // draft's own members. Both armies are in the extras.
  out += side_line("a", draft->fa, draft->ha, draft->growth_a, qdr::read_str(x, "skill_id"),
                   qdr::read_str(x, "draft_relic"), qdr::read_str(x, "draft_packs"), x["drafted_army_a"]);
  out += side_line("b", draft->fb, draft->hb, draft->growth_b, draft->talent_b, draft->relic_b, draft->packs_b,
                   x["drafted_army_b"]);
  out += "extras ai_tier=" + qdr::read_str(x, "ai_tier") + " draft_relic=" + qdr::read_str(x, "draft_relic") +
         " draft_packs=" + qdr::read_str(x, "draft_packs") + "\n";

  // The record's "seed" is the battle seed, not the draft seed. cmd_arena_battle reads this file
  // back and refuses a record without it, so the key and its range must agree in both commands.
  if (auto path = args.get("match-out")) {
    const ojson params{{"fa", draft->fa}, {"ha", draft->ha},         {"fb", draft->fb},
                       {"hb", draft->hb}, {"sk", draft->extras}, {"seed", *battle_seed}};
    if (!cli::write_text_file(*path, qdr::dump_json_pretty(params) + "\n")) {
      std::fprintf(stderr, "cannot write %s\n", path->c_str());
      return cli::EXIT_FAILED;
    }
  }
  std::fwrite(out.data(), 1, out.size(), stdout);
  return cli::EXIT_OK;
}

// Rebuilds both sides from a match record and lets the AI play every turn. A battle that stops
// undecided still returns EXIT_OK, so callers must look at finished= in the output.
int cmd_arena_battle(const std::vector<std::string>& argv) {
  cli::Args args(argv, {"swap-sides"});
  if (!args.ok() || !args.has("match") || !args.positionals().empty()) {
    std::fputs("usage: qdr arena battle --match FILE [--swap-sides] [--data DIR]\n", stderr);
    return cli::EXIT_USAGE;
  }
  ojson params;
  if (!cli::read_json_file(*args.get("match"), params)) return cli::EXIT_FAILED;
  // The object test comes first so that a record of another JSON type never reaches opt_int.
  const auto seed = params.is_object() ? qdr::opt_int(params, "seed") : std::nullopt;
  if (!params.is_object() || !seed || *seed < 0 || *seed > qdr::ArenaDraftConfirm::SEED_MASK) {
    std::fprintf(stderr, "%s: no match record with a seed from 0 to 2147483647\n", args.get("match")->c_str());
    return cli::EXIT_FAILED;
  }
  qdr::DataLoader data(args.data_dir());
  if (!data.load_all()) {
    std::fprintf(stderr, "data set at %s not loadable\n", data.data_dir.c_str());
    return cli::EXIT_FAILED;
  }
  qdr::ArenaBattleSides sides = qdr::ArenaMatchSetup::sides_from_params(data, params);
  // Has to happen before setup, which fills the simulator from `sides`.
  if (args.has("swap-sides")) qdr::ArenaMatchSetup::swap_sides(sides);
  qdr::HexCombatSim b;
  qdr::ArenaMatchSetup::setup(b, data, sides, false);
  // Closes the tactics phase straight after setup, with no moves made in it, before the first AI
  // turn is asked for.
  b.finish_tactics_phase();
  int64_t turns = 0;
  // Stops when the battle is finished, when no stack is active, or at the cap. `turns` counts the
  // take_turn calls, so a battle cut off by the cap shows turns=5000.
  for (; turns < MAX_ARENA_TURNS && !b.finished && b.get_active_stack(); ++turns) qdr::BattleAI::take_turn(b);

  // Column and row are parted by a comma and cells by a semicolon: cells (3,4) and (5,6) give
  // "3,4;5,6".
  std::string obstacles;
  for (const qdr::Cell& c : sides.obstacles)
    obstacles += (obstacles.empty() ? "" : ";") + std::to_string(c.c) + "," + std::to_string(c.r);
  const std::string out = "winner=" + std::to_string(b.winner_side) + " finished=" + (b.finished ? "true" : "false") +
                          " rounds=" + std::to_string(b.round_num) + " turns=" + std::to_string(turns) +
                          " sudden_death=" + std::to_string(b.arena_sudden_death_round) + " obstacles=" + obstacles +
                          " digest=" + b.arena_state_digest() + "\n";
  std::fwrite(out.data(), 1, out.size(), stdout);
  return cli::EXIT_OK;
}

}  // namespace

QDR_COMMAND("arena draft",
            "arena draft --seed S [--faction F] [--hero I] [--opponent F] [--opponent-hero I] [--tier T] [--rerolls N] "
            "[--growth I] [--talent I] [--relic I] [--packs I,J,K] [--online] [--match-out FILE --battle-seed B]   "
            "a player's draft order and its confirmation",
            cmd_arena_draft);
QDR_COMMAND("arena battle", "arena battle --match FILE [--swap-sides]   the arena battle of a match record, AI on both sides",
            cmd_arena_battle);
