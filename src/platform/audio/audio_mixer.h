#pragma once
// The game's own mixer: a fixed set of voices and the tone stream, rendered into interleaved
// stereo floats. Nothing allocates while rendering. Not thread-safe: AudioBackend locks it.

#include <array>
#include <cstdint>

#include "platform/audio/sound_data.h"

namespace qdr {

class AudioMixer {
 public:
  // Voices: the two decks' main tracks, their layer voices (two a deck), eight effects and seven
  // looping beds of ambient sound (one a bed, so a bed leaving the mix can fade out while others come in).
  static constexpr int DECK_MAIN = 0;   // + deck
  static constexpr int DECK_LAYER = 2;  // + deck * 2 + layer
  static constexpr int SFX = 6;         // + voice
  static constexpr int SFX_VOICES = 8;
  static constexpr int BED = SFX + SFX_VOICES;  // + slot
  static constexpr int BED_VOICES = 7;
  static constexpr int VOICE_COUNT = BED + BED_VOICES;
  static constexpr int TONE_RATE = 22050;
  // 0.25 seconds of the tone stream.
  static constexpr int TONE_BUFFER_FRAMES = TONE_RATE / 4;
  static constexpr double SILENT_DB = -80.0;
  static constexpr double FP_ONE = 4294967296.0;

  explicit AudioMixer(int output_rate);

  int output_rate() const { return _rate; }
  static bool valid_voice(int v) { return v >= 0 && v < VOICE_COUNT; }

  void set_stream(int v, SoundRef sound);
  const SoundRef& stream(int v) const { return _voices[v].sound; }
  // Starts at `from_sec` (wrapped into a looping sound; past the end of another one it stops).
  void play(int v, double from_sec);
  void stop(int v);
  void seek(int v, double sec);
  void set_volume_db(int v, double db);
  void set_pitch(int v, double pitch);
  void set_loop(int v, bool loop);
  bool is_playing(int v) const { return _voices[v].playing; }
  // Seconds into the sound.
  double position(int v) const;
  // Exact frame position in the sound's own rate.
  double position_frames(int v) const { return static_cast<double>(_voices[v].pos) / FP_ONE; }
  double volume_db(int v) const { return _voices[v].db; }
  double pitch(int v) const { return _voices[v].pitch; }
  bool loop(int v) const { return _voices[v].loop; }

  void tone_start() { _tone_playing = true; }
  void tone_stop();
  bool tone_playing() const { return _tone_playing; }
  int tone_free_frames() const { return TONE_BUFFER_FRAMES - _tone_count; }
  // Appends up to the free space; returns the frames taken.
  int tone_push(const float* interleaved, int frames);

  // Mixes `frames` frames into `out` (2 * frames floats, overwritten).
  void render(float* out, int frames);

 private:
  struct Voice {
    SoundRef sound;
    bool playing = false;
    bool loop = false;
    int64_t pos = 0;  // frames of the sound, 32.32 fixed point: locked voices stay exactly together
    double db = SILENT_DB;
    double pitch = 1.0;
    float gain = 0.0f;       // target linear gain
    float last_gain = 0.0f;  // gain at the end of the last buffer (ramped from, to avoid clicks)
  };

  void _render_voice(Voice& v, float* out, int frames);

  int _rate;
  std::array<Voice, VOICE_COUNT> _voices;
  std::array<float, TONE_BUFFER_FRAMES * 2> _tone{};
  int _tone_head = 0;   // oldest queued frame
  int _tone_count = 0;  // queued frames
  double _tone_frac = 0.0;
  bool _tone_playing = false;
};

double db_to_linear(double db);

}  // namespace qdr
