#pragma once
// Music and its adaptive mix through the audio manager; without one, nothing plays. The audio backend
// (a recording one in tests) is where a screen's music can be heard.

#include <QString>

class QObject;

namespace qdr {
class HexCombatSim;
class WorldTurnSim;
}  // namespace qdr

namespace qdr::ui {

// `fade_sec` 0 takes the manager's default cross-fade.
void play_bgm(QObject* host, const QString& track, double fade_sec = 0.0);
// The mix targets of the world map and of a battle.
void set_world_score_mix(QObject* host, const WorldTurnSim& world);
void set_battle_score_mix(QObject* host, const HexCombatSim& battle, int player_side);

}  // namespace qdr::ui
