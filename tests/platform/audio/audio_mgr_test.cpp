// The audio service and the score mix, heard through the Recording backend on a stepped clock.

#include <QTemporaryDir>

#include <cmath>
#include <functional>
#include <numbers>
#include <optional>

#include <gtest/gtest.h>

#include "platform/audio/audio_mgr.h"
#include "platform/audio/haptics.h"
#include "platform/audio/vorbis_encoder.h"
#include "platform/fake_clock.h"
#include "platform/fake_platform_info.h"
#include "platform/file_ops.h"
#include "platform/user_paths.h"
#include "sim/battle/hex_combat_sim.h"
#include "sim/campaign/world_turn_sim.h"

namespace qdr {
namespace {

// Rate of the recording backend and the default for generated sounds, so 16000 frames are one
// second of output. Tone lengths in the cases below are counted at 22050 instead.
constexpr int RATE = 16000;

class RecordingHaptics : public Haptics {
 public:
  void vibrate(int ms) override { pulses.push_back(ms); }
  std::vector<int> pulses;
};

// Gives interleaved stereo with the same value in both channels and a peak of 0.5. The vector
// holds two floats a frame: 0.1 s at 8000 Hz is 800 frames, or 1600 floats.
std::vector<float> sine_frames(double seconds, double hz, int rate) {
  const int64_t n = std::llround(seconds * rate);
  std::vector<float> out(static_cast<size_t>(n) * 2);
  for (int64_t i = 0; i < n; ++i) {
    const float v = static_cast<float>(0.5 * std::sin(2.0 * std::numbers::pi * hz * i / rate));
    out[static_cast<size_t>(i) * 2] = v;
    out[static_cast<size_t>(i) * 2 + 1] = v;
  }
  return out;
}

// Builds a 16-bit stereo PCM file with a fixed 44-byte header. The malformed-file tests patch
// header fields by byte offset, such as 22 for the channel count and 40 for the data size, so a
// change of layout here breaks them.
std::string wav_bytes(double seconds, double hz, int rate) {
  const std::vector<float> f = sine_frames(seconds, hz, rate);
  const uint32_t frames = static_cast<uint32_t>(f.size() / 2);
  std::string out;
  auto put32 = [&](uint32_t v) {
    // Shifting out the low byte first gives the little-endian order WAV needs, whatever the byte
    // order of the host.
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(v >> (8 * i)));
  };
  auto put16 = [&](uint16_t v) {
    out.push_back(static_cast<char>(v));
    out.push_back(static_cast<char>(v >> 8));
  };
  out += "RIFF";
  // The RIFF size leaves out its own first 8 bytes: 4 for WAVE, 24 for the fmt chunk and 8 for the
  // data header make 36, and each stereo frame adds 4. For 800 frames that is 3236 in a file of
  // 3244 bytes.
  put32(36 + frames * 4);
  out += "WAVEfmt ";
  put32(16);
  put16(1);
  put16(2);
  put32(static_cast<uint32_t>(rate));
  put32(static_cast<uint32_t>(rate) * 4);
  put16(4);
  put16(16);
  out += "data";
  put32(frames * 4);
  // The sample goes through int16_t first so that negative values keep their two's complement
  // bits. The peak of 0.5 becomes 16384.
  for (float v : f) put16(static_cast<uint16_t>(static_cast<int16_t>(std::lround(v * 32767.0f))));
  return out;
}

// Gives a test its own asset folder, user folder, clock, platform info and haptics, with the audio
// service on top. The constructor doesn't start the service: a test first writes its files and
// sets the platform, then calls start(). After that, step() is what moves time.
class AudioFixture {
 public:
  AudioFixture() {
    paths.emplace(dir.path().toStdString() + "/user");
    use_paths.emplace(*paths);
    // The variable belongs to the whole process, so the destructor unsets it and two fixtures must
    // not be alive at the same time.
    qputenv(asset_paths_env(), dir.path().toUtf8());
    auto backend = std::make_unique<RecordingAudioBackend>(RATE);
    // The raw pointer is taken before ownership moves into the service. It stays valid just as
    // long as mgr does.
    rec = backend.get();
    mgr = std::make_unique<AudioMgr>(std::move(backend));
  }
  ~AudioFixture() {
    // The service goes first, while the recording pointer's users, the fakes and the asset folder
    // are still in place.
    mgr.reset();
    qunsetenv(asset_paths_env());
  }
  static const char* asset_paths_env() { return "QDR_ASSET_DIR"; }

