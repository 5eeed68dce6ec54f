/*
 * Fills placeholders in translated texts and lists them for comparison. format_text_utf8 walks the
 * text once, letting parse_spec and named_length recognise placeholders and render turn each
 * argument into padded text. text_placeholders uses the same two recognisers, so it lists exactly
 * what the formatter would try to fill. Whatever is not recognised is copied as it stands, and
 * mismatches are logged after the text has been built.
 */
#include "platform/text_format.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "data/error_log.h"
#include "data/json_util.h"

namespace qdr {

namespace {

constexpr int MAX_WIDTH = 64;
// Two digits could ask for 99; the cap keeps fixed_text within its buffer. The largest double has
// 309 digits, so with sign, point and 20 decimals it needs 331 of the 512 characters.
constexpr int MAX_PRECISION = 20;

// A precision of -1 means none was written, which differs from the 0 that "%.f" gives.
struct Spec {
  bool left = false;
  bool plus = false;
  bool zero = false;
  int width = 0;
  int precision = -1;
  char conv = 0;
  size_t length = 0;  // characters from '%' to the conversion, inclusive
};

// Reads a placeholder starting at text[pos] == '%'; false when it is none.
bool parse_spec(std::string_view text, size_t pos, Spec& spec) {
  size_t i = pos + 1;
  while (i < text.size() && (text[i] == '-' || text[i] == '+' || text[i] == '0')) {
    if (text[i] == '-') spec.left = true;
    if (text[i] == '+') spec.plus = true;
    if (text[i] == '0') spec.zero = true;
    ++i;
  }
  int digits = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
    // A third digit makes it no placeholder, so "%100d" stays as written. Leading zeros are taken
    // as flags before this, so "%007d" has width 7.
    if (++digits > 2) return false;
    spec.width = spec.width * 10 + (text[i] - '0');
    ++i;
  }
  if (i < text.size() && text[i] == '.') {
    ++i;
    spec.precision = 0;
    digits = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
      if (++digits > 2) return false;
      spec.precision = spec.precision * 10 + (text[i] - '0');
      ++i;
    }
  }
  if (i >= text.size()) return false;
  const char c = text[i];
  if (c != 's' && c != 'd' && c != 'i' && c != 'f') return false;
  spec.conv = c == 'i' ? 'd' : c;
  spec.width = std::min(spec.width, MAX_WIDTH);
  spec.precision = std::min(spec.precision, MAX_PRECISION);
  // For "%+03d" at position 0, i ends at 4 and the length is 5.
  spec.length = i - pos + 1;
  return true;
}

// The longest int64_t takes 20 characters, so the buffer suffices and the conversion cannot fail.
std::string int_text(int64_t v) {
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

// Takes six decimals when no precision is given, as printf does. std::to_chars ignores the locale,
// so the decimal mark is always a point.
std::string fixed_text(double v, int precision) {
  if (std::isnan(v)) return "nan";
  if (std::isinf(v)) return v < 0 ? "-inf" : "inf";
  char buf[512];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, precision < 0 ? 6 : precision);
  if (r.ec != std::errc()) return format_real(v);
  return std::string(buf, r.ptr);
}

// Width counts bytes, and a longer body is never cut. '-' wins over '0'. Zeros go after the sign:
// -42 with "%05d" has two to fill and becomes "-0042".
std::string pad(std::string body, const Spec& spec, bool numeric) {
  const size_t width = static_cast<size_t>(spec.width);
  if (body.size() >= width) return body;
  const size_t fill = width - body.size();
  if (spec.left) return body + std::string(fill, ' ');
  if (spec.zero && numeric) {
    const size_t sign = (!body.empty() && (body[0] == '-' || body[0] == '+')) ? 1 : 0;
    return body.substr(0, sign) + std::string(fill, '0') + body.substr(sign);
  }
  return std::string(fill, ' ') + body;
}

// %s accepts any argument and ignores precision. mismatch is only ever set, never cleared, so one
// flag can serve a whole text.
std::string render(const Spec& spec, const TextArg& arg, bool& mismatch) {
  if (spec.conv == 's') return pad(arg.as_text(), spec, false);
  if (arg.is_text()) {
    // A text where a number belongs: show the text rather than a made-up number.
    mismatch = true;
    return pad(arg.as_text(), spec, false);
  }
  std::string body;
  if (spec.conv == 'd') {
    body = int_text(arg.as_int());
  } else {
    body = fixed_text(arg.as_real(), spec.precision);
  }
  // Added before padding so that pad counts the sign in the width; zero also gets one, as "+0".
  if (spec.plus && !body.empty() && body[0] != '-') body.insert(body.begin(), '+');
  return pad(std::move(body), spec, true);
}

