// What a player reads: no upper-case id on the screens, one name for an entity on every screen.

#include <set>
#include <string>

#include <QAbstractButton>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>

#include "shell_test_util.h"
#include "ui/kit/ui_text.h"
#include "ui/battle/battle_hud.h"
#include "ui/shell/home_screen.h"
#include "ui/shell/screenshot_mode.h"

namespace qdr::test {
namespace {

class PlayerTexts : public ShellFixture {
 protected:
  // Runs a screenshot scene to its end on the hand-stepped clock.
  void enter(ScreenshotMode& mode, const char* scene) {
    auto task = mode.enter_scene(QString::fromUtf8(scene));
    for (int i = 0; i < 600 && !task.isReady(); ++i) frames(1);
    ASSERT_TRUE(task.isReady()) << scene;
    frames(3);
  }

  // Words of visible texts and tooltips that look like ids: upper case, digits and "_", six or
  // more, with a letter (a seed or an amount is no id), and no word of the language's own texts
  // (a heading set in capitals is a translation).
  std::set<std::string> raw_ids() const {
    static const QRegularExpression words(QStringLiteral("[^A-Za-z0-9_]+"));
    QSet<QString> own;
    for (const char* code : {locale->current_code().c_str(), "en"}) {
      for (const auto& [key, text] : locale->tables().at(code))
        for (const QString& w : QString::fromStdString(text).split(words, Qt::SkipEmptyParts)) own.insert(w);
    }
    static const QRegularExpression split(QStringLiteral("[^A-Za-z0-9_]+"));
    static const QRegularExpression id(QStringLiteral("^[A-Z0-9_]{6,}$"));
    static const QRegularExpression letter(QStringLiteral("[A-Z_]"));
    std::set<std::string> found;
    auto scan = [&](const QWidget* w, const QString& text) {
      for (const QString& word : text.split(split, Qt::SkipEmptyParts))
        if (id.match(word).hasMatch() && letter.match(word).hasMatch() && !own.contains(word))
          found.insert(QStringLiteral("%1: %2").arg(w->objectName(), word).toStdString());
    };
    for (const QWidget* w : app->findChildren<QWidget*>()) {
      if (!w->isVisible()) continue;
      if (const auto* l = qobject_cast<const QLabel*>(w)) scan(w, l->text());
      if (const auto* b = qobject_cast<const QAbstractButton*>(w)) scan(w, b->text());
      scan(w, w->toolTip());
    }
    return found;
  }
};

TEST_F(PlayerTexts, NoRawIdOnTheScenesAndTheSetUpDialog) {
  for (const char* lang : {"en", "zh_CN"}) {
    locale->set_locale(lang, false);
    MainApp& a = make_app();
    a.show();
    frames(2);
    // The set-up dialog, opened the way a player opens it.
    QPushButton* start = a.home->btn_new_campaign;
    ASSERT_TRUE(start->isVisible());
    QTest::mouseClick(a.windowHandle(), Qt::LeftButton, {}, start->mapTo(&a, start->rect().center()));
    frames(2);
    ASSERT_NE(a.findChild<QWidget*>("CampaignSetupModal"), nullptr) << lang;
    EXPECT_EQ(raw_ids(), std::set<std::string>()) << lang << " set-up";
    ScreenshotMode mode(a);
    // The world scene previews a route past a guard, so its route card is on screen.
    for (const char* scene : {"home", "world", "town", "arena", "battle"}) {
      enter(mode, scene);
      EXPECT_EQ(a.property("qdr_screenshot_scene").toString(), QString::fromUtf8(scene));
      EXPECT_EQ(raw_ids(), std::set<std::string>()) << lang << " " << scene;
    }
    // The battle's result overlay, won and lost.
    for (int winner : {0, 1}) {
      a._on_battle_finished(winner);
      frames(3);
      ASSERT_FALSE(a.hud->result().modal()->isHidden());
      EXPECT_EQ(raw_ids(), std::set<std::string>()) << lang << " result " << winner;
      a._close_result_overlay();
      frames(1);
    }
    app.reset();
  }
}

// The arena draft names its heroes as the battle does, by the one entity rule: in Chinese the
// data's own name, never the English one.
TEST_F(PlayerTexts, DraftAndBattleNameAHeroAlike) {
  locale->set_locale("zh_CN", false);
  MainApp& a = make_app();
  a.show();
  ScreenshotMode mode(a);
  enter(mode, "arena");
  QStringList shown;
  for (const QAbstractButton* b : a.findChildren<QAbstractButton*>())
    if (b->isVisible()) shown << b->text();
  for (const QLabel* l : a.findChildren<QLabel*>())
    if (l->isVisible()) shown << l->text();
  const std::string* english = nullptr;
  int named = 0;
  for (const ojson& h : a.loader.heroes.records()) {
    const QString id = QString::fromStdString(read_str(h, "id"));
    const QString zh = QString::fromStdString(read_str(h, "name_zh"));
    EXPECT_EQ(ui::tr_entity(id, zh), zh) << id.toStdString();
    if (!shown.filter(zh).isEmpty()) ++named;
    auto en = locale->tables().at("en").find(id.toStdString());
    english = en == locale->tables().at("en").end() ? nullptr : &en->second;
    if (english) {
      EXPECT_TRUE(shown.filter(QString::fromStdString(*english)).isEmpty()) << *english;
    }
  }
  EXPECT_GT(named, 0) << shown.join(" | ").toStdString();
}

// A difficulty the game does not know reads as unknown, in the player's language.
TEST_F(PlayerTexts, UnknownDifficultyHasAName) {
  for (const char* lang : {"en", "de", "ja"}) {
    locale->set_locale(lang, false);
    EXPECT_EQ(ui::tr_difficulty(QStringLiteral("HARD")), t("DIFF_HARD"));
    EXPECT_EQ(ui::tr_difficulty(QStringLiteral("EASY")), t("UI_DIFF_UNKNOWN"));
    EXPECT_EQ(ui::tr_difficulty(QString()), t("UI_DIFF_UNKNOWN"));
    EXPECT_NE(t("UI_DIFF_UNKNOWN"), "UI_DIFF_UNKNOWN");
  }
}

}  // namespace
}  // namespace qdr::test
