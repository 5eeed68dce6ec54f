// Theme looks, popup placement, the sound relay and the interface art.

#include <gtest/gtest.h>

#include <QDir>
#include <QActionGroup>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QTemporaryDir>

#include <optional>

#include "data/data_loader.h"
#include "screens_harness.h"
#include "ui/kit/art_texture.h"
#include "ui/kit/asset_store.h"
#include "ui/kit/cyber_theme.h"
#include "ui/kit/interface_art.h"
#include "ui_oracles.h"
#include "ui_test_env.h"

namespace qdr {
namespace {

// Each case isolates one condition of the rule. The first and last rows differ from the usual
// panel in just the radius or the border, and the two rows of radius 7 differ in just the fill, so
// a failing row names the condition that changed.
TEST(KitTheme, GlassBoxCornerRule) {
  ScreensHarness::ensure_app();
  struct Case {
    QColor bg;
    int radius, border, pad_x;
    bool chamfer;
  };
  const Case cases[] = {
      {QColor("#0b1626"), 6, 1, 12, false},   // small radius: round
      {QColor("#0b1626"), 7, 1, 0, false},    // unpadded opaque fill: round
      {QColor(0, 0, 0, 0), 7, 1, 0, true},    // transparent fill: chamfered even without padding
      {QColor("#0b1626"), 12, 1, 12, true},   // the usual panel
      {QColor("#0b1626"), 12, 0, 12, false},  // borderless: round
  };
  for (const Case& c : cases) {
    const StyleBox b = CyberTheme::glass_box(c.bg, Qt::white, c.radius, c.border, c.pad_x, 8, 8);
    EXPECT_EQ(b.chamfer, c.chamfer) << c.radius << " " << c.border << " " << c.pad_x;
    EXPECT_EQ(b.radius_tl, c.radius);
    // A cut box keeps its full radius at the top left, while the top right and bottom left drop to
    // 2: radius 12 gives 12, 2, 2. A round box of radius 6 gives 6, 6, 6.
    EXPECT_EQ(b.radius_tr, c.chamfer ? 2 : c.radius);
    EXPECT_EQ(b.radius_bl, c.chamfer ? 2 : c.radius);
  }
  const StyleBox ring = CyberTheme::focus_ring(10);
  EXPECT_TRUE(ring.chamfer);
  // With no centre and no shadow the ring leaves the control it surrounds visible.
  EXPECT_FALSE(ring.draw_center);
  EXPECT_EQ(ring.expand, 2);
  EXPECT_EQ(ring.border_left, 2);
  EXPECT_EQ(ring.shadow_size, 0);
  // Passing just the two colours checks the default arguments. An alpha of 115 is 0.45 of 255,
  // rounded.
  const StyleBox shadowed = CyberTheme::glass_box(Qt::black, Qt::white);
  EXPECT_EQ(shadowed.shadow_offset, QPoint(0, 2));
  EXPECT_EQ(shadowed.shadow_color.alpha(), 115);
}

// One button goes through several looks in turn, so each style call has to replace the skin of the
// one before it. The skin pointer is fetched again after each restyle, and no check relies on an
// older one staying valid.
TEST(KitTheme, ButtonLooksColoursAndPadding) {
  ScreensHarness::ensure_app();
  QPushButton b("Go");
  CyberTheme::style_button(&b);
  const ButtonSkin* s = CyberTheme::button_skin(&b);
  ASSERT_NE(s, nullptr);
  // hover: border lightened by 0.28 at alpha 0.88
  const QColor hb = s->hover.border;
  // Lightening moves a channel 28% of the way from its value to 1: 0.22 + 0.78 * 0.28 = 0.4384.
  // The tolerance covers the 8-bit rounding of a colour, whose steps are about 0.004.
  EXPECT_NEAR(hb.redF(), 0.22 + 0.78 * 0.28, 0.01);
  EXPECT_NEAR(hb.alphaF(), 0.88, 0.01);
  EXPECT_EQ(s->pressed.border_left, 2);
  EXPECT_EQ(s->normal.shadow_size, 2);
  EXPECT_EQ(s->hover.shadow_size, 4);
  EXPECT_EQ(s->disabled.shadow_size, 0);
  EXPECT_NEAR(s->disabled.bg.alphaF(), 0.45, 0.01);
  EXPECT_NEAR(s->disabled.border.alphaF(), 0.2, 0.01);
  // Layouts size the button from its hint. Padding known just to the painting would let them
  // squeeze the text.
  EXPECT_GE(b.sizeHint().width(), QFontMetrics(b.font()).horizontalAdvance("Go") + 24) << "padding is in sizeHint";

  CyberTheme::style_selection(&b);
  s = CyberTheme::button_skin(&b);
  // The wide left bar marks the selection and has to survive a press. A disabled button falls back
  // to a thin border.
  EXPECT_EQ(s->normal.border_left, 4);
  EXPECT_EQ(s->pressed.border_left, 4);
  EXPECT_EQ(s->disabled.border_left, 1);
  EXPECT_EQ(s->font_color, QColor("#c3f5ff"));

  CyberTheme::style_primary_cta(&b);
  s = CyberTheme::button_skin(&b);
  // This look is a picture instead of a filled box, so the padding has to come through the content
  // margins: 18 at the sides, 8 above and below.
  EXPECT_EQ(s->normal.kind, StyleBox::Kind::Texture);
  EXPECT_EQ(s->font_color, QColor("#211909"));
  EXPECT_EQ(s->normal.content_margins(), QMargins(18, 8, 18, 8));

  CyberTheme::style_danger_button(&b);
  EXPECT_EQ(CyberTheme::button_skin(&b)->font_color, QColor("#FECACA"));
  CyberTheme::apply_menu_button(&b, false);
  EXPECT_EQ(b.focusPolicy(), Qt::NoFocus);

  // The theme is made anew on each call and touches no control.
  auto t1 = CyberTheme::build_theme();
  // Both themes are held at the same time, so different addresses prove two objects. Had the first
  // been freed, the second could have landed on its address.
  auto t2 = CyberTheme::build_theme();
  EXPECT_NE(t1.get(), t2.get());
  QPushButton plain("x");
  // This button was made after both themes were built, and a null here shows that building one
  // installs nothing.
  EXPECT_EQ(CyberTheme::theme_of(&plain), nullptr);
  QWidget root;
  auto* child = new QPushButton("y", &root);
  CyberTheme::install_theme(&root, t1);
  // The child was never given a theme itself, so the lookup has to climb to its parent. Inheriting
  // a theme is not the same as having a skin: the next check finds none, as no style call was made
  // on the child.
  EXPECT_EQ(CyberTheme::theme_of(child), t1.get());
  EXPECT_EQ(CyberTheme::button_skin(child), nullptr);
}

TEST(KitTheme, OptionButtonBindsOneRuleAndPlacesThePopup) {
  ScreensHarness h(800, 600);
  auto* btn = new QPushButton("Language ▾", h.root());
  btn->setGeometry(600, 20, 150, 36);
  auto* menu = new QMenu(btn);
  auto* group = new QActionGroup(menu);
  for (const char* name : {"English", "Deutsch", "简体中文"}) {
    QAction* a = menu->addAction(QString::fromUtf8(name));
    a->setCheckable(true);
    group->addAction(a);
  }
  btn->setMenu(menu);
  CyberTheme::style_option_button(btn);
  // Styling the same button twice must renew the look without binding a second rule. The search by
  // object name below counts the rules under the menu, and the font size shows that the new
  // arguments took effect.
  CyberTheme::style_option_button(btn, true, 40);
  EXPECT_TRUE(menu->property("_cyber_width_bound").toBool());
  EXPECT_EQ(menu->findChildren<QObject*>("_cyber_popup_rule").size(), 1);
  EXPECT_EQ(CyberTheme::popup_skin(menu)->font_px, 21) << "the second call restyles";
  EXPECT_EQ(btn->focusPolicy(), Qt::NoFocus);
  // Placement rule.
  EXPECT_EQ(CyberTheme::popup_left(600, 150, 800), 600);
  // Unmoved, the popup would end at 850 in an area of 800. The right limit is 800 - 150 - 10 =
  // 640, which keeps 10 pixels free on that side.
  EXPECT_EQ(CyberTheme::popup_left(700, 150, 800), 640);
  // The left margin is 8, so a button nearer to the edge than that does not pull the popup along.
  EXPECT_EQ(CyberTheme::popup_left(2, 150, 800), 8);
  // The right limit is 800 - 790 - 10 = 0 here, less than the left margin. The left margin wins
  // and the popup ends at 798.
  EXPECT_EQ(CyberTheme::popup_left(300, 790, 800), 8) << "wider than the area minus 18";
  h.show();
  // Emitting the signal by hand runs the width rule without opening a popup, which would start its
  // own input grab. The menu takes the 150 pixels of the button's geometry as its minimum.
  emit menu->aboutToShow();
  EXPECT_EQ(menu->minimumWidth(), 150);
  // The menu is a child of the button and the group a child of the menu, so this frees all three.
  // None of the pointers may be used afterwards.
  delete btn;  // the rule does nothing once the button is gone
}

// The middle of an 18 pixel square lies at 9, between two pixels, while pixel 15 has its centre at
// 15.5. That gives the sideways distance of 6.5, and in the same way 4.5 for pixel 13 and 7.5 for
// pixel 16.
TEST(KitTheme, RadioMarksAreMadeOnceAndPixelExact) {
  ScreensHarness::ensure_app();
  const QImage on = CyberTheme::radio_mark(true);
  const QImage off = CyberTheme::radio_mark(false);
  EXPECT_EQ(on.size(), QSize(18, 18));
  // Equal cache keys mean that both images share the same data, so the mark was kept and not
  // painted again.
  EXPECT_EQ(on.cacheKey(), CyberTheme::radio_mark(true).cacheKey());
  EXPECT_EQ(on.pixelColor(8, 8), QColor("#38BDF8"));
  EXPECT_EQ(on.pixelColor(15, 8), QColor("#7DD3FC"));  // distance 6.5
  EXPECT_EQ(on.pixelColor(13, 8).alpha(), 0);           // 4.5: between disc and ring
  EXPECT_EQ(off.pixelColor(8, 8).alpha(), 0);
  EXPECT_GT(off.pixelColor(15, 8).alpha(), 0);
  EXPECT_EQ(off.pixelColor(16, 8).alpha(), 0);  // 7.5 lies outside the unchecked ring
}

TEST(KitTheme, PlaySfxGoesToTheSinkOnlyFromShownHosts) {
  ScreensHarness h(200, 200);
  std::vector<QString> heard;
  auto* btn = new QPushButton(h.root());
  CyberTheme::play_sfx(btn, "ui_click");  // no sink: silent
  CyberTheme::set_sfx_sink([&](const QString& k) { heard.push_back(k); });
  // A sink is set by now, so the silence here comes from the hidden window alone.
  CyberTheme::play_sfx(btn, "ui_click");  // window not shown yet
  CyberTheme::play_sfx(nullptr, "ui_click");
  h.show();
  // This call uses a different key from the silent ones, so the final list shows which call got
  // through and not just how many.
  CyberTheme::play_sfx(btn, "ui_error");
  // A widget without a parent is a window of its own. It is never shown, and the harness window
  // being visible does not count for it.
  QWidget loose;
  CyberTheme::play_sfx(&loose, "ui_click");
  // The sink holds a reference to the local list. It has to be removed before the test returns, or
  // a later sound would write into a dead vector.
  CyberTheme::set_sfx_sink(nullptr);
  CyberTheme::play_sfx(btn, "ui_click");
  EXPECT_EQ(heard, (std::vector<QString>{"ui_error"}));
}

TEST(KitArt, IconsAndGoldSkins) {
  ScreensHarness::ensure_app();
  const QImage alert = InterfaceArt::icon("alert");
  ASSERT_FALSE(alert.isNull());
  EXPECT_EQ(alert.size(), QSize(48, 48));
  EXPECT_EQ(alert.cacheKey(), InterfaceArt::icon("alert").cacheKey());
  EXPECT_EQ(alert.pixelColor(24, 4).alpha(), 255) << "the apex of the triangle";
  EXPECT_TRUE(InterfaceArt::icon("nope").isNull());
  for (const auto& [kind, path] : InterfaceArt::PATHS()) {
    // The flag starts at the opposite of the expected result, here and in the broken path below,
    // so a parser that leaves it untouched fails both checks.
    bool ok = false;
    InterfaceArt::parse_path(path, &ok);
    EXPECT_TRUE(ok) << kind.toStdString();
  }
  bool ok = true;
  // In SVG path data a Q takes a control point and an end point, so this path breaks off in the
  // middle of a command.
  InterfaceArt::parse_path("M1 2 Q3 4", &ok);
  EXPECT_FALSE(ok);
  // The padding belongs to the box and not to the picture. Two paddings of one state therefore
  // share a texture and differ just in their margins.
  const StyleBox a = InterfaceArt::gold("hover", 18, 8);
  const StyleBox b = InterfaceArt::gold("hover", 10, 4);
  EXPECT_EQ(a.texture.cacheKey(), b.texture.cacheKey()) << "one picture per state";
  EXPECT_EQ(a.slice, QMargins(11, 11, 11, 11));
  EXPECT_EQ(b.content_margins(), QMargins(10, 4, 10, 4));
  EXPECT_EQ(a.texture.size(), QSize(64, 48));
  EXPECT_EQ(a.texture.pixelColor(0, 0).alpha(), 0) << "cut corner";
  // The pressed skin runs dark to light.
  const QImage p = InterfaceArt::gold_image("pressed");
  // Both samples lie in the middle column, 8 pixels from the top and 8 from the bottom of the 48
  // rows, away from the cut corners.
  EXPECT_LT(p.pixelColor(32, 8).lightness(), p.pixelColor(32, 40).lightness());
  EXPECT_TRUE(InterfaceArt::gold_image("weird").isNull());
}

// A temporary asset root with five flat icons, plus a loader holding one hand-made skill, so the
// icon tests need no shipped files. The folder is declared before the roots, which are therefore
// released first, while the folder still exists.
struct ArtFixture {
  QTemporaryDir dir;
  // Optional, because the roots are to be set after the constructor has written the icons.
  std::optional<ui_test::ScopedAssetRoots> roots;
  DataLoader data{"/nonexistent"};
  ArtFixture() {
    ScreensHarness::ensure_app();
    // QImage::save creates no folders, so the path has to exist before the loop.
    QDir().mkpath(dir.filePath("assets/icons"));
    int shade = 40;
    for (const char* id : {"SK_RED_ALIGN_M", "SK_OFFENSE", "SK_WISDOM", "SK_ESTATES", "SK_ARMORER"}) {
      QImage img(64, 64, QImage::Format_ARGB32);
      img.fill(QColor(shade, 80, 120));
      shade += 30;
      img.save(dir.filePath(QString("assets/icons/%1.png").arg(id)));
    }
    roots.emplace(QStringList{dir.path()});
    // Three branches but two names in each language: the third one can be found by its position
    // and has no name.
    ojson off = {{"id", "SK_OFFENSE"}, {"subs", {"SUB_OFF_CRIT_DMG", "SUB_OFF_PIERCE_10", "SUB_OFF_THIRD"}},
                 {"sub_names_en", {"Critical edge", "Pierce"}}, {"sub_names_zh", {"暴击", "穿透"}}};
    data.skills.put("SK_OFFENSE", off);
  }

};

TEST(KitArt, TalentIconsAndBranchBadges) {
  ArtFixture f;
  EXPECT_EQ(ArtTexture::talent_icon_path("SK_OFFENSE", nullptr), "assets/icons/SK_OFFENSE.png");
  // With data, the branch id is looked up in the lists of the skills. The next line has no data
  // and goes by the prefix of the id; it also shows that a path is returned for a picture the
  // fixture does not contain.
  EXPECT_EQ(ArtTexture::talent_icon_path("SUB_OFF_PIERCE_10", &f.data), "assets/icons/SK_OFFENSE.png");
  EXPECT_EQ(ArtTexture::talent_icon_path("SUB_TAC_FLANK", nullptr), "assets/icons/SK_TACTICS.png");
  EXPECT_EQ(ArtTexture::talent_icon_path("SOMETHING", nullptr), "assets/icons/SK_WISDOM.png");
  // An id with path steps in it is not pasted into the path but gets the same fallback as an
  // unknown one.
  EXPECT_EQ(ArtTexture::talent_icon_path("SK_../../x", nullptr), "assets/icons/SK_WISDOM.png");

  // The older prefix gives the plain icon, with or without data that lists it nowhere.
  const QImage red = ArtTexture::load_image("assets/icons/SK_RED_ALIGN_M.png");
  ASSERT_FALSE(red.isNull());
  // The same cache key means the loaded picture itself came back, with no badge painted on a copy.
  EXPECT_EQ(ArtTexture::talent_icon_for("SUB_ALG_OLD", nullptr).cacheKey(), red.cacheKey());
  EXPECT_EQ(ArtTexture::talent_icon_for("SUB_ALG_OLD", &f.data).cacheKey(), red.cacheKey());

  const QImage second = ArtTexture::talent_icon_for("SUB_OFF_PIERCE_10", &f.data);
  ASSERT_EQ(second.size(), QSize(96, 96));
  const QColor gold("#FFDA8D"), well("#172637"), cyan("#B1EBFF");
  // The badge counts the position in the list with upright bars. The second branch has them at 67
  // to 72 and 77 to 82, six wide, with the well showing between them and on both sides. Bars start
  // ten apart and the group is centred on 75, so one bar starts at 72 and three start at 62, 72
  // and 82.
  for (int x : {67, 72, 77, 82}) EXPECT_EQ(second.pixelColor(x, 75), gold) << x;
  EXPECT_EQ(second.pixelColor(66, 75), well);
  EXPECT_EQ(second.pixelColor(73, 75), well);
  EXPECT_EQ(second.pixelColor(83, 75), well);
  EXPECT_EQ(second.cacheKey(), ArtTexture::talent_icon_for("SUB_OFF_PIERCE_10", &f.data).cacheKey());
  const QImage first = ArtTexture::talent_icon_for("SUB_OFF_CRIT_DMG", &f.data);
  EXPECT_EQ(first.pixelColor(74, 75), cyan);
  EXPECT_EQ(first.pixelColor(71, 75), well);
  // This branch has no name in the fixture, yet it gets its three bars: the badge depends on the
  // position alone.
  const QImage third = ArtTexture::talent_icon_for("SUB_OFF_THIRD", &f.data);
  for (int x : {62, 72, 82}) EXPECT_EQ(third.pixelColor(x + 1, 75), gold) << x;
  EXPECT_EQ(third.pixelColor(69, 75), well);

  EXPECT_FALSE(ArtTexture::law_icon_for("ECON").isNull());
  EXPECT_FALSE(ArtTexture::law_icon_for("DEF").isNull());
  // An unknown law gives a null picture, unlike an unknown talent id, which falls back to a
  // default icon.
  EXPECT_TRUE(ArtTexture::law_icon_for("MAGIC").isNull());
  // The path leads to a file that exists, so the null picture comes from the step upwards in it.
  EXPECT_TRUE(ArtTexture::load_image("assets/icons/../icons/SK_OFFENSE.png").isNull());
}

TEST(KitArt, BranchNames) {
  // Ids no translation names (the shipped sub-skills have names in the table): the
  // skill's own lists name them.
  const ojson off = {{"id", "SK_OFFENSE"},
                     {"subs", {"SUB_OFF_FIRST_X", "SUB_OFF_SECOND_X", "SUB_OFF_THIRD"}},
                     {"sub_names_en", {"Critical edge", "Pierce"}},
                     {"sub_names_zh", {"暴击", "穿透"}}};
  // The position in the list of branches picks the name: this id is at index 1, and so is its
  // name.
  EXPECT_EQ(ArtTexture::talent_branch_name(off, "SUB_OFF_SECOND_X", "en"), "Pierce");
  // A regional Chinese code uses the general Chinese list.
  EXPECT_EQ(ArtTexture::talent_branch_name(off, "SUB_OFF_SECOND_X", "zh_TW"), QString::fromUtf8("穿透"));
  // Index 2 is past the end of a list of two names, so the id without its SUB_ prefix serves as
  // the name. An id the skill does not list ends the same way.
  EXPECT_EQ(ArtTexture::talent_branch_name(off, "SUB_OFF_THIRD", "en"), "OFF_THIRD") << "list too short";
  EXPECT_EQ(ArtTexture::talent_branch_name(off, "SUB_ELSEWHERE", "en"), "ELSEWHERE");
}

}  // namespace
}  // namespace qdr

