// The save slots dialog on the root screen with a campaign: tabs and counts, automatic slots in
// campaign groups, unreadable slots shown as such, save, load, delete and closing.

#include <chrono>
#include <filesystem>

#include <QLabel>
#include <QPushButton>
#include <QToolTip>
#include <QVBoxLayout>

#include "platform/fake_clock.h"
#include "platform/file_ops.h"
#include "platform/saves/save_service.h"
#include "player_input.h"
#include "screens_harness.h"
#include "shell_test_util.h"
#include "sim/campaign/world_turn_sim.h"
#include "ui/kit/confirm_overlay.h"
#include "ui/kit/overlay_stack.h"
#include "ui/kit/ui_text.h"
#include "ui/menus/menu_widgets.h"
#include "ui/menus/save_slots_modal.h"
#include "ui/world/world_map_view.h"

namespace qdr::test {
namespace {

class CampaignMenusSlots : public ShellFixture {
 protected:
  WorldTurnSim& world() { return app->world_view->world_sim; }
  void launch(int64_t seed) {
    ojson c = ojson::object();
    c["faction"] = "OPEN_DIFFUSION";
    c["seed"] = seed;
    app->_on_campaign_setup_launch(c);
    ASSERT_EQ(app->mode(), ShellMode::WORLD);
  }
  CyberSaveSlotsOverlay* overlay() {
    auto* o = app->findChild<CyberSaveSlotsOverlay*>(CyberSaveSlotsOverlay::NODE_NAME);
    return o && !o->isHidden() ? o : nullptr;
  }
  // The list's entries in order: row slot ids, "H" for the autosaves heading, "[" and "]" around a
  // group (a "G" inside for its heading), "E" for the lone empty text.
  static std::vector<std::string> layout_of(CyberSaveSlotsOverlay* o) {
    std::vector<std::string> out;
    auto walk = [&](auto&& self, QLayout* lay) -> void {
      for (int i = 0; i < lay->count(); ++i) {
        QWidget* w = lay->itemAt(i)->widget();
        if (!w) continue;
        const QString n = w->objectName();
        if (n.startsWith("SlotRow_")) out.push_back(n.mid(8).toStdString());
        else if (n == "AutosavesHeading") out.push_back("H");
        else if (n == "GroupHeading") out.push_back("G");
        else if (n == "EmptyList") out.push_back("E");
        else if (n == "AutosaveGroup") {
          out.push_back("[");
          self(self, w->layout());
          out.push_back("]");
        }
      }
    };
    walk(walk, o->list());
    return out;
  }
  static QPushButton* action(CyberSaveSlotsOverlay* o, const char* id) {
    return o->findChild<QPushButton*>(QString("SlotAction_") + id);
  }
  static QString row_text(CyberSaveSlotsOverlay* o, const char* id, const char* part) {
    QWidget* row = o->findChild<QWidget*>(QString("SlotRow_") + id);
    if (!row) return "<no row>";
    auto* l = row->findChild<QLabel*>(part);
    if (!l) return "<none>";
    if (auto* t = dynamic_cast<TrimLabel*>(l)) return t->full_text();
    return l->text();
  }
  static void damage(const std::string& slot) {
    const SlotPaths p = SaveService::slot_paths(slot);
    for (const std::string& path : {p.path, p.bak}) {
      std::string bytes;
      if (!FileOps::current().read_file(path, bytes) || bytes.empty()) continue;
      bytes[bytes.size() / 2] ^= 0x5A;
      ASSERT_TRUE(FileOps::current().write_file(path, bytes, {}));
      // The damage comes later than the save (the index tells files apart by second and size).
      std::filesystem::last_write_time(path, std::filesystem::last_write_time(path) + std::chrono::seconds(5));
    }
  }
  ConfirmOverlay* confirm() {
    auto* c = app->findChild<ConfirmOverlay*>(ConfirmOverlay::NODE_NAME);
    return c && !c->isHidden() ? c : nullptr;
  }
};

TEST_F(CampaignMenusSlots, NoSaveStartsOnManualWithFiveEmptyRows) {
  MainApp& a = make_app();
  a.show();
  int done = 0;
  SaveSlotsModal::open_slots(&a, "LOAD", &world(), [&](bool, const QString&) { ++done; }, false);
  CyberSaveSlotsOverlay* o = overlay();
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(OverlayStack::z_of(o), CyberSaveSlotsOverlay::LAYER);
  EXPECT_TRUE(o->tab_manual()->isChecked());
  EXPECT_EQ(layout_of(o), (std::vector<std::string>{"manual_1", "manual_2", "manual_3", "manual_4", "manual_5"}));
  for (const char* id : {"manual_1", "manual_5"}) {
    EXPECT_FALSE(action(o, id)->isEnabled());
    EXPECT_EQ(row_text(o, id, "SlotEmpty"), t("UI_SAVE_EMPTY_SLOT"));
    EXPECT_EQ(row_text(o, id, "SlotTitle"), ui::tr_fmt("UI_SAVE_MANUAL_FMT", {id[7] - '0'}));
  }
  EXPECT_TRUE(o->tab_auto()->text().endsWith("  0"));
  EXPECT_TRUE(o->tab_manual()->text().endsWith("  0"));
  ASSERT_TRUE(ui_test::pressed(o->tab_auto()));
  EXPECT_EQ(layout_of(o), (std::vector<std::string>{"E"}));
  // Esc closes without a report.
  QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  EXPECT_TRUE(o->handle_input(&esc));
  EXPECT_EQ(overlay(), nullptr);
  EXPECT_EQ(done, 0);
}

TEST_F(CampaignMenusSlots, UnreadableSlotsAreShownNeverDropped) {
  MainApp& a = make_app();
  a.show();
  launch(20261207);
  ASSERT_TRUE(SaveService::save_world(world(), "auto_0"));
  ASSERT_TRUE(SaveService::save_world(world(), "auto_1"));
  ASSERT_TRUE(SaveService::save_world(world(), "auto_2"));
  damage("auto_0");
  std::vector<std::pair<bool, QString>> done;
  SaveSlotsModal::open_slots(&a, "LOAD", &world(), [&](bool ok, const QString& id) { done.emplace_back(ok, id); }, false);
  CyberSaveSlotsOverlay* o = overlay();
  ASSERT_NE(o, nullptr);
  EXPECT_TRUE(o->tab_auto()->isChecked());
  // The damaged newest checkpoint is its own group without a heading, before the good ones.
  EXPECT_EQ(layout_of(o), (std::vector<std::string>{"H", "[", "auto_0", "]", "[", "G", "auto_1", "auto_2", "]"}));
  EXPECT_EQ(row_text(o, "auto_0", "SlotCorrupt"), t("UI_SAVE_CORRUPT_SLOT"));
  EXPECT_FALSE(action(o, "auto_0")->isEnabled());
  EXPECT_FALSE(o->choose_slot("auto_0"));
  EXPECT_EQ(row_text(o, "auto_1", "SlotTitle"), ui::tr_fmt("UI_DAY", {world().game_day}));
  EXPECT_TRUE(o->tab_auto()->text().endsWith("  2"));
  // The home screen loads at once.
  EXPECT_TRUE(o->choose_slot("auto_1"));
  EXPECT_EQ(overlay(), nullptr);
  ASSERT_EQ(done.size(), 1u);
  EXPECT_TRUE(done[0].first);
  EXPECT_EQ(done[0].second, "auto_1");

  // Only unreadable autosaves: the dialog starts on Manual; Automatic holds one group without heading.
  damage("auto_1");
  damage("auto_2");
  SaveSlotsModal::open_slots(&a, "LOAD", &world(), nullptr, false);
  o = overlay();
  ASSERT_NE(o, nullptr);
  EXPECT_TRUE(o->tab_manual()->isChecked());
  EXPECT_TRUE(o->tab_auto()->text().endsWith("  0"));
  ASSERT_TRUE(ui_test::pressed(o->tab_auto()));
  EXPECT_EQ(layout_of(o), (std::vector<std::string>{"H", "[", "auto_0", "auto_1", "auto_2", "]"}));
}

TEST_F(CampaignMenusSlots, UnloadableSlotsSayWhyAndAnEndedCampaignIsNotRetried) {
  MainApp& a = make_app();
  launch(20261208);
  a.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&a));
  ASSERT_TRUE(SaveService::save_world(world(), "manual_2"));
  damage("manual_2");
  ASSERT_TRUE(SaveService::save_prebattle(world(), ojson{{"name_key", "UI_GATE_GUARD"}, {"count", 3}}));
  auto press = [&](QWidget* w) {
    QCoreApplication::processEvents();  // rows built by a tab press are laid out first
    QTest::mouseClick(a.windowHandle(), Qt::LeftButton, {}, w->mapTo(&a, w->rect().center()));
    QCoreApplication::processEvents();
  };
  SaveSlotsModal::open_slots(&a, "LOAD", &world(), nullptr, true);
  CyberSaveSlotsOverlay* o = overlay();
  ASSERT_NE(o, nullptr);
  ASSERT_NE(action(o, "battle_0"), nullptr);
  EXPECT_TRUE(action(o, "battle_0")->isEnabled());
  press(o->tab_manual());
  ASSERT_TRUE(o->tab_manual()->isChecked());
  // An empty and a damaged slot: the Load button is off and says why when hovered or pressed.
  const std::pair<const char*, const char*> rows[] = {{"manual_1", "UI_SAVE_EMPTY_SLOT"},
                                                      {"manual_2", "UI_SAVE_CORRUPT_SLOT"}};
  for (const auto& [id, why] : rows) {
    QPushButton* load = action(o, id);
    ASSERT_NE(load, nullptr) << id;
    EXPECT_FALSE(load->isEnabled()) << id;
    EXPECT_EQ(load->toolTip(), t(why)) << id;
    QToolTip::hideText();
    press(load);
    EXPECT_TRUE(QToolTip::isVisible()) << id;
    EXPECT_EQ(QToolTip::text(), t(why)) << id;
    EXPECT_NE(overlay(), nullptr);
    EXPECT_EQ(confirm(), nullptr);
  }
  QToolTip::hideText();
  // Once the campaign is over, its battle is not offered again (from the running campaign or a save of it).
  for (int from_save = 0; from_save < 2; ++from_save) {
    world().campaign_result = "DEFEAT";
    if (from_save) {
      ASSERT_TRUE(SaveService::save_world(world(), "manual_3"));
      world().campaign_result = "ONGOING";
    }
    SaveSlotsModal::open_slots(&a, "LOAD", &world(), nullptr, true);
    o = overlay();
    ASSERT_NE(o, nullptr);
    ASSERT_TRUE(o->tab_auto()->isChecked());
    EXPECT_EQ(action(o, "battle_0"), nullptr) << from_save;
    EXPECT_EQ(row_text(o, "battle_0", "SlotCampaignOver"), t("UI_WORLD_CAMPAIGN_END_BODY")) << from_save;
  }
}

