/*
 * Turns short path texts into pictures and keeps each result in one process-wide store. icon() and
 * gold_image() work alike: take the lock, look up a prefixed key, and on a miss parse, paint and
 * store before returning. Failures are stored as null images too, so they are not tried again.
 * gold() only wraps the stored picture in a style box with the caller's padding.
 */
#include "ui/kit/interface_art.h"

#include <QLinearGradient>
#include <QMutex>
#include <QMutexLocker>
#include <QPainter>
#include <QRegularExpression>

#include <optional>
#include <vector>

namespace qdr {

namespace {

// Held through lookup and painting, so two threads asking for the same picture paint it once.
// QMutex is not recursive: a function that holds it must not call icon(), gold_image() or gold().
QMutex& art_mutex() {
  static QMutex m;
  return m;
}
// One store for icons and gold pictures, keyed by kind or state name; a failed kind is kept null.
std::map<QString, QImage>& art_store() {
  static std::map<QString, QImage> store;
  return store;
}

struct GoldStops {
  const char* top;
  const char* mid;
  const char* bottom;
};

// An unknown state gives nullopt, which gold_image() turns into a stored null image.
std::optional<GoldStops> gold_stops(const QString& state) {
  if (state == "normal") return GoldStops{"#f7d58b", "#e1ac53", "#bf802f"};
  if (state == "hover") return GoldStops{"#fff0b7", "#f2c56c", "#e4a04b"};
  if (state == "pressed") return GoldStops{"#bb802e", "#cf9744", "#e6b860"};
  return std::nullopt;
}

}  // namespace

const std::map<QString, QString>& InterfaceArt::PATHS() {
  static const std::map<QString, QString> paths = {
      {"ECON", "M12 2 22 7 12 12 2 7Z M2 12 12 17 22 12 M2 17 12 22 22 17"},
      {"WAR", "M3 19 3 13 12 4 21 13 21 19 12 10Z M8 20 12 16 16 20"},
      {"DEF", "M12 2 21 6 20 14 17 18 12 22 7 18 4 14 3 6Z M12 6 12 17 M8 10 16 10"},
      {"close", "M5 5 19 19 M19 5 5 19"},
      {"confirm", "M12 2 21 7V17L12 22 3 17V7Z M7 12 11 16 17 9"},
      {"alert", "M12 2 23 21H1Z M12 9V14 M12 17V18"},
      {"info", "M12 2 21 7V17L12 22 3 17V7Z M12 11V16 M12 7V8"},
  };
  return paths;
}

// Numbers are collected until the next command letter or the end of the text, then flush() applies
// them to the letter before them. Coordinates are absolute whatever the letter's case. One error
// makes the whole result an empty path, never a partly drawn one.
QPainterPath InterfaceArt::parse_path(const QString& text, bool* ok) {
  // Group 4 catches whatever the other groups refuse, so a stray character fails the parse instead
  // of being skipped. ".5" fails this way, because a number needs a digit before its point.
  static const QRegularExpression token(QStringLiteral("([MLHVZmlhvz])|(-?\\d+(?:\\.\\d+)?)|([\\s,]+)|(.)"));
  QPainterPath path;
  bool good = true;
  QChar cmd;
  std::vector<double> nums;
  QPointF cur, start;
  bool has_start = false;
  auto flush = [&](bool final_cmd) {
    if (cmd.isNull()) {
      if (!nums.empty()) good = false;
      return;
    }
    const QChar c = cmd.toUpper();
    if (c == 'M' || c == 'L') {
      // Coordinates come in pairs, so an odd count fails: "M12 2 22" has three numbers.
      if (nums.size() % 2 != 0 || (nums.empty() && !final_cmd)) good = false;
      for (size_t i = 0; i + 1 < nums.size(); i += 2) {
        const QPointF p(nums[i], nums[i + 1]);
        // Only the first pair after M moves the pen. "M12 2 22 7" moves to (12, 2) and draws a
        // line to (22, 7).
        if (c == 'M' && i == 0) {
          path.moveTo(p);
          start = p;
          has_start = true;
        } else {
          path.lineTo(p);
        }
        cur = p;
      }
      if (nums.empty()) good = false;
    } else if (c == 'H' || c == 'V') {
      if (nums.empty() || !has_start) good = false;
      for (double v : nums) {
        // The other coordinate stays as it was: in "M9 1H63V39" the pen goes from (9, 1) to (63,
        // 1), then to (63, 39).
        cur = c == 'H' ? QPointF(v, cur.y()) : QPointF(cur.x(), v);
        path.lineTo(cur);
      }
    } else if (c == 'Z') {
      if (!nums.empty() || !has_start) good = false;
      path.closeSubpath();
      // Closing returns the pen to the subpath's start, and a following H or V takes its unchanged
      // coordinate from there.
      cur = start;
    }
    nums.clear();
  };
  auto it = token.globalMatch(text);
  while (it.hasNext()) {
    const auto m = it.next();
    if (m.capturedLength(1)) {
      flush(false);
      cmd = m.captured(1).at(0);
    } else if (m.capturedLength(2)) {
      nums.push_back(m.captured(2).toDouble());
    } else if (m.capturedLength(4)) {
      good = false;
    }
  }
  flush(true);
  if (ok) *ok = good && !path.isEmpty();
  return good ? path : QPainterPath();
}

QImage InterfaceArt::icon(const QString& kind) {
  QMutexLocker lock(&art_mutex());
  // The prefix keeps an icon kind and a gold state of the same name apart in the shared store.
  const QString key = QStringLiteral("icon:") + kind;
  auto& store = art_store();
  auto found = store.find(key);
  if (found != store.end()) return found->second;
  QImage img;
  const auto it = PATHS().find(kind);
  if (it != PATHS().end()) {
    bool ok = false;
    const QPainterPath path = parse_path(it->second, &ok);
    if (ok) {
      img = QImage(ICON_SIZE, ICON_SIZE, QImage::Format_ARGB32_Premultiplied);
      img.fill(Qt::transparent);
      // The painter lives in this block only, so painting has ended before the image is copied
      // into the store.
      QPainter p(&img);
      p.setRenderHint(QPainter::Antialiasing, true);
      // The 24-unit paths are doubled to 48 pixels, and the pen with them: 1.8 units become 3.6
      // pixels.
      p.scale(ICON_SIZE / 24.0, ICON_SIZE / 24.0);
      QPen pen(Qt::white, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
      p.strokePath(path, pen);
    }
  }
  // Unknown or unreadable kinds stay null from now on.
  store.emplace(key, img);
  return img;
}

QImage InterfaceArt::gold_image(const QString& state) {
  QMutexLocker lock(&art_mutex());
  const QString key = QStringLiteral("gold:") + state;
  auto& store = art_store();
  auto found = store.find(key);
  if (found != store.end()) return found->second;
  QImage img;
  if (const auto stops = gold_stops(state)) {
    img = QImage(64, 48, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    // The body keeps 1 pixel clear on every side of the 64 x 48 picture, enough for the outer half
    // (0.75) of the 1.5 outline below.
    const QPainterPath body = parse_path("M9 1H63V39L55 47H1V9Z");
    QLinearGradient g(0, 0, 0, 48);
    g.setColorAt(0.0, QColor(stops->top));
    g.setColorAt(0.52, QColor(stops->mid));
    g.setColorAt(1.0, QColor(stops->bottom));
    p.fillPath(body, g);
    p.strokePath(body, QPen(QColor("#ffe3a1"), 1.5));
    p.setOpacity(0.62);
    p.strokePath(parse_path("M10 3H61V38L54 45H3V10Z"), QPen(QColor("#72451b"), 1.0));
    // setOpacity replaces the earlier value rather than multiplying it: this line is drawn at 0.7,
    // not 0.7 x 0.62.
    p.setOpacity(0.7);
    p.strokePath(parse_path("M4 11L11 4H59"), QPen(QColor("#fff4c8"), 1.0));
  }
  store.emplace(key, img);
  return img;
}

StyleBox InterfaceArt::gold(const QString& state, int pad_x, int pad_y) {
  StyleBox box;
  box.kind = StyleBox::Kind::Texture;
  box.texture = gold_image(state);
  // The cut corners must fit inside the slice or they would stretch with the button. The deepest
  // reach 11 pixels, as in the highlight from (4, 11) to (11, 4), so a larger cut needs a larger
  // GOLD_SLICE.
  box.slice = QMargins(GOLD_SLICE, GOLD_SLICE, GOLD_SLICE, GOLD_SLICE);
  box.set_margins(pad_x, pad_y);
  return box;
}

}  // namespace qdr
