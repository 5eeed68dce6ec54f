#include "ui/battle/hex_battle_view.h"

namespace qdr {

HexBattleView::HexBattleView(QWidget* parent) : QWidget(parent) {
  setObjectName("HexBattleView");
  setAttribute(Qt::WA_AcceptTouchEvents);
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMouseTracking(true);
  _reach_lookup.fill(-1);
  _setup_stage();
  set_battlefield_art(DEFAULT_FLOOR, DEFAULT_COVER);
}

HexBattleView::~HexBattleView() = default;

void HexBattleView::attach_frame_driver(FrameDriver* driver) { _frame_driver = reinterpret_cast<QObject*>(driver); }

}  // namespace qdr
