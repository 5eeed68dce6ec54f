/*
 * Builds the home column and the top bar, and keeps their texts, looks and sizes in step with the
 * save, the language and the window. The constructor makes the widgets once; later calls only
 * change them. On entry refresh_cta reads the save summary and decides whether the continue or the
 * new button leads, while sync_logo_layout works out sizes from the root widget and the locale. A
 * language change needs both retext and retext_top_bar, as neither calls the other.
 */
#include "ui/shell/home_screen.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/locale_mgr.h"
#include "platform/platform_info.h"
#include "platform/saves/save_service.h"
#include "ui/kit/cyber_theme.h"
#include "ui/kit/music.h"
#include "ui/kit/screen_context.h"
#include "ui/kit/screen_links.h"
#include "ui/kit/style_box.h"
#include "ui/kit/ui_text.h"
#include "ui/shell/home_account_button.h"
#include "ui/shell/home_backdrop.h"

namespace qdr {

using ui::tr_fmt;
using ui::tr_key;

namespace {

const char* const ARROW = "\xE2\x96\xB8 ";    // "▸ "
const char* const DIAMOND = "\xE2\x97\x87 ";  // "◇ "

// The launch dock: the glass box is the one panel shape.
class GlassPanel : public QWidget {
 public:
  explicit GlassPanel(QWidget* parent) : QWidget(parent) {
    _box = CyberTheme::glass_box(CyberTheme::rgba(0.02, 0.05, 0.11, 0.74), CyberTheme::rgba(0.30, 0.62, 0.92, 0.34), 14,
                                 1, 14, 14, 10);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    _box.paint(p, rect());
  }