TEST_F(CampaignMenusSlots, TwoCampaignsTwoGroupsAndThePreBattleRowFirst) {
  // A stopped clock keeps the save times in the picture the same.
  FakeClock clock(1767225600000 + 15 * 3600 * 1000);
  Clock* prev = Clock::install(&clock);
  MainApp& a = make_app();
  a.show();
  launch(11);
  ASSERT_TRUE(SaveService::save_world(world(), "auto_0"));
  ASSERT_TRUE(SaveService::save_world(world(), "auto_1"));
  ojson enc = ojson{{"name_key", "UI_GATE_GUARD"}, {"count", 24}};
  ASSERT_TRUE(SaveService::save_prebattle(world(), enc));
  launch(22);
  ASSERT_TRUE(SaveService::save_world(world(), "auto_2"));
  SaveSlotsModal::open_slots(&a, "LOAD", &world(), nullptr, true);
  CyberSaveSlotsOverlay* o = overlay();
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(layout_of(o),
            (std::vector<std::string>{"battle_0", "H", "[", "G", "auto_0", "auto_1", "]", "[", "G", "auto_2", "]"}));
  EXPECT_EQ(action(o, "battle_0")->text(), t("UI_SAVE_LOAD_PREBATTLE"));
  EXPECT_EQ(row_text(o, "battle_0", "SlotTitle"), t("UI_SAVE_PREBATTLE_TITLE"));
  EXPECT_EQ(row_text(o, "battle_0", "SlotOpponent"), t("UI_GATE_GUARD") + QString::fromUtf8("  ×24"));
  QCoreApplication::processEvents();
  // Times follow the machine's time zone: this picture is for looking only, without an oracle.
  a.grab().save(ScreensHarness::shots_dir() + "/save_slots_load_auto.png");
  // The campaign screen's load asks first.
  EXPECT_TRUE(o->choose_slot("auto_2"));
  ASSERT_NE(confirm(), nullptr);
  EXPECT_EQ(confirm()->title_label()->text(), t("UI_LOAD_SAVE_TITLE"));
  EXPECT_NE(overlay(), nullptr);
  confirm()->cancel();
  EXPECT_NE(overlay(), nullptr);
  ASSERT_TRUE(ui_test::pressed(o->tab_manual()));
  QTest::mouseMove(a.windowHandle(), QPoint(-50, -50));  // the pointer leaves: no hover in the picture
  SaveSlotsModal::open_slots(&a, "SAVE", &world(), nullptr);
  QCoreApplication::processEvents();
  // The card alone: the campaign screen behind the dim changes with its own work.
  ASSERT_NE(overlay(), nullptr);
  ui_test::save_checked_png(overlay()->card()->grab().toImage(), ScreensHarness::shots_dir() + "/save_slots_save.png");
  app.reset();
  Clock::install(prev);
}

