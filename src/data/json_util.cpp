/*
 * Reads typed values out of JSON and turns JSON and numbers into text, without shared state. The
 * keyed readers all go through read_any, which gives null for a missing key or a non-object, and
 * then check or convert the value found, so a bad field ends up as the caller's default, nullopt
 * or null. Parsing reports failure through flags, and only a fully accepted text yields a value.
 */
#include "data/json_util.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace qdr {

int64_t cut_to_int64(double v) {
  if (std::isnan(v)) return 0;
  // 2^63 is exactly representable; anything at or beyond it saturates.
  constexpr double LIMIT = 9223372036854775808.0;
  // Casting a double outside the int64 range is undefined, so both ends are tested before the
  // cast: 1e19 gives the maximum, while -2.7 passes both tests and becomes -2.
  if (v >= LIMIT) return std::numeric_limits<int64_t>::max();
  if (v <= -LIMIT) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(std::trunc(v));
}

std::optional<int64_t> to_opt_int(const ojson& v) {
  if (v.is_number_integer()) {
    if (v.is_number_unsigned()) {
      uint64_t u = v.get<uint64_t>();
      // Unsigned values above the int64 maximum saturate here; a plain cast of 9223372036854775808
      // would come out negative.
      if (u > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return std::numeric_limits<int64_t>::max();
      return static_cast<int64_t>(u);
    }
    return v.get<int64_t>();
  }
  if (v.is_number_float()) {
    double d = v.get<double>();
    // NaN has to be caught before cut_to_int64, which would turn it into 0 and hide the caller's
    // default.
    if (std::isnan(d)) return std::nullopt;
    return cut_to_int64(d);
  }
  return std::nullopt;
}

int64_t to_int64(const ojson& v, int64_t def) {
  auto o = to_opt_int(v);
  return o ? *o : def;
}

double to_real(const ojson& v, double def) {
  if (!v.is_number()) return def;
  double d = v.get<double>();
  return std::isnan(d) ? def : d;
}

// The result points into `obj`, so it must not be used after `obj` is changed or destroyed.
const ojson* read_any(const ojson& obj, std::string_view key) {
  if (!obj.is_object()) return nullptr;
  auto it = obj.find(key);
  if (it == obj.end()) return nullptr;
  return &*it;
}

int64_t read_int(const ojson& obj, std::string_view key, int64_t def) {
  const ojson* v = read_any(obj, key);
  return v ? to_int64(*v, def) : def;
}

std::optional<int64_t> opt_int(const ojson& obj, std::string_view key) {
  const ojson* v = read_any(obj, key);
  return v ? to_opt_int(*v) : std::nullopt;
}

double read_real(const ojson& obj, std::string_view key, double def) {
  const ojson* v = read_any(obj, key);
  return v ? to_real(*v, def) : def;
}

bool read_bool(const ojson& obj, std::string_view key, bool def) {
  const ojson* v = read_any(obj, key);
  // Only a JSON boolean counts; the number 1 or the text "true" gives `def`.
  return (v && v->is_boolean()) ? v->get<bool>() : def;
}

std::string read_str(const ojson& obj, std::string_view key, std::string_view def) {
  const ojson* v = read_any(obj, key);
  if (v && v->is_string()) return v->get<std::string>();
  return std::string(def);
}

const ojson* read_arr(const ojson& obj, std::string_view key) {
  const ojson* v = read_any(obj, key);
  return (v && v->is_array()) ? v : nullptr;
}

const ojson* read_obj(const ojson& obj, std::string_view key) {
  const ojson* v = read_any(obj, key);
  return (v && v->is_object()) ? v : nullptr;
}

ojson parse_json(std::string_view text, bool& ok) {
  std::string why;
  return parse_json(text, ok, why);
}

ojson parse_json(std::string_view text, bool& ok, std::string& why) {
  // The callback sees every nesting step, so depth is bounded while parsing.
  // Only the too deep value is dropped, so the parse still runs to the end and tells bad text apart.
  bool too_deep = false;
  ojson::parser_callback_t cb = [&](int d, ojson::parse_event_t ev, ojson&) {
    // The outermost container arrives with d = 0, so d + 1 is its nesting level: the 64th level (d
    // = 63) is kept and the 65th is refused.
    if ((ev == ojson::parse_event_t::object_start || ev == ojson::parse_event_t::array_start) &&
        d + 1 > MAX_JSON_DEPTH) {
      too_deep = true;
      return false;
    }
    return true;
  };
  // The last argument turns exceptions off, so bad text comes back as a discarded value.
  ojson v = ojson::parse(text.begin(), text.end(), cb, false);
  ok = !v.is_discarded() && !too_deep;
  why.clear();
  if (ok) return v;
  // Text that parses to the end is valid JSON that only the depth bound refused.
  why = too_deep && !v.is_discarded() ? "nested too deeply" : "not valid JSON";
  return ojson();
}

// Scalars count 0 and each container adds one, so 5 gives 0, [] gives 1 and [[1]] gives 2.
int json_depth(const ojson& v) {
  if (!v.is_structured()) return 0;
  int best = 0;
  for (const auto& e : v) best = std::max(best, json_depth(e));
  return best + 1;
}

std::string dump_json(const ojson& v) {
  return v.dump(-1, ' ', false, ojson::error_handler_t::replace);
}

std::string dump_json_pretty(const ojson& v) {
  return v.dump(2, ' ', false, ojson::error_handler_t::replace);
}

std::string format_real(double v) {
  if (std::isnan(v)) return "nan";
  if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
  // Negative zero also compares equal to 0.0, so it prints as "0" rather than "-0".
  if (v == 0.0) return "0";
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof(buf), v);
  // to_chars writes no terminating null, so the end of the text comes from res.ptr.
  return std::string(buf, res.ptr);
}

std::string format_int(int64_t v) {
  char buf[32];
  auto res = std::to_chars(buf, buf + sizeof(buf), v);
  return std::string(buf, res.ptr);
}

}  // namespace qdr
