// The set-up dialog from the home screen: a start that fails still takes the dialog away and
// leaves the player on the home screen with the notice.

#include <QPushButton>

#include "shell_test_util.h"
#include "ui/menus/campaign_setup_modal.h"
#include "ui/shell/home_screen.h"

namespace qdr::test {
namespace {

class CampaignMenusShell : public ShellFixture {};

TEST_F(CampaignMenusShell, AFailedStartStillClosesTheDialog) {
  MainApp& a = make_app();
  ASSERT_TRUE(press(a.home->btn_new_campaign));
  auto* dlg = a.findChild<CampaignSetupModal*>("CampaignSetupModal");
  ASSERT_NE(dlg, nullptr);
  const std::string hero = dlg->selected_hero().toStdString();
  ASSERT_FALSE(hero.empty());
  // The picked hero changes sides behind the dialog's back: the campaign refuses to start.
  const ojson* rec = a.loader.heroes.find(hero);
  ASSERT_NE(rec, nullptr);
  ojson moved = *rec;
  moved["faction_id"] = "OPEN_DIFFUSION";
  a.loader.heroes.put(hero, moved);
  QPointer<CampaignSetupModal> self(dlg);
  QCoreApplication::processEvents();
  ASSERT_TRUE(press(dlg->findChild<QPushButton*>("BtnLaunchCampaign")));
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(self.isNull());
  EXPECT_EQ(a.mode(), ShellMode::HOME);
  EXPECT_NE(a.findChild<QWidget*>("CampaignLaunchFailed"), nullptr);
}

}  // namespace
}  // namespace qdr::test
