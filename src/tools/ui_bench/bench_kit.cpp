// kit-frame: one 1280 x 720 frame of a confirm dialog over forty themed buttons, rendered into
// an image as the raster engine would paint the window.

#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <QWidget>

#include <ctime>
#include <memory>

#include "ui/kit/confirm_overlay.h"
#include "ui/kit/cyber_theme.h"
#include "ui/kit/frame_driver.h"
#include "ui_bench.h"

namespace qdr {
namespace {

int bench_kit_frame(const std::vector<std::string>& args) {
  const int frames = uibench::int_arg(args, "--frames", 300);
  const int w = uibench::int_arg(args, "--width", 1280);
  const int h = uibench::int_arg(args, "--height", 720);
  FrameDriver fd(FrameDriver::Mode::Manual);
  CyberTheme::install_app_style();
  auto root = std::make_unique<QWidget>();
  root->setAttribute(Qt::WA_DontShowOnScreen, true);
  root->resize(w, h);
  CyberTheme::install_theme(root.get(), CyberTheme::build_theme());
  root->setAutoFillBackground(true);
  for (int i = 0; i < 40; ++i) {
    auto* b = new QPushButton(QString("Action %1").arg(i + 1), root.get());
    b->setGeometry(24 + (i % 8) * 154, 24 + (i / 8) * 64, 140, 44);
    switch (i % 5) {
      case 0: CyberTheme::style_primary_cta(b); break;
      case 1: CyberTheme::style_selection(b); break;
      case 2: CyberTheme::style_danger_button(b); break;
      case 3: CyberTheme::apply_menu_button(b, false); break;
      default: CyberTheme::style_button(b); break;
    }
    if (i % 7 == 3) b->setEnabled(false);
  }
  root->show();
  ConfirmOptions o;
  o.title = "Build the Data Forge?";
  o.subtitle = "Frontier Scale";
  o.body = "Produces compute every day and unlocks tier 3 units. Costs are paid at once.";
  o.cost_bbcode = "[color=#FCD34D]1200 gold[/color] · [color=#7DD3FC]8 compute[/color]";
  o.extra_text = "Later";
  o.on_extra = [] {};
  o.show_close = true;
  CyberTheme::show_confirm(root.get(), o);
  for (int i = 0; i < 12; ++i) fd.step(1.0 / 60.0);  // fade in and settle the layout
  QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
  // Warm the caches as a screen does when it is bound.
  for (int i = 0; i < 3; ++i) root->render(&img);
  // Wall time is the figure; the process's CPU time beside it tells a busy machine's
  // preemption from the frame's own cost.
  auto cpu_ms = [] {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
  };
  std::vector<double> ms, cpu;
  ms.reserve(static_cast<size_t>(frames));
  cpu.reserve(static_cast<size_t>(frames));
  QElapsedTimer t;
  for (int i = 0; i < frames; ++i) {
    const double c0 = cpu_ms();
    t.start();
    root->render(&img);
    fd.step(1.0 / 60.0);
    ms.push_back(static_cast<double>(t.nsecsElapsed()) / 1e6);
    cpu.push_back(cpu_ms() - c0);
  }
  uibench::print_scenario("kit-frame", ms);
  uibench::print_scenario("kit-frame-cpu", cpu);
  return 0;
}

}  // namespace
}  // namespace qdr

QDR_UI_BENCH("kit-frame", "[--frames N] [--width W] [--height H]", qdr::bench_kit_frame);
