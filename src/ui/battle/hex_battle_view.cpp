#include "ui/battle/hex_battle_view.h"

#include <QShowEvent>

#include "ui/kit/frame_driver.h"

namespace qdr {

HexBattleView::HexBattleView(QWidget* parent) : QWidget(parent) {
  setObjectName("HexBattleView");
  setAttribute(Qt::WA_AcceptTouchEvents);
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMouseTracking(true);
  _reach_lookup.fill(-1);
  set_battlefield_art(DEFAULT_FLOOR, DEFAULT_COVER);
  attach_frame_driver(FrameDriver::instance());
}

HexBattleView::~HexBattleView() = default;

void HexBattleView::attach_frame_driver(FrameDriver* driver) {
  if (_frame_driver == driver) return;
  if (_frame_driver) disconnect(_frame_driver, nullptr, this, nullptr);
  _frame_driver = driver;
  if (driver) connect(driver, &FrameDriver::frame, this, [this](double dt) { _process(dt); });
}

void HexBattleView::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  // The root may have made its frame clock after the view.
  if (!_frame_driver) attach_frame_driver(FrameDriver::instance());
}

void HexBattleView::hideEvent(QHideEvent* e) {
  QWidget::hideEvent(e);
  // A hidden board holds no window-sized pictures: the next paint bakes them again.
  _static_key.clear();
  _base_key.clear();
  _static_layer = QImage();
  _base_layer = QImage();
  _floor_scaled = QImage();
  _bakes.drop_larger(int64_t(1) << 20);
}

}  // namespace qdr
