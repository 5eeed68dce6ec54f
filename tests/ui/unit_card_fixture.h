#pragma once
// Shared bits of the unit card, stage and portrait tests: the application, the shipped data and
// the generated art.

#include <QDir>
#include <QImage>
#include <QString>

#include <memory>
#include <string>

#include "data/data_loader.h"
#include "platform/locale_mgr.h"
#include "platform/thermal_guard.h"
#include "ui_test_env.h"

namespace qdr::card_test {

inline void ensure_app() { ui_test::ensure_app(); }
inline const DataLoader& game_data() { return ui_test::game_data(); }

inline ojson unit(const std::string& id) {
  const ojson* u = game_data().units.find(id);
  return u ? *u : ojson::object();
}

inline QString generated_assets() { return QString::fromUtf8(QDR_GENERATED_ASSET_DIR) + "/assets"; }

inline QImage unit_art(const std::string& id) {
  return QImage(generated_assets() + "/units/" + QString::fromStdString(id) + ".png");
}

// English texts from the shipped table (the application's own LocaleMgr).
inline LocaleMgr& english() {
  ensure_app();
  return *LocaleMgr::instance();
}

// A display guard of its own for one scope, in low-power mode or not; the mode is written back
// off so the saved display preferences of later tests stay the default.
struct LowPower {
  ui_test::ScopedNode<ThermalGuard> guard;
  explicit LowPower(bool on) { guard->set_low_power_mode(on); }
  ~LowPower() { guard->set_low_power_mode(false); }
};

}  // namespace qdr::card_test
