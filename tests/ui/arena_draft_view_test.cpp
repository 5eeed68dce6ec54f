// The arena draft screen: steps, rerolls, the offline timer on a stepped frame clock, the online
// lock, the mirror rule, the record badge and the confirmed records.

#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

#include "data/data_loader.h"
#include "platform/fake_clock.h"
#include "platform/fake_platform_info.h"
#include "platform/locale_mgr.h"
#include "platform/saves/save_service.h"
#include "platform/seam.h"
#include "platform/text_format.h"
#include "platform/user_paths.h"
#include "sim/arena/arena_draft_confirm.h"
#include "ui/arena/arena_draft_view.h"
#include "ui/kit/fit_label.h"
#include "ui/kit/cyber_theme.h"
#include "ui/kit/frame_driver.h"
#include "screens_harness.h"

namespace qdr {
namespace {

// One draft_confirmed emission, kept by value. The signal sends fa, ha, fb, hb, sk, while the
// fields here run fa, fb, ha, hb, sk, so the lambda in make() reorders them. The braces fill the
// fields by position and both factions are QString, so a swapped order would still compile. fa and
// ha are the player's side, fb and hb the opponent's, and sk holds the extras.
struct Confirmed {
  QString fa, fb;
  ojson ha, hb, sk;
};

// Every test calls make() first, since seed(), reshow() and the checks all go through the view it
// creates. confirmed gathers emissions over the whole test and is never cleared, so the expected
// sizes are running totals and not counts per showing. The fakes are members, so a test can move
// the clock or switch the display off midway through info and clock.
class ArenaDraftViewTest : public ::testing::Test {
 protected:
  // The seams are installed before a locale manager may be started and before any view exists, so
  // whatever make() builds runs on the temporary paths, the fake platform info and the fake clock.
  void SetUp() override {
    ScreensHarness::ensure_app();
    paths = std::make_unique<FixedUserPaths>(dir.path().toStdString());
    use_paths = std::make_unique<ScopedSeam<UserPaths>>(*paths);
    use_info = std::make_unique<ScopedSeam<PlatformInfo>>(info);
    use_clock = std::make_unique<ScopedSeam<Clock>>(clock);
    // Another fixture may have made the application first, without the harness's texts.
    if (!LocaleMgr::instance()) {
      own_locale = std::make_unique<LocaleMgr>();
      own_locale->start();
    }
    // The locale manager is shared between tests and some of them switch its language, so each
    // test starts by setting English again.
    LocaleMgr::instance()->set_locale("en", false);
  }
  // The view is a child of the harness root, so it goes with h; the raw pointer is dropped first.
  // The harness goes before the seams, so the view is never destroyed with the fakes already taken
  // away. The fakes and paths themselves are members and outlive their ScopedSeam wrappers.
  void TearDown() override {
    view = nullptr;
    h.reset();
    use_clock.reset();
    // Null unless SetUp had to create the manager itself, so one made elsewhere stays for later
    // tests.
    own_locale.reset();
    use_info.reset();
    use_paths.reset();
    ScreensHarness::process_events();
  }
  // Builds the view under a new harness root, on the shared game data unless a test passes its own
  // loader. The signal is connected before the harness is shown, so a confirmation during the
  // first showing would be recorded too.
  ArenaDraftView& make(int w = 1280, int hgt = 720, const DataLoader* data = nullptr) {
    h = std::make_unique<ScreensHarness>(w, hgt);
    view = new ArenaDraftView(h->root());
    view->init_draft(data ? *data : ScreensHarness::game_data());
    view->setGeometry(0, 0, w, hgt);
    // The view is also the context object, so the connection ends with it and the captured fixture
    // is not called afterwards.
    QObject::connect(view, &ArenaDraftView::draft_confirmed, view,
                     [this](const QString& fa, const ojson& ha, const QString& fb, const ojson& hb, const ojson& sk) {
                       confirmed.push_back({fa, fb, ha, hb, sk});
                     });
    h->show();
    return *view;
  }
  // Reseeds the offers as a new draft would.
  void seed(int64_t s) {
    // Setting draft_seed alone changes no offers: the pools must be rolled from it next, and only
    // then can the texts show them.
    view->draft_seed = s;
    view->_roll_draft_pools();
    view->refresh_texts();
  }
  // The view treats each showing as a new turn at the draft: the timer is back at 90 s, the reroll
  // allowance is full and _battle_submitted is cleared, while seed and offers stay. A test calls
  // this when it needs a second confirmation.
  void reshow() {
    view->hide();
    view->show();
    view->refresh_texts();
  }
  const DataLoader& data() const { return ScreensHarness::game_data(); }

