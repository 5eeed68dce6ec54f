/*
 * Builds sound in memory by adding oscillator tones and filtered noise into a stereo float buffer,
 * then turns the result into 16-bit WAV bytes. Tones and noise bursts compute one enveloped sample
 * at a time and mix it in through StereoBuffer::add, so overlapping sounds sum and can pass 1.0.
 * Scaling therefore belongs after the last sound and before export, which clips whatever is still
 * out of range. Noise draws from the caller's Rng, so the order of calls shapes the samples.
 */
#include "tools/assetgen/audio_synth.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace qdr::assetgen {

namespace {

constexpr int TABLE = 4096;

// Holds one cycle plus a closing entry, so interpolating from i = 4095 can read t[4096].
const std::array<float, TABLE + 1>& sine_table() {
  static const std::array<float, TABLE + 1> t = [] {
    std::array<float, TABLE + 1> out{};
    for (int i = 0; i <= TABLE; ++i) out[i] = static_cast<float>(std::sin(2.0 * std::numbers::pi * i / TABLE));
    return out;
  }();
  return t;
}

inline double sine(double phase) {
  const auto& t = sine_table();
  double p = phase - std::floor(phase);
  const double x = p * TABLE;
  const int i = static_cast<int>(x);
  const double f = x - i;
  return t[i] + (t[i + 1] - t[i]) * f;
}

// Phase counts cycles, not radians. A triangle gives -1 at 0, 1 at 0.5 and 0 at 0.75. Harmonics
// apply to the sine alone, at 1/k strength, so that sum can exceed 1.
inline double wave_at(Wave w, double phase, int harmonics) {
  const double p = phase - std::floor(phase);
  switch (w) {
    case Wave::SAW:
      return 2.0 * p - 1.0;
    case Wave::SQUARE:
      return p < 0.5 ? 0.8 : -0.8;
    case Wave::TRIANGLE:
      return p < 0.5 ? 4.0 * p - 1.0 : 3.0 - 4.0 * p;
    case Wave::SINE:
    default: {
      double s = sine(phase);
      for (int k = 2; k <= harmonics; ++k) s += sine(phase * k) / k;
      return s;
    }
  }
}

}  // namespace

StereoBuffer::StereoBuffer(int sample_rate, int64_t frames, bool looped)
    : rate(sample_rate), wrap(looped), l(static_cast<size_t>(frames), 0.0f), r(static_cast<size_t>(frames), 0.0f) {}

void StereoBuffer::add(int64_t i, float left, float right) {
  const int64_t n = frames();
  if (n == 0) return;
  if (i >= n || i < 0) {
    if (!wrap) return;
    // % keeps the sign, hence the second step: with n = 100, -1 becomes 99 and 250 becomes 50. The
    // tail of a loop thus lands on its start.
    i = ((i % n) + n) % n;
  }
  l[static_cast<size_t>(i)] += left;
  r[static_cast<size_t>(i)] += right;
}

// Returns the peak found before scaling. Both channels share one factor, which keeps the stereo
// balance, and silence skips the division by zero.
float StereoBuffer::normalize(float peak) {
  float m = 0.0f;
  for (size_t i = 0; i < l.size(); ++i) m = std::max({m, std::fabs(l[i]), std::fabs(r[i])});
  if (m > 0.0f) {
    const float k = peak / m;
    for (size_t i = 0; i < l.size(); ++i) {
      l[i] *= k;
      r[i] *= k;
    }
  }
  return m;
}

std::vector<float> StereoBuffer::interleaved() const {
  std::vector<float> out(l.size() * 2);
  for (size_t i = 0; i < l.size(); ++i) {
    out[i * 2] = l[i];
    out[i * 2 + 1] = r[i];
  }
  return out;
}

double midi_hz(double note) { return 440.0 * std::pow(2.0, (note - 69.0) / 12.0); }

