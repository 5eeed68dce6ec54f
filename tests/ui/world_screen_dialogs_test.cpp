// The world screen opens its dialogs through the screen context's service: with a fake service and no
// root screen, the world's buttons still reach the dialogs, by name, with the campaign's figures.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <QPushButton>
#include <QVBoxLayout>

#include "data/data_loader.h"
#include "sim/battle/hex_combat_sim.h"
#include "sim/campaign/world_turn_sim.h"
#include "ui/kit/dialog_service.h"
#include "ui/kit/screen_context.h"
#include "ui/world/world_map_view.h"
#include "ui/world/world_mode.h"
#include "screens_harness.h"

namespace qdr {
namespace {

// Writes down what was asked of it and opens nothing.
class FakeDialogs : public DialogService {
 public:
  // One entry per recorded call, the dialog's name plus at most one argument, so pressing for hero
  // 7 would leave "hero 7". Comparing the whole vector also catches a dialog opened twice.
  std::vector<std::string> opened;
  // Borrowed, not owned. It is set by open_hero and open_laws alone, so the address left by the
  // laws press survives the later skill book press.
  const WorldTurnSim* world = nullptr;
  // Empty until open_world_skill_book runs; kept so that the test can call it after the opening
  // call has returned.
  CastBlock cast_block;

  void open_hero(const DataLoader&, WorldTurnSim& w, int64_t pid) override {
    world = &w;
    opened.push_back("hero " + std::to_string(pid));
  }
  void open_battle_hero(const DataLoader&, const HexCombatSim&, int side, int) override {
    opened.push_back("battle_hero " + std::to_string(side));
  }
  void open_world_skill_book(const DataLoader&, int64_t tokens, int64_t, int64_t, const ojson&, const ojson&,
                             CastBlock block) override {
    cast_block = std::move(block);
    opened.push_back("world_skills " + std::to_string(tokens));
  }
  void open_battle_skill_book(const DataLoader&, const BattleHeroState&, bool, bool, const QStringList&) override {
    opened.push_back("battle_skills");
  }
  // Both queries answer false even after an open call, so callers see a service with no skill book
  // on screen.
  bool skill_book_open() const override { return false; }
  bool skill_book_opened_for_battle() const override { return false; }
  void resume_battle_skill_book() override {}
  void on_world_skill_chosen(QObject*, SkillChosen) override {}
  void on_battle_skill_chosen(QObject*, SkillChosen) override {}
  void on_favourite_skill_toggled(QObject*, SkillChosen) override {}
  void open_level_up(const DataLoader&, int64_t, const std::vector<LevelUpChoice>&) override {
    opened.push_back("level_up");
  }
  void on_level_up_chosen(QObject*, LevelUpChosen) override {}
  void open_laws(const DataLoader&, WorldTurnSim& w) override {
    world = &w;
    opened.push_back("laws");
  }
  // The callback is dropped, so nothing that waits on an enacted law runs under this fake.
  void on_law_enacted(QObject*, std::function<void()>) override {}
  void show_world_tutorial(Targets) override { opened.push_back("world_tutorial"); }
  void show_battle_tutorial() override { opened.push_back("battle_tutorial"); }
  void close_tutorial() override { opened.push_back("close_tutorial"); }
  // Only the mode is recorded. The SlotsDone argument is never called, so no slot choice ever
  // comes back.
  void open_save_slots(QWidget*, const QString& mode, WorldTurnSim*, SlotsDone, bool) override {
    opened.push_back("slots " + mode.toStdString());
  }
  void open_settings(const QString& page) override { opened.push_back("settings " + page.toStdString()); }
};

TEST(WorldScreenDialogs, ButtonsOpenDialogsThroughTheService) {
  ScreensHarness h(1280, 720);
  auto* col = new QVBoxLayout(h.root());
  col->setContentsMargins(0, 0, 0, 0);
  auto* view = new WorldMapView(h.root());
  col->addWidget(view);
  view->init_world(ScreensHarness::game_data());

  // Declared before the world mode, so it is destroyed after it and the raw pointer in the context
  // stays valid for the mode's whole life.
  FakeDialogs fake;
  FrameDriver* frames = h.driver();
  // Left null: the context is built with no battle in progress.
  std::shared_ptr<HexCombatSim> battle;
  ScreenContext ctx{ScreensHarness::game_data(), frames, view->session(), battle, {}, {}};
  ctx.dialogs = &fake;
  // The view holds its own service pointer besides the context's. Both get the same fake, so one
  // list records requests from either side.
  view->dialogs = &fake;
  WorldMode mode(ctx);
  WorldMode::Links links;
  links.host = h.root();
  links.world_view = view;
  mode.bind(std::move(links));
  mode._build_map_menu(h.root(), false);
  mode._wire();
  h.show();
  h.frames(2);

  // A negative maximum counts as zero: 3 gives the expected entry "world_skills 3", while -1 gives
  // "world_skills 0".
  const int64_t tokens = std::max<int64_t>(0, view->world_sim.hero_stat_line(0).max_tokens);
  struct Case {
    const char* button;
    std::string opened;
  };
  for (const Case& c : {Case{"BtnLaws", "laws"}, Case{"BtnSkills", "world_skills " + std::to_string(tokens)}}) {
    // Without this the second case would still hold "laws" and fail the exact comparison.
    fake.opened.clear();
    QPushButton* b = view->get_action_button(c.button);
    ASSERT_NE(b, nullptr) << c.button;
    std::string why;
    ASSERT_TRUE(h.press(b, &why)) << c.button << ": " << why;
    EXPECT_EQ(fake.opened, std::vector<std::string>{c.opened}) << c.button;
  }
  // The laws open on the view's own campaign; the book asks the world mode why a skill is blocked.
  EXPECT_EQ(fake.world, &view->world_sim);
  ASSERT_TRUE(fake.cast_block);
  // An id that names no skill must still produce a reason, not an empty text that would read as
  // castable.
  EXPECT_FALSE(fake.cast_block("NO_SUCH_SKILL").isEmpty());

  // The world's save goes to the service's slots, over the view.
  fake.opened.clear();
  view->open_save_slots();
  EXPECT_EQ(fake.opened, std::vector<std::string>{"slots SAVE"});
}

}  // namespace
}  // namespace qdr
