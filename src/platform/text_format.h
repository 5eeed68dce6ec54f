#pragma once
// Filling translated texts that take arguments. Translations are data, so a text with a
// wrong, missing or extra placeholder must never crash or read memory: this formatter fills
// what it can, leaves the rest as written and logs the mismatch. Translated texts never go
// through printf-style functions.
//
// Positional: %s %d %i %f with the flags '-', '+', '0', a width and a precision (%+d, %02d,
// %.1f), and %% for a percent sign. Named: {name} with [A-Za-z0-9_] names.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include <QString>

namespace qdr {

class TextArg {
 public:
  TextArg(int v) : _v(static_cast<int64_t>(v)) {}
  TextArg(long v) : _v(static_cast<int64_t>(v)) {}
  TextArg(long long v) : _v(static_cast<int64_t>(v)) {}
  TextArg(unsigned v) : _v(static_cast<int64_t>(v)) {}
  TextArg(unsigned long v) : _v(v > static_cast<unsigned long>(INT64_MAX) ? INT64_MAX : static_cast<int64_t>(v)) {}
  TextArg(unsigned long long v)
      : _v(v > static_cast<unsigned long long>(INT64_MAX) ? INT64_MAX : static_cast<int64_t>(v)) {}
  TextArg(double v) : _v(v) {}
  TextArg(const char* v) : _v(std::string(v ? v : "")) {}
  TextArg(std::string v) : _v(std::move(v)) {}
  TextArg(std::string_view v) : _v(std::string(v)) {}
  TextArg(const QString& v) : _v(v.toStdString()) {}

  bool is_int() const { return std::holds_alternative<int64_t>(_v); }
  bool is_real() const { return std::holds_alternative<double>(_v); }
  bool is_text() const { return std::holds_alternative<std::string>(_v); }
  int64_t as_int() const;   // reals cut toward zero, texts 0
  double as_real() const;   // texts 0
  std::string as_text() const;

 private:
  std::variant<int64_t, double, std::string> _v;
};

using NamedArgs = std::vector<std::pair<std::string, TextArg>>;

// UTF-8 in, UTF-8 out.
std::string format_text_utf8(std::string_view text, const std::vector<TextArg>& args, const NamedArgs& named = {});
QString format_text(const QString& text, const std::vector<TextArg>& args, const NamedArgs& named = {});

// The placeholders of a text, for comparing translations: every positional one in order as
// written ("%+d"), then "{name}" for every named one, sorted. %% is not a placeholder.
std::vector<std::string> text_placeholders(std::string_view text);

}  // namespace qdr