bool is_name_char(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// Length of "{name}" at text[pos] == '{', 0 when it is none.
size_t named_length(std::string_view text, size_t pos) {
  size_t i = pos + 1;
  while (i < text.size() && is_name_char(text[i])) ++i;
  // "{}" and "{a b}" give 0 and stay ordinary text. For "{gold}" i stops at 5, so the length is 6.
  if (i == pos + 1 || i >= text.size() || text[i] != '}') return 0;
  return i - pos + 1;
}

std::string excerpt(std::string_view text) {
  return std::string(text.substr(0, 80)) + (text.size() > 80 ? "..." : "");
}

}  // namespace

int64_t TextArg::as_int() const {
  if (auto* i = std::get_if<int64_t>(&_v)) return *i;
  if (auto* d = std::get_if<double>(&_v)) return cut_to_int64(*d);
  return 0;
}

double TextArg::as_real() const {
  if (auto* i = std::get_if<int64_t>(&_v)) return static_cast<double>(*i);
  if (auto* d = std::get_if<double>(&_v)) return *d;
  return 0.0;
}

std::string TextArg::as_text() const {
  if (auto* i = std::get_if<int64_t>(&_v)) return int_text(*i);
  if (auto* d = std::get_if<double>(&_v)) return format_real(*d);
  return std::get<std::string>(_v);
}

// Inserted values go straight to the output and are not scanned again, so a player name containing
// "%d" or "{x}" appears literally. Positional arguments are used in the order of their
// placeholders.
std::string format_text_utf8(std::string_view text, const std::vector<TextArg>& args, const NamedArgs& named) {
  std::string out;
  out.reserve(text.size() + 16);
  size_t next_arg = 0;
  // Flags collect the problems so that each kind is logged at most once per call.
  bool missing = false, bad_spec = false, wrong_type = false, missing_name = false;
  for (size_t i = 0; i < text.size();) {
    const char c = text[i];
    if (c == '%') {
      if (i + 1 < text.size() && text[i + 1] == '%') {
        out += '%';
        i += 2;
        continue;
      }
      Spec spec;
      if (!parse_spec(text, i, spec)) {
        // A lone percent sign ("50% off") stays as written.
        if (!args.empty()) bad_spec = true;
        out += '%';
        // Only the percent sign is consumed, so a {name} later in the text is still found.
        ++i;
        continue;
      }
      if (next_arg < args.size()) {
        out += render(spec, args[next_arg++], wrong_type);
      } else {
        missing = true;
        out.append(text.substr(i, spec.length));
      }
      i += spec.length;
      continue;
    }
    if (c == '{') {
      const size_t len = named_length(text, i);
      if (len > 0) {
        const std::string_view name = text.substr(i + 1, len - 2);
        auto it = std::find_if(named.begin(), named.end(), [&](const auto& p) { return p.first == name; });
        if (it != named.end()) {
          out += it->second.as_text();
        } else {
          // Without named arguments braces count as plain text and are not reported.
          if (!named.empty()) missing_name = true;
          out.append(text.substr(i, len));
        }
        i += len;
        continue;
      }
    }
    out += c;
    ++i;
  }
  const std::string where = " in \"" + excerpt(text) + "\"";
  if (missing) log_error("format_text: missing argument" + where);
  if (next_arg < args.size()) log_error("format_text: unused arguments" + where);
  if (bad_spec) log_error("format_text: bad placeholder" + where);
  if (wrong_type) log_error("format_text: text given for a number" + where);
  if (missing_name) log_error("format_text: missing named argument" + where);
  return out;
}

QString format_text(const QString& text, const std::vector<TextArg>& args, const NamedArgs& named) {
  return QString::fromStdString(format_text_utf8(text.toStdString(), args, named));
}

std::vector<std::string> text_placeholders(std::string_view text) {
  std::vector<std::string> positional;
  std::vector<std::string> names;
  for (size_t i = 0; i < text.size();) {
    if (text[i] == '%') {
      if (i + 1 < text.size() && text[i + 1] == '%') {
        i += 2;
        continue;
      }
      Spec spec;
      if (parse_spec(text, i, spec)) {
        positional.emplace_back(text.substr(i, spec.length));
        i += spec.length;
        continue;
      }
    } else if (text[i] == '{') {
      const size_t len = named_length(text, i);
      if (len > 0) {
        names.emplace_back(text.substr(i, len));
        i += len;
        continue;
      }
    }
    ++i;
  }
  // A translation may reorder names freely, so sorting makes the lists comparable, while repeats
  // are kept. "{b} %d {a}" gives "%d", "{a}", "{b}".
  std::sort(names.begin(), names.end());
  positional.insert(positional.end(), names.begin(), names.end());
  return positional;
}

}  // namespace qdr
