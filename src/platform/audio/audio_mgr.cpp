/*
 * Turns requests for music, effects, ambient beds and vibration into calls on one AudioBackend,
 * and keeps the user's sound preferences in a JSON file. start() loads the preferences first and
 * sets up playback only when there is a display; until then the playing methods return without
 * doing anything. A timer tick, or a caller with an offline backend, runs process(), which moves
 * the duck and then both deck fades and writes the resulting volumes. play_bgm() loads the idle
 * deck and swaps the roles, so the crossfade itself happens in later process() calls. Effects and
 * beds bypass the decks and share one cache of loaded files.
 */
#include "platform/audio/audio_mgr.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "data/json_util.h"
#include "platform/asset_paths.h"
#include "platform/audio/haptics.h"
#include "platform/file_ops.h"
#include "platform/platform_info.h"
#include "platform/service_nodes.h"
#include "platform/user_paths.h"

namespace qdr {

namespace {

constexpr int64_t MAX_PREFS_BYTES = 64 * 1024;

// NaN has to be caught before std::clamp, which would pass it through. The setters hand in the
// current value as `def`, so a NaN leaves the preference unchanged.
double clamp01(double v, double def) {
  if (!(v == v)) return def;
  return std::clamp(v, 0.0, 1.0);
}

// A string shorter than the prefix is compared whole and so never matches; substr(0, n) does not
// throw here.
bool starts_with(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

bool is_one_of(std::string_view kind, std::initializer_list<std::string_view> kinds) {
  return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
}

}  // namespace

// The rows are written file first and inverted once, on the first call, so "crit" and "crit_hit"
// both lead to "sfx_crit_hit". A kind listed in two rows would keep the later file.
const std::map<std::string, std::string, std::less<>>& AudioMgr::SFX_FILE_MAP() {
  static const std::map<std::string, std::string, std::less<>> map = [] {
    const std::vector<std::pair<const char*, std::vector<const char*>>> rows = {
        {"sfx_ui_click", {"click", "ui_click"}},
        {"sfx_ui_error", {"error", "ui_error"}},
        {"sfx_move_step", {"move", "move_step"}},
        {"sfx_attack_melee", {"attack", "attack_melee"}},
        {"sfx_attack_ranged", {"attack_ranged"}},
        {"sfx_crit_hit", {"crit", "crit_hit"}},
        {"sfx_unit_die", {"die", "unit_die"}},
        {"sfx_skill_strike", {"cast", "skill_strike"}},
        {"sfx_skill_support", {"skill_support", "skill_strategic"}},
        {"sfx_skill_disrupt", {"skill_disrupt"}},
        {"sfx_skill_maneuver", {"skill_maneuver"}},
        {"sfx_ult_cast", {"ult", "ult_cast"}},
        {"sfx_victory", {"win", "victory"}},
        {"sfx_defeat", {"loss", "defeat"}},
        {"sfx_turn_day", {"turn_day"}},
        {"sfx_build_done", {"build", "build_done"}},
        {"sfx_recruit", {"recruit"}},
        {"sfx_relic_drop", {"relic", "relic_drop"}},
    };
    std::map<std::string, std::string, std::less<>> out;
    for (const auto& [file, kinds] : rows) {
      for (const char* kind : kinds) out[kind] = file;
    }
    return out;
  }();
  return map;
}

const std::map<std::string, std::vector<std::string>, std::less<>>& AudioMgr::LAYERS() {
  static const std::map<std::string, std::vector<std::string>, std::less<>> map = {
      {"bgm_world", {"layer_world", "layer_glass"}},
      {"bgm_battle", {"layer_battle"}},
      {"bgm_sanctum", {"layer_sanctum"}},
  };
  return map;
}

// Only prepares the timer; it starts in start(). `_backend` may still be null here, which _ready()
// accounts for.
AudioMgr::AudioMgr(std::unique_ptr<AudioBackend> backend, QObject* parent)
    : QObject(parent), _backend(std::move(backend)) {
  setObjectName(NODE_NAME);
  service_nodes::add(NODE_NAME, this);
  _frame_timer.setInterval(FRAME_MS);
  connect(&_frame_timer, &QTimer::timeout, this, &AudioMgr::_on_timer);
}

AudioMgr::~AudioMgr() {
  service_nodes::remove(NODE_NAME, this);
  _frame_timer.stop();
  // Takes the backend pointer away from each mix while `_backend` still exists; the members are
  // destroyed only after this body.
  for (Deck& d : _decks) d.mix.bind(nullptr, 0);
}

AudioMgr* AudioMgr::instance() { return service_nodes::get<AudioMgr>(NODE_NAME); }

// Runs once; later calls return at the flag. The preferences load before the display check, so
// they are available without sound too.
void AudioMgr::start() {
  if (_started) return;
  _started = true;
  _has_display = PlatformInfo::current().has_display();
  _load_prefs();
  if (!_has_display) return;
  if (!_backend) _backend = make_default_audio_backend();
  for (int i = 0; i < 2; ++i) {
    Deck& d = _decks[static_cast<size_t>(i)];
    d.voice = AudioMixer::DECK_MAIN + i;
    // Two layer voices a deck: deck 0 plays on voice 0 with layers on 2 and 3, deck 1 on voice 1
    // with layers on 4 and 5.
    d.mix.bind(_backend.get(), AudioMixer::DECK_LAYER + 2 * i);
    _backend->set_volume_db(d.voice, AudioMixer::SILENT_DB);
  }
  _backend->pump();  // an offline backend's time starts here
  if (!_backend->offline()) {
    _frame_clock.start();
    _frame_timer.start();
  }
}

void AudioMgr::_on_timer() {
  // The upper limit keeps a stall from skipping through a fade: after a two second freeze the
  // music moves on by only 0.25 seconds.
  const double delta = std::clamp(static_cast<double>(_frame_clock.restart()) / 1000.0, 0.0, 0.25);
  process(delta);
}

// ---- levels ----

double AudioMgr::music_db() const {
  // The cut at 0.01 also keeps zero away from log10. With the default volumes 0.75 * 0.65 = 0.4875
  // gives about -6.2 dB, and a full -10 dB duck brings that to about -16.2 dB.
  if (!bgm_enabled || master_volume <= 0.01 || bgm_volume <= 0.01) return AudioMixer::SILENT_DB;
  return 20.0 * std::log10(master_volume * bgm_volume) + _duck_offset;
}

double AudioMgr::sfx_gain() const {
  if (!sfx_enabled || master_volume <= 0.01 || sfx_volume <= 0.01) return 0.0;
  return master_volume * sfx_volume;
}

// The sine makes the crossfade equal in power: with both decks at fade 0.5 each has a gain of
// about 0.707, and the squares add up to 1. Sounding layers push the main track down a little;
// both at level 1 give 1 - 0.2 * 1.414, about 0.72. The floor of 0.0001 is -80 dB and keeps log10
// finite.
void AudioMgr::_mix_deck(Deck& deck, double delta) {
  const double g = db_to_linear(music_db()) * std::sin(deck.fade * std::numbers::pi / 2.0);
  const double layers = std::hypot(deck.mix.level[0], deck.mix.level[1]);
  _backend->set_volume_db(deck.voice, 20.0 * std::log10(std::max(0.0001, g * (1.0 - 0.2 * layers))));
  deck.mix.update(deck.voice, g, delta);
}

// A delta of zero applies new volumes at once without moving a fade forward.
void AudioMgr::_apply_levels() {
  if (!_ready()) return;
  for (Deck& d : _decks) {
    if (_backend->is_playing(d.voice)) _mix_deck(d, 0.0);
  }
}

void AudioMgr::process(double delta) {
  if (!_ready()) return;
  // The negated test catches NaN as well as negative steps.
  if (!(delta >= 0.0)) delta = 0.0;
  // Pumping comes first, so an offline backend renders the time already passed at the old levels
  // before this step changes them.
  _backend->pump();
  _update_duck(delta);
  for (int i = 0; i < 2; ++i) {
    Deck& d = _decks[static_cast<size_t>(i)];
    if (!_backend->is_playing(d.voice)) continue;
    // `_fade_time` is at least 0.001, so the division is sound. At 0.8 seconds a 16 ms step adds
    // 0.02, and a full fade takes 50 steps.
    const double step = delta / _fade_time;
    d.fade = i == _active ? std::min(1.0, d.fade + step) : std::max(0.0, d.fade - step);
    // Only the outgoing deck is stopped at zero. The incoming one also starts at zero and must
    // survive a step with no elapsed time.
    if (i != _active && d.fade <= 0.0) {
      _stop_deck(d);
      continue;
    }
    _mix_deck(d, delta);
  }
}

// ---- music ----

SoundRef AudioMgr::_load_music(const std::string& stem) {
  auto it = _music_cache.find(stem);
  if (it != _music_cache.end()) return it->second;
  SoundRef sound;
  const bool layer = starts_with(stem, "layer_");
  for (const char* ext : {"ogg", "mp3", "wav"}) {
    if (layer && std::string_view(ext) != "ogg") break;  // layers are ogg only
    const std::string path = asset_paths::find(BGM_DIR, stem, ext);
    if (path.empty()) continue;
    sound = load_sound_file(path, stem);
    if (sound) break;
  }
  _music_cache[stem] = sound;
  return sound;
}

void AudioMgr::_stop_deck(Deck& deck) {
  // The place in bgm_world has to be read before the stops below, since stopping a mixer voice
  // rewinds it to zero. play_bgm() resumes from these two values.
  if (_backend->is_playing(deck.voice) && deck.sound && deck.sound->stem == "bgm_world") {
    _world_pos = _backend->position(deck.voice);
    _world_phrase = deck.mix.phrase_time;
  }
  _backend->stop(deck.voice);
  deck.mix.stop();
  deck.sound = nullptr;
}

// Asking for the track already on the active deck changes nothing, not even the fade time. An
// unknown track leaves the current music playing, except that a "bgm_town_" id falls back to the
// common "bgm_town".
void AudioMgr::play_bgm(const std::string& track_id, double fade_sec) {
  if (!_ready()) return;
  SoundRef sound = _load_music(track_id);
  if (!sound && starts_with(track_id, "bgm_town_")) sound = _load_music("bgm_town");
  if (!sound) return;
  Deck& active = _decks[static_cast<size_t>(_active)];
  if (active.sound == sound && _backend->is_playing(active.voice)) return;
  const int incoming_index = 1 - _active;
  Deck& in = _decks[static_cast<size_t>(incoming_index)];
  // When the wanted track is still fading out on the other deck it is not restarted. Going from A
  // to B and back to A mid-fade only swaps the roles, and A rises again from the fade it had
  // reached.
  if (!(in.sound == sound && _backend->is_playing(in.voice))) {
    // A third track started mid-fade cuts off the deck that was leaving; if that was bgm_world,
    // its place is saved here.
    _stop_deck(in);
    std::vector<SoundRef> layers;
    auto layer_row = LAYERS().find(sound->stem);
    if (layer_row != LAYERS().end()) {
      for (const std::string& stem : layer_row->second) layers.push_back(_load_music(stem));
    }
    const bool world = sound->stem == "bgm_world";
    const double len = sound->length();
    const double at = world && len > 0.0 ? std::fmod(std::max(0.0, _world_pos), len) : 0.0;
    _backend->set_stream(in.voice, sound);
    // The loop flag is set before play(), because the mixer uses it to decide whether a start past
    // the end wraps or stops.
    _backend->set_loop(in.voice, sound->format == SoundData::Format::OGG ? true : sound->loop);
    _backend->set_volume_db(in.voice, AudioMixer::SILENT_DB);
    _backend->play(in.voice, at);
    in.sound = sound;
    in.fade = 0.0;
    in.mix.start(in.voice, layers, at);
    in.mix.phrase_time = world ? _world_phrase : 0.0;
  }
  _active = incoming_index;
  // NaN takes the default. Zero or a negative time becomes 1 ms, so the next ordinary frame
  // completes the switch.
  _fade_time = std::max(fade_sec == fade_sec ? fade_sec : DEFAULT_FADE, 0.001);
  _apply_levels();
}

// Sets targets on the deck that is active at the time of the call. When play_bgm() is about to
// switch decks, call this after it, or the levels go to the outgoing track.
void AudioMgr::set_score_mix(MixLevels mix) {
  ScoreMix& m = _decks[static_cast<size_t>(_active)].mix;
  m.target = {clamp01(mix[0], 0.0), clamp01(mix[1], 0.0)};
}

void AudioMgr::duck_bgm(double duck_db, double hold_sec) {
  if (!_ready() || !_backend->is_playing(_decks[static_cast<size_t>(_active)].voice)) return;
  _duck_running = true;
  // Starting from the present offset lets a new duck take over from a running one without a jump
  // in level.
  _duck_from = _duck_offset;
  _duck_db = duck_db == duck_db ? std::clamp(duck_db, -80.0, 0.0) : -10.0;
  _duck_hold = hold_sec == hold_sec ? std::clamp(hold_sec, 0.0, 60.0) : 1.6;
  _duck_t = 0.0;
}

// The shape is a ramp down, a hold and a ramp back, linear in dB. For -10 dB held 1.8 seconds the
// offset is -5 at 0.06, -10 from 0.12 to 1.92, -5 again at 2.245 and 0 from 2.57 on.
void AudioMgr::_update_duck(double delta) {
  if (!_duck_running) return;
  _duck_t += delta;
  const double t = _duck_t;
  if (t < DUCK_IN) {
    _duck_offset = _duck_from + (_duck_db - _duck_from) * (t / DUCK_IN);
  } else if (t < DUCK_IN + _duck_hold) {
    _duck_offset = _duck_db;
  } else if (t < DUCK_IN + _duck_hold + DUCK_OUT) {
    _duck_offset = _duck_db * (1.0 - (t - DUCK_IN - _duck_hold) / DUCK_OUT);
  } else {
    _duck_offset = 0.0;
    _duck_running = false;
  }
}

// ---- effects ----

SoundRef AudioMgr::_load_sfx(const std::string& stem) {
  auto it = _sfx_cache.find(stem);
  if (it != _sfx_cache.end()) return it->second;
  SoundRef sound;
  for (const char* ext : {"wav", "ogg"}) {
    const std::string path = asset_paths::find(SFX_DIR, stem, ext);
    if (path.empty()) continue;
    sound = load_sound_file(path, stem);
    if (sound) break;
  }
  _sfx_cache[stem] = sound;
  return sound;
}

bool AudioMgr::load_bed(const std::string& stem) { return _ready() && !stem.empty() && _load_sfx(stem) != nullptr; }

// The level is used as given, without master_volume or sfx_volume, so a caller has to work those
// into `db`. It is capped at 0 dB, and NaN means silent. A stem that fails to load leaves the slot
// as it was.
void AudioMgr::set_bed(int slot, const std::string& stem, double db) {
  if (!_ready() || slot < 0 || slot >= BED_SLOTS) return;
  const int voice = AudioMixer::BED + slot;
  if (stem.empty()) {
    if (_backend->is_playing(voice)) _backend->stop(voice);
    _backend->set_volume_db(voice, AudioMixer::SILENT_DB);
    return;
  }
  const double level = db == db ? std::clamp(db, AudioMixer::SILENT_DB, 0.0) : AudioMixer::SILENT_DB;
  const SoundRef current = _backend->stream(voice);
  if (current && current->stem == stem && _backend->is_playing(voice)) {
    _backend->set_volume_db(voice, level);
    return;
  }
  SoundRef sound = _load_sfx(stem);
  if (!sound) return;
  _backend->set_stream(voice, sound);
  _backend->set_loop(voice, true);
  _backend->set_volume_db(voice, level);
  _backend->play(voice, 0.0);
}

bool AudioMgr::bed_playing(int slot) const {
  return _ready() && slot >= 0 && slot < BED_SLOTS && _backend->is_playing(AudioMixer::BED + slot);
}

void AudioMgr::_pulse(int ms) { Haptics::current().vibrate(ms); }

// Matches the kind as the caller gave it, not the file stem it maps to. Kinds outside these groups
// leave `ms` at zero and cause no vibration.
void AudioMgr::_haptic(std::string_view kind) {
  if (!haptics_enabled || !PlatformInfo::current().is_mobile()) return;
  int ms = 0;
  if (kind == "sfx_battle_critical") {
    ms = 28;
  } else if (starts_with(kind, "sfx_battle_metal_") || starts_with(kind, "sfx_battle_shell_") ||
             kind == "sfx_battle_shield" || kind == "sfx_battle_fracture") {
    ms = 16;
  } else if (is_one_of(kind, {"attack", "attack_melee", "attack_ranged", "crit", "crit_hit"})) {
    ms = 18;
  } else if (is_one_of(kind, {"cast", "skill_strike", "skill_support", "skill_disrupt", "skill_maneuver"})) {
    ms = 25;
  } else if (is_one_of(kind, {"ult", "ult_cast"})) {
    ms = 40;
  }
  if (ms > 0) _pulse(ms);
}

void AudioMgr::play_sfx(const std::string& kind, double trim_db, double pitch) {
  if (!_ready() || !sfx_enabled || master_volume <= 0.01) return;
  // The duck and the vibration come before the file lookup, so they also accompany a generated
  // tone.
  if (is_one_of(kind, {"win", "victory", "loss", "defeat", "relic", "relic_drop"})) duck_bgm(-10.0, 1.8);
  _haptic(kind);
  auto alias = SFX_FILE_MAP().find(kind);
  const std::string stem = alias != SFX_FILE_MAP().end() ? alias->second : kind;
  SoundRef sound = _load_sfx(stem);
  if (!sound) {
    _play_tone(kind);
    return;
  }
  // Takes the first free voice from the cursor on; if all eight are busy, the one at the cursor is
  // cut off and reused. With the cursor at 6 and only voice 0 free, voice 0 is chosen and the
  // cursor moves to 1.
  int chosen = _cursor;
  for (int i = 0; i < SFX_VOICES; ++i) {
    const int v = (_cursor + i) % SFX_VOICES;
    if (!_backend->is_playing(AudioMixer::SFX + v)) {
      chosen = v;
      break;
    }
  }
  _cursor = (chosen + 1) % SFX_VOICES;
  const int voice = AudioMixer::SFX + chosen;
  const double trim = trim_db == trim_db ? std::min(trim_db, 0.0) : 0.0;
  double p = pitch == pitch ? std::clamp(pitch, 0.75, 1.25) : 1.0;
  if (is_one_of(kind, {"attack", "attack_melee", "attack_ranged", "move", "move_step", "click", "ui_click"})) {
    // These frequent kinds get a slightly random pitch, which replaces the one the caller passed.
    p = 0.96 + 0.08 * _rng.randf();
  }
  _backend->set_stream(voice, sound);
  // A voice keeps its loop flag, volume and pitch from the previous sound, so each one is set
  // again before play().
  _backend->set_loop(voice, false);
  _backend->set_volume_db(voice, 20.0 * std::log10(std::max(sfx_gain(), 0.0001)) + trim);
  _backend->set_pitch(voice, p);
  _backend->play(voice, 0.0);
}

// `sweep` is the change in Hz over the whole tone: an attack glides from 210 towards 90 Hz.
// Unlisted kinds get the short 520 Hz tone.
void AudioMgr::_play_tone(std::string_view kind) {
  Tone tone{520.0, 0.06, 0.0};
  if (is_one_of(kind, {"click", "ui_click", "move", "move_step"})) {
    tone = {640.0, 0.04, 180.0};
  } else if (is_one_of(kind, {"attack", "attack_melee", "attack_ranged"})) {
    tone = {210.0, 0.11, -120.0};
  } else if (is_one_of(kind, {"crit", "crit_hit"})) {
    tone = {360.0, 0.14, 260.0};
  } else if (is_one_of(kind, {"die", "unit_die"})) {
    tone = {160.0, 0.18, -90.0};
  } else if (is_one_of(kind, {"cast", "skill_strike", "skill_support", "skill_disrupt", "skill_maneuver"})) {
    tone = {440.0, 0.15, 420.0};
  } else if (is_one_of(kind, {"ult", "ult_cast"})) {
    tone = {320.0, 0.2, 520.0};
  } else if (is_one_of(kind, {"win", "victory", "relic", "relic_drop"})) {
    tone = {587.0, 0.22, 293.0};
  } else if (is_one_of(kind, {"build", "build_done", "recruit", "turn_day"})) {
    tone = {480.0, 0.1, 140.0};
  } else if (is_one_of(kind, {"loss", "defeat", "error", "ui_error"})) {
    tone = {180.0, 0.14, -60.0};
  }
  if (!_backend->tone_playing()) _backend->tone_start();
  const int want = static_cast<int>(std::floor(AudioMixer::TONE_RATE * tone.duration));
  // Limiting to the free queue space also keeps the loop inside `_tone_scratch`, which holds
  // exactly one full queue. A shortened tone still runs its whole sweep and fade, because `t` is
  // measured against `n`.
  const int n = std::min(_backend->tone_free_frames(), want);
  if (n <= 0) return;
  for (int i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / std::max(1, n);
    const double f = std::max(60.0, tone.start_hz + tone.sweep * t);
    const double env = (1.0 - t) * master_volume * sfx_volume * 0.22;
    const float s = static_cast<float>(std::sin(2.0 * std::numbers::pi * _tone_phase) * env);
    _tone_scratch[static_cast<size_t>(i) * 2] = s;
    _tone_scratch[static_cast<size_t>(i) * 2 + 1] = s;
    // The phase counts cycles and is carried from one tone to the next. Adding it up frame by
    // frame keeps the wave continuous while the frequency changes.
    _tone_phase = std::fmod(_tone_phase + f / AudioMixer::TONE_RATE, 1.0);
  }
  _backend->tone_push(_tone_scratch.data(), n);
}

// ---- preferences ----

void AudioMgr::set_volume(double vol) {
  master_volume = clamp01(vol, master_volume);
  _apply_levels();
  _save_prefs();
}

void AudioMgr::set_bgm_volume(double vol) {
  bgm_volume = clamp01(vol, bgm_volume);
  _apply_levels();
  _save_prefs();
}

// No levels are applied here: play_sfx() reads the volume at each start, so effects already
// sounding keep theirs.
void AudioMgr::set_sfx_volume(double vol) {
  sfx_volume = clamp01(vol, sfx_volume);
  _save_prefs();
}

void AudioMgr::set_bgm_enabled(bool enabled) {
  bgm_enabled = enabled;
  _apply_levels();
  _save_prefs();
}

void AudioMgr::set_sfx_enabled(bool enabled) {
  sfx_enabled = enabled;
  _save_prefs();
}

void AudioMgr::set_haptics_enabled(bool enabled) {
  haptics_enabled = enabled;
  _save_prefs();
  // Gives a short sample pulse as feedback when vibration is switched on.
  if (enabled && PlatformInfo::current().is_mobile()) _pulse(16);
}

// A missing, oversized or unparsable file leaves the members at their defaults. Each key has its
// own fallback, and the volumes are clamped because the file can hold any number.
void AudioMgr::_load_prefs() {
  std::string text;
  if (!FileOps::current().read_file(UserPaths::current().file(PREFS_FILE), text, MAX_PREFS_BYTES)) return;
  bool ok = false;
  const ojson root = parse_json(text, ok);
  if (!ok || !root.is_object()) return;
  sfx_enabled = read_bool(root, "sfx_enabled", true);
  bgm_enabled = read_bool(root, "bgm_enabled", true);
  master_volume = clamp01(read_real(root, "master_volume", 0.75), 0.75);
  bgm_volume = clamp01(read_real(root, "bgm_volume", 0.65), 0.65);
  sfx_volume = clamp01(read_real(root, "sfx_volume", 0.85), 0.85);
  haptics_enabled = read_bool(root, "haptics_enabled", true);
}

// Writes the complete record on every setter call. Its keys must match those in _load_prefs(), or
// a setting returns to its default at the next start.
void AudioMgr::_save_prefs() const {
  ojson rec = ojson::object();
  rec["sfx_enabled"] = sfx_enabled;
  rec["bgm_enabled"] = bgm_enabled;
  rec["master_volume"] = master_volume;
  rec["bgm_volume"] = bgm_volume;
  rec["sfx_volume"] = sfx_volume;
  rec["haptics_enabled"] = haptics_enabled;
  FileOps::current().write_file(UserPaths::current().file(PREFS_FILE), dump_json(rec));
}

}  // namespace qdr
