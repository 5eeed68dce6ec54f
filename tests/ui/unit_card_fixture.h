#pragma once
// Shared bits of the unit card, stage and portrait tests: the application, the shipped data and
// the generated art.

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QString>

#include <memory>
#include <string>

#include "data/data_loader.h"
#include "platform/locale_mgr.h"
#include "platform/thermal_guard.h"

namespace qdr::card_test {

inline void ensure_app() {
  if (QApplication::instance()) return;
  static int argc = 1;
  static char name[] = "quendrel_ui_tests";
  static char* argv[] = {name, nullptr};
  new QApplication(argc, argv);
}

inline const DataLoader& game_data() {
  static DataLoader* data = [] {
    auto* d = new DataLoader(QDR_DATA_DIR);
    d->load_all();
    return d;
  }();
  return *data;
}

inline ojson unit(const std::string& id) {
  const ojson* u = game_data().units.find(id);
  return u ? *u : ojson::object();
}

inline QString generated_assets() { return QString::fromUtf8(QDR_GENERATED_ASSET_DIR) + "/assets"; }

inline QImage unit_art(const std::string& id) {
  return QImage(generated_assets() + "/units/" + QString::fromStdString(id) + ".png");
}

// The global display guard, created once; tests set and reset its low-power mode.
inline ThermalGuard& guard() {
  ensure_app();
  static ThermalGuard* g = ThermalGuard::instance() ? ThermalGuard::instance() : new ThermalGuard();
  return *g;
}

// English texts from the shipped table.
inline LocaleMgr& english() {
  ensure_app();
  static LocaleMgr* l = [] {
    LocaleMgr* m = LocaleMgr::instance() ? LocaleMgr::instance() : new LocaleMgr();
    m->start();
    m->set_locale("en", false);
    return m;
  }();
  return *l;
}

struct LowPower {
  explicit LowPower(bool on) { guard().set_low_power_mode(on); }
  ~LowPower() { guard().set_low_power_mode(false); }
};

}  // namespace qdr::card_test
