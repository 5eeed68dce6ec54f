#pragma once
// The on-screen keyboard: whether the device has one, its height and hiding it. Desktops have
// none; phones ask the system's input method. Tests install a fake that reports heights.

#include "platform/seam.h"

namespace qdr {

class VirtualKeyboard {
 public:
  virtual ~VirtualKeyboard() = default;
  virtual bool available() const;
  // The keyboard's height in window pixels, 0 while it is down.
  virtual double height_px() const;
  virtual void hide();

  static VirtualKeyboard& current();
  static VirtualKeyboard* install(VirtualKeyboard* keyboard);
};

class FakeVirtualKeyboard : public VirtualKeyboard {
 public:
  bool present = true;
  double height = 0.0;
  int hides = 0;
  bool available() const override { return present; }
  double height_px() const override { return height; }
  void hide() override {
    ++hides;
    height = 0.0;
  }
};

}  // namespace qdr
