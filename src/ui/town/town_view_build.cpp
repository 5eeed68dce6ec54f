// TownView: building every control once (init_town).

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadialGradient>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <cmath>

#include "data/data_loader.h"
#include "sim/campaign/world_turn_sim.h"
#include "ui/kit/cyber_theme.h"
#include "ui/kit/frame_driver.h"
#include "ui/kit/ui_text.h"
#include "ui/town/town_panel.h"
#include "ui/town/town_picture.h"
#include "ui/town/town_card_text.h"
#include "ui/town/town_view.h"

namespace qdr {

namespace {

// A full-width vertical gradient of one colour, for the two vignettes.
class Vignette : public QWidget {
 public:
  // The vignettes are created after the panorama in the same canvas and so lie over the landmarks.
  // Without the mouse attribute they would take the presses meant for the buildings beneath them.
  Vignette(std::array<double, 3> alphas, QWidget* parent) : QWidget(parent), _alphas(alphas) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }

 protected:
  void resizeEvent(QResizeEvent*) override {
    // Baked at its size, so painting is a blit.
    _baked = QPixmap(size().expandedTo(QSize(1, 1)));
    // A new QPixmap starts with undefined pixels and the gradient is partly transparent, so the
    // pixmap is cleared before it is painted.
    _baked.fill(Qt::transparent);
    QPainter p(&_baked);
    QLinearGradient g(0, 0, 0, height());
    const QColor c = CyberTheme::rgba(0.015, 0.03, 0.065, 1.0);
    const double stops[3] = {0.0, 0.55, 1.0};
    // The three alphas belong to the top edge, 55 % of the height and the bottom edge. With {0.64,
    // 0.16, 0.0} the band is dark at the top, faint just below the middle and gone at the bottom.
    for (int i = 0; i < 3; ++i) g.setColorAt(stops[i], CyberTheme::with_alpha(c, _alphas[static_cast<size_t>(i)]));
    p.fillRect(_baked.rect(), g);
  }
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.drawPixmap(0, 0, _baked);
  }

 private:
  std::array<double, 3> _alphas;
  QPixmap _baked;
};

// One soft round spot serves all landmark shadows and the annex's. Alpha falls from 0.84 in the
// centre to 0.53 at 48 % of the radius and 0 at the rim, so no edge shows when a picture stretches
// it.
QImage make_shadow_image() {
  const int side = 128;
  QImage img(side, side, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  QPainter p(&img);
  QRadialGradient g(side / 2.0, side / 2.0, side / 2.0);
  const QColor c = CyberTheme::rgba(0.01, 0.02, 0.05, 1.0);
  g.setColorAt(0.0, CyberTheme::with_alpha(c, 0.84));
  g.setColorAt(0.48, CyberTheme::with_alpha(c, 0.53));
  g.setColorAt(1.0, CyberTheme::with_alpha(c, 0.0));
  p.setPen(Qt::NoPen);
  p.setBrush(g);
  p.drawEllipse(QRectF(0, 0, side, side));
  return img;
}

using town_card::plain_label;

// With NoFocus, neither a click nor Tab moves the keyboard focus onto a chrome button.
QPushButton* chrome_button(const QString& text, QWidget* parent) {
  auto* b = new QPushButton(text, parent);
  b->setFocusPolicy(Qt::NoFocus);
  return b;
}

}  // namespace

// Call it once: the builders append to vectors and create new child widgets, so a second call
// would double them. Both arguments are kept as plain pointers and must outlive the view's use of
// them. The builders run from back to front, because Qt stacks later siblings on top: city,
// islands, scrim and drawer, dock. The page switch and the refresh come last, when every control
// they may touch exists.
void TownView::init_town(const DataLoader& data, WorldTurnSim& campaign) {
  loader = &data;
  world_sim = &campaign;
  setAttribute(Qt::WA_StyledBackground, false);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  _build_city_layer();
  _build_hud();
  _build_drawer();
  _build_dock();
  // The islands stay above the drawer's scrim, so their chips can be read into the open
  // drawer's status line (under the scrim a press would only close the drawer).
  top_left_panel->raise();
  top_right_panel->raise();
  // The view filters its own events as well as the canvas's, so both arrive in eventFilter.
  installEventFilter(this);
  city_canvas->installEventFilter(this);
  // Without a frame driver the screen is still built, but this connection, which feeds _frame its
  // time steps, is not made. Passing this as the context drops the connection when the view is
  // destroyed.
  if (FrameDriver* fd = FrameDriver::instance())
    connect(fd, &FrameDriver::frame, this, [this](double dt) { _frame(dt); });
  // No town need be selected yet (selected_hub_id starts at -1), so the chrome starts from one
  // fixed faction before refresh_town runs.
  _apply_faction_chrome("FRONTIER_SCALE");
  _select_page(OVERVIEW);
  refresh_town();
}

