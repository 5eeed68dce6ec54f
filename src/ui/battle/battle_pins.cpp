// The pinned protocols in the battle bar.

#include "ui/battle/battle_pins.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QWidget>

#include "data/data_loader.h"
#include "sim/battle/hex_combat_sim.h"
#include "ui/kit/cyber_theme.h"
#include "ui/kit/ui_text.h"

namespace qdr {

namespace {

QString u8(const char* s) { return QString::fromUtf8(s); }

// The first `n` characters of a text as code points (never half a surrogate pair).
QString first_code_points(const QString& s, int n) {
  QString out;
  int taken = 0;
  for (int i = 0; i < s.size() && taken < n; ++i) {
    out += s[i];
    if (s[i].isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate()) out += s[++i];
    // A surrogate pair adds two QChars but counts once, so `n` limits code points, not the
    // QString's size.
    ++taken;
  }
  return out;
}

}  // namespace

BattlePins::BattlePins(QWidget* parent, Picked picked)
    : _bar(new QWidget(parent)), _picked(std::move(picked)) {
  _bar->setObjectName("FavProtoBar");
  auto* row = new QHBoxLayout(_bar);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(4);
}

void BattlePins::_clear() {
  auto* row = _bar->layout();
  while (row->count() > 0) {
    // takeAt hands the item over, so it is deleted here; the button goes through deleteLater
    // because a rebuild may be running inside its own click.
    QLayoutItem* it = row->takeAt(0);
    if (QWidget* w = it->widget()) w->deleteLater();
    delete it;
  }
  // An empty key matches no built row, as a built key holds at least the locale code, so the next
  // rebuild is not skipped.
  _key.clear();
}

void BattlePins::rebuild(const DataLoader& data, const HexCombatSim* battle, int player_side,
                         const std::vector<std::string>& favourites, bool mobile) {
  auto* row = static_cast<QHBoxLayout*>(_bar->layout());
  if (!battle || battle->heroes.size() < 2 || mobile) {
    if (!_key.isEmpty() || row->count() > 0) _clear();
    return;
  }
  const int ps = player_side;
  const BattleHeroState& hero = battle->heroes[static_cast<size_t>(ps)];
  // Keeps the hero's own order and drops ids the data tables lack, which is what makes the
  // unchecked `find` below valid.
  QStringList known;
  if (hero.protocols.is_array())
    for (const ojson& p : hero.protocols)
      if (p.is_string() && data.protocols.has(p.get<std::string>())) known << QString::fromStdString(p.get<std::string>());
  // Favourites keep their order and stop at two. If the hero knows A, B and C and the favourites
  // are X and C, the row shows C alone; the first two known stand in only when no favourite
  // matches.
  QStringList pins;
  for (const std::string& f : favourites)
    if (known.contains(QString::fromStdString(f)) && pins.size() < 2) pins << QString::fromStdString(f);
  if (pins.isEmpty()) pins = known.mid(0, 2);
  const BattleStack* act = battle->get_active_stack();
  // Casting needs a running battle, an active stack on the player's side and no hero cast yet this
  // round; the token cost is checked per pin below.
  const bool turn_ok = !battle->finished && act && act->side == ps && !battle->hero_cast_used_round[static_cast<size_t>(ps)];
  struct Pin {
    QString id, name;
    int64_t cost;
    bool enabled;
  };
  std::vector<Pin> list;
  // The key describes what the row shows: the locale, then id, cost and state per pin, such as
  // "|A:3:1" for an enabled pin A costing 3. Anything new that a button shows must be added here,
  // or a change in it will not rebuild the row.
  QString key = ui::current_locale_code();
  for (const QString& id : pins) {
    const ojson& rec = *data.protocols.find(id.toStdString());
    const QString name = ui::tr_entity(id, QString::fromStdString(read_str(rec, "name_zh", id.toStdString())));
    const int64_t cost = HexCombatSim::protocol_token_cost(hero, rec);
    const bool enabled = turn_ok && hero.tokens >= cost;
    list.push_back({id, name, cost, enabled});
    key += QStringLiteral("|%1:%2:%3").arg(id).arg(cost).arg(enabled);
  }
  // Same pins, costs and states: the row stays as it is.
  if (key == _key && row->count() == static_cast<int>(list.size())) return;
  _clear();
  _key = key;
  for (const Pin& p : list) {
    auto* b = new QPushButton(_bar);
    b->setObjectName("FavProtoPin");
    b->setFocusPolicy(Qt::NoFocus);
    b->setText(u8("\xE2\x98\x85") + first_code_points(p.name, 4) + u8(" \xC2\xB7 ") + QString::number(p.cost));
    b->setToolTip(QStringLiteral("%1 (%2)").arg(p.name, ui::tr_count_fmt("UI_TOKEN_COST_FMT", p.cost, {p.cost})));
    b->setFixedHeight(34);
    b->setFont(CyberTheme::ui_font(13));
    CyberTheme::style_button(b, CyberTheme::rgba(0.07, 0.13, 0.24, 0.92), CyberTheme::rgba(0.22, 0.74, 0.97, 0.45),
                             CyberTheme::rgba(0.10, 0.30, 0.50, 0.98), 8, 8, 4);
    b->setEnabled(p.enabled);
    b->setProperty("protocol_id", p.id);
    // Copied for the lambda, because `p` belongs to the local list, which is gone by the time the
    // button is pressed.
    const QString id = p.id, name = p.name;
    connect(b, &QPushButton::clicked, this, [this, id, name] {
      if (_picked) _picked(id, name);
    });
    row->addWidget(b);
  }
}

}  // namespace qdr
