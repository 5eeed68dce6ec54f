/*
 * Paints a gold winged crest over its parent for a short time and then deletes itself. Each frame
 * signal adds to the age and asks for a repaint, and the painting derives opacity, wing spread and
 * sparks from that age alone. An event filter on the parent keeps the two the same size.
 */
#include "ui/world/campaign_victory.h"

#include <algorithm>
#include <cmath>

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

#include "platform/thermal_guard.h"
#include "ui/kit/frame_driver.h"

namespace qdr {

namespace {

const QColor GOLD("#ffd47c");

// Eased step from 0 at e0 to 1 at e1, flat at both ends. Over 0..0.22, an x of 0.11 gives 0.5. The
// two edges must differ.
double smoothstep(double e0, double e1, double x) {
  const double t = std::clamp((x - e0) / (e1 - e0), 0.0, 1.0);
  return t * t * (3.0 - 2.0 * t);
}

QColor gold_at(double alpha) {
  QColor c = GOLD;
  c.setAlphaF(std::clamp(alpha, 0.0, 1.0));
  return c;
}

bool low_power() {
  const ThermalGuard* tg = ThermalGuard::instance();
  return tg && tg->low_power_mode();
}

}  // namespace

CampaignVictoryCrest::CampaignVictoryCrest(QWidget* parent) : QWidget(parent) {
  setObjectName(NODE_NAME);
  setAttribute(Qt::WA_TransparentForMouseEvents, true);
  setAttribute(Qt::WA_NoSystemBackground, true);
  if (parent) {
    setGeometry(parent->rect());
    parent->installEventFilter(this);
  }
  // Without a driver the age stays 0 and nothing is painted.
  if (FrameDriver* fd = FrameDriver::instance()) connect(fd, &FrameDriver::frame, this, &CampaignVictoryCrest::advance);
}

// Fades in until 0.22, holds at 1 until 1.0 and fades out by DURATION; at 1.45 the value is 0.5.
double CampaignVictoryCrest::opacity_at(double age) {
  return smoothstep(0.0, 0.22, age) * (1.0 - smoothstep(1.0, DURATION, age));
}

// Opens fast and slows down: 0.875 at age 0.38, fully open at 0.76, before the fade starts.
double CampaignVictoryCrest::opening_at(double age) {
  const double t = 1.0 - std::clamp(age / 0.76, 0.0, 1.0);
  return 1.0 - t * t * t;
}

void CampaignVictoryCrest::advance(double dt) {
  // More frames can arrive before the deferred deletion runs.
  if (_done) return;
  _age += dt;
  if (_age >= DURATION || low_power()) {
    _done = true;
    hide();
    deleteLater();
    return;
  }
  update();
}

bool CampaignVictoryCrest::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parentWidget() && event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
  return QWidget::eventFilter(watched, event);
}

void CampaignVictoryCrest::paintEvent(QPaintEvent*) {
  const double opacity = opacity_at(_age);
  if (opacity <= 0.0) return;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing, true);
  const QPointF centre(width() * 0.5, height() * 0.5);
  // The smaller limit wins: 1000x600 gives min(480, 690) = 480.
  const double reach = std::min(width() * 0.48, height() * 1.15);
  const double opening = opening_at(_age);
  for (int s : {-1, 1}) {
    for (int j = 0; j < 5; ++j) {
      // Each feather trails the one before, so the fifth ends at 0.86. Below 0.24 it is not drawn.
      const double progress = std::clamp(opening - 0.035 * j, 0.0, 1.0);
      if (progress < 0.24) continue;
      const QPointF tip = centre + QPointF(s * reach * (0.54 + (0.46 - 0.047 * j) * progress),
                                           reach * (0.089 * j - 0.25) * progress);
      const QPointF heel = centre + QPointF(s * reach * 0.42, reach * (0.066 * j - 0.12));
      const QPointF edge = tip + QPointF(-s, 1) * (reach * 0.048);
      QPainterPath quad(heel);
      quad.lineTo(tip);
      quad.lineTo(edge);
      quad.lineTo(heel + QPointF(0, reach * 0.036));
      quad.closeSubpath();
      p.fillPath(quad, gold_at(opacity * 0.14));
      p.setPen(QPen(gold_at(opacity * 0.88), 1.6, Qt::SolidLine, Qt::RoundCap));
      p.drawLine(heel, tip);
      p.setPen(QPen(gold_at(opacity * 0.55), 1.2, Qt::SolidLine, Qt::RoundCap));
      p.drawLine(tip, edge);
    }
    for (int j = 0; j < 22; ++j) {
      // Sparks start 0.019 apart; the last runs from 0.399 to 1.819, within the crest's life.
      const double f = std::clamp((_age - 0.019 * j) / 1.42, 0.0, 1.0);
      // The sines scatter the sparks unevenly but give the same layout in each frame, so nothing
      // flickers.
      const double a = 0.72 * std::sin(8.73 * j);
      const QPointF ray(s * std::cos(a), std::sin(a));
      const QPointF pos = centre + ray * (reach * (0.51 + f * (0.32 + 0.23 * std::sin(4.1 * j))));
      // Invisible at the start and end of its run, brightest halfway.
      const QColor c = gold_at(opacity * std::sin(M_PI * f));
      if (c.alphaF() <= 0.0) continue;
      p.setPen(QPen(c, 1.5, Qt::SolidLine, Qt::RoundCap));
      p.drawLine(pos - ray * (reach * 0.022), pos);
      p.setPen(Qt::NoPen);
      p.setBrush(c);
      p.drawEllipse(pos, 1.4, 1.4);
    }
  }
}

}  // namespace qdr
