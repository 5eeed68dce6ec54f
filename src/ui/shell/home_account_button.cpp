#include "ui/shell/home_account_button.h"

#include <cmath>

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QStyleOptionButton>

#include "platform/backend/quendrel_api_service.h"
#include "platform/service_nodes.h"
#include "ui/kit/asset_store.h"
#include "ui/kit/cyber_theme.h"
#include "ui/kit/ui_text.h"

namespace qdr {

namespace {

int g_portrait_builds = 0;

// Returns a null image when the file is missing or can't be loaded, and painting then draws the
// hexagon's outline alone. The icon is forced to a 128-pixel square whatever its proportions.
QImage build_portrait() {
  ++g_portrait_builds;
  QString file = AssetStore::instance().resolve("assets/ui/app_icon.png");
  QImage icon;
  if (file.isEmpty() || !icon.load(file)) return {};
  QImage rgba = icon.convertToFormat(QImage::Format_RGBA8888);
  if (rgba.isNull()) return icon;
  return rgba.scaled(128, 128, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

}  // namespace

const QImage& HomeAccountButton::portrait() {
  // Built on the first call and kept for the life of the program. A failed load is kept too and
  // isn't tried again.
  static const QImage img = build_portrait();
  return img;
}

int HomeAccountButton::portrait_builds() { return g_portrait_builds; }

HomeAccountButton::HomeAccountButton(int height, int font_size, QWidget* parent)
    : QPushButton(parent), _min_height(height), _font_size(font_size) {
  setObjectName("BtnHomeAccount");
  setFocusPolicy(Qt::NoFocus);
  setMinimumHeight(height);
  QFont f = font();
  f.setPixelSize(font_size);
  setFont(f);
  // Loads the image now, so that the first paint doesn't have to wait for the file.
  portrait();
  refresh();
}

// Without the service, or with an account that can't be managed, the guest label is shown. A
// linked account whose name is blank or contains an @ gets the general player label, so an address
// never appears on the button.
void HomeAccountButton::refresh() {
  auto* api = service_nodes::get<QuendrelApi>(QuendrelApi::NODE_NAME);
  _linked = api && api->can_manage_account();
  QString name = api ? QString::fromStdString(api->display_name).trimmed() : QString();
  QString text;
  if (!_linked) text = ui::tr_key("UI_HOME_GUEST");
  else if (name.isEmpty() || name.contains('@')) text = ui::tr_key("UI_MAP_LB_COL_PLAYER");
  else text = name;
  setText(text);
  setToolTip(ui::tr_key("UI_SET_TAB_ACCOUNT"));
  _accent = QColor(_linked ? "#8EDBFF" : "#9CAFC5");
  _apply_looks();
  const int margin = content_left();
  QFontMetrics fm(font());
  const int text_w = static_cast<int>(std::ceil(fm.horizontalAdvance(text)));
  // The text counts for at most four button heights. At height 40 a 230-pixel name adds only 160,
  // and painting shortens it if the button gets no wider.
  setMinimumWidth(margin + std::min(text_w, 4 * _min_height) + 16);
  update();
}

void HomeAccountButton::_apply_looks() {
  CyberTheme::style_button(this, QColor(0x08, 0x14, 0x28, 204), CyberTheme::with_alpha(_accent, 0.46),
                           QColor("#173450"), 10, 14, 4);
  // Works on a copy of the skin that the call above has just installed; without that call there
  // might be no skin to dereference.
  ButtonSkin skin = *CyberTheme::button_skin(this);
  // Room for the portrait on the left in every state.
  for (StyleBox* box : {&skin.normal, &skin.hover, &skin.pressed, &skin.disabled}) box->margin_left = content_left();
  const QColor text = _linked ? QColor("#ECF7FF") : _accent;
  skin.font_color = skin.font_hover_color = skin.font_pressed_color = skin.font_hover_pressed_color =
      skin.font_focus_color = text;
  CyberTheme::set_button_skin(this, std::move(skin));
}

QColor HomeAccountButton::text_color() const {
  const ButtonSkin* skin = CyberTheme::button_skin(this);
  if (!skin) return _accent;
  return isEnabled() ? skin->font_color : skin->font_disabled_color;
}

void HomeAccountButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // The kit paints the box of the current state (and the focus ring); the text goes left of
  // it here, after the portrait, cut with an ellipsis when it does not fit.
  QStyleOptionButton opt;
  initStyleOption(&opt);
  // With the text cleared, the style draws only the box, and the label isn't painted twice.
  opt.text.clear();
  style()->drawControl(QStyle::CE_PushButton, &opt, &p, this);
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setRenderHint(QPainter::SmoothPixmapTransform, true);

  const ButtonSkin* skin = CyberTheme::button_skin(this);
  const QMargins pad = skin ? skin->normal.content_margins() : QMargins(content_left(), 4, 14, 4);
  QRect text_rect = rect().marginsRemoved(pad);
  p.setPen(text_color());
  p.setFont(font());
  QString shown = QFontMetrics(font()).elidedText(text(), Qt::ElideRight, text_rect.width());
  p.drawText(text_rect, Qt::AlignLeft | Qt::AlignVCenter, shown);

  // A hexagon with a corner straight up, filled with the icon's face region.
  const QPointF centre(_min_height / 2.0 + 2.0, height() / 2.0);
  const double radius = 0.44 * _min_height;
  QPolygonF hex;
  QPolygonF uv;
  for (int i = 0; i < 6; ++i) {
    // Steps of 60 degrees, starting at (0, -1), which is straight up. At height 40 the radius is
    // 17.6 around x = 22.
    const double a = i * M_PI / 3.0;
    const QPointF dir(std::sin(a), -std::cos(a));
    hex << centre + dir * radius;
    uv << QPointF(0.315, 0.38) + dir * 0.355;
  }
  const QImage& img = portrait();
  if (!img.isNull()) {
    // Map the hexagon's bounding square onto the icon region it shows.
    QPainterPath clip;
    clip.addPolygon(hex);
    clip.closeSubpath();
    // Keeps the clip and the multiply mode away from the outline drawn afterwards.
    p.save();
    p.setClipPath(clip);
    const double span = 2 * 0.355;
    QRectF src((0.315 - 0.355) * img.width(), (0.38 - 0.355) * img.height(), span * img.width(), span * img.height());
    QRectF dst(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
    p.drawImage(dst, img, src);
    if (!_linked) {
      QColor grey("#a0b1c5");
      // Multiplying tints the portrait for guests: white becomes the grey itself and black stays
      // black. The clip holds the fill inside the hexagon.
      p.setCompositionMode(QPainter::CompositionMode_Multiply);
      p.fillRect(dst, grey);
    }
    p.restore();
  }
  // Drawn last and unclipped, so the full stroke covers the edge of the picture.
  QPen pen(_accent, 1.6);
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
  p.drawPolygon(hex);
}

}  // namespace qdr
