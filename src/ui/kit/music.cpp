/*
 * Forwards track and mix requests to the current audio manager, looked up anew at each call, so
 * calls made before one exists are dropped, not queued.
 */
#include "ui/kit/music.h"

#include "platform/audio/audio_mgr.h"
#include "platform/audio/score_mix.h"

namespace qdr::ui {

void play_bgm(QObject* host, const QString& track, double fade_sec) {
  (void)host;
  // A negative fade takes the default too, not just 0.
  if (AudioMgr* audio = AudioMgr::instance())
    audio->play_bgm(track.toStdString(), fade_sec > 0.0 ? fade_sec : AudioMgr::DEFAULT_FADE);
}

void set_world_score_mix(QObject* host, const WorldTurnSim& world) {
  (void)host;
  if (AudioMgr* audio = AudioMgr::instance()) audio->set_score_mix(ScoreMix::exploration(&world));
}

void set_battle_score_mix(QObject* host, const HexCombatSim& battle, int player_side) {
  (void)host;
  if (AudioMgr* audio = AudioMgr::instance()) audio->set_score_mix(ScoreMix::combat(&battle, player_side));
}

}  // namespace qdr::ui