  // Encodes a real Ogg Vorbis file, so tracks pass through the service's own loading. Layers are
  // written here as well, since they lie in the same folder as the tracks.
  void music(const std::string& stem, double seconds, double hz = 220.0, int rate = RATE) {
    write("assets/audio/bgm/" + stem + ".ogg", encode_ogg_vorbis(sine_frames(seconds, hz, rate), rate));
  }
  void effect(const std::string& stem, double seconds = 1.0) {
    write("assets/audio/sfx/" + stem + ".wav", wav_bytes(seconds, 440.0, RATE));
  }
  // The path is relative to the temporary folder, so a name under user/ lands where the fixed user
  // paths point. A failed ASSERT leaves just this helper, and the calling test goes on.
  void write(const std::string& rel, const std::string& bytes) {
    const std::string path = dir.path().toStdString() + "/" + rel;
    DiskFileOps::instance().make_dirs(path.substr(0, path.rfind('/')));
    ASSERT_TRUE(DiskFileOps::instance().write_file(path, bytes));
  }
  void start() { mgr->start(); }
  // Moves the clock and the frame callback together.
  void step(double seconds, double dt = 0.05) {
    // The number of frames is rounded, so 7.35 s at 0.05 s makes 147 frames and not 146 through a
    // floating-point error.
    const int64_t n = std::llround(seconds / dt);
    for (int64_t i = 0; i < n; ++i) {
      // The clock moves before the callback so that the callback sees the new time. It counts
      // whole milliseconds, so dt should be a multiple of 0.001 or the two times drift apart.
      clock.advance_ms(std::llround(dt * 1000.0));
      mgr->process(dt);
    }
  }
  int calls_on(const std::string& op, int voice) const {
    int n = 0;
    for (const auto& c : rec->calls(op)) n += c.voice == voice;
    return n;
  }
  int main_voice() const { return mgr->deck_voice(mgr->active_deck()); }
  // Each deck has two layer voices in a row: layer 0 of deck 1 is DECK_LAYER + 2. Like
  // main_voice(), the result follows the active deck, so a voice number taken before a track
  // change still means the old deck.
  int layer_voice(int i) const { return AudioMixer::DECK_LAYER + mgr->active_deck() * 2 + i; }
  std::string stem_on(int voice) const {
    SoundRef s = rec->stream(voice);
    return s ? s->stem : "";
  }

