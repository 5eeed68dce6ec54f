#pragma once
// A small deterministic synthesiser for the generated music beds and effects: table
// oscillators, envelopes and seeded noise, written into a looping stereo buffer (tails that
// run past the end wrap to the start, so a bed loops without a seam).

#include <cstdint>
#include <vector>

#include "sim/rng.h"

namespace qdr::assetgen {

enum class Wave { SINE, SAW, SQUARE, TRIANGLE };

struct StereoBuffer {
  int rate = 48000;
  bool wrap = true;
  std::vector<float> l, r;

  StereoBuffer(int sample_rate, int64_t frames, bool looped);
  int64_t frames() const { return static_cast<int64_t>(l.size()); }
  void add(int64_t i, float left, float right);
  // Scales to the given peak; returns the old peak.
  float normalize(float peak);
  std::vector<float> interleaved() const;
};

double midi_hz(double note);

// A tone whose frequency glides from f0 to f1; attack and an exponential decay (decay <= 0:
// held flat to the end, with a short release).
struct ToneSpec {
  double f0 = 440.0;
  double f1 = 440.0;
  Wave wave = Wave::SINE;
  double amp = 0.3;
  double attack = 0.005;
  double decay = 0.3;
  double release = 0.05;
  double vibrato_hz = 0.0;
  double vibrato_depth = 0.0;  // fraction of the frequency
  double fm_ratio = 0.0;       // > 0: a sine modulator at f * ratio
  double fm_index = 0.0;       // modulation depth, decaying with the note
  double pan = 0.0;            // -1 left .. 1 right
  int harmonics = 1;           // extra partials 1/k for SAW-like brightness on SINE
};

void tone(StereoBuffer& buf, double start, double dur, const ToneSpec& spec);
// White-ish noise with a one-pole colour (brightness 0..1) and an exponential decay.
void noise(StereoBuffer& buf, Rng& rng, double start, double dur, double amp, double brightness, double decay,
           double attack = 0.002, double pan = 0.0);
// Drum voices.
void kick(StereoBuffer& buf, double start, double amp);
void snare(StereoBuffer& buf, Rng& rng, double start, double amp);
void hat(StereoBuffer& buf, Rng& rng, double start, double amp, double pan = 0.2);

// 16-bit mono WAV of the left channel (effects).
std::vector<uint8_t> wav_mono16(const StereoBuffer& buf);

}  // namespace qdr::assetgen