// Creation order is the stacking order here: shadows and landmarks inside the panorama, then over
// it the vignettes, the badges and, on phones, the touch buttons. The shadow, button, badge, dot,
// label and touch vectors all share one index, the position in SCENE_KINDS. BUILD_KINDS has
// another order, so an index must not be carried from one to the other.
void TownView::_build_city_layer() {
  city_canvas = new QWidget(this);
  city_canvas->setObjectName("TownCityCanvas");
  city_canvas->setAttribute(Qt::WA_TransparentForMouseEvents, false);
  panorama = new TownPicture(city_canvas);
  panorama->setObjectName("TownPanorama");
  panorama->set_pressable(false);
  _shadow_image = make_shadow_image();
  for (int i = 0; i < KIND_COUNT; ++i) {
    auto* shadow = new TownPicture(panorama);
    shadow->set_pressable(false);
    shadow->setAttribute(Qt::WA_TransparentForMouseEvents);
    shadow->set_picture(_shadow_image);
    shadow->hide();
    city_shadows.push_back(shadow);
    auto* btn = new TownPicture(panorama);
    btn->setObjectName(QString("TownLandmark_%1").arg(SCENE_KINDS[static_cast<size_t>(i)]));
    // On phones the picture does not take the press itself; the touch button with the same index,
    // made at the end of this method, opens the landmark instead.
    btn->set_pressable(!mobile_layout);
    btn->setCursor(Qt::PointingHandCursor);
    connect(btn, &QAbstractButton::clicked, this, [this, i] { _open_landmark(i); });
    connect(btn, &TownPicture::hovered, this, [this, i, btn](bool in) {
      // Hovering brightens the picture with a lean towards blue (red 1.18, green 1.24, blue 1.32),
      // and leaving sets all three factors back to 1.0. The badge is told too, so both light up
      // together.
      btn->set_tint(in ? 1.18 : 1.0, in ? 1.24 : 1.0, in ? 1.32 : 1.0);
      _set_badge_hover(i, in);
    });
    city_buttons.push_back(btn);
  }
  academy_annex_shadow = new TownPicture(panorama);
  academy_annex_shadow->set_pressable(false);
  academy_annex_shadow->setAttribute(Qt::WA_TransparentForMouseEvents);
  academy_annex_shadow->set_picture(_shadow_image);
  academy_annex_shadow->hide();
  // The annex is a second picture of the academy without a badge or index of its own. It therefore
  // opens landmark 2 and lights badge 2, ACADEMY in SCENE_KINDS; in BUILD_KINDS the same number
  // would be DWELLING. It starts hidden.
  academy_annex = new TownPicture(panorama);
  academy_annex->setObjectName("TownAcademyAnnex");
  academy_annex->set_pressable(!mobile_layout);
  academy_annex->hide();
  connect(academy_annex, &QAbstractButton::clicked, this, [this] { _open_landmark(2); });
  connect(academy_annex, &TownPicture::hovered, this, [this](bool in) {
    academy_annex->set_tint(in ? 1.18 : 1.0, in ? 1.24 : 1.0, in ? 1.32 : 1.0);
    _set_badge_hover(2, in);
  });
  // The effects are given the landmark list here, after the loop has filled it.
  _effects.attach(panorama, city_buttons);
  top_vignette = new Vignette({0.64, 0.16, 0.0}, city_canvas);
  bottom_vignette = new Vignette({0.0, 0.28, 0.82}, city_canvas);
  for (int i = 0; i < KIND_COUNT; ++i) {
    // Badges are children of the canvas, not of the panorama, and come after the vignettes, so the
    // dark bands do not dim them. They let the mouse through to the landmark underneath.
    auto* badge = new TownPanel(city_canvas);
    badge->setObjectName(QString("TownBadge_%1").arg(SCENE_KINDS[static_cast<size_t>(i)]));
    badge->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* row = new QHBoxLayout(badge);
    row->setContentsMargins(8, 2, 8, 2);
    row->setSpacing(5);
    // Equal stretches on both sides keep the text centred. A hidden dot takes no room in the
    // layout, so the label is centred alone until the dot is shown.
    row->addStretch(1);
    auto* dot = plain_label(badge, "#7DD3FC");
    dot->setText(QString::fromUtf8("●"));
    dot->hide();
    row->addWidget(dot);
    auto* label = plain_label(badge, "#F1F5F9");
    row->addWidget(label);
    row->addStretch(1);
    city_badges.push_back(badge);
    city_badge_dots.push_back(dot);
    city_labels.push_back(label);
  }
  if (mobile_layout) {
    for (int i = 0; i < KIND_COUNT; ++i) {
      // These are made last and so lie above the pictures and badges, where they receive the
      // finger first.
      auto* t = new QPushButton(city_canvas);
      t->setObjectName(QString("TownTouch_%1").arg(SCENE_KINDS[static_cast<size_t>(i)]));
      t->setFocusPolicy(Qt::NoFocus);
      t->setFlat(true);
      ButtonSkin skin;  // invisible: empty boxes, no text
      CyberTheme::set_button_skin(t, skin);
      connect(t, &QPushButton::clicked, this, [this, i] { _open_landmark(i); });
      city_touch_targets.push_back(t);
    }
  }
}

