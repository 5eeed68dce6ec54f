#pragma once
// QuendrelApi: the game's client of the game backend. Every call posts one JSON
// request to "<gateway>/<servant>/<function>" and returns a GatewayResult.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QObject>
#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

#include "data/json_util.h"
#include "platform/backend/backend_host.h"
#include "platform/backend/gateway_result.h"
#include "platform/backend/wake_list.h"

class QNetworkAccessManager;
class QNetworkReply;

namespace qdr {

class CampaignTrace;

class QuendrelApi : public QObject {
  Q_OBJECT
  // LocaleMgr sets the backend code of every chosen language through this property.
  Q_PROPERTY(QString locale READ _locale_property WRITE _set_locale_property)

 public:
  static constexpr const char* SERVANT = "QuendrelServer";
  static constexpr const char* UTILITY_SERVANT = "Utility";
  static constexpr double TIMEOUT_SEC = 15.0;
  static constexpr int TRACE_TIMEOUT_MS = 5000;
  static constexpr qsizetype TRACE_REPLY_LIMIT = 16384;
  // Answers are refused while they arrive past this size; gzip answers inflate up to the second bound.
  static constexpr qsizetype MAX_REPLY_BYTES = 8 * 1024 * 1024;
  static constexpr qsizetype MAX_INFLATED_BYTES = 32 * 1024 * 1024;
  static constexpr int GZIP_BODY_OVER = 1024;
  static constexpr int GUID_LENGTH = 32;
  static constexpr int64_t MAX_UNIX_MS = 7'258'118'400'000;  // 2200-01-01
  static constexpr int PROVIDER_ANONYMOUS = 1;
  static constexpr int PROVIDER_GOOGLE = 2;
  static constexpr int PROVIDER_APPLE = 3;
  static constexpr int CODE_AUTH_CONFLICT = -409;
  static constexpr int CODE_INVALID_NAME = -400;
  // The longest display name kept, in characters (the account page's limit).
  static constexpr int DISPLAY_NAME_MAX_CHARS = 20;
  static constexpr const char* NODE_NAME = "QuendrelApi";
  static constexpr const char* AUTH_FILE = "quendrel_auth.json";
  static constexpr const char* DEFAULT_ARENA_SEASON = "2026-S1";
  static constexpr const char* DEFAULT_RULE_VERSION = "1.0.0";

  // The build's two gateways; QDR_BACKEND_GATEWAYS (comma-separated) replaces them for local play.
  static std::vector<std::string> default_gateway_urls();

  explicit QuendrelApi(BackendHost host = default_backend_host(), QObject* parent = nullptr);
  ~QuendrelApi() override;

  // Start callback: default gateways, version and build from the project settings, cached sign-in.
  void start();
  // Close request: cancels every open request; waiting calls and every later call return "shutdown".
  void close();
  bool is_closing() const { return _closing; }

  // --- transport ---
  QCoro::Task<GatewayResult> call_tars(std::string func_name, ojson req, std::string servant = SERVANT);
  static GatewayResult parse_tars_response(std::string_view json_text, bool return_only = false);
  std::string build_user_agent() const;
  ojson build_user_base() const;
  std::string get_platform_tag() const;
  std::string get_active_base_url();
  int64_t get_server_now_ms() const;
  std::string get_remote_setting(const std::string& akey, const std::string& default_val = "") const;
  bool has_remote_setting(const std::string& akey) const;
  std::string get_remote_setting_version(const std::string& akey, const std::string& default_ver = "default") const;
  // A gateway list from outside is taken only when every entry is https (or loopback http when allowed).
  bool acceptable_gateway_list(const ojson& list) const;

  // --- sign-in and account ---
  QCoro::Task<GatewayResult> sign_in(int provider = PROVIDER_ANONYMOUS, std::string id_token = "",
                                     std::string steam_id = "", std::string auth_code = "",
                                     std::string name_hint = "", std::string email_hint = "",
                                     bool confirm_switch = false);
  bool is_signing_in() const { return _sign_in_in_flight; }
  bool is_linked() const { return auth_provider == PROVIDER_GOOGLE || auth_provider == PROVIDER_APPLE; }
  bool can_manage_account() const { return user_id > 0 && is_linked(); }
  static ojson conflict_profile_of(const GatewayResult& result);
  void clear_cached_auth();
  QCoro::Task<GatewayResult> sign_out_oauth();
  // `on_forgotten` runs once the account is forgotten here, before the anonymous sign-in that
  // follows (so what the device keeps of the old account can go before anything syncs it).
  QCoro::Task<GatewayResult> delete_account(std::function<void()> on_forgotten = {});
  QCoro::Task<GatewayResult> update_profile(std::string new_name = "", std::string new_email = "");
  std::string auth_file_path() const;

