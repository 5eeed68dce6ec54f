/*
 * Picks the ambient beds that fit the middle of the map view and fades them in and out on the
 * audio service's voices. On a sampling tick advance() replaces the target mix with a fresh
 * sample() and gives each newly wanted bed a player and a voice; on the frames between it just
 * moves amplitudes towards those targets. A voice number is an index into _slots, which holds the
 * bed's name, while the bed's player holds the number, so both sides have to change together.
 * silence() empties the targets and the timer, which turns pending() false and makes further muted
 * frames free.
 */
#include "ui/world/world_soundscape.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/audio_mgr.h"
#include "sim/campaign/world_turn_sim.h"
#include "ui/world/world_map_canvas.h"

namespace qdr {

static_assert(WorldSoundscape::BEDS.size() == 7);
// Every bed has a voice of its own: none is ever cut to make room for another.
static_assert(AudioMgr::BED_SLOTS >= static_cast<int>(WorldSoundscape::BEDS.size()));

// Puts the bed name in place of the pattern's "%s", so "surf" gives "sfx_world_surf". An unknown
// name gives an empty stem, which _player treats as a failed load.
std::string WorldSoundscape::_stem(const std::string& bed) {
  // Only the fixed bed names become file names.
  for (const char* b : BEDS) {
    if (bed == b) {
      std::string stem = FILE_PATTERN;
      stem.replace(stem.find("%s"), 2, b);
      return stem;
    }
  }
  return {};
}

WorldSoundscape::Mix WorldSoundscape::sample(const WorldMapCanvas& canvas) {
  Mix mix;
  const WorldTurnSim* sim = canvas.world_sim;
  if (!sim || sim->map_width <= 0 || sim->map_height <= 0) return mix;
  const double t = canvas.camera().eff();
  // Written as a negated comparison so that a NaN zoom is refused along with zero and negative
  // ones.
  if (!(t > 0.0)) return mix;
  const QSizeF size(canvas.width(), canvas.height());
  const QPointF centre(size.width() / 2.0, size.height() / 2.0);
  // Screen centre in cell units, with whole numbers on cell centres. With a half width of 400, an
  // offset of 125 and 50 pixels a cell, (400 - 125) / 50 - 0.5 = 5, the centre of column 5.
  const QPointF o = (centre - canvas.camera().offset()) / t - QPointF(0.5, 0.5);
  const int cx = static_cast<int>(std::lround(o.x()));
  const int cy = static_cast<int>(std::lround(o.y()));
  const CellMask& fog = sim->fog_mask();
  std::vector<std::pair<std::string, double>> terrain;  // in the order first heard
  std::string landmark;
  double landmark_gain = 0.0;
  // Five cells each way are enough: rounding moves the centre by at most half a cell, so a cell
  // six away is at least 5.5 off and would be dropped by the distance test.
  for (int y = std::max(0, cy - 5); y <= std::min(sim->map_height - 1, cy + 5); ++y) {
    for (int x = std::max(0, cx - 5); x <= std::min(sim->map_width - 1, cx + 5); ++x) {
      const QPointF off = QPointF(x, y) - o;
      const double d = std::hypot(off.x(), off.y());
      if (d >= 5.5) continue;
      const QPointF at = centre + off * t;
      if (at.x() < 0 || at.y() < 0 || at.x() > size.width() || at.y() > size.height()) continue;
      const size_t i = static_cast<size_t>(y) * sim->map_width + x;
      if (i >= fog.size() || !fog[i]) continue;
      if (d < 2.5) {
        const std::string bed = canvas.terrain().is_water(i) ? "surf" : TERRAIN[static_cast<size_t>(std::clamp(canvas.terrain().map_biome(i), 0, 5))];
        auto it = std::find_if(terrain.begin(), terrain.end(), [&](const auto& e) { return e.first == bed; });
        // Nearer cells weigh more. Centred on a cell, it adds 1 and its four neighbours 0.6 each,
        // 3.4 together, which already passes the 3.0 that means full level below.
        if (it == terrain.end()) terrain.emplace_back(bed, 1.0 - d / 2.5);
        else it->second += 1.0 - d / 2.5;
      }
      const MapObject* obj = sim->map_objects.at(Cell{x, y});
      if (!obj) continue;
      const char* bed = nullptr;
      for (const Landmark& l : LANDMARKS) {
        if (obj->type == l.type) bed = l.bed;
      }
      if (!bed) continue;
      const std::string b = bed;
      // A city carries to 5.5 cells with a curve that falls slowly at first; other landmarks fade
      // in a straight line and reach zero at 4 cells, so beyond that they cannot beat the starting
      // gain of 0.
      const double gain = b == "city" ? 0.7 * (1.0 - d * d / (5.5 * 5.5))
                                      : (1.0 - d / 4.0) * (b == "void" ? 0.85 : 0.55);
      if (gain > landmark_gain) {
        landmark_gain = gain;
        landmark = b;
      }
    }
  }
  const std::pair<std::string, double>* best = nullptr;
  for (const auto& e : terrain) {
    if (!best || e.second > best->second) best = &e;
  }
  if (best) mix[best->first] = 0.52 * std::min(1.0, best->second / 3.0);
  if (!landmark.empty()) {
    auto it = mix.find(landmark);
    // Terrain and landmark can both be "void"; the louder level is kept and they are not added up.
    if (it == mix.end() || it->second < landmark_gain) mix[landmark] = landmark_gain;
  }
  return mix;
}

WorldSoundscape::Player* WorldSoundscape::_player(AudioMgr& audio, const std::string& bed) {
  auto it = _players.find(bed);
  if (it != _players.end()) return &it->second;
  // A bed that does not load stays missing for the canvas's life, like its textures.
  if (_missing.count(bed)) return nullptr;
  const std::string stem = _stem(bed);
  ++_load_attempts;
  if (stem.empty() || !audio.load_bed(stem)) {
    _missing.insert(bed);
    return nullptr;
  }
  // Map nodes stay where they are when others are added, so the returned pointer remains good
  // while the caller claims a voice.
  return &_players.emplace(bed, Player{}).first->second;
}

// Writes just the bed's name into the slot table; the caller has to store the number in the player
// and start the sound. Returns -1 when no voice can be had, and the bed is then tried again at the
// next sample.
int WorldSoundscape::_claim_slot(AudioMgr& audio, const std::string& bed) {
  for (size_t s = 0; s < _slots.size(); ++s) {
    if (_slots[s].empty()) {
      _slots[s] = bed;
      return static_cast<int>(s);
    }
  }
  // Every voice busy (never with a voice a bed): the quietest bed that is fading out gives its voice up.
  int pick = -1;
  double quietest = 2.0;
  for (size_t s = 0; s < _slots.size(); ++s) {
    const Player& p = _players[_slots[s]];
    const auto target = _targets.find(_slots[s]);
    // _targets already holds the new sample here, so a bed that has left the mix counts as fading
    // out and one still wanted is passed over.
    if (target != _targets.end() && target->second > 0.0) continue;
    if (p.amp < quietest) {
      quietest = p.amp;
      pick = static_cast<int>(s);
    }
  }
  if (pick < 0) return -1;
  _stop(&audio, _slots[static_cast<size_t>(pick)], _players[_slots[static_cast<size_t>(pick)]]);
  _slots[static_cast<size_t>(pick)] = bed;
  return pick;
}

void WorldSoundscape::_stop(AudioMgr* audio, const std::string& bed, Player& p) {
  if (p.playing && audio && p.slot >= 0) audio->set_bed(p.slot, std::string(), -80.0);
  // The slot is cleared only while it still carries this bed's name, so a stale number cannot free
  // another bed's voice.
  if (p.slot >= 0 && static_cast<size_t>(p.slot) < _slots.size() && _slots[static_cast<size_t>(p.slot)] == bed)
    _slots[static_cast<size_t>(p.slot)].clear();
  p.playing = false;
  p.slot = -1;
  p.amp = FLOOR_AMP;
}

void WorldSoundscape::advance(const WorldMapCanvas& canvas, double seconds, double volume) {
  AudioMgr* audio = AudioMgr::instance();
  if (!audio || !audio->beds_ready()) return;
  if (!(volume > 0.0)) {
    if (pending()) silence();
    return;
  }
  const double dt = std::isfinite(seconds) ? std::max(0.0, seconds) : 0.0;
  _remaining -= dt;
  if (_remaining <= 0.0) {
    // The timer restarts in full and does not carry a remainder, so a long frame leads to one
    // sample, not several in a row.
    _remaining = INTERVAL;
    _targets = sample(canvas);
    for (const auto& [bed, level] : _targets) {
      Player* p = _player(*audio, bed);
      if (!p || p->playing) continue;
      const int slot = _claim_slot(*audio, bed);
      if (slot < 0) continue;
      p->slot = slot;
      p->amp = FLOOR_AMP;
      p->playing = true;
      audio->set_bed(slot, _stem(bed), -80.0);
    }
  }
  for (auto& [bed, p] : _players) {
    if (!p.playing) continue;
    const auto it = _targets.find(bed);
    const double target = it == _targets.end() ? 0.0 : volume * it->second;
    const double step = SLEW_PER_SEC * dt;
    // The amplitude moves by at most 0.8 a second: from the floor to 0.52 takes about 0.65 s. The
    // floor keeps the logarithm below finite.
    p.amp = std::max(FLOOR_AMP, p.amp < target ? std::min(target, p.amp + step) : std::max(target, p.amp - step));
    if (target <= 0.0 && p.amp < STOP_AMP) {
      _stop(audio, bed, p);
      continue;
    }
    audio->set_bed(p.slot, _stem(bed), 20.0 * std::log10(p.amp));
  }
}

void WorldSoundscape::silence() {
  if (!pending()) return;
  AudioMgr* audio = AudioMgr::instance();
  // Players stay in the map after being stopped, so a later sample can start them again without
  // another load.
  for (auto& [bed, p] : _players) _stop(audio, bed, p);
  _targets.clear();
  _remaining = 0.0;
}

double WorldSoundscape::amplitude(const std::string& bed) const {
  auto it = _players.find(bed);
  return it != _players.end() && it->second.playing ? it->second.amp : 0.0;
}

bool WorldSoundscape::playing(const std::string& bed) const {
  auto it = _players.find(bed);
  return it != _players.end() && it->second.playing;
}

}  // namespace qdr
