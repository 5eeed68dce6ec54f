#pragma once
// The record every backend call returns: a parsed reply, a transport failure,
// a bad HTTP status, or an error found before or after the exchange.

#include <cstdint>
#include <optional>
#include <string>

#include <QMetaType>

#include "data/json_util.h"

namespace qdr {

// How an HTTP request that did not complete ended.
enum TransportResult : int {
  TRANSPORT_CANT_CONNECT = 1,
  TRANSPORT_CONNECTION_ERROR = 2,
  TRANSPORT_TIMEOUT = 3,
  TRANSPORT_BODY_TOO_LARGE = 4,
  TRANSPORT_TLS_ERROR = 5,
};

struct GatewayResult {
  bool ok = false;
  // Present for a parsed reply.
  std::optional<int64_t> tars_ret;
  std::optional<int64_t> code;
  ojson rsp = ojson::object();
  // Present for a request that did not complete (both) or a status other than 200 (http_code alone).
  std::optional<int> transport_result;
  std::optional<int> http_code;
  std::string error;

  bool parsed() const { return tars_ret.has_value(); }
  int64_t code_or(int64_t def) const { return code ? *code : def; }

  static GatewayResult failure(std::string error);
  static GatewayResult transport(int result, int http_code);
  static GatewayResult status(int http_code);
  static GatewayResult reply(int64_t tars_ret, int64_t code, ojson rsp);

  // The dictionary form, with the keys of its kind only.
  ojson to_json() const;
};

}  // namespace qdr

Q_DECLARE_METATYPE(qdr::GatewayResult)
// JSON records travel in signals of the backend services.
Q_DECLARE_METATYPE(qdr::ojson)
