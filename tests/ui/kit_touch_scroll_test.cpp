// Drag scrolling of lists: dead zone, cancelled presses, swallowed clicks, glide and its stops.

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <cmath>

#include "platform/fake_clock.h"
#include "screens_harness.h"
#include "ui/kit/cyber_theme.h"
#include "ui/kit/touch_scroll_helper.h"

namespace qdr {
namespace {

// A window on a stopped clock with one scroll area in it.
struct ScrollFixture {
  ScrollFixture(int w, int h_) : h(w, h_) {}
  ScreensHarness h;
  FakeClock clock;
  ScopedSeam<Clock> use_clock{clock};
  QScrollArea* area = nullptr;
  int clicks = 0;
  TouchScrollHelper* helper = nullptr;
};

struct ListFixture : ScrollFixture {
  std::vector<QPushButton*> buttons;
  QLineEdit* edit = nullptr;

  explicit ListFixture(int rows = 20) : ScrollFixture(400, 400) {
    area = new QScrollArea(h.root());
    area->setGeometry(50, 50, 300, 300);
    auto* content = new QWidget;
    auto* col = new QVBoxLayout(content);
    edit = new QLineEdit(content);
    col->addWidget(edit);
    for (int i = 0; i < rows; ++i) {
      auto* b = new QPushButton(QString("Row %1").arg(i), content);
      b->setFixedHeight(50);
      QObject::connect(b, &QPushButton::clicked, [this] { ++clicks; });
      col->addWidget(b);
      buttons.push_back(b);
    }
    area->setWidget(content);
    area->setWidgetResizable(true);
    helper = CyberTheme::enable_touch_scroll(area);
    h.show();
  }
  int pos() const { return area->verticalScrollBar()->value(); }
  QPoint at(int row) const { return h.center_of(buttons[static_cast<size_t>(row)]); }
};

TEST(KitTouchScroll, DeadZoneTapAndDragByTheWholeDistance) {
  ListFixture f;
  ASSERT_NE(f.helper, nullptr);
  EXPECT_DOUBLE_EQ(f.helper->deadzone, 16.0);
  const QPoint p = f.at(1);
  // 10 right and 12 down is about 15.6 pixels: still a tap.
  f.h.mouse_press(p);
  f.h.mouse_move(p + QPoint(10, 12));
  f.h.mouse_release(p + QPoint(10, 12));
  EXPECT_EQ(f.clicks, 1);
  EXPECT_EQ(f.pos(), 0);
  EXPECT_EQ(f.helper->suppress_until_ms(), 0) << "a tap arms no suppression";

  // 16 up becomes a drag that moves the content by all 16 pixels.
  f.h.mouse_press(p);
  f.h.mouse_move(p + QPoint(0, -16));
  EXPECT_TRUE(f.helper->did_scroll());
  EXPECT_EQ(f.pos(), 16);
  EXPECT_FALSE(f.buttons[1]->isDown()) << "the press is cancelled";
  f.h.mouse_move(p + QPoint(0, -40));
  EXPECT_EQ(f.pos(), 40);
  f.h.mouse_release(p + QPoint(0, -40));
  EXPECT_EQ(f.clicks, 1) << "no click from a drag";

  // The click that follows within 180 ms is swallowed; later ones are not.
  f.clock.advance_ms(100);
  f.h.click(f.at(3));
  EXPECT_EQ(f.clicks, 1);
  f.clock.advance_ms(100);
  f.h.click(f.at(3));
  EXPECT_EQ(f.clicks, 2);
}

TEST(KitTouchScroll, FlickGlidesDecaysAndStopsAtTheEnd) {
  ListFixture f;
  const QPoint p = f.at(2);
  f.h.mouse_press(p);
  for (int i = 1; i <= 4; ++i) f.h.mouse_move(p + QPoint(0, -20 * i));
  f.h.mouse_release(p + QPoint(0, -80));
  const double v0 = f.helper->velocity();
  EXPECT_GT(v0, 12.0);
  const int before = f.pos();
  f.h.step(0.1);
  EXPECT_GT(f.pos(), before);
  EXPECT_NEAR(f.helper->velocity(), v0 * std::exp(-0.75), 1e-6);
  // Keep flicking until the end: the glide stops dead there.
  for (int k = 0; k < 30 && f.pos() < f.area->verticalScrollBar()->maximum(); ++k) {
    f.h.mouse_press(p);
    f.h.mouse_move(p + QPoint(0, -60));
    f.h.mouse_move(p + QPoint(0, -120));
    f.h.mouse_release(p + QPoint(0, -120));
    f.h.frames(3);
    // A drag that ends inside the previous one's click window still ends.
    EXPECT_FALSE(f.helper->tracking());
  }
  EXPECT_EQ(f.pos(), f.area->verticalScrollBar()->maximum());
  f.h.frames(1);
  EXPECT_EQ(f.helper->velocity(), 0.0);
}

TEST(KitTouchScroll, UnitCardHiddenListAndScrollBarStopTheDriver) {
  ListFixture f;
  const QPoint p = f.at(2);
  f.h.mouse_press(p);
  f.h.mouse_move(p + QPoint(0, -30));
  f.h.mouse_move(p + QPoint(0, -60));
  f.h.mouse_release(p + QPoint(0, -60));
  ASSERT_GT(std::abs(f.helper->velocity()), 12.0);
  auto* card = new QWidget(f.h.root());
  card->setObjectName("UnitDetails");
  card->setGeometry(0, 0, 10, 10);
  card->show();
  f.h.step();
  EXPECT_EQ(f.helper->velocity(), 0.0) << "the card stops the glide at once";
  const int held = f.pos();
  f.h.mouse_press(p);
  f.h.mouse_move(p + QPoint(0, -50));
  f.h.mouse_release(p + QPoint(0, -50));
  EXPECT_EQ(f.pos(), held) << "the list ignores input under the card";
  delete card;

  // A list inside the card itself still scrolls.
  // (Covered by the same rule: the card blocks only drivers outside it.)

  // A press on the visible scroll bar is left to the bar.
  QScrollBar* bar = f.area->verticalScrollBar();
  ASSERT_TRUE(bar->isVisible());
  f.h.mouse_press(bar->mapTo(f.h.root(), QPoint(bar->width() / 2, bar->height() - 30)));
  EXPECT_FALSE(f.helper->tracking());
  f.h.mouse_release(bar->mapTo(f.h.root(), QPoint(bar->width() / 2, bar->height() - 30)));

  // A hidden list stops its glide.
  f.h.mouse_press(p);
  f.h.mouse_move(p + QPoint(0, 40));
  f.h.mouse_move(p + QPoint(0, 80));
  f.h.mouse_release(p + QPoint(0, 80));
  f.area->hide();
  f.h.step();
  EXPECT_EQ(f.helper->velocity(), 0.0);
}

TEST(KitTouchScroll, ShortListStillCancelsAndConsumesDrags) {
  ListFixture f(2);
  EXPECT_EQ(f.helper->scroll_range(), 0.0);
  const QPoint p = f.at(0);
  f.h.mouse_press(p);
  f.h.mouse_move(p + QPoint(0, -30));
  EXPECT_FALSE(f.buttons[0]->isDown());
  f.h.mouse_release(p + QPoint(0, -30));
  EXPECT_EQ(f.pos(), 0);
  EXPECT_EQ(f.clicks, 0);
}

TEST(KitTouchScroll, AttachOnceAndPassThroughMarks) {
  ListFixture f;
  TouchScrollHelper* again = TouchScrollHelper::attach(f.area, 22);
  EXPECT_EQ(again, f.helper);
  EXPECT_DOUBLE_EQ(f.helper->deadzone, 22.0);
  CyberTheme::enable_touch_scroll(f.area, 4);
  EXPECT_EQ(f.area->property("scroll_deadzone").toInt(), 8);
  EXPECT_DOUBLE_EQ(f.helper->deadzone, 10.0);
  EXPECT_EQ(f.area->findChildren<TouchScrollHelper*>().size(), 1);
  CyberTheme::enable_touch_scroll(f.area);
  EXPECT_EQ(f.area->property("scroll_deadzone").toInt(), 16);
  EXPECT_DOUBLE_EQ(f.helper->deadzone, 16.0);
  EXPECT_TRUE(f.buttons[0]->property(TouchScrollHelper::PASS_PROPERTY).toBool());
  EXPECT_FALSE(f.edit->property(TouchScrollHelper::PASS_PROPERTY).toBool());
  // The text field still takes its own press.
  f.h.click(f.h.center_of(f.edit));
  EXPECT_TRUE(f.edit->hasFocus());
  EXPECT_EQ(CyberTheme::enable_touch_scroll(nullptr), nullptr);
}

TEST(KitTouchScroll, FingerDragScrollsAndSwallowsItsLift) {
  ListFixture f;
  QPointingDevice* dev = f.h.touch_device();
  const QPoint p = f.at(2);
  QTest::touchEvent(f.h.window(), dev).press(0, p);
  QTest::touchEvent(f.h.window(), dev).move(0, p + QPoint(0, -30));
  EXPECT_TRUE(f.helper->did_scroll());
  EXPECT_EQ(f.pos(), 30);
  QTest::touchEvent(f.h.window(), dev).release(0, p + QPoint(0, -30));
  EXPECT_FALSE(f.helper->tracking());
  EXPECT_GT(f.helper->suppress_until_ms(), 0);
  EXPECT_EQ(f.clicks, 0);
}

// A strip of entries in one row, as a turn queue: it drags sideways only.
struct StripFixture : ScrollFixture {
  std::vector<QPushButton*> entries;

