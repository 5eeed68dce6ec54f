// Skill, resource, relic and siege-drone icons: hex badges with line glyphs in the interface's
// colours, one accent per skill family.

#include <QLinearGradient>
#include <QPainterPath>
#include <QRadialGradient>
#include <QRegularExpression>

#include <cmath>
#include <string>

#include "asset_gen.h"
#include "data/data_loader.h"
#include "gen_ui_paint.h"

namespace qdr::assetgen {
namespace {

using namespace ui;

// Draws the small icons and writes each one as a PNG through an AssetWriter. Most follow one
// recipe: pick an accent colour, paint a backing, then scale a 24-unit line glyph so that it sits
// centred on the canvas. Skills and resources take both glyph and colour from tables here,
// protocols take their colour from game data, and relics take colour from data and glyph from a
// hash of their id. The siege drone and the sign-in marks are drawn shape by shape.
// generate_ui_icons runs the writers, which share no state and write separate files.
struct SkillArt {
  const char* id;
  const char* color;
  const char* glyph;  // 24 x 24 path
};

// Economy gold, war red, defence blue, knowledge violet, the three model skills their own hues.
const SkillArt SKILLS[] = {
    {"SK_LOGISTICS", "#F2C56C", "M4 8 12 4 20 8 12 12Z M4 8V16L12 20V12 M20 8V16L12 20"},
    {"SK_PATHFIND", "#6EE7B7", "M12 3 15 12 12 21 9 12Z M3 12H7 M17 12H21 M12 12V12"},
    {"SK_ESTATES", "#F2C56C", "M4 20H20 M6 20V10L12 5 18 10V20 M10 20V14H14V20"},
    {"SK_SCOUTING", "#7DD3FC", "M2 12 7 7H17L22 12 17 17H7Z M12 9 15 12 12 15 9 12Z"},
    {"SK_OFFENSE", "#F87171", "M5 19 17 7 M17 7 19 3 21 5 17 7 M8 14 10 16 M4 20 6 18"},
    {"SK_ARMORER", "#60A5FA", "M12 3 19 6V12L12 21 5 12V6Z M12 7V16"},
    {"SK_ARCHERY", "#F87171", "M6 3 6 21 M6 3 16 12 6 21 M3 12H21 M18 9 21 12 18 15"},
    {"SK_TACTICS", "#FBBF24", "M6 21V3 M6 4H18L15 8 18 12H6 M4 21H10"},
    {"SK_RESISTANCE", "#60A5FA", "M12 3 20 7V13L12 21 4 13V7Z M8 12 11 15 16 9"},
    {"SK_ARTILLERY", "#FB923C", "M3 17 17 9 M15 6 19 13 M3 17 5 21H11L9 17 M18 5 21 3"},
    {"SK_WISDOM", "#C084FC", "M4 5H10L12 7 14 5H20V19H14L12 21 10 19H4Z M12 7V21"},
    {"SK_INTEL", "#A78BFA", "M7 7H17V17H7Z M10 7V4 M14 7V4 M10 20V17 M14 20V17 M4 10H7 M4 14H7 M17 10H20 M17 14H20"},
    {"SK_SORCERY", "#E879F9", "M12 2 14 10 22 12 14 14 12 22 10 14 2 12 10 10Z"},
    {"SK_INFRA_M", "#38BDF8", "M5 4H19V9H5Z M5 10H19V15H5Z M5 16H19V21H5Z M8 6.5H9 M8 12.5H9 M8 18.5H9"},
    {"SK_DIFF_M", "#5EEAD4", "M2 12 5 8 8 16 11 6 14 18 17 9 20 14 22 12"},
    {"SK_RED_ALIGN_M", "#F43F5E", "M6 11H18V21H6Z M8 11V7L12 4 16 7V11 M12 14V18"},
};

// The id becomes the file name, so renaming an entry in SKILLS renames its icon.
void write_skill_icons(AssetWriter& w) {
  for (const SkillArt& s : SKILLS) {
    QImage img = blank(128, 128);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    const QColor accent(s.color);
    hex_badge(p, QPointF(64, 64), 54, accent);
    // Scale 3 turns the 24-unit box into 72 px, and 28 + 36 = 64 puts its middle on the badge's
    // centre. Scale and offset have to change together.
    stroke_glyph(p, glyph(s.glyph, 3.0, QPointF(28, 28)), accent.lighter(125), 5.0);
    p.end();
    w.write_image(QString("icons/%1.png").arg(s.id), img);
  }
}

// Holds no colour, unlike SkillArt, because the accent is looked up by school when the icon is
// drawn.
struct ProtocolArt {
  const char* id;
  const char* glyph;  // 24 x 24 path
};

// One glyph a protocol (straight segments only, as the glyph reader takes); the ring takes its school's colour, as the skill book's borders do.
const ProtocolArt PROTOCOLS[] = {
    {"P_DIF_LIGHTNING", "M14 2 6 13H11L9 22 18 10H13Z"},
    {"P_INF_IMPLOSION", "M12 4V9 M12 15V20 M4 12H9 M15 12H20 M6 6 9.5 9.5 M18 6 14.5 9.5 M6 18 9.5 14.5 M18 18 14.5 14.5"},
    {"P_DIF_CHAIN_DIST", "M3 8 8 4 M8 4 12 12 M12 12 17 6 M17 6 21 14 M21 14 16 20"},
    {"P_RED_INFERNO", "M12 2 16 8 18 13 17 17 14 20H10L7 17 6 13 8 9 10 12Z"},
    {"P_RED_MELTDOWN", "M12 3 21 19H3Z M12 9V14 M12 16.5V17"},
    {"P_INF_SLOW", "M12 3 18.4 5.6 21 12 18.4 18.4 12 21 5.6 18.4 3 12 5.6 5.6Z M12 7V12L9 14"},
    {"P_DIF_HASTE", "M4 6 10 12 4 18 M11 6 17 12 11 18 M18 6V18"},
    {"P_ALG_BLESS", "M12 3 14 10 21 12 14 14 12 21 10 14 3 12 10 10Z"},
    {"P_INF_WEAKNESS", "M5 5 19 19 M12 3 20 8V14 M4 10V14L12 21 16 18"},
    {"P_ALG_DISPEL", "M5 19 19 5 M8 5H5V8 M16 19H19V16 M12 9 15 12 12 15 9 12Z"},
    {"P_INF_STONE_SKIN", "M5 5H19V19H5Z M5 12H19 M12 5V19"},
    {"P_DIF_PRUNE", "M6 6 18 18 M18 6 6 18 M4 12H8 M16 12H20"},
    {"P_INF_SHIELD", "M12 3 19 6V12L12 21 5 12V6Z M9 9H15V14H9Z"},
    {"P_INF_AIR_SHIELD", "M4 14 8 10 12 9 16 10 20 14 M7 17 10 14.5H14L17 17 M12 3V7"},
    {"P_INF_FORGET", "M3 12 8 7H16L21 12 16 17H8Z M5 5 19 19"},
    {"P_ALG_PRAYER", "M12 3V21 M6 9H18 M8 21H16"},
    {"P_ALG_LAW_VEIL", "M5 4H19V20H5Z M8 8H16 M8 12H16 M8 16H12 M3 12H5 M19 12H21"},
    {"P_RED_BLIND", "M3 12 8 8H16L21 12 M9 12 12 15 15 12 M7 16 5 19 M12 17V20 M17 16 19 19"},
    {"P_RED_BERSERK", "M4 20 14 10 M10 4 20 14 M14 4 20 4 20 10 M4 4 8 8"},
    {"P_INF_RESURRECT", "M12 4V20 M4 12H20 M8 4H16 M8 20H16"},
    {"P_INF_FORCE_FIELD", "M4 20V10L8 5H16L20 10V20 M8 20V12L10 9H14L16 12V20"},
    {"P_ALG_TELEPORT", "M5 5H10V10H5Z M14 14H19V19H14Z M10 7.5H16V14 M13 11 16 14 19 11"},
    {"P_ALG_CLONE", "M4 8H14V20H4Z M10 4H20V16 M14 16H20"},
    {"P_INF_TOWN_PORTAL", "M6 21V9L12 4 18 9V21 M9 21V15L12 12 15 15V21"},
    {"P_DIF_DIM_DOOR", "M7 3H17V21H7Z M10 12H11 M3 12 6 9 M3 12 6 15 M3 12H7"},
};

// An unknown school, or none at all, falls through to the pale blue at the end.
QColor school_colour(const std::string& school) {
  if (school == "STRIKE") return QColor("#EF4444");
  if (school == "SUPPORT") return QColor("#EAB308");
  if (school == "DISRUPT") return QColor("#A855F7");
  if (school == "MANEUVER") return QColor("#38BDF8");
  return QColor("#7DD3FC");
}

// Walks the glyph table, not the loaded data. A protocol found only in protocols.json gets no
// icon, while an entry here without a record is still drawn, in the fallback colour.
void write_protocol_icons(AssetWriter& w) {
  DataLoader data;
  data.load_table("protocols.json", "protocols", data.protocols);
  for (const ProtocolArt& a : PROTOCOLS) {
    // The record may be null, so it is tested before its school is read.
    const ojson* rec = data.protocols.find(a.id);
    const QColor accent = school_colour(rec ? read_str(*rec, "school") : "");
    QImage img = blank(96, 96);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    const QPointF c(48, 48);
    glow(p, c, 46, accent, 0.45);
    QRadialGradient fill(c, 38);
    // Nearly opaque, so the disc hides the glow behind it and the glow shows mainly as a halo
    // outside the ring.
    fill.setColorAt(0, QColor(30, 41, 59, 245));
    fill.setColorAt(1, QColor(8, 12, 22, 245));
    p.setBrush(fill);
    p.setPen(QPen(accent, 4));
    p.drawEllipse(c, 38, 38);
    // The same centring as for skills: 24 x 2.2 = 52.8, and 21.6 + 26.4 = 48.
    stroke_glyph(p, glyph(a.glyph, 2.2, QPointF(21.6, 21.6)), accent.lighter(135), 3.6);
    p.end();
    w.write_image(QString("icons/%1.png").arg(a.id), img);
  }
}

void write_siege_drone(AssetWriter& w) {
  QImage img = blank(128, 128);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing, true);
  glow(p, QPointF(64, 66), 60, CYAN, 0.8);
  // Four rotors on arms around a hexagonal body.
  const QPointF c(64, 64);
  for (int i = 0; i < 4; ++i) {
    // Starting at 45 degrees sets the rotors on the diagonals. The first lands at 64 + 38 x 0.707,
    // about (91, 91).
    const qreal a = (45.0 + 90.0 * i) * M_PI / 180.0;
    const QPointF r(c.x() + 38 * std::cos(a), c.y() + 38 * std::sin(a));
    p.setPen(QPen(QColor("#94A3B8"), 6, Qt::SolidLine, Qt::RoundCap));
    // The arm goes under its rotor, whose translucent disc lets it show through. The inner ends of
    // the arms are covered later by the body.
    p.drawLine(c, r);
    QRadialGradient rg(r, 18);
    rg.setColorAt(0, QColor(125, 211, 252, 170));
    rg.setColorAt(1, QColor(125, 211, 252, 20));
    p.setPen(QPen(CYAN_LIGHT, 2));
    p.setBrush(rg);
    p.drawEllipse(r, 17, 17);
  }
  QLinearGradient body(64, 40, 64, 90);
  body.setColorAt(0, QColor("#E2E8F0"));
  body.setColorAt(1, QColor("#475569"));
  p.setPen(QPen(QColor("#0F172A"), 3));
  p.setBrush(body);
  // Drawn after all four arms to hide where they meet.
  p.drawPath(hex_path(c, 22));
  p.setPen(Qt::NoPen);
  p.setBrush(RED);
  p.drawEllipse(QPointF(64, 66), 6, 6);
  p.setBrush(QColor(255, 255, 255, 200));
  // A small highlight, up and to the left of the red eye's centre.
  p.drawEllipse(QPointF(62, 64), 2, 2);
  p.end();
  w.write_image("icons/icon_siege_drone.png", img);
}

// The code field becomes the file name under resources/.
void write_resources(AssetWriter& w) {
  struct Res {
    const char* code;
    const char* color;
    const char* glyph;
  };
  // Capital, power, steel, silicon, data, rare earth.
  const Res list[] = {
      {"cap", "#FCD34D", "M12 4 19 8V16L12 20 5 16V8Z M12 8V16 M9 10H14 M10 14H15"},
      {"pwr", "#FDE047", "M13 2 6 13H11L10 22 18 10H13Z"},
      {"stl", "#CBD5E1", "M3 15 8 9H21L16 15Z M3 15V18H16V15 M16 18 21 12V9"},
      {"sil", "#93C5FD", "M12 3 21 12 12 21 3 12Z M12 7 17 12 12 17 7 12Z M3 12H21"},
      {"dat", "#5EEAD4", "M12 3 20 7.5V16.5L12 21 4 16.5V7.5Z M4 7.5 12 12 20 7.5 M12 12V21"},
      {"rar", "#F0ABFC", "M12 2 17 8 12 22 7 8Z M7 8H17 M12 2V22"},
  };
  for (const Res& r : list) {
    QImage img = blank(64, 64);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    const QColor c(r.color);
    glow(p, QPointF(32, 32), 30, c, 0.55);
    // One path serves both the tint and the outline, so the two line up. At scale 2.2 the box is
    // 52.8 px, and 5.6 + 26.4 = 32 centres it.
    QPainterPath path = glyph(r.glyph, 2.2, QPointF(5.6, 5.6));
    QColor fill = c;
    fill.setAlphaF(0.30f);
    // Single straight lines in a glyph enclose no area, so they appear in the stroke alone.
    p.fillPath(path, fill);
    stroke_glyph(p, path, c, 3.0);
    p.end();
    w.write_image(QString("resources/%1.png").arg(r.code), img);
  }
}

// 32-bit FNV-1a: xor in a byte, then multiply, with unsigned overflow wrapping as the hash
// intends. The result depends on nothing but the bytes, so it stays the same between runs and
// platforms, which std::hash does not promise. "a" gives 0xE40C292C.
uint32_t fnv1a(const std::string& s) {
  uint32_t h = 2166136261u;
  // Reading bytes as unsigned keeps values above 127 from being sign-extended into the upper bits
  // of h.
  for (unsigned char ch : s) {
    h ^= ch;
    h *= 16777619u;
  }
  return h;
}

// Walks the loaded table, so a new relic in relics.json gets an icon without a change here.
// Several relics can share a glyph, as there are eight to choose from.
void write_relics(AssetWriter& w) {
  DataLoader data;
  data.load_table("relics.json", "relics", data.relics);
  const char* glyphs[] = {
      "M12 3 20 12 12 21 4 12Z",
      "M12 2 14.5 9H22L16 13.5 18.5 21 12 16.5 5.5 21 8 13.5 2 9H9.5Z",
      "M6 4H18V20H6Z M9 8H15 M9 12H15 M9 16H13",
      "M5 12 12 5 19 12 12 19Z M12 9 15 12 12 15 9 12Z",
      "M4 20 20 4 M14 4H20V10 M4 14V20H10",
      "M12 3 19 7V17L12 21 5 17V7Z M9 12H15 M12 9V15",
      "M3 12H21 M12 3V21 M6 6 18 18 M18 6 6 18",
      "M7 3H17L20 9 12 21 4 9Z M4 9H20 M9 3 12 9 15 3",
  };
  for (const std::string& id : data.relics.ids()) {
    const ojson* rec = data.relics.find(id);
    const std::string rarity = rec ? read_str(*rec, "rarity") : "";
    // Slate stays for any rarity not tested below, including a missing one. Legendary and mythic
    // share the amber.
    QColor accent("#94A3B8");
    if (rarity == "RARE") accent = QColor("#38BDF8");
    else if (rarity == "EPIC") accent = QColor("#C084FC");
    else if (rarity == "LEGENDARY" || rarity == "MYTHIC") accent = QColor("#F59E0B");
    const QString qid = QString::fromStdString(id);
    static const QRegularExpression safe("^[A-Za-z0-9_]+$");
    // The id goes into a file path, so one that is empty or holds a slash, dot or space is skipped
    // and gets no icon.
    if (!safe.match(qid).hasMatch()) continue;
    QImage img = blank(128, 128);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    hex_badge(p, QPointF(64, 64), 54, accent);
    const uint32_t h = fnv1a(id);
    // The remainder picks the glyph, so a relic keeps its shape when the table is reordered. For
    // "a" it is 4, the fifth glyph. Adding or removing a glyph changes the divisor and reshuffles
    // most relics.
    const char* g = glyphs[h % (sizeof(glyphs) / sizeof(glyphs[0]))];
    QPainterPath path = glyph(g, 2.8, QPointF(30.4, 30.4));
    QColor fill = accent;
    fill.setAlphaF(0.22f);
    p.fillPath(path, fill);
    stroke_glyph(p, path, accent.lighter(130), 4.0);
    p.end();
    w.write_image(QString("relics/%1.png").arg(qid), img);
  }
}

// The two sign-in marks of the account page: an apple silhouette in black on a transparent
// canvas with margins (the page crops it to its opaque area) and a four-colour "G" ring.
void write_sign_in_marks(AssetWriter& w) {
  {
    QImage img = blank(96, 96);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    // The outline starts at the dip in the top, runs down the left side, along the bottom and up
    // the right. Each curve begins where the last one ended, so moving an end point bends two
    // curves. The one from (78, 60) to (74, 38) bows inward to about x = 71, which makes the
    // hollow on the right.
    QPainterPath body;
    body.moveTo(48, 34);
    body.cubicTo(40, 28, 22, 28, 20, 48);
    body.cubicTo(18, 66, 32, 84, 40, 84);
    body.cubicTo(44, 84, 45, 82, 48, 82);
    body.cubicTo(51, 82, 52, 84, 56, 84);
    body.cubicTo(64, 84, 76, 70, 78, 60);
    body.cubicTo(70, 56, 68, 44, 74, 38);
    body.cubicTo(68, 30, 56, 28, 48, 34);
    body.closeSubpath();
    QPainterPath bite;
    bite.addEllipse(QPointF(82, 50), 9, 11);
    p.fillPath(body.subtracted(bite), QColor("#000000"));
    QPainterPath leaf;
    // The leaf starts 4 px above the body's dip, which leaves a gap between the two shapes.
    leaf.moveTo(48, 30);
    leaf.cubicTo(48, 20, 54, 12, 62, 12);
    leaf.cubicTo(62, 22, 56, 30, 48, 30);
    p.fillPath(leaf, QColor("#000000"));
    p.end();
    w.write_image("ui/icon_apple_black.png", img);
  }
  {
    QImage img = blank(96, 96);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    // The ring has radius 34 around (48, 48). With the 15 px pen it covers radii 26.5 to 41.5 and
    // stays within the canvas.
    const QRectF ring(14, 14, 68, 68);
    QPen pen;
    pen.setWidthF(15);
    // QPen's default square cap would push each colour past its angle and into its neighbour.
    pen.setCapStyle(Qt::FlatCap);
    struct Arc {
      const char* color;
      int start, span;  // degrees, counter-clockwise from three o'clock
    };
    // Each arc starts where the one before ends: 40, 140, 210, 320, then 360. The span from 0 to
    // 40 degrees stays open as the mouth of the letter.
    const Arc arcs[] = {{"#EA4335", 40, 100}, {"#FBBC05", 140, 70}, {"#34A853", 210, 110}, {"#4285F4", 320, 40}};
    for (const Arc& a : arcs) {
      pen.setColor(QColor(a.color));
      p.setPen(pen);
      // Qt measures arcs in sixteenths of a degree, so 40 degrees is passed as 640.
      p.drawArc(ring, a.start * 16, a.span * 16);
    }
    // The crossbar runs from the centre to the right, 7 px above and below y = 48. It has the blue
    // of the last arc, which ends at three o'clock, so the two join without a seam.
    p.fillRect(QRectF(48, 41, 34, 14), QColor("#4285F4"));
    p.end();
    w.write_image("ui/icon_google_color.png", img);
  }
}

// The writers can run in any order. Those for protocols and relics load their own data tables
// first.
void generate_ui_icons(AssetWriter& w) {
  write_sign_in_marks(w);
  write_skill_icons(w);
  write_siege_drone(w);
  write_protocol_icons(w);
  write_resources(w);
  write_relics(w);
}

}  // namespace
}  // namespace qdr::assetgen

QDR_ASSET_GENERATOR("ui_icons", qdr::assetgen::generate_ui_icons);
