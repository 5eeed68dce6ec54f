#pragma once
// The campaign set-up dialog (node `CampaignSetupModal`). A plain panel for now: it launches
// its initial choices with the chosen difficulty; the menus replace the body.

#include <functional>

#include <QString>
#include <QWidget>

#include "data/json_util.h"
#include "platform/backend/gateway_result.h"  // the JSON record type in signals

class QButtonGroup;

namespace qdr {

class DataLoader;

// What the root screen hands the dialog; keys left out take the dialog's defaults.
struct CampaignSetupChoices {
  const DataLoader* loader = nullptr;
  QString faction = "FRONTIER_SCALE";
  QString mode = "BLACK_BOX";
  QString difficulty = "NORMAL";
  QString map_template = "STANDARD_RING";
  QString size = "STANDARD";
  int players = 5;
};

// The launch record (`CampaignLaunchConfig`): faction, mode, difficulty, seed, template, size,
// players, curated_map, hero_id; readers apply the defaults to missing keys.
using CampaignLaunchConfig = ojson;

class CampaignSetupModal : public QWidget {
  Q_OBJECT

 public:
  using LaunchFn = std::function<void(const CampaignLaunchConfig&)>;
  using SettingsFn = std::function<void(const QString&)>;

  static CampaignSetupModal* open_modal(QWidget* parent, const CampaignSetupChoices& initial, LaunchFn on_launch,
                                        SettingsFn on_open_settings);

  const CampaignSetupChoices& choices() const { return _choices; }
  // The record the launch button sends.
  CampaignLaunchConfig launch_config() const;
  void launch();

 signals:
  void launch_requested(const qdr::CampaignLaunchConfig& config);

 private:
  CampaignSetupModal(QWidget* parent, const CampaignSetupChoices& initial);
  bool eventFilter(QObject* watched, QEvent* event) override;

  CampaignSetupChoices _choices;
  std::unique_ptr<DataLoader> _own_loader;
  QButtonGroup* _difficulty = nullptr;
  SettingsFn _on_open_settings;
  bool _launched = false;
  int64_t _seed = 0;
};

}  // namespace qdr