  // Order matters here. Members are destroyed in reverse, so each seam goes before the fake it was
  // given, and the folder outlives everything that reads from it. The two optionals are filled in
  // the constructor body, where the folder's path is known.
  QTemporaryDir dir;
  FakeClock clock;
  ScopedSeam<Clock> use_clock{clock};
  FakePlatformInfo info;
  ScopedSeam<PlatformInfo> use_info{info};
  std::optional<FixedUserPaths> paths;
  std::optional<ScopedSeam<UserPaths>> use_paths;
  RecordingHaptics haptics;
  ScopedSeam<Haptics> use_haptics{haptics};
  RecordingAudioBackend* rec = nullptr;
  std::unique_ptr<AudioMgr> mgr;
};

struct Case {
  const char* name;
  std::function<void(AudioFixture&)> run;
};

// Edge cases of the audio service and the score mix, each on a fresh service.
TEST(AudioMgrTest, EdgeCases) {
  const Case cases[] = {
      {"the playing track again changes nothing, not even the fade time",
       [](AudioFixture& f) {
         f.music("bgm_home", 4.0);
         f.start();
         f.mgr->play_bgm("bgm_home", 0.8);
         f.step(1.0);
         const int deck = f.mgr->active_deck();
         const size_t plays = f.rec->calls("play").size();
         // The longer fade must be ignored along with the request; otherwise a repeated call could
         // change the timing of the next track change.
         f.mgr->play_bgm("bgm_home", 3.0);
         EXPECT_EQ(f.mgr->active_deck(), deck);
         EXPECT_DOUBLE_EQ(f.mgr->fade_time(), 0.8);
         EXPECT_EQ(f.rec->calls("play").size(), plays);
       }},
      {"a town track without its file plays bgm_town; another missing track leaves the music",
       [](AudioFixture& f) {
         f.music("bgm_town", 2.0);
         f.music("bgm_home", 2.0);
         f.start();
         f.mgr->play_bgm("bgm_town_frontier");
         EXPECT_EQ(f.stem_on(f.main_voice()), "bgm_town");
         f.mgr->play_bgm("bgm_home");
         f.step(1.0);
         const int deck = f.mgr->active_deck();
         f.mgr->play_bgm("bgm_nowhere");
         // An id with path parts counts as a missing track and leaves the music alone.
         f.mgr->play_bgm("bad/../id");
         EXPECT_EQ(f.mgr->active_deck(), deck);
         EXPECT_EQ(f.stem_on(f.main_voice()), "bgm_home");
         EXPECT_TRUE(f.rec->is_playing(f.main_voice()));
       }},
      {"world, battle, world: the world track resumes where it stopped, with its phrase",
       [](AudioFixture& f) {
         f.music("bgm_world", 6.0);
         f.music("layer_world", 6.0, 330.0);
         f.music("layer_glass", 6.0, 440.0);
         f.music("bgm_battle", 3.0);
         f.start();
         f.mgr->play_bgm("bgm_world");
         const int world_deck = f.mgr->active_deck();
         f.step(10.0);
         f.mgr->play_bgm("bgm_battle");
         f.step(2.0);  // the world deck fades out and stops after 0.8 s
         EXPECT_FALSE(f.rec->is_playing(f.mgr->deck_voice(world_deck)));
         const double pos = f.mgr->world_position();
         const double phrase = f.mgr->world_phrase_time();
         // The track keeps running while it fades, so it stops at 10 + 0.8 = 10.8 s. The position
         // wraps at the 6 s loop to 4.8, while the phrase time runs on to 10.8. The tolerance is
         // slightly more than one 0.05 s frame.
         EXPECT_NEAR(pos, std::fmod(10.8, 6.0), 0.06);
         EXPECT_NEAR(phrase, 10.8, 0.06);
         // Dropping the earlier calls leaves just those of the resume to be counted below.
         f.rec->clear_calls();
         f.mgr->play_bgm("bgm_world");
         EXPECT_EQ(f.mgr->active_deck(), world_deck);
         const auto plays = f.rec->calls("play");
         ASSERT_EQ(plays.size(), 3u);  // the track and its two layers, all at the same place
         for (const auto& p : plays) EXPECT_DOUBLE_EQ(p.value, pos);
         EXPECT_DOUBLE_EQ(f.mgr->deck_mix(world_deck).phrase_time, phrase);
         EXPECT_NEAR(f.rec->position(f.main_voice()), pos, 1e-9);
       }},
      {"going back to a track still fading out fades it back in without restarting",
       [](AudioFixture& f) {
         f.music("bgm_home", 5.0);
         f.music("bgm_battle", 5.0);
         f.start();
         f.mgr->play_bgm("bgm_home");
         f.step(2.0);
         const int home_deck = f.mgr->active_deck();
         f.mgr->play_bgm("bgm_battle");
         // 0.3 s is well inside the 0.8 s fade, so the home deck is quieter but still playing when
         // its track is asked for again.
         f.step(0.3);
         const double fade = f.mgr->deck_fade(home_deck);
         EXPECT_GT(fade, 0.5);
         const int home_plays = f.calls_on("play", f.mgr->deck_voice(home_deck));
         f.mgr->play_bgm("bgm_home");
         EXPECT_EQ(f.mgr->active_deck(), home_deck);
         EXPECT_EQ(f.calls_on("play", f.mgr->deck_voice(home_deck)), home_plays);
         f.step(0.05);
         EXPECT_GT(f.mgr->deck_fade(home_deck), fade);
         // 2.0 + 0.3 + 0.05 s without a gap: the position shows that the track was neither
         // restarted nor moved.
         EXPECT_NEAR(f.rec->position(f.mgr->deck_voice(home_deck)), 2.35, 0.01);
       }},
      {"a ninth effect cuts off the voice at the cursor",
       [](AudioFixture& f) {
         f.effect("sfx_crit_hit", 2.0);
         f.start();
         // Eight plays fill the eight effect voices and bring the cursor round to 0. The sound
         // lasts 2 s, so no voice is free after the 0.1 s step.
         for (int i = 0; i < 8; ++i) f.mgr->play_sfx("crit");
         for (int i = 0; i < 8; ++i) EXPECT_TRUE(f.rec->is_playing(AudioMixer::SFX + i));
         EXPECT_EQ(f.mgr->sfx_cursor(), 0);
         f.step(0.1);
         f.rec->clear_calls();
         f.mgr->play_sfx("crit");
         ASSERT_EQ(f.rec->calls("play").size(), 1u);
         EXPECT_EQ(f.rec->calls("play")[0].voice, AudioMixer::SFX + 0);
         // Voice 0 stood at 0.1 s, so a position of 0 shows that the new effect replaced the old
         // one there.
         EXPECT_NEAR(f.rec->position(AudioMixer::SFX + 0), 0.0, 1e-9);
         EXPECT_EQ(f.mgr->sfx_cursor(), 1);
       }},
      {"a free voice after the cursor is taken before any other",
       [](AudioFixture& f) {
         f.effect("sfx_crit_hit", 0.2);
         f.effect("sfx_relic_drop", 5.0);
         f.start();
         f.mgr->play_sfx("relic");  // voice 0, long
         f.mgr->play_sfx("crit");   // voice 1, short
         f.step(0.5);               // voice 1 has ended
         // Voice 1 is free again too, but the search begins at the cursor, so the lower free index
         // isn't preferred.
         f.mgr->play_sfx("relic");  // the cursor (2) is free
         EXPECT_EQ(f.rec->calls("play").back().voice, AudioMixer::SFX + 2);
       }},
      {"skill_strategic plays the support sound without a pulse; combat kinds pulse on phones",
       [](AudioFixture& f) {
         f.effect("sfx_skill_support");
         f.info.os = "Android";
         f.start();
         f.mgr->play_sfx("skill_strategic");
         EXPECT_EQ(f.stem_on(AudioMixer::SFX + 0), "sfx_skill_support");
         EXPECT_TRUE(f.haptics.pulses.empty());
         // Just skill_support has a file here, which shows that a pulse doesn't depend on finding
         // one.
         for (const char* kind : {"skill_support", "sfx_battle_critical", "sfx_battle_metal_2", "sfx_battle_fracture",
                                  "attack_ranged", "ult", "move"}) {
           f.mgr->play_sfx(kind);
         }
         // Seven kinds give six pulses, in call order, because move has none.
         EXPECT_EQ(f.haptics.pulses, (std::vector<int>{25, 28, 16, 16, 18, 40}));
         f.haptics.pulses.clear();
         // The system name changes after start() and still takes effect, so it is looked up for
         // each sound and must not be cached at start.
         f.info.os = "Linux";
         f.mgr->play_sfx("ult");
         EXPECT_TRUE(f.haptics.pulses.empty());
       }},
      {"a kind with neither alias nor file gives a 520 Hz tone of 0.06 s",
       [](AudioFixture& f) {
         f.start();
         // Capturing has to begin before the tone is pushed, or its first samples are lost to the
         // measurement below.
         f.rec->capture(RATE / 2);
         f.mgr->play_sfx("no_such_kind");
         const auto pushes = f.rec->calls("tone_push");
         ASSERT_EQ(pushes.size(), 1u);
         EXPECT_EQ(pushes[0].value, 1323);  // 22050 x 0.06
         f.step(0.5);
         const auto out = f.rec->captured();
         int crossings = 0;
         int last_nonzero = 0;
         // Samples are interleaved, so steps of 2 stay in the left channel.
         for (size_t i = 2; i < out.size(); i += 2) {
           if (out[i] != 0.0f) last_nonzero = static_cast<int>(i / 2);
           // Requiring a nonzero sample keeps the drop to silence after the tone from counting as
           // a crossing.
           if ((out[i - 2] < 0.0f) != (out[i] < 0.0f) && out[i] != 0.0f) ++crossings;
         }
         // The 1323 frames at 22050 Hz must come out as about 960 frames at 16000 Hz, so this also
         // covers the change of rate.
         EXPECT_NEAR(last_nonzero / static_cast<double>(RATE), 0.06, 0.002);
         // A wave crosses zero twice a period, so 520 Hz gives about 62 crossings in 0.06 s. One
         // crossing more or less shifts the result by about 8 Hz, and the tolerance allows for
         // three.
         EXPECT_NEAR(crossings / 2.0 / 0.06, 520.0, 25.0);
       }},
      {"tones by kind: each its length, appended to one stream up to its 0.25 s buffer",
       [](AudioFixture& f) {
         f.start();
         // Lengths are frames at 22050 Hz, cut and not rounded: 0.04 s is 882, while 0.11 s is
         // 2425.5 and becomes 2425.
         const std::pair<const char*, int> kinds[] = {{"ui_click", 882},  {"attack_ranged", 2425}, {"crit", 3087},
                                                      {"unit_die", 3969}, {"skill_maneuver", 3307}, {"ult_cast", 4410},
                                                      {"relic", 4851},    {"recruit", 2205},        {"defeat", 3087}};
         for (const auto& [kind, frames] : kinds) {
           f.mgr->play_sfx(kind);
           EXPECT_EQ(f.rec->calls("tone_push").back().value, frames) << kind;
           // The wait is longer than the whole buffer, so each kind finds it empty and is pushed
           // in full.
           f.step(0.3);  // drained
         }
         f.mgr->play_sfx("ult");
         // The clock hasn't moved since ult, so its 4410 frames are still queued and win is
         // shortened to the space that remains.
         f.mgr->play_sfx("win");  // only what still fits
         EXPECT_EQ(f.rec->calls("tone_push").back().value, AudioMixer::TONE_BUFFER_FRAMES - 4410);
         // Adding or removing an alias means updating this count.
         EXPECT_EQ(AudioMgr::SFX_FILE_MAP().size(), 31u);
       }},
      {"a positive trim plays at the plain level, a negative one lower",
       [](AudioFixture& f) {
         f.effect("sfx_crit_hit");
         f.start();
         // The default master and effects volumes multiply to 0.6375, about -3.91 dB. A trim of +3
         // must not raise the level above that.
         const double plain = 20.0 * std::log10(0.75 * 0.85);
         f.mgr->play_sfx("crit", 3.0);
         EXPECT_NEAR(f.rec->volume_db(AudioMixer::SFX + 0), plain, 1e-9);
         f.mgr->play_sfx("crit", -5.0);
         EXPECT_NEAR(f.rec->volume_db(AudioMixer::SFX + 1), plain - 5.0, 1e-9);
         // The third argument is the pitch, held between 0.75 and 1.25. Each call takes the next
         // voice, so the earlier results stay readable.
         f.mgr->play_sfx("crit", 0.0, 9.0);
         EXPECT_DOUBLE_EQ(f.rec->pitch(AudioMixer::SFX + 2), 1.25);
         f.mgr->play_sfx("crit", 0.0, 0.1);
         EXPECT_DOUBLE_EQ(f.rec->pitch(AudioMixer::SFX + 3), 0.75);
       }},
      {"effects volume 0: phones still pulse, effects play at -80 dB, tones are silent",
       [](AudioFixture& f) {
         f.effect("sfx_attack_melee");
         f.info.os = "iOS";
         f.start();
         f.mgr->set_sfx_volume(0.0);
         EXPECT_EQ(f.mgr->sfx_gain(), 0.0);
         f.mgr->play_sfx("attack");
         EXPECT_EQ(f.haptics.pulses, std::vector<int>{18});
         // A gain of 0 has no finite decibel value, so -80 stands for silence, and the voice is
         // still started.
         EXPECT_DOUBLE_EQ(f.rec->volume_db(AudioMixer::SFX + 0), -80.0);
         f.rec->capture(RATE / 4);
         // ui_error has no file here, so this takes the tone path, which must honour the volume
         // separately from the voices.
         f.mgr->play_sfx("ui_error");
         f.step(0.25);
         float peak = 0.0f;
         for (float v : f.rec->captured()) peak = std::max(peak, std::fabs(v));
         EXPECT_EQ(peak, 0.0f);
       }},
      {"win ducks to -10 dB in 0.12 s, holds 1.8 s and returns in 0.65 s; a second duck restarts it",
       [](AudioFixture& f) {
         f.music("bgm_home", 8.0);
         f.start();
         f.mgr->play_bgm("bgm_home");
         f.step(1.0);
         const double base = f.mgr->music_db();
         f.mgr->play_sfx("win");
         // Half of the 0.12 s attack gives half of the depth, so the ramp is linear in decibels.
         // The finer step puts a frame right at the midpoint.
         f.step(0.06, 0.01);
         EXPECT_NEAR(f.mgr->duck_offset_db(), -5.0, 1e-6);
         f.step(0.06, 0.01);
         EXPECT_NEAR(f.mgr->duck_offset_db(), -10.0, 1e-6);
         EXPECT_NEAR(f.mgr->music_db(), base - 10.0, 1e-6);
         // This ends 0.02 s before the 1.8 s hold is over, so the full depth must still be there.
         f.step(1.78, 0.01);
         EXPECT_NEAR(f.mgr->duck_offset_db(), -10.0, 1e-6);
         // 1.78 + 0.345 = 2.125 s after the attack, which is 0.325 s past the hold and half of the
         // 0.65 s return.
         f.step(0.345, 0.005);  // halfway back
         EXPECT_NEAR(f.mgr->duck_offset_db(), -5.0, 0.1);
         // Now 0.655 s past the hold, just beyond the return, so the offset must be exactly 0 and
         // not a small remainder.
         f.step(0.33, 0.005);
         EXPECT_EQ(f.mgr->duck_offset_db(), 0.0);
         f.mgr->play_sfx("relic_drop");
         f.step(1.0, 0.01);
         // The new duck takes over from the one relic_drop began and reaches its own depth in the
         // same 0.12 s attack.
         f.mgr->duck_bgm(-20.0, 0.5);
         f.step(0.12, 0.01);
         EXPECT_NEAR(f.mgr->duck_offset_db(), -20.0, 1e-6);
       }},
      {"a layer 0.02 s off the loop stays silent; the fitting one plays",
       [](AudioFixture& f) {
         f.music("bgm_world", 6.0);
         f.music("layer_world", 6.02, 330.0);
         f.music("layer_glass", 6.0, 440.0);
         f.start();
         f.mgr->play_bgm("bgm_world");
         // Both levels are at full, so a silent layer can't be put down to the mix.
         f.mgr->set_score_mix({1.0, 1.0});
         // The count includes the track itself: one voice for it and one for the layer that fits.
         EXPECT_EQ(f.mgr->deck_mix(f.mgr->active_deck()).voice_count(), 2);
         f.step(6.0);
         EXPECT_FALSE(f.rec->is_playing(f.layer_voice(0)));
         EXPECT_DOUBLE_EQ(f.rec->volume_db(f.layer_voice(0)), -80.0);
         EXPECT_TRUE(f.rec->is_playing(f.layer_voice(1)));
         EXPECT_GT(f.rec->volume_db(f.layer_voice(1)), -20.0);
       }},
      {"the calm layer rests from about 17.1 s to 24.0 s of every 27.43 s phrase",
       [](AudioFixture& f) {
         f.music("bgm_world", 20.0);
         f.music("layer_world", 20.0, 330.0);
         f.music("layer_glass", 20.0, 440.0);
         f.start();
         f.mgr->play_bgm("bgm_world");
         // The first level drives layer 0 and the second drives layer 1, the calm one, so here
         // layer 0 must stay silent throughout.
         f.mgr->set_score_mix({0.0, 1.0});
         const double phrase = 16.0 / ScoreMix::BARS_PER_SEC;
         EXPECT_NEAR(phrase, 27.43, 0.01);
         double t = 0.0;
         // Two phrases last about 54.9 s and the track 20 s, so it loops twice on the way. The
         // rest must follow the phrase time and not the position in the track.
         while (t < 2 * phrase) {
           f.step(0.05);
           t += 0.05;
           const double in_phrase = std::fmod(t, phrase);
           const double db = f.rec->volume_db(f.layer_voice(1));
           // The window is a little narrower than the rest itself, which leaves room for the fades
           // at both ends.
           if (in_phrase > 17.3 && in_phrase < 23.95) {
             EXPECT_EQ(db, -80.0) << "at " << t;
           }
           // The end of a phrase is checked from the second phrase on. Between the windows, for
           // example from 13.5 to 17.3 s, the level may be on its way up or down and nothing is
           // asserted.
           if ((in_phrase > 5.0 && in_phrase < 13.5) || (in_phrase > 25.5 && t > phrase)) {
             EXPECT_GT(db, -30.0) << "at " << t;
           }
           EXPECT_EQ(f.rec->volume_db(f.layer_voice(0)), -80.0);
         }
       }},
      {"a layer that drifts 0.03 s is moved back at the next check; 0.02 s is left",
       [](AudioFixture& f) {
         f.music("bgm_world", 10.0);
         f.music("layer_world", 10.0, 330.0);
         f.music("layer_glass", 10.0, 440.0);
         f.start();
         f.mgr->play_bgm("bgm_world");
         f.step(2.0);  // a check just ran
         // Zero elapsed time means the check has just run, so the next one is due 2 s later.
         // Without this the two steps below could fall on the wrong side of it.
         ASSERT_NEAR(f.mgr->deck_mix(f.mgr->active_deck()).elapsed, 0.0, 1e-9);
         const int main = f.main_voice();
         f.rec->seek(f.layer_voice(0), f.rec->position(main) + 0.03);
         f.rec->seek(f.layer_voice(1), f.rec->position(main) + 0.02);
         // 0.1 s before the next check the offset must still be there: drift is corrected at a
         // check and not in each frame.
         f.step(1.9);
         EXPECT_NEAR(f.rec->position(f.layer_voice(0)) - f.rec->position(main), 0.03, 1e-6);
         f.step(0.1);
         EXPECT_NEAR(f.rec->position(f.layer_voice(0)) - f.rec->position(main), 0.0, 1e-6);
         EXPECT_NEAR(f.rec->position(f.layer_voice(1)) - f.rec->position(main), 0.02, 1e-6);
       }},
      {"layers stay sample-locked to their track over loops",
       [](AudioFixture& f) {
         f.music("bgm_battle", 3.0);
         f.music("layer_battle", 3.0, 110.0);
         f.start();
         f.mgr->play_bgm("bgm_battle");
         f.step(7.35);
         // Exact equality is meant. After two loops of 3 s both voices stand at 1.35 s, and a
         // tolerance would hide an offset of a single sample.
         EXPECT_EQ(f.rec->position(f.layer_voice(0)), f.rec->position(f.main_voice()));
         EXPECT_NEAR(f.rec->position(f.main_voice()), std::fmod(7.35, 3.0), 1e-6);
       }},
      {"volumes and switches apply to the music at once and persist",
       [](AudioFixture& f) {
         f.music("bgm_home", 4.0);
         f.start();
         f.mgr->play_bgm("bgm_home");
         f.step(1.0);
         f.mgr->set_volume(0.5);
         // No step comes between the setter and this line, so the voice must change within the
         // call itself. 0.65 is the default music volume; the result is about -9.76 dB.
         EXPECT_NEAR(f.rec->volume_db(f.main_voice()), 20.0 * std::log10(0.5 * 0.65), 1e-9);
         f.mgr->set_bgm_enabled(false);
         EXPECT_DOUBLE_EQ(f.rec->volume_db(f.main_voice()), -80.0);
         f.mgr->set_bgm_volume(7.0);
         EXPECT_DOUBLE_EQ(f.mgr->bgm_volume, 1.0);
         std::string text;
         ASSERT_TRUE(FileOps::current().read_file(UserPaths::current().file(AudioMgr::PREFS_FILE), text));
         // Comparing the whole text fixes the key order and the form of the numbers, with a full
         // volume written as 1.0. It also shows that the clamped value is saved and not the 7.0
         // that was passed in.
         EXPECT_EQ(text,
                   "{\"sfx_enabled\":true,\"bgm_enabled\":false,\"master_volume\":0.5,\"bgm_volume\":1.0,"
                   "\"sfx_volume\":0.85,\"haptics_enabled\":true}");
         f.info.os = "Android";
         f.mgr->set_haptics_enabled(false);
         f.mgr->set_haptics_enabled(true);
         // Switching haptics on gives one pulse as an answer, and switching them off gives none.
         EXPECT_EQ(f.haptics.pulses, std::vector<int>{16});
       }},
      {"preferences load clamped; a broken file keeps the defaults",
       [](AudioFixture& f) {
         // Out-of-range numbers are clamped, 3 to 1 and -1 to 0, while a value of the wrong type
         // keeps its default of 0.85.
         f.write("user/quendrel_audio.json",
                 "{\"master_volume\": 3, \"bgm_volume\": -1, \"sfx_volume\": \"x\", \"sfx_enabled\": false}");
         f.start();
         EXPECT_DOUBLE_EQ(f.mgr->master_volume, 1.0);
         EXPECT_DOUBLE_EQ(f.mgr->bgm_volume, 0.0);
         EXPECT_DOUBLE_EQ(f.mgr->sfx_volume, 0.85);
         EXPECT_FALSE(f.mgr->sfx_enabled);
         // A second service shares the user folder. Preferences are read in start(), so the file
         // can still be replaced after construction.
         AudioMgr other(std::make_unique<RecordingAudioBackend>(RATE));
         f.write("user/quendrel_audio.json", "[1, 2");
         other.start();
         EXPECT_DOUBLE_EQ(other.master_volume, 0.75);
         EXPECT_TRUE(other.sfx_enabled);
       }},
      {"without a display nothing plays",
       [](AudioFixture& f) {
         f.music("bgm_home", 2.0);
         f.info.display = false;
         f.start();
         f.mgr->play_bgm("bgm_home");
         f.mgr->play_sfx("click");
         f.step(0.5);
         // With no display, not one call of any kind may reach the backend, tones included.
         EXPECT_TRUE(f.rec->calls().empty());
       }},
      {"a malformed effect file is a miss that plays the tone",
       [](AudioFixture& f) {
         std::string wav = wav_bytes(0.2, 440.0, RATE);
         // Byte 22 is the low byte of the channel count, so the rest of the file stays well
         // formed.
         wav[22] = 9;  // nine channels
         f.write("assets/audio/sfx/sfx_unit_die.wav", wav);
         f.write("assets/audio/sfx/sfx_ui_click.wav", "RIFF\x04\x00\x00\x00WAVE");
         f.start();
         f.mgr->play_sfx("die");
         f.mgr->play_sfx("click");
         // Both files exist but neither may start a voice; each falls back to its tone, just as a
         // missing file does.
         EXPECT_TRUE(f.rec->calls("play").empty());
         EXPECT_EQ(f.rec->calls("tone_push").size(), 2u);
       }},
  };
  // A failed ASSERT returns from its own case alone, so the others still run, and the trace adds
  // the case name to each failure.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AudioFixture f;
    c.run(f);
  }
}

