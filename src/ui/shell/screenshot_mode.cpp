// The debug screenshot mode of the root screen: QDR_SCREENSHOT_SCENE names a scene to enter, or
// "all", "fix" or "home_only" for a run of shots into screenshots/ of the user data folder,
// after which the game quits.

#include "ui/shell/screenshot_mode.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPixmap>
#include <QRegularExpression>
#include <QWindow>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <utility>
#include <vector>

#include "platform/locale_mgr.h"
#include "platform/platform_info.h"
#include "platform/user_paths.h"
#include "ui/battle/hex_battle_view.h"
#include "ui/kit/frame_driver.h"
#include "ui/menus/tutorial_overlay.h"
#include "sim/battle/hex_combat_sim.h"
#include "sim/campaign/world_turn_sim.h"
#include "ui/arena/arena_bot.h"
#include "ui/shell/shell_mode.h"
#include "ui/world/world_map_canvas.h"
#include "ui/world/world_map_view.h"

namespace qdr {

namespace {
QString env(const char* name) { return QString::fromLocal8Bit(qgetenv(name)).trimmed(); }

// A first short march of the world shot, over free revealed cells out of every zone, so that part
// of today's points is spent (the first goal in row order costing 6 to 8 points).
std::optional<Cell> warm_up_march(const WorldTurnSim& sim) {
  if (!sim.has_living_hero(0)) return std::nullopt;
  const ZocMap zoc = sim.get_active_zoc_map();
  const Cell hero = sim.get_hero_cell(0);
  for (int y = hero.r - 8; y <= hero.r + 8; ++y) {
    for (int x = hero.c - 8; x <= hero.c + 8; ++x) {
      const Cell goal{x, y};
      if (!sim.in_map(goal) || !sim.is_revealed(goal)) continue;
      const RoutePlan plan = sim.hero_route_plan(0, goal);
      if (!plan.reachable || plan.via_link || plan.cost < 6.0 || plan.cost > 8.0) continue;
      const bool free = std::all_of(plan.path.begin(), plan.path.end(), [&](Cell c) {
        return sim.is_revealed(c) && !zoc.count(c) && !sim.map_objects.contains(c);
      });
      if (free) return goal;
    }
  }
  return std::nullopt;
}

// The world shot shows a route in use: the shortest previewed march beside a guarded site whose
// steps before any zone of control cost more than today's points, so that today's steps, the
// end-of-day clock and the guard all show (ties: the first goal in row order). Returns the cell
// to centre on, the middle of the hero and his route.
std::optional<Cell> preview_route_past_a_guard(WorldMapCanvas& canvas, const WorldTurnSim& sim) {
  if (!sim.has_living_hero(0)) return std::nullopt;
  std::vector<Cell> guards;
  for (const auto& e : sim.map_objects) {
    const MapObject& o = e.obj;
    if (o.pos && o.guard_unit && !o.is_cleared() && sim.is_revealed(*o.pos)) guards.push_back(*o.pos);
  }
  const ZocMap zoc = sim.get_active_zoc_map();
  const Cell hero = sim.get_hero_cell(0);
  const double today = sim.hero_mp(0);
  std::optional<std::pair<Cell, RoutePlan>> best;
  for (int y = hero.r - 20; y <= hero.r + 20; ++y) {
    for (int x = hero.c - 20; x <= hero.c + 20; ++x) {
      const Cell goal{x, y};
      const int d = std::abs(x - hero.c) + std::abs(y - hero.r);
      if (d < 6 || d > 20 || !sim.in_map(goal) || sim.map_objects.contains(goal)) continue;
      if (best && static_cast<size_t>(d) >= best->second.path.size()) continue;  // a path is never shorter
      RoutePlan plan = sim.hero_route_plan(0, goal);
      if (!plan.reachable || plan.via_link || plan.cost <= today + 1.0) continue;
      if (best && plan.path.size() >= best->second.path.size()) continue;
      double free_cost = 0.0;
      Cell prev = hero;
      for (Cell c : plan.path) {
        if (zoc.count(c)) break;
        free_cost += sim.hero_step_cost(0, c, prev);
        prev = c;
      }
      const bool beside = std::any_of(plan.path.begin(), plan.path.end(), [&](Cell c) {
        return std::any_of(guards.begin(), guards.end(),
                           [&](Cell g) { return std::max(std::abs(g.c - c.c), std::abs(g.r - c.r)) <= 1; });
      });
      if (beside && free_cost > today + 0.5) best.emplace(goal, std::move(plan));
    }
  }
  if (!best) return std::nullopt;
  canvas.select_tile_direct(best->first);
  int x0 = hero.c, x1 = hero.c, y0 = hero.r, y1 = hero.r;
  for (Cell c : best->second.path) {
    x0 = std::min(x0, c.c), x1 = std::max(x1, c.c);
    y0 = std::min(y0, c.r), y1 = std::max(y1, c.r);
  }
  return Cell{(x0 + x1) / 2, (y0 + y1) / 2};
}
}  // namespace

QString ScreenshotMode::screenshot_prefix(const QString& raw) {
  static const QRegularExpression ok(QStringLiteral("^[A-Za-z0-9_-]{1,32}$"));
  const QString p = raw.trimmed();
  return ok.match(p).hasMatch() ? p : QStringLiteral("sim");
}

QSize ScreenshotMode::screenshot_window_size(const QString& raw) {
  static const QRegularExpression re(QStringLiteral("^(\\d{3,4})[xX](\\d{3,4})$"));
  const auto m = re.match(raw.trimmed());
  if (m.hasMatch()) {
    const int w = m.captured(1).toInt(), h = m.captured(2).toInt();
    if (w >= 320 && w <= 7680 && h >= 240 && h <= 4320) return {w, h};
  }
  return {1280, 720};
}

ScreenshotMode::ScreenshotMode(MainApp& app) : app(app) {}

void ScreenshotMode::schedule() {
  if (!PlatformInfo::current().is_debug_build()) return;
  // The online arena's test driver starts as the screenshot mode does.
  MainApp* a = &app;
  ArenaBot::start_if_requested(a, ArenaBotHooks{[a] { return a->current_mode(); },
                                                [a](ShellMode m) { a->_show_mode(m); }, a, a->lobby_view,
                                                a->draft_view, [a] { return a->battle_view; }, [a] { return a->sim; },
                                                a->arena.get()});
  // A size to look at, also outside the screenshot mode.
  if (!env("QDR_SCREENSHOT_SIZE").isEmpty()) app.resize(screenshot_window_size(env("QDR_SCREENSHOT_SIZE")));
  if (env("QDR_SCREENSHOT_SCENE").isEmpty()) return;
  QPointer<MainApp> self(&app);
  app._frames->call_deferred(&app, [self, this] {
    if (self) apply_if_requested();
  });
}

QCoro::Task<> ScreenshotMode::enter_scene(QString scene) {
  QPointer<MainApp> self(&app);
  if (!app._built && scene != "battle" && app.battle_view) app.battle_view->hide();
  // Each scene shows its screen as far as it exists; the screens' own issues fill them in.
  if (scene == "home") {
    app._show_mode(ShellMode::HOME);
  } else if (scene == "world") {
    ojson c = ojson::object();
    c["faction"] = "OPEN_DIFFUSION";
    c["mode"] = "BLACK_BOX";
    c["difficulty"] = "NORMAL";
    c["seed"] = 20261207;
    c["template"] = "STANDARD_RING";
    c["size"] = "STANDARD";
    c["players"] = 5;
    app._on_campaign_setup_launch(c);
    app.tutorial_overlay->dismiss();
    // The hero marches a little, then a longer route past a guard is previewed.
    if (const std::optional<Cell> first = warm_up_march(app.campaign->world())) {
      app.world_view->map_canvas->select_tile_direct(*first);
      app.world_view->map_canvas->confirm_route_preview();
      for (int i = 0; i < 240 && self && app.world_view->map_canvas->is_hero_walking(); ++i)
        co_await app._frames->frames(1);
      if (!self) co_return;
    }
    const std::optional<Cell> middle =
        preview_route_past_a_guard(*app.world_view->map_canvas, app.campaign->world());
    // After the opening framing, which the first frame makes.
    co_await app._frames->frames(1);
    if (!self) co_return;
    if (middle) app.world_view->map_canvas->center_on_cell(*middle);
  } else if (scene == "town") {
    // Player 0's first town, opened the way the map opens it.
    if (app.campaign->world().players.empty()) {
      co_await enter_scene("world");
      if (!self) co_return;
    }
    const std::vector<int64_t> towns = app.campaign->world().get_ordered_town_ids(0);
    if (towns.empty()) {
      app._show_mode(ShellMode::TOWN);
    } else {
      emit app.world_view->open_town_requested(
          QString::fromStdString(app.campaign->world().player_view(0).faction_id()),
          static_cast<int>(towns.front()));
    }
    app.tutorial_overlay->dismiss();
  } else if (scene == "arena") {
    app._show_mode(ShellMode::DRAFT);
  } else if (scene == "battle") {
    // An offline arena battle; a faction without a hero skips it (logged).
    start_battle();
    if (app.tutorial_overlay) app.tutorial_overlay->dismiss();
    co_await app._frames->frames(2);
    if (!self) co_return;
  }
  app.setProperty("qdr_screenshot_scene", scene);
  co_return;
}

QCoro::Task<> ScreenshotMode::apply_if_requested() {
  QPointer<MainApp> self(&app);
  const QString key = env("QDR_SCREENSHOT_SCENE").toLower().remove(QRegularExpression(QStringLiteral("\\s")));
  if (key.isEmpty()) co_return;
  // The shots show the screens, not the start-up cover a phone fades out first.
  app._finish_home_fade();
  const QString locale = env("QDR_SCREENSHOT_LOCALE");
  if (!locale.isEmpty()) {
    if (LocaleMgr* lm = LocaleMgr::instance()) lm->set_locale(locale);
    app._apply_locale_texts();
  }
  if (key != "all" && key != "fix" && key != "home_only") {
    static const QStringList scenes = {"home", "world", "battle", "town", "arena"};
    if (scenes.contains(key)) co_await enter_scene(key);
    co_return;
  }
  const QString prefix = screenshot_prefix(env("QDR_SCREENSHOT_PREFIX"));
  const QString dir = QString::fromStdString(UserPaths::current().file("screenshots"));
  if (!dir.isEmpty()) QDir().mkpath(dir);
  std::vector<std::pair<int, QString>> shots;
  if (key == "home_only") {
    shots = {{1, "home"}};
  } else if (key == "all") {
    shots = {{1, "home"}, {2, "world"}, {3, "battle"}, {4, "town"}, {5, "arena"}};
  } else {
    co_await enter_scene("world");
    if (!self) co_return;
    shots = {{4, "town"}};
  }
  for (const auto& [number, scene] : shots) {
    co_await enter_scene(scene);
    if (!self) co_return;
    co_await app._frames->frames(6);
    if (!self) co_return;
    if (dir.isEmpty()) continue;
    const QString name = QStringLiteral("%1_%2_%3.png").arg(prefix).arg(number, 2, 10, QLatin1Char('0')).arg(scene);
    // A picture that cannot be written is skipped; the run goes on.
    if (!app.grab().save(dir + '/' + name, "PNG")) qWarning("screenshot %s not written", qUtf8Printable(name));
  }
  if (!dir.isEmpty()) {
    QFile done(dir + "/DONE");
    if (done.open(QIODevice::WriteOnly | QIODevice::Truncate)) done.write("ok\n");
  }
  // The run is over: the game ends by itself.
  QCoreApplication::quit();
}

bool ScreenshotMode::start_battle() {
  const auto a = app.loader.get_faction_heroes("FRONTIER_SCALE");
  const auto b = app.loader.get_faction_heroes("OPEN_DIFFUSION");
  if (a.empty() || b.empty()) {
    qWarning("screenshot: no hero for %s; the battle scene is skipped", a.empty() ? "FRONTIER_SCALE" : "OPEN_DIFFUSION");
    return false;
  }
  app._on_draft_confirmed("FRONTIER_SCALE", a.front(), "OPEN_DIFFUSION", b.front(), ojson::object());
  // The pointer rests on the nearest enemy, as a player sizing up the first move would.
  if (const BattleStack* act = app.sim->get_active_stack()) {
    int best = -1;
    for (const BattleStack& s : app.sim->stacks)
      if (s.alive && s.side != act->side &&
          (best < 0 || HexGrid::hex_distance(act->pos, s.pos) <
                           HexGrid::hex_distance(act->pos, app.sim->stacks[static_cast<size_t>(best)].pos)))
        best = s.idx;
    if (best >= 0) app.battle_view->hovered_cell = app.sim->stacks[static_cast<size_t>(best)].pos;
  }
  return true;
}

}  // namespace qdr