// Builds the two islands: navigation and the town's name on the left, fort, resources and build
// status on the right. The previous, picker and next buttons start hidden, and most labels stay
// without text here.
void TownView::_build_hud() {
  top_left_panel = new TownPanel(this);
  top_left_panel->setObjectName("TownTopLeft");
  auto* left = new QHBoxLayout(top_left_panel);
  left->setContentsMargins(5, 5, 8, 5);
  left->setSpacing(8);
  back = chrome_button(QString(), top_left_panel);
  back->setObjectName("BtnTownBack");
  connect(back, &QPushButton::clicked, this, [this] {
    CyberTheme::play_sfx(this, "ui_click");
    // The view does not close itself; whoever listens to the signal decides what Back does.
    emit back_requested();
  });
  left->addWidget(back);
  faction_stripe = new TownPanel(top_left_panel);
  faction_stripe->setFixedSize(4, 20);
  left->addWidget(faction_stripe);
  town_prev_button = chrome_button(QString::fromUtf8("‹"), top_left_panel);
  town_prev_button->setFixedSize(44, 44);
  town_prev_button->hide();
  connect(town_prev_button, &QPushButton::clicked, this, [this] { _cycle_town(-1); });
  left->addWidget(town_prev_button);
  city_name = plain_label(top_left_panel, "#F8FAFC");
  city_name->setObjectName("TownCityName");
  // An Ignored width together with the stretch gives the name whatever space the buttons leave, so
  // a long town name cannot widen the island.
  city_name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  left->addWidget(city_name, 1);
  city_switch_button = chrome_button(QString::fromUtf8("▾"), top_left_panel);
  city_switch_button->setFixedSize(44, 44);
  city_switch_button->hide();
  connect(city_switch_button, &QPushButton::clicked, this, [this] { _show_town_picker(); });
  left->addWidget(city_switch_button);
  town_next_button = chrome_button(QString::fromUtf8("›"), top_left_panel);
  town_next_button->setFixedSize(44, 44);
  town_next_button->hide();
  connect(town_next_button, &QPushButton::clicked, this, [this] { _cycle_town(1); });
  left->addWidget(town_next_button);

  top_right_panel = new TownPanel(this);
  top_right_panel->setObjectName("TownTopRight");
  auto* right = new QHBoxLayout(top_right_panel);
  right->setContentsMargins(6, 4, 6, 4);
  right->setSpacing(6);
  fort_chip_panel = new TownPanel(top_right_panel);
  auto* fort_row = new QHBoxLayout(fort_chip_panel);
  fort_row->setContentsMargins(8, 2, 8, 2);
  fort_chip_lbl = plain_label(fort_chip_panel, "#E2E8F0");
  fort_row->addWidget(fort_chip_lbl);
  right->addWidget(fort_chip_panel);
  res_bar = new QWidget(top_right_panel);
  auto* res_row = new QHBoxLayout(res_bar);
  res_row->setContentsMargins(0, 0, 0, 0);
  res_row->setSpacing(4);
  for (const char* code : {"CAP", "PWR", "STL"}) {
    TownPanel* chip = _create_resource_chip(code, false);
    // The helper takes no parent, so the chip is placed in the bar here, which then owns it.
    chip->setParent(res_bar);
    res_chips[code] = chip;
    res_row->addWidget(chip);
  }
  for (const char* code : WorldTurnSim::RARE_KEYS) {
    TownPanel* chip = _create_resource_chip(code, true);
    chip->setParent(res_bar);
    res_chips[code] = chip;
    // A rare chip is entered in both maps: res_chips finds a chip by any code, while rare_chips
    // lets the rare ones be handled as a group.
    rare_chips[code] = chip;
    res_row->addWidget(chip);
  }
  right->addWidget(res_bar);
  build_status_panel = new TownPanel(top_right_panel);
  auto* bs_row = new QHBoxLayout(build_status_panel);
  bs_row->setContentsMargins(8, 2, 8, 2);
  build_status_lbl = plain_label(build_status_panel, "#6EE7B7");
  bs_row->addWidget(build_status_lbl);
  right->addWidget(build_status_panel);
}

