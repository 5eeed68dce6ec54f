#pragma once
// What the audio service plays through: the mixer behind a lock, and where its output goes.
// `Qt` feeds one QAudioSink, `Null` plays nothing, `Recording` renders offline on the clock
// seam and logs every call, so tests hear what was played.

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/audio/audio_mixer.h"

namespace qdr {

class AudioBackend {
 public:
  static constexpr int OUTPUT_RATE = 48000;

  explicit AudioBackend(int output_rate = OUTPUT_RATE) : _mixer(output_rate) {}
  virtual ~AudioBackend() = default;
  AudioBackend(const AudioBackend&) = delete;
  AudioBackend& operator=(const AudioBackend&) = delete;

  // "Qt", "Null" or "Recording".
  virtual std::string name() const = 0;
  // Offline backends render when pumped; live ones are pulled by the sound card.
  virtual void pump() {}
  virtual bool offline() const { return false; }

  void set_stream(int v, SoundRef sound);
  void play(int v, double from_sec);
  void stop(int v);
  void seek(int v, double sec);
  void set_volume_db(int v, double db);
  void set_pitch(int v, double pitch);
  void set_loop(int v, bool loop);
  void tone_start();
  int tone_push(const float* interleaved, int frames);

  SoundRef stream(int v) const;
  bool is_playing(int v) const;
  double position(int v) const;
  double volume_db(int v) const;
  double pitch(int v) const;
  bool tone_playing() const;
  int tone_free_frames() const;
  int output_rate() const { return _mixer.output_rate(); }

 protected:
  // Called with the lock held, for every call that changes playback.
  virtual void _note(const char* op, int voice, double value, const SoundData* sound) {}
  void _render(float* out, int frames);

  mutable std::mutex _mutex;
  AudioMixer _mixer;
};

class NullAudioBackend : public AudioBackend {
 public:
  std::string name() const override { return "Null"; }
};

class RecordingAudioBackend : public AudioBackend {
 public:
  struct Call {
    double t = 0.0;  // seconds of rendered output when the call came
    std::string op;
    int voice = -1;
    double value = 0.0;
    std::string stem;  // the sound set by "set_stream"
  };
  // Output peaks are kept per block of this many milliseconds.
  static constexpr int ENVELOPE_MS = 10;
  static constexpr size_t MAX_CALLS = 500000;

  explicit RecordingAudioBackend(int output_rate = OUTPUT_RATE);
  std::string name() const override { return "Recording"; }
  bool offline() const override { return true; }
  // Renders every frame between the last pump and Clock::current().monotonic_ms().
  void pump() override;
  // Renders exactly `frames` more frames (benchmarks and tests without a clock).
  void render_frames(int64_t frames);

  double rendered_seconds() const;
  std::vector<Call> calls() const;
  std::vector<Call> calls(const std::string& op) const;
  void clear_calls();
  // Peak of |sample| per ENVELOPE_MS block since the start.
  std::vector<float> envelope() const;
  // Keeps the next `frames` rendered frames as interleaved samples (replacing an earlier capture).
  void capture(int64_t frames);
  std::vector<float> captured() const;

 protected:
  void _note(const char* op, int voice, double value, const SoundData* sound) override;

 private:
  void _render_locked(int64_t frames);

  bool _clock_started = false;
  int64_t _origin_ms = 0;
  int64_t _rendered = 0;
  std::vector<float> _scratch;
  std::vector<Call> _calls;
  std::vector<float> _envelope;
  float _block_peak = 0.0f;
  int64_t _block_fill = 0;
  int64_t _capture_limit = 0;
  std::vector<float> _captured;
};

// The Qt backend when the sound card opens, else Null.
std::unique_ptr<AudioBackend> make_default_audio_backend();

}  // namespace qdr
