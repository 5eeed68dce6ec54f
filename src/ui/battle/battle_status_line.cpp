/*
 * Keeps the turn's text and a possible notice, and decides which of them one label shows.
 * `set_turn` only stores; `turn_line` restyles the label and returns the text with its clock,
 * which reaches the label when it is passed to `show`. `build` must run before `turn_line` or
 * `show`, since both use the label, while a notice may be stored earlier.
 */
#include "ui/battle/battle_status_line.h"

#include <QColor>

#include "ui/battle/battle_column_widgets.h"
#include "ui/kit/box_label.h"
#include "ui/kit/cyber_theme.h"
#include "ui/kit/ui_text.h"

namespace qdr {

BoxLabel* BattleStatusLine::build(QWidget* parent, bool mobile) {
  _label = new BoxLabel(parent);
  _label->setObjectName("HudStatusLabel");
  _label->set_elide(true);
  _label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  _label->setAlignment((mobile ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter);
  _label->setFont(CyberTheme::ui_font(mobile ? 21 : 14));
  return _label;
}

void BattleStatusLine::set_turn(const QString& text, Look look) {
  _turn_text = text;
  _look = look;
}

QString BattleStatusLine::turn_line(int64_t secs_left) {
  QString line = _turn_text;
  // Zero seconds still shows the clock; a negative value leaves the text as it was stored,
  // untrimmed.
  if (secs_left >= 0)
    line = line.trimmed() + QString::fromUtf8("  \xC2\xB7  ") + ui::tr_fmt("UI_ONLINE_TURN_TIMER_FMT", {secs_left});
  if (_look == Look::Deployment) _style(QColor("#FDE68A"), DEPLOY_SIDE);
  else if (_look == Look::Opponent) _style(QColor("#FECACA"), ENEMY_SIDE);
  else _style(QColor("#BAE6FD"), PLAYER_SIDE);
  return line;
}

void BattleStatusLine::show(const QString& text, const QString& mark) {
  QString line = text;
  if (!_notice.isEmpty()) {
    // The first call with another mark drops the notice for good, so coming back to the old mark
    // does not revive it.
    if (_notice_mark == mark)
      line = _notice;
    else
      _notice.clear();
  }
  _label->setText(line);
}

void BattleStatusLine::show_notice(const QString& text, const QString& mark) {
  _notice = text;
  _notice_mark = mark;
  if (_label) _label->setText(text);
}

void BattleStatusLine::_style(const QColor& text, const QColor& side) {
  const QString key = text.name() + side.name();
  _label->set_text_color(text);
  // The box depends only on these two colours, so it is not rebuilt for a look the label already
  // has.
  if (same_look(_label, key)) return;
  StyleBox box;
  box.bg = QColor::fromRgbF(side.redF() * 0.18f, side.greenF() * 0.18f, side.blueF() * 0.18f, 0.72f);
  box.border = side;
  box.border_left = 5;
  box.set_radius_all(6);
  box.margin_left = 12;
  box.margin_right = 10;
  box.margin_top = box.margin_bottom = 3;
  _label->set_box(box);
}

}  // namespace qdr
