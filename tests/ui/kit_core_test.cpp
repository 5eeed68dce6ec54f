// The kit's building blocks: frame clock, input routing, overlay order, asset lookup, bakes.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QHelpEvent>
#include <QToolTip>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTemporaryDir>

#include <qcoro/qcorotask.h>

#include "platform/thermal_guard.h"
#include "ui_test_env.h"
#include "screens_harness.h"
#include "ui/kit/asset_store.h"
#include "ui/kit/canvas.h"
#include "ui/kit/fit_label.h"
#include "ui/kit/fit_text.h"
#include "ui/kit/frame_driver.h"
#include "ui/kit/input_router.h"
#include "ui/kit/overlay_stack.h"
#include "ui/kit/sprite_cache.h"
#include "ui/kit/style_box.h"

namespace qdr {
namespace {

// A QCoro task starts at the call and runs to its first real wait, and it goes on if the returned
// task is dropped. The callers below drop it. The driver and the log are held as plain pointers,
// so the log must live until the coroutine has resumed.
QCoro::Task<> wait_frames(FrameDriver* fd, int n, std::vector<int>* log, int tag) {
  co_await fd->frames(n);
  log->push_back(tag);
}

// Logs the frame number seen on waking; a 1 shows that the count is raised before the waiters
// resume.
QCoro::Task<> wait_one(FrameDriver* fd, std::vector<int>* log) {
  co_await fd->next_frame();
  log->push_back(static_cast<int>(fd->frame_count()));
}

TEST(KitFrameDriver, DeferredCallsRunAtFrameEndInQueueOrder) {
  ScreensHarness::ensure_app();
  // In manual mode the test moves time itself: a frame happens when step() is called.
  FrameDriver fd(FrameDriver::Mode::Manual);
  std::vector<std::string> log;
  QObject ctx;
  auto* gone = new QObject;
  QObject::connect(&fd, &FrameDriver::frame, &ctx, [&](double) { log.push_back("frame"); });
  fd.call_deferred(&ctx, [&] {
    log.push_back("a");
    // Queued while the queue runs: still this frame, after what was queued before.
    fd.call_deferred(&ctx, [&] { log.push_back("c"); });
  });
  // The context object is deleted before the frame, so its call is dropped. Otherwise it could run
  // on behalf of a dead object.
  fd.call_deferred(gone, [&] { log.push_back("never"); });
  // A null context ties the call to no object, and it still runs in its turn.
  fd.call_deferred(nullptr, [&] { log.push_back("b"); });
  delete gone;
  EXPECT_TRUE(log.empty());
  fd.step(1.0 / 60.0);
  // The frame signal goes out before the queue runs. "c" was queued by "a" but comes after "b",
  // which was already waiting.
  EXPECT_EQ(log, (std::vector<std::string>{"frame", "a", "b", "c"}));
  EXPECT_EQ(fd.deferred_count(), 0);
  EXPECT_EQ(fd.frame_count(), 1);
}

TEST(KitFrameDriver, AwaitableFramesAndDestruction) {
  ScreensHarness::ensure_app();
  // Declared outside the inner block, because the last waiter writes to it while the driver is
  // being destroyed.
  std::vector<int> log;
  {
    FrameDriver fd(FrameDriver::Mode::Manual);
    wait_one(&fd, &log);
    wait_frames(&fd, 3, &log, 100);
    wait_frames(&fd, 0, &log, 200);  // no frames: done at once
    EXPECT_EQ(log, (std::vector<int>{200}));
    fd.step(0.016);
    EXPECT_EQ(log, (std::vector<int>{200, 1}));
    fd.step(0.016);
    fd.step(0.016);
    // Step one woke the single-frame waiter. Step three completes the wait for three frames, which
    // adds 100.
    EXPECT_EQ(log, (std::vector<int>{200, 1, 100}));
    // This waiter asks for five frames and gets one before the block ends, so its 300 can only
    // come from being woken by the driver's destruction.
    wait_frames(&fd, 5, &log, 300);
    fd.step(0.016);
  }
  // A driver that goes away wakes its waiters, which stop early.
  EXPECT_EQ(log, (std::vector<int>{200, 1, 100, 300}));
}

TEST(KitFrameDriver, FollowsThermalGuardCapAndClampsDt) {
  ScreensHarness::ensure_app();
  ui_test::ScopedNode<ThermalGuard> guard;
  FrameDriver fd(FrameDriver::Mode::Manual);
  // Whole-number division: 60 frames a second give 16 ms, and 30 give 33 ms.
  EXPECT_EQ(fd.interval_ms(), 1000 / 60);
  emit guard->max_fps_changed(30);
  EXPECT_EQ(fd.max_fps(), 30);
  EXPECT_EQ(fd.interval_ms(), 1000 / 30);
  // Zero means no cap, so the interval returns to that of 60 frames a second instead of dividing
  // by zero.
  emit guard->max_fps_changed(0);
  EXPECT_EQ(fd.interval_ms(), 1000 / 60);
  double seen = -1;
  QObject::connect(&fd, &FrameDriver::frame, [&](double dt) { seen = dt; });
  // After a long stall the listeners get MAX_DT, not the full five seconds, so animations do not
  // leap ahead.
  fd.step(5.0);
  EXPECT_DOUBLE_EQ(seen, FrameDriver::MAX_DT);
  // NaN fails every ordered comparison and can slip through a simple clamp, so it has to be turned
  // into zero explicitly.
  fd.step(std::nan(""));
  EXPECT_DOUBLE_EQ(seen, 0.0);
  EXPECT_EQ(FrameDriver::instance(), &fd);
}

TEST(KitInputRouter, LayersNewestFirstAndConsume) {
  ScreensHarness h(400, 300);
  auto* edit = new QLineEdit(h.root());
  edit->setGeometry(10, 10, 200, 30);
  auto* other = new QLineEdit(h.root());
  other->setGeometry(10, 60, 200, 30);
  h.show();
  edit->setFocus();
  h.process_events();
  InputRouter* r = h.router();
  std::vector<std::string> order;
  QObject root_owner, scroll_owner, overlay_owner, card_owner, newer_overlay;
  bool overlay_consumes = false;
  // Builds a handler that notes its name on key presses. It reads the consume flag through a
  // pointer at each event, so the test can switch it without adding the handler again.
  auto rec = [&](const char* name, bool* consume) {
    return [&order, name, consume](QEvent* e) {
      if (e->type() != QEvent::KeyPress) return false;
      order.push_back(name);
      return consume ? *consume : false;
    };
  };
  // The handlers are added in a different order from the one expected. Layers decide first, from
  // UnitCard through Overlay and TouchScroll down to Root; within a layer the newest goes first,
  // so "newer" comes before "overlay".
  r->add_handler(&root_owner, InputRouter::Layer::Root, rec("root", nullptr));
  r->add_handler(&scroll_owner, InputRouter::Layer::TouchScroll, rec("scroll", nullptr));
  r->add_handler(&overlay_owner, InputRouter::Layer::Overlay, rec("overlay", &overlay_consumes));
  r->add_handler(&card_owner, InputRouter::Layer::UnitCard, rec("card", nullptr));
  auto* temp = new QObject;
  r->add_handler(temp, InputRouter::Layer::Overlay, rec("temp", nullptr));
  r->add_handler(&newer_overlay, InputRouter::Layer::Overlay, rec("newer", nullptr));
  delete temp;  // its handler goes with it

  h.key(Qt::Key_A);
  EXPECT_EQ(order, (std::vector<std::string>{"card", "newer", "overlay", "scroll", "root"}));
  // No handler consumed the key, so it went on to the focused edit.
  EXPECT_EQ(edit->text(), "a");

  order.clear();
  overlay_consumes = true;
  h.key(Qt::Key_B);
  // The overlay handler consumes the key, which stops the scroll and root handlers as well as the
  // widget.
  EXPECT_EQ(order, (std::vector<std::string>{"card", "newer", "overlay"}));
  EXPECT_EQ(edit->text(), "a") << "a consumed key reaches no widget";

  // Tab is seen before Qt's focus chain: consuming it keeps the focus where it was.
  order.clear();
  h.key(Qt::Key_Tab);
  // The same three handlers as for B saw the Tab, with the overlay still consuming.
  EXPECT_EQ(order.size(), 3u);
  EXPECT_TRUE(edit->hasFocus());
  overlay_consumes = false;
  // Let through this time, the Tab reaches Qt and moves the focus to the next edit.
  h.key(Qt::Key_Tab);
  EXPECT_TRUE(other->hasFocus());
}

TEST(KitInputRouter, MouseReachesHandlersBeforeWidgets) {
  ScreensHarness h(400, 300);
  auto* btn = new QPushButton("Go", h.root());
  btn->setGeometry(50, 50, 100, 40);
  h.show();
  int clicks = 0;
  QObject::connect(btn, &QPushButton::clicked, [&] { ++clicks; });
  QObject owner;
  bool swallow = true;
  int seen = 0;
  h.router()->add_handler(&owner, InputRouter::Layer::Root, [&](QEvent* e) {
    if (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonRelease) {
      ++seen;
      // Input from the harness has to count as a real mouse; a handler that skips synthesized
      // events would otherwise ignore it.
      EXPECT_FALSE(InputRouter::is_synthesized(static_cast<QMouseEvent*>(e)));
      return swallow;
    }
    return false;
  });
  h.click(btn);
  // Both halves of the click were swallowed, so the button never saw a press to turn into a click.
  EXPECT_EQ(seen, 2);
  EXPECT_EQ(clicks, 0);
  swallow = false;
  h.click(btn);
  EXPECT_EQ(clicks, 1);
}

TEST(KitOverlayStack, KeepsZOrderAndUnitCardOnTop) {
  ScreensHarness h(400, 300);
  h.show();
  OverlayStack* s = OverlayStack::of(h.root());
  // of() gives the same stack for a child widget as for the root, so code anywhere in the window
  // shares one.
  ASSERT_EQ(s, OverlayStack::of(new QWidget(h.root())));
  auto* card = new QWidget;
  auto* confirm = new QWidget;
  auto* settings = new QWidget;
  auto* result = new QWidget;
  // add() returns the overlay it replaced under that name, and null if the name was free.
  EXPECT_EQ(s->add(card, OverlayStack::UNIT_CARD_NAME, OverlayStack::Z_UNIT_CARD), nullptr);
  s->add(confirm, "CyberConfirmOverlay", OverlayStack::Z_CONFIRM);
  s->add(settings, "UnifiedSettingsModal", OverlayStack::Z_DEFAULT);
  s->add(result, "BattleResultOverlay", OverlayStack::Z_DEFAULT);
  // Checks the stack's own list and Qt's child order together, as the two could drift apart.
  // Children that are not overlays are left out of the comparison.
  auto expect_order = [&](std::vector<QWidget*> want) {
    EXPECT_EQ(s->overlays(), want);
    // Qt's own stacking: children later in the list paint above.
    std::vector<QWidget*> actual;
    for (QObject* o : h.root()->children())
      if (auto* w = qobject_cast<QWidget*>(o); w && std::find(want.begin(), want.end(), w) != want.end())
        actual.push_back(w);
    EXPECT_EQ(actual, want);
  };
  // The card was added first and still ends on top. Settings and result share a Z value and keep
  // the order in which they were added.
  expect_order({settings, result, confirm, card});
  // An overlay is stretched over the whole root when added, and further down it follows a resize.
  EXPECT_EQ(card->geometry(), h.root()->rect());

  // A plain screen widget added later stays below every overlay.
  auto* later = new QWidget(h.root());
  later->show();
  h.process_events();
  expect_order({settings, result, confirm, card});
  EXPECT_LT(h.root()->children().indexOf(later), h.root()->children().indexOf(settings));

  // Replacing by name detaches the old one without freeing it.
  auto* confirm2 = new QWidget;
  QWidget* old = s->add(confirm2, "CyberConfirmOverlay", OverlayStack::Z_CONFIRM);
  EXPECT_EQ(old, confirm);
  EXPECT_EQ(old->parent(), nullptr);
  // The replaced overlay has no parent any more, so the caller owns it and has to delete it. The
  // same goes for one removed with take().
  delete old;
  EXPECT_EQ(s->find("CyberConfirmOverlay"), confirm2);
  expect_order({settings, result, confirm2, card});

  h.resize(500, 320);
  EXPECT_EQ(confirm2->size(), QSize(500, 320));
  QWidget* taken = s->take(OverlayStack::UNIT_CARD_NAME);
  EXPECT_EQ(taken, card);
  EXPECT_FALSE(s->has(OverlayStack::UNIT_CARD_NAME));
  delete taken;
}

TEST(KitAssetStore, RootsSafetyAndCachedMisses) {
  ScreensHarness::ensure_app();
  QTemporaryDir a, b, outside;
  ASSERT_TRUE(a.isValid() && b.isValid() && outside.isValid());
  QDir().mkpath(a.filePath("assets/ui"));
  QDir().mkpath(b.filePath("assets/ui"));
  QImage red(4, 4, QImage::Format_ARGB32);
  red.fill(Qt::red);
  QImage blue(4, 4, QImage::Format_ARGB32);
  blue.fill(Qt::blue);
  // The same path is red under the first root and blue under the second, so the colour tells which
  // root an image came from.
  ASSERT_TRUE(red.save(a.filePath("assets/ui/x.png")));
  ASSERT_TRUE(blue.save(b.filePath("assets/ui/x.png")));
  ASSERT_TRUE(blue.save(b.filePath("assets/ui/only_b.png")));
  ASSERT_TRUE(blue.save(outside.filePath("secret.png")));
  // The path itself looks harmless, but the link leads outside the root; checking the text of the
  // path alone would let it through.
  QFile::link(outside.filePath("secret.png"), a.filePath("assets/ui/link.png"));
  // The file exists but has no bytes to decode, so it counts as a miss like an absent one.
  QFile empty(a.filePath("assets/ui/empty.png"));
  ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
  empty.close();

  AssetStore store({a.path(), b.path()});
  Picture x = store.image("assets/ui/x.png");
  ASSERT_FALSE(x.isNull());
  EXPECT_EQ(QColor(x.image.pixel(0, 0)), QColor(Qt::red)) << "the first root wins";
  EXPECT_EQ(x.resource_path, "assets/ui/x.png");
  EXPECT_FALSE(store.image("assets/ui/only_b.png").isNull());

  // Between them these try a parent step, an absolute path, a link out of the root, backslashes, a
  // doubled slash, an undecodable file, a missing file and an empty path.
  for (const char* bad : {"assets/../secret.png", "/etc/passwd", "assets/ui/link.png", "assets\\ui\\x.png",
                          "assets//ui/x.png", "assets/ui/empty.png", "assets/ui/none.png", ""}) {
    EXPECT_TRUE(store.image(bad).isNull()) << bad;
  }
  // A miss is remembered: a file that appears later is not looked for again.
  ASSERT_TRUE(red.save(a.filePath("assets/ui/none.png")));
  EXPECT_TRUE(store.image("assets/ui/none.png").isNull());
  store.clear();
  EXPECT_FALSE(store.image("assets/ui/none.png").isNull());

  // A warm-up decodes off the UI thread into the same cache: the later look-up shares its picture.
  store.clear();
  store.warm({"assets/ui/x.png", "assets/ui/only_b.png", "assets/ui/missing.png", "assets/../secret.png"});
  store.wait_for_warm();
  // All four paths leave an entry, including the missing and the refused one, so misses found by
  // the warm-up are remembered too.
  EXPECT_EQ(store.cached_count(), 4);
  const qint64 warmed = store.image("assets/ui/x.png").image.cacheKey();
  EXPECT_EQ(store.image("assets/ui/x.png").image.cacheKey(), warmed);
  EXPECT_TRUE(store.image("assets/ui/missing.png").isNull());
  // New roots while a warm-up runs: nothing from the old roots is kept.
  store.warm({"assets/ui/x.png"});
  // No wait before the switch, so the warm-up may still be decoding the red image. Its late result
  // must not land in the cache now meant for the second root.
  store.set_roots({b.path()});
  store.wait_for_warm();
  EXPECT_EQ(QColor(store.image("assets/ui/x.png").image.pixel(0, 0)), QColor(Qt::blue));

  EXPECT_EQ(AssetStore::id_path("assets/units/%1.png", "FR_T1_BASE"), "assets/units/FR_T1_BASE.png");
  // An id is put into a path, so separators, dots, spaces, non-ASCII letters and an empty id are
  // refused, and the result is an empty path.
  for (const char* bad : {"../x", "a/b", "a b", "", "x.png", "\xC3\xA9"})
    EXPECT_EQ(AssetStore::id_path("assets/units/%1.png", QString::fromUtf8(bad)), "") << bad;
}

TEST(KitSpriteCache, ScaledAndTintedCopiesAreKept) {
  ScreensHarness::ensure_app();
  QImage src(64, 32, QImage::Format_ARGB32_Premultiplied);
  src.fill(QColor(255, 255, 255, 255));
  SpriteCache cache(nullptr, 1024 * 1024);
  QPixmap a = cache.scaled_image("white", src, QSize(16, 16));
  // The 64 x 32 source is fitted into 16 x 16 with its proportions kept, which gives 16 x 8.
  EXPECT_EQ(a.size(), QSize(16, 8));
  QPixmap b = cache.scaled_image("white", src, QSize(16, 16));
  EXPECT_EQ(a.cacheKey(), b.cacheKey());
  QPixmap t = cache.tinted_image("white", src, QColor(255, 0, 0), QSize(16, 16));
  // On a white source the tint comes out as the tint colour itself.
  EXPECT_EQ(t.toImage().pixelColor(3, 3), QColor(255, 0, 0));
  // One scaled and one tinted copy; the repeated request added nothing.
  EXPECT_EQ(cache.count(), 2);
  // The byte budget drops the least recently used copies.
  SpriteCache small(nullptr, 64 * 64 * 4);
  small.scaled_image("a", src, QSize(64, 32));
  small.scaled_image("b", src, QSize(64, 32));
  small.scaled_image("c", src, QSize(64, 32));
  EXPECT_LE(small.bytes(), 64 * 64 * 4);
}

TEST(KitCanvas, MeshBakedOncePerSpriteAndStep) {
  ScreensHarness::ensure_app();
  QImage tex(20, 20, QImage::Format_ARGB32_Premultiplied);
  tex.fill(QColor(0, 200, 0));
  int builds = 0;
  // Returns a builder for a square that stretches the 20 pixel texture to 40. Each vertex pairs a
  // position with a texture point, and skew shifts the two top corners sideways.
  auto quad = [&](qreal skew) {
    return [&builds, skew] {
      ++builds;
      Mesh m;
      m.vertices = {{{0 + skew, 0}, {0, 0}}, {{40 + skew, 0}, {20, 0}}, {{40, 40}, {20, 20}}, {{0, 40}, {0, 20}}};
      // Two triangles that share the diagonal from vertex 0 to vertex 2.
      m.indices = {0, 1, 2, 0, 2, 3};
      return m;
    };
  };
  const BakedMesh& m0 = Canvas::bake_mesh("unit_a", 0, tex, quad(0));
  ASSERT_FALSE(m0.image.isNull());
  // The image starts at origin in mesh coordinates, so the origin is subtracted to find the pixel
  // for mesh point (20, 20).
  EXPECT_EQ(m0.image.pixelColor(20 - m0.origin.x(), 20 - m0.origin.y()), QColor(0, 200, 0));
  Canvas::bake_mesh("unit_a", 0, tex, quad(0));
  Canvas::bake_mesh("unit_a", 1, tex, quad(6));
  Canvas::bake_mesh("unit_b", 0, tex, quad(0));
  // Sprite and step form the key: the second call for unit_a at step 0 is a hit, while a new step
  // and a new sprite each build once.
  EXPECT_EQ(builds, 3);
  // Out-of-range indices and degenerate triangles draw nothing and do not crash.
  Mesh bad;
  bad.vertices = {{{0, 0}, {0, 0}}, {{0, 0}, {0, 0}}, {{0, 0}, {0, 0}}};
  // The first triangle has no area, and the second names vertices 5, 7 and 9 where there are
  // three.
  bad.indices = {0, 1, 2, 5, 7, 9};
  const BakedMesh degenerate = Canvas::render_mesh(tex, bad);
  EXPECT_TRUE(degenerate.image.isNull() || degenerate.image.pixelColor(0, 0).alpha() == 0);
  // Far-off and non-finite positions are refused, not converted.
  Mesh far;
  // 1e300 is a finite double, but converting it to an int is undefined behaviour, so the size has
  // to be checked before any conversion.
  far.vertices = {{{1e300, 0}, {0, 0}}, {{1e300 + 5, 0}, {20, 0}}, {{1e300, 5}, {0, 20}}};
  far.indices = {0, 1, 2};
  EXPECT_TRUE(Canvas::render_mesh(tex, far).image.isNull());
  // NaN compares false with any limit, so a test for "too large" alone would miss it.
  far.vertices[0].pos = QPointF(std::nan(""), 0);
  EXPECT_TRUE(Canvas::render_mesh(tex, far).image.isNull());

  // Glows and outlined text come back from the cache as the same image.
  EXPECT_EQ(Canvas::glow_image(30, Qt::cyan).cacheKey(), Canvas::glow_image(30, Qt::cyan).cacheKey());
  QFont f;
  const qint64 k = Canvas::outlined_text_image("+12", f, Qt::white, Qt::black, 2).cacheKey();
  EXPECT_EQ(Canvas::outlined_text_image("+12", f, Qt::white, Qt::black, 2).cacheKey(), k);
  QPolygonF hex = Canvas::hex_polygon(QPointF(0, 0), 10);
  EXPECT_EQ(hex.size(), 6);
  // The first corner lies 30 degrees off the x axis: 10 x cos 30 is about 8.66.
  EXPECT_NEAR(hex[0].x(), 10 * std::sqrt(3.0) / 2, 1e-9);
}

TEST(KitStyleBox, PaintsFillBorderAndCachesBySize) {
  ScreensHarness::ensure_app();
  StyleBox box;
  box.bg = QColor(10, 20, 30);
  box.border = QColor(200, 0, 0);
  box.set_border_width_all(2);
  box.set_radius_all(8);
  // Set after set_border_width_all(), which would otherwise overwrite it.
  box.border_left = 4;
  box.set_margins(12, 6);
  EXPECT_EQ(box.content_margins(), QMargins(12, 6, 12, 6));
  QImage img(60, 40, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  {
    // The inner block ends the painter before the pixels are read.
    QPainter p(&img);
    box.paint(p, QRect(0, 0, 60, 40));
  }
  EXPECT_EQ(img.pixelColor(30, 20), QColor(10, 20, 30));
  // x = 2 lies beyond a 2 pixel border but within the left one of 4, so this fails if the override
  // is lost.
  EXPECT_EQ(img.pixelColor(2, 20), QColor(200, 0, 0)) << "4-px left border";
  EXPECT_EQ(img.pixelColor(30, 1), QColor(200, 0, 0));
  EXPECT_EQ(img.pixelColor(0, 0).alpha(), 0) << "rounded corner";
  StyleBox empty;
  EXPECT_TRUE(empty.is_empty());
}

}  // namespace
}  // namespace qdr

namespace qdr {
namespace {

// A one-line label steps down a few sizes, then takes its short form, and is cut only last;
// a cut line shows itself whole as the tooltip. A button fits the same way.
TEST(KitFitText, StepsDownThenShortFormThenCut) {
  ScreensHarness::ensure_app();
  ui::FitLabel l;
  QFont f = l.font();
  f.setPixelSize(16);
  l.setFont(f);
  l.set_one_line(true, 12);
  const QString text = "Challenge the gate guardian of the northern pass";
  l.setText(text);
  // Widths are measured with the font in use, so the rows below hold whatever font the machine
  // provides.
  const int at16 = QFontMetrics(f).horizontalAdvance(text);
  QFont f13 = f;
  f13.setPixelSize(13);
  const int at13 = QFontMetrics(f13).horizontalAdvance(text);
  // Each row is a width, the expected pixel size and whether the text is cut. The first width fits
  // at 16 and the second at 13; half the 13 pixel width fits at no allowed size, so the label
  // stops at its floor of 12 and cuts.
  const std::tuple<int, int, bool> rows[] = {{at16 + 4, 16, false}, {at13 + 4, 13, false}, {at13 / 2, 12, true}};
  for (const auto& [w, px, cut] : rows) {
    l.resize(w, 30);
    EXPECT_EQ(l.shown_px(), px) << w;
    EXPECT_EQ(l.cut(), cut) << w;
    EXPECT_EQ(l.shown_text() == text, !cut) << w;
  }
  // The label still has the narrow width of the last row. The short form now fits, but cut() stays
  // true because the full text is not what is shown.
  l.set_short_text("Gate guardian");
  EXPECT_EQ(l.shown_text(), "Gate guardian");
  EXPECT_TRUE(l.cut());
  QHelpEvent help(QEvent::ToolTip, QPoint(2, 2), QPoint(2, 2));
  // sendEvent delivers the event at once, so the tooltip can be read on the next line without
  // running the event loop.
  QApplication::sendEvent(&l, &help);
  EXPECT_EQ(QToolTip::text(), text);
  // The tooltip is shared by the whole application, so it is hidden again before the button
  // checks.
  QToolTip::hideText();

  QPushButton b;
  b.resize(at13 + 10, 30);
  b.setFont(f);
  // The result tells whether the text was cut. At this width 13 is the size that fits, so the text
  // stays whole and no tooltip is needed.
  EXPECT_FALSE(ui::fit_button_text(&b, text, {16, 14, 13}, 4));
  EXPECT_EQ(b.text(), text);
  EXPECT_EQ(b.font().pixelSize(), 13);
  EXPECT_TRUE(b.toolTip().isEmpty());
  b.resize(60, 30);
  // At 60 pixels none of the sizes fits, so the button ends its text with an ellipsis and the
  // tooltip carries the whole of it.
  EXPECT_TRUE(ui::fit_button_text(&b, text, {16, 14, 13}, 4));
  EXPECT_TRUE(b.text().endsWith(QString::fromUtf8("…")));
  EXPECT_EQ(b.toolTip(), text);
}

}  // namespace
}  // namespace qdr
