#pragma once
// The campaign HUD's texts and state colours, apart from the widgets so they can be checked alone.

#include <cstdint>

#include <QColor>
#include <QString>

#include "sim/campaign/campaign_records.h"

namespace qdr::world_hud_text {

// "1,000", "-1,500", "0": grouped in threes on the unsigned magnitude, so the most negative amount prints too.
QString format_res_number(int64_t value);
// "title: amount (rate)", full-width in Chinese.
QString format_res_detail(const QString& title, int64_t amount, int64_t daily, const QString& locale_code);
// ": " or the full-width colon.
QString separator(const QString& locale_code);
// The end-day command with its arrow standing once.
QString end_day_label(const QString& translated);
// The difficulty's state colour (sky blue for any unknown key).
QColor difficulty_color(const std::string& difficulty);
// The movement-point bar's colour for a fraction and the points left.
QColor mp_color(double fraction, double mp);
// The heat pill's tone by tide stage.
QColor tide_tone(TideStage stage);
// "UI_COL_P1".."UI_COL_P4" for a phase (any other value is the last).
const char* collapse_phase_key(int64_t phase);
// The translation key of a finished campaign's result; "" while ongoing.
const char* result_key(const std::string& campaign_result);

}  // namespace qdr::world_hud_text
