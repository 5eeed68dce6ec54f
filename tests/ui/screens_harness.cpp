/*
 * Builds the one QApplication the UI tests share and, for each harness, a fixed-size root widget
 * whose frames advance when the test steps them. A step runs the frame driver first and Qt's
 * queued events after it, so work a frame posts is handled before the step returns. Input is sent
 * to a QWindow, which the root has once show() has run, so show() comes before any click or key.
 * The ui_test helpers hit-test a widget at its centre before they press it, and the harness's
 * press() builds on them and adds a frame.
 */
#include "screens_harness.h"
#include "ui_oracles.h"
#include "ui_test_env.h"

#include <QApplication>
#include <QDir>
#include <QFont>
#include <QPixmapCache>
#include <QKeyEvent>
#include <QPointingDevice>
#include <QTest>
#include <QThreadPool>
#include <QWindow>

#include "data/data_loader.h"
#include "platform/locale_mgr.h"
#include "ui/kit/art_texture.h"
#include "ui/kit/asset_store.h"
#include "ui/kit/canvas.h"
#include "ui/kit/cyber_theme.h"
#include "ui/kit/frame_driver.h"
#include "ui/kit/input_router.h"
#include "ui/kit/sprite_cache.h"

#include <gtest/gtest.h>

namespace qdr {

namespace {

// Text drawn as outlines comes out a fraction of a pixel apart once Qt's shared font engine has
// drawn the same glyphs as ordinary text: every test starts from fresh engines and empty text
// caches, so its pictures do not depend on the tests that ran before it in the process.
class FreshFontsPerTest : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override {
    // A test that starts before ensure_app() has run finds no application, and the caches are then
    // left alone.
    if (!QCoreApplication::instance()) return;
    QFont::cleanup();
    QPixmapCache::clear();
    Canvas::clear_caches();
  }
};

// The application lives for the whole run, so Qt's pooled threads would still be alive when the
// leak checker stops the process at exit: they are joined first.
class JoinPooledThreadsAtEnd : public ::testing::EmptyTestEventListener {
  void OnTestProgramEnd(const ::testing::UnitTest&) override {
    if (QCoreApplication::instance()) QThreadPool::globalInstance()->waitForDone();
  }
};

// The initializer runs before main(), so both listeners are in place for the first test. Append()
// hands ownership to gtest, which is why nothing here deletes them.
const bool listeners_registered = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new FreshFontsPerTest);
  ::testing::UnitTest::GetInstance()->listeners().Append(new JoinPooledThreadsAtEnd);
  return true;
}();

}  // namespace

void ui_test::ensure_app() {
  if (QCoreApplication::instance()) return;
  // QApplication picks its platform plugin while it is constructed, so the variable is set before
  // that. A value already in the environment wins, which lets a developer watch the tests on a
  // real display.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // QApplication keeps a reference to argc and the argv pointer for its whole life, so these are
  // static rather than locals of this call.
  static int argc = 1;
  static char name[] = "quendrel_ui_tests";
  static char* argv[] = {name, nullptr};
  new QApplication(argc, argv);  // lives for the whole test run
  CyberTheme::install_app_style();
  // Screens show translated texts: English unless a test picks another language.
  if (!LocaleMgr::instance()) {
    auto* lm = new LocaleMgr(QCoreApplication::instance());
    lm->set_data_dir(DataLoader::DATA_DIR);
    lm->load_translations_json();
    lm->set_locale("en", false);
  }
}

// Members initialize in declaration order and _app_ready is declared first, so the comma
// expression makes the application before the driver and the root: a QWidget built without a
// QApplication aborts the process.
ScreensHarness::ScreensHarness(int width, int height)
    : _app_ready((ensure_app(), true)),
      _driver(std::make_unique<FrameDriver>(FrameDriver::Mode::Manual)), _root(std::make_unique<QWidget>()) {
  _root->setObjectName("HarnessRoot");
  _root->setAttribute(Qt::WA_DontShowOnScreen, false);
  _root->setFixedSize(width, height);
  _root->setAutoFillBackground(true);
  QPalette pal = _root->palette();
  pal.setColor(QPalette::Window, QColor("#090E1A"));
  _root->setPalette(pal);
  InputRouter::of(_root.get());
  // The sink is global, so it holds the sound list weakly: it does not keep the list alive, and a
  // sound played after the harness is gone is dropped.
  std::weak_ptr<std::vector<QString>> sink = _sounds;
  CyberTheme::set_sfx_sink([sink](const QString& kind) {
    if (auto s = sink.lock()) s->push_back(kind);
  });
}

const DataLoader& ui_test::game_data() {
  // The function-local static loads on the first call, and later callers share the same object by
  // const reference.
  static const DataLoader data = [] {
    DataLoader d;
    d.load_all();
    return d;
  }();
  return data;
}

namespace {
void clear_picture_caches() {
  SpriteCache::instance().clear();
  ArtTexture::clear_cache();
  Canvas::clear_caches();
}
}  // namespace

// The current roots are saved before the body replaces them, so scopes nest: with A set, an outer
// scope for B saves A and an inner one for C saves B, and leaving them restores B, then A. The
// caches are emptied at both ends, or pictures from the former folders could still be drawn.
ui_test::ScopedAssetRoots::ScopedAssetRoots(const QStringList& roots) : _saved(AssetStore::instance().roots()) {
  AssetStore::instance().set_roots(roots);
  clear_picture_caches();
}

ui_test::ScopedAssetRoots::~ScopedAssetRoots() {
  AssetStore::instance().set_roots(_saved);
  clear_picture_caches();
}

