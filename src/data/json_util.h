#pragma once
// Tolerant readers for JSON records: a wrong type or NaN reads as missing,
// reals that must be whole numbers are cut toward zero with saturation.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace qdr {

using ojson = nlohmann::ordered_json;

// Deepest nesting accepted from outside input.
inline constexpr int MAX_JSON_DEPTH = 64;

// Cuts a real toward zero, saturating at the int64 range; NaN gives 0.
int64_t cut_to_int64(double v);

// A number (integer or real) as a whole number; anything else gives `def`.
int64_t to_int64(const ojson& v, int64_t def);
std::optional<int64_t> to_opt_int(const ojson& v);
double to_real(const ojson& v, double def);

int64_t read_int(const ojson& obj, std::string_view key, int64_t def);
std::optional<int64_t> opt_int(const ojson& obj, std::string_view key);
double read_real(const ojson& obj, std::string_view key, double def);
bool read_bool(const ojson& obj, std::string_view key, bool def);
std::string read_str(const ojson& obj, std::string_view key, std::string_view def = {});
// Pointer into `obj` when the key holds an array / object, else nullptr.
const ojson* read_arr(const ojson& obj, std::string_view key);
const ojson* read_obj(const ojson& obj, std::string_view key);
// The value under `key` whatever its type, or nullptr.
const ojson* read_any(const ojson& obj, std::string_view key);

// Parses without exceptions; `ok` is false for bad text or nesting deeper than MAX_JSON_DEPTH.
ojson parse_json(std::string_view text, bool& ok);
// Same; on failure `why` tells "nested too deeply" (valid JSON over the bound) from "not valid JSON".
ojson parse_json(std::string_view text, bool& ok, std::string& why);
int json_depth(const ojson& v);

// Compact dump that replaces invalid UTF-8 instead of throwing.
std::string dump_json(const ojson& v);
std::string dump_json_pretty(const ojson& v);

// Shortest round-trip text of a real, locale-free ("1.5", "2", "-0.25").
std::string format_real(double v);
std::string format_int(int64_t v);

}  // namespace qdr