void tone(StereoBuffer& buf, double start, double dur, const ToneSpec& s) {
  const int64_t i0 = std::llround(start * buf.rate);
  const int64_t held = std::max<int64_t>(1, std::llround(dur * buf.rate));
  const int64_t rel = std::llround(std::max(0.0, s.release) * buf.rate);
  const int64_t total = held + rel;
  // Equal-power panning: 0 gives both sides about 0.707 of amp, -1 puts it all on the left.
  // Outside -1 to 1 a square root would go negative.
  const double gl = s.amp * std::sqrt(0.5 * (1.0 - s.pan));
  const double gr = s.amp * std::sqrt(0.5 * (1.0 + s.pan));
  double phase = 0.0;
  double mod_phase = 0.0;
  const double inv_rate = 1.0 / buf.rate;
  // Per-sample factor that brings the level down to 1/e after s.decay seconds.
  const double decay_k = s.decay > 0.0 ? std::exp(-inv_rate / s.decay) : 1.0;
  double env_decay = 1.0;
  for (int64_t k = 0; k < total; ++k) {
    const double t = k * inv_rate;
    const double u = static_cast<double>(std::min(k, held)) / static_cast<double>(held);
    double f = s.f0 + (s.f1 - s.f0) * u;
    if (s.vibrato_hz > 0.0) f *= 1.0 + s.vibrato_depth * sine(t * s.vibrato_hz) * std::min(1.0, t / 0.3);
    double env = s.attack > 0.0 ? std::min(1.0, t / s.attack) : 1.0;
    env *= env_decay;
    env_decay *= decay_k;
    // The release fades linearly from the level reached, while the pitch stays at f1 because u
    // stops at 1.
    if (k >= held) env *= 1.0 - static_cast<double>(k - held) / static_cast<double>(std::max<int64_t>(1, rel));
    double ph = phase;
    if (s.fm_ratio > 0.0) {
      ph += s.fm_index * env_decay * sine(mod_phase) / (2.0 * std::numbers::pi);
      mod_phase += f * s.fm_ratio * inv_rate;
    }
    const double v = wave_at(s.wave, ph, s.harmonics) * env;
    buf.add(i0 + k, static_cast<float>(v * gl), static_cast<float>(v * gr));
    // Summing the phase step by step keeps the wave continuous while f glides or wavers.
    phase += f * inv_rate;
    // Dropping whole cycles does not change the wave, since whole-number harmonics shift by whole
    // cycles too.
    if (phase > 1024.0) phase -= 1024.0;
  }
}

void noise(StereoBuffer& buf, Rng& rng, double start, double dur, double amp, double brightness, double decay,
           double attack, double pan) {
  const int64_t i0 = std::llround(start * buf.rate);
  const int64_t n = std::max<int64_t>(1, std::llround(dur * buf.rate));
  const double inv_rate = 1.0 / buf.rate;
  const double a = std::clamp(brightness, 0.01, 1.0);
  const double gl = amp * std::sqrt(0.5 * (1.0 - pan));
  const double gr = amp * std::sqrt(0.5 * (1.0 + pan));
  double y = 0.0;
  double prev = 0.0;
  for (int64_t k = 0; k < n; ++k) {
    const double t = k * inv_rate;
    const double w = rng.randf() * 2.0 - 1.0;
    // One-pole low-pass: a = 1 passes the white noise through, smaller values smooth it more.
    y += a * (w - y);
    // Bright noise is the high part, dark noise the low part.
    const double v = brightness > 0.7 ? (y - prev) * 1.5 : y;
    prev = y;
    double env = attack > 0.0 ? std::min(1.0, t / attack) : 1.0;
    if (decay > 0.0) env *= std::exp(-t / decay);
    // Brings the burst close to zero by its last sample even without a decay, which avoids a
    // click.
    env *= 1.0 - static_cast<double>(k) / static_cast<double>(n);
    buf.add(i0 + k, static_cast<float>(v * env * gl), static_cast<float>(v * env * gr));
  }
}

void kick(StereoBuffer& buf, double start, double amp) {
  ToneSpec s;
  s.f0 = 130.0;
  s.f1 = 42.0;
  s.amp = amp;
  s.attack = 0.001;
  s.decay = 0.16;
  s.release = 0.02;
  tone(buf, start, 0.28, s);
}

void snare(StereoBuffer& buf, Rng& rng, double start, double amp) {
  noise(buf, rng, start, 0.2, amp, 0.85, 0.07);
  ToneSpec s;
  s.f0 = 210.0;
  s.f1 = 170.0;
  s.amp = amp * 0.5;
  s.attack = 0.001;
  s.decay = 0.05;
  tone(buf, start, 0.12, s);
}

void hat(StereoBuffer& buf, Rng& rng, double start, double amp, double pan) {
  noise(buf, rng, start, 0.06, amp, 0.95, 0.018, 0.001, pan);
}

// Writes the left channel only, after a 44-byte header, with numbers low byte first.
std::vector<uint8_t> wav_mono16(const StereoBuffer& buf) {
  const uint32_t frames = static_cast<uint32_t>(buf.frames());
  const uint32_t data_len = frames * 2;
  std::vector<uint8_t> out;
  out.reserve(44 + data_len);
  auto put32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  auto put16 = [&](uint16_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
  };
  auto tag = [&](const char* t) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(t[i]));
  };
  tag("RIFF");
  // The RIFF size leaves out its own 8 bytes: 100 frames give 200 data bytes, 236 here and 244 in
  // total.
  put32(36 + data_len);
  tag("WAVE");
  tag("fmt ");
  put32(16);
  put16(1);
  put16(1);
  put32(static_cast<uint32_t>(buf.rate));
  put32(static_cast<uint32_t>(buf.rate) * 2);
  put16(2);
  put16(16);
  tag("data");
  put32(data_len);
  for (uint32_t i = 0; i < frames; ++i) {
    const double v = std::clamp(static_cast<double>(buf.l[i]), -1.0, 1.0);
    // Scaling by 32767 keeps both extremes within int16_t, so -1.0 becomes -32767.
    put16(static_cast<uint16_t>(static_cast<int16_t>(std::lround(v * 32767.0))));
  }
  return out;
}

}  // namespace qdr::assetgen
