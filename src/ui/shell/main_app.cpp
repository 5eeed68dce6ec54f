#include "ui/shell/main_app.h"

#include <QLabel>
#include <QVBoxLayout>

#include "ui/kit/cyber_theme.h"
#include "ui/kit/frame_driver.h"
#include "ui/kit/input_router.h"

namespace qdr {

MainApp::MainApp(QWidget* parent) : QWidget(parent) {
  setObjectName("MainApp");
  setWindowTitle("Quendrel");
  resize(1280, 720);
  _frames = new FrameDriver(FrameDriver::Mode::Live, this);
  CyberTheme::install_theme(this, CyberTheme::build_theme());
  setAutoFillBackground(true);
  _data.load_all();
  auto* layout = new QVBoxLayout(this);
  auto* title = new QLabel("Quendrel", this);
  title->setTextFormat(Qt::PlainText);
  title->setAlignment(Qt::AlignCenter);
  title->setFont(CyberTheme::ui_font(48, true));
  layout->addWidget(title);
  _schedule_screenshot_mode();
}

MainApp::~MainApp() = default;

}  // namespace qdr