// The scrim is created before the panel and so lies beneath it: a press beside the drawer hits the
// scrim and returns to OVERVIEW, a press inside does not. From top to bottom the column holds the
// accent bar, header, status line, scrolling pages, the recruit inspector and the footer.
void TownView::_build_drawer() {
  drawer_scrim = new QPushButton(this);
  drawer_scrim->setObjectName("TownDrawerScrim");
  drawer_scrim->setFocusPolicy(Qt::NoFocus);
  {
    ButtonSkin skin;
    StyleBox fill;
    fill.bg = CyberTheme::rgba(0.01, 0.02, 0.05, 0.42);
    // Every button state gets the same fill, so the dimmed background does not flash under the
    // pointer or a press.
    skin.normal = skin.hover = skin.pressed = skin.disabled = skin.focus = fill;
    CyberTheme::set_button_skin(drawer_scrim, skin);
  }
  drawer_scrim->hide();
  connect(drawer_scrim, &QPushButton::clicked, this, [this] { _select_page(OVERVIEW); });

  drawer_panel = new TownPanel(this);
  drawer_panel->setObjectName("TownDrawer");
  drawer_panel->hide();
  auto* col = new QVBoxLayout(drawer_panel);
  col->setContentsMargins(12, 0, 12, 10);
  col->setSpacing(8);
  drawer_accent_bar = new TownPanel(drawer_panel);
  drawer_accent_bar->setFixedHeight(3);
  col->addWidget(drawer_accent_bar);
  auto* header = new QHBoxLayout;
  header->setSpacing(10);
  drawer_title_lbl = plain_label(drawer_panel, "#F8FAFC");
  header->addWidget(drawer_title_lbl);
  drawer_subtitle_lbl = plain_label(drawer_panel, "#94A3B8");
  // The subtitle takes the rest of the header and asks for no width, so long text cannot push the
  // close button out or widen the drawer.
  drawer_subtitle_lbl->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  header->addWidget(drawer_subtitle_lbl, 1);
  drawer_close_btn = chrome_button(QString::fromUtf8("✕"), drawer_panel);
  drawer_close_btn->setObjectName("TownDrawerClose");
  connect(drawer_close_btn, &QPushButton::clicked, this, [this] { _select_page(OVERVIEW); });
  header->addWidget(drawer_close_btn);
  col->addLayout(header);
  status_panel = new TownPanel(drawer_panel);
  auto* st_row = new QHBoxLayout(status_panel);
  st_row->setContentsMargins(10, 6, 10, 6);
  status_lbl = plain_label(status_panel, "#A7F3D0");
  status_lbl->setWordWrap(true);
  st_row->addWidget(status_lbl);
  status_panel->hide();
  col->addWidget(status_panel);
  scroll = new QScrollArea(drawer_panel);
  scroll->setObjectName("TownDrawerScroll");
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->viewport()->setAutoFillBackground(false);
  // On phones the screen's own drawer drag scrolls it (one drag, one scroll); elsewhere the kit's.
  if (!mobile_layout) CyberTheme::enable_touch_scroll(scroll, 10);
  // The scroll area is the one item in this column with a stretch factor, so it takes up spare
  // height.
  col->addWidget(scroll, 1);

  root_host = new QWidget;
  root_host->setAutoFillBackground(false);
  root_box = new QVBoxLayout(root_host);
  root_box->setContentsMargins(0, 0, 0, 0);
  root_box->setSpacing(10);
  // The four pages share one host and one column, so the order of these calls sets the order of
  // what they add to it.
  _build_page.make(root_host, root_box);
  _market_page.make(root_host, root_box);
  _recruit_page.make(root_host, root_box);
  _garrison_page.make(root_host, root_box);
  // The stretch under the pages holds a short page at the top instead of spreading it over the
  // viewport.
  root_box->addStretch(1);
  // The scroll area takes ownership of root_host, which was created without a parent. Its layout
  // is already in place, as Qt requires before setWidget.
  scroll->setWidget(root_host);
  // The scroll area turns the fill on; the drawer's glass shows through the pages instead.
  root_host->setAutoFillBackground(false);

  // Called between the scroll area and the footer, so what it appends to the column stays in view
  // while the pages scroll.
  _recruit_page.make_inspector(drawer_panel, col);
  drawer_footer_panel = new TownPanel(drawer_panel);
  auto* foot = new QHBoxLayout(drawer_footer_panel);
  foot->setContentsMargins(10, 5, 10, 5);
  drawer_footer_lbl = plain_label(drawer_footer_panel, "#94A3B8");
  drawer_footer_lbl->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  foot->addWidget(drawer_footer_lbl);
  col->addWidget(drawer_footer_panel);
}

