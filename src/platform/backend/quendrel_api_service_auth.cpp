// QuendrelApi: sign-in, the cached sign-in file and the account calls.

#include <algorithm>

#include "data/error_log.h"
#include "platform/backend/backend_text.h"
#include "platform/backend/quendrel_api_service.h"

namespace qdr {

// Without a host directory the file sits in the working directory, as "./" plus AUTH_FILE.
std::string QuendrelApi::auth_file_path() const {
  std::string dir = _host.user_data_dir ? _host.user_data_dir() : std::string(".");
  return dir + "/" + AUTH_FILE;
}

// Restores the last saved identity, gateway list and settings from disk. A missing hook, a missing
// file or text that isn't a JSON object returns before the first field is touched, so the values
// already in memory stay.
void QuendrelApi::_load_cached_auth() {
  if (!_host.read_file) return;
  auto text = _host.read_file(auth_file_path());
  if (!text) return;
  bool ok = false;
  ojson doc = parse_json(*text, ok);
  if (!ok || !doc.is_object()) return;
  user_id = read_int(doc, "user_id", 0);
  guid = read_str(doc, "guid");
  display_name = clip_display_name(read_str(doc, "display_name"), DISPLAY_NAME_MAX_CHARS);
  // Clamped while still 64 bits wide, so a huge stored number can't wrap when narrowed to int: -3
  // becomes 0, and a value above PROVIDER_APPLE becomes PROVIDER_APPLE.
  auth_provider = static_cast<int>(std::clamp<int64_t>(read_int(doc, "auth_provider", 0), 0, PROVIDER_APPLE));
  email = read_str(doc, "email");
  if (const ojson* urls = read_arr(doc, "gateway_urls"); urls && acceptable_gateway_list(*urls)) {
    gateway_urls.clear();
    for (const ojson& u : *urls) gateway_urls.push_back(u.get<std::string>());
    active_gateway_index %= static_cast<int>(gateway_urls.size());
  }
  // Values go through value_text() just as in _apply_remote_settings(), so a later sign-in
  // compares text with text and doesn't report a change merely because a number was stored.
  auto take_texts = [](const ojson& obj) {
    ojson out = ojson::object();
    for (const auto& [k, v] : obj.items()) out[k] = value_text(v);
    return out;
  };
  if (const ojson* rs = read_obj(doc, "remote_settings")) remote_settings = take_texts(*rs);
  if (const ojson* rv = read_obj(doc, "remote_setting_versions")) remote_setting_versions = take_texts(*rv);
}

void QuendrelApi::_save_cached_auth() {
  if (!_host.write_private_file) return;
  ojson doc = ojson::object();
  doc["user_id"] = user_id;
  doc["guid"] = guid;
  doc["display_name"] = display_name;
  doc["auth_provider"] = auth_provider;
  doc["email"] = email;
  doc["gateway_urls"] = gateway_urls;
  doc["remote_settings"] = remote_settings;
  doc["remote_setting_versions"] = remote_setting_versions;
  // The file holds the anonymous account's only credential: atomic and owner-only, failures skipped.
  (void)_host.write_private_file(auth_file_path(), dump_json(doc));
}

// Replaces both maps with the list's contents and tells whether anything differs. It is no merge:
// a key absent from the list disappears. Entries without an "akey" are skipped, and when a key
// occurs twice the later entry wins.
bool QuendrelApi::_apply_remote_settings(const ojson& list) {
  ojson values = ojson::object();
  ojson versions = ojson::object();
  for (const ojson& item : list) {
    if (!item.is_object()) continue;
    std::string key = read_str(item, "akey");
    if (key.empty()) continue;
    const ojson* v = read_any(item, "value");
    const ojson* ver = read_any(item, "version");
    values[key] = v ? value_text(*v) : std::string();
    versions[key] = ver ? value_text(*ver) : std::string("1");
  }
  // Compared before the moves below overwrite the old maps.
  bool changed = values != remote_settings || versions != remote_setting_versions;
  remote_settings = std::move(values);
  remote_setting_versions = std::move(versions);
  return changed;
}

// Copies a successful reply into the members. Identity fields are replaced just when the reply
// holds a usable value, so a partial reply doesn't erase the account; the provider and email, in
// contrast, fall back to anonymous and empty.
void QuendrelApi::_apply_sign_in_reply(const ojson& rsp) {
  if (const ojson* ub = read_obj(rsp, "userBase")) {
    if (auto uid = opt_int(*ub, "userId")) user_id = *uid;
    std::string g = read_str(*ub, "guid");
    // A guid of another length is ignored and the present one kept.
    if (g.size() == static_cast<size_t>(GUID_LENGTH)) guid = g;
  }
  const ojson empty = ojson::object();
  const ojson* profile = read_obj(rsp, "profile");
  if (!profile) profile = &empty;
  std::string name = clip_display_name(read_str(*profile, "displayName"), DISPLAY_NAME_MAX_CHARS);
  if (!name.empty()) display_name = name;
  int64_t provider = read_int(*profile, "provider", 0);
  auth_provider = (provider == PROVIDER_GOOGLE || provider == PROVIDER_APPLE) ? static_cast<int>(provider)
                                                                              : PROVIDER_ANONYMOUS;
  email = is_linked() ? read_str(*profile, "email") : std::string();
  // A server time outside years 1970..2200 is not a clock (and would overflow the offset).
  if (auto st = opt_int(rsp, "serverTime"); st && *st > 0 && *st < MAX_UNIX_MS) {
    // The offset is server minus local time: a server at 1700000005000 and a local clock at
    // 1700000000000 give 5000. With no host clock, now is 0 and the offset is the whole server
    // time.
    int64_t now = _host.unix_ms ? _host.unix_ms() : 0;
    if (now >= 0 && now < MAX_UNIX_MS) server_time_offset_ms = *st - now;
  }
  if (const ojson* urls = read_arr(rsp, "hostUrls"); urls && !urls->empty()) {
    // The list is taken whole or not at all; after a refusal the present gateways stay in use.
    if (acceptable_gateway_list(*urls)) {
      gateway_urls.clear();
      for (const ojson& u : *urls) gateway_urls.push_back(u.get<std::string>());
      // The index must fit the new list: 4 with three entries becomes 1. A negative index is
      // raised to 0 first, because % in C++ keeps the sign.
      active_gateway_index = std::max(0, active_gateway_index) % static_cast<int>(gateway_urls.size());
    } else {
      log_error("Gateway list from the backend refused: every entry must be an https address");
    }
  }
}

// Runs one sign-in from request to saved file. The arguments are taken by value since the
// coroutine frame outlives the call that started it. _life tells a resumed frame whether the
// service still exists, so it is tested after each suspension and after each signal before members
// are used again.
QCoro::Task<GatewayResult> QuendrelApi::sign_in(int provider, std::string id_token, std::string steam_id,
                                                std::string auth_code, std::string name_hint,
                                                std::string email_hint, bool confirm_switch) {
  std::weak_ptr<char> life = _life;
  const bool linked = !id_token.empty();
  // One sign-in request at a time; an anonymous caller shares the running one's result.
  while (_sign_in_in_flight) {
    // A loop and not a single test: when several linked callers are woken together, the first
    // raises the flag again and the others must go back to waiting.
    co_await _sign_in_waiters.wait();
    if (life.expired()) co_return GatewayResult::failure("shutdown");
    if (!linked) co_return _last_sign_in;
  }
  _sign_in_in_flight = true;
  ojson auth = ojson::object();
  auth["provider"] = provider;
  auth["idToken"] = id_token;
  auth["steamId"] = steam_id;
  if (linked) {
    auth["authorizationCode"] = auth_code;
    auth["displayName"] = name_hint;
    auth["email"] = email_hint;
    auth["confirmSwitch"] = confirm_switch;
  }
  ojson req = ojson::object();
  req["userBase"] = build_user_base();
  req["auth"] = std::move(auth);
  GatewayResult result = co_await call_tars("signIn", std::move(req));
  if (life.expired()) co_return result;
  // A failed sign-in changes neither the identity nor the file.
  if (result.ok) {
    _apply_sign_in_reply(result.rsp);
    bool settings_changed = false;
    if (const ojson* list = read_arr(result.rsp, "settings")) settings_changed = _apply_remote_settings(*list);
    if (settings_changed) {
      // A slot may destroy the service, hence the life test straight after.
      emit remote_settings_changed(remote_settings);
      if (life.expired()) co_return result;
    }
    _save_cached_auth();
  }
  _sign_in_in_flight = false;
  // Must be stored before wake_all(), because waiting anonymous callers return this value. The
  // flag is lowered first too, so that a woken linked caller can start its own request.
  _last_sign_in = result;
  emit sign_in_completed(result);
  if (life.expired()) co_return result;
  _sign_in_waiters.wake_all();
  co_return result;
}

// Gives an empty object for every result except a conflict that carries a profile. The profile is
// copied, so clipping the name leaves the result itself unchanged.
ojson QuendrelApi::conflict_profile_of(const GatewayResult& result) {
  if (result.code_or(0) != CODE_AUTH_CONFLICT) return ojson::object();
  const ojson* p = read_obj(result.rsp, "conflictProfile");
  if (!p) return ojson::object();
  ojson out = *p;
  if (const ojson* name = read_any(out, "displayName"); name && name->is_string())
    out["displayName"] = clip_display_name(name->get<std::string>(), DISPLAY_NAME_MAX_CHARS);
  return out;
}

// Forgets the account in memory and on disk. The gateway list is kept, so the next sign-in still
// has the addresses it learned.
void QuendrelApi::clear_cached_auth() {
  remote_settings = ojson::object();
  remote_setting_versions = ojson::object();
  user_id = 0;
  guid.clear();
  display_name.clear();
  auth_provider = 0;
  email.clear();
  if (_host.remove_file) (void)_host.remove_file(auth_file_path());
}

// The result is that of the fresh sign-in, not of the sign-out. If it fails, the old account is
// still forgotten.
QCoro::Task<GatewayResult> QuendrelApi::sign_out_oauth() {
  clear_cached_auth();
  co_return co_await sign_in();
}

QCoro::Task<GatewayResult> QuendrelApi::delete_account(std::function<void()> on_forgotten) {
  if (!can_manage_account()) co_return GatewayResult::failure("linked_account_required");
  std::weak_ptr<char> life = _life;
  ojson req = ojson::object();
  req["userBase"] = build_user_base();
  GatewayResult result = co_await call_tars("deleteAccount", std::move(req));
  // After a refusal the local account stays as it was.
  if (life.expired() || !result.ok) co_return result;
  clear_cached_auth();
  // Runs once the local identity is wiped and before the new sign-in starts. The caller gets the
  // result of the deletion; that of the sign-in is dropped.
  if (on_forgotten) on_forgotten();
  (void)co_await sign_in();
  co_return result;
}

QCoro::Task<GatewayResult> QuendrelApi::update_profile(std::string new_name, std::string new_email) {
  if (!can_manage_account()) co_return GatewayResult::failure("linked_account_required");
  std::weak_ptr<char> life = _life;
  ojson req = ojson::object();
  req["userBase"] = build_user_base();
  req["displayName"] = new_name;
  req["email"] = new_email;
  GatewayResult result = co_await call_tars("updateProfile", std::move(req));
  if (life.expired() || !result.ok) co_return result;
  // An empty argument leaves the local field alone. Both fields change after the server has
  // agreed, so a failed call needs no undoing.
  if (!new_name.empty()) display_name = clip_display_name(new_name, DISPLAY_NAME_MAX_CHARS);
  if (!new_email.empty()) email = new_email;
  _save_cached_auth();
  co_return result;
}

}  // namespace qdr