  // --- game calls ---
  QCoro::Task<GatewayResult> matchmake_arena(std::string preferred_faction = "", bool cancel_queue = false);
  QCoro::Task<GatewayResult> submit_room_action(std::string room_id, int64_t action_seq, std::string action_type,
                                                std::string payload_json, std::string digest);
  QCoro::Task<GatewayResult> poll_room_state(std::string room_id, int64_t since_seq);
  QCoro::Task<GatewayResult> list_my_async_matches(bool include_finished = false);
  QCoro::Task<GatewayResult> sync_meta_progress(ojson snapshot);
  // Sent without waiting; the result is dropped.
  void report_event(std::string event_name, ojson params = ojson::object());
  QCoro::Task<GatewayResult> get_curated_maps(std::string client_pack_version = "",
                                              std::string client_pack_sha256 = "");
  QCoro::Task<GatewayResult> submit_curated_map_score(std::string map_id, std::string faction_id,
                                                      std::string difficulty, std::string game_mode,
                                                      int64_t player_count, int64_t days_taken, int64_t score);
  QCoro::Task<GatewayResult> get_curated_map_leaderboard(std::string map_id, int64_t limit = 20);
  QCoro::Task<GatewayResult> submit_arena_result(std::string room_id, std::string faction_id, std::string hero_id,
                                                 std::string opp_faction, std::string outcome, int64_t rounds,
                                                 int64_t duration_sec, std::string digest);
  QCoro::Task<GatewayResult> submit_async_turn(std::string match_id, int64_t expected_seq, std::string actions_json,
                                               std::string digest, std::string snapshot_json = "");
  QCoro::Task<GatewayResult> poll_async_match(std::string match_id, int64_t since_seq);
  // The campaign trace's send operation: one attempt to the active gateway, 5 s, small reply.
  QCoro::Task<bool> _send_campaign_trace(ojson batch);
  // key=value pairs in insertion order, percent-encoded, joined by "&".
  static std::string encode_params(const ojson& params);

  // --- fields (public: other services read them) ---
  std::vector<std::string> gateway_urls;
  int active_gateway_index = 0;
  int64_t user_id = 0;
  std::string guid;
  std::string display_name;
  int auth_provider = 0;
  std::string email;
  std::string locale = "zh_CN";
  std::string app_version = "1.0.0";
  std::string build_number = "1";
  ojson remote_settings = ojson::object();
  ojson remote_setting_versions = ojson::object();
  int64_t server_time_offset_ms = 0;
  // The opt-in campaign trace, created as a child at start; its transport is _send_campaign_trace.
  CampaignTrace* campaign_trace = nullptr;

  // Settings of this client (tests and local play change them).
  int timeout_ms = static_cast<int>(TIMEOUT_SEC * 1000);
  bool allow_loopback_http = false;
  // The interface language for the backend; by default LocaleMgr's current code when that node exists.
  std::function<std::string()> locale_code_provider;

  const BackendHost& host() const { return _host; }

 signals:
  void remote_settings_changed(const qdr::ojson& settings);
  void sign_in_completed(const qdr::GatewayResult& result);

 private:
  struct Exchange;
  struct ExchangeOutcome {
    bool completed = false;  // a status line arrived
    int transport_result = 0;
    int http_code = 0;
    int start_error = 0;  // non-zero: the request never started
    QByteArray body;
  };
  struct ExchangeOptions {
    int timeout_ms = 15000;
    qsizetype reply_limit = MAX_REPLY_BYTES;
    std::string user_agent;
  };

  QCoro::Task<ExchangeOutcome> _exchange(std::string url, std::string body, ExchangeOptions opts);
  void _finish_exchange(const std::shared_ptr<Exchange>& ex, ExchangeOutcome outcome);
  GatewayResult _read_outcome(const ExchangeOutcome& out, bool return_only) const;
  QCoro::Task<GatewayResult> _call_user(std::string func_name, ojson req);
  void _apply_sign_in_reply(const ojson& rsp);
  bool _apply_remote_settings(const ojson& list);
  void _load_cached_auth();
  void _save_cached_auth();
  std::string _language() const;
  QString _locale_property() const;
  void _set_locale_property(const QString& code);

  BackendHost _host;
  QNetworkAccessManager* _nam = nullptr;
  bool _closing = false;
  bool _sign_in_in_flight = false;
  GatewayResult _last_sign_in;
  WakeList _sign_in_waiters;
  std::vector<std::shared_ptr<Exchange>> _open;
  // Expires when the client is destroyed; coroutines check it after every resume.
  std::shared_ptr<char> _life = std::make_shared<char>(0);
};

}  // namespace qdr

