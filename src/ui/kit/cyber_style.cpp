/*
 * Draws and measures the controls that carry a CyberTheme look and hands the rest to Fusion. Each
 * override looks up the widget's skin first and falls through to QProxyStyle when there is none.
 * Painting and measuring must agree: the margins, mark size and gaps used in drawControl are the
 * ones sizeFromContents and pixelMetric reserve. Nothing is stored here; the skins live with the
 * widgets and are read on each call.
 */
#include "ui/kit/cyber_style.h"

#include <QAbstractButton>
#include <QFrame>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTextEdit>

#include <algorithm>

#include "ui/kit/cyber_theme.h"

namespace qdr {

namespace {

// A skin set on the button itself wins. Without one, a QPushButton takes the button look of the
// nearest themed ancestor, while other button kinds get null and stay with Fusion.
const ButtonSkin* skin_for_button(const QWidget* w) {
  if (!w) return nullptr;
  if (const ButtonSkin* s = CyberTheme::button_skin(w)) return s;
  if (qobject_cast<const QPushButton*>(w))
    if (const Theme* t = CyberTheme::theme_of(w)) return &t->button;
  return nullptr;
}

// The order decides which look wins: disabled, then pressed, then hover. A checked toggle has
// State_On, so it keeps the pressed box even with the mouse over it.
const StyleBox& pick_box(const ButtonSkin& s, const QStyle::State st) {
  if (!(st & QStyle::State_Enabled)) return s.disabled;
  if (st & (QStyle::State_Sunken | QStyle::State_On)) return s.pressed;
  if (st & QStyle::State_MouseOver) return s.hover;
  return s.normal;
}

// Same precedence as pick_box, so text and box change together. The focus colour applies only when
// the button is neither pressed nor hovered.
QColor pick_text(const ButtonSkin& s, const QStyle::State st) {
  if (!(st & QStyle::State_Enabled)) return s.font_disabled_color;
  const bool down = st & (QStyle::State_Sunken | QStyle::State_On);
  const bool hover = st & QStyle::State_MouseOver;
  if (down && hover) return s.font_hover_pressed_color;
  if (down) return s.font_pressed_color;
  if (hover) return s.font_hover_color;
  if (st & QStyle::State_HasFocus) return s.font_focus_color;
  return s.font_color;
}

// Compares the exact class, because QLabel and the scroll areas are QFrames too and must not
// receive the panel look.
bool is_plain_frame(const QWidget* w) {
  return w && w->metaObject() == &QFrame::staticMetaObject;
}

}  // namespace

CyberStyle::CyberStyle() : QProxyStyle(QStyleFactory::create("Fusion")) { setObjectName("CyberStyle"); }

void CyberStyle::polish(QWidget* w) {
  QProxyStyle::polish(w);
  // Makes Qt repaint the button when the mouse enters or leaves; without it the hover box could
  // show late.
  if (qobject_cast<QAbstractButton*>(w)) w->setAttribute(Qt::WA_Hover, true);
}

void CyberStyle::drawControl(ControlElement element, const QStyleOption* opt, QPainter* p, const QWidget* w) const {
  if (element == CE_PushButton) {
    const auto* bo = qstyleoption_cast<const QStyleOptionButton*>(opt);
    const ButtonSkin* skin = skin_for_button(w);
    if (bo && skin) {
      const StyleBox& box = pick_box(*skin, bo->state);
      box.paint(*p, bo->rect);
      QRect content = bo->rect.marginsRemoved(box.content_margins());
      // On a very small button the padding can use up nearly the whole width, so the full
      // rectangle is used to leave room for the caption.
      if (content.width() < 4) content = bo->rect;
      p->save();
      p->setPen(pick_text(*skin, bo->state));
      const bool has_menu = bo->features & QStyleOptionButton::HasMenu;
      if (has_menu) {
        // The drop-down mark at the end of the button.
        const QRect mark(content.right() - 10, content.center().y() - 3, 9, 6);
        QPolygonF tri;
        tri << mark.topLeft() << mark.topRight() << QPointF(mark.center().x() + 0.5, mark.bottom());
        p->setRenderHint(QPainter::Antialiasing, true);
        p->setBrush(pick_text(*skin, bo->state));
        p->drawPolygon(tri);
        p->setBrush(Qt::NoBrush);
        // The mark starts 10 px before the right edge. Taking 16 px off the content keeps the
        // caption 6 px clear of it.
        content.setRight(content.right() - 16);
      }
      const bool has_icon = !bo->icon.isNull();
      const bool has_text = !bo->text.isEmpty();
      int flags = Qt::AlignCenter | Qt::TextShowMnemonic;
      if (skin->wrap) flags |= Qt::TextWordWrap;
      if (has_icon) {
        const QSize is = bo->iconSize;
        const QIcon::Mode mode = (bo->state & State_Enabled) ? QIcon::Normal : QIcon::Disabled;
        // Asks for pixels at the device's ratio, so the icon stays sharp on a high-density screen
        // while the layout keeps using the logical size.
        const QPixmap pm = bo->icon.pixmap(is, p->device() ? p->device()->devicePixelRatioF() : 1.0, mode);
        if (!has_text) {
          // QRect::center rounds down, which the + 1 makes up for. In a 20 px wide content
          // starting at 0 the centre is 9, so a 16 px icon lands at 9 - 8 + 1 = 2, with 2 px left
          // on both sides.
          const QPoint at(content.center().x() - is.width() / 2 + 1, content.center().y() - is.height() / 2 + 1);
          p->drawPixmap(at, pm);
        } else {
          const int room = std::max(0, content.width() - is.width() - 6);
          int text_flags = Qt::AlignVCenter | Qt::AlignLeft | Qt::TextShowMnemonic;
          int tw = std::min(room, bo->fontMetrics.horizontalAdvance(bo->text));
          if (skin->wrap) {
            // A text too long for one line wraps beside the icon instead of being cut.
            text_flags |= Qt::TextWordWrap;
            tw = std::min(room, bo->fontMetrics.boundingRect(QRect(0, 0, std::max(1, room), 100000),
                                                             Qt::TextWordWrap | Qt::AlignLeft, bo->text).width());
          }
          // Icon, 6 px gap and text are centred as one group. A 16 px icon with 40 px of text
          // makes 62, so around a centre of 100 the icon starts at 69 and the text at 91.
          const int total = is.width() + 6 + std::max(0, tw);
          const int x0 = content.center().x() - total / 2;
          p->drawPixmap(QPoint(x0, content.center().y() - is.height() / 2 + 1), pm);
          const QRect tr(x0 + is.width() + 6, content.top(), std::max(0, tw) + 2, content.height());
          p->drawText(tr, text_flags, bo->text);
        }
      } else if (has_text) {
        p->drawText(content, flags, bo->text);
      }
      p->restore();
      if ((bo->state & State_HasFocus) && (bo->state & State_Enabled)) {
        // The ring's outward reach would fall outside the button's own area: draw it on the edge.
        const int e = skin->focus.expand;
        skin->focus.paint(*p, bo->rect.marginsRemoved(QMargins(e, e, e, e)));
      }
      return;
    }
  }
  if (element == CE_ShapedFrame) {
    if (const InputSkin* in = CyberTheme::input_skin(w)) {
      (w && w->hasFocus() ? in->focus : in->normal).paint(*p, opt->rect);
      return;
    }
    // Reached only by frames without an input skin. A StyledPanel frame takes the panel of the
    // nearest theme, and other shapes go on to Fusion.
    if (is_plain_frame(w)) {
      const auto* fw = static_cast<const QFrame*>(w);
      if (fw->frameShape() == QFrame::StyledPanel)
        if (const Theme* t = CyberTheme::theme_of(w)) {
          t->panel.paint(*p, opt->rect);
          return;
        }
    }
  }
  if (element == CE_MenuItem || element == CE_MenuEmptyArea) {
    const PopupSkin* ps = CyberTheme::popup_skin(w);
    const auto* mo = qstyleoption_cast<const QStyleOptionMenuItem*>(opt);
    // The menu's panel is already painted underneath, so leaving the empty area alone lets it
    // show.
    if (ps && element == CE_MenuEmptyArea) return;
    if (ps && mo) {
      if (mo->menuItemType == QStyleOptionMenuItem::Separator) {
        const int y = mo->rect.center().y();
        p->fillRect(QRect(mo->rect.left() + ps->separator_inset, y, mo->rect.width() - 2 * ps->separator_inset, 1),
                    ps->separator);
        return;
      }
      const bool enabled = mo->state & State_Enabled;
      // A disabled entry can still be the selected one, for example by keyboard, but it gets
      // neither the hover box nor the hover text.
      const bool selected = enabled && (mo->state & State_Selected);
      if (selected) ps->hover.paint(*p, mo->rect);
      int x = mo->rect.left() + ps->pad_before;
      if (mo->checkType != QStyleOptionMenuItem::NotCheckable) {
        const QImage mark = CyberTheme::radio_mark(mo->checked);
        p->drawImage(QPoint(x, mo->rect.center().y() - mark.height() / 2), mark);
        x += mark.width() + ps->h_gap;
      }
      p->save();
      p->setPen(!enabled ? ps->disabled_text : selected ? ps->hover_text : ps->text);
      p->setFont(mo->font);
      QString text = mo->text;
      QString shortcut;
      // Qt passes caption and shortcut as one string with a tab between them: "Save\tCtrl+S"
      // becomes "Save" on the left and "Ctrl+S" on the right of the same rectangle.
      const int tab = text.indexOf('\t');
      if (tab >= 0) {
        shortcut = text.mid(tab + 1);
        text = text.left(tab);
      }
      const QRect tr(x, mo->rect.top(), mo->rect.right() - ps->pad_after - x, mo->rect.height());
      p->drawText(tr, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextShowMnemonic, text);
      if (!shortcut.isEmpty()) p->drawText(tr, Qt::AlignVCenter | Qt::AlignRight, shortcut);
      p->restore();
      return;
    }
  }
  QProxyStyle::drawControl(element, opt, p, w);
}

void CyberStyle::drawPrimitive(PrimitiveElement pe, const QStyleOption* opt, QPainter* p, const QWidget* w) const {
  if (pe == PE_PanelLineEdit) {
    if (const InputSkin* in = CyberTheme::input_skin(w)) {
      (opt->state & State_HasFocus ? in->focus : in->normal).paint(*p, opt->rect);
      return;
    }
  }
  // The box painted for PE_PanelLineEdit includes the border, so a Fusion frame would add a second
  // one.
  if (pe == PE_FrameLineEdit && CyberTheme::input_skin(w)) return;
  if (pe == PE_PanelMenu) {
    if (const PopupSkin* ps = CyberTheme::popup_skin(w)) {
      // Inset by the shadow so it shows inside the translucent window.
      const QMargins ov = ps->panel.overflow();
      ps->panel.paint(*p, opt->rect.marginsRemoved(ov));
      return;
    }
  }
  // As with text fields, the panel already brought its own border.
  if (pe == PE_FrameMenu && CyberTheme::popup_skin(w)) return;
  // drawControl paints the skin's focus ring, which takes the place of Fusion's focus rectangle.
  if (pe == PE_FrameFocusRect && skin_for_button(w)) return;
  QProxyStyle::drawPrimitive(pe, opt, p, w);
}

QSize CyberStyle::sizeFromContents(ContentsType type, const QStyleOption* opt, const QSize& size,
                                   const QWidget* w) const {
  if (type == CT_PushButton) {
    if (const ButtonSkin* skin = skin_for_button(w)) {
      // Measures with the normal box whatever the state, so a button keeps its size when hovered
      // or pressed. Margins of 10 and 6 turn a 60x20 caption into 80x32.
      const QMargins m = skin->normal.content_margins();
      return QSize(size.width() + m.left() + m.right(), size.height() + m.top() + m.bottom());
    }
  }
  if (type == CT_MenuItem) {
    const PopupSkin* ps = CyberTheme::popup_skin(w);
    const auto* mo = qstyleoption_cast<const QStyleOptionMenuItem*>(opt);
    if (ps && mo) {
      // Nine pixels put the 1 px line drawn at the centre in the middle, with 4 px above and
      // below.
      if (mo->menuItemType == QStyleOptionMenuItem::Separator) return QSize(size.width(), 9);
      const QFontMetrics fm(mo->font);
      int wdt = ps->pad_before + fm.horizontalAdvance(mo->text) + ps->pad_after;
      // 18 is the width of CyberTheme::radio_mark; drawControl shifts the text by that width plus
      // h_gap. Change the two together or the captions of checkable entries run out of room.
      if (mo->checkType != QStyleOptionMenuItem::NotCheckable) wdt += 18 + ps->h_gap;
      const int h = std::max(fm.height(), 18) + ps->v_gap;
      return QSize(wdt, h);
    }
  }
  // The padding comes from the text margins that style_input sets, so adding more here would count
  // it twice.
  if (type == CT_LineEdit && CyberTheme::input_skin(w)) return size;
  return QProxyStyle::sizeFromContents(type, opt, size, w);
}

int CyberStyle::pixelMetric(PixelMetric metric, const QStyleOption* opt, const QWidget* w) const {
  switch (metric) {
    case PM_ButtonShiftHorizontal:
    case PM_ButtonShiftVertical:
      // A pressed button changes its look but its caption stays in place.
      if (skin_for_button(w)) return 0;
      break;
    case PM_MenuPanelWidth:
      if (CyberTheme::popup_skin(w)) return 0;
      break;
    case PM_MenuHMargin:
    case PM_MenuVMargin:
      if (const PopupSkin* ps = CyberTheme::popup_skin(w)) {
        const QMargins ov = ps->panel.overflow();
        // Counts the shadow's reach as well as the padding, because drawPrimitive insets the panel
        // by that same overflow. Without it the entries would sit on the border or in the shadow.
        return (metric == PM_MenuHMargin ? ps->panel.margin_left + ov.left() : ps->panel.margin_top + ov.top());
      }
      break;
    case PM_DefaultFrameWidth:
      if (const InputSkin* in = CyberTheme::input_skin(w)) {
        // Line edits get their space from text margins. Other input widgets need a frame of at
        // least 1 px, so that the viewport does not cover the border.
        if (qobject_cast<const QLineEdit*>(w)) return 0;
        return std::max(1, in->normal.border_left);
      }
      break;
    default:
      break;
  }
  return QProxyStyle::pixelMetric(metric, opt, w);
}

int CyberStyle::styleHint(StyleHint hint, const QStyleOption* opt, const QWidget* w, QStyleHintReturn* ret) const {
  // A menu taller than the screen scrolls instead of breaking into columns.
  if (hint == SH_Menu_Scrollable && CyberTheme::popup_skin(w)) return 1;
  return QProxyStyle::styleHint(hint, opt, w, ret);
}

QRect CyberStyle::subElementRect(SubElement element, const QStyleOption* opt, const QWidget* w) const {
  if (element == SE_PushButtonFocusRect && skin_for_button(w)) return opt->rect;
  return QProxyStyle::subElementRect(element, opt, w);
}

}  // namespace qdr
