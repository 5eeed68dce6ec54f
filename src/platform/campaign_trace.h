#pragma once
// CampaignTrace: with the player's consent, a compact summary of each campaign at its start,
// each new day and its end goes to the backend. Checkpoints wait in an outbox that survives
// restarts and go out in batches on a one-shot timer with a doubling back-off. Nothing is
// queued, kept or sent while consent is off. The backend client creates it as its child.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <QObject>

#include <qcoro/qcorotask.h>

#include "data/json_util.h"

namespace qdr {

class ClockTimer;
class WorldTurnSim;

class CampaignTrace : public QObject {
  Q_OBJECT

 public:
  static constexpr int MAX_PENDING = 64;
  static constexpr int BATCH_SIZE = 5;
  static constexpr double SEND_DELAY = 20.0;
  static constexpr double MAX_RETRY_DELAY = 300.0;
  static constexpr const char* SEAT_FIELDS =
      "seat,faction,alive,hero_alive,level,xp,cap,week_income,week_spend,towns,mines,hall,dwelling,field,garrison,"
      "main_gate_open";
  static constexpr const char* SETTINGS_FILE = "campaign_trace.cfg";
  static constexpr const char* OUTBOX_FILE = "campaign_trace_pending.json";
  static constexpr const char* SECTION = "campaign";
  static constexpr const char* KEY = "share_progress";
  static constexpr int ID_LENGTH = 24;
  // 64 checkpoints of five seats are a few tens of KiB; a larger file is not ours.
  static constexpr int64_t MAX_OUTBOX_BYTES = 4 * 1024 * 1024;

  // The transport: true only when the backend took the batch.
  using SendBatch = std::function<QCoro::Task<bool>(ojson batch)>;

  explicit CampaignTrace(QObject* parent = nullptr);
  // Leaving the tree saves the outbox.
  ~CampaignTrace() override;

  // Start callback: the timer, the consent, the outbox kept from the last run, a first schedule.
  void start();
  bool is_enabled() const { return _enabled; }
  // False (and nothing changed) when the consent file cannot be written.
  bool set_enabled(bool enabled);
  void queue_checkpoint(WorldTurnSim& sim, const std::string& kind);
  // Exactly 32 lower-case hexadecimal characters.
  static bool is_campaign_id(std::string_view value);
  // The application-paused notification.
  void on_application_paused() { _save_outbox(); }
  // Any state but active (inactive, hidden, suspended) is a pause. A GUI application's
  // state changes reach this by themselves (connected when the node is built).
  void on_application_state(Qt::ApplicationState state);

  // --- internals (tests and tools read them) ---
  // Why a checkpoint of this campaign and kind is not queued ("" when it would be), consent aside.
  static std::string _skip_reason(const WorldTurnSim& sim, const std::string& kind);
  // The checkpoint with its `id`.
  static ojson _summarize(WorldTurnSim& sim, const std::string& kind);
  static ojson _seat_row(WorldTurnSim& sim, int64_t seat);
  static ojson _build_batch(const std::string& campaign_id, const std::vector<ojson>& checkpoints);
  static std::string _digest24(const std::string& campaign_id, const std::string& text);
  void _schedule(double delay_sec);
  QCoro::Task<void> _flush();
  bool _save_outbox();
  void _load_outbox();

  std::string settings_path;
  std::string outbox_path;
  SendBatch send_batch;

  bool _enabled = false;
  std::vector<ojson> _outbox;  // {campaign_id, checkpoint} in queue order
  bool _dirty = false;
  bool _sending = false;
  int64_t _consent_revision = 0;
  double _retry_delay = SEND_DELAY;
  ClockTimer* _timer = nullptr;
  bool _in_tree = false;

 private Q_SLOTS:
  void _on_application_state_changed(Qt::ApplicationState state) { on_application_state(state); }
};

}  // namespace qdr
