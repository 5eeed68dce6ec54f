/*
 * Mixes the playing voices and a queue of generated tone frames into one stereo float buffer. The
 * setters only change a voice's state; render() clears the buffer, lets each playing voice add
 * itself and advance, then adds the tone. Positions are fixed-point frames of the sound itself, so
 * voices with equal steps do not drift apart through rounding. Volume changes are ramped across
 * the next buffer from the gain the last one ended with.
 */
#include "platform/audio/audio_mixer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace qdr {

namespace {
constexpr int64_t FP_SHIFT = 32;
constexpr int64_t FP_FRAC_MASK = (int64_t{1} << FP_SHIFT) - 1;
constexpr float SAMPLE_SCALE = 1.0f / 32768.0f;

int64_t seconds_to_fp(double sec, int rate) {
  // NaN and negative times both start at the beginning. Half a second at 44100 Hz becomes frame
  // 22050, shifted up by 32 bits.
  if (!(sec > 0.0)) return 0;
  const double frames = sec * rate;
  if (frames >= static_cast<double>(SoundData::MAX_FRAMES)) return SoundData::MAX_FRAMES << FP_SHIFT;
  return std::llround(frames * AudioMixer::FP_ONE);
}
}  // namespace

double db_to_linear(double db) {
  // Returns exactly zero at or below SILENT_DB and for NaN; _render_voice() relies on that exact
  // zero to skip silent voices.
  if (!(db > AudioMixer::SILENT_DB)) return 0.0;
  return std::pow(10.0, std::min(db, 24.0) / 20.0);
}

AudioMixer::AudioMixer(int output_rate) : _rate(std::clamp(output_rate, 8000, 192000)) {}

// Stops and rewinds the voice but keeps its loop flag, volume and pitch, so play() must follow and
// the caller sets whatever should differ.
void AudioMixer::set_stream(int v, SoundRef sound) {
  if (!valid_voice(v)) return;
  Voice& voice = _voices[v];
  voice.sound = std::move(sound);
  voice.playing = false;
  voice.pos = 0;
}

void AudioMixer::play(int v, double from_sec) {
  if (!valid_voice(v)) return;
  Voice& voice = _voices[v];
  if (!voice.sound || voice.sound->frames() <= 0) {
    voice.playing = false;
    return;
  }
  // Set before seek(), which clears it again when the start lies past the end of a sound that does
  // not loop.
  voice.playing = true;
  voice.last_gain = 0.0f;  // every start ramps in from silence
  seek(v, from_sec);
}

void AudioMixer::stop(int v) {
  if (!valid_voice(v)) return;
  _voices[v].playing = false;
  _voices[v].pos = 0;
}

void AudioMixer::seek(int v, double sec) {
  if (!valid_voice(v)) return;
  Voice& voice = _voices[v];
  if (!voice.sound) return;
  const int64_t n = voice.sound->frames() << FP_SHIFT;
  int64_t pos = seconds_to_fp(sec, voice.sound->sample_rate);
  // A looping 10 second sound asked for second 12 lands on second 2. The n > 0 test keeps an empty
  // sound away from the modulo.
  if (pos >= n) {
    if (voice.loop && n > 0) {
      pos %= n;
    } else {
      voice.playing = false;
      pos = 0;
    }
  }
  voice.pos = pos;
}

// Only the target gain changes here; the ramp to it happens in the next rendered buffer.
void AudioMixer::set_volume_db(int v, double db) {
  if (!valid_voice(v)) return;
  if (!(db == db)) db = SILENT_DB;
  _voices[v].db = std::clamp(db, SILENT_DB, 24.0);
  _voices[v].gain = static_cast<float>(db_to_linear(_voices[v].db));
}

void AudioMixer::set_pitch(int v, double pitch) {
  if (!valid_voice(v)) return;
  _voices[v].pitch = (pitch == pitch) ? std::clamp(pitch, 0.01, 16.0) : 1.0;
}

void AudioMixer::set_loop(int v, bool loop) {
  if (valid_voice(v)) _voices[v].loop = loop;
}

double AudioMixer::position(int v) const {
  if (!valid_voice(v) || !_voices[v].sound) return 0.0;
  return position_frames(v) / _voices[v].sound->sample_rate;
}

void AudioMixer::tone_stop() {
  _tone_playing = false;
  _tone_head = 0;
  _tone_count = 0;
  _tone_frac = 0.0;
}

int AudioMixer::tone_push(const float* interleaved, int frames) {
  // A negative count takes nothing, and frames beyond the free space are not queued. The ring
  // holds 5512 frames, so with the head at 5500 and 20 queued the next goes to slot 8.
  const int take = std::clamp(frames, 0, tone_free_frames());
  for (int i = 0; i < take; ++i) {
    const int slot = (_tone_head + _tone_count) % TONE_BUFFER_FRAMES;
    _tone[static_cast<size_t>(slot) * 2] = interleaved[i * 2];
    _tone[static_cast<size_t>(slot) * 2 + 1] = interleaved[i * 2 + 1];
    ++_tone_count;
  }
  return take;
}

