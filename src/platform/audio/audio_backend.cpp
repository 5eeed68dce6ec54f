/*
 * Puts one mutex in front of the mixer, so control calls, queries and rendering from different
 * threads take turns. Control calls are noted first and then passed on to the mixer. The recording
 * backend renders by the clock or on request into a scratch buffer, and keeps a call log, a peak
 * envelope and, if asked, the samples. Its _note and _render_locked expect the mutex to be held
 * already.
 */
#include "platform/audio/audio_backend.h"

#include <algorithm>
#include <cmath>

#include "platform/clock.h"

namespace qdr {

void AudioBackend::set_stream(int v, SoundRef sound) {
  std::lock_guard lock(_mutex);
  // The note must come before the mixer call, because moving `sound` may leave it empty.
  _note("set_stream", v, 0.0, sound.get());
  _mixer.set_stream(v, std::move(sound));
}
void AudioBackend::play(int v, double from_sec) {
  std::lock_guard lock(_mutex);
  _note("play", v, from_sec, nullptr);
  _mixer.play(v, from_sec);
}
void AudioBackend::stop(int v) {
  std::lock_guard lock(_mutex);
  _note("stop", v, 0.0, nullptr);
  _mixer.stop(v);
}
void AudioBackend::seek(int v, double sec) {
  std::lock_guard lock(_mutex);
  _note("seek", v, sec, nullptr);
  _mixer.seek(v, sec);
}
void AudioBackend::set_volume_db(int v, double db) {
  std::lock_guard lock(_mutex);
  _note("volume_db", v, db, nullptr);
  _mixer.set_volume_db(v, db);
}
void AudioBackend::set_pitch(int v, double pitch) {
  std::lock_guard lock(_mutex);
  _note("pitch", v, pitch, nullptr);
  _mixer.set_pitch(v, pitch);
}
void AudioBackend::set_loop(int v, bool loop) {
  std::lock_guard lock(_mutex);
  _note("loop", v, loop ? 1.0 : 0.0, nullptr);
  _mixer.set_loop(v, loop);
}
void AudioBackend::tone_start() {
  std::lock_guard lock(_mutex);
  // Voice -1 marks calls that concern the tone stream rather than a numbered voice.
  _note("tone_start", -1, 0.0, nullptr);
  _mixer.tone_start();
}
int AudioBackend::tone_push(const float* interleaved, int frames) {
  std::lock_guard lock(_mutex);
  // The noted value is the number of frames offered, not the mixer's return value.
  _note("tone_push", -1, frames, nullptr);
  return _mixer.tone_push(interleaved, frames);
}

SoundRef AudioBackend::stream(int v) const {
  std::lock_guard lock(_mutex);
  return AudioMixer::valid_voice(v) ? _mixer.stream(v) : nullptr;
}
bool AudioBackend::is_playing(int v) const {
  std::lock_guard lock(_mutex);
  return AudioMixer::valid_voice(v) && _mixer.is_playing(v);
}
double AudioBackend::position(int v) const {
  std::lock_guard lock(_mutex);
  return _mixer.position(v);
}
double AudioBackend::volume_db(int v) const {
  std::lock_guard lock(_mutex);
  // An invalid voice reads as silent, in line with a null stream, not playing and a pitch of 1.0
  // in the other getters.
  return AudioMixer::valid_voice(v) ? _mixer.volume_db(v) : AudioMixer::SILENT_DB;
}
double AudioBackend::pitch(int v) const {
  std::lock_guard lock(_mutex);
  return AudioMixer::valid_voice(v) ? _mixer.pitch(v) : 1.0;
}
bool AudioBackend::tone_playing() const {
  std::lock_guard lock(_mutex);
  return _mixer.tone_playing();
}
int AudioBackend::tone_free_frames() const {
  std::lock_guard lock(_mutex);
  return _mixer.tone_free_frames();
}

void AudioBackend::_render(float* out, int frames) {
  // The lock is held for the whole block, so a control call made meanwhile takes effect only after
  // it.
  std::lock_guard lock(_mutex);
  _mixer.render(out, frames);
}

// ---- Recording ----

namespace {
constexpr int RENDER_BLOCK = 1024;
}

RecordingAudioBackend::RecordingAudioBackend(int output_rate) : AudioBackend(output_rate) {
  // Two floats per frame, for interleaved stereo.
  _scratch.resize(static_cast<size_t>(RENDER_BLOCK) * 2);
}

void RecordingAudioBackend::pump() {
  const int64_t now = Clock::current().monotonic_ms();
  std::lock_guard lock(_mutex);
  if (!_clock_started) {
    _clock_started = true;
    // The origin is set back by the audio already rendered, so the first pump does not render it
    // again. With 24000 frames done at 48000 Hz the origin is now - 500 ms, which makes `due`
    // 24000 and leaves nothing to do.
    _origin_ms = now - (_rendered * 1000) / _mixer.output_rate();
  }
  // The total is computed from the origin each time, so rounding does not add up: at 44100 Hz, ten
  // pumps 1 ms apart reach 441 frames, where adding 44 each time would reach 440.
  const int64_t due = (now - _origin_ms) * _mixer.output_rate() / 1000;
  if (due > _rendered) _render_locked(due - _rendered);
}

void RecordingAudioBackend::render_frames(int64_t frames) {
  std::lock_guard lock(_mutex);
  if (frames > 0) _render_locked(frames);
}

void RecordingAudioBackend::_render_locked(int64_t frames) {
  // Frames per envelope value. The fill count and peak carry over between calls, so the envelope
  // does not depend on how rendering is split up, and an unfinished block is not in it yet.
  const int64_t block = static_cast<int64_t>(_mixer.output_rate()) * ENVELOPE_MS / 1000;
  while (frames > 0) {
    const int n = static_cast<int>(std::min<int64_t>(frames, RENDER_BLOCK));
    _mixer.render(_scratch.data(), n);
    for (int i = 0; i < n; ++i) {
      const float peak = std::max(std::fabs(_scratch[static_cast<size_t>(i) * 2]),
                                  std::fabs(_scratch[static_cast<size_t>(i) * 2 + 1]));
      _block_peak = std::max(_block_peak, peak);
      if (++_block_fill == block) {
        _envelope.push_back(_block_peak);
        _block_peak = 0.0f;
        _block_fill = 0;
      }
      // The buffer holds two floats per frame, while the limit counts frames.
      if (static_cast<int64_t>(_captured.size() / 2) < _capture_limit) {
        _captured.push_back(_scratch[static_cast<size_t>(i) * 2]);
        _captured.push_back(_scratch[static_cast<size_t>(i) * 2 + 1]);
      }
    }
    _rendered += n;
    frames -= n;
  }
}

void RecordingAudioBackend::_note(const char* op, int voice, double value, const SoundData* sound) {
  // Once the log is full, new calls are dropped and the oldest stay until clear_calls().
  if (_calls.size() >= MAX_CALLS) return;
  Call c;
  // Time is counted in rendered audio, not clock time, so calls made between two renders share one
  // time stamp.
  c.t = static_cast<double>(_rendered) / _mixer.output_rate();
  c.op = op;
  c.voice = voice;
  c.value = value;
  if (sound) c.stem = sound->stem;
  _calls.push_back(std::move(c));
}

double RecordingAudioBackend::rendered_seconds() const {
  std::lock_guard lock(_mutex);
  return static_cast<double>(_rendered) / _mixer.output_rate();
}

std::vector<RecordingAudioBackend::Call> RecordingAudioBackend::calls() const {
  std::lock_guard lock(_mutex);
  return _calls;
}

std::vector<RecordingAudioBackend::Call> RecordingAudioBackend::calls(const std::string& op) const {
  std::lock_guard lock(_mutex);
  std::vector<Call> out;
  for (const Call& c : _calls) {
    if (c.op == op) out.push_back(c);
  }
  return out;
}

void RecordingAudioBackend::clear_calls() {
  std::lock_guard lock(_mutex);
  _calls.clear();
}

std::vector<float> RecordingAudioBackend::envelope() const {
  std::lock_guard lock(_mutex);
  return _envelope;
}

// Starts a new capture at the next rendered frame and drops the old samples; zero or a negative
// count turns capturing off.
void RecordingAudioBackend::capture(int64_t frames) {
  std::lock_guard lock(_mutex);
  _capture_limit = std::max<int64_t>(0, frames);
  _captured.clear();
  // The reservation stops at 2880000 frames, so a huge limit does not claim its memory up front;
  // the buffer can still grow past that.
  _captured.reserve(static_cast<size_t>(std::min<int64_t>(_capture_limit, 48000LL * 60)) * 2);
}

std::vector<float> RecordingAudioBackend::captured() const {
  std::lock_guard lock(_mutex);
  return _captured;
}

}  // namespace qdr