namespace qdr {
namespace {

// Every interface picture the screens name exists among the generated assets; a sheet of them
// is written for looking.
TEST(KitArt, GeneratedInterfaceArtCoversTheData) {
  ScreensHarness h(1280, 720);
  ui_test::ScopedAssetRoots roots(AssetStore::default_roots());
  DataLoader data;
  data.load_all();
  QStringList paths;
  for (const std::string& id : data.skills.ids()) {
    paths << ArtTexture::talent_icon_path(QString::fromStdString(id), &data);
    EXPECT_FALSE(ArtTexture::talent_icon_for(QString::fromStdString(id), &data).isNull()) << id;
  }
  for (const char* code : {"cap", "pwr", "stl", "sil", "dat", "rar"}) paths << QString("assets/resources/%1.png").arg(code);
  for (const std::string& id : data.relics.ids()) paths << QString("assets/relics/%1.png").arg(QString::fromStdString(id));
  for (const char* k : {"win", "loss", "draw"}) paths << QString("assets/ui/results/%1.png").arg(k);
  paths << "assets/icons/icon_siege_drone.png" << "assets/ui/app_icon.png";
  for (const QString& p : paths) EXPECT_FALSE(ArtTexture::load_image(p).isNull()) << p.toStdString();
  for (const char* p : {"assets/ui/home_bg.jpg", "assets/ui/logo_en.png", "assets/ui/logo_zh.png",
                        "assets/ui/boot_splash_android.png"})
    EXPECT_FALSE(ArtTexture::load_image(p).isNull()) << p;

  // The class overrides a single event and declares no signals, so it needs no Q_OBJECT, which a
  // class local to a function could not have.
  class Sheet : public QWidget {
   public:
    QStringList paths;
    const DataLoader* data = nullptr;
    using QWidget::QWidget;

   protected:
    void paintEvent(QPaintEvent*) override {
      QPainter p(this);
      p.drawImage(rect(), ArtTexture::load_image("assets/ui/home_bg.jpg"));
      p.fillRect(rect(), QColor(5, 8, 20, 120));
      p.drawImage(QRect(20, 10, 420, 140), ArtTexture::load_image("assets/ui/logo_zh.png"));
      int x = 20, y = 170;
      for (const QString& path : paths) {
        p.drawImage(QRect(x, y, 72, 72), ArtTexture::load_image(path));
        x += 80;
        // At a width of 1280 the limit is 1190. Tiles start at 20 and every 80 after that, so the
        // fifteenth is drawn at 1140, the next start of 1220 is too far, and a new row begins.
        if (x > width() - 90) {
          x = 20;
          y += 84;
        }
      }
      // The sub-skill badges of one skill.
      p.drawImage(QRect(x, y, 72, 72), ArtTexture::talent_icon_for("SUB_OFF_CRIT_DMG", data));
      p.drawImage(QRect(x + 80, y, 72, 72), ArtTexture::talent_icon_for("SUB_OFF_PIERCE_10", data));
    }
  };
  auto* sheet = new Sheet(h.root());
  sheet->paths = paths;
  // The sheet borrows the loader and reads it on each paint, so the picture has to be taken while
  // the loader is alive.
  sheet->data = &data;
  sheet->setGeometry(h.root()->rect());
  h.show();
  EXPECT_FALSE(h.save_png("kit_art_sheet").isEmpty());
}

}  // namespace
}  // namespace qdr

