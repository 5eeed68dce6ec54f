#pragma once
// ScoreMix: a music deck's adaptive layers, locked to its main track, faded toward targets
// that follow the game (danger on the world map, the balance of a battle).

#include <array>
#include <vector>

#include "platform/audio/sound_data.h"

namespace qdr {

class AudioBackend;
class HexCombatSim;
class WorldTurnSim;

using MixLevels = std::array<double, 2>;

class ScoreMix {
 public:
  static constexpr double BPM = 140.0;
  static constexpr double BARS_PER_SEC = BPM / 240.0;
  static constexpr double PHRASE_BARS = 16.0;
  static constexpr double LEVEL_SPEED = 0.32;
  static constexpr double SYNC_INTERVAL = 2.0;
  static constexpr double SYNC_TOLERANCE = 0.028;
  static constexpr double LAYER_FIT = 0.01;
  static constexpr double WORLD_REPORTED_LENGTH = 84.7;
  static constexpr double WORLD_LOOP_FRAMES = 4063424.0;
  static constexpr int MAX_VOICES = 2;

  // The deck's voices in `backend`: layer i plays on `first_layer_voice` + i.
  explicit ScoreMix(AudioBackend* backend = nullptr, int first_layer_voice = 0);
  void bind(AudioBackend* backend, int first_layer_voice);

  // The loop length of a main track.
  static double period(const SoundData& main);

  void start(int main_voice, const std::vector<SoundRef>& layers, double at);
  void stop();
  void update(int main_voice, double gain, double delta);

  static MixLevels exploration(const WorldTurnSim* world);
  static MixLevels combat(const HexCombatSim* sim, int side);

  static double smoothstep(double a, double b, double x);

  int voice_count() const { return _count; }
  int voice(int i) const { return _first + i; }
  MixLevels level{0.0, 0.0};
  MixLevels target{0.0, 0.0};
  double elapsed = 0.0;
  double phrase_time = 0.0;

 private:
  AudioBackend* _backend;
  int _first;
  int _count = 0;
  double _period = 0.0;
};

}  // namespace qdr
