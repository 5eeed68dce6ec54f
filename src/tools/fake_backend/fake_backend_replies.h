#pragma once
// The base record every fake servant answer carries.

#include <cstdint>

#include "data/json_util.h"

namespace qdr {

inline ojson base_code(int64_t code) {
  ojson rsp = ojson::object();
  rsp["base"] = ojson{{"code", code}};
  return rsp;
}
inline ojson base_ok() { return base_code(0); }

}  // namespace qdr
