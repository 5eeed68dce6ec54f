#pragma once
// The quiet beds of ambient sound under the world map: the terrain around the middle of the view
// and its loudest landmark, sampled five times a second and faded at a fixed rate. Owned by the
// map canvas, which drives it from its frame update; it plays on the audio service's bed voices,
// one a bed, so a bed leaving the mix fades out while the next fades in.

#include <array>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace qdr {

class AudioMgr;
class WorldMapCanvas;

class WorldSoundscape {
 public:
  // The terrain bed of each look 0..5; water plays "surf".
  static constexpr std::array<const char*, 6> TERRAIN{"ice", "grove", "dust", "dust", "void", "void"};
  struct Landmark {
    const char* type;
    const char* bed;
  };
  static constexpr std::array<Landmark, 5> LANDMARKS{{{"CASTLE", "city"},
                                                      {"MINE", "mill"},
                                                      {"COMPUTE_MILL", "mill"},
                                                      {"CHARGE_STATION", "mill"},
                                                      {"SANCTUM", "void"}}};
  // Every bed there is; only these names ever reach a file path.
  static constexpr std::array<const char*, 7> BEDS{"ice", "grove", "dust", "void", "surf", "city", "mill"};
  static constexpr const char* FILE_PATTERN = "sfx_world_%s";
  static constexpr double INTERVAL = 0.2;
  static constexpr double SLEW_PER_SEC = 0.8;
  static constexpr double FLOOR_AMP = 0.0001;  // -80 dB
  static constexpr double STOP_AMP = 0.001;

  using Mix = std::map<std::string, double>;

  // What the view sounds like now (bed -> level 0..1): no state, at most two beds.
  static Mix sample(const WorldMapCanvas& canvas);
  // One frame: sample every INTERVAL, fade every playing bed towards volume x its level.
  void advance(const WorldMapCanvas& canvas, double seconds, double volume);
  // Cuts every bed at once; the next advance samples at once.
  void silence();

  // A sample is kept or one is due.
  bool pending() const { return !_targets.empty() || _remaining != 0.0; }
  const Mix& targets() const { return _targets; }
  // The bed's amplitude now (0 when it has no player or is stopped).
  double amplitude(const std::string& bed) const;
  bool playing(const std::string& bed) const;
  // Files tried so far: each bed's once at most, found or not.
  int load_attempts() const { return _load_attempts; }

 private:
  struct Player {
    int slot = -1;
    double amp = FLOOR_AMP;
    bool playing = false;
  };
  static std::string _stem(const std::string& bed);
  Player* _player(AudioMgr& audio, const std::string& bed);
  int _claim_slot(AudioMgr& audio, const std::string& bed);
  void _stop(AudioMgr* audio, const std::string& bed, Player& p);

  std::map<std::string, Player> _players;
  std::set<std::string> _missing;
  std::array<std::string, BEDS.size()> _slots;
  Mix _targets;
  double _remaining = 0.0;
  int _load_attempts = 0;
};

}  // namespace qdr
