/*
 * Builds the record for each way a backend call can end and turns it into a dictionary; every
 * factory fills only the fields of its kind, so to_json can tell the kinds apart by which
 * optionals are set.
 */
#include "platform/backend/gateway_result.h"

namespace qdr {

GatewayResult GatewayResult::failure(std::string error) {
  GatewayResult r;
  r.error = std::move(error);
  return r;
}

GatewayResult GatewayResult::transport(int result, int http) {
  GatewayResult r;
  r.transport_result = result;
  r.http_code = http;
  return r;
}

GatewayResult GatewayResult::status(int http) {
  GatewayResult r;
  r.http_code = http;
  return r;
}

GatewayResult GatewayResult::reply(int64_t tars_ret, int64_t code, ojson rsp) {
  GatewayResult r;
  r.tars_ret = tars_ret;
  r.code = code;
  r.rsp = rsp.is_object() ? std::move(rsp) : ojson::object();
  // Both levels must be zero: tars_ret 0 with code -409 is a parsed reply, yet ok stays false.
  r.ok = tars_ret == 0 && code == 0;
  return r;
}

ojson GatewayResult::to_json() const {
  ojson out = ojson::object();
  out["ok"] = ok;
  if (tars_ret) {
    out["tars_ret"] = *tars_ret;
    out["code"] = code ? *code : -1;
    out["rsp"] = rsp;
    return out;
  }
  if (transport_result) out["transport_result"] = *transport_result;
  if (http_code) out["http_code"] = *http_code;
  if (!error.empty()) out["error"] = error;
  return out;
}

}  // namespace qdr