  StripFixture() : ScrollFixture(500, 300) {
    area = new QScrollArea(h.root());
    area->setGeometry(50, 50, 300, 60);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget;
    auto* row = new QHBoxLayout(content);
    for (int i = 0; i < 12; ++i) {
      auto* b = new QPushButton(QString("T%1").arg(i), content);
      b->setFixedSize(70, 40);
      QObject::connect(b, &QPushButton::clicked, [this] { ++clicks; });
      row->addWidget(b);
      entries.push_back(b);
    }
    area->setWidget(content);
    area->setWidgetResizable(true);
    helper = CyberTheme::enable_touch_scroll(area, 16, Qt::Horizontal);
    h.show();
  }
  int pos() const { return area->horizontalScrollBar()->value(); }
  QPoint at(int i) const { return h.center_of(entries[static_cast<size_t>(i)]); }
};

TEST(KitTouchScroll, HorizontalStripDragsFlicksAndSwallowsClicksSideways) {
  StripFixture f;
  ASSERT_EQ(f.helper->orientation, Qt::Horizontal);
  ASSERT_GT(f.helper->scroll_range(), 400.0);
  EXPECT_EQ(f.helper->scroll_range(), f.area->horizontalScrollBar()->maximum());
  auto settle = [&f] {
    for (int i = 0; i < 300 && f.helper->velocity() != 0.0; ++i) f.h.step();
  };
  const QPoint p(200, 80);  // on the strip, wherever it has scrolled to
  // Inside the dead zone it is a tap on the entry.
  f.h.click(p);
  EXPECT_EQ(f.clicks, 1);
  // 16 to the left scrolls by the whole 16, then follows the pointer; up and down does not count.
  f.h.mouse_press(p);
  f.h.mouse_move(p + QPoint(-16, 0));
  EXPECT_TRUE(f.helper->did_scroll());
  EXPECT_EQ(f.pos(), 16);
  f.h.mouse_move(p + QPoint(-50, 7));
  EXPECT_EQ(f.pos(), 50);
  EXPECT_EQ(f.area->verticalScrollBar()->value(), 0);
  f.h.mouse_release(p + QPoint(-50, 7));
  EXPECT_EQ(f.clicks, 1) << "no click from a drag";
  f.clock.advance_ms(100);
  f.h.click(p);
  EXPECT_EQ(f.clicks, 1) << "the click right after a drag is swallowed";
  settle();
  f.clock.advance_ms(200);

  // A drag straight down is still a drag (no press, no click) but leaves the strip where it is.
  const int held = f.pos();
  f.h.mouse_press(p);
  f.h.mouse_move(p + QPoint(0, 30));
  EXPECT_TRUE(f.helper->did_scroll());
  f.h.mouse_release(p + QPoint(0, 30));
  EXPECT_EQ(f.pos(), held);
  EXPECT_EQ(f.clicks, 1);
  f.clock.advance_ms(200);

  // A flick to the left glides on.
  f.h.mouse_press(p);
  for (int i = 1; i <= 4; ++i) f.h.mouse_move(p + QPoint(-20 * i, 0));
  f.h.mouse_release(p + QPoint(-80, 0));
  const int released = f.pos();
  EXPECT_GT(f.helper->velocity(), 12.0);
  f.h.step(0.1);
  EXPECT_GT(f.pos(), released);
  f.clock.advance_ms(200);

  // A finger drawn to the right brings it back to the start, where the glide stops dead.
  f.area->horizontalScrollBar()->setValue(120);
  QPointingDevice* dev = f.h.touch_device();
  QTest::touchEvent(f.h.window(), dev).press(0, p);
  QTest::touchEvent(f.h.window(), dev).move(0, p + QPoint(100, 0));
  EXPECT_EQ(f.pos(), 20);
  QTest::touchEvent(f.h.window(), dev).move(0, p + QPoint(200, 0));
  QTest::touchEvent(f.h.window(), dev).release(0, p + QPoint(200, 0));
  EXPECT_EQ(f.pos(), 0);
  f.h.frames(2);
  EXPECT_EQ(f.pos(), 0);
  EXPECT_EQ(f.helper->velocity(), 0.0);
  EXPECT_EQ(f.clicks, 1);

  // Attached again upright, it drives the (empty) vertical range instead.
  EXPECT_EQ(TouchScrollHelper::attach(f.area, 16), f.helper);
  EXPECT_EQ(f.helper->orientation, Qt::Vertical);
  EXPECT_EQ(f.helper->scroll_range(), 0.0);
}

}  // namespace
}  // namespace qdr
