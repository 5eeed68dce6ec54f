/*
 * Runs up to two music layers beside a main voice and steers their loudness. start() takes the
 * loop length from the main voice's stream and starts the layers that match it, looping and
 * silent; update() then moves level toward target, sets the volumes and pulls drifting layers back
 * to the main position. exploration() and combat() are pure readings of the game state, in the
 * same two-value form that target takes.
 */
#include "platform/audio/score_mix.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/audio_backend.h"
#include "sim/battle/hex_combat_sim.h"
#include "sim/campaign/world_turn_sim.h"

namespace qdr {

ScoreMix::ScoreMix(AudioBackend* backend, int first_layer_voice) : _backend(backend), _first(first_layer_voice) {}

void ScoreMix::bind(AudioBackend* backend, int first_layer_voice) {
  stop();
  _backend = backend;
  _first = first_layer_voice;
}

double ScoreMix::smoothstep(double a, double b, double x) {
  if (x <= a) return 0.0;
  if (x >= b) return 1.0;
  const double u = (x - a) / (b - a);
  // Cubic ease with zero slope at both ends; halfway, u = 0.5 gives 0.75 - 0.25 = 0.5.
  return 3.0 * u * u - 2.0 * u * u * u;
}

double ScoreMix::period(const SoundData& main) {
  const double len = main.length();
  // The world track's loop is an exact sample count, whatever length a decoder reports.
  if (main.stem == "bgm_world" && main.format == SoundData::Format::OGG &&
      std::fabs(len - WORLD_REPORTED_LENGTH) <= WORLD_REPORTED_LENGTH * 1e-5) {
    // This is about 84.655 s, some 0.045 s below the reported 84.7. That gap is wider than
    // LAYER_FIT, so a layer of the exact length would be refused if the reported value were used.
    return WORLD_LOOP_FRAMES / 48000.0;
  }
  return len;
}

void ScoreMix::start(int main_voice, const std::vector<SoundRef>& layers, double at) {
  stop();
  if (!_backend) return;
  const SoundRef main = _backend->stream(main_voice);
  _period = main ? period(*main) : 0.0;
  for (const SoundRef& layer : layers) {
    if (_count >= MAX_VOICES) break;
    // The voice is counted before the fit test, so layer i, voice(i) and level[i] stay aligned
    // even when an earlier layer is refused.
    const int v = voice(_count++);
    _backend->set_stream(v, nullptr);
    const bool fits = layer && main && layer->format == SoundData::Format::OGG &&
                      std::fabs(layer->length() - _period) < LAYER_FIT;
    if (!fits) continue;  // the voice stays, silent
    _backend->set_stream(v, layer);
    _backend->set_loop(v, true);
    _backend->set_volume_db(v, AudioMixer::SILENT_DB);
    _backend->play(v, at);
  }
}

void ScoreMix::stop() {
  if (_backend) {
    for (int i = 0; i < _count; ++i) {
      _backend->stop(voice(i));
      _backend->set_stream(voice(i), nullptr);
    }
  }
  _count = 0;
  level = {0.0, 0.0};
  target = {0.0, 0.0};
  elapsed = 0.0;
}

void ScoreMix::update(int main_voice, double gain, double delta) {
  if (_count == 0 || !_backend) return;
  MixLevels desired = target;
  if (_count == 2) {
    phrase_time += delta;
    // A 16-bar phrase lasts about 27.4 s. The second layer plays fully up to bar 8, fades out by
    // bar 10 (factor 0.5 at bar 9), rests until bar 14 and is back at bar 16.
    const double bar = std::fmod(phrase_time * BARS_PER_SEC, PHRASE_BARS);
    desired[1] *= 1.0 - smoothstep(8.0, 10.0, bar) + smoothstep(14.0, 16.0, bar);
  }
  const double dx = desired[0] - level[0];
  const double dy = desired[1] - level[1];
  // Both levels move along one straight line, so they arrive together. At 0.32 per second, going
  // from silence to {0.72, 0} takes 2.25 s.
  const double dist = std::hypot(dx, dy);
  const double max_step = LEVEL_SPEED * delta;
  if (dist <= max_step) {
    level = desired;
  } else if (dist > 0.0) {
    level[0] += dx / dist * max_step;
    level[1] += dy / dist * max_step;
  }
  bool check = false;
  elapsed += delta;
  if (elapsed >= SYNC_INTERVAL) {
    check = true;
    elapsed = 0.0;
  }
  for (int i = 0; i < _count; ++i) {
    const int v = voice(i);
    if (!_backend->is_playing(v)) continue;
    if (check) {
      const double main_pos = _backend->position(main_voice);
      const double drift = std::fabs(main_pos - _backend->position(v));
      // Drift is measured around the loop: with a period of 84 s, positions 0.01 and 83.99 differ
      // by 83.98 but are really 0.02 apart, which needs no seek.
      if (std::min(drift, _period - drift) > SYNC_TOLERANCE) _backend->seek(v, main_pos);
    }
    // The 0.0001 floor keeps log10 away from zero and makes -80 dB the quietest value set here.
    _backend->set_volume_db(v, 20.0 * std::log10(std::max(0.0001, gain * level[static_cast<size_t>(i)])));
  }
}

MixLevels ScoreMix::exploration(const WorldTurnSim* world) {
  if (!world || !world->has_living_hero(0) || world->campaign_result != "ONGOING") return {0.0, 0.0};
  const Cell c = world->get_hero_cell(0);
  auto revealed = [&](Cell cell) {
    if (!world->fog_revealed.is_object()) return false;
    auto it = world->fog_revealed.find(cell_key(cell));
    // A cell counts as revealed when its key exists with a value other than false or null.
    return it != world->fog_revealed.end() && !(it->is_boolean() && !it->get<bool>()) && !it->is_null();
  };
  bool anomaly = false;
  double pressure = 0.0;
  for (int dy = -4; dy <= 4; ++dy) {
    for (int dx = -4; dx <= 4; ++dx) {
      const double d = std::sqrt(static_cast<double>(dx * dx + dy * dy));
      if (d > 4.0) continue;
      const Cell cell{c.c + dx, c.r + dy};
      if (!revealed(cell)) continue;
      const MapObject* obj = world->map_objects.at(cell);
      if (!obj || obj->is_cleared()) continue;
      if (obj->type == "SANCTUM") {
        if (world->sanctum_owner_id != 0) anomaly = true;
        continue;
      }
      if (d > 3.0 || !WorldTurnSim::has_blocking_neutral_guard(*obj)) continue;
      const Army guard = WorldTurnSim::get_object_guard_army(*obj);
      if (guard.empty()) continue;
      const double threat = static_cast<double>(world->estimate_guard_threat(0, army_to_json(guard)));
      // The strongest guard decides, not the sum: a threat of 2 at distance 1 gives (0.14 + 0.24)
      // * 0.85 = 0.323.
      pressure = std::max(pressure, (0.14 + 0.12 * threat) * (1.0 - 0.15 * d));
    }
  }
  for (int64_t pid = 1; pid < static_cast<int64_t>(world->players.size()); ++pid) {
    if (!world->has_living_hero(pid)) continue;
    const Cell r = world->get_hero_cell(pid);
    const double d = std::hypot(static_cast<double>(r.c - c.c), static_cast<double>(r.r - c.r));
    if (d <= 3.0 && revealed(r)) pressure = std::max(pressure, 0.66 - 0.1 * d);
  }
  if (anomaly) return {0.72, 0.0};
  // The second layer is the calm one and gives way to pressure: 0.1 leaves it 0.18, and from 0.28
  // upward it is silent.
  return {pressure, std::max(0.0, 0.28 - pressure)};
}

MixLevels ScoreMix::combat(const HexCombatSim* sim, int side) {
  if (!sim || sim->finished || sim->tactics_phase) return {0.0, 0.0};
  const int own_side = side == 1 ? 1 : 0;
  const double own = sim->get_remaining_power_ratio(own_side);
  const double enemy = sim->get_remaining_power_ratio(1 - own_side);
  const double danger = smoothstep(0.0, 0.48, enemy - own);
  const double advantage = smoothstep(0.0, 0.48, own - enemy);
  // Taking the larger ratio means the finale part rises only once both sides are worn down. With
  // own 0.36 and enemy 0.6, danger is 0.5 and finale 0, so the result is 0.25 + 0.23 = 0.48.
  const double finale = 1.0 - smoothstep(0.18, 0.52, std::max(own, enemy));
  return {0.25 + 0.46 * danger - 0.2 * advantage + 0.28 * finale, 0.0};
}

}  // namespace qdr
