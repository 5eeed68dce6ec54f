#include "ui/menus/tutorial_overlay.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "platform/platform_info.h"
#include "platform/saves/save_service.h"
#include "ui/kit/frame_driver.h"
#include "ui/kit/ui_text.h"

namespace qdr {

using ui::tr_key;

TutorialOverlay::TutorialOverlay(QWidget* parent) : QWidget(parent) {
  setObjectName("TutorialOverlay");
  setAttribute(Qt::WA_TransparentForMouseEvents, false);
  _card = new QWidget(this);
  _card->setObjectName("TutorialCard");
  _card->setAttribute(Qt::WA_StyledBackground, true);
  _card->setStyleSheet("#TutorialCard { background: #0E1A2E; border: 1px solid #FACC15; border-radius: 10px; }"
                       "QLabel { color: #E2E8F0; }");
  auto* col = new QVBoxLayout(_card);
  _text = new QLabel(_card);
  _text->setTextFormat(Qt::PlainText);
  _text->setWordWrap(true);
  col->addWidget(_text);
  _next_btn = new QPushButton(_card);
  connect(_next_btn, &QPushButton::clicked, this, &TutorialOverlay::_next);
  col->addWidget(_next_btn, 0, Qt::AlignRight);
  _card->setFixedWidth(360);
  hide();
}

void TutorialOverlay::maybe_show(const QString& mode, Targets targets, Blocker blocker) {
  if (!PlatformInfo::current().has_display()) return;
  ojson meta = SaveService::load_meta();
  const char* flag = mode == "BATTLE" ? "tutorialBattleDone" : "tutorialWorldDone";
  if (read_bool(meta, flag, false)) return;
  _mode = mode;
  _targets = std::move(targets);
  _blocker = std::move(blocker);
  _step = 0;
  _active = true;
  if (FrameDriver* fd = FrameDriver::instance(); fd && !_frame_hooked) {
    _frame_hooked = true;
    connect(fd, &FrameDriver::frame, this, [this](double) { tick(); });
  }
  _show_step();
}

void TutorialOverlay::dismiss() {
  _active = false;
  _highlights.clear();
  hide();
}

void TutorialOverlay::_show_step() {
  _highlights = _targets ? _targets(_step) : QList<QRect>{};
  _text->setText(QString("%1 / 3").arg(_step + 1));
  _next_btn->setText(tr_key(_step >= 2 ? "UI_CLOSE" : "UI_NEXT"));
  if (parentWidget()) setGeometry(parentWidget()->rect());
  _card->adjustSize();
  _card->move(width() - _card->width() - 24, height() - _card->height() - 96);
  tick();
}

void TutorialOverlay::_next() {
  if (_step >= 2) {
    ojson meta = SaveService::load_meta();
    meta[_mode == "BATTLE" ? "tutorialBattleDone" : "tutorialWorldDone"] = true;
    SaveService::save_meta(meta);
    dismiss();
    return;
  }
  ++_step;
  _show_step();
}

void TutorialOverlay::tick() {
  if (!_active) return;
  const bool blocked = _blocker && _blocker();
  setVisible(!blocked);
  if (blocked) return;
  // Input passes everywhere but the card; the highlight rings are drawn in thin bands.
  QRegion region(_card->geometry());
  for (const QRect& g : _highlights) {
    QRect r(mapFromGlobal(g.topLeft()), g.size());
    region += QRegion(r.adjusted(-6, -6, 6, 6)).subtracted(QRegion(r.adjusted(-2, -2, 2, 2)));
  }
  setMask(region);
  raise();
}

void TutorialOverlay::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setPen(QPen(QColor("#FACC15"), 2));
  p.setBrush(Qt::NoBrush);
  for (const QRect& g : _highlights) {
    QRect r(mapFromGlobal(g.topLeft()), g.size());
    p.drawRoundedRect(r.adjusted(-4, -4, 4, 4), 6, 6);
  }
}

}  // namespace qdr
