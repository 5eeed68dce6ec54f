// The trace outbox reaches its file when the application stops being active, as the game's
// own services are started (the backend client makes the trace).

#include <QGuiApplication>

#include "../platform/backend/backend_test_util.h"
#include "../platform/saves/save_test_util.h"
#include "platform/campaign_trace.h"
#include "ui_test_env.h"

namespace qdr::test {
namespace {

const std::string CAMPAIGN = "0123456789abcdef0123456789abcdef";

TEST(CampaignTraceAppState, LeavingTheActiveStateSavesTheOutbox) {
  ui_test::ensure_app();
  auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
  ASSERT_NE(app, nullptr);
  struct Case {
    Qt::ApplicationState state;
    bool saved;
  };
  const Case cases[] = {{Qt::ApplicationActive, false},
                        {Qt::ApplicationInactive, true},
                        {Qt::ApplicationHidden, true},
                        {Qt::ApplicationSuspended, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.state));
    TestHost host;
    FixedUserPaths paths(host.dir.path().toStdString());
    ScopedSeam<UserPaths> use(paths);
    ui_test::ScopedNode<QuendrelApi> api(host.make());
    api->start();
    CampaignTrace* trace = api->campaign_trace;
    ASSERT_NE(trace, nullptr);
    ASSERT_TRUE(trace->set_enabled(true));
    WorldTurnSim sim = fixture_sim(2, CAMPAIGN);
    trace->queue_checkpoint(sim, "day");
    ASSERT_EQ(trace->_outbox.size(), 1u);
    const std::string file = paths.file(CampaignTrace::OUTBOX_FILE);
    ASSERT_FALSE(file_exists(file));
    // What the platform sends when the window loses focus or the phone sends the game away.
    emit app->applicationStateChanged(c.state);
    EXPECT_EQ(file_exists(file), c.saved);
    if (c.saved) {
      bool ok = false;
      const ojson list = parse_json(read_bytes(file), ok);
      ASSERT_TRUE(ok && list.is_array() && list.size() == 1u);
      EXPECT_EQ(read_str(list[0], "campaign_id"), CAMPAIGN);
    }
  }
}

}  // namespace
}  // namespace qdr::test
