// Commands, targeting modes with their validation and hints, the first-tap protocol, deployment swaps.

#include <algorithm>

#include "platform/text_format.h"
#include "ui/battle/hex_battle_view.h"
#include "ui/kit/ui_text.h"

namespace qdr {

namespace {

ojson cell_arg(Cell c) { return ojson::array({c.c, c.r}); }

// Effects that are aimed at the player's own stacks. A protocol whose effect is not listed is
// aimed at enemies, so a new friendly effect must be added here or the view will refuse allies as
// its target.
const char* const BENEFICIAL_EFFECTS[] = {
    "HEAL_REVIVE_BASE_40_SP_50", "SPEED_PLUS_3_TO_5",          "FORCE_MAX_DMG",
    "CLEANSE_STATUS",            "DEF_PLUS_3_TO_6",            "MELEE_DMG_TAKEN_MINUS_15_TO_30",
    "RANGED_DMG_TAKEN_MINUS_25_TO_50", "ATK_DEF_SPEED_PLUS_2_TO_4", "IMMUNE_LV1_LV4_PROTOCOLS",
    "COMBAT_TELEPORT_ALLY",      "SPAWN_1HP_CLONE"};

// These ultimates need no target: start_ult_targeting fires them at once instead of entering an
// aiming mode.
bool is_untargeted_ult(const std::string& id) {
  return id == "OPEN_WEIGHT_SHARE" || id == "NODE_FAILOVER" || id == "AIRGAP_FORTRESS";
}

}  // namespace

// Returns -1 both for a cell off the board and for one out of reach, so callers need a single
// test. The validity check comes first because it guards the array index.
int HexBattleView::_reach_steps(Cell cell) const {
  return HexGrid::is_valid(cell) ? _reach_lookup[static_cast<size_t>(HexGrid::index_of(cell))] : -1;
}

bool HexBattleView::_is_player_turn() const {
  const BattleStack* a = sim ? sim->get_active_stack() : nullptr;
  return a && a->side == player_side;
}

// Returns an empty text when the data or the protocol is missing, which matches neither the
// friendly list nor the barrier effect.
static std::string protocol_effect(const HexCombatSim& sim, const std::string& pid) {
  if (!sim.data) return "";
  const ojson* p = sim.data->protocols.find(pid);
  return p ? read_str(*p, "effect") : "";
}

bool HexBattleView::_is_beneficial_protocol(const std::string& pid) const {
  if (!sim || !sim->data || !sim->data->protocols.find(pid)) return false;
  const std::string effect = protocol_effect(*sim, pid);
  for (const char* e : BENEFICIAL_EFFECTS)
    if (effect == e) return true;
  return false;
}

// A barrier is cast on an empty cell, not on a stack, so it shares the cell checks of ULT_CELL
// although the mode is PROTOCOL.
bool HexBattleView::_is_barrier_target() const {
  return targeting_mode == "PROTOCOL" && sim && protocol_effect(*sim, selected_protocol_id) == "SPAWN_BARRIER_2T";
}

// Single exit for the player's commands. With an online handler set, the command goes there and is
// not applied to the local sim here; while input is locked it is refused. Callers do their
// follow-up work only on true.
bool HexBattleView::perform_action(const std::string& command, const ojson& args) {
  if (online_action) {
    if (online_input_locked) return false;
    return online_action(command, args);
  }
  if (!sim) return false;
  return sim->apply_arena_command(command, args, player_side);
}

// Swaps in a battle and drops the view state tied to the previous one: selections, aiming, camera,
// popups and cached placements. The resets come before the refresh and warm-up calls, which read
// the new sim and the fresh camera.
void HexBattleView::bind_sim(std::shared_ptr<HexCombatSim> battle) {
  sim = std::move(battle);
  _finished_emitted = false;
  _capture_health();
  tactics_selected_cell = {-1, -1};
  _deployment_selection_explicit = false;
  _ensure_deployment_selection();
  hovered_cell = _touch_enemy = _touch_target_cell = pending_move_cell = Cell{-1, -1};
  selected_protocol_id.clear();
  targeting_mode = "NONE";
  _touch_tracking = false;
  cam_zoom = 1.0;
  _rest_zoom = 1.0;
  cam_pan = QPointF(0, 0);
  _touches.clear();
  _touch_moved = false;
  _touch_panning = false;
  _ai_running = false;
  _ai_timer = 0.0;
  auto_play = false;
  _popups.clear();
  _feedback.clear();
  _shake_life = 0.0;
  _shake_mag = 0.0;
  _placement_obstacles.clear();
  _blocked_placements.clear();
  // An empty key keeps the static layer of the previous battle from being taken as current.
  _static_key.clear();
  _recompute_hex_metrics();
  _clamp_cam();
  _refresh_reachable();
  _warm_siege_art();
  _prepare_floor();
  _warm_caches();
  // One frame drawn off screen bakes the static layer and the small pictures now, not in the first paint.
  if (width() > 0 && height() > 0) {
    // Done after the metrics, the reachable cells and the caches are ready, since the frame draws
    // from them. A view without a size yet skips it.
    QImage scratch(size(), QImage::Format_ARGB32_Premultiplied);
    render_frame(scratch);
  }
  resume_ai_if_needed();
  _redraw();
}

// An empty id leaves protocol aiming. The marked cell is dropped so that a first tap made under
// one protocol cannot count as the confirmation of another.
void HexBattleView::set_selected_protocol(const std::string& pid) {
  selected_protocol_id = pid;
  targeting_mode = pid.empty() ? "NONE" : "PROTOCOL";
  _touch_target_cell = {-1, -1};
  emit targeting_feedback(QString(), false);
  _redraw();
}

// Returns true when the ultimate was fired or aiming began, and false when it is not the player's
// turn, the battle is over or the active stack has no such skill.
bool HexBattleView::start_ult_targeting() {
  if (!sim || sim->finished) return false;
  const BattleStack* a = sim->get_active_stack();
  if (!a || a->side != player_side || !a->concentration_skill.is_object()) return false;
  const std::string id = read_str(a->concentration_skill, "id");
  if (is_untargeted_ult(id)) {
    // The arguments are a stack index and a cell; an empty array stands for no cell. The
    // cell-aimed ultimate further down passes -1 and a cell instead.
    if (!perform_action("ult", ojson::array({a->idx, ojson::array()}))) return false;
    _post_action();
    return true;
  }
  selected_protocol_id.clear();
  // TERRAIN_REWRITE is aimed at a free cell, and the remaining ultimates at an enemy stack.
  targeting_mode = id == "TERRAIN_REWRITE" ? "ULT_CELL" : "ULT_UNIT";
  _touch_target_cell = {-1, -1};
  emit targeting_feedback(QString(), false);
  _redraw();
  return true;
}

bool HexBattleView::start_drone_targeting() {
  // Open to side 0 alone, in a siege with the drone ready. There is no test of whose turn it is.
  if (!sim || sim->finished || !sim->siege_mode || !sim->siege_drone_ready || player_side != 0) return false;
  selected_protocol_id.clear();
  targeting_mode = "DRONE";
  _touch_target_cell = {-1, -1};
  emit targeting_feedback(QString(), false);
  _redraw();
  return true;
}

// Also run after a successful aimed action, to leave the mode and clear every pending first tap,
// including a marked move.
void HexBattleView::cancel_targeting() {
  _touch_enemy = _touch_target_cell = pending_move_cell = Cell{-1, -1};
  selected_protocol_id.clear();
  targeting_mode = "NONE";
  emit targeting_feedback(QString(), false);
  _redraw();
}

// Does the work of the second tap. The mark is taken off before the click is handled, so it cannot
// be confirmed twice. True means the click was passed on, not that the action succeeded.
bool HexBattleView::confirm_pending_target() {
  if (targeting_mode == "NONE" || !HexGrid::is_valid(_touch_target_cell)) return false;
  const Cell c = _touch_target_cell;
  _touch_target_cell = {-1, -1};
  _handle_cell_click(c);
  return true;
}

void HexBattleView::set_queue_highlight(int idx) {
  queue_highlighted_stack_idx = idx;
  _redraw();
}

void HexBattleView::inspect_stack_by_index(int idx) {
  if (!sim || !sim->has_stack(idx)) return;
  const BattleStack& s = sim->stacks[static_cast<size_t>(idx)];
  if (!s.alive) return;
  // During deployment, inspecting one of our own placed stacks also selects it, so the next click
  // on a cell puts it there.
  if (sim->tactics_phase && sim->tactics_side == player_side && s.side == player_side &&
      sim->is_deployment_cell_for_side(s.pos, player_side)) {
    tactics_selected_cell = s.pos;
    _deployment_selection_explicit = true;
  }
  queue_highlighted_stack_idx = idx;
  emit stack_inspected(idx);
  _redraw();
}

void HexBattleView::refresh_network_battle() {
  _ensure_deployment_selection();
  _refresh_reachable();
  _redraw();
  emit battle_updated();
}

// Keeps the selection while it still points at one of our stacks; otherwise it picks the first
// living one on our side of the board. That automatic pick is not explicit, which
// _handle_cell_click uses to tell choosing a stack from swapping two.
void HexBattleView::_ensure_deployment_selection() {
  if (!sim || !sim->tactics_phase || sim->tactics_side != player_side) {
    tactics_selected_cell = {-1, -1};
    _deployment_selection_explicit = false;
    return;
  }
  const OccupiedMap occ = sim->get_occupied_map();
  const int at = occ.at(tactics_selected_cell);
  if (at >= 0 && sim->stacks[static_cast<size_t>(at)].side == player_side) return;
  _deployment_selection_explicit = false;
  tactics_selected_cell = {-1, -1};
  for (const BattleStack& s : sim->stacks)
    if (s.alive && s.side == player_side && sim->is_deployment_cell_for_side(s.pos, player_side)) {
      tactics_selected_cell = s.pos;
      break;
    }
}

// Fills a map and a flat array with the same step counts; _reach_steps reads the array. Both are
// emptied first, so a finished battle or a missing active stack leaves nothing reachable.
void HexBattleView::_refresh_reachable() {
  reachable_cells.clear();
  _reach_lookup.fill(-1);
  if (!sim || sim->finished) return;
  const BattleStack* a = sim->get_active_stack();
  if (!a) return;
  const OccupiedMap occ = sim->get_occupied_map();
  const bool free_move = a->flying || a->has_tag(Tag::LEAP_OBSTACLES_2HEX);
  const bool unblockable = a->has_tag(Tag::UNBLOCKABLE_MOVE);
  // Clamped before the cast to int, so a negative speed becomes 0 and a huge one becomes 99.
  const int64_t range = std::clamp<int64_t>(sim->_eff_speed(*a), 0, 99);
  for (const auto& [cell, steps] : HexGrid::get_reachable_cells(a->pos, static_cast<int>(range), free_move,
                                                                unblockable, occ.set, sim->obstacle_cells())) {
    reachable_cells[cell] = steps;
    _reach_lookup[static_cast<size_t>(HexGrid::index_of(cell))] = steps;
  }
}

bool HexBattleView::_is_placeable(Cell cell) {
  if (!sim || !HexGrid::is_valid(cell)) return false;
  // The split test is cached per cell until the obstacles change.
  std::vector<Cell> cells;
  cells.reserve(sim->obstacles.size());
  for (const auto& [c, o] : sim->obstacles.items()) cells.push_back(c);
  // Comparing the cell list detects obstacles added or removed since the last call, and the stored
  // answers are then dropped because they depend on the whole layout.
  if (cells != _placement_obstacles) {
    _placement_obstacles = std::move(cells);
    _blocked_placements.clear();
  }
  // Checked anew on each call and kept out of the cache, as stacks move without the obstacles
  // changing.
  if (sim->obstacles.has(cell) || sim->get_occupied_map().has(cell)) return false;
  auto it = _blocked_placements.find(cell);
  if (it == _blocked_placements.end())
    it = _blocked_placements.emplace(cell, HexGrid::would_disconnect_board(cell, sim->obstacle_cells())).first;
  // The cache stores whether an obstacle would split the board, hence the negation.
  return !it->second;
}

// Tells whether the cell suits the current mode, with a hint for the player when it does not. It
// changes no targeting state, so it can serve both the first tap and the final click.
std::pair<bool, QString> HexBattleView::_validate_targeting_cell(Cell cell) {
  if (!sim) return {false, QString()};
  const OccupiedMap occ = sim->get_occupied_map();
  const int at = occ.at(cell);
  const BattleStack* s = at >= 0 ? &sim->stacks[static_cast<size_t>(at)] : nullptr;
  if (targeting_mode == "DRONE") {
    const BattleObstacle* o = sim->obstacles.find(cell);
    if (o && o->destructible) return {true, QString()};
    return {false, ui::tr_key("UI_BATTLE_NEED_WALL")};
  }
  // Must come before the PROTOCOL test, because a barrier is in that mode too and would otherwise
  // be asked for a stack.
  if (targeting_mode == "ULT_CELL" || _is_barrier_target()) {
    if (_is_placeable(cell)) return {true, QString()};
    return {false, ui::tr_key("UI_BATTLE_NEED_OPEN_HEX")};
  }
  if (targeting_mode == "ULT_UNIT") {
    if (s && s->alive && s->side != player_side) return {true, QString()};
    return {false, ui::tr_key("UI_BATTLE_NEED_ENEMY")};
  }
  if (targeting_mode == "PROTOCOL" && !selected_protocol_id.empty()) {
    const bool ally = _is_beneficial_protocol(selected_protocol_id);
    // One comparison covers both kinds: a friendly protocol needs our side (true == true), a
    // hostile one the other side (false == false).
    if (s && s->alive && (s->side == player_side) == ally) return {true, QString()};
    return {false, ui::tr_key(ally ? "UI_BATTLE_NEED_ALLY" : "UI_BATTLE_NEED_ENEMY")};
  }
  return {false, QString()};
}

// Chooses the neighbour reached in the fewest steps; on a tie the first one listed wins. With
// steps 4, -1, 2 and 2 it returns the third. If none can be reached the result is (-1, -1).
Cell HexBattleView::_pick_melee_approach_cell(Cell target) const {
  Cell best{-1, -1};
  int best_steps = 0;
  for (const Cell& n : HexGrid::get_neighbors(target)) {
    const int steps = _reach_steps(n);
    if (steps < 0) continue;
    if (!HexGrid::is_valid(best) || steps < best_steps) {
      best = n;
      best_steps = steps;
    }
  }
  return best;
}

// Adds a first tap in front of _handle_cell_click, since touch has no hover to preview with. Aimed
// skills and enemies need a second tap on the same cell; deployment passes straight through.
void HexBattleView::_handle_touch_cell(Cell cell) {
  queue_highlighted_stack_idx = -1;
  if (!sim || !HexGrid::is_valid(cell)) return;
  const bool deploying = sim->tactics_phase;
  if (targeting_mode != "NONE" && !deploying) {
    const auto [valid, hint] = _validate_targeting_cell(cell);
    if (!valid) {
      // A wrong cell also removes an earlier mark, so the player has to mark a valid cell again
      // before confirming.
      _touch_target_cell = {-1, -1};
      _play_sfx("click");
      emit targeting_feedback(hint, false);
      _redraw();
      return;
    }
    // First tap on this cell, or a change of mind: mark it, show who stands there and ask for
    // confirmation. Tapping A and then B moves the mark to B without acting.
    if (_touch_target_cell != cell) {
      _touch_target_cell = cell;
      hovered_cell = cell;
      if (const int at = sim->get_occupied_map().at(cell); at >= 0) emit stack_inspected(at);
      _play_sfx("click");
      emit targeting_feedback(ui::tr_pointer("UI_BATTLE_TAP_CONFIRM_ACTION"), true);
      _redraw();
      return;
    }
    _touch_target_cell = {-1, -1};
    _handle_cell_click(cell);
    return;
  }
  if (targeting_mode == "NONE" && !deploying && _is_player_turn()) {
    const BattleObstacle* o = sim->obstacles.find(cell);
    // A tap on breakable cover reports its data and stops here, so attacking it does not happen
    // through this path.
    if (o && o->destructible) {
      cancel_targeting();
      QVariantMap rec;
      const ojson j = obstacle_to_json(*o);
      // Copies whole numbers, booleans and texts into the record; fields of another kind, such as
      // arrays or fractions, are left out.
      for (auto it = j.begin(); it != j.end(); ++it) {
        if (it->is_number_integer()) rec.insert(QString::fromStdString(it.key()), qlonglong(it->get<int64_t>()));
        else if (it->is_boolean()) rec.insert(QString::fromStdString(it.key()), it->get<bool>());
        else if (it->is_string()) rec.insert(QString::fromStdString(it.key()), QString::fromStdString(it->get<std::string>()));
      }
      emit obstacle_inspected(QPoint(cell.c, cell.r), rec);
      return;
    }
    const int at = sim->get_occupied_map().at(cell);
    // The first tap on an enemy inspects it. The second finds the same cell in _touch_enemy, falls
    // through and becomes the attack.
    if (at >= 0 && sim->stacks[static_cast<size_t>(at)].side != player_side && _touch_enemy != cell) {
      _touch_enemy = cell;
      pending_move_cell = {-1, -1};
      emit stack_inspected(at);
      _redraw();
      return;
    }
  }
  // Forgotten before the click is handled, so the next tap on that enemy inspects it again.
  _touch_enemy = {-1, -1};
  _redraw();
  _handle_cell_click(cell);
}

// Carries out a confirmed click. The order of the branches is the priority: deployment, drone,
// aimed skill, breakable cover, stack, move. The first that applies takes the click, except that a
// click on one of our own stacks also goes on to the move test.
void HexBattleView::_handle_cell_click(Cell cell) {
  queue_highlighted_stack_idx = -1;
  // Online: only on the player's own turn, never while a command is under way.
  if (online_action && (online_input_locked || !sim || sim->arena_next_side() != player_side)) return;
  if (!sim || !HexGrid::is_valid(cell)) return;
  const OccupiedMap occ = sim->get_occupied_map();
  const int at = occ.at(cell);

  // Deployment: the first click picks one of our stacks, the next a cell on our side to place it on.
  if (sim->tactics_phase) {
    if (sim->tactics_side != player_side) return;
    _ensure_deployment_selection();
    if (!sim->is_deployment_cell_for_side(cell, player_side) || sim->obstacles.has(cell)) return;
    if (at >= 0 && sim->stacks[static_cast<size_t>(at)].side != player_side) return;
    // With an automatic selection on A, clicking our stack B selects B. The selection is now
    // explicit, so clicking our stack C goes on to the deploy command with B and C.
    if ((at >= 0 && !_deployment_selection_explicit) || cell == tactics_selected_cell) {
      tactics_selected_cell = cell;
      _deployment_selection_explicit = true;
      _play_sfx("click");
      _redraw();
      return;
    }
    if (HexGrid::is_valid(tactics_selected_cell) &&
        perform_action("deploy", ojson::array({cell_arg(tactics_selected_cell), cell_arg(cell)}))) {
      // The selection follows the stack to its new cell but counts as automatic again, so the next
      // click on another of our stacks selects instead of swapping.
      tactics_selected_cell = cell;
      _deployment_selection_explicit = false;
      _play_sfx("click");
      emit battle_updated();
      _redraw();
    }
    return;
  }

  // The drone belongs to the attacker whoever's turn it is.
  if (targeting_mode == "DRONE") {
    if (sim->act_siege_drone_strike(cell)) {
      cancel_targeting();
      _post_action();
    } else {
      emit targeting_feedback(ui::tr_key("UI_BATTLE_NEED_WALL"), false);
    }
    return;
  }

  // Everything below acts for the active stack, so it must be ours.
  const BattleStack* active = sim->get_active_stack();
  if (!active || active->side != player_side) return;

  // A skill being aimed takes the click before cover, stacks or moves do.
  const bool barrier = _is_barrier_target();
  // Checked again here because a click may arrive without the first tap that would have validated
  // the cell.
  if (targeting_mode == "ULT_CELL" || barrier) {
    const auto [valid, hint] = _validate_targeting_cell(cell);
    if (!valid) {
      emit targeting_feedback(hint, false);
      return;
    }
  }
  if (targeting_mode == "ULT_CELL") {
    if (perform_action("ult", ojson::array({-1, cell_arg(cell)}))) {
      cancel_targeting();
      _post_action();
    } else {
      emit targeting_feedback(ui::tr_key("UI_BATTLE_NEED_OPEN_HEX"), false);
    }
    return;
  }
  if (targeting_mode == "ULT_UNIT") {
    // The side of the stack is not tested here; a refusal by the command and an empty cell both
    // end in the same hint.
    if (at >= 0 && perform_action("ult", ojson::array({at, ojson::array()}))) {
      cancel_targeting();
      _post_action();
    } else {
      emit targeting_feedback(ui::tr_key("UI_BATTLE_NEED_ENEMY"), false);
    }
    return;
  }
  if (targeting_mode == "PROTOCOL") {
    const std::string pid = selected_protocol_id;
    if (barrier) {
      if (perform_action("cast", ojson::array({pid, -1, cell_arg(cell)}))) {
        cancel_targeting();
        _post_action();
      } else {
        emit targeting_feedback(ui::tr_key("UI_BATTLE_NEED_OPEN_HEX"), false);
      }
      return;
    }
    const bool ally = _is_beneficial_protocol(pid);
    // The index test comes first, as at is negative for an empty cell and must not reach the
    // array. When the cast is refused the mode stays on, so the player can pick another target.
    if (at >= 0 && (sim->stacks[static_cast<size_t>(at)].side == player_side) == ally &&
        perform_action("cast", ojson::array({pid, at, ojson::array()}))) {
      cancel_targeting();
      _post_action();
      return;
    }
    emit targeting_feedback(ui::tr_key(ally ? "UI_BATTLE_NEED_ALLY" : "UI_BATTLE_NEED_ENEMY"), false);
    return;
  }

  // Breakable cover: a click on it is an attack on it.
  const BattleObstacle* o = sim->obstacles.find(cell);
  if (o && o->destructible) {
    if (perform_action("obstacle", ojson::array({cell_arg(cell)}))) _post_action();
    return;
  }

  // A stack is inspected; an enemy is also attacked, a melee attacker first walking beside it.
  if (at >= 0) {
    const BattleStack& target = sim->stacks[static_cast<size_t>(at)];
    emit stack_inspected(at);
    if (target.side != player_side) {
      // Stays at (-1, -1) for a ranged attacker, for one already beside the target, and when no
      // neighbouring cell can be reached. It is sent along with the attack in each case.
      Cell approach{-1, -1};
      if (!sim->uses_ranged_attack(*active) && HexGrid::hex_distance(active->pos, cell) != 1)
        approach = _pick_melee_approach_cell(cell);
      if (perform_action("attack", ojson::array({at, cell_arg(approach)}))) _post_action();
      return;
    }
  }

  // A reachable cell: the first click marks it, the second moves (a misclick costs no turn).
  const int steps = _reach_steps(cell);
  // A step count of -1 means out of reach, and the click then does nothing.
  if (steps >= 0) {
    if (cell == pending_move_cell) {
      // Cleared before the command, so a refused move has to be marked again.
      pending_move_cell = {-1, -1};
      if (perform_action("move", ojson::array({cell_arg(cell)}))) _post_action();
    } else {
      pending_move_cell = cell;
      _play_sfx("click");
      emit targeting_feedback(format_text(ui::tr_key("UI_BATTLE_MOVE_CONFIRM"), {steps}), false);
      _redraw();
    }
  }
}

}  // namespace qdr
