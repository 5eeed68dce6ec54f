/*
 * Turns campaign numbers and states into display strings, colours and translation keys. The
 * functions hold no state and don't call into widgets; format_res_detail builds on
 * format_res_number, and the lookups each end in a fallback, so an unknown value still gets a
 * result.
 */
#include "ui/world/world_hud_text.h"

#include "platform/text_format.h"
#include "ui/kit/ui_text.h"

namespace qdr::world_hud_text {

QString format_res_number(int64_t value) {
  const bool negative = value < 0;
  // Unsigned subtraction wraps by definition, whereas negating INT64_MIN as a signed value would
  // overflow.
  const uint64_t magnitude = negative ? uint64_t{0} - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  QString digits = QString::number(magnitude);
  // Works from the right so an insertion leaves the positions still to come unshifted: 1234567
  // gets commas at 4, then at 1, giving 1,234,567. Stopping above 0 keeps 100 from becoming ,100.
  for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3) digits.insert(i, ',');
  return negative ? "-" + digits : digits;
}

QString separator(const QString& locale_code) {
  return locale_code.startsWith("zh") ? QString::fromUtf8("：") : QStringLiteral(": ");
}

QString format_res_detail(const QString& title, int64_t amount, int64_t daily, const QString& locale_code) {
  // A minus already comes from format_res_number, so just the plus is added here; zero reads +0.
  const QString rate_amount = (daily >= 0 ? "+" : "") + format_res_number(daily);
  const QString rate = ui::tr_fmt("UI_PER_DAY_FMT", {rate_amount});
  const QString pattern = locale_code.startsWith("zh") ? QString::fromUtf8("%s：%s（%s）") : QStringLiteral("%s: %s (%s)");
  return format_text(pattern, {title, format_res_number(amount), rate});
}

QString end_day_label(const QString& translated) {
  // The arrow goes together with its leading space first; removing the bare arrow first would
  // leave a double space in the middle of a text.
  QString t = translated;
  t.remove(QString::fromUtf8(" ▸"));
  t.remove(QString::fromUtf8("▸"));
  return QString::fromUtf8("▸ ") + t.trimmed();
}

QColor difficulty_color(const std::string& difficulty) {
  if (difficulty == "CASUAL") return QColor("#34D399");
  if (difficulty == "HARD") return QColor("#F59E0B");
  if (difficulty == "SINGULARITY") return QColor("#FB7185");
  return QColor("#38BDF8");
}

QColor mp_color(double fraction, double mp) {
  // The fraction wins over the points: half a bar is green even at 0.5 points, while at a fraction
  // of 0.2, 3 points give yellow and 0.5 give red.
  if (fraction > 0.35) return QColor("#34D399");
  if (mp >= 0.749) return QColor("#FACC15");
  return QColor("#F87171");
}

QColor tide_tone(TideStage stage) {
  switch (stage) {
    case TideStage::OUTBREAK:
    case TideStage::ACTIVE:
      return QColor("#FFC4B2");
    case TideStage::CLEARED:
      return QColor("#A7F3D0");
    case TideStage::WARNING:
      return QColor("#FFE0A1");
    case TideStage::QUIET:
      break;
  }
  return QColor("#DBB9D3");
}

const char* collapse_phase_key(int64_t phase) {
  switch (phase) {
    case 1:
      return "UI_COL_P1";
    case 2:
      return "UI_COL_P2";
    case 3:
      return "UI_COL_P3";
    default:
      return "UI_COL_P4";
  }
}

const char* result_key(const std::string& campaign_result) {
  if (campaign_result == "ONGOING") return "";
  if (campaign_result == "DEFEAT") return "UI_WORLD_RESULT_DEFEAT";
  if (campaign_result == "DRAW") return "UI_WORLD_RESULT_DRAW";
  return "UI_WORLD_RESULT_VICTORY";
}

}  // namespace qdr::world_hud_text
