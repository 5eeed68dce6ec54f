/*
 * Draws two clickable battle widgets, a commander card with a portrait and two text lines and a
 * queue entry with a picture and a count badge, and supplies the helpers that find a unit's name
 * and art. Setters compare new values with the stored ones, return early when nothing changed, and
 * otherwise store them and request a repaint or new layout. Painting works from that stored state
 * on top of the normal button drawing. The card's pulse has no timer here: it moves only when
 * advance_pulse is called with the elapsed time.
 */
#include "ui/battle/battle_column_widgets.h"

#include <QEnterEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

#include "data/data_loader.h"
#include "sim/battle/hex_combat_sim.h"
#include "ui/kit/art_texture.h"
#include "ui/kit/asset_store.h"
#include "ui/kit/cyber_theme.h"
#include "ui/kit/picture_box.h"
#include "ui/kit/ui_text.h"

namespace qdr {

// The loaded record's name_zh comes first, then the stack's own name_zh when the id is unknown or
// the record's name is empty. The result is only the fallback handed to tr_entity with the unit
// id.
QString unit_display_name(const DataLoader& loader, const BattleStack& s) {
  const ojson* rec = loader.units.find(s.unit_id);
  QString fallback = rec ? QString::fromStdString(read_str(*rec, "name_zh")) : QString();
  if (fallback.isEmpty()) fallback = QString::fromStdString(s.name_zh);
  return ui::tr_entity(QString::fromStdString(s.unit_id), fallback);
}

// An empty path yields a null image, which QueueEntry paints as no picture.
QImage unit_picture(const std::string& unit_id) {
  const QString path = AssetStore::id_path(QStringLiteral("assets/units/%1.png"), QString::fromStdString(unit_id));
  return path.isEmpty() ? QImage() : ArtTexture::load_image(path);
}

// The type test has to precede get, which throws when the JSON value is not a string.
bool force_side(const BattleHeroState& h) {
  return h.force_name_key && h.force_name_key->is_string() && !h.force_name_key->get<std::string>().empty();
}

QPushButton* bar_button(QWidget* parent, const char* name) {
  auto* b = new QPushButton(parent);
  b->setObjectName(name);
  b->setFocusPolicy(Qt::NoFocus);
  CyberTheme::style_button(b);
  return b;
}

// Test and set in one: a false return has already stored the key, so the caller must apply the
// look at once or later calls will report it as done. A widget never marked reads as an empty key.
bool same_look(QWidget* w, const QString& key) {
  if (w->property("qdr_look").toString() == key) return true;
  w->setProperty("qdr_look", key);
  return false;
}

// ---------------------------------------------------------------- CommanderCard

CommanderCard::CommanderCard(bool mirrored, QWidget* parent) : QPushButton(parent), _mirrored(mirrored) {
  setFocusPolicy(Qt::NoFocus);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(6, 3, 6, 3);
  row->setSpacing(6);
  portrait = new PictureBox(this);
  portrait->setFixedSize(34, 34);
  auto* col = new QVBoxLayout;
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(0);
  name_lbl = new QLabel(this);
  meta_lbl = new QLabel(this);
  for (QLabel* l : {name_lbl, meta_lbl}) {
    l->setTextFormat(Qt::PlainText);
    // Clicks and hover over the text go to the card beneath, so the whole card acts as one button.
    l->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    l->setMinimumWidth(10);
    // Ignored keeps the label's own text width out of the layout; otherwise cutting the text would
    // change the width it is cut to.
    l->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    l->setAlignment((mirrored ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    col->addWidget(l);
  }
  name_lbl->setFont(CyberTheme::ui_font(14, true));
  meta_lbl->setFont(CyberTheme::ui_font(12));
  if (mirrored) {
    row->addLayout(col, 1);
    row->addWidget(portrait);
  } else {
    row->addWidget(portrait);
    row->addLayout(col, 1);
  }
}

void CommanderCard::set_lines(const QString& name, const QString& meta) {
  if (name == _name && meta == _meta) return;
  _name = name;
  _meta = meta;
  updateGeometry();
  _elide_lines();
}

void CommanderCard::set_width_cap(int cap) {
  if (cap == _cap) return;
  _cap = cap;
  updateGeometry();
}

// Measures the full strings, not the cut ones in the labels, so an elided card can still ask for
// more room. A widest line of 100 gives 6 + 34 + 6 + 100 + 10 = 156, or 140 under a cap of 140.
// The height is the 34 portrait plus margins of 3 above and below.
QSize CommanderCard::sizeHint() const {
  const int text = std::max(QFontMetrics(name_lbl->font()).horizontalAdvance(_name),
                            QFontMetrics(meta_lbl->font()).horizontalAdvance(_meta));
  const int w = 6 + 34 + 6 + text + 10;
  return QSize(std::min(w, _cap), 40);
}

void CommanderCard::_elide_lines() {
  const auto cut = [](QLabel* l, const QString& s) {
    const int w = std::max(10, l->width());
    const QString e = QFontMetrics(l->font()).elidedText(s, Qt::ElideRight, w);
    if (l->text() != e) l->setText(e);
  };
  cut(name_lbl, _name);
  cut(meta_lbl, _meta);
}

void CommanderCard::resizeEvent(QResizeEvent* e) {
  QPushButton::resizeEvent(e);
  // The labels get their widths from the layout after this; cut once they have them.
  QMetaObject::invokeMethod(this, [this] { _elide_lines(); }, Qt::QueuedConnection);
}

void CommanderCard::set_brightness(double b) {
  if (std::abs(b - _brightness) < 1e-4) return;
  _brightness = b;
  update();
}

void CommanderCard::start_pulse() {
  // Starting a running pulse again leaves its phase alone, so repeated calls do not make it jump.
  if (_pulsing) return;
  _pulsing = true;
  _pulse_t = 0.0;
}

void CommanderCard::stop_pulse() {
  _pulsing = false;
  _pulse_t = 0.0;
  set_brightness(1.0);
}

void CommanderCard::advance_pulse(double dt) {
  if (!_pulsing) return;
  _pulse_t = std::fmod(_pulse_t + dt, 2.0 * PULSE_HALF_SEC);
  // Sine ease up to the peak over one half and back over the other.
  const double phase = _pulse_t / PULSE_HALF_SEC;  // 0..2
  // Folds the second half back onto the first: phases 0.5 and 1.5 both give k = 0.5, eased 0.5, a
  // brightness midway between 1 and the peak.
  const double k = phase <= 1.0 ? phase : 2.0 - phase;
  const double eased = 0.5 - 0.5 * std::cos(k * M_PI);
  set_brightness(1.0 + (PULSE_PEAK - 1.0) * eased);
}

void CommanderCard::paintEvent(QPaintEvent* e) {
  QPushButton::paintEvent(e);
  if (_brightness > 1.0001) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(Qt::NoPen);
    // A brightness of 1.1 becomes white at alpha 20. Values at or below 1 draw nothing extra.
    p.setBrush(QColor(255, 255, 255, static_cast<int>(std::lround((_brightness - 1.0) * 200.0))));
    // Plus adds light to the button already painted; the portrait and labels are child widgets
    // painted later, so they stay unlit.
    p.setCompositionMode(QPainter::CompositionMode_Plus);
    p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 9, 9);
  }
}

// ---------------------------------------------------------------- QueueEntry

QueueEntry::QueueEntry(QWidget* parent) : QPushButton(parent) {
  setFocusPolicy(Qt::NoFocus);
  setCursor(Qt::PointingHandCursor);
}

void QueueEntry::set_picture(const QImage& img) {
  // The key identifies image data, not equal pixels, so a separately loaded copy counts as new. A
  // null image always passes and clears the picture.
  if (img.cacheKey() == _img.cacheKey() && !img.isNull()) return;
  _img = img;
  _scaled = QImage();
  update();
}

void QueueEntry::set_count(int64_t count, const QColor& side, int badge_w, int badge_h, int font_px) {
  // The count is kept as text, and it being empty means no count was set yet, so no badge is
  // drawn; a count of 0 does show.
  const QString c = QString::number(count);
  if (c == _count && side == _side && badge_w == _badge_w && badge_h == _badge_h && font_px == _badge_font) return;
  _count = c;
  _side = side;
  _badge_w = badge_w;
  _badge_h = badge_h;
  _badge_font = font_px;
  update();
}

void QueueEntry::set_insets(int side, int top, int bottom) {
  if (side == _inset_x && top == _inset_top && bottom == _inset_bottom) return;
  _inset_x = side;
  _inset_top = top;
  _inset_bottom = bottom;
  // The insets define the picture's box, so the scaled copy has to be made again.
  _scaled = QImage();
  update();
}

void QueueEntry::paintEvent(QPaintEvent* e) {
  QPushButton::paintEvent(e);
  QPainter p(this);
  const QRect pic = rect().adjusted(_inset_x, _inset_top, -_inset_x, -_inset_bottom);
  if (!_img.isNull() && pic.width() > 2 && pic.height() > 2) {
    if (_scaled.isNull() || (_scaled.width() != pic.width() && _scaled.height() != pic.height()))
      _scaled = _img.scaled(pic.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    p.drawImage(pic.x() + (pic.width() - _scaled.width()) / 2, pic.y() + (pic.height() - _scaled.height()) / 2,
                _scaled);
  }
  if (_count.isEmpty()) return;
  // Sits in the bottom right corner with one pixel spare: width 60 and badge width 20 put it at x
  // 39 to 58.
  const QRect badge(width() - 1 - _badge_w, height() - 1 - _badge_h, _badge_w, _badge_h);
  p.fillRect(badge, CyberTheme::darkened(_side, 0.45));
  p.setPen(_side);
  // A one-pixel outline reaches one pixel past the rectangle's size, so it is shrunk to stay on
  // the fill.
  p.drawRect(badge.adjusted(0, 0, -1, -1));
  QFont f = CyberTheme::ui_font(_badge_font, true);
  p.setFont(f);
  p.setPen(Qt::white);
  const QString shown = QFontMetrics(f).elidedText(_count, Qt::ElideNone, badge.width());
  p.drawText(badge, Qt::AlignCenter, shown);
}

void QueueEntry::enterEvent(QEnterEvent* e) {
  QPushButton::enterEvent(e);
  // Sends whatever stack_idx holds when the pointer enters.
  emit hovered(stack_idx);
}

void QueueEntry::leaveEvent(QEvent* e) {
  QPushButton::leaveEvent(e);
  emit unhovered();
}

}  // namespace qdr