  // Each test has its own directory behind UserPaths, so arena records start from nothing. The
  // badge test relies on this when it expects 0 wins in 1 game after a single recorded loss.
  QTemporaryDir dir;
  FakePlatformInfo info;
  FakeClock clock;
  std::unique_ptr<FixedUserPaths> paths;
  std::unique_ptr<ScopedSeam<UserPaths>> use_paths;
  std::unique_ptr<ScopedSeam<PlatformInfo>> use_info;
  std::unique_ptr<ScopedSeam<Clock>> use_clock;
  std::unique_ptr<LocaleMgr> own_locale;
  std::unique_ptr<ScreensHarness> h;
  ArenaDraftView* view = nullptr;
  std::vector<Confirmed> confirmed;
};

// The faction and index of the first hero with an arena perk.
std::pair<int, int> hero_with_perk(const ArenaDraftView& v, const DataLoader& d, const std::string& perk) {
  for (size_t f = 0; f < v.faction_ids.size(); ++f) {
    const auto heroes = d.get_faction_heroes(v.faction_ids[f]);
    for (size_t i = 0; i < heroes.size(); ++i)
      if (read_str(heroes[i], "arena_perk") == perk) return {static_cast<int>(f), static_cast<int>(i)};
  }
  // The caller has to check for this before casting to size_t, where -1 would become a huge index.
  return {-1, -1};
}

TEST_F(ArenaDraftViewTest, StepsTitleAndTextsAtFirstShowing) {
  ArenaDraftView& v = make();
  EXPECT_EQ(v.back_btn->objectName(), "BtnDraftBack");
  EXPECT_EQ(v.back_btn->text(), QString::fromUtf8("\xE2\x80\xB9 ") + LocaleMgr::instance()->t("MODE_HOME"));
  EXPECT_TRUE(v.title_lbl->text().contains("Lv.8"));
  EXPECT_TRUE(v.title_lbl->text().contains("18000"));
  EXPECT_EQ(v.step_tabs[0]->text(), "1. " + LocaleMgr::instance()->t("UI_DRAFT_HERO"));
  EXPECT_TRUE(v.step_tabs[0]->isChecked());
  EXPECT_EQ(v.faction_buttons.size(), 5u);
  EXPECT_EQ(v.hero_cards.size(), data().get_faction_heroes("FRONTIER_SCALE").size());
  EXPECT_EQ(v.timer_lbl->text(), LocaleMgr::instance()->t("UI_DRAFT_TIMER_FMT").replace("%d", "90"));
  EXPECT_TRUE(v.next_btn->isVisibleTo(&v));
  EXPECT_FALSE(v.reroll_btn->isVisibleTo(&v));
  // isVisibleTo also takes hidden parents below v into account, so this holds whether the button
  // itself or the page around it is hidden.
  EXPECT_TRUE(v.pick_buttons[0].front()->isHidden() || !v.pick_buttons[0].front()->isVisibleTo(&v));
  h->save_png("arena_draft_hero");
  // The next-step button walks the steps; the tabs follow without firing.
  h->click(v.next_btn);
  EXPECT_EQ(v.draft_step, 1);
  EXPECT_TRUE(v.step_tabs[1]->isChecked());
  EXPECT_TRUE(v.reroll_btn->isVisibleTo(&v));
  EXPECT_TRUE(v.pick_buttons[1].front()->isVisibleTo(&v));
  h->frames(2);
  h->save_png("arena_draft_build");
  h->click(v.next_btn);
  EXPECT_EQ(v.draft_step, 2);
  EXPECT_FALSE(v.next_btn->isVisibleTo(&v));
  // Group 3 of pick_buttons is army slot 0: pressing [3][2] in the hero card test sets
  // selected_pack_idx[0] to 2.
  EXPECT_EQ(v.pick_buttons[3].size(), 3u);
  h->frames(2);
  h->save_png("arena_draft_army");
  // The confirm button confirms from any step, with no need of the next-step button.
  h->click(v.step_tabs[0]);
  EXPECT_EQ(v.draft_step, 0);
  h->click(v.start_btn);
  ASSERT_EQ(confirmed.size(), 1u);
  // One confirmation per showing: the second press adds nothing.
  h->click(v.start_btn);
  EXPECT_EQ(confirmed.size(), 1u);
}

TEST_F(ArenaDraftViewTest, Seed2026RerollsAndTheConfirmedRecords) {
  ArenaDraftView& v = make();
  seed(2026);
  h->click(v.start_btn);
  ASSERT_EQ(confirmed.size(), 1u);
  const Confirmed& c = confirmed[0];
  EXPECT_EQ(c.fa, "FRONTIER_SCALE");
  EXPECT_EQ(c.fb, "SOVEREIGN_INFRA");
  EXPECT_EQ(read_int(c.ha, "level", 0), 8);
  // With nothing touched, the picks in the three army slots are 0, 1 and 0, and their ids are
  // joined by commas in slot order. The middle slot starts on its second choice, so a check
  // against index 0 throughout would fail.
  EXPECT_EQ(read_str(c.sk, "draft_packs"), v.current_pack_choices[0][0].id + "," + v.current_pack_choices[1][1].id +
                                               "," + v.current_pack_choices[2][0].id);
  EXPECT_EQ(read_str(c.sk, "ai_tier"), "STANDARD");
  EXPECT_EQ(read_str(c.sk, "skill_id"), v.current_skill_choices[0].skill_id);
  EXPECT_EQ(read_int(c.sk, "next_level", 0), 3);
  // The view sends what the rules confirm for the same picks.
  const auto want = ArenaDraftConfirm::confirm(
      data(), 2026, DraftSelection{},
      DraftOffers{v.current_skill_choices, v.current_relic_choices, v.current_pack_choices});
  ASSERT_TRUE(want);
  EXPECT_EQ(c.sk, want->extras);
  EXPECT_EQ(c.hb, want->hb);

  // Rerolls: 2026 -> 191421147 -> 783686008, then refused.
  reshow();
  h->click(v.step_tabs[1]);
  // Drops the sound of the tab click, so the list checked below holds just the three reroll
  // attempts.
  h->clear_sounds();
  const std::string growth_before = v.current_pack_choices[1][0].to_json().dump();
  h->click(v.reroll_btn);
  // The next seed follows from the current one, so starting at 2026 gives the same chain on every
  // run.
  EXPECT_EQ(v.draft_seed, 191421147);
  EXPECT_EQ(v.rerolls_left, 1);
  EXPECT_TRUE(v.reroll_btn->text().endsWith("(1)"));
  EXPECT_EQ(v.current_pack_choices[1][0].to_json().dump(), growth_before);
  h->click(v.reroll_btn);
  EXPECT_EQ(v.draft_seed, 783686008);
  EXPECT_FALSE(v.reroll_btn->isEnabled());
  // The handler is called directly because a disabled button passes no click on. It must refuse by
  // itself: the seed stays and ui_error is the third sound after two ui_click.
  v._on_reroll_skills();
  EXPECT_EQ(v.draft_seed, 783686008);
  EXPECT_EQ(h->sounds(), (std::vector<QString>{"ui_click", "ui_click", "ui_error"}));
  h->click(v.start_btn);
  ASSERT_EQ(confirmed.size(), 2u);
  // The opponent is drawn from the seed at confirmation: growth index (seed + 1) mod 3.
  const auto after = ArenaDraftConfirm::confirm(
      data(), 783686008, DraftSelection{},
      DraftOffers{v.current_skill_choices, v.current_relic_choices, v.current_pack_choices});
  // Here 783686008 + 1 leaves 2 when divided by 3, so the opponent gets growth index 2. The
  // earlier seed gives the same index, as 2027 also leaves 2.
  EXPECT_EQ(confirmed[1].hb, after->hb);
  // A new showing restores the allowance, keeps offers and seed.
  reshow();
  EXPECT_EQ(v.rerolls_left, 2);
  EXPECT_TRUE(v.reroll_btn->isEnabled());
  EXPECT_EQ(v.draft_seed, 783686008);
  EXPECT_FALSE(v._battle_submitted);
}

TEST_F(ArenaDraftViewTest, RerollPerkAllowanceFollowsTheHero) {
  ArenaDraftView& v = make();
  const auto [f, i] = hero_with_perk(v, data(), "FREE_LOW_TIER_DRAFT_REROLL_2");
  ASSERT_GE(f, 0);
  v.set_selected_faction_by_id(QString::fromStdString(v.faction_ids[static_cast<size_t>(f)]));
  v._select_hero_card(i);
  // The usual allowance of 2 plus 2 from the perk.
  EXPECT_EQ(v.rerolls_left, 4);
  v._on_reroll_skills();
  v._on_reroll_skills();
  EXPECT_EQ(v.rerolls_left, 2);
  // The neighbouring hero must not have the perk as well, or the allowance would not drop.
  const int other = i == 0 ? 1 : 0;
  v._select_hero_card(other);
  // What is kept is the number of rerolls used, not the number left. Two are used: 4 - 2 = 2 with
  // the perk, 2 - 2 = 0 without it, and 2 again on returning to the first hero. Switching heroes
  // therefore cannot win back rerolls; only a new showing does.
  EXPECT_EQ(v.rerolls_left, 0);
  EXPECT_FALSE(v.reroll_btn->isEnabled());
  // Army-slot picks survive a change of hero.
  v.selected_pack_idx = {2, 2, 2};
  v._select_hero_card(i);
  EXPECT_EQ(v.rerolls_left, 2);
  EXPECT_EQ(v.selected_pack_idx, (std::array<int, 3>{2, 2, 2}));
  reshow();
  EXPECT_EQ(v.rerolls_left, 4);
}

TEST_F(ArenaDraftViewTest, OfflineTimerOnTheFrameClock) {
  ArenaDraftView& v = make();
  const QColor yellow("#FDE047"), red("#F87171");
  EXPECT_EQ(v.timer_lbl->palette().color(QPalette::WindowText), yellow);
  h->frames(60, 1.0);  // 60 s (each frame's dt is capped, so count the time kept)
  const double left = v.draft_time_left;
  EXPECT_LT(left, 90.0);
  while (v.draft_time_left > 15.0) h->step(0.25);
  EXPECT_EQ(v.timer_lbl->palette().color(QPalette::WindowText), red);
  // The loop stops at the first step that reaches 15 or less, and a step takes off at most 0.25,
  // so the time left is above 14.75. The display rounds up, hence 15 here and 1 for the last half
  // second.
  EXPECT_EQ(v.timer_hint->text(), LocaleMgr::instance()->t("UI_DRAFT_FINAL_WARN_FMT").replace("%d", "15"));
  while (v.draft_time_left > 0.5) h->step(0.25);
  // The last second still shows 1.
  EXPECT_TRUE(v.timer_lbl->text().contains("1"));
  EXPECT_TRUE(confirmed.empty());
  h->frames(4, 0.25);
  ASSERT_EQ(confirmed.size(), 1u);
  // The time is clamped at zero, which is why an exact comparison works. The timeout confirms with
  // whatever is picked, here the untouched 0, 1, 0, and the frames that follow do not confirm
  // again.
  EXPECT_EQ(v.draft_time_left, 0.0);
  EXPECT_EQ(read_str(confirmed[0].sk, "draft_packs"), v.current_pack_choices[0][0].id + "," +
                                                          v.current_pack_choices[1][1].id + "," +
                                                          v.current_pack_choices[2][0].id);
  h->frames(10, 0.25);
  EXPECT_EQ(confirmed.size(), 1u);
  // Hidden: the timer stands; shown again: 90 s and not confirmed.
  reshow();
  EXPECT_EQ(v.draft_time_left, 90.0);
  v.hide();
  h->frames(8, 0.25);
  EXPECT_EQ(v.draft_time_left, 90.0);
  v.show();
  // No display: no timer and no confirmation.
  info.display = false;
  h->frames(8, 0.25);
  EXPECT_EQ(v.draft_time_left, 90.0);
  EXPECT_EQ(confirmed.size(), 1u);
}

TEST_F(ArenaDraftViewTest, AFactionWithoutHeroesNeverConfirms) {
  // A copy, so that removing heroes does not touch the game data shared with the other tests.
  DataLoader d = ScreensHarness::game_data();
  // The table is rebuilt without SOVEREIGN_INFRA, the faction the opponent starts with, and the
  // remaining records keep their ids and order.
  RecordTable heroes;
  for (size_t i = 0; i < d.heroes.size(); ++i)
    if (read_str(d.heroes.records()[i], "faction_id") != "SOVEREIGN_INFRA") heroes.put(d.heroes.ids()[i], d.heroes.records()[i]);
  d.heroes = heroes;
  ArenaDraftView& v = make(1280, 720, &d);
  h->click(v.start_btn);
  EXPECT_TRUE(confirmed.empty());
  // A refused confirmation must leave the flag clear, or the press after the change of opponent
  // would be ignored.
  EXPECT_FALSE(v._battle_submitted);
  while (v.draft_time_left > 0.0) h->step(0.25);
  h->frames(3);
  EXPECT_TRUE(confirmed.empty());
  // Another opponent confirms.
  v.enemy_faction_dd->menu()->actions()[1]->trigger();
  h->click(v.start_btn);
  EXPECT_EQ(confirmed.size(), 1u);
}

TEST_F(ArenaDraftViewTest, OnlineRoomLockOncePerDeadline) {
  ArenaDraftView& v = make();
  v.configure_online_room("ROOM-7");
  // The seed comes from the room's name alone, which lets two devices roll equal offers without
  // exchanging them.
  EXPECT_EQ(v.draft_seed, ArenaDraftConfirm::room_seed("ROOM-7"));
  EXPECT_TRUE(v.online_banner->isVisibleTo(&v));
  EXPECT_FALSE(v.opponent_box->isVisibleTo(&v));
  EXPECT_FALSE(v.tier_box->isVisibleTo(&v));
  EXPECT_EQ(v.start_btn->text(), LocaleMgr::instance()->t("UI_ONLINE_LOCK_DRAFT"));
  const auto talents = v.current_skill_choices;
  // Another device in the same room: the same talent and relic offers.
  {
    ArenaDraftView other;
    other.init_draft(data());
    other.configure_online_room("ROOM-7");
    ASSERT_EQ(other.current_skill_choices.size(), talents.size());
    for (size_t i = 0; i < talents.size(); ++i)
      EXPECT_EQ(other.current_skill_choices[i].to_json(), talents[i].to_json());
    EXPECT_EQ(other.current_relic_choices, v.current_relic_choices);
  }
  const int64_t now = clock.unix_ms();
  // Not the player's turn: nothing confirms, the button is disabled.
  v.update_online_status("UI_ONLINE_WAIT_DRAFT", false, now + 30000);
  EXPECT_FALSE(v.start_btn->isEnabled());
  // Called directly, past the disabled button, to show that the handler checks the turn itself.
  v._on_enter_battle();
  EXPECT_TRUE(confirmed.empty());
  EXPECT_TRUE(v.banner_turn->text().startsWith(QString::fromUtf8("\xE2\x97\x87 ")));
  // The player's turn with 30 s: a countdown; no lock yet.
  v.update_online_status("UI_ONLINE_DRAFT_YOUR_TURN", true, now + 30000);
  EXPECT_TRUE(v.start_btn->isEnabled());
  EXPECT_TRUE(v.banner_turn->text().startsWith(QString::fromUtf8("\xE2\x9C\xA6 ")));
  EXPECT_EQ(v.banner_countdown->text(), LocaleMgr::instance()->t("UI_ONLINE_TURN_TIMER_FMT").replace("%d", "30"));
  // Deadline 0 keeps the known deadline.
  v.update_online_status("UI_ONLINE_DRAFT_YOUR_TURN", true, 0);
  // Deadlines are absolute Unix times in milliseconds, so a report with 0 means no news and not a
  // deadline in the past.
  EXPECT_EQ(v._online_deadline_ms, now + 30000);
  EXPECT_TRUE(confirmed.empty());
  // At most 1 s left: the lock runs at once, within the report, and once.
  clock.advance_ms(29200);
  v.update_online_status("UI_ONLINE_DRAFT_YOUR_TURN", true, 0);
  ASSERT_EQ(confirmed.size(), 1u);
  // The tier selector is hidden in a room and the extras carry MASTER, where an untouched offline
  // draft carries STANDARD.
  EXPECT_EQ(read_str(confirmed[0].sk, "ai_tier"), "MASTER");
  v.update_online_status("UI_ONLINE_DRAFT_YOUR_TURN", true, 0);
  h->frames(3);
  EXPECT_EQ(confirmed.size(), 1u);
  // A new deadline arms it again; a past one locks at once.
  v.update_online_status("UI_CONNECTING", false, 0);
  v.update_online_status("UI_ONLINE_DRAFT_YOUR_TURN", true, clock.unix_ms() - 5000);
  EXPECT_EQ(confirmed.size(), 2u);
  // Without a display the lock never fires.
  info.display = false;
  v.update_online_status("UI_CONNECTING", false, 0);
  // With 500 ms left this would lock if there were a display; the count staying at 2 shows that
  // the display check comes first.
  v.update_online_status("UI_ONLINE_DRAFT_YOUR_TURN", true, clock.unix_ms() + 500);
  EXPECT_EQ(confirmed.size(), 2u);
  info.display = true;
  // The badge is hidden online, whatever the record says.
  SaveService::record_arena_offline_result(true, "FRONTIER_SCALE");
  v.refresh_texts();
  EXPECT_FALSE(v.record_badge->isVisibleTo(&v));
  // Back offline: seeded from the clock, the opponent and the timer back.
  v.configure_online_room("");
  // Division binds tighter than &, so this is the clock in whole seconds, cut to its low 31 bits
  // and so never negative.
  EXPECT_EQ(v.draft_seed, clock.unix_ms() / 1000 & 0x7FFFFFFF);
  EXPECT_FALSE(v.online_banner->isVisibleTo(&v));
  EXPECT_TRUE(v.opponent_box->isVisibleTo(&v));
  EXPECT_TRUE(v.record_badge->isVisibleTo(&v));
}

TEST_F(ArenaDraftViewTest, MirrorRule) {
  ArenaDraftView& v = make();
  const int n = static_cast<int>(data().get_faction_heroes("SOVEREIGN_INFRA").size());
  // With a single hero the next one would be the same hero again, and the rule could not be seen.
  ASSERT_GT(n, 1);
  // Same faction, same hero index: the opponent takes the next hero, after the last the first.
  v.set_selected_faction_by_id("SOVEREIGN_INFRA");
  // Both sides start on hero index 0, so moving to the opponent's faction collides at once and
  // pushes the opponent to 1.
  EXPECT_EQ(v.selected_enemy_hero_idx, 1);
  v.enemy_hero_dd->menu()->actions()[n - 1]->trigger();
  v._select_hero_card(n - 1);
  // The collision is now on the last index: (n - 1 + 1) mod n = 0.
  EXPECT_EQ(v.selected_enemy_hero_idx, 0);
  EXPECT_EQ(v.enemy_hero_dd->text().toStdString(),
            LocaleMgr::instance()->t_str(read_str(data().get_faction_heroes("SOVEREIGN_INFRA")[0], "id")));
  // A mirror picked by hand stands at confirmation.
  v.enemy_hero_dd->menu()->actions()[n - 1]->trigger();
  EXPECT_EQ(v.selected_enemy_hero_idx, n - 1);
  h->click(v.start_btn);
  ASSERT_EQ(confirmed.size(), 1u);
  EXPECT_EQ(read_str(confirmed[0].hb, "id"), read_str(confirmed[0].ha, "id"));
  // An unknown faction or the current one changes nothing.
  v.set_selected_faction_by_id("NOPE");
  v.set_selected_faction_by_id("SOVEREIGN_INFRA");
  // Selecting the current faction again must not reset the hero to the first one.
  EXPECT_EQ(v.selected_hero_idx, n - 1);
}

TEST_F(ArenaDraftViewTest, RecordBadgeAndRelicSummary) {
  ArenaDraftView& v = make();
  EXPECT_FALSE(v.record_badge->isVisibleTo(&v));
  SaveService::record_arena_offline_result(false, "FRONTIER_SCALE");
  reshow();
  ASSERT_TRUE(v.record_badge->isVisibleTo(&v));
  EXPECT_EQ(v.record_badge->text(), format_text(LocaleMgr::instance()->t("UI_ARENA_RECORD_NOSTREAK_FMT"), {0, 1}));
  EXPECT_NE(v.record_badge->text(), "0 / 1");
  SaveService::record_arena_offline_result(true, "FRONTIER_SCALE");
  SaveService::record_arena_offline_result(true, "FRONTIER_SCALE");
  v.refresh_texts();
  // The arguments are wins, games and streak: one loss and then two wins give 2, 3 and 2. With no
  // streak the other format takes just wins and games, as in 0 and 1 above.
  EXPECT_EQ(v.record_badge->text(), format_text(LocaleMgr::instance()->t("UI_ARENA_RECORD_FMT"), {2, 3, 2}));

  EXPECT_EQ(v._relic_stat_summary(ojson::object()), LocaleMgr::instance()->t("UI_REL_BONUS_FALLBACK"));
  const QString s = v._relic_stat_summary(ojson{{"atk", 2}, {"knw", 1}, {"bonus_conc", 1}, {"daily_cap", 0}});
  EXPECT_TRUE(s.startsWith(format_text(LocaleMgr::instance()->t("UI_DRAFT_STAT_ATK_FMT").replace(' ', '+'), {2})));
  EXPECT_FALSE(s.contains(' ') && s.split(QString::fromUtf8(" \xC2\xB7 ")).front().contains(' '));
  // Two separators mean three parts: daily_cap is 0 and is left out. Within a part the format's
  // space becomes a plus sign, so the first part holds no space.
  EXPECT_EQ(s.count(QString::fromUtf8(" \xC2\xB7 ")), 2);
}

// With the record badge beside it, the title reads whole in three languages (a smaller size first).
TEST_F(ArenaDraftViewTest, TitleBesideTheRecordBadgeReadsWhole) {
  ArenaDraftView& v = make();
  SaveService::record_arena_offline_result(true, "FRONTIER_SCALE");
  SaveService::record_arena_offline_result(true, "FRONTIER_SCALE");
  for (const char* code : {"en", "de", "zh_CN"}) {
    SCOPED_TRACE(code);
    LocaleMgr::instance()->set_locale(code, false);
    reshow();
    // Frames are run so that the layout settles for the new language before the label is asked
    // what it shows.
    h->frames(2);
    ASSERT_TRUE(v.record_badge->isVisibleTo(&v));
    auto* title = qobject_cast<ui::FitLabel*>(v.title_lbl);
    ASSERT_NE(title, nullptr);
    // Whole, or without its tagline: the budget with its resource always reads whole.
    const QString shown = title->shown_text();
    const QString budget = QString("%1 %2 %3").arg(LocaleMgr::instance()->t("UI_BUDGET")).arg(18000).arg(LocaleMgr::instance()->t("RES_CAP"));
    EXPECT_TRUE(shown.endsWith(budget)) << shown.toStdString() << " in " << title->width();
    EXPECT_FALSE(shown.contains(QString::fromUtf8("…"))) << shown.toStdString();
  }
  LocaleMgr::instance()->set_locale("en", false);
}

TEST_F(ArenaDraftViewTest, CompactFooterBelowAThousandUnits) {
  ArenaDraftView& v = make(900, 600);
  ASSERT_TRUE(v._compact_draft());
  v._select_step(1);
  EXPECT_FALSE(v.timer_hint->isVisibleTo(&v));
  EXPECT_GE(v.reroll_btn->minimumWidth(), 112);
  EXPECT_EQ(v.next_btn->minimumWidth(), 138);
  EXPECT_TRUE(CyberTheme::button_skin(v.start_btn)->wrap);
  v.refresh_texts();
  EXPECT_FALSE(v.title_lbl->text().contains(LocaleMgr::instance()->t("UI_BUDGET")));
  h->save_png("arena_draft_compact_build");
  // The harness and the view are sized separately, as in make(). The new width alone must undo the
  // compact settings, with no new draft or showing.
  h->resize(1280, 720);
  v.setGeometry(0, 0, 1280, 720);
  EXPECT_FALSE(v._compact_draft());
  EXPECT_TRUE(v.timer_hint->isVisibleTo(&v));
  EXPECT_EQ(v.next_btn->minimumWidth(), 168);
}

TEST_F(ArenaDraftViewTest, CompactTitleCutsAtTheLongDashThenTheHyphen) {
  ArenaDraftView& v = make(900, 600);
  ASSERT_TRUE(v._compact_draft());
  struct Case {
    const char* locale;
    bool online;
    const char* base;
  };
  // The compact title is cut at the long dash first and then at a hyphen. The German offline title
  // shrinks to "Arena-Draft" and then to "Arena"; the online one has no long dash and goes
  // straight to "Online". The English titles have no hyphen and keep both words.
  const Case cases[] = {
      {"en", false, "Arena Draft"},
      {"de", false, "Arena"},  // "Arena-Draft — ..."
      {"de", true, "Online"},  // "Online-Arena", no long dash
      {"en", true, "Online Arena"},
      {"ja", false, "\xE3\x82\xA2\xE3\x83\xAA\xE3\x83\xBC\xE3\x83\x8A\xE3\x83\x89\xE3\x83\xA9\xE3\x83\x95\xE3\x83\x88"},
  };
  for (const Case& c : cases) {
    LocaleMgr::instance()->set_locale(c.locale, false);
    // An empty name leaves the room, so an offline case can follow an online one.
    v.configure_online_room(c.online ? "ROOM-1" : "");
    v.refresh_texts();
    // The separator and level are part of the expected start, so a title cut too late fails:
    // "Arena-Draft" followed by the separator does not match "Arena" followed by it.
    EXPECT_TRUE(v.title_lbl->text().startsWith(QString::fromUtf8(c.base) + QString::fromUtf8("  \xC2\xB7  Lv.8")))
        << c.locale << " " << c.online << ": " << v.title_lbl->text().toStdString();
  }
  LocaleMgr::instance()->set_locale("en", false);
}

TEST_F(ArenaDraftViewTest, HeroCardPressSelectsThePackRowsFollow) {
  ArenaDraftView& v = make();
  ASSERT_GE(v.hero_cards.size(), 2u);
  ScreensHarness::process_events();
  h->mouse_press(h->center_of(v.hero_cards[1]) - QPoint(0, 40));
  h->mouse_release(h->center_of(v.hero_cards[1]) - QPoint(0, 40));
  ScreensHarness::process_events();
  EXPECT_EQ(v.selected_hero_idx, 1);
  const ojson hero = data().get_faction_heroes("FRONTIER_SCALE")[1];
  // The expected packs for slot 2 are generated from the newly chosen hero with the draft seed
  // unchanged, so a match shows that choosing a hero rolls the army offers again.
  const auto packs = ArenaDraftSim::generate_army_pack_choices(data(), "FRONTIER_SCALE", hero, 2, v.draft_seed + 34);
  EXPECT_EQ(v.current_pack_choices[2][0].to_json(), packs[0].to_json());
  // A pick press selects and rebuilds the rows.
  h->click(v.step_tabs[2]);
  ScreensHarness::process_events();
  h->click(v.pick_buttons[3][2]);
  ScreensHarness::process_events();
  EXPECT_EQ(v.selected_pack_idx[0], 2);
  // The buttons are looked up again through the view, because the press rebuilt the rows and a
  // pointer kept from before could be stale.
  EXPECT_TRUE(v.pick_buttons[3][2]->property("selected_look").toBool());
  EXPECT_FALSE(v.pick_buttons[3][0]->property("selected_look").toBool());
}

}  // namespace
}  // namespace qdr