TEST(AudioDecodeTest, MalformedWavIsRefused) {
  const std::string good = wav_bytes(0.1, 440.0, 8000);
  ASSERT_TRUE(decode_wav(good, "good"));
  EXPECT_EQ(decode_wav(good, "good")->frames(), 800);
  // Overwrites bytes in a copy of the good file without changing its length, so each case differs
  // from it in one field. The offsets are those of the header in wav_bytes().
  auto with = [&](size_t at, std::string_view bytes) {
    std::string s = good;
    s.replace(at, bytes.size(), bytes);
    return s;
  };
  // Byte strings with zeros in them need an explicit length, or they would end at the first zero.
  const std::string cases[] = {
      "",
      "RIFF",
      good.substr(0, 40),                              // no data chunk body: fmt only
      with(8, "WAVX"),                                 // not WAVE
      with(20, std::string("\x02\x00", 2)),            // ADPCM
      with(24, std::string("\x01\x00\x00\x00", 4)),    // 1 Hz
      with(32, std::string("\x03\x00", 2)),            // block align off
      with(16, std::string("\xff\xff\xff\x7f", 4)),    // fmt chunk longer than the file
  };
  for (const std::string& bad : cases) EXPECT_EQ(decode_wav(bad, "bad"), nullptr) << bad.size();
  // A data chunk that claims more than the file holds keeps what is there.
  const SoundRef cut = decode_wav(with(40, std::string("\xff\xff\xff\xff", 4)), "cut");
  ASSERT_TRUE(cut);
  // The header claims 4294967295 bytes, but 3200 are there, which makes 800 frames. The claimed
  // size must not be used for reading or allocating.
  EXPECT_EQ(cut->frames(), 800);
  EXPECT_EQ(decode_ogg("OggS garbage", "bad"), nullptr);
}

