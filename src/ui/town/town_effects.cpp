#include "ui/town/town_effects.h"

#include "ui/town/town_picture.h"

namespace qdr {

namespace {
constexpr double CELEBRATION_SEC = 2.4;
}

void TownEffects::attach(QWidget* panorama, const std::vector<TownPicture*>& buttons) {
  _panorama = panorama;
  _buttons = buttons;
  if (panorama && !_ground) {
    // The ground layer lies under every landmark; it lets the pointer through.
    _ground = new QWidget(panorama);
    _ground->setObjectName("TownEffectsGround");
    _ground->setAttribute(Qt::WA_TransparentForMouseEvents);
    _ground->setAttribute(Qt::WA_NoSystemBackground);
  }
}

void TownEffects::sync(int hub_id, const QString& faction_id, const QColor& accent, bool low_power) {
  if (hub_id != _hub_id) cancel_build();
  _hub_id = hub_id;
  _faction = faction_id;
  _accent = accent;
  if (low_power) cancel_build();
  if (_ground && _panorama) _ground->setGeometry(_panorama->rect());
}

void TownEffects::reset() {
  cancel_build();
  _hub_id = -1;
  _faction.clear();
}

void TownEffects::advance(double dt, bool low_power) {
  if (_celebrating < 0) return;
  if (low_power) {
    cancel_build();
    return;
  }
  _celebration_time += dt;
  if (_celebration_time >= CELEBRATION_SEC) cancel_build();
}

void TownEffects::cancel_build() {
  _celebrating = -1;
  _celebration_time = 0.0;
}

void TownEffects::celebrate(int index, bool low_power) {
  if (low_power || index < 0 || index >= static_cast<int>(_buttons.size())) return;
  _celebrating = index;
  _celebration_time = 0.0;
}

}  // namespace qdr