TEST_F(CampaignMenusSlots, SaveLoadRoundTripDeleteAndOverwrite) {
  MainApp& a = make_app();
  a.show();
  launch(20261207);
  const std::string before = dump_json(world().to_save_json());
  std::vector<std::pair<bool, QString>> done;
  auto record = [&](bool ok, const QString& id) { done.emplace_back(ok, id); };
  SaveSlotsModal::open_slots(&a, "SAVE", &world(), record);
  CyberSaveSlotsOverlay* o = overlay();
  ASSERT_NE(o, nullptr);
  EXPECT_TRUE(o->tab_auto()->isHidden());
  for (const char* id : {"manual_1", "manual_2", "manual_3", "manual_4", "manual_5"}) EXPECT_TRUE(action(o, id)->isEnabled());
  // Saving into an empty slot runs at once.
  EXPECT_TRUE(o->choose_slot("manual_1"));
  ASSERT_EQ(done.size(), 1u);
  EXPECT_TRUE(done[0].first);
  EXPECT_EQ(overlay(), nullptr);
  WorldTurnSim fresh;
  ASSERT_TRUE(SaveService::load_world(fresh, "manual_1"));
  EXPECT_EQ(dump_json(fresh.to_save_json()), before);
  // A used slot asks before it is overwritten.
  SaveSlotsModal::open_slots(&a, "SAVE", &world(), record);
  o = overlay();
  EXPECT_TRUE(o->choose_slot("manual_1"));
  ASSERT_NE(confirm(), nullptr);
  EXPECT_EQ(confirm()->confirm_button()->text(), t("UI_SAVE_OVERWRITE_BTN"));
  ASSERT_TRUE(ui_test::pressed(confirm()->confirm_button()));
  ASSERT_EQ(done.size(), 2u);
  EXPECT_EQ(overlay(), nullptr);
  // Delete: a danger question, then the list and its counts follow.
  ASSERT_TRUE(SaveService::save_world(world(), "manual_2"));
  SaveSlotsModal::open_slots(&a, "LOAD", &world(), record, true);
  o = overlay();
  ASSERT_TRUE(ui_test::pressed(o->tab_manual()));
  EXPECT_TRUE(o->tab_manual()->text().endsWith("  2"));
  auto* del = o->findChild<QPushButton*>("SlotDelete_manual_2");
  ASSERT_NE(del, nullptr);
  EXPECT_EQ(o->findChild<QPushButton*>("SlotDelete_manual_3"), nullptr);
  ASSERT_TRUE(ui_test::pressed(del));
  ASSERT_NE(confirm(), nullptr);
  ASSERT_TRUE(ui_test::pressed(confirm()->confirm_button()));
  EXPECT_NE(overlay(), nullptr);
  EXPECT_TRUE(o->tab_manual()->isChecked());
  EXPECT_TRUE(o->tab_manual()->text().endsWith("  1"));
  EXPECT_EQ(o->findChild<QPushButton*>("SlotDelete_manual_2"), nullptr);
  EXPECT_EQ(done.size(), 2u);
  // The close button closes without a report.
  ASSERT_TRUE(ui_test::pressed(o->close_button()));
  EXPECT_EQ(overlay(), nullptr);
  EXPECT_EQ(done.size(), 2u);
}

TEST_F(CampaignMenusSlots, LocalTimestamps) {
  // 2026-03-10 23:59 UTC and friends, read with an explicit offset.
  const int64_t late = 1773187140;  // 2026-03-10 23:59:00 UTC
  struct Row {
    int64_t ts, now;
    int bias;
    QString want;
  };
  const Row rows[] = {
      {late, late + 120, 0, ui::tr_fmt("UI_TIME_YESTERDAY_FMT", {23, 59})},
      {late, late + 30, 0, ui::tr_fmt("UI_TIME_TODAY_FMT", {23, 59})},
      {late, late + 2 * 86400, 0, "03-10 23:59"},
      {late, late + 120, 60, ui::tr_fmt("UI_TIME_TODAY_FMT", {0, 59})},  // an hour east: both on the 11th
      {late, late - 86400, 0, "03-10 23:59"},                           // a save after the reference day
      {0, late, 0, ""},
      {-5, late, 0, ""},
      {INT64_MAX, late, 0, "12-31 23:59"},  // clamped to the year 9999, no overflow
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.ts);
    EXPECT_EQ(SaveSlotsModal::format_local_timestamp(r.ts, r.now, r.bias), r.want);
  }
}

}  // namespace
}  // namespace qdr::test