void ScreensHarness::ensure_app() { ui_test::ensure_app(); }

const DataLoader& ScreensHarness::game_data() { return ui_test::game_data(); }

// Widgets go first, and the events after that run the deletions they deferred while the driver
// still exists. The driver is destroyed only then.
ScreensHarness::~ScreensHarness() {
  CyberTheme::set_sfx_sink(nullptr);
  _root.reset();
  process_events();
  _driver.reset();
  delete _touch;
}

InputRouter* ScreensHarness::router() const { return InputRouter::of(_root.get()); }

QWindow* ScreensHarness::window() const { return _root->windowHandle(); }

void ScreensHarness::show() {
  _root->show();
  (void)QTest::qWaitForWindowExposed(_root.get(), 2000);
  // The pointer starts outside: one an earlier test left over a button would light it up.
  QTest::mouseMove(window(), QPoint(-50, -50));
  // The router follows the window handle that show() may have made.
  InputRouter::of(_root.get());
  step();
}

void ScreensHarness::resize(int width, int height) {
  _root->setFixedSize(width, height);
  process_events();
}

void ScreensHarness::step(double dt) {
  _driver->step(dt);
  process_events();
}

void ScreensHarness::frames(int n, double dt) {
  for (int i = 0; i < n; ++i) step(dt);
}

void ScreensHarness::process_events() {
  // Without a running event loop, processEvents() alone does not deliver deleteLater() requests,
  // so these are sent explicitly first.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QCoreApplication::processEvents();
}

QPoint ScreensHarness::center_of(const QWidget* w) const {
  // The widget must be a descendant of the root. QRect::center() rounds down: a 100x40 child at
  // (10,20) has its centre at (49,19), which maps to (59,39).
  return w->mapTo(_root.get(), w->rect().center());
}

void ScreensHarness::mouse_press(QPoint pos, Qt::MouseButton button) {
  QTest::mousePress(window(), button, Qt::NoModifier, pos);
}

void ScreensHarness::mouse_move(QPoint pos, Qt::MouseButtons buttons) {
  // QTest carries the buttons still held from mouse_press.
  (void)buttons;
  QTest::mouseMove(window(), pos);
}

void ScreensHarness::mouse_release(QPoint pos, Qt::MouseButton button) {
  QTest::mouseRelease(window(), button, Qt::NoModifier, pos);
}

void ScreensHarness::click(QPoint pos) {
  mouse_press(pos);
  mouse_release(pos);
}

QPoint ui_test::window_point(const QWidget* w) { return w->mapTo(w->window(), w->rect().center()); }

QWidget* ui_test::window_hit(const QWidget* w) {
  QWidget* top = w->window();
  // childAt() returns the deepest visible child, or null when the point falls on the top-level
  // widget's own background.
  return top->childAt(window_point(w));
}

bool ui_test::window_hits(const QWidget* w, std::string* why) {
  auto fail = [&](const QString& text) {
    if (why) *why = text.toStdString();
    return false;
  };
  const QString name = w ? QString("%1 \"%2\"").arg(w->metaObject()->className(), w->objectName()) : QString("null");
  if (!w || !w->isVisible()) return fail(name + " is not shown");
  if (!w->window()->windowHandle()) return fail(name + " has no window");
  QWidget* hit = window_hit(w);
  // Walking up from the hit widget lets a label inside a button count as the button, while a
  // sibling or overlay on top does not.
  for (QWidget* at = hit; at; at = at->parentWidget())
    if (at == w) return true;
  return fail(QString("%1 at (%2,%3) is covered by %4 \"%5\"")
                  .arg(name)
                  .arg(window_point(w).x())
                  .arg(window_point(w).y())
                  .arg(hit ? hit->metaObject()->className() : "nothing", hit ? hit->objectName() : QString()));
}

bool ui_test::press_through_window(QWidget* w, std::string* why) {
  if (!window_hits(w, why)) return false;
  QTest::mouseClick(w->window()->windowHandle(), Qt::LeftButton, Qt::NoModifier, window_point(w));
  return true;
}

bool ScreensHarness::press(QWidget* w, std::string* why) {
  const bool ok = ui_test::press_through_window(w, why);
  // The frame runs even when the press was refused, so time advances equally on both outcomes.
  step();
  return ok;
}

void ScreensHarness::key(int k, Qt::KeyboardModifiers mods) {
  QTest::keyPress(window(), static_cast<Qt::Key>(k), mods);
}

void ScreensHarness::key_release(int k, Qt::KeyboardModifiers mods) {
  QTest::keyRelease(window(), static_cast<Qt::Key>(k), mods);
}

void ScreensHarness::key_repeat(int k) {
  // The event is built by hand to set its auto-repeat flag, the last argument, and sendEvent()
  // delivers it before returning.
  QKeyEvent ev(QEvent::KeyPress, k, Qt::NoModifier, QString(), true);
  QGuiApplication::sendEvent(window(), &ev);
}

QPointingDevice* ScreensHarness::touch_device() {
  // Created on first use and owned by the harness, whose destructor deletes it.
  if (!_touch) _touch = QTest::createTouchDevice();
  return _touch;
}

QString ScreensHarness::shots_dir() { return ui_test::shots_dir(); }

QString ScreensHarness::save_png(const QString& name) const {
  const QString path = shots_dir() + '/' + name + ".png";
  return ui_test::save_checked_png(_root->grab().toImage(), path) ? path : QString();
}

}  // namespace qdr