 private:
  StyleBox _box;
};

// The font is copied, changed and set back, so the family and weight stay as the widget had them.
void set_font_px(QWidget* w, int px) {
  QFont f = w->font();
  f.setPixelSize(px);
  w->setFont(f);
}

}  // namespace

HomeScreen::HomeScreen(ScreenContext& ctx, QWidget* root, QWidget* parent) : _ctx(ctx), _root(root) {
  // The top bar is made first: it stands above the column.
  _build_top_bar(parent);
  const bool mobile = PlatformInfo::current().is_mobile();
  home_view = new QWidget(parent);
  home_view->setObjectName("HomeView");
  _home_row = new QHBoxLayout(home_view);
  _home_row->setContentsMargins(0, 0, 0, 0);
  _home_row->setSpacing(0);
  _home_row->addSpacing(mobile ? 34 : 52);
  home_left_col = new QWidget(home_view);
  home_left_col->setObjectName("home_left_col");
  _home_col_layout = new QVBoxLayout(home_left_col);
  _home_col_layout->setContentsMargins(0, 0, 0, 0);
  _home_col_layout->setSpacing(10);
  auto spacer = [this](const char* name) {
    auto* s = new QWidget(home_left_col);
    s->setObjectName(name);
    s->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    s->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    s->setMinimumHeight(0);
    // The order of creation becomes the index: top, middle and bottom have to line up with
    // home_spacer_ratio[0] to [2] in sync_logo_layout.
    _home_spacers.push_back(s);
    return s;
  };
  _home_col_layout->addWidget(spacer("HomeTopSpacer"), 22);
  home_logo = new HomeLogo(home_left_col);
  _home_col_layout->addWidget(home_logo);
  home_title = new QLabel(home_left_col);
  home_title->setObjectName("HomeTitle");
  home_title->setTextFormat(Qt::PlainText);
  home_title->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  home_title->setFont(CyberTheme::ui_font(32, true));
  // The title stands in for the logo: sync_logo_layout shows one of the two, depending on whether
  // the picture loads.
  home_title->hide();
  _home_col_layout->addWidget(home_title);
  _home_col_layout->addWidget(spacer("HomeMidSpacer"), 14);

  home_dock = new GlassPanel(home_left_col);
  home_dock->setObjectName("HomeDock");
  auto* dock = new QVBoxLayout(home_dock);
  dock->setContentsMargins(14, 14, 14, 14);
  dock->setSpacing(10);
  btn_continue_campaign = new QPushButton(home_dock);
  btn_continue_campaign->setObjectName("btn_continue_campaign");
  btn_continue_campaign->setMinimumHeight(mobile ? 56 : 48);
  set_font_px(btn_continue_campaign, mobile ? 24 : 16);
  dock->addWidget(btn_continue_campaign);
  auto* row1 = new QHBoxLayout;
  row1->setSpacing(10);
  btn_new_campaign = new QPushButton(home_dock);
  btn_new_campaign->setObjectName("btn_new_campaign");
  btn_new_campaign->setMinimumHeight(mobile ? 52 : 46);
  set_font_px(btn_new_campaign, mobile ? 22 : 15);
  btn_save_slots = new QPushButton(home_dock);
  btn_save_slots->setObjectName("btn_save_slots");
  btn_save_slots->setMinimumHeight(mobile ? 52 : 46);
  set_font_px(btn_save_slots, mobile ? 20 : 14);
  row1->addWidget(btn_new_campaign, 1);
  row1->addWidget(btn_save_slots, 1);
  dock->addLayout(row1);
  auto* row2 = new QHBoxLayout;
  row2->setSpacing(10);
  btn_home_arena = new QPushButton(home_dock);
  btn_home_arena->setObjectName("btn_home_arena");
  btn_home_lobby = new QPushButton(home_dock);
  btn_home_lobby->setObjectName("btn_home_lobby");
  for (QPushButton* b : {btn_home_arena, btn_home_lobby}) {
    b->setMinimumHeight(mobile ? 52 : 44);
    set_font_px(b, mobile ? 20 : 14);
    row2->addWidget(b, 1);
  }
  dock->addLayout(row2);
  // All five start with the secondary look, which also sets the property that _style_cta compares
  // with. refresh_cta later makes either continue or new the primary one.
  for (QPushButton* b : {btn_continue_campaign, btn_new_campaign, btn_save_slots, btn_home_arena, btn_home_lobby}) {
    b->setFocusPolicy(Qt::NoFocus);
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    _style_cta(b, false);
  }
  _home_col_layout->addWidget(home_dock);
  _home_col_layout->addWidget(spacer("HomeBotSpacer"), 42);
  _home_row->addWidget(home_left_col);
  // This filler takes the width left over, because sync_logo_layout pins the column to a fixed
  // width. Mouse input over it passes through.
  auto* rest = new QWidget(home_view);
  rest->setObjectName("HomeRest");
  rest->setAttribute(Qt::WA_TransparentForMouseEvents, true);
  _home_row->addWidget(rest, 1);

  connect(btn_home_arena, &QPushButton::clicked, this, [this] {
    CyberTheme::play_sfx(home_view, "ui_click");
    // With an empty show_mode the click only plays its sound.
    if (_ctx.show_mode) _ctx.show_mode(ShellMode::DRAFT);
  });
  connect(btn_home_lobby, &QPushButton::clicked, this, [this] {
    CyberTheme::play_sfx(home_view, "ui_click");
    if (_ctx.show_mode) _ctx.show_mode(ShellMode::LOBBY);
  });
}

void HomeScreen::leave(ShellMode next) { (void)next; }

void HomeScreen::hide_view(ShellMode) {
  // The bar is a sibling of home_view, not a child, so hiding the view alone would leave it on
  // screen. show_view has to show both for the same reason.
  nav_bar->hide();
  home_view->hide();
}

void HomeScreen::show_view(ShellMode) {
  nav_bar->show();
  home_view->show();
  // The account state may have changed while another mode was up, so it is read again on return.
  btn_home_account->refresh();
  _ctx.links->set_full_bleed(false);
}

void HomeScreen::enter(ShellMode previous) {
  (void)previous;
  _ctx.links->set_backdrop("assets/ui/home_bg.jpg", QColor::fromRgbF(0.97f, 0.98f, 1.0f), true);
  // A campaign played since the last visit can change which button leads, so the save summary is
  // read again on each entry.
  refresh_cta();
  ui::play_bgm(home_view, "bgm_home");
}

void HomeScreen::retext() {
  btn_home_arena->setText(tr_key("MODE_ARENA"));
  btn_home_lobby->setText(tr_key("MODE_LOBBY"));
  home_title->setText(tr_key("APP_TITLE"));
  refresh_cta();
  // The logo picture and its height depend on the language, so new texts also need a new layout.
  sync_logo_layout();
}

void HomeScreen::_style_cta(QPushButton* b, bool primary) {
  // The first call finds no property, so the look is applied even for false. After that, a repeat
  // with the same value skips the restyling.
  if (b->property("primary_cta").isValid() && b->property("primary_cta").toBool() == primary) return;
  CyberTheme::apply_menu_button(b, primary);
  b->setProperty("primary_cta", primary);
}

void HomeScreen::refresh_cta() {
  if (!btn_continue_campaign) return;
  ojson summary = SaveService::get_world_save_summary();
  _continue_slot_id = QString::fromStdString(read_str(summary, "slot_id"));
  // Taken before the id is cleared below, so the browse button follows the save and not the chance
  // to continue it. With a save whose campaign is over, continue hides and _continue_slot_id
  // becomes empty, yet browse stays. A missing campaign_result counts as ONGOING.
  const bool has_save = !_continue_slot_id.isEmpty();
  // A finished campaign has nothing to continue; browsing still lists its save.
  const bool can_continue = has_save && read_str(summary, "campaign_result", "ONGOING") == "ONGOING";
  if (!can_continue) _continue_slot_id.clear();
  btn_continue_campaign->setVisible(can_continue);
  btn_continue_campaign->setEnabled(can_continue);
  btn_save_slots->setVisible(has_save);
  btn_save_slots->setEnabled(has_save);
  btn_save_slots->setText(QString::fromUtf8(DIAMOND) + tr_key("UI_LOAD_BROWSE_BTN"));
  _style_cta(btn_save_slots, false);
  if (can_continue) {
    const std::string faction = read_str(summary, "faction_id");
    const QString faction_name = faction.empty() ? QString() : tr_key(QString::fromStdString("FAC_" + faction));
    const int64_t day = read_int(summary, "game_day", 1);
    QString caption = QString::fromUtf8(ARROW) + tr_key("UI_CONTINUE_CAMPAIGN");
    // Without a faction the caption stays bare, and the day is left out with it.
    if (!faction_name.isEmpty()) {
      const QString meta = tr_fmt("UI_CONTINUE_META_FMT", {faction_name, day});
      const QString one_line = QString("%1 (%2)").arg(caption, meta);
      // The width is measured in the button's own font, so the pixel size set in the constructor
      // counts. On mobile a line of 469 pixels moves the faction and day to a second line, while
      // 468 still fits; elsewhere the caption stays on one line.
      if (PlatformInfo::current().is_mobile() &&
          QFontMetrics(btn_continue_campaign->font()).horizontalAdvance(one_line) > 468)
        caption = caption + "\n" + meta;
      else
        caption = one_line;
    }
    btn_continue_campaign->setText(caption);
    _style_cta(btn_continue_campaign, true);
    btn_new_campaign->setText(tr_key("UI_NEW_CAMPAIGN"));
    _style_cta(btn_new_campaign, false);
  } else {
    btn_new_campaign->setText(QString::fromUtf8(ARROW) + tr_key("UI_NEW_CAMPAIGN"));
    // With nothing to continue, the new button takes over the arrow and the primary look. The
    // continue button keeps its last text and look, which do not matter while it is hidden.
    _style_cta(btn_new_campaign, true);
  }
}

void HomeScreen::sync_logo_layout() {
  if (!home_left_col || !home_logo) return;
  const int w = _root->width();
  const int h = _root->height();
  const bool compact = h < 500;
  const bool zh = ui::current_locale_code().startsWith("zh");
  // A root 1280 wide gives 473. The clamp holds the column at 410 for narrow windows and at 540
  // from a width of 1460. Setting the maximum to the same value pins the width, so the logo and
  // the buttons cannot push it wider.
  home_left_col->setMinimumWidth(std::clamp(static_cast<int>(0.37 * w), 410, 540));
  home_left_col->setMaximumWidth(home_left_col->minimumWidth());
  int logo_h = 0;
  // Below a height of 500 the logo has a fixed height per language. Above that it follows the
  // window: at 720 the factor 0.26 gives 187 for zh and 0.31 gives 223 otherwise, both inside the
  // limits of 168 and 240.
  if (compact)
    logo_h = zh ? 104 : 128;
  else
    logo_h = std::clamp(static_cast<int>(h * (zh ? 0.26 : 0.31)), 168, 240);
  home_logo->setMinimumHeight(logo_h);
  home_logo->setMaximumHeight(logo_h);
  auto* logo = static_cast<HomeLogo*>(home_logo);
  const bool loaded = logo->set_picture(QString("assets/ui/logo_%1.png").arg(zh ? "zh" : "en"));
  home_logo->setVisible(loaded);
  home_title->setVisible(!loaded);
  const double ratios_compact[3] = {0.08, 0.06, 0.18};
  const double ratios_normal[3] = {0.22, 0.14, 0.42};
  for (int i = 0; i < 3; ++i) {
    // Qt's stretch factors are whole numbers, so the ratio is turned into a percentage; adding 0.5
    // rounds it where a plain cast would cut. The compact column gets 8, 6 and 18, the normal one
    // 22, 14 and 42.
    home_spacer_ratio[i] = compact ? ratios_compact[i] : ratios_normal[i];
    if (i < _home_spacers.size())
      _home_col_layout->setStretchFactor(_home_spacers[i], static_cast<int>(home_spacer_ratio[i] * 100 + 0.5));
  }
}

// ---------------------------------------------------------------- the top bar

void HomeScreen::_build_top_bar(QWidget* parent) {
  const bool mobile = PlatformInfo::current().is_mobile();
  const int h = mobile ? 48 : 40;
  const int fs = mobile ? 20 : 14;
  nav_bar = new QWidget(parent);
  nav_bar->setObjectName("HomeTopBar");
  nav_bar->setMinimumHeight(40);
  auto* row = new QHBoxLayout(nav_bar);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(10);
  btn_home_account = new HomeAccountButton(h, fs, nav_bar);
  row->addWidget(btn_home_account);
  row->addStretch(1);
  btn_home_settings = new QPushButton(nav_bar);
  btn_home_settings->setObjectName("BtnHomeSettings");
  btn_home_language = new QPushButton(nav_bar);
  btn_home_language->setObjectName("BtnHomeLanguage");
  for (QPushButton* b : {btn_home_settings, btn_home_language}) {
    b->setFocusPolicy(Qt::NoFocus);
    b->setMinimumHeight(h);
    b->setMaximumHeight(h);
    QFont f = b->font();
    f.setPixelSize(fs);
    f.setBold(false);
    b->setFont(f);
    CyberTheme::style_button(b, QColor(0x08, 0x14, 0x28, 204), CyberTheme::rgba(0.56, 0.86, 1.0, 0.46),
                             QColor("#173450"), 10, 14, 4);
    row->addWidget(b);
  }
  btn_home_settings->setMinimumWidth(mobile ? 96 : 80);
  btn_home_language->setMinimumWidth(mobile ? 116 : 96);
  // The language button owns the menu, so the two are destroyed together. No entries are added
  // here.
  language_menu = new QMenu(btn_home_language);
  language_menu->setObjectName("HomeLanguageMenu");
  CyberTheme::style_popup_menu(language_menu);
}

void HomeScreen::retext_top_bar() {
  btn_home_account->refresh();
  btn_home_settings->setText(tr_key("UI_GAME_SETTINGS"));
  btn_home_settings->setToolTip(tr_key("UI_GAME_SETTINGS"));
  // This label stays when no enabled locale carries the current code.
  QString label = "English";
  const QString code = ui::current_locale_code();
  for (const LocaleRow& row : LocaleMgr::get_enabled_locales())
    if (code == QString::fromUtf8(row.code)) label = QString::fromUtf8(row.label);
  btn_home_language->setText(label + QString::fromUtf8(" \xE2\x96\xBE"));
  btn_home_language->setToolTip(tr_key("UI_LANGUAGE"));
}

}  // namespace qdr