void TownView::_build_dock() {
  dock_panel = new TownPanel(this);
  dock_panel->setObjectName("TownDock");
  tabs = new QHBoxLayout(dock_panel);
  tabs->setContentsMargins(5, 5, 5, 5);
  tabs->setSpacing(5);
  for (int i = 0; i < 6; ++i) {
    auto* b = chrome_button(QString(), dock_panel);
    b->setObjectName(QString("TownDock%1").arg(i));
    // Ignored widths with equal stretch make the six buttons equally wide, whatever their
    // captions.
    b->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    tabs->addWidget(b, 1);
    dock_buttons.push_back(b);
  }
  const Page pages[3] = {BUILD, RECRUIT, GARRISON};
  for (int i = 0; i < 3; ++i) {
    // Qt flips a checkable button before clicked arrives, so the check mark alone does not tell
    // which page is open.
    dock_buttons[static_cast<size_t>(i)]->setCheckable(true);
    // The page is copied into the lambda, since the local array is gone when the button is
    // pressed.
    connect(dock_buttons[static_cast<size_t>(i)], &QPushButton::clicked, this, [this, p = pages[i]] {
      _toggle_or_open_page(p);
    });
  }
  // Buttons 3 and 4 open shortcuts 0 and 1. Button 5 just emits a signal, so the day is ended by
  // the listener, not by this view.
  connect(dock_buttons[3], &QPushButton::clicked, this, [this] { _open_city_shortcut(0); });
  connect(dock_buttons[4], &QPushButton::clicked, this, [this] { _open_city_shortcut(1); });
  connect(dock_buttons[5], &QPushButton::clicked, this, [this] { emit end_day_requested(); });
  CyberTheme::style_primary_cta(dock_buttons[5]);
}

}  // namespace qdr
