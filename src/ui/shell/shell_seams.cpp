/*
 * Free functions that hand UI requests to the theme, frame driver, asset store, audio manager and
 * map service. Missing pieces are tolerated: without an audio manager no music or mix call goes
 * out, and a confirm dialog without a host returns null. The only state is the last requested
 * track, written by play_bgm() and read by last_requested_bgm().
 */
#include "ui/shell/shell_seams.h"

#include <QWidget>

#include "platform/audio/audio_mgr.h"
#include "platform/backend/quendrel_api_service.h"
#include "platform/curated_map_service.h"
#include "platform/service_nodes.h"
#include "platform/audio/score_mix.h"
#include "ui/kit/asset_store.h"
#include "ui/kit/confirm_overlay.h"
#include "ui/kit/cyber_theme.h"
#include "ui/kit/frame_driver.h"
#include "ui/kit/ui_text.h"

namespace qdr::ui {

void defer_to_frame_end(QObject* ctx, std::function<void()> fn) {
  // An empty std::function would throw when called at the frame's end, so it is turned away here
  // along with a null context.
  if (!ctx || !fn) return;
  FrameDriver::defer(ctx, std::move(fn));
}

void play_ui_sfx(QWidget* host, const QString& name) { CyberTheme::play_sfx(host, name); }

QWidget* scene_root(QWidget* w) { return w ? w->window() : nullptr; }

QWidget* show_confirm_dialog(QWidget* host, const ConfirmSpec& spec) {
  if (!host) return nullptr;
  ConfirmOptions o;
  o.title = spec.title;
  o.subtitle = spec.subtitle;
  o.body = spec.body;
  o.danger = spec.danger;
  // The cancel text decides whether there is a cancel button, and when it is empty the option
  // keeps its own default. An empty confirm text falls back to the translated UI_CLOSE, so a spec
  // with only a title and body becomes a one-button notice.
  o.show_cancel = !spec.cancel_text.isEmpty();
  if (o.show_cancel) o.cancel_text = spec.cancel_text;
  o.confirm_text = spec.confirm_text.isEmpty() ? tr_key("UI_CLOSE") : spec.confirm_text;
  o.on_confirm = spec.on_confirm;
  o.on_cancel = spec.on_cancel;
  return CyberTheme::show_confirm(host, o);
}

}  // namespace qdr::ui


namespace qdr::ui {

QString asset_file(const QString& relative_path) { return AssetStore::instance().resolve(relative_path); }

}  // namespace qdr::ui

namespace qdr::ui {

namespace {
QString g_last_bgm;
}

void play_bgm(QObject* host, const QString& track, double fade_sec) {
  (void)host;
  // Stored before the audio manager is looked up, so the request is remembered even when nothing
  // can play it.
  g_last_bgm = track;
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

QString last_requested_bgm() { return g_last_bgm; }

}  // namespace qdr::ui

namespace qdr::ui {
void sync_curated_maps(QObject* host) {
  (void)host;
  // The local maps are loaded first, so they do not depend on the sync, which is skipped when
  // there is no API node.
  CuratedMapService::ensure_loaded();
  if (auto* api = service_nodes::get<QuendrelApi>(QuendrelApi::NODE_NAME)) {
    // Nothing is shown, whatever the outcome.
    auto task = CuratedMapService::sync_from_server(api);
    (void)task;
  }
}
}  // namespace qdr::ui