TEST(AudioDecodeTest, WorldLoopPeriodIsExact) {
  SoundData world;
  world.stem = "bgm_world";
  world.format = SoundData::Format::OGG;
  world.sample_rate = 1000;
  world.samples.assign(84700 * 2, 0);  // reported as 84.7 s
  // The world track has a fixed loop length of 4063424 frames at 48000 Hz, about 84.655 s,
  // whatever length the decoder reports. The 84.7 s here would be off by about 0.045 s in each
  // loop.
  EXPECT_DOUBLE_EQ(ScoreMix::period(world), 4063424.0 / 48000.0);
  world.stem = "bgm_home";
  EXPECT_DOUBLE_EQ(ScoreMix::period(world), 84.7);
}

TEST(AudioScoreMixTest, CombatLevels) {
  HexCombatSim sim;
  // Makes a stack with 10 units at the start; a lower count stands for losses.
  auto stack = [](int side, int64_t count) {
    BattleStack s;
    s.side = side;
    s.count = count;
    s.initial_count = 10;
    s.max_hp = 10;
    s.top_hp = 10;
    s.cost_cap = 100;
    return s;
  };
  sim.initial_power = {1000.0, 1000.0};
  sim.stacks = {stack(0, 10), stack(1, 10)};
  EXPECT_NEAR(ScoreMix::combat(&sim, 0)[0], 0.25, 1e-9);
  sim.stacks[0] = stack(0, 5);  // the player lost half its power
  EXPECT_NEAR(ScoreMix::combat(&sim, 0)[0], 0.71, 1e-9);
  // The second argument picks the side that is listening, so one battle gives the loser 0.71 and
  // the winner less. 0.5 lies past the upper edge of 0.48, so the smoothstep is 1 and the level is
  // 0.05.
  EXPECT_NEAR(ScoreMix::combat(&sim, 1)[0], 0.25 - 0.2 * ScoreMix::smoothstep(0, 0.48, 0.5), 1e-9);
  EXPECT_EQ(ScoreMix::combat(&sim, 0)[1], 0.0);
  sim.tactics_phase = true;
  EXPECT_EQ(ScoreMix::combat(&sim, 0), (MixLevels{0.0, 0.0}));
  // Cleared again so that finished alone has to account for the silence below.
  sim.tactics_phase = false;
  sim.finished = true;
  EXPECT_EQ(ScoreMix::combat(&sim, 0), (MixLevels{0.0, 0.0}));
  EXPECT_EQ(ScoreMix::combat(nullptr, 0), (MixLevels{0.0, 0.0}));
}

