#pragma once
// AudioMgr: the global service node for music and sound effects. Two music decks crossfade
// (each with its ScoreMix layers), big moments duck the music, effects play by kind on eight
// voices with a generated tone when a file is missing. Without a display it only keeps the
// preferences.

#include <array>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include "platform/audio/audio_backend.h"
#include "platform/audio/score_mix.h"
#include "sim/rng.h"

namespace qdr {

class AudioMgr : public QObject {
  Q_OBJECT

 public:
  static constexpr const char* NODE_NAME = "AudioMgr";
  static constexpr const char* PREFS_FILE = "quendrel_audio.json";
  static constexpr const char* BGM_DIR = "assets/audio/bgm";
  static constexpr const char* SFX_DIR = "assets/audio/sfx";
  static constexpr int SFX_VOICES = AudioMixer::SFX_VOICES;
  static constexpr double DEFAULT_FADE = 0.8;
  static constexpr double DUCK_IN = 0.12;
  static constexpr double DUCK_OUT = 0.65;
  static constexpr int FRAME_MS = 16;

  // Kind -> file stem; any other kind is its own stem.
  static const std::map<std::string, std::string, std::less<>>& SFX_FILE_MAP();
  // Track id -> layer files (first, second).
  static const std::map<std::string, std::vector<std::string>, std::less<>>& LAYERS();

  // `backend`: what start() plays through; by default the sound card (or Null when it fails).
  explicit AudioMgr(std::unique_ptr<AudioBackend> backend = nullptr, QObject* parent = nullptr);
  ~AudioMgr() override;
  static AudioMgr* instance();

  // Start callback.
  void start();

  // Preferences (change them through the setters).
  bool sfx_enabled = true;
  bool bgm_enabled = true;
  double master_volume = 0.75;
  double bgm_volume = 0.65;
  double sfx_volume = 0.85;
  bool haptics_enabled = true;

  void play_bgm(const std::string& track_id, double fade_sec = DEFAULT_FADE);
  void set_score_mix(MixLevels mix);
  void duck_bgm(double duck_db = -10.0, double hold_sec = 1.6);
  void play_sfx(const std::string& kind, double trim_db = 0.0, double pitch = 1.0);
  double sfx_gain() const;

  // Looping beds of ambient sound on their own voices, beside the effects. `stem` is a file of
  // SFX_DIR; an empty stem stops the slot. A bed already playing in its slot only takes the level.
  static constexpr int BED_SLOTS = AudioMixer::BED_VOICES;
  bool beds_ready() const { return _ready(); }
  // Whether the bed's file loads (read once, kept like the effects).
  bool load_bed(const std::string& stem);
  void set_bed(int slot, const std::string& stem, double db);
  bool bed_playing(int slot) const;

  void set_volume(double vol);
  void set_bgm_volume(double vol);
  void set_sfx_volume(double vol);
  void set_bgm_enabled(bool enabled);
  void set_sfx_enabled(bool enabled);
  void set_haptics_enabled(bool enabled);

  // Frame callback: fades, ducking and the score mixes. Driven by the node's own timer, or by
  // hand for an offline backend.
  void process(double delta);

  // Music level in dB (duck included).
  double music_db() const;
  AudioBackend* backend() const { return _backend.get(); }
  int active_deck() const { return _active; }
  int deck_voice(int deck) const { return AudioMixer::DECK_MAIN + deck; }
  double deck_fade(int deck) const { return _decks[static_cast<size_t>(deck & 1)].fade; }
  ScoreMix& deck_mix(int deck) { return _decks[static_cast<size_t>(deck & 1)].mix; }
  double fade_time() const { return _fade_time; }
  double duck_offset_db() const { return _duck_offset; }
  double world_position() const { return _world_pos; }
  double world_phrase_time() const { return _world_phrase; }
  int sfx_cursor() const { return _cursor; }

 private:
  struct Deck {
    int voice = 0;
    double fade = 0.0;
    ScoreMix mix;
    SoundRef sound;
  };
  struct Tone {
    double start_hz;
    double duration;
    double sweep;
  };

  SoundRef _load_music(const std::string& stem);
  SoundRef _load_sfx(const std::string& stem);
  void _stop_deck(Deck& deck);
  void _mix_deck(Deck& deck, double delta);
  void _apply_levels();
  void _play_tone(std::string_view kind);
  void _haptic(std::string_view kind);
  void _pulse(int ms);
  void _update_duck(double delta);
  void _load_prefs();
  void _save_prefs() const;
  void _on_timer();
  bool _ready() const { return _has_display && _backend; }

  std::unique_ptr<AudioBackend> _backend;
  bool _started = false;
  bool _has_display = false;
  std::array<Deck, 2> _decks;
  int _active = 0;
  double _fade_time = DEFAULT_FADE;
  double _world_pos = 0.0;
  double _world_phrase = 0.0;
  int _cursor = 0;
  std::map<std::string, SoundRef, std::less<>> _music_cache;
  std::map<std::string, SoundRef, std::less<>> _sfx_cache;
  // Ducking: offset in dB and where the current duck is in its shape.
  double _duck_offset = 0.0;
  bool _duck_running = false;
  double _duck_from = 0.0;
  double _duck_db = 0.0;
  double _duck_hold = 0.0;
  double _duck_t = 0.0;
  double _tone_phase = 0.0;
  std::array<float, AudioMixer::TONE_BUFFER_FRAMES * 2> _tone_scratch{};
  Rng _rng{0x51445241};
  QTimer _frame_timer;
  QElapsedTimer _frame_clock;
};

}  // namespace qdr
