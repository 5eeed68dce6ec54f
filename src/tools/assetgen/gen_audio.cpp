// Music beds and sound effects: every track, layer and effect the audio service names,
// synthesised and encoded the same way every run.

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <cmath>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio/vorbis_encoder.h"
#include "tools/assetgen/asset_gen.h"
#include "tools/assetgen/audio_synth.h"

namespace qdr::assetgen {

namespace {

// The world bed's loop: an exact sample count at 48 kHz (its layers match it).
constexpr int64_t WORLD_FRAMES = 4063424;
// World renders its main bed at 48000 and its layers at 24000; the other tracks and their layers
// use this rate.
constexpr int MUSIC_RATE = 22050;
constexpr int SFX_RATE = 22050;
// Shared by the music tracks and the ambient beds, so a change here re-encodes both sets.
constexpr float MUSIC_QUALITY = 0.0f;

// The roots in tracks() run from 48 to 64. The parts add their own octave offsets to this note, so
// raising a root moves pad, bass, arpeggio and melody together.
struct Chord {
  int root;  // MIDI note of the root, octave 3
  bool minor;
};

// Picks the accompaniment in render_main. SANCTUM also switches the melody to its bell voice.
enum class Style { HOME, WORLD, BATTLE, SANCTUM, TOWN };

// The stem is both the output file name and a key: track_frames and generate_music compare it with
// "bgm_world", and generate_music also with "bgm_battle" and "bgm_sanctum" to attach layers.
// Renaming one of those means changing the comparisons too.
struct Track {
  const char* stem;
  Style style;
  // Must hold at least one chord, because the renderers index it modulo its size.
  std::vector<Chord> chords;  // one a bar, repeated
  int bars;
  double bpm;
  uint64_t seed;
};

// Gives root, third, fifth, octave and the third an octave up, rising in pitch. A minor chord on
// 57 yields 57, 60, 64, 69, 72; a major one on 60 yields 60, 64, 67, 72, 76. Callers must keep
// their index within 0..4.
std::array<int, 5> chord_tones(const Chord& c) {
  const int third = c.minor ? 3 : 4;
  return {c.root, c.root + third, c.root + 7, c.root + 12, c.root + 12 + third};
}

// Derived from the real frame count by grid_for, not from the bpm, so the bars divide the loop
// evenly.
struct Grid {
  double bar;   // seconds a bar
  double beat;  // seconds a beat
};

// Sustains the lower three chord tones an octave up, each as two voices. bright acts as a
// threshold: above 0.5 gives four partials, otherwise two, so 0.6 and 0.9 sound alike here.
void pad(StereoBuffer& b, const Grid& g, int bar, const Chord& c, double amp, double bright) {
  const auto t = chord_tones(c);
  const double start = bar * g.bar;
  for (int k = 0; k < 3; ++k) {
    for (int d = 0; d < 2; ++d) {
      ToneSpec s;
      // The second voice is 0.45% sharp, about 8 cents, so the pair beats slowly instead of
      // merging into one tone.
      s.f0 = s.f1 = midi_hz(t[k] + 12) * (d == 0 ? 1.0 : 1.0045);
      s.harmonics = bright > 0.5 ? 4 : 2;
      s.amp = amp;
      s.attack = 0.35;
      s.decay = 0.0;
      s.release = 0.7;
      s.vibrato_hz = 0.2 + 0.07 * k;
      s.vibrato_depth = 0.0015;
      // Mirrors the detuned voice to the other side: the root sits at -0.45 and its twin at +0.45,
      // while the middle tone stays centred.
      s.pan = (k - 1) * 0.45 * (d == 0 ? 1.0 : -1.0);
      tone(b, start, g.bar - 0.05, s);
    }
  }
}

// Plays one bar of eighth notes an octave below the chord. The pattern must have at least 8
// characters, as the loop reads that many without looking for the end.
void bass(StereoBuffer& b, const Grid& g, int bar, const Chord& c, const char* pattern, double amp) {
  // pattern: 8 eighths, 'x' a root, 'o' the fifth, 'h' the octave, '.' a rest
  for (int i = 0; i < 8; ++i) {
    const char p = pattern[i];
    if (p == '.') continue;
    // With root 57, 'x' gives 45, 'o' gives 52 and 'h' gives 57. A character other than '.', 'o'
    // or 'h' falls through to the root.
    const int note = c.root - 12 + (p == 'o' ? 7 : p == 'h' ? 12 : 0);
    ToneSpec s;
    s.f0 = s.f1 = midi_hz(note);
    s.harmonics = 3;
    s.amp = amp;
    s.attack = 0.004;
    s.decay = 0.22;
    s.release = 0.04;
    tone(b, bar * g.bar + i * g.beat / 2, g.beat / 2 * 0.95, s);
  }
}

// Divides the bar into equal steps, so 8 means eighths and 16 sixteenths. The eight-entry order
// then runs once or twice a bar, with every fourth step accented and the notes alternating left
// and right.
void arp(StereoBuffer& b, const Grid& g, int bar, const Chord& c, int steps, double amp, int octave_up) {
  static const int order[8] = {0, 1, 2, 3, 2, 4, 3, 1};
  const auto t = chord_tones(c);
  const double step = g.bar / steps;
  for (int i = 0; i < steps; ++i) {
    ToneSpec s;
    s.f0 = s.f1 = midi_hz(t[order[i % 8]] + 12 * octave_up);
    s.harmonics = 4;
    s.amp = amp * (i % 4 == 0 ? 1.0 : 0.75);
    s.attack = 0.003;
    s.decay = 0.11;
    s.release = 0.03;
    s.pan = (i % 2 == 0) ? -0.35 : 0.35;
    tone(b, bar * g.bar + i * step, step * 0.9, s);
  }
}

void bells(StereoBuffer& b, const Grid& g, int bar, const Chord& c, double amp) {
  // Indexes into the chord tones, rotated by the bar number so the figure shifts: bar 0 takes
  // tones 3, 4, 2, 3 and bar 1 takes 4, 2, 3, 3.
  static const int order[4] = {3, 4, 2, 3};
  const auto t = chord_tones(c);
  for (int i = 0; i < 4; ++i) {
    ToneSpec s;
    // Kept below a quarter of the layer's rate so the bell's sidebands do not fold over.
    s.f0 = s.f1 = midi_hz(t[order[(i + bar) % 4]] + 12);
    s.fm_ratio = 2.0;
    s.fm_index = 1.8;
    s.amp = amp;
    s.attack = 0.002;
    s.decay = 0.7;
    s.release = 0.3;
    s.pan = i % 2 == 0 ? -0.5 : 0.5;
    // Odd notes come half a beat late, which puts the four strikes at beats 0, 1.5, 2 and 3.5.
    // Each lasts 1.4 beats, so the second rings into the third.
    tone(b, bar * g.bar + i * g.beat + (i % 2) * g.beat * 0.5, g.beat * 1.4, s);
  }
}

// A two-bar motif of (eighth slot, chord-tone index, length in eighths), reused over the chords.
struct MotifNote {
  int slot;
  int tone;
  int len;
};

// Walks through two bars of 16 eighths, drawing a length and then deciding between note and rest.
// The number of draws depends on the values drawn, so any change here also shifts whatever the
// caller draws next from the same generator.
std::vector<MotifNote> make_motif(Rng& rng) {
  std::vector<MotifNote> m;
  int slot = 0;
  int tone_idx = 2 + static_cast<int>(rng.randi_range(0, 1));
  // Stopping at 15 means a note starts no later than slot 14. One of length 3 there runs an eighth
  // past the two bars, and at the end of the track that tail wraps to the loop's start.
  while (slot < 15) {
    const int len = static_cast<int>(rng.randi_range(1, 3));
    if (rng.randf() < 0.8) {
      m.push_back({slot, tone_idx, len});
      // Moves by at most two chord tones so the line stays singable, clamped to the five entries
      // of chord_tones.
      tone_idx = std::clamp(tone_idx + static_cast<int>(rng.randi_range(-2, 2)), 0, 4);
    }
    // Advances whether or not a note was stored, so a skipped roll leaves a rest of that length.
    slot += len;
  }
  return m;
}

// Places a motif over two bars, the first half on c0 and the second on c1. The motif stores
// chord-tone indices, not pitches, so the same shape fits whatever chords it meets. Slot 11, for
// example, lands in bar0 + 1, 1.5 beats in, on a tone of c1.
void melody(StereoBuffer& b, const Grid& g, int bar0, const Chord& c0, const Chord& c1, const std::vector<MotifNote>& m,
            bool bell, double amp, int shift) {
  for (const MotifNote& n : m) {
    const int bar = bar0 + n.slot / 8;
    const Chord& c = n.slot < 8 ? c0 : c1;
    const auto t = chord_tones(c);
    // The shift is added before clamping, so tone 4 shifted by 1 stays at 4 and the top of the
    // motif flattens rather than reading past the array.
    const int note = t[std::clamp(n.tone + shift, 0, 4)] + 24;
    ToneSpec s;
    s.f0 = s.f1 = midi_hz(note);
    if (bell) {
      s.fm_ratio = 2.0;
      s.fm_index = 1.5;
      s.decay = 0.5;
    } else {
      s.harmonics = 2;
      s.vibrato_hz = 5.2;
      s.vibrato_depth = 0.004;
      s.decay = 0.9;
    }
    s.amp = amp;
    s.attack = 0.02;
    s.release = 0.12;
    s.pan = 0.1;
    tone(b, bar * g.bar + (n.slot % 8) * g.beat / 2, n.len * g.beat / 2 * 0.92, s);
  }
}

// The world length is fixed in samples and scaled by rate: 4063424 frames at 48000 and exactly
// 2031712 at 24000, both the same time. Other tracks follow from four beats a bar: 16 bars at 96
// bpm last 40 s, or 882000 frames at 22050.
int64_t track_frames(const Track& t, int rate) {
  if (std::string(t.stem) == "bgm_world") return WORLD_FRAMES * rate / 48000;
  return std::llround(t.bars * 240.0 / t.bpm * rate);
}

// Divides the buffer's true length by the bar count. For the world bed this gives about 1.7636 s a
// bar, where 136 bpm would give 1.7647; using the tempo directly would let the last bar drift past
// the loop point.
Grid grid_for(const Track& t, int64_t frames, int rate) {
  const double bar = static_cast<double>(frames) / rate / t.bars;
  return {bar, bar / 4.0};
}

// Renders a whole track bar by bar into a looping buffer. One generator, seeded from the track,
// feeds the two motifs first and the hats afterwards, so the order of these calls is part of the
// result.
StereoBuffer render_main(const Track& t, int rate) {
  const int64_t frames = track_frames(t, rate);
  StereoBuffer b(rate, frames, true);
  const Grid g = grid_for(t, frames, rate);
  Rng rng(t.seed);
  const std::vector<MotifNote> motif_a = make_motif(rng);
  const std::vector<MotifNote> motif_b = make_motif(rng);
  const size_t nc = t.chords.size();
  for (int bar = 0; bar < t.bars; ++bar) {
    // Chords repeat for the length of the track: four of them pass four times in 16 bars, and the
    // world's eight pass six times in 48.
    const Chord& c = t.chords[static_cast<size_t>(bar) % nc];
    const Chord& next = t.chords[static_cast<size_t>(bar + 1) % nc];
    switch (t.style) {
      case Style::HOME:
        pad(b, g, bar, c, 0.05, 0.3);
        bass(b, g, bar, c, "x...o...", 0.2);
        arp(b, g, bar, c, 8, 0.035, 1);
        break;
      case Style::WORLD:
        pad(b, g, bar, c, 0.045, 0.6);
        bass(b, g, bar, c, "x..x..o.", 0.2);
        arp(b, g, bar, c, 16, 0.028, 1);
        // Hats fall on the off-beats, halfway between one beat and the next.
        for (int i = 0; i < 4; ++i) hat(b, rng, bar * g.bar + (i + 0.5) * g.beat, 0.05);
        break;
      case Style::BATTLE:
        pad(b, g, bar, c, 0.04, 0.8);
        bass(b, g, bar, c, "xxhxxoxh", 0.17);
        arp(b, g, bar, c, 16, 0.03, 1);
        kick(b, bar * g.bar, 0.45);
        kick(b, bar * g.bar + 2 * g.beat, 0.45);
        // Eighth-note hats, with those on the beat louder than those between.
        for (int i = 0; i < 8; ++i) hat(b, rng, bar * g.bar + i * g.beat / 2, i % 2 ? 0.05 : 0.08);
        break;
      case Style::SANCTUM:
        pad(b, g, bar, c, 0.055, 0.9);
        bass(b, g, bar, c, "x.......", 0.26);
        arp(b, g, bar, c, 8, 0.025, 0);
        kick(b, bar * g.bar, 0.4);
        break;
      case Style::TOWN:
        pad(b, g, bar, c, 0.045, 0.4);
        bass(b, g, bar, c, "x.o.h.o.", 0.18);
        arp(b, g, bar, c, 8, 0.03, 1);
        hat(b, rng, bar * g.bar + 1.5 * g.beat, 0.04);
        hat(b, rng, bar * g.bar + 3.5 * g.beat, 0.04);
        break;
    }
    // The melody sings in every other eight-bar section, two bars at a time.
    if (bar % 2 == 0 && (bar / 8) % 2 == 1) {
      // Each singing section has four two-bar phrases. In bars 8 to 15 they are motif A, A again,
      // A shifted up one chord tone at bar 12, and motif B at bar 14 as the answer.
      const bool variant = (bar / 2) % 4 == 3;
      melody(b, g, bar, c, next, variant ? motif_b : motif_a, t.style == Style::SANCTUM, 0.11,
             (bar / 2) % 4 == 2 ? 1 : 0);
    }
  }
  // The amplitudes above set only the balance between parts; the final level is set here, after
  // all of them are mixed.
  b.normalize(0.75f);
  return b;
}

// The tension layer of the world map: a low drone, tom pulses and a close, uneasy interval.
StereoBuffer render_layer(const Track& t, const char* layer, int rate) {
  // The length and grid are computed as in render_main, so a layer's bars line up with its main
  // bed even when their sample rates differ.
  const int64_t frames = track_frames(t, rate);
  StereoBuffer b(rate, frames, true);
  const Grid g = grid_for(t, frames, rate);
  // Flipping the seed's bits with a constant gives the layer a different noise stream from the
  // main bed, which starts from the plain seed.
  Rng rng(t.seed ^ 0x9E3779B97F4A7C15ULL);
  // The name selects the branch in every bar. A name that matches none adds nothing, leaving the
  // buffer silent.
  const std::string name(layer);
  const size_t nc = t.chords.size();
  for (int bar = 0; bar < t.bars; ++bar) {
    const Chord& c = t.chords[static_cast<size_t>(bar) % nc];
    const double start = bar * g.bar;
    if (name == "layer_world") {
      ToneSpec d;
      d.f0 = d.f1 = midi_hz(c.root - 12);
      d.harmonics = 5;
      d.amp = 0.12;
      d.attack = 0.3;
      d.decay = 0.0;
      d.release = 0.5;
      d.vibrato_hz = 0.5;
      d.vibrato_depth = 0.003;
      tone(b, start, g.bar - 0.1, d);
      ToneSpec tom;
      // The tom drops five semitones during its hit, from 57 to 52 for a root of 57, which gives
      // it the falling pitch of a struck drum.
      tom.f0 = midi_hz(c.root);
      tom.f1 = midi_hz(c.root - 5);
      tom.amp = 0.3;
      tom.attack = 0.002;
      tom.decay = 0.18;
      for (double beat : {0.0, 1.5, 2.0, 3.5}) tone(b, start + beat * g.beat, 0.3, tom);
      ToneSpec edge;
      // Two octaves and a semitone above the root: the extra semitone rubs against the drone's
      // octaves. It sounds on odd bars, so the tension comes and goes.
      edge.f0 = edge.f1 = midi_hz(c.root + 25);
      edge.harmonics = 3;
      edge.amp = 0.025;
      edge.attack = 0.6;
      edge.decay = 0.0;
      edge.release = 0.4;
      edge.vibrato_hz = 6.0;
      edge.vibrato_depth = 0.006;
      edge.pan = 0.6;
      if (bar % 2 == 1) tone(b, start, g.bar * 0.9, edge);
    } else if (name == "layer_glass") {
      bells(b, g, bar, c, 0.09);
    } else if (name == "layer_battle") {
      for (int i = 0; i < 4; ++i) kick(b, start + i * g.beat, 0.5);
      snare(b, rng, start + g.beat, 0.35);
      snare(b, rng, start + 3 * g.beat, 0.35);
      // Every fourth bar ends in a fill: four sixteenths across the last beat, growing from 0.18
      // to 0.33, on top of the regular snare on that beat.
      if (bar % 4 == 3) {
        for (int i = 0; i < 4; ++i) snare(b, rng, start + 3 * g.beat + i * g.beat / 4, 0.18 + 0.05 * i);
      }
      // The pan steps through -0.3, -0.1, 0.1 and 0.3 within each beat, spreading the sixteenths
      // across the stereo field.
      for (int i = 0; i < 16; ++i) hat(b, rng, start + i * g.beat / 4, i % 2 ? 0.04 : 0.07, (i % 4) * 0.2 - 0.3);
      bass(b, g, bar, c, "xhxhxhoh", 0.12);
    } else if (name == "layer_sanctum") {
      const auto tones = chord_tones(c);
      for (int k = 0; k < 3; ++k) {
        ToneSpec v;
        v.f0 = v.f1 = midi_hz(tones[k]);
        v.harmonics = 6;
        v.amp = 0.05;
        v.attack = 0.5;
        v.decay = 0.0;
        v.release = 0.8;
        // Each voice gets its own vibrato rate, 4.6, 4.9 and 5.2 Hz, so the three do not waver in
        // step like a single sound.
        v.vibrato_hz = 4.6 + 0.3 * k;
        v.vibrato_depth = 0.006;
        v.pan = (k - 1) * 0.5;
        tone(b, start, g.bar - 0.1, v);
      }
      kick(b, start, 0.55);
      kick(b, start + 2.5 * g.beat, 0.35);
      // No decay and an attack of 90% of the length make the noise swell through the second half
      // of the bar, towards the kick on the next downbeat.
      noise(b, rng, start + 2 * g.beat, 2 * g.beat, 0.05, 0.3, 0.0, 2 * g.beat * 0.9);
    }
  }
  // The glass layer is held to a lower peak than the other layers.
  b.normalize(name == "layer_glass" ? 0.55f : 0.7f);
  return b;
}

std::vector<Track> tracks() {
  // MIDI notes for the chord roots; + 12 raises one by an octave and + 1 by a semitone.
  constexpr int A = 57, B = 59, C = 48, D = 50, E = 52, F = 53, G = 55;
  return {
      {"bgm_home", Style::HOME, {{C + 12, false}, {A, true}, {F, false}, {G, false}}, 16, 96.0, 11},
      {"bgm_world",
       Style::WORLD,
       {{A, true}, {F, false}, {C + 12, false}, {G, false}, {A, true}, {D + 12, true}, {F, false}, {E + 12, false}},
       48,
       136.0,
       12},
      {"bgm_battle", Style::BATTLE, {{D + 12, true}, {A + 1 - 12 + 12, false}, {C + 12, false}, {A, false}}, 16, 140.0,
       13},
      {"bgm_sanctum", Style::SANCTUM, {{E, true}, {F, false}, {E, true}, {D, false}}, 16, 140.0, 14},
      {"bgm_town", Style::TOWN, {{G, false}, {E, true}, {C + 12, false}, {D + 12, false}}, 16, 104.0, 15},
      {"bgm_town_frontier", Style::TOWN, {{D + 12, false}, {A, false}, {B, true}, {G, false}}, 16, 112.0, 16},
      {"bgm_town_infra", Style::TOWN, {{E + 2, true}, {D, false}, {E, false}, {C + 1, true}}, 16, 118.0, 17},
      {"bgm_town_embodied", Style::TOWN, {{D + 1, false}, {C, true}, {G + 1, false}, {A + 1, false}}, 16, 92.0, 18},
      {"bgm_town_safety", Style::TOWN, {{A + 1, false}, {F, false}, {G, true}, {D + 1, false}}, 16, 100.0, 19},
  };
}

// ---- effects ----

using Fx = std::function<void(StereoBuffer&, Rng&)>;

// Shorthand for short effects: attack and release are tighter than ToneSpec's defaults, 2 ms and
// 20 ms. A decay of 0 holds the tone flat, and callers wanting a slow swell set the attack and
// release afterwards.
ToneSpec spec(double f0, double f1, double amp, double decay, Wave w = Wave::SINE, int harmonics = 1) {
  ToneSpec s;
  s.f0 = f0;
  s.f1 = f1;
  s.amp = amp;
  s.decay = decay;
  s.wave = w;
  s.harmonics = harmonics;
  s.attack = 0.002;
  s.release = 0.02;
  return s;
}

void metal(StereoBuffer& b, double start, double f, double amp, double decay) {
  // Inharmonic partials ring like struck plate.
  static const double ratios[5] = {1.0, 1.51, 2.33, 3.07, 4.21};
  // Higher partials start quieter and die sooner: the fifth has amp / 3.4 and decay / 2.2. It sits
  // at 4.21 times f, so at the 22050 Hz rate of the effects f should stay below about 2600 to keep
  // it under half the rate.
  for (int k = 0; k < 5; ++k) tone(b, start, decay * 3, spec(f * ratios[k], f * ratios[k], amp / (1 + k * 0.6), decay / (1 + k * 0.3)));
}

// Plays absolute MIDI notes one step apart, each lasting 2.5 decays, so notes overlap when the
// step is shorter than that. A positive fm selects a bell-like modulated voice; 0 selects a plain
// tone with three partials.
void arpeggio(StereoBuffer& b, double start, const std::vector<int>& notes, double step, double amp, double decay,
              double fm) {
  for (size_t i = 0; i < notes.size(); ++i) {
    ToneSpec s = spec(midi_hz(notes[i]), midi_hz(notes[i]), amp, decay);
    if (fm > 0) {
      s.fm_ratio = 3.0;
      s.fm_index = fm;
    } else {
      s.harmonics = 3;
    }
    tone(b, start + step * i, decay * 2.5, s);
  }
}

// Serves both the one-shot effects and the ambient beds.
struct Effect {
  const char* stem;
  // Fixes the buffer length before fx runs, so it must cover the last note with its tail.
  // sfx_victory needs 0.42 + 0.9 + 0.5 of release, or 1.82 s, and has 1.9.
  double seconds;
  Fx fx;
};

// Position matters: generate_effects seeds each entry by its place in the list, so inserting one
// in the middle changes the noise of those after it. Appending leaves the existing effects as they
// are.
std::vector<Effect> effects() {
  return {
      {"sfx_ui_click", 0.06,
       [](StereoBuffer& b, Rng& r) {
         tone(b, 0, 0.03, spec(1800, 1400, 0.5, 0.012));
         noise(b, r, 0, 0.01, 0.2, 0.95, 0.003);
       }},
      {"sfx_ui_error", 0.3,
       [](StereoBuffer& b, Rng&) {
         tone(b, 0, 0.1, spec(240, 230, 0.35, 0.2, Wave::SQUARE));
         tone(b, 0.13, 0.13, spec(180, 170, 0.35, 0.2, Wave::SQUARE));
       }},
      {"sfx_move_step", 0.16,
       [](StereoBuffer& b, Rng& r) {
         tone(b, 0, 0.1, spec(110, 60, 0.6, 0.05));
         noise(b, r, 0, 0.08, 0.15, 0.3, 0.03);
         tone(b, 0.02, 0.1, spec(900, 1300, 0.05, 0.08, Wave::SQUARE));
       }},
      {"sfx_attack_melee", 0.3,
       [](StereoBuffer& b, Rng& r) {
         // The noise swells for 40 ms as the swing, and the metal and thump land together at 0.1 s
         // as the hit.
         noise(b, r, 0, 0.12, 0.4, 0.6, 0.06, 0.04);
         metal(b, 0.1, 620, 0.4, 0.06);
         tone(b, 0.1, 0.1, spec(140, 70, 0.5, 0.06));
       }},
      {"sfx_attack_ranged", 0.3,
       [](StereoBuffer& b, Rng& r) {
         tone(b, 0, 0.22, spec(2200, 280, 0.35, 0.12, Wave::SINE, 3));
         noise(b, r, 0, 0.05, 0.15, 0.9, 0.02);
       }},
      {"sfx_crit_hit", 0.45,
       [](StereoBuffer& b, Rng& r) {
         kick(b, 0, 0.8);
         metal(b, 0.0, 880, 0.45, 0.1);
         noise(b, r, 0, 0.3, 0.35, 0.5, 0.08);
       }},
      {"sfx_unit_die", 0.7,
       [](StereoBuffer& b, Rng& r) {
         tone(b, 0, 0.5, spec(420, 55, 0.45, 0.3, Wave::SAW));
         noise(b, r, 0.05, 0.6, 0.3, 0.25, 0.2);
       }},
      {"sfx_skill_strike", 0.5,
       [](StereoBuffer& b, Rng& r) {
         // The rising sweep lasts until 0.2 s, slightly overlapping the burst and kick at 0.18 s
         // so no gap opens before the impact.
         tone(b, 0, 0.2, spec(300, 1500, 0.3, 0.2, Wave::SINE, 4));
         noise(b, r, 0.18, 0.3, 0.45, 0.6, 0.09);
         kick(b, 0.18, 0.6);
       }},
      {"sfx_skill_support", 0.8,
       [](StereoBuffer& b, Rng&) { arpeggio(b, 0, {72, 76, 79, 84, 88}, 0.07, 0.22, 0.18, 1.6); }},
      {"sfx_skill_disrupt", 0.6,
       [](StereoBuffer& b, Rng& r) {
         ToneSpec s = spec(240, 160, 0.35, 0.3, Wave::SINE, 3);
         s.vibrato_hz = 18;
         s.vibrato_depth = 0.08;
         tone(b, 0, 0.45, s);
         noise(b, r, 0, 0.4, 0.12, 0.9, 0.15);
       }},
      {"sfx_skill_maneuver", 0.45,
       [](StereoBuffer& b, Rng& r) {
         noise(b, r, 0, 0.4, 0.45, 0.35, 0.0, 0.18);
         tone(b, 0, 0.35, spec(500, 900, 0.12, 0.2, Wave::TRIANGLE));
       }},
      {"sfx_ult_cast", 1.4,
       [](StereoBuffer& b, Rng& r) {
         // Zero decay lets the 0.6 s attack shape a three-octave rise, ending at 0.8 s just before
         // the impact sounds at 0.82. Move those start times together if the rise changes length.
         ToneSpec rise = spec(110, 880, 0.25, 0.0, Wave::SAW);
         rise.attack = 0.6;
         rise.release = 0.05;
         tone(b, 0, 0.8, rise);
         noise(b, r, 0, 0.8, 0.2, 0.8, 0.0, 0.7);
         kick(b, 0.82, 1.0);
         noise(b, r, 0.82, 0.5, 0.5, 0.4, 0.15);
         metal(b, 0.82, 330, 0.3, 0.2);
       }},
      {"sfx_victory", 1.9,
       [](StereoBuffer& b, Rng&) {
         arpeggio(b, 0, {60, 64, 67}, 0.14, 0.22, 0.2, 0);
         // The held chord enters at 0.42 s, exactly one 0.14 s step after the third note of the
         // arpeggio, so it arrives as the fourth beat of the run.
         for (int n : {72, 76, 79, 60}) {
           ToneSpec s = spec(midi_hz(n), midi_hz(n), 0.16, 0.0, Wave::SINE, 4);
           s.attack = 0.02;
           s.release = 0.5;
           s.vibrato_hz = 5;
           s.vibrato_depth = 0.004;
           tone(b, 0.42, 0.9, s);
         }
       }},
      {"sfx_defeat", 1.9,
       [](StereoBuffer& b, Rng&) {
         const int notes[4] = {57, 55, 53, 52};
         for (int i = 0; i < 4; ++i) {
           ToneSpec s = spec(midi_hz(notes[i]), midi_hz(notes[i]), 0.25, 0.5, Wave::SINE, 3);
           s.vibrato_hz = 4;
           s.vibrato_depth = 0.005;
           tone(b, i * 0.32, 0.5, s);
         }
         ToneSpec low = spec(midi_hz(40), midi_hz(40), 0.3, 0.6, Wave::SINE, 2);
         // Starts at 4 * 0.32 s, where a fifth falling note would come, an octave below the last
         // one.
         tone(b, 1.28, 0.5, low);
       }},
      {"sfx_turn_day", 1.0,
       [](StereoBuffer& b, Rng&) { arpeggio(b, 0, {79, 86}, 0.18, 0.3, 0.35, 2.0); }},
      {"sfx_build_done", 0.9,
       [](StereoBuffer& b, Rng& r) {
         for (int i = 0; i < 3; ++i) {
           metal(b, i * 0.14, 520, 0.25, 0.04);
           noise(b, r, i * 0.14, 0.05, 0.2, 0.5, 0.02);
         }
         arpeggio(b, 0.45, {76, 83}, 0.08, 0.22, 0.25, 1.8);
       }},
      {"sfx_recruit", 0.7,
       [](StereoBuffer& b, Rng& r) {
         // A four-stroke roll growing from 0.15 to 0.3; its last stroke is at 0.18 s, ahead of the
         // notes at 0.26.
         for (int i = 0; i < 4; ++i) snare(b, r, i * 0.06, 0.15 + 0.05 * i);
         arpeggio(b, 0.26, {67, 74}, 0.12, 0.2, 0.18, 0);
       }},
      {"sfx_relic_drop", 1.2,
       [](StereoBuffer& b, Rng&) { arpeggio(b, 0, {96, 91, 88, 84, 79, 76}, 0.07, 0.18, 0.3, 2.4); }},
      // World map cues: a chest lid, a pickup chime, a scanner sweep, a capture fanfare, a charge hum.
      {"sfx_world_chest", 0.6,
       [](StereoBuffer& b, Rng& r) {
         noise(b, r, 0, 0.12, 0.3, 0.25, 0.05);
         metal(b, 0.08, 410, 0.25, 0.06);
         arpeggio(b, 0.2, {79, 84, 88}, 0.07, 0.16, 0.18, 1.2);
       }},
      {"sfx_world_pickup", 0.4,
       [](StereoBuffer& b, Rng&) { arpeggio(b, 0, {84, 91}, 0.06, 0.14, 0.22, 1.6); }},
      {"sfx_world_scan", 0.7,
       [](StereoBuffer& b, Rng& r) {
         tone(b, 0, 0.6, spec(300, 1500, 0.14, 0.3, Wave::TRIANGLE));
         noise(b, r, 0, 0.5, 0.08, 0.6, 0.1, 0.2);
       }},
      {"sfx_world_capture", 0.8,
       [](StereoBuffer& b, Rng& r) {
         snare(b, r, 0, 0.2);
         arpeggio(b, 0.08, {67, 71, 74, 79}, 0.09, 0.2, 0.22, 0.8);
       }},
      {"sfx_world_charge", 0.5,
       [](StereoBuffer& b, Rng&) {
         tone(b, 0, 0.45, spec(140, 420, 0.22, 0.1, Wave::SAW));
         tone(b, 0.05, 0.35, spec(700, 1100, 0.06, 0.1, Wave::SINE));
       }},
      {"sfx_battle_lift", 0.35,
       [](StereoBuffer& b, Rng& r) {
         tone(b, 0, 0.3, spec(180, 520, 0.25, 0.0, Wave::SQUARE));
         noise(b, r, 0, 0.3, 0.15, 0.4, 0.0, 0.1);
       }},
      {"sfx_battle_servo", 0.28,
       [](StereoBuffer& b, Rng&) {
         ToneSpec s = spec(700, 950, 0.18, 0.0, Wave::SQUARE);
         s.vibrato_hz = 30;
         s.vibrato_depth = 0.02;
         tone(b, 0, 0.24, s);
       }},
      {"sfx_battle_stride", 0.22,
       [](StereoBuffer& b, Rng& r) {
         tone(b, 0, 0.15, spec(90, 45, 0.7, 0.07));
         noise(b, r, 0, 0.1, 0.2, 0.2, 0.04);
       }},
      {"sfx_battle_pulse", 0.4,
       [](StereoBuffer& b, Rng&) {
         ToneSpec s = spec(160, 320, 0.35, 0.15, Wave::SINE, 2);
         // The modulator runs at half the carrier's frequency, adding content below the note for a
         // heavier throb.
         s.fm_ratio = 0.5;
         s.fm_index = 3.0;
         tone(b, 0, 0.35, s);
       }},
      {"sfx_battle_rush", 0.35,
       [](StereoBuffer& b, Rng& r) { noise(b, r, 0, 0.32, 0.5, 0.5, 0.0, 0.12); }},
      {"sfx_battle_fracture", 0.4,
       [](StereoBuffer& b, Rng& r) {
         noise(b, r, 0, 0.05, 0.6, 0.95, 0.01);
         noise(b, r, 0.03, 0.3, 0.35, 0.4, 0.08);
         tone(b, 0, 0.2, spec(300, 120, 0.3, 0.06, Wave::SAW));
       }},
      {"sfx_battle_critical", 0.55,
       [](StereoBuffer& b, Rng& r) {
         kick(b, 0, 0.9);
         metal(b, 0, 740, 0.4, 0.12);
         noise(b, r, 0, 0.4, 0.4, 0.6, 0.1);
       }},
      {"sfx_battle_shield", 0.5,
       [](StereoBuffer& b, Rng&) {
         ToneSpec s = spec(900, 1200, 0.18, 0.25, Wave::SINE, 2);
         s.vibrato_hz = 11;
         s.vibrato_depth = 0.01;
         tone(b, 0, 0.4, s);
         metal(b, 0, 1500, 0.12, 0.15);
       }},
      {"sfx_battle_collapse", 0.9,
       [](StereoBuffer& b, Rng& r) {
         // Five overlapping bursts, each 0.05 weaker than the one before, read as debris settling.
         for (int i = 0; i < 5; ++i) noise(b, r, i * 0.1, 0.35, 0.35 - i * 0.05, 0.25, 0.1);
         tone(b, 0, 0.6, spec(80, 35, 0.5, 0.3));
       }},
      {"sfx_battle_metal_1", 0.35, [](StereoBuffer& b, Rng&) { metal(b, 0, 520, 0.5, 0.08); }},
      {"sfx_battle_metal_2", 0.35, [](StereoBuffer& b, Rng&) { metal(b, 0, 690, 0.5, 0.07); }},
      {"sfx_battle_shell_1", 0.25,
       [](StereoBuffer& b, Rng& r) {
         tone(b, 0, 0.12, spec(240, 200, 0.5, 0.04, Wave::SINE, 2));
         noise(b, r, 0, 0.04, 0.2, 0.6, 0.01);
       }},
      {"sfx_battle_shell_2", 0.25,
       [](StereoBuffer& b, Rng& r) {
         tone(b, 0, 0.12, spec(320, 260, 0.5, 0.035, Wave::SINE, 2));
         noise(b, r, 0, 0.04, 0.2, 0.6, 0.01);
       }},
      {"sfx_battle_frontier", 1.3,
       [](StereoBuffer& b, Rng&) {
         for (int n : {55, 62, 67}) {
           ToneSpec s = spec(midi_hz(n), midi_hz(n), 0.2, 0.0, Wave::SAW);
           s.attack = 0.05;
           s.release = 0.4;
           tone(b, 0, 0.25, s);
           // The second stab moves the whole open chord up a fifth. It uses the short attack and
           // release from spec, so it bites harder than the first.
           tone(b, 0.3, 0.6, spec(midi_hz(n + 7), midi_hz(n + 7), 0.2, 0.0, Wave::SAW));
         }
       }},
      {"sfx_battle_swarm", 1.2,
       [](StereoBuffer& b, Rng&) {
         for (int k = 0; k < 6; ++k) {
           // Six saws start 7 Hz apart and end 9 Hz apart; the close pitches beat against each
           // other and sound like many small sources.
           ToneSpec s = spec(190 + k * 7.0, 240 + k * 9.0, 0.09, 0.0, Wave::SAW);
           s.attack = 0.1;
           s.release = 0.3;
           s.vibrato_hz = 20 + k * 3;
           s.vibrato_depth = 0.03;
           s.pan = (k % 3 - 1) * 0.6;
           tone(b, k * 0.02, 0.8, s);
         }
       }},
      {"sfx_battle_infra", 1.1,
       [](StereoBuffer& b, Rng& r) {
         for (int i = 0; i < 12; ++i) {
           // Random pitches in steps of three semitones from 72, drawn from the effect's own
           // seeded generator. Twelve of them at 0.06 s fill the time up to the low tone at 0.72.
           const double f = midi_hz(72 + static_cast<int>(r.randi_range(0, 4)) * 3);
           tone(b, i * 0.06, 0.05, spec(f, f, 0.2, 0.03, Wave::SQUARE));
         }
         tone(b, 0.72, 0.3, spec(110, 55, 0.4, 0.15, Wave::SQUARE));
       }},
      {"sfx_battle_embodied", 1.3,
       [](StereoBuffer& b, Rng&) {
         kick(b, 0, 0.7);
         kick(b, 0.22, 0.5);
         for (int n : {52, 59, 64}) {
           ToneSpec s = spec(midi_hz(n), midi_hz(n), 0.12, 0.0, Wave::SINE, 5);
           s.attack = 0.25;
           s.release = 0.4;
           s.vibrato_hz = 4.5;
           s.vibrato_depth = 0.006;
           tone(b, 0.3, 0.6, s);
         }
       }},
      {"sfx_battle_order", 1.4,
       [](StereoBuffer& b, Rng&) {
         for (int n : {48, 55, 60, 64}) {
           ToneSpec s = spec(midi_hz(n), midi_hz(n), 0.16, 0.5);
           // A ratio that is not a whole number gives inharmonic sidebands, so the major chord
           // sounds like a struck bell.
           s.fm_ratio = 1.4;
           s.fm_index = 2.0;
           tone(b, 0, 1.0, s);
         }
       }},
  };
}

// Passes the size explicitly because encoded audio contains zero bytes, which would otherwise end
// the data early.
QByteArray to_bytes(const std::string& s) { return QByteArray(s.data(), static_cast<qsizetype>(s.size())); }

// One file to produce. A worker fills in bytes; if they are still empty after the join, the encode
// counts as failed.
struct MusicJob {
  std::string stem;
  std::function<StereoBuffer()> render;
  int serial = 0;
  std::string bytes;
};

// Files are independent, so they render and encode on a few threads; each file's bytes depend
// only on its own job, and they are written in a fixed order afterwards.
void generate_music(AssetWriter& w) {
  std::vector<MusicJob> jobs;
  // Serials are handed out while the list is built, before any thread starts, so they do not
  // depend on scheduling. Adding a track or layer shifts those of the jobs after it.
  int serial = 0x5144;
  for (const Track& t : tracks()) {
    const bool world = std::string(t.stem) == "bgm_world";
    const int rate = world ? 48000 : MUSIC_RATE;
    // Layers run at half the world rate: the same length in seconds, sample-locked at a step of 1/2.
    const int layer_rate = world ? 24000 : MUSIC_RATE;
    // The track is captured by value: t refers into the temporary list from tracks(), which is
    // gone once this loop ends, while render runs later.
    jobs.push_back({t.stem, [t, rate] { return render_main(t, rate); }, ++serial, {}});
    std::vector<const char*> layers;
    if (world) layers = {"layer_world", "layer_glass"};
    if (std::string(t.stem) == "bgm_battle") layers = {"layer_battle"};
    if (std::string(t.stem) == "bgm_sanctum") layers = {"layer_sanctum"};
    for (const char* layer : layers) {
      jobs.push_back({layer, [t, layer, layer_rate] { return render_layer(t, layer, layer_rate); }, ++serial, {}});
    }
  }
  std::atomic<size_t> next{0};
  auto worker = [&] {
    // The atomic counter gives each index to one thread, so no two write the same job. The vector
    // must not grow from here until the join, as that would move jobs in use.
    for (size_t i = next++; i < jobs.size(); i = next++) {
      // The buffer lives for one iteration, so each thread holds one track at a time; the world
      // bed alone takes about 32 MB of samples.
      const StereoBuffer b = jobs[i].render();
      jobs[i].bytes = encode_ogg_vorbis(b.interleaved(), b.rate, MUSIC_QUALITY, jobs[i].serial);
    }
  };
  // hardware_concurrency may return 0 when the count is unknown, and the clamp turns that into one
  // thread.
  const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
  std::vector<std::thread> pool;
  // Counts from 1 because the calling thread runs worker too.
  for (unsigned i = 1; i < threads; ++i) pool.emplace_back(worker);
  worker();
  // All threads must finish before bytes are read below, and before the locals that worker
  // captured by reference go away.
  for (std::thread& th : pool) th.join();
  for (const MusicJob& job : jobs) {
    if (job.bytes.empty()) {
      std::fprintf(stderr, "cannot encode %s\n", job.stem.c_str());
      continue;
    }
    w.write_bytes(QString::fromStdString("audio/bgm/" + job.stem + ".ogg"), to_bytes(job.bytes));
  }
}

// Draws each effect into its own buffer, levels it by peak and then by loudness, fades the end and
// writes it out as a WAV.
void generate_effects(AssetWriter& w) {
  uint64_t seed = 100;
  for (const Effect& e : effects()) {
    StereoBuffer b(SFX_RATE, std::llround(e.seconds * SFX_RATE), false);
    Rng rng(++seed);
    e.fx(b, rng);
    b.normalize(0.85f);
    // Buzzy effects (square waves) would be far louder than the rest at the same peak.
    double energy = 0.0;
    // Measures the left channel alone, since that is what the mono WAV contains.
    for (float v : b.l) energy += static_cast<double>(v) * v;
    const double rms = std::sqrt(energy / std::max<double>(1.0, static_cast<double>(b.frames())));
    // Lowers the peak in proportion, bringing the RMS down to 0.22: a measured 0.44 gives a peak
    // of 0.425. Quieter effects keep the 0.85 peak.
    if (rms > 0.22) b.normalize(static_cast<float>(0.85 * 0.22 / rms));
    // A short fade keeps the last sample from clicking.
    const int64_t fade = std::min<int64_t>(b.frames(), SFX_RATE / 100);
    // Runs backwards from the end: the last sample is multiplied by 0 and the one 110 places
    // earlier by 0.5, over 220 samples or about 10 ms.
    for (int64_t i = 0; i < fade; ++i) {
      const float k = static_cast<float>(i) / static_cast<float>(fade);
      b.l[static_cast<size_t>(b.frames() - 1 - i)] *= k;
    }
    const std::vector<uint8_t> wav = wav_mono16(b);
    w.write_bytes(QString("audio/sfx/%1.wav").arg(e.stem),
                  QByteArray(reinterpret_cast<const char*>(wav.data()), static_cast<qsizetype>(wav.size())));
  }
}

// The world map's ambient beds: short seamless loops (tails wrap to the start), quiet and steady.
void generate_beds(AssetWriter& w) {
  constexpr double LOOP = 3.0;
  // Overlapping swells of coloured noise, so the level never dips at a seam.
  auto wash = [](StereoBuffer& b, Rng& r, double amp, double bright, double every) {
    // Each swell lasts two intervals and rises for the first, peaking as the next begins. The
    // interval should divide LOOP evenly, as 0.5, 0.75 and 1.0 do, to keep the spacing equal
    // across the seam. With 0.5 the last swell starts at 2.5 s and wraps to 0.5. Each also gets a
    // random pan within half of either side.
    for (double t = 0.0; t < LOOP; t += every) noise(b, r, t, 2.0 * every, amp, bright, 0.0, every, r.randf() - 0.5);
  };
  // The entries capture wash by reference, so this list must not outlive the function.
  const std::vector<Effect> beds = {
      {"ice", LOOP, [&](StereoBuffer& b, Rng& r) {
         wash(b, r, 0.22, 0.8, 0.5);
         for (int n : {84, 91}) {
           ToneSpec s = spec(midi_hz(n), midi_hz(n), 0.025, 0.0);
           s.attack = 1.0;
           s.release = 1.0;
           s.vibrato_hz = 0.4;
           s.vibrato_depth = 0.004;
           tone(b, 0.0, LOOP, s);
         }
       }},
      {"grove", LOOP, [&](StereoBuffer& b, Rng& r) {
         wash(b, r, 0.2, 0.35, 0.5);
         for (double t : {0.4, 1.7, 2.3}) {
           // Each call is a pair of chirps around a random base pitch of 2400 to 2900 Hz, the
           // first rising and the second falling.
           const double f = 2400 + 500 * r.randf();
           tone(b, t, 0.09, spec(f, f * 1.3, 0.05, 0.05));
           tone(b, t + 0.12, 0.08, spec(f * 1.1, f * 0.9, 0.04, 0.05));
         }
       }},
      {"dust", LOOP, [&](StereoBuffer& b, Rng& r) { wash(b, r, 0.3, 0.12, 0.75); }},
      {"void", LOOP, [&](StereoBuffer& b, Rng& r) {
         // 110.5 is slightly off the second partial of 55, so the two beat once every two seconds.
         for (double f : {55.0, 82.5, 110.5}) {
           ToneSpec s = spec(f, f, 0.16, 0.0, Wave::SINE, 3);
           s.attack = 1.0;
           s.release = 1.0;
           // One vibrato cycle per loop, so the pitch sway ends where it began.
           s.vibrato_hz = 1.0 / LOOP;
           s.vibrato_depth = 0.01;
           tone(b, 0.0, LOOP, s);
         }
         wash(b, r, 0.06, 0.05, 1.0);
       }},
      {"surf", LOOP, [&](StereoBuffer& b, Rng& r) {
         wash(b, r, 0.08, 0.3, 0.5);
         noise(b, r, 0.0, 1.6, 0.4, 0.45, 0.0, 0.7, -0.3);
         // The second wave answers from the other side and runs to 3.1 s, so its last 0.1 s wraps
         // under the start of the first.
         noise(b, r, 1.5, 1.6, 0.35, 0.45, 0.0, 0.7, 0.3);
       }},
      {"city", LOOP, [&](StereoBuffer& b, Rng& r) {
         // Each of these completes whole cycles in three seconds, 180, 360 and 540, so their phase
         // matches at the seam.
         for (double f : {60.0, 120.0, 180.0}) {
           ToneSpec s = spec(f, f, f < 100 ? 0.14 : 0.05, 0.0, Wave::SINE);
           s.attack = 1.0;
           s.release = 1.0;
           tone(b, 0.0, LOOP, s);
         }
         wash(b, r, 0.12, 0.2, 0.5);
         for (double t : {0.3, 1.9}) tone(b, t, 0.25, spec(880, 880, 0.025, 0.2));
       }},
      {"mill", LOOP, [&](StereoBuffer& b, Rng& r) {
         ToneSpec hum = spec(98, 98, 0.12, 0.0, Wave::SINE, 4);
         hum.attack = 1.0;
         hum.release = 1.0;
         tone(b, 0.0, LOOP, hum);
         // Strikes every half second, alternating two pitches; six of them fill the loop, so the
         // rhythm carries on evenly when it repeats.
         for (int i = 0; i < 6; ++i) metal(b, i * 0.5, i % 2 ? 310 : 260, 0.12, 0.05);
         wash(b, r, 0.06, 0.5, 0.5);
       }},
  };
  int serial = 0x5742;
  for (const Effect& e : beds) {
    StereoBuffer b(SFX_RATE, std::llround(e.seconds * SFX_RATE), true);
    // The incremented number serves as the noise seed here and as the encoder's serial below, so
    // reordering the beds changes both for the ones that move.
    Rng rng(static_cast<uint64_t>(++serial));
    e.fx(b, rng);
    b.normalize(0.7f);
    const std::string bytes = encode_ogg_vorbis(b.interleaved(), b.rate, MUSIC_QUALITY, serial);
    if (bytes.empty()) {
      std::fprintf(stderr, "cannot encode the %s bed\n", e.stem);
      // A failed bed is reported and skipped; the remaining ones are still written.
      continue;
    }
    w.write_bytes(QString("audio/sfx/sfx_world_%1.ogg").arg(e.stem), to_bytes(bytes));
  }
}

}  // namespace

QDR_ASSET_GENERATOR("audio_beds", generate_beds);
QDR_ASSET_GENERATOR("audio_music", generate_music);
QDR_ASSET_GENERATOR("audio_sfx", generate_effects);

}  // namespace qdr::assetgen
