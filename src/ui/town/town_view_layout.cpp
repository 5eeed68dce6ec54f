// TownView: the chrome placed by hand and the panorama fit.

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "platform/thermal_guard.h"
#include "ui/kit/cyber_theme.h"
#include "ui/kit/fit_text.h"
#include "ui/kit/frame_driver.h"
#include "ui/town/town_panel.h"
#include "ui/town/town_picture.h"
#include "ui/town/town_view.h"

namespace qdr {

namespace {

// Compares first because setFont makes Qt recompute hints and post layout requests. A pass that
// changes nothing then stays quiet.
void set_font_px(QWidget* w, int px, bool bold = false) {
  QFont f = CyberTheme::ui_font(px, bold);
  if (w->font() != f) w->setFont(f);
}

int iround(double v) { return static_cast<int>(std::lround(v)); }

// Size hints up a tree are cached until posted layout requests run; a pass that measures right
// after changing fonts or texts settles them from the leaves up first.
void settle_hints(QWidget* w) {
  // Recursion reaches the children before this widget's own layout runs, so each parent measures
  // hints that are already fresh. Child windows are skipped because they take no part in the
  // parent's layout.
  for (QWidget* c : w->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
    if (!c->isWindow() && c->layout()) settle_hints(c);
  }
  if (QLayout* l = w->layout()) {
    // invalidate() drops the cached hints and activate() lays out now instead of waiting for the
    // posted request.
    l->invalidate();
    l->activate();
  }
  w->updateGeometry();
}

// The button shows its full text (kept in a property) whole at the first of the sizes that fits,
// then its short form (where it has one) whole, else cut with an ellipsis at the last: a phone has
// no tooltip to read a cut text from.
void fit_dock_button(QPushButton* b, const std::vector<int>& sizes, bool keep_tooltip) {
  // The first call saves the button's text in the property, and later calls read it from there,
  // because by then the visible text may be cut or shortened. Once the property is set, a new
  // label has to go through it: a plain setText would be overwritten by the next fit.
  QString full = b->property("qdr_full_text").toString();
  if (full.isEmpty()) full = b->text();
  b->setProperty("qdr_full_text", full);
  const ButtonSkin* skin = CyberTheme::button_skin(b);
  // Without a skin the margins default to 10 on each side, which gives a pad of 10 + 10 + 2 = 22
  // pixels taken from the room for text.
  const QMargins m = skin ? skin->normal.content_margins() : QMargins(10, 6, 10, 6);
  const int pad = m.left() + m.right() + 2;
  // A false result means the full text is shown whole, so the short form isn't needed.
  if (!ui::fit_button_text(b, full, sizes, pad, keep_tooltip)) return;
  const QString short_text = b->property("qdr_short_text").toString();
  if (short_text.isEmpty()) return;
  // The tooltip is held back in this call and set below instead, so that it shows the full text
  // and not the short form.
  ui::fit_button_text(b, short_text, sizes, pad, true);
  if (!keep_tooltip) b->setToolTip(full);
}

// The lower bound wins when the bounds cross.
template <typename T>
T clamp_low_wins(T v, T lo, T hi) {
  // std::clamp is undefined when lo > hi, which narrow windows can cause here. With v = 500, lo =
  // 280, hi = 200, min gives 200 and max then gives 280.
  return std::max(lo, std::min(v, hi));
}

}  // namespace

TownView::Insets TownView::_get_safe_insets() const {
  // The device margin and the design margin are not added; the larger one counts. On mobile a left
  // margin of 0 becomes 8, while one of 30 stays 30.
  const SafeMargins m = ThermalGuard::get_safe_margins();
  const int side = mobile_layout ? 8 : 10;
  return {std::max(m.left, side), std::max(m.right, side), std::max(m.top, mobile_layout ? 6 : 8),
          std::max(m.bottom, mobile_layout ? 6 : 10)};
}

// The panorama fit runs _layout_chrome() itself, so one call refits everything.
void TownView::resizeEvent(QResizeEvent*) { _fit_panorama(); }

void TownView::_layout_chrome() {
  // These three pointers stand for the whole chrome: the buttons, labels and drawer used below are
  // not checked one by one, so they must exist by the time the panels do.
  if (!top_left_panel || !top_right_panel || !dock_panel) return;
  const int W = width();
  const int H = height();
  if (W < 10 || H < 10) return;
  const Insets in = _get_safe_insets();
  // The floor of 120 keeps the widths below positive, even if the content then runs past the right
  // inset.
  const int inner = std::max(120, W - in.left - in.right);
  const bool compact_chrome = mobile_layout && H < 520;
  const int hud_h = compact_chrome ? 38 : mobile_layout ? 46 : 44;
  const int dock_h = compact_chrome ? 44 : mobile_layout ? 54 : 50;
  const int f_small = compact_chrome ? 13 : mobile_layout ? 16 : 14;
  const int f_med = compact_chrome ? 15 : mobile_layout ? 20 : 16;
  const int f_large = compact_chrome ? 18 : mobile_layout ? 23 : 19;
  const int back_w = compact_chrome ? 72 : 92;
  back->setFixedSize(back_w, hud_h - 10);
  set_font_px(back, f_small + 1);
  set_font_px(city_name, f_large, true);
  set_font_px(fort_chip_lbl, f_small);
  set_font_px(build_status_lbl, f_small);
  set_font_px(drawer_footer_lbl, f_small);
  for (auto& [code, lbl] : res_value_labels) set_font_px(lbl, rare_chips.count(code) ? f_small : f_med, true);
  for (QPushButton* b : {town_prev_button, city_switch_button, town_next_button}) {
    b->setFixedSize(hud_h - 6, hud_h - 6);
    set_font_px(b, f_med);
  }
  // The fonts were just changed, so the panel's cached hints are stale until they are settled
  // here.
  settle_hints(top_right_panel);
  top_right_panel->adjustSize();
  // The right panel is sized first and the left one gets what remains. With inner = 1000 it may
  // take at most 720, which leaves 1000 - 720 - 12 = 268 for the left.
  const int right_w = std::min(top_right_panel->minimumSizeHint().width() + 4, iround(0.72 * inner));
  top_right_panel->setGeometry(W - in.right - right_w, in.top, right_w, hud_h);
  const QFontMetrics fm(city_name->font());
  // The name is measured from the property because the label itself may hold text cut by an
  // earlier pass; measuring that would keep the name short after the window grows.
  const QString full_name = city_name->property("qdr_full_text").toString();
  const int name_w = fm.horizontalAdvance(full_name) + 14;
  int want = 16 + name_w + 22;
  // isHidden() reports an explicit hide, so the sum is also right before the window is first
  // shown, when isVisible() would be false for every button.
  if (!back->isHidden()) want += back->width() + 8;
  if (!city_switch_button->isHidden()) want += city_switch_button->width() + 8;
  if (!town_prev_button->isHidden()) want += town_prev_button->width() + 8;
  if (!town_next_button->isHidden()) want += town_next_button->width() + 8;
  // When want fits, the name gets name_w + 10 pixels and stays whole; each pixel missing from the
  // panel comes out of the name, down to 20.
  const int left_w = clamp_low_wins(want, 110, std::max(110, inner - right_w - 12));
  top_left_panel->setGeometry(in.left, in.top, left_w, hud_h);
  // A long name is cut with an ellipsis in the room left for it.
  city_name->setText(fm.elidedText(full_name, Qt::ElideRight, std::max(20, left_w - (want - name_w) + 10)));
  // On desktop, inner = 1260 gives 832, 1000 gives 760 through the lower bound, and 700 gives 700
  // because the dock never exceeds inner.
  int dock_w = mobile_layout ? inner : std::min(inner, std::clamp(iround(0.66 * inner), 760, 900));
  dock_panel->setGeometry(in.left + (inner - dock_w) / 2, H - in.bottom - dock_h, dock_w, dock_h);
  // Applies the layout at once, ahead of the text fitting below, which depends on the width each
  // button has.
  tabs->activate();
  // A label too long for its share steps down through the chrome's smaller sizes before it is cut.
  const std::vector<int> dock_sizes =
      compact_chrome ? std::vector<int>{f_small + 1, f_small, f_small - 1} : std::vector<int>{f_med, f_small + 1, f_small, 13, 12};
  for (size_t i = 0; i < dock_buttons.size(); ++i) {
    QPushButton* b = dock_buttons[i];
    b->setFixedHeight(dock_h - 10);
    // The size comes from the fit; only the face is set here.
    const QFont face = CyberTheme::ui_font(dock_sizes.front());
    // Only family and weight are compared. The fit may have picked a smaller size than the first,
    // and comparing whole fonts would reset it on every pass.
    if (b->font().family() != face.family() || b->font().bold() != face.bold()) b->setFont(face);
    // Buttons with a tooltip of their own keep it; the others show their whole text there when cut.
    const bool own_tip = i != 3 && !(i == 5 && b->isEnabled());
    // Button 3, and button 5 while enabled, give up their tooltip to the fit; a disabled button 5
    // keeps its own.
    fit_dock_button(b, dock_sizes, own_tip);
  }
  if (top_vignette) top_vignette->setGeometry(0, 0, W, in.top + hud_h + 36);
  if (bottom_vignette) {
    const int bh = in.bottom + dock_h + 50;
    bottom_vignette->setGeometry(0, H - bh, W, bh);
  }
  drawer_scrim->setGeometry(rect());
  // The drawer lives in the band between HUD and dock, 8 pixels from each. For a compact phone
  // with H = 400 and insets of 6, the band runs from 52 to 342, so band_h is 290.
  const int band_top = in.top + hud_h + 8;
  const int band_bottom = H - in.bottom - dock_h - 8;
  const int band_h = std::max(120, band_bottom - band_top);
  int drawer_w;
  if (_is_compact_view()) {
    drawer_w = std::min(inner, std::max(iround(0.96 * inner), 300));
  } else {
    drawer_w = std::clamp(inner / 2, 520, 660);
  }
  const bool narrowed = page == BUILD && !_building_focus.isEmpty();
  if (narrowed) {
    drawer_w = std::min({inner, mobile_layout ? 760 : 660, iround((mobile_layout ? 0.92 : 0.55) * inner)});
  }
  // 11 (before the height, which depends on the grid's width).
  if (narrowed) {
    // The grid's minimum width follows the drawer, less 48: a 660 drawer gives 612. The other
    // branch resets it to 0, or the narrowed page's minimum would stick.
    _build_page.host()->setMinimumWidth(clamp_low_wins(drawer_w - 48, 280, 620));
  } else {
    _build_page.host()->setMinimumWidth(0);
  }
  set_font_px(drawer_title_lbl, f_large, true);
  set_font_px(drawer_subtitle_lbl, f_small);
  drawer_close_btn->setFixedSize(compact_chrome ? QSize(36, 32) : QSize(42, 36));
  set_font_px(drawer_close_btn, f_med);
  set_font_px(status_lbl, f_small + 1);
  // Lower bound last, so it wins when the band is tiny.
  drawer_panel->setFixedWidth(drawer_w);
  // Reads the panel's current width, so the fixed width must be set before this call; text that
  // wraps needs more height in a narrower drawer.
  const int natural = _drawer_natural_height();
  // With a band of 290 the cap is 278, so a natural height of 400 is cut to 278. The floor is 150,
  // or the band itself if that is smaller.
  const int drawer_h = std::max(std::min(150, band_h), std::min(natural, iround(0.96 * band_h)));
  drawer_panel->setGeometry(in.left + (inner - drawer_w) / 2, band_top + (band_h - drawer_h) / 2, drawer_w, drawer_h);
  // The height limits from the previous pass still bind setGeometry above, so a changed height
  // only takes effect here.
  drawer_panel->setFixedSize(drawer_w, drawer_h);
}

int TownView::_drawer_natural_height() const {
  if (!drawer_panel || !root_host) return 150;
  root_host->layout()->activate();
  const int content_w = std::max(1, drawer_panel->width() - 24);
  // Layouts with wrapping content report their height for a given width; the others only have a
  // minimum size.
  int content = root_host->layout()->hasHeightForWidth() ? root_host->layout()->heightForWidth(content_w)
                                                         : root_host->layout()->minimumSize().height();
  content = std::max(content, root_host->minimumSizeHint().height());
  // The rest of the drawer: accent bar, header, status, inspector, footer and margins.
  int rest = 0;
  const auto* col = static_cast<QVBoxLayout*>(drawer_panel->layout());
  const QMargins m = col->contentsMargins();
  rest += m.top() + m.bottom();
  int items = 0;
  for (int i = 0; i < col->count(); ++i) {
    QLayoutItem* it = col->itemAt(i);
    // The scroll area's own hint says nothing about its full content, which was measured above
    // through root_host.
    if (it->widget() == scroll) continue;
    if (it->widget() && it->widget()->isHidden()) continue;
    rest += it->sizeHint().height();
    ++items;
  }
  // The scroll area is not counted in items, which makes the gaps come out right: three other
  // items plus the scroll area have three gaps.
  rest += col->spacing() * items;
  return std::max(150, content + rest + 2);
}

// Fits the drawer again once pending layout work has had a chance to run. The page is remembered,
// so a request made for one page does nothing if another is showing by then.
void TownView::_fit_drawer_after_layout() {
  const Page made_for = page;
  FrameDriver::defer(this, [this, made_for] {
    if (!_in_tree() || page == OVERVIEW || page != made_for) return;
    _layout_chrome();
  });
}

void TownView::_fit_panorama() {
  if (!tabs) return;
  const double W = width();
  const double H = height();
  if (W < 10 || H < 10) return;
  // The chrome must be placed first: the clearances and island edges below are read from its
  // panels.
  _layout_chrome();
  city_canvas->setGeometry(rect());
  // QRect::bottom() is y + height - 1, hence the + 1 before the gap of 4.
  const double top_clear = top_right_panel->geometry().bottom() + 1 + 4;
  const double bottom_clear = dock_panel->geometry().top() - 6;
  QSizeF src(1280, 714);
  if (!panorama_source.isNull() && panorama_source.width() > 0 && panorama_source.height() > 0)
    src = panorama_source.size();
  // The larger ratio makes the picture cover the window and crops the rest. A 1280x714 picture in
  // a 1280x600 window keeps scale 1, overflows by 114 and by default moves up 41.
  const double scale = std::max(W / src.width(), H / src.height());
  const double fw = src.width() * scale;
  const double fh = src.height() * scale;
  const double off_x = (W - fw) / 2.0;
  const double overflow = std::max(0.0, fh - H);
  double off_y = -0.36 * overflow;
  const TownArt* art = town_art(shown_panorama);
  const double left_island_right = top_left_panel->geometry().right() + 1;
  const double right_island_left = top_right_panel->geometry().left();
  if (art && overflow > 0.5) {
    double lo = 1.0, hi = 0.0;
    for (const Anchor& a : art->anchors) {
      lo = std::min(lo, a.y);
      hi = std::max(hi, a.y);
    }
    // Anchors are fractions of the picture. The band reaches 0.12 above the highest foot and 0.06
    // below the lowest, to take in roofs and badges.
    const double band_mid = ((lo - 0.12) + (hi + 0.06)) / 2.0 * fh;
    const double centred = (top_clear + bottom_clear) / 2.0 - band_mid;
    const Anchor hall = art->anchors[0];
    const double hall_x = off_x + hall.x * fw;
    // A hall within 42 pixels of either HUD panel must keep its roof below the HUD; between the
    // panels it may rise to their top edge.
    const bool under_hud = hall_x >= right_island_left - 42 || hall_x <= left_island_right + 42;
    const double roof_line = under_hud ? top_clear : std::max(6, top_left_panel->geometry().top());
    const double roof_safe = roof_line - (hall.y - 0.24) * fh;
    // A larger off_y moves the picture down, so max() lets the roof win over centring. The clamp
    // comes last and keeps the picture covering the window from top to bottom.
    off_y = std::clamp(std::max(centred, roof_safe), -overflow, 0.0);
  }
  _fit = {scale, QPointF(off_x, off_y), QSizeF(fw, fh)};
  panorama->setGeometry(iround(off_x), iround(off_y), iround(fw), iround(fh));
  // Without anchors nothing can be placed, so landmarks and badges keep their last geometry.
  if (!art) return;
  const int badge_px = mobile_layout ? std::clamp(iround(W * 0.015), 12, 17) : std::clamp(iround(W * 0.015), 13, 16);
  const Insets in = _get_safe_insets();
  std::array<QRectF, KIND_COUNT> screen_rects;
  std::array<QPointF, KIND_COUNT> feet;
  for (int i = 0; i < KIND_COUNT; ++i) {
    const size_t k = static_cast<size_t>(i);
    const QString kind = SCENE_KINDS[k];
    TownPicture* btn = city_buttons[k];
    TownPicture* shadow = city_shadows[k];
    // Two coordinate systems meet here: foot is relative to the panorama and places buttons and
    // shadows, while foot_screen adds the offset and serves badges, touch targets and HUD checks.
    const QPointF foot(art->anchors[k].x * fw, art->anchors[k].y * fh);
    feet[k] = foot;
    const QPointF foot_screen = QPointF(off_x, off_y) + foot;
    double w = fw * LANDMARK_SHARE[k];
    const bool foundation = (shown_panorama == "EMBODIED_WORLD" && (kind == "HALL" || kind == "DWELLING" || kind == "FORT")) ||
                            (shown_panorama == "SAFETY_GOVERNANCE" && (kind == "DWELLING" || kind == "FORT"));
    if (foundation) w *= kind == "DWELLING" ? 0.96 : 0.9;
    const QImage& pic = btn->picture();
    const double aspect = pic.isNull() || pic.height() <= 0 ? 1.0 : double(pic.width()) / pic.height();
    // Tests the middle 84% of the width, before the height limit narrows it, so a slight brush
    // with a HUD panel doesn't shrink the landmark.
    const bool overlaps = foot_screen.x() + 0.42 * w > right_island_left || foot_screen.x() - 0.42 * w < left_island_right;
    const double roof_to = overlaps ? top_clear + 2 : 4;
    const double visual_h = std::max(44.0, foot_screen.y() - roof_to);
    const double limit = std::min(fh * LANDMARK_HEIGHT_LIMIT[k], visual_h);
    // Limiting the width keeps the aspect. With w = 200, aspect 1.25 and a limit of 120, w becomes
    // 150 and h 120 instead of 160.
    w = std::min(w, limit * aspect);
    const double h = w / aspect;
    // The foot sits at 94% of the height, so 6% of the picture reaches below the anchor.
    QRectF r(foot.x() - w / 2.0, foot.y() - 0.94 * h, w, h);
    const bool has_pic = btn->has_picture();
    if (kind == "GRAIL" && !has_pic) {
      // The unbuilt grail stays pressable through an invisible area.
      const double gw = 0.16 * fw, gh = 0.13 * fh;
      r = QRectF(foot.x() - gw / 2.0, foot.y() - 0.94 * gh, gw, gh);
    }
    btn->setGeometry(r.toRect());
    // 5 (shadow).
    double sw, sh;
    if (foundation) {
      sw = 0.86 * w;
      sh = std::max(0.1 * w, 0.012 * fh);
    } else {
      sw = 1.38 * w;
      sh = std::max(0.3 * w, 0.028 * fh);
    }
    shadow->setGeometry(QRectF(foot.x() - sw / 2.0, foot.y() - 0.54 * sh, sw, sh).toRect());
    shadow->setVisible(has_pic);
    screen_rects[k] = r.translated(off_x, off_y);
    // 8 (badge).
    TownPanel* badge = city_badges[k];
    set_font_px(city_labels[k], badge_px, true);
    set_font_px(city_badge_dots[k], std::max(9, badge_px - 2));
    badge->adjustSize();
    const int bw = clamp_low_wins(badge->minimumSizeHint().width() + 2, 68, std::min(250, iround(0.32 * fw)));
    const int bh = std::max(22, badge->minimumSizeHint().height());
    double bx = foot_screen.x() - bw / 2.0;
    double by = foot_screen.y() + 0.012 * fh;
    // The outer max() means the left and top bounds win when a badge doesn't fit its space.
    bx = std::max<double>(in.left + 4, std::min<double>(bx, W - in.right - 4 - bw));
    by = std::max<double>(top_clear + 4, std::min<double>(by, bottom_clear - 2 - bh));
    badge->setGeometry(iround(bx), iround(by), bw, bh);
    // 9 (touch target).
    if (mobile_layout && k < city_touch_targets.size()) {
      QRectF t = (has_pic || kind == "GRAIL") ? screen_rects[k].united(QRectF(badge->geometry()))
                                             : QRectF(badge->geometry()).adjusted(-10, -10, 10, 10);
      // setWidth and setHeight keep the top left corner, so a small target grows to the right and
      // down.
      t.setWidth(std::max(52.0, t.width()));
      t.setHeight(std::max(48.0, t.height()));
      const double top = std::max(t.top(), top_clear);
      const double bottom = std::min(t.bottom(), bottom_clear);
      t.setTop(top);
      // At least 32 pixels of height remain after trimming to the clear area, even if the target
      // then reaches over the dock's edge.
      t.setBottom(std::max(bottom, top + 32.0));
      city_touch_targets[k]->setGeometry(t.toRect());
      city_touch_targets[k]->setToolTip(btn->toolTip());
    }
  }
  // Annex.
  const bool annex = _has_annex && academy_annex->has_picture();
  academy_annex->setVisible(annex);
  academy_annex_shadow->setVisible(annex);
  if (annex) {
    // The annex hangs off landmark 2, shifted right and slightly up in panorama coordinates, so it
    // scales with the picture.
    const QPointF foot = feet[2] + QPointF(0.058 * fw, -0.019 * fh);
    const double ah = (shown_panorama == "EMBODIED_WORLD" ? 0.11 : 0.16) * fh;
    const QImage& pic = academy_annex->picture();
    const double aw = ah * double(pic.width()) / std::max(1, pic.height());
    academy_annex->setGeometry(QRectF(foot.x() - aw / 2.0, foot.y() - 0.96 * ah, aw, ah).toRect());
    const double sw = 1.65 * aw, sh = 0.025 * fh;
    academy_annex_shadow->setGeometry(QRectF(foot.x() - sw / 2.0, foot.y() - sh / 2.0, sw, sh).toRect());
    if (mobile_layout && city_touch_targets.size() > 2) {
      const QRect ar = academy_annex->geometry().translated(iround(off_x), iround(off_y)).adjusted(-6, -6, 6, 6);
      // Must follow the loop, which sets target 2 afresh on each pass; the union then covers the
      // annex as well.
      city_touch_targets[2]->setGeometry(city_touch_targets[2]->geometry().united(ar));
    }
    // On mobile the enlarged target takes the annex's presses, so the annex itself is not
    // pressable.
    academy_annex->set_pressable(!mobile_layout);
  }
  // Depth order: farthest back first; ties keep index order.
  std::array<int, KIND_COUNT> order{};
  for (int i = 0; i < KIND_COUNT; ++i) order[static_cast<size_t>(i)] = i;
  // A smaller anchor y lies farther back and is raised first, so nearer landmarks end up on top of
  // it.
  std::stable_sort(order.begin(), order.end(),
                   [art](int a, int b) { return art->anchors[static_cast<size_t>(a)].y < art->anchors[static_cast<size_t>(b)].y; });
  for (int i : order) {
    const size_t k = static_cast<size_t>(i);
    city_shadows[k]->raise();
    city_buttons[k]->raise();
    // The annex is stacked right after the landmark it belongs to, so nearer ones still cover
    // both.
    if (i == 2) {
      academy_annex_shadow->raise();
      academy_annex->raise();
    }
  }
  // The effects' ground goes under every landmark, their foreground above them.
  _effects.redraw();
  // Badges go above landmarks and effects, and touch targets come last so that presses on a badge
  // reach the target over it.
  for (TownPanel* b : city_badges) b->raise();
  for (QPushButton* t : city_touch_targets) t->raise();
}

}  // namespace qdr
