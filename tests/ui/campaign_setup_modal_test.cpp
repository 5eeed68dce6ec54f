// The campaign set-up dialog: opening on the recommended curated map, seats and the player
// limit, the launch record, seeds from the custom tab, the preview, the hero picker and the
// curated map leaderboard's banner and rows.

#include <QMenu>
#include <QRegularExpression>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QVBoxLayout>

#include "campaign_menus_fixture.h"
#include "player_input.h"
#include "data/data_loader.h"
#include "platform/saves/save_service.h"
#include "ui/kit/cyber_theme.h"
#include "ui/kit/overlay_stack.h"
#include "ui/kit/ui_text.h"
#include "ui/menus/campaign_setup_modal.h"
#include "ui/menus/curated_leaderboard_modal.h"

namespace qdr::test {
namespace {

// Shared set-up for the dialog tests. A test opens the dialog under the harness root, drives its
// widgets by object name, and then reads either the dialog's own getters and launch_config() or
// the configs that the launch callback put into `launched`. The map ids QA_A, QA_B and QA_C come
// from the curated pack that default_pack() describes, so a change to that pack changes what these
// tests expect.
class CampaignMenusSetup : public CampaignMenusFixture {
 protected:
  // Opens the dialog and shows the host window. Earlier launches are cleared first, so after a
  // second open() the list speaks for the newest dialog alone. Without a callback of its own a
  // test gets one that appends to `launched`; without a loader it gets the harness's game data,
  // handed over by pointer.
  CampaignSetupModal* open(CampaignSetupModal::LaunchFn fn = nullptr, const DataLoader* loader = nullptr) {
    CampaignSetupChoices c;
    c.loader = loader ? loader : &ScreensHarness::game_data();
    launched.clear();
    if (!fn) fn = [this](const CampaignLaunchConfig& cfg) { launched.push_back(cfg); };
    CampaignSetupModal* d = CampaignSetupModal::open_modal(h->root(), c, fn);
    h->show();
    return d;
  }
  // A wrong name is reported here with the name itself, but EXPECT does not stop the test and null
  // is still returned, so the name in the failure output is the first thing to look at if a test
  // then crashes.
  template <class T = QPushButton>
  static T* child(QWidget* w, const QString& name) {
    T* c = w->findChild<T*>(name);
    EXPECT_NE(c, nullptr) << name.toStdString();
    return c;
  }
  static QString label_text(QWidget* w, const char* name) { return child<QLabel>(w, name)->text(); }
  // Filled by the default callback of open(); a test that passes its own callback will find this
  // empty.
  std::vector<CampaignLaunchConfig> launched;
};

// QA_C has three seats, so the dialog starts at 3 players. The test then walks the count through
// both tabs and another map to show when it is kept, clamped or replaced.
TEST_F(CampaignMenusSetup, OpensOnTheRecommendedMapWithItsSeatsAndClampsByTab) {
  CampaignSetupModal* d = open();
  EXPECT_EQ(d->parentWidget(), h->root());
  EXPECT_EQ(OverlayStack::z_of(d), CampaignSetupModal::LAYER);
  EXPECT_EQ(d->tab_mode(), "CURATED");
  EXPECT_EQ(d->selected_curated_id(), "QA_C");
  EXPECT_EQ(d->selected_players(), 3);
  // Takes the seat count and looks up its button, so enabled(4) asks about "Players_4".
  auto enabled = [&](int n) { return child(d, QString("Players_%1").arg(n))->isEnabled(); };
  EXPECT_TRUE(enabled(2) && enabled(3));
  EXPECT_FALSE(enabled(4) || enabled(5));
  // The custom tab keeps the count and enables every button; back, the count is clamped again.
  h->click(child(d, "TabCustom"));
  EXPECT_EQ(d->tab_mode(), "CUSTOM");
  EXPECT_TRUE(enabled(4) && enabled(5));
  // Five is chosen here because it lies above QA_C's limit: going back to the curated tab then has
  // to bring 5 down to 3.
  ASSERT_TRUE(ui_test::pressed(child(d, "Players_5")));
  EXPECT_EQ(d->selected_players(), 5);
  h->click(child(d, "TabCurated"));
  EXPECT_EQ(d->selected_players(), 3);
  // A map without a seat count offers five; a card press takes the map's seats whatever came before.
  h->click(child(d, "CuratedCard_QA_A"));
  // The count was 3 just before the press, so 5 shows that the card sets the map's own number and
  // does not merely cap the old one.
  EXPECT_EQ(d->selected_players(), 5);
  EXPECT_TRUE(enabled(5));
  // Tooltip and text are joined, so the check passes as long as one of the two says something
  // about the map.
  EXPECT_NE(child<QLabel>(child(d, "CuratedCard_QA_A"), "MapMeta")->toolTip() + child<QLabel>(child(d, "CuratedCard_QA_A"), "MapMeta")->text(), "");
  // Only the recommended map has the badge.
  EXPECT_NE(child(d, "CuratedCard_QA_C")->findChild<QLabel*>("RecommendedBadge"), nullptr);
  EXPECT_EQ(child(d, "CuratedCard_QA_A")->findChild<QLabel*>("RecommendedBadge"), nullptr);
  // A second opening under the same root replaces the first.
  QPointer<CampaignSetupModal> first(d);
  CampaignSetupModal* second = open();
  // Pending events run before the check, so the old dialog may be deleted a little later than
  // open() returns. The QPointer turns null once it is gone.
  ScreensHarness::process_events();
  EXPECT_TRUE(first.isNull());
  EXPECT_EQ(h->root()->findChildren<CampaignSetupModal*>().size(), 1);
  EXPECT_EQ(second->selected_curated_id(), "QA_C");
}

// Follows one launch from the button press to the config, the signal and the removal of the
// dialog, with a second press in between to show that one dialog launches once.
TEST_F(CampaignMenusSetup, LaunchSendsNineKeysOnceAndTheDialogGoes) {
  CampaignSetupModal* d = open();
  QPointer<CampaignSetupModal> self(d);
  QSignalSpy spy(d, &CampaignSetupModal::launch_requested);
  child<QLineEdit>(d, "SeedInput")->setText("42");  // ignored on the curated tab
  // The button belongs to the dialog and may be deleted with it during the first press. The
  // QPointer then reads null and the second press is skipped, where a plain pointer would dangle.
  QPointer<QPushButton> go(child(d, "BtnLaunchCampaign"));
  ASSERT_TRUE(ui_test::pressed(go));
  // A second press while the dialog goes: it lands only if the dialog is still on screen.
  if (go) ui_test::press_through_window(go);
  // This has to stop the test on failure, since launched[0] is read right below.
  ASSERT_EQ(launched.size(), 1u);
  EXPECT_EQ(spy.count(), 1);
  const CampaignLaunchConfig& c = launched[0];
  for (const char* key : {"faction", "hero_id", "mode", "difficulty", "seed", "curated_map", "template", "size", "players"})
    EXPECT_TRUE(c.contains(key)) << key;
  // The loop found nine names; a size of nine leaves no room for a tenth key.
  EXPECT_EQ(c.size(), 9u);
  EXPECT_EQ(read_str(c["curated_map"], "id"), "QA_C");
  EXPECT_EQ(read_int(c, "players", 0), 3);
  EXPECT_EQ(read_str(c, "template"), "STANDARD_RING");
  // With nothing picked, the hero is the first of the starting faction's roster.
  EXPECT_EQ(read_str(c, "hero_id"), read_str(ScreensHarness::game_data().get_faction_heroes("FRONTIER_SCALE")[0], "id"));
  // The default of -1 lies outside the allowed range, so a missing seed fails the check as well.
  const int64_t seed = read_int(c, "seed", -1);
  EXPECT_TRUE(seed >= 0 && seed <= 2147483647);
  ScreensHarness::process_events();
  EXPECT_TRUE(self.isNull());
  EXPECT_EQ(OverlayStack::of(h->root())->find("CampaignSetupModal"), nullptr);
  // The seed is drawn afresh each time (two equal 31-bit draws in a row would be a broken draw).
  d = open();
  // Both configs come from the same open dialog without a launch, so the draw happens in
  // launch_config() and not once at opening.
  const int64_t s1 = read_int(d->launch_config(), "seed", -1), s2 = read_int(d->launch_config(), "seed", -1);
  EXPECT_NE(s1, s2);
}

// The dialog still has QA_C selected while the pack no longer holds it. The press must find that
// out by itself: no callback, no sound, and the dialog stays open so the player can choose again.
TEST_F(CampaignMenusSetup, AMapGoneFromThePackMakesTheLaunchDoNothing) {
  CampaignSetupModal* d = open();
  std::vector<ojson> maps = default_pack();
  // Relies on the order of default_pack(): index 2 has to be QA_C, or the test removes a map that
  // is not selected and the launch goes through.
  maps.erase(maps.begin() + 2);  // QA_C
  write_pack(maps, "2026.12.30-t2");
  // Sounds recorded up to now are dropped, so the empty list below speaks of the launch press
  // alone.
  h->clear_sounds();
  h->click(child(d, "BtnLaunchCampaign"));
  EXPECT_TRUE(launched.empty());
  EXPECT_TRUE(h->sounds().empty());
  EXPECT_FALSE(d->isHidden());
}

// On the custom tab the seed field decides the seed: numbers are reduced to a fixed range, other
// text is turned into a number, and the roll button writes a number into the field.
TEST_F(CampaignMenusSetup, CustomSeedsFollowTheTypedText) {
  CampaignSetupModal* d = open();
  h->click(child(d, "TabCustom"));
  QLineEdit* seed = child<QLineEdit>(d, "SeedInput");
  struct Row {
    const char* text;
    int64_t seed;
  };
  // Spaces and the sign fall away, and large numbers fit keeping the low 31 bits: 2147483647 is
  // the largest that stays as it is, 2147483648 is 2^31 and gives 0, and 4294967297 is 2^32 + 1
  // and gives 1.
  for (const Row& r : {Row{" 42 ", 42}, Row{"-42", 42}, Row{"+7", 7}, Row{"2147483647", 2147483647},
                       Row{"2147483648", 0}, Row{"4294967297", 1}}) {
    seed->setText(r.text);
    EXPECT_EQ(read_int(d->launch_config(), "seed", -1), r.seed) << r.text;
  }
  seed->setText("castle of glass");
  // Text that is no number must still give the same seed on each call, so that players can share a
  // phrase; the value itself is not pinned here.
  const int64_t hashed = read_int(d->launch_config(), "seed", -1);
  EXPECT_EQ(read_int(d->launch_config(), "seed", -1), hashed);
  // The key stays in the config on the custom tab, but its value is empty.
  EXPECT_TRUE(d->launch_config()["curated_map"].empty());
  // The roll writes a number from 10000 to 999999, which then is the seed.
  for (int i = 0; i < 20; ++i) {
    h->click(child(d, "BtnSeedRoll"));
    bool ok = false;
    const int v = seed->text().toInt(&ok);
    ASSERT_TRUE(ok && v >= 10000 && v <= 999999) << seed->text().toStdString();
    EXPECT_EQ(read_int(d->launch_config(), "seed", -1), v);
  }
  h->click(child(d, "Size_LARGE"));
  h->click(child(d, "Tpl_RICH_CORE"));
  const CampaignLaunchConfig c = d->launch_config();
  EXPECT_EQ(read_str(c, "size"), "LARGE");
  EXPECT_EQ(read_str(c, "template"), "RICH_CORE");
  // The size captions stop before " (" and keep the whole text as tooltip.
  QPushButton* large = child(d, "Size_LARGE");
  EXPECT_FALSE(large->text().contains(" ("));
  EXPECT_TRUE(large->toolTip().startsWith(large->text()));
}

// The preview beside the map list must follow the selected map, the seats, the saved record and,
// on the custom tab, the size.
TEST_F(CampaignMenusSetup, PreviewSeatsMetricsRecordAndMinutes) {
  // The victory is saved before the dialog opens, so it is there when the cards and the preview
  // are built.
  SaveService::record_curated_victory("QA_B", ojson{{"score", 1200}, {"days_taken", 14}, {"difficulty", "HARD"}});
  CampaignSetupModal* d = open();
  h->click(child(d, "CuratedCard_QA_B"));
  ASSERT_TRUE(ui_test::pressed(child(d, "Players_3")));
  EXPECT_EQ(label_text(d, "PreviewSubtitle").left(1), "3");
  // One seat left empty: one more neutral castle than the map's own.
  EXPECT_TRUE(label_text(d, "PreviewMetrics").contains("2")) << label_text(d, "PreviewMetrics").toStdString();
  EXPECT_EQ(label_text(d, "PreviewMetrics"), ui::tr_fmt("UI_SETUP_METRICS_FMT", {3, 2, 2, 4}));
  EXPECT_EQ(label_text(d, "PreviewRecord"),
            QString::fromUtf8("\xE2\x98\x85 ") + ui::tr_fmt("UI_MAP_LB_MY_BEST_FMT", {1200, 14, ui::tr_key("DIFF_HARD")}));
  EXPECT_NE(child(d, "CuratedCard_QA_B")->findChild<QLabel*>("ClearedBadge"), nullptr);
  EXPECT_EQ(child(d, "CuratedCard_QA_C")->findChild<QLabel*>("ClearedBadge"), nullptr);
  // QA_C has no victory, so moving the selection there must replace the record line of QA_B
  // instead of leaving it standing.
  h->click(child(d, "CuratedCard_QA_C"));
  EXPECT_EQ(label_text(d, "PreviewRecord"), QString::fromUtf8("\xE2\x97\x87 ") + ui::tr_key("UI_MAP_LB_NO_RECORD"));
  ScreensHarness::process_events();
  h->save_png("campaign_setup_curated");

  h->click(child(d, "TabCustom"));
  struct Row {
    const char* size;
    int players;
    const char* minutes;
  };
  // The minutes depend on size and seats together: STANDARD takes 18-28 with two players and 25-40
  // with three, while LARGE with two already takes 40-60.
  for (const Row& r : {Row{"LARGE", 2, "40-60"}, Row{"STANDARD", 2, "18-28"}, Row{"STANDARD", 3, "25-40"},
                       Row{"EPIC", 5, "65-95"}}) {
    // Seats first, so the pointer rests on the size as the picture below was taken.
    ASSERT_TRUE(ui_test::pressed(child(d, QString("Players_%1").arg(r.players))));
    h->click(child(d, QString("Size_") + r.size));
    // The expected text is cut to its last two space-separated words, which hold the minutes. The
    // zeros stand in the part that is cut away, so the map's other figures do not matter.
    EXPECT_TRUE(label_text(d, "PreviewSubtitle").endsWith(ui::tr_fmt("UI_SETUP_MAP_META_FMT", {0, 0, 0, r.minutes}).section(' ', -2)))
        << r.size << r.players << " " << label_text(d, "PreviewSubtitle").toStdString();
  }
  ScreensHarness::process_events();
  h->save_png("campaign_setup_custom");
}

// The picker has five slots, of which slot 4 is the random choice. The rosters of two, six and no
// heroes cover a part-filled row, an overfull one and an empty one.
TEST_F(CampaignMenusSetup, HeroPickerSlotsPerRosterAndChoicesPerFaction) {
  // A copy, because the heroes are cleared below and the harness's game data is shared with other
  // tests.
  DataLoader data = ScreensHarness::game_data();
  // Two heroes for one faction, six for another, none for a third.
  auto hero = [](const std::string& id, const std::string& fac) {
    return ojson{{"id", id}, {"faction_id", fac}, {"name_zh", id}, {"stats", {{"atk", 4}, {"def", 3}, {"sp", 2}, {"knw", 1}}},
                 {"world_perk", "DOUBLE_TOKEN_POOL"}};
  };
  data.heroes.clear();
  data.heroes.put("H_A1", hero("H_A1", "FRONTIER_SCALE"));
  data.heroes.put("H_A2", hero("H_A2", "FRONTIER_SCALE"));
  for (int i = 1; i <= 6; ++i) data.heroes.put("H_B" + std::to_string(i), hero("H_B" + std::to_string(i), "OPEN_DIFFUSION"));
  CampaignSetupModal* d = open(nullptr, &data);
  // Lists the slots that were not explicitly hidden. isHidden() is used because isVisible() would
  // also depend on whether the parents are on screen.
  auto shown = [&] {
    std::vector<int> out;
    for (int i = 0; i < 5; ++i)
      if (!child(d, QString("HeroSlot_%1").arg(i))->isHidden()) out.push_back(i);
    return out;
  };
  // Two heroes take slots 0 and 1, slots 2 and 3 are hidden, and the random slot stays at index 4
  // instead of moving up.
  EXPECT_EQ(shown(), (std::vector<int>{0, 1, 4}));
  EXPECT_EQ(d->selected_hero(), "H_A1");
  EXPECT_TRUE(label_text(d, "HeroPickerDetails").contains(ui::tr_key("UI_STAT_ATK") + " 4"));
  h->click(child(d, "HeroSlot_1"));
  EXPECT_EQ(d->selected_hero(), "H_A2");
  QPushButton* fac = child(d, "FactionPicker");
  // Triggers the menu entry whose data holds the faction id, without popping the menu up, and then
  // checks that the button's caption followed.
  auto choose = [&](const char* id) {
    for (QAction* a : fac->menu()->actions())
      if (a->data().toString() == id) a->trigger();
    EXPECT_EQ(fac->text(), ui::tr_key(QString("FAC_") + id));
  };
  choose("OPEN_DIFFUSION");
  // Six heroes do not get more room: four slots hold heroes and the fifth stays random.
  EXPECT_EQ(shown(), (std::vector<int>{0, 1, 2, 3, 4}));
  EXPECT_EQ(d->selected_hero(), "H_B1");
  h->click(child(d, "HeroSlot_4"));
  EXPECT_EQ(d->selected_hero(), "RANDOM");
  EXPECT_EQ(label_text(d, "HeroPickerDetails"), ui::tr_key("UI_HERO_RANDOM_HINT"));
  choose("FRONTIER_SCALE");
  // The choice is remembered per faction. H_A2 was picked before the switch and comes back, and so
  // does RANDOM for the other faction below.
  EXPECT_EQ(d->selected_hero(), "H_A2");
  choose("OPEN_DIFFUSION");
  EXPECT_EQ(d->selected_hero(), "RANDOM");
  // No heroes at all: the random slot alone, and the launch asks for a random hero.
  choose("SOVEREIGN_INFRA");
  EXPECT_EQ(shown(), (std::vector<int>{4}));
  EXPECT_EQ(read_str(d->launch_config(), "hero_id"), "RANDOM");
  EXPECT_EQ(read_str(d->launch_config(), "faction"), "SOVEREIGN_INFRA");
}

// A toggle that is off looks muted but can still be pressed, so its state must be read from its
// colours and not from isEnabled().
TEST_F(CampaignMenusSetup, ToggleLooksAreAccentsNeverDisabled) {
  CampaignSetupModal* d = open();
  const ButtonSkin* cur = CyberTheme::button_skin(child(d, "TabCurated"));
  const ButtonSkin* cus = CyberTheme::button_skin(child(d, "TabCustom"));
  // The skins are dereferenced below, so a button without one has to stop the test here.
  ASSERT_TRUE(cur && cus);
  EXPECT_EQ(cur->normal.border, QColor("#F59E0B"));
  EXPECT_EQ(cur->font_color, QColor("#FFFFFF"));
  EXPECT_EQ(cus->font_color, QColor("#94A3B8"));
  const ButtonSkin* hard = CyberTheme::button_skin(child(d, "Diff_HARD"));
  const ButtonSkin* normal = CyberTheme::button_skin(child(d, "Diff_NORMAL"));
  EXPECT_EQ(normal->normal.border, QColor("#38BDF8"));
  EXPECT_EQ(hard->font_color, QColor("#94A3B8"));
  // The difficulty buttons may be scrolled out of sight, and the press needs a place on screen.
  ASSERT_TRUE(ui_test::wheel_into_view(child(d, "Diff_HARD")));
  ASSERT_TRUE(ui_test::pressed(child(d, "Diff_HARD")));
  // The skin is fetched again after the press instead of being read through `hard`, since a
  // restyled button may have a new one. HARD has its own accent, different from that of NORMAL
  // above.
  EXPECT_EQ(CyberTheme::button_skin(child(d, "Diff_HARD"))->normal.border, QColor("#F59E0B"));
  EXPECT_EQ(read_str(d->launch_config(), "difficulty"), "HARD");
  // The launch is the screen's call to action, not a toggle.
  EXPECT_NE(CyberTheme::button_skin(child(d, "BtnLaunchCampaign"))->font_color, QColor("#94A3B8"));
  EXPECT_TRUE(child(d, "BtnLaunchCampaign")->isEnabled());
}

// --- leaderboard ---

TEST_F(CampaignMenusSetup, LeaderboardRowsAndTheBannersTieRule) {
  CampaignSetupModal* d = open();
  h->click(child(d, "CuratedCard_QA_B"));
  // False here, where the online test passes true and waits for a fetch; the rows of this test
  // come from set_preview_data().
  CuratedLeaderboardModal* lb = d->open_selected_map_leaderboard(false);
  ASSERT_NE(lb, nullptr);
  EXPECT_EQ(OverlayStack::z_of(lb), CampaignSetupModal::LAYER + 10);
  ojson rows = ojson::array();
  // Name, faction and difficulty are left out on purpose: the rows that do not get them below show
  // the fallbacks "Architect" and "-".
  for (int i = 1; i <= 4; ++i) rows.push_back(ojson{{"score", 1000 - i}, {"daysTaken", 10 + i}, {"userId", i}});
  rows[1]["displayName"] = "<b>Bold</b>";
  rows[0]["factionId"] = "OPEN_DIFFUSION";
  lb->set_preview_data(rows, ojson{{"rank", 2}, {"score", 800}, {"daysTaken", 12}, {"difficulty", "HARD"}});
  std::vector<QWidget*> shown;
  // Layout items that hold no widget, such as spacers, are skipped, so the indexes in `shown` are
  // row numbers.
  for (int i = 0; i < lb->rows()->count(); ++i)
    if (QWidget* w = lb->rows()->itemAt(i)->widget()) shown.push_back(w);
  ASSERT_EQ(shown.size(), 4u);
  // Reads the untrimmed text, since a narrow column may show a shortened one. The cast is
  // unchecked and needs the Col labels to be TrimLabels.
  auto col = [&](int row, int c) { return static_cast<TrimLabel*>(shown[static_cast<size_t>(row)]->findChild<QLabel*>(QString("Col%1").arg(c)))->full_text(); };
  EXPECT_EQ(col(0, 0), QString::fromUtf8("\xE2\x98\x85 #1"));
  EXPECT_EQ(col(3, 0), "#4");
  EXPECT_EQ(col(0, 1), "Architect");
  EXPECT_EQ(col(1, 1), "<b>Bold</b>");
  // Player names come from others, so they must be drawn as plain text; as rich text the tags
  // would vanish and the name turn bold.
  EXPECT_EQ(shown[1]->findChild<QLabel*>("Col1")->textFormat(), Qt::PlainText);
  EXPECT_EQ(col(0, 2), ui::tr_key("FAC_OPEN_DIFFUSION"));
  EXPECT_EQ(col(1, 2), "-");
  EXPECT_EQ(lb->banner_left(), QString::fromUtf8("\xE2\x98\x85 ") + ui::tr_fmt("UI_MAP_LB_MY_RANK_FMT", {2}));

  struct Case {
    const char* name;
    int64_t server_score, server_days, local_score, local_days;
    bool server_wins;
  };
  // The higher score wins, then the fewer days, and a full tie goes to the server. In the last
  // case the server's 5 days against 20 do not help, because 800 is below 1200.
  const Case cases[] = {{"equal scores, fewer days on the server", 900, 10, 900, 12, true},
                        {"equal scores, equal days", 900, 12, 900, 12, true},
                        {"equal scores, more days on the server", 900, 13, 900, 12, false},
                        {"a higher local best", 800, 5, 1200, 20, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Without the reset the local best of the case before would still be there and could beat the
    // one saved next.
    SaveService::reset_meta();
    // The local record is CASUAL and the server's is HARD, so the banner's text shows which one it
    // took even when score and days are equal.
    SaveService::record_curated_victory(
        "QA_B", ojson{{"score", c.local_score}, {"days_taken", c.local_days}, {"difficulty", "CASUAL"}, {"faction_id", "EMBODIED_WORLD"}});
    lb->set_preview_data(rows, ojson{{"rank", 7}, {"score", c.server_score}, {"daysTaken", c.server_days}, {"difficulty", "HARD"}});
    const int64_t score = c.server_wins ? c.server_score : c.local_score;
    const int64_t days = c.server_wins ? c.server_days : c.local_days;
    // The rank is the server's in each case, also where the local best is the one displayed.
    EXPECT_EQ(lb->banner_left(), QString::fromUtf8("\xE2\x98\x85 ") + ui::tr_fmt("UI_MAP_LB_MY_RANK_FMT", {7}));
    EXPECT_TRUE(lb->banner_right().startsWith(
        ui::tr_fmt("UI_MAP_LB_MY_BEST_FMT", {score, days, ui::tr_key(c.server_wins ? "DIFF_HARD" : "DIFF_CASUAL")})))
        << lb->banner_right().toStdString();
  }
  ScreensHarness::process_events();
  h->save_png("curated_leaderboard_rows");
  // An empty reply: the empty text and no total.
  lb->set_preview_data(ojson::array(), nullptr, 0);
  EXPECT_EQ(lb->status_text(), ui::tr_key("UI_MAP_LB_EMPTY"));
  EXPECT_TRUE(lb->total_label()->text().isEmpty());
}

TEST_F(CampaignMenusSetup, LeaderboardOfflineShowsTheLocalBestAndTheHintWithout) {
  CampaignSetupModal* d = open();
  CuratedLeaderboardModal* lb = d->open_selected_map_leaderboard(false);
  ASSERT_NE(lb, nullptr);
  EXPECT_EQ(lb->banner_left(), QString::fromUtf8("\xE2\x97\x87 ") + ui::tr_key("UI_MAP_LB_NO_RECORD_HINT"));
  SaveService::record_curated_victory("QA_C", ojson{{"score", 640}, {"days_taken", 18}, {"difficulty", "NORMAL"},
                                                    {"faction_id", "SAFETY_GOVERNANCE"}});
  // Worse than the first win in score and days, but still a clear: the banner below must count 2.
  SaveService::record_curated_victory("QA_C", ojson{{"score", 500}, {"days_taken", 20}, {"difficulty", "NORMAL"},
                                                    {"faction_id", "SAFETY_GOVERNANCE"}});
  // No backend service: offline at once, the banner from the local record.
  lb->setup("QA_C", "Map C", false);
  lb->_fetch_leaderboard();
  EXPECT_FALSE(lb->loading());
  EXPECT_EQ(lb->status_text(), ui::tr_key("UI_MAP_LB_OFFLINE"));
  EXPECT_EQ(lb->banner_left(), QString::fromUtf8("\xE2\x98\x85 ") + ui::tr_key("UI_MAP_LB_LOCAL_BEST"));
  EXPECT_TRUE(lb->banner_right().contains(ui::tr_fmt("UI_MAP_LB_CLEARS_FMT", {2})));
  EXPECT_TRUE(lb->banner_right().contains(ui::tr_key("FAC_SAFETY_GOVERNANCE")));
  ScreensHarness::process_events();
  h->save_png("curated_leaderboard_offline");
  // The panel goes with its dialog.
  QPointer<CuratedLeaderboardModal> panel(lb);
  delete d;
  EXPECT_TRUE(panel.isNull());
}

}  // namespace
}  // namespace qdr::test

// --- against the loopback fake backend ---

#include "fake_backend_node.h"
#include "platform/backend/quendrel_api_service.h"
#include "ui_test_env.h"

namespace qdr::test {
namespace {

// Adds a loopback server and an API client to the dialog tests, so the leaderboard fetches over a
// real request. The client is signed in as user 7, who is one of the five players stored for QA_C.
class CampaignMenusLeaderboardOnline : public CampaignMenusSetup {
 protected:
  void SetUp() override {
    CampaignMenusSetup::SetUp();
    ASSERT_TRUE(start_fake_backend(host, server, api));
    api->user_id = 7;
    ojson rows = ojson::array();
    // User ids run from 5 to 9 and scores from 890 down to 850, so user 7 is the row with i = 3,
    // score 870 and rank 3.
    for (int i = 1; i <= 5; ++i)
      rows.push_back(ojson{{"userId", i + 4}, {"displayName", "P" + std::to_string(i)}, {"score", 900 - 10 * i},
                           {"daysTaken", 10 + i}, {"difficulty", "HARD"}});
    server->store()["curated_scores"]["QA_C"] = rows;
  }
  void TearDown() override {
    // The widgets go first, then the client they call, then the server the client talks to; in
    // another order a late reply or request could reach something already deleted.
    h.reset();
    api.reset();
    server.reset();
    CampaignMenusSetup::TearDown();
  }
  TestHost host;
  std::unique_ptr<FakeBackendServer> server;
  ui_test::ScopedNode<QuendrelApi> api{ui_test::ScopedNode<QuendrelApi>::Deferred{}};
};

// Checks a normal fetch first, then closes the panel while a second, slowed request is still under
// way.
TEST_F(CampaignMenusLeaderboardOnline, FetchMarksTheOwnRowAndAReplyAfterClosingIsDropped) {
  CampaignSetupModal* d = open();
  CuratedLeaderboardModal* lb = d->open_selected_map_leaderboard(true);
  ASSERT_NE(lb, nullptr);
  h->frames(1);  // the fetch starts at the end of the frame
  EXPECT_TRUE(lb->loading());
  EXPECT_FALSE(lb->refresh_button()->isEnabled());
  ASSERT_TRUE(QTest::qWaitFor([&] { return !lb->loading(); }, 5000));
  EXPECT_EQ(lb->total_label()->text(), ui::tr_fmt("UI_MAP_LB_TOTAL_FMT", {5}));
  EXPECT_NE(lb->findChild<QWidget*>("LeaderboardRowOwn"), nullptr);  // userId 7 is the third row
  EXPECT_EQ(lb->banner_left(), QString::fromUtf8("\xE2\x98\x85 ") + ui::tr_fmt("UI_MAP_LB_MY_RANK_FMT", {3}));
  // A slow answer to a panel that closes meanwhile leaves no trace.
  FakeBackendServer::Fault slow;
  slow.function = "getCuratedMapLeaderboard";
  slow.trickle_ms = 5;
  slow.raw_body = R"({"tars_ret":0,"rsp":{"base":{"code":0},"entries":[],"totalPlayers":9}})";
  server->add_fault(slow);
  QPointer<CuratedLeaderboardModal> panel(lb);
  lb->_fetch_leaderboard();
  // Waits until the server has counted the second call, the first being the fetch at opening.
  // Closing sooner could mean that no request was in flight at all.
  ASSERT_TRUE(QTest::qWaitFor([&] { return server->count_calls("getCuratedMapLeaderboard") == 2; }, 5000));
  h->click(lb->findChild<QPushButton*>("BtnLeaderboardClose"));
  ScreensHarness::process_events();
  EXPECT_TRUE(panel.isNull());
  QTest::qWait(1500);  // the trickled answer (about 0.4 s) has come by now
  // The late reply must neither disturb the dialog underneath nor bring the panel back.
  EXPECT_FALSE(d->isHidden());
  EXPECT_EQ(OverlayStack::of(h->root())->find("CuratedLeaderboardModal"), nullptr);
}

}  // namespace
}  // namespace qdr::test

#include "platform/fake_platform_info.h"

namespace qdr::test {
namespace {

// The dialog as a player sees it on a large screen, on a short window (the preview under the hero
// picker) and on a phone (the larger size set).
TEST_F(CampaignMenusSetup, LooksAtOtherSizes) {
  struct Look {
    const char* name;
    int w, h;
    bool phone;
  };
  for (const Look& l : {Look{"campaign_setup_1080p", 1920, 1080, false}, Look{"campaign_setup_short", 1000, 480, false},
                        Look{"campaign_setup_phone", 1280, 720, true}}) {
    SCOPED_TRACE(l.name);
    FakePlatformInfo info;
    info.os = l.phone ? "Android" : "Linux";
    // Installed before the dialog opens, so that it is built for this platform, and removed again
    // at the end of each pass.
    ScopedSeam<PlatformInfo> use(info);
    h->resize(l.w, l.h);
    CampaignSetupModal* d = open();
    ScreensHarness::process_events();
    const QRect card = d->card()->geometry();
    // The card has a largest size but keeps a margin to the window: at 1920x1080 it is 1040x610,
    // at 1000x480 it is 952x448, and on the phone at 1280x720 it is 1232x656.
    EXPECT_EQ(card.width(), std::min(l.w - 48, l.phone ? 1260 : 1040));
    EXPECT_EQ(card.height(), std::min(l.h - 32, l.phone ? 656 : 610));
    // Below 500 high the preview card follows the hero picker.
    QWidget* preview = d->findChild<QWidget*>("MapPreview");
    QWidget* slot = d->findChild<QWidget*>("HeroSlot_0");
    ASSERT_TRUE(preview && slot);
    // Both positions are mapped into the dialog, as the widgets may have different parents.
    // Comparing with the height test checks both layouts: below the slot at 480, and not below it
    // at 720 and 1080.
    EXPECT_EQ(preview->mapTo(d, QPoint()).y() > slot->mapTo(d, QPoint()).y(), l.h < 500);
    h->save_png(l.name);
  }
}

}  // namespace
}  // namespace qdr::test
