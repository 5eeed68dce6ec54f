#pragma once
// The root screen a screen's benchmark measures: the bench's private user folder and English texts,
// a frame clock stepped by hand and a started MainApp at a fixed window size.

#include <memory>

#include "ui/kit/frame_driver.h"
#include "ui/shell/main_app.h"
#include "ui_bench.h"

namespace qdr::uibench {

class BenchRootApp {
 public:
  BenchRootApp(int width, int height) {
    app = std::make_unique<MainApp>();
    app->resize(width, height);
    app->start();
  }

  BenchEnv env;
  FrameDriver driver{FrameDriver::Mode::Manual};
  std::unique_ptr<MainApp> app;
};

}  // namespace qdr::uibench
