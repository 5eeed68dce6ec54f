#pragma once
// What the root screen hands every mode controller: the game data, the frame clock, the campaign
// session, the current battle and the event reporter, plus the one request a controller makes of the
// root screen (switch the mode). Small on purpose: a controller needing more takes it by name.

#include <functional>
#include <memory>
#include <string>

#include "data/json_util.h"
#include "ui/kit/mode_controller.h"

namespace qdr {

class CampaignSession;
class DataLoader;
class DialogService;
class FrameDriver;
class HexCombatSim;

struct ScreenContext {
  const DataLoader& data;
  // The root screen's clock (null until start-up attaches it).
  FrameDriver* const& frames;
  CampaignSession& campaign;
  // The battle on the board; replaced per battle, compared by identity.
  std::shared_ptr<HexCombatSim>& battle;
  // Telemetry: the test spy and the backend hear the same events in the same order.
  std::function<void(const std::string& name, const ojson& params)> report_event;
  std::function<void(ShellMode mode)> show_mode;
  // The shared dialogs, opened by name (the root screen's; null until it attaches them).
  DialogService* dialogs = nullptr;
};

}  // namespace qdr
