#include "platform/campaign_trace.h"

#include <algorithm>
#include <memory>

#include <QCoreApplication>
#include <QPointer>

#include "data/digest.h"
#include "data/error_log.h"
#include "platform/clock_timer.h"
#include "platform/file_ops.h"
#include "platform/key_file.h"
#include "platform/user_paths.h"
#include "sim/campaign/world_turn_sim.h"

namespace qdr {

namespace {

int64_t flag(const ojson& rec, const char* key, bool def) { return read_bool(rec, key, def) ? 1 : 0; }

bool same_entry(const ojson& a, const ojson& b) { return a == b; }

}  // namespace

CampaignTrace::CampaignTrace(QObject* parent) : QObject(parent) {
  settings_path = UserPaths::current().file(SETTINGS_FILE);
  outbox_path = UserPaths::current().file(OUTBOX_FILE);
  // A quitting application may never destroy its nodes; the outbox is saved then too.
  QCoreApplication* app = QCoreApplication::instance();
  if (!app) return;
  connect(app, &QCoreApplication::aboutToQuit, this, [this] { _save_outbox(); });
  // A phone may stop the process without a quit once the game is in the background. The
  // platform layer does not link the GUI module, so the GUI application's signal is found by
  // name (a headless tool has none).
  if (app->metaObject()->indexOfSignal("applicationStateChanged(Qt::ApplicationState)") >= 0)
    connect(app, SIGNAL(applicationStateChanged(Qt::ApplicationState)), this,
            SLOT(_on_application_state_changed(Qt::ApplicationState)));
}

void CampaignTrace::on_application_state(Qt::ApplicationState state) {
  if (state != Qt::ApplicationActive) on_application_paused();
}

CampaignTrace::~CampaignTrace() {
  _in_tree = false;
  _save_outbox();
}

bool CampaignTrace::is_campaign_id(std::string_view value) {
  if (value.size() != 32) return false;
  return std::all_of(value.begin(), value.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

void CampaignTrace::start() {
  if (!_timer) {
    _timer = new ClockTimer(this);
    connect(_timer, &ClockTimer::timeout, this, [this] { _flush(); });
  }
  _enabled = KeyFile::read_bool(settings_path, SECTION, KEY, false);
  _outbox.clear();
  _dirty = false;
  if (_enabled) _load_outbox();
  _in_tree = true;
  _schedule(SEND_DELAY);
}

void CampaignTrace::_load_outbox() {
  FileOps& fs = FileOps::current();
  if (!fs.exists(outbox_path)) return;
  std::string text;
  if (!fs.read_file(outbox_path, text, MAX_OUTBOX_BYTES)) {
    log_error("Campaign trace outbox unreadable or too large: " + outbox_path);
    return;
  }
  bool ok = false;
  ojson list = parse_json(text, ok);
  if (!ok || !list.is_array()) {
    log_error("Campaign trace outbox is not a JSON array: " + outbox_path);
    return;
  }
  const size_t from = list.size() > static_cast<size_t>(MAX_PENDING) ? list.size() - MAX_PENDING : 0;
  for (size_t i = from; i < list.size(); ++i) {
    const ojson& e = list[i];
    if (!e.is_object() || !is_campaign_id(read_str(e, "campaign_id")) || !read_obj(e, "checkpoint")) continue;
    ojson entry = ojson::object();
    entry["campaign_id"] = e["campaign_id"];
    entry["checkpoint"] = e["checkpoint"];
    _outbox.push_back(std::move(entry));
  }
}

void CampaignTrace::_schedule(double delay_sec) {
  if (!_in_tree || !_timer || !_enabled || _outbox.empty() || _sending || _timer->is_active()) return;
  _timer->start(static_cast<int64_t>(delay_sec * 1000.0));
}

std::string CampaignTrace::_skip_reason(const WorldTurnSim& sim, const std::string& kind) {
  if (!is_campaign_id(sim.campaign_id)) return "campaign_id";
  if (sim.players.empty()) return "no_players";
  if (kind == "day" && sim.pending_day_settlement) return "pending_day_settlement";
  return "";
}

std::string CampaignTrace::_digest24(const std::string& campaign_id, const std::string& text) {
  return sha256_hex(campaign_id + text).substr(0, ID_LENGTH);
}

ojson CampaignTrace::_seat_row(WorldTurnSim& sim, int64_t seat) {
  static const ojson EMPTY = ojson::object();
  const ojson& p = sim.valid_player(seat) && sim.players[static_cast<size_t>(seat)].is_object()
                       ? sim.players[static_cast<size_t>(seat)]
                       : EMPTY;
  const std::vector<int64_t> towns = sim.get_ordered_town_ids(seat);
  int64_t mines = 0;
  bool main_gate_open = false;
  for (const auto& e : sim.map_objects) {
    const MapObject& o = e.obj;
    if (o.type == "MINE" && o.owner_id == seat) ++mines;
    if (o.type == "GATE_GUARD" && o.gate_role.value_or("MAIN") == "MAIN" && o.is_cleared() && o.owner_zone == seat)
      main_gate_open = true;
  }
  int64_t hall = 0, dwelling = 0, garrison = 0;
  for (int64_t hub : towns) {
    const ojson* st = sim.get_town_state(seat, hub);
    if (!st) continue;
    hall = std::max(hall, read_int(*st, "hall_lv", 0));
    dwelling = std::max(dwelling, read_int(*st, "dwelling_lv", 0));
    if (const ojson* g = read_arr(*st, "town_garrison")) garrison += sim._army_value(*g);
  }
  const bool alive = read_bool(p, "alive", true);
  const bool hero_alive = read_bool(p, "hero_alive", false);
  ojson row = ojson::array();
  row.push_back(seat);
  row.push_back(read_str(p, "faction_id"));
  row.push_back(flag(p, "alive", true));
  row.push_back(flag(p, "hero_alive", false));
  row.push_back(read_int(p, "hero_level", 1));
  row.push_back(read_int(p, "hero_xp", 0));
  row.push_back(read_int(p, "cap", 0));
  row.push_back(read_int(p, "weekly_op_income", 0));
  row.push_back(read_int(p, "weekly_op_expense", 0));
  row.push_back(static_cast<int64_t>(towns.size()));
  row.push_back(mines);
  row.push_back(hall);
  row.push_back(dwelling);
  row.push_back(alive && hero_alive ? sim._estimate_army_power(seat) : 0);
  row.push_back(garrison);
  row.push_back(main_gate_open ? 1 : 0);
  return row;
}

ojson CampaignTrace::_summarize(WorldTurnSim& sim, const std::string& kind) {
  ojson cp = ojson::object();
  cp["kind"] = kind;
  cp["day"] = sim.game_day;
  cp["week"] = sim.current_week();
  cp["result"] = sim.campaign_result;
  cp["map"] = sim.curated_map_id.empty() ? sim.map_template : sim.curated_map_id;
  cp["difficulty"] = sim.difficulty;
  cp["mode"] = sim.game_mode;
  cp["stage"] = sim.collapse_phase();
  cp["sanctum_owner"] = sim.sanctum_owner_id;
  ojson seats = ojson::array();
  for (size_t i = 0; i < sim.players.size(); ++i) seats.push_back(_seat_row(sim, static_cast<int64_t>(i)));
  cp["seats"] = std::move(seats);
  if (kind == "finish" && sim.campaign_result.rfind("VICTORY", 0) == 0) cp["score"] = sim.compute_campaign_score(0).score;
  cp["id"] = _digest24(sim.campaign_id, dump_json(cp));
  return cp;
}

ojson CampaignTrace::_build_batch(const std::string& campaign_id, const std::vector<ojson>& checkpoints) {
  ojson list = ojson::array();
  for (const ojson& c : checkpoints) list.push_back(c);
  const std::string text = dump_json(list);
  ojson batch = ojson::object();
  batch["schema"] = 1;
  batch["campaign_id"] = campaign_id;
  batch["seat_fields"] = SEAT_FIELDS;
  batch["batch_id"] = _digest24(campaign_id, text);
  batch["checkpoints"] = text;
  return batch;
}

void CampaignTrace::queue_checkpoint(WorldTurnSim& sim, const std::string& kind) {
  if (!_enabled || !_skip_reason(sim, kind).empty()) return;
  ojson entry = ojson::object();
  entry["campaign_id"] = sim.campaign_id;
  entry["checkpoint"] = _summarize(sim, kind);
  for (const ojson& e : _outbox) {
    if (same_entry(e, entry)) return;
  }
  _outbox.push_back(std::move(entry));
  if (_outbox.size() > static_cast<size_t>(MAX_PENDING)) _outbox.erase(_outbox.begin());
  _dirty = true;
  _schedule(SEND_DELAY);
}

QCoro::Task<void> CampaignTrace::_flush() {
  if (!_enabled || _outbox.empty() || _sending || !send_batch) co_return;
  const std::string campaign = read_str(_outbox.front(), "campaign_id");
  std::vector<ojson> sent;
  std::vector<ojson> checkpoints;
  for (const ojson& e : _outbox) {
    if (sent.size() >= static_cast<size_t>(BATCH_SIZE)) break;
    if (read_str(e, "campaign_id") != campaign) continue;
    sent.push_back(e);
    checkpoints.push_back(e["checkpoint"]);
  }
  ojson batch = _build_batch(campaign, checkpoints);
  const int64_t revision = _consent_revision;
  _sending = true;
  QPointer<CampaignTrace> self(this);
  // The frame keeps its own copy of the transport, whatever happens to the field meanwhile.
  auto transport = std::make_shared<SendBatch>(send_batch);
  const bool accepted = co_await (*transport)(std::move(batch));
  if (!self) co_return;
  _sending = false;
  if (revision != _consent_revision) {
    _schedule(SEND_DELAY);
    co_return;
  }
  if (accepted) {
    for (const ojson& s : sent) {
      auto it = std::find_if(_outbox.begin(), _outbox.end(), [&](const ojson& e) { return same_entry(e, s); });
      if (it != _outbox.end()) _outbox.erase(it);
    }
    _dirty = true;
    _retry_delay = SEND_DELAY;
  } else {
    _retry_delay = std::min(_retry_delay * 2.0, MAX_RETRY_DELAY);
  }
  _schedule(_retry_delay);
}

bool CampaignTrace::set_enabled(bool enabled) {
  if (!replace_file_via_temp(settings_path, KeyFile::bool_text(SECTION, KEY, enabled))) return false;
  _enabled = enabled;
  ++_consent_revision;
  _retry_delay = SEND_DELAY;
  if (!enabled) {
    if (_timer) _timer->stop();
    _outbox.clear();
    _dirty = true;
    _save_outbox();
  }
  return true;
}

bool CampaignTrace::_save_outbox() {
  if (!_dirty) return true;
  FileOps& fs = FileOps::current();
  if (_outbox.empty()) {
    if (fs.exists(outbox_path) && !fs.remove_file(outbox_path)) return false;
    _dirty = false;
    return true;
  }
  ojson list = ojson::array();
  for (const ojson& e : _outbox) list.push_back(e);
  if (!replace_file_via_temp(outbox_path, dump_json(list))) return false;
  _dirty = false;
  return true;
}

}  // namespace qdr
