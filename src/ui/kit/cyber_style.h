#pragma once
// CyberStyle: the application style that paints the looks CyberTheme installs (buttons, text
// fields, popup menus, panels) and falls back to Fusion for everything else. Installed once by
// CyberTheme::install_app_style(); screens never use it directly.

#include <QProxyStyle>

namespace qdr {

class CyberStyle : public QProxyStyle {
  Q_OBJECT

 public:
  CyberStyle();

  void drawControl(ControlElement element, const QStyleOption* opt, QPainter* p, const QWidget* w) const override;
  void drawPrimitive(PrimitiveElement pe, const QStyleOption* opt, QPainter* p, const QWidget* w) const override;
  QSize sizeFromContents(ContentsType type, const QStyleOption* opt, const QSize& size, const QWidget* w) const override;
  int pixelMetric(PixelMetric metric, const QStyleOption* opt, const QWidget* w) const override;
  int styleHint(StyleHint hint, const QStyleOption* opt, const QWidget* w, QStyleHintReturn* ret) const override;
  QRect subElementRect(SubElement element, const QStyleOption* opt, const QWidget* w) const override;
  void polish(QWidget* w) override;
  using QProxyStyle::polish;
};

}  // namespace qdr
