// qdr-ui-bench audio-mix: one 0.25-second buffer of a full mix (two decks in a crossfade, three
// layer voices, eight pitched effects and the tone stream).

#include <chrono>
#include <cmath>
#include <memory>
#include <numbers>

#include "platform/audio/audio_mixer.h"
#include "tools/ui_bench/ui_bench.h"

namespace qdr::uibench {

namespace {

// Builds a stereo sine in memory, so no file is decoded. Samples are interleaved with the same
// value left and right: 2.0 seconds at 22050 Hz gives 44100 frames, hence 88200 values.
SoundRef make_sound(const char* stem, double seconds, int rate, double hz) {
  auto s = std::make_shared<SoundData>();
  s->stem = stem;
  s->format = SoundData::Format::OGG;
  s->sample_rate = rate;
  const int64_t n = std::llround(seconds * rate);
  s->samples.resize(static_cast<size_t>(n) * 2);
  for (int64_t i = 0; i < n; ++i) {
    const auto v = static_cast<int16_t>(std::lround(12000.0 * std::sin(2.0 * std::numbers::pi * hz * i / rate)));
    s->samples[static_cast<size_t>(i) * 2] = v;
    s->samples[static_cast<size_t>(i) * 2 + 1] = v;
  }
  return s;
}

int bench_audio_mix(const std::vector<std::string>& args) {
  // At least one run, so the timing list is never empty.
  const int runs = std::max(1, int_arg(args, "--runs", 400));
  constexpr int RATE = 48000;
  // 48000 / 4 = 12000 frames, a quarter of a second; the output buffer holds 24000 floats for two
  // channels.
  constexpr int FRAMES = RATE / 4;
  AudioMixer mixer(RATE);
  // Deck 0 plays the world bed with its two layers (at half rate), deck 1 the battle bed and its layer.
  const SoundRef world = make_sound("bgm_world", 84.654666, RATE, 220.0);
  // Sources at 22050 or 24000 Hz differ from the mixer's 48000 Hz, so they need rate conversion
  // even at pitch 1.
  const SoundRef battle = make_sound("bgm_battle", 27.43, 22050, 147.0);
  const SoundRef layers[3] = {make_sound("layer_world", 84.654666, 24000, 110.0),
                              make_sound("layer_glass", 84.654666, 24000, 880.0),
                              make_sound("layer_battle", 27.43, 22050, 73.0)};
  const SoundRef sfx = make_sound("sfx_crit_hit", 2.0, 22050, 660.0);
  // Stream, loop, volume and pitch are all set before play, so a voice never starts with the
  // settings of its previous use.
  auto start = [&](int v, const SoundRef& s, double db, double pitch, bool loop) {
    mixer.set_stream(v, s);
    mixer.set_loop(v, loop);
    mixer.set_volume_db(v, db);
    mixer.set_pitch(v, pitch);
    mixer.play(v, 0.0);
  };
  start(AudioMixer::DECK_MAIN + 0, world, -6.0, 1.0, true);
  start(AudioMixer::DECK_MAIN + 1, battle, -9.0, 1.0, true);
  start(AudioMixer::DECK_LAYER + 0, layers[0], -12.0, 1.0, true);
  start(AudioMixer::DECK_LAYER + 1, layers[1], -14.0, 1.0, true);
  start(AudioMixer::DECK_LAYER + 2, layers[2], -10.0, 1.0, true);
  std::vector<float> out(static_cast<size_t>(FRAMES) * 2);
  std::vector<float> tone(static_cast<size_t>(AudioMixer::TONE_BUFFER_FRAMES) * 2);
  // The phase advances per value, not per frame, so the right channel runs 0.07 radians ahead of
  // the left.
  for (size_t i = 0; i < tone.size(); ++i) tone[i] = 0.1f * std::sin(static_cast<float>(i) * 0.07f);
  std::vector<double> ms;
  ms.reserve(static_cast<size_t>(runs));
  float sink = 0.0f;
  for (int r = 0; r < runs; ++r) {
    // Effects restart every buffer with pitches off 1, so every voice resamples.
    for (int i = 0; i < AudioMixer::SFX_VOICES; ++i) {
      // Voice 0 plays at pitch 0.96 and -8 dB, voice 4 at 1.00 and -12 dB. The effect lasts about
      // two seconds, far longer than one buffer, so no voice falls silent before its restart.
      start(AudioMixer::SFX + i, sfx, -8.0 - i, 0.96 + 0.01 * i, false);
    }
    // Over seven runs deck 0 falls from -6 to -12 dB while deck 1 rises from -20 to -14 dB, then
    // both jump back.
    mixer.set_volume_db(AudioMixer::DECK_MAIN + 0, -6.0 - (r % 7));  // a crossfade in progress
    mixer.set_volume_db(AudioMixer::DECK_MAIN + 1, -20.0 + (r % 7));
    mixer.tone_start();
    // Tops the tone stream up by exactly the room it reports, before the clock starts, so that the
    // copy is not timed.
    mixer.tone_push(tone.data(), mixer.tone_free_frames());
    const auto t0 = std::chrono::steady_clock::now();
    mixer.render(out.data(), FRAMES);
    const auto t1 = std::chrono::steady_clock::now();
    // Reading one output value per run makes the result depend on the rendered audio; the modulo
    // keeps the index inside the buffer when there are more runs than values.
    sink += out[static_cast<size_t>(r) % out.size()];
    ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
  }
  print_scenario("audio_mix_250ms", ms);
  return sink == 12345.0f ? 1 : 0;
}

}  // namespace

QDR_UI_BENCH("audio-mix", "[--runs N]  one 0.25 s buffer of a full mix", bench_audio_mix);

}  // namespace qdr::uibench