TEST(AudioScoreMixTest, ExplorationLevels) {
  WorldTurnSim w;
  auto reveal = [&](Cell c) { w.fog_revealed[cell_key(c)] = true; };
  // Puts the world back to a quiet start: both heroes alive but far apart, no objects, nothing
  // revealed and the campaign still running. Each block begins here so that nothing carries over
  // from the one before.
  auto reset = [&] {
    w.players.assign(2, ojson::object());
    w.players[0]["hero_alive"] = true;
    w.players[0]["hero_pos"] = ojson::array({10, 10});
    w.players[0]["hero_army"] = ojson::array();
    w.players[1]["hero_alive"] = true;
    w.players[1]["hero_pos"] = ojson::array({30, 30});
    w.map_objects.clear();
    w.fog_revealed = ojson::object();
    w.sanctum_owner_id = -1;
    w.campaign_result = "ONGOING";
  };
  reset();
  // With nothing near, just the calm level sounds.
  EXPECT_EQ(ScoreMix::exploration(&w), (MixLevels{0.0, 0.28}));

  w.players[1]["hero_pos"] = ojson::array({12, 10});
  EXPECT_EQ(ScoreMix::exploration(&w), (MixLevels{0.0, 0.28})) << "an unrevealed rival counts for nothing";
  reveal({12, 10});
  MixLevels m = ScoreMix::exploration(&w);
  // The rival is two cells away. Revealing its cell is the single change, and it both raises the
  // tension and takes the calm level to 0.
  EXPECT_NEAR(m[0], 0.46, 1e-9);
  EXPECT_EQ(m[1], 0.0);

  reset();
  MapObject mine;
  mine.type = "MINE";
  ArmyStack guard;
  guard.unit_id = "NEU_T1_BASE";
  guard.count = 5;
  mine.guard_army = Army{guard};
  w.map_objects.set(Cell{10, 10}, mine);
  reveal({10, 10});
  EXPECT_NEAR(ScoreMix::exploration(&w)[0], 0.62, 1e-9) << "threat class 4 (no army of its own) at distance 0";
  // The object stays on the map and revealed; being cleared is enough to end its threat.
  w.map_objects.find("10,10")->cleared = true;
  EXPECT_NEAR(ScoreMix::exploration(&w)[0], 0.0, 1e-9);

  reset();
  MapObject sanctum;
  sanctum.type = "SANCTUM";
  w.map_objects.set(Cell{13, 12}, sanctum);  // distance 3.6
  reveal({13, 12});
  w.players[1]["hero_pos"] = ojson::array({11, 10});
  reveal({11, 10});
  // Sanctum and rival together give 0.72, and the rival alone gives 0.56 further down, so the two
  // are not simply added.
  EXPECT_EQ(ScoreMix::exploration(&w), (MixLevels{0.72, 0.0}));
  // A sanctum held by the rival counts the same as one without an owner.
  w.sanctum_owner_id = 1;
  EXPECT_EQ(ScoreMix::exploration(&w), (MixLevels{0.72, 0.0}));
  w.sanctum_owner_id = 0;
  EXPECT_NEAR(ScoreMix::exploration(&w)[0], 0.56, 1e-9) << "a held sanctum gives nothing; the rival still counts";

  // The rival is still close and revealed, so the ended campaign alone must silence both levels.
  w.campaign_result = "VICTORY_CONQUEST";
  EXPECT_EQ(ScoreMix::exploration(&w), (MixLevels{0.0, 0.0}));
  // Sets the campaign running again, which leaves the dead hero as the one reason for silence.
  reset();
  w.players[0]["hero_alive"] = false;
  EXPECT_EQ(ScoreMix::exploration(&w), (MixLevels{0.0, 0.0}));
  EXPECT_EQ(ScoreMix::exploration(nullptr), (MixLevels{0.0, 0.0}));
}

}  // namespace
}  // namespace qdr
