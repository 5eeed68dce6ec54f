/*
 * Answers the platform queries from plain fields that a test sets directly; the overrides read
 * them on each call, so a change made in mid-test shows at the next query.
 */
#pragma once
// Test double of PlatformInfo: every fact is a public field.

#include <string>

#include "platform/platform_info.h"

namespace qdr {

class FakePlatformInfo : public PlatformInfo {
 public:
  // The defaults describe a non-debug build with a display.
  std::string os = "Linux";
  std::string version = "12";
  std::string model;
  std::string locale = "en_US";
  bool debug_build = false;
  bool display = true;

  std::string os_name() const override { return os; }
  std::string os_version() const override { return version; }
  std::string device_model() const override { return model; }
  std::string system_locale() const override { return locale; }
  bool is_debug_build() const override { return debug_build; }
  bool has_display() const override { return display; }
};

}  // namespace qdr