// Adds to `out` and needs a sound and at least one frame to render; render() checks both.
void AudioMixer::_render_voice(Voice& v, float* out, int frames) {
  const SoundData& s = *v.sound;
  const int64_t n_frames = s.frames();
  if (n_frames <= 0) {
    v.playing = false;
    return;
  }
  const int64_t n = n_frames << FP_SHIFT;
  // Source frames advanced per output frame: a 44100 Hz sound at 48000 Hz and pitch 1 moves
  // 0.91875 frames. The minimum of 1 keeps the voice moving.
  const int64_t step = std::max<int64_t>(1, std::llround(v.pitch * s.sample_rate / _rate * FP_ONE));
  const float g0 = v.last_gain;
  const float g1 = v.gain;
  v.last_gain = g1;
  if (g0 == 0.0f && g1 == 0.0f) {
    // Silent voices still move on, by the same fixed-point steps as audible ones.
    const int64_t next = v.pos + step * frames;
    if (next < n) {
      v.pos = next;
    } else if (v.loop) {
      v.pos = next % n;
    } else {
      v.playing = false;
      v.pos = 0;
    }
    return;
  }
  const float dg = (g1 - g0) / static_cast<float>(frames);
  const int16_t* data = s.samples.data();
  int64_t pos = v.pos;
  // With a step of exactly one frame and no fraction, samples are added without interpolation.
  // Each span ends at the buffer or the sound, whichever comes first: 512 frames from frame 900 of
  // a 1000 frame loop are mixed as 100 and then 412.
  if (step == (int64_t{1} << FP_SHIFT) && (pos & FP_FRAC_MASK) == 0) {
    int64_t i = pos >> FP_SHIFT;
    int k = 0;
    while (k < frames) {
      const int span = static_cast<int>(std::min<int64_t>(frames - k, n_frames - i));
      const int16_t* src = data + i * 2;
      float* dst = out + static_cast<size_t>(k) * 2;
      float g = g0 + dg * static_cast<float>(k);
      for (int j = 0; j < span; ++j) {
        dst[j * 2] += static_cast<float>(src[j * 2]) * SAMPLE_SCALE * g;
        dst[j * 2 + 1] += static_cast<float>(src[j * 2 + 1]) * SAMPLE_SCALE * g;
        g += dg;
      }
      k += span;
      i += span;
      if (i >= n_frames) {
        if (!v.loop) {
          v.playing = false;
          v.pos = 0;
          return;
        }
        i = 0;
      }
    }
    v.pos = i << FP_SHIFT;
    return;
  }
  float g = g0;
  for (int k = 0; k < frames; ++k) {
    const int64_t i = pos >> FP_SHIFT;
    int64_t i1 = i + 1;
    // The last frame blends into the first when looping and otherwise into itself, so the index
    // stays within the samples.
    if (i1 >= n_frames) i1 = v.loop ? 0 : i;
    const float frac = static_cast<float>(pos & FP_FRAC_MASK) * static_cast<float>(1.0 / FP_ONE);
    const float l = data[i * 2] + (data[i1 * 2] - data[i * 2]) * frac;
    const float r = data[i * 2 + 1] + (data[i1 * 2 + 1] - data[i * 2 + 1]) * frac;
    out[k * 2] += l * SAMPLE_SCALE * g;
    out[k * 2 + 1] += r * SAMPLE_SCALE * g;
    g += dg;
    pos += step;
    if (pos >= n) {
      if (!v.loop) {
        v.playing = false;
        v.pos = 0;
        return;
      }
      // A modulo rather than one subtraction, because at high pitch a step can be longer than a
      // very short loop.
      pos %= n;
    }
  }
  v.pos = pos;
}

void AudioMixer::render(float* out, int frames) {
  if (frames <= 0) return;
  std::memset(out, 0, sizeof(float) * static_cast<size_t>(frames) * 2);
  for (Voice& v : _voices) {
    if (v.playing && v.sound) _render_voice(v, out, frames);
  }
  if (_tone_playing && _tone_count > 0) {
    // At 48000 Hz the step is about 0.46, so each tone frame is repeated two or three times. The
    // fraction carries over between buffers, and an empty queue just adds nothing until the next
    // push.
    const double step = static_cast<double>(TONE_RATE) / _rate;
    for (int k = 0; k < frames && _tone_count > 0; ++k) {
      const size_t a = static_cast<size_t>(_tone_head) * 2;
      out[k * 2] += _tone[a];
      out[k * 2 + 1] += _tone[a + 1];
      _tone_frac += step;
      while (_tone_frac >= 1.0 && _tone_count > 0) {
        _tone_frac -= 1.0;
        _tone_head = (_tone_head + 1) % TONE_BUFFER_FRAMES;
        --_tone_count;
      }
    }
  }
}

}  // namespace qdr
