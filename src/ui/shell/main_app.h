#pragma once
// The root screen: owns the game data, the frame clock and every view.

#include <QPointer>
#include <QString>
#include <QWidget>

#include <array>
#include <memory>
#include <string>
#include <vector>
#include <qcoro/qcorotask.h>

#include "data/data_loader.h"
#include "data/json_util.h"

namespace qdr {

class HexBattleView;
class HexCombatSim;
class FrameDriver;

class MainApp : public QWidget {
  Q_OBJECT
 public:
  explicit MainApp(QWidget* parent = nullptr);
  ~MainApp() override;
  const DataLoader& data() const { return _data; }
  FrameDriver* frame_driver() const { return _frames; }

  // Debug screenshot mode (main_app_screenshot.cpp).
  QCoro::Task<> _apply_screenshot_mode_if_requested();
  QCoro::Task<> _enter_screenshot_scene(QString scene);
  // QDR_SCREENSHOT_PREFIX as a file-name part: [A-Za-z0-9_-]{1,32}, else "sim".
  static QString screenshot_prefix(const QString& raw);
  // QDR_SCREENSHOT_SIZE "WxH"; 1280x720 when absent or unusable.
  static QSize screenshot_window_size(const QString& raw);

  // ---- Arena battle start (main_app_arena.cpp) ----
  // The draft's confirmation: offline keeps the match, reports "arena_start" and starts the battle.
  void _on_draft_confirmed(const std::string& fa, const ojson& ha, const std::string& fb, const ojson& hb,
                           const ojson& sk);
  // Replays the kept arena match with its seed; nothing in campaign battles or without one.
  void _retry_manual_battle();
  std::vector<std::string> toggle_favorite_protocol(const std::string& pid);
  // [floor picture, cover prop] under assets/battlefields/.
  static std::array<QString, 2> _battlefield_art_for_faction(const std::string& fid, bool is_sanctum);
  // The screenshot scene "battle": an offline arena battle of the first heroes of two factions;
  // false (logged) when a faction has no hero.
  bool _start_screenshot_battle();
  HexBattleView* battle_view() const { return _battle_view; }

  std::shared_ptr<HexCombatSim> sim;  // the current battle; confirmations compare identity
  ojson last_match_params = ojson::object();
  std::vector<std::string> favorite_protocols;
  bool is_world_battle = false;
  int pending_world_hub_id = -1;
  int pending_neutral_node_id = -1;
  std::string _battle_mode_tag;
  std::string _battle_ai_tier;
  ojson _battle_draft_meta = ojson::object();
  int64_t _battle_started_unix = 0;
  bool _battle_used_auto = false;

 private:
  void _schedule_screenshot_mode();

  DataLoader _data;
  void _start_battle_from_params();
  HexBattleView* _battle_view = nullptr;
  FrameDriver* _frames = nullptr;
};

}  // namespace qdr