#include <QLineEdit>
#include <QTextEdit>

namespace qdr {
namespace {

// Every themed control in its states, and a popup menu with radio marks, for looking.
TEST(KitTheme, WritesControlsPicture) {
  ScreensHarness h(1280, 720);
  CyberTheme::install_theme(h.root(), CyberTheme::build_theme());
  auto place = [&](QWidget* w, int x, int y, int wd, int ht) { w->setGeometry(x, y, wd, ht); };
  const char* names[] = {"Plain", "Call to action", "Danger", "Selected", "Menu entry", "Theme default"};
  // The columns are 205 apart: the last starts at 1055 and ends at 1245, inside the 1280 wide
  // window. The second row repeats each look disabled.
  for (int col = 0; col < 6; ++col) {
    for (int row = 0; row < 2; ++row) {
      auto* b = new QPushButton(QString::fromUtf8(names[col]), h.root());
      place(b, 30 + col * 205, 30 + row * 60, 190, 44);
      switch (col) {
        case 0: CyberTheme::style_button(b); break;
        case 1: CyberTheme::style_primary_cta(b); break;
        case 2: CyberTheme::style_danger_button(b); break;
        case 3: CyberTheme::style_selection(b); break;
        case 4: CyberTheme::apply_menu_button(b, false); break;
        default: break;
      }
      if (row == 1) b->setEnabled(false);
    }
  }
  auto* focused = new QPushButton("Focused ✦", h.root());
  place(focused, 30, 150, 190, 44);
  CyberTheme::style_button(focused);
  auto* edit = new QLineEdit(h.root());
  edit->setPlaceholderText("Hero name · 英雄名");
  place(edit, 240, 150, 300, 40);
  CyberTheme::style_input(edit);
  auto* edit2 = new QLineEdit("Ada ★", h.root());
  place(edit2, 560, 150, 300, 40);
  CyberTheme::style_input(edit2, QColor("#F59E0B"));
  auto* text = new QTextEdit(h.root());
  text->setPlainText("Feedback: the world map feels great.\n反馈：世界地图很好。");
  place(text, 240, 210, 620, 110);
  CyberTheme::style_text_edit(text);
  auto* panel = new QFrame(h.root());
  panel->setFrameShape(QFrame::StyledPanel);
  place(panel, 880, 150, 370, 170);
  auto* label = new QLabel("Theme panel · ◆ ● ▸ »", panel);
  label->setGeometry(16, 14, 300, 24);

  auto* menu = new QMenu(h.root());
  auto* group = new QActionGroup(menu);
  for (const char* n : {"English", "Deutsch", "日本語", "简体中文"}) {
    QAction* a = menu->addAction(QString::fromUtf8(n));
    a->setCheckable(true);
    group->addAction(a);
    if (QString::fromUtf8(n) == "日本語") a->setChecked(true);
  }
  menu->addSeparator();
  menu->addAction("Settings…");
  menu->addAction("Disabled entry")->setEnabled(false);
  CyberTheme::style_popup_menu(menu);
  h.show();
  focused->setFocus();
  edit2->setFocus();
  h.frames(2);
  QImage shot = h.root()->grab().toImage();
  // The menu is its own window: paint it into the picture beside the controls.
  menu->ensurePolished();
  // The menu is never popped up, so its size has to be set by hand, after the polish has applied
  // the style that determines it and before the grab.
  menu->adjustSize();
  // The highlighted entry is Deutsch while the checked one is 日本語, so the picture shows both marks
  // apart from each other.
  menu->setActiveAction(menu->actions().at(1));
  const QPixmap mp = menu->grab();
  {
    // The inner block ends the painter before the image is saved.
    QPainter p(&shot);
    p.drawPixmap(30, 350, mp);
  }
  EXPECT_GT(mp.width(), 100);
  EXPECT_TRUE(ui_test::save_checked_png(shot, ScreensHarness::shots_dir() + "/kit_controls.png"));
}

}  // namespace
}  // namespace qdr
