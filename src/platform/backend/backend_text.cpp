/*
 * Stateless text helpers that each build a new string: they trim, filter, shorten, print JSON
 * values and percent-encode. All but clip_display_name work without decoding UTF-8; that one goes
 * through Qt to count whole code points.
 */
#include "platform/backend/backend_text.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

#include <QList>
#include <QString>

namespace qdr {

std::string trimmed(const std::string& s) {
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
  size_t b = 0, e = s.size();
  while (b < e && blank(s[b])) ++b;
  while (e > b && blank(s[e - 1])) --e;
  // Text that is entirely blank leaves b equal to e and gives an empty string.
  return s.substr(b, e - b);
}

std::string header_safe(const std::string& s) {
  std::string out;
  out.reserve(s.size());
  for (char c : s) {
    unsigned char u = static_cast<unsigned char>(c);
    // Characters are dropped, not replaced. Without CR and LF a value cannot break its header
    // line; non-ASCII letters vanish too.
    if (u >= 0x20 && u < 0x7F) out.push_back(c);
  }
  return out;
}

std::string clip_display_name(const std::string& name, int max_chars) {
  // Only a bounded prefix is decoded: a hostile name may be megabytes long.
  const size_t prefix = std::min<size_t>(name.size(), static_cast<size_t>(std::max(0, max_chars)) * 8 + 64);
  // UCS-4 gives one entry per code point, so the cut below cannot split a surrogate pair.
  QList<uint> chars = QString::fromUtf8(name.data(), static_cast<qsizetype>(prefix)).toUcs4();
  for (uint& c : chars) {
    const QChar::Category cat = QChar::category(static_cast<char32_t>(c));
    // Format characters (direction overrides among them) go too, except the joiner of emoji.
    if (cat == QChar::Other_Control || cat == QChar::Separator_Line || cat == QChar::Separator_Paragraph ||
        (cat == QChar::Other_Format && c != 0x200D))
      c = ' ';
  }
  QString out = QString::fromUcs4(reinterpret_cast<const char32_t*>(chars.constData()), chars.size()).trimmed();
  const QList<uint> kept = out.toUcs4();
  // The second trim matters when the cut falls right after a space.
  if (kept.size() > max_chars)
    out = QString::fromUcs4(reinterpret_cast<const char32_t*>(kept.constData()), std::max(0, max_chars)).trimmed();
  return out.toStdString();
}

std::string value_text(const ojson& v) {
  if (v.is_string()) return v.get<std::string>();
  if (v.is_boolean()) return v.get<bool>() ? "true" : "false";
  // Unsigned is tested first because is_number_integer is true for it as well, and values above
  // the int64_t maximum would come out negative.
  if (v.is_number_unsigned()) return std::to_string(v.get<uint64_t>());
  if (v.is_number_integer()) return std::to_string(v.get<int64_t>());
  if (v.is_number_float()) {
    double d = v.get<double>();
    if (!std::isfinite(d)) return std::isnan(d) ? "nan" : (d > 0 ? "inf" : "-inf");
    // Fixed notation has no exponent, so 1e21 is written as 22 digits; 400 characters are enough
    // for the longest double in this shortest form.
    std::array<char, 400> buf{};
    auto res = std::to_chars(buf.data(), buf.data() + buf.size(), d, std::chars_format::fixed);
    if (res.ec != std::errc()) return format_real(d);
    return std::string(buf.data(), res.ptr);
  }
  if (v.is_null()) return "";
  return dump_json(v);
}

std::string percent_encode(const std::string& s) {
  static const char* HEX = "0123456789ABCDEF";
  std::string out;
  out.reserve(s.size() * 3);
  for (char c : s) {
    // The unsigned copy keeps bytes from 0x80 up from giving a negative HEX index. UTF-8 is
    // encoded byte by byte: C3 A9 becomes %C3%A9.
    unsigned char u = static_cast<unsigned char>(c);
    bool keep = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '-' ||
                u == '_' || u == '.' || u == '~';
    if (keep) {
      out.push_back(c);
    } else {
      out.push_back('%');
      out.push_back(HEX[u >> 4]);
      out.push_back(HEX[u & 0xF]);
    }
  }
  return out;
}

}  // namespace qdr
