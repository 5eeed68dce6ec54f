/*
 * Answers keyboard questions from Qt's input method on mobile and reports no keyboard elsewhere.
 * current() prefers the installed keyboard over the built-in static one.
 */
#include "ui/kit/virtual_keyboard.h"

#include <QGuiApplication>
#include <QInputMethod>
#include <QRectF>

#include "platform/platform_info.h"

namespace qdr {

namespace {
SeamSlot<VirtualKeyboard>& keyboard_slot() {
  static SeamSlot<VirtualKeyboard> slot;
  return slot;
}
}  // namespace

bool VirtualKeyboard::available() const { return PlatformInfo::current().is_mobile(); }

double VirtualKeyboard::height_px() const {
  // Both tests come first, because the input method belongs to the running application and
  // height_px() must be 0 without one.
  if (!available() || !qGuiApp) return 0.0;
  const QInputMethod* im = QGuiApplication::inputMethod();
  return im && im->isVisible() ? im->keyboardRectangle().height() : 0.0;
}

void VirtualKeyboard::hide() {
  if (available() && qGuiApp) QGuiApplication::inputMethod()->hide();
}

VirtualKeyboard& VirtualKeyboard::current() {
  static VirtualKeyboard system_keyboard;
  VirtualKeyboard* k = keyboard_slot().get();
  return k ? *k : system_keyboard;
}

VirtualKeyboard* VirtualKeyboard::install(VirtualKeyboard* keyboard) { return keyboard_slot().exchange(keyboard); }

}  // namespace qdr
