#include "ui/shell/shell_seams.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include "platform/audio/audio_mgr.h"
#include "platform/backend/quendrel_api_service.h"
#include "platform/curated_map_service.h"
#include "platform/service_nodes.h"
#include "platform/audio/score_mix.h"
#include "ui/kit/asset_store.h"
#include "ui/kit/frame_driver.h"
#include "ui/shell/ui_text.h"

namespace qdr::ui {

void defer_to_frame_end(QObject* ctx, std::function<void()> fn) {
  if (!ctx || !fn) return;
  FrameDriver::defer(ctx, std::move(fn));
}

void play_ui_sfx(QWidget* host, const QString& name) {
  // Silent once the host has left the window.
  if (!host || !host->window()) return;
  if (AudioMgr* audio = AudioMgr::instance()) audio->play_sfx(name.toStdString());
}

QWidget* scene_root(QWidget* w) { return w ? w->window() : nullptr; }

QWidget* show_confirm_dialog(QWidget* host, const ConfirmSpec& spec) {
  QWidget* root = scene_root(host);
  if (!root) return nullptr;
  if (QWidget* old = root->findChild<QWidget*>("CyberConfirmOverlay", Qt::FindDirectChildrenOnly)) {
    old->hide();
    old->deleteLater();
    old->setObjectName(QString());
  }
  auto* dim = new QWidget(root);
  dim->setObjectName("CyberConfirmOverlay");
  dim->setAttribute(Qt::WA_StyledBackground, true);
  dim->setStyleSheet("#CyberConfirmOverlay { background: rgba(3, 6, 15, 200); }");
  dim->setGeometry(root->rect());
  auto* outer = new QVBoxLayout(dim);
  auto* card = new QWidget(dim);
  card->setObjectName("ConfirmCard");
  card->setAttribute(Qt::WA_StyledBackground, true);
  card->setStyleSheet(QString("#ConfirmCard { background: #0E1A2E; border: 1px solid %1; border-radius: 10px; }"
                              "QLabel { color: #E2E8F0; } QPushButton { padding: 8px 18px; }")
                          .arg(spec.danger ? "#EF4444" : "#38BDF8"));
  card->setMinimumWidth(420);
  outer->addStretch(1);
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  row->addWidget(card);
  row->addStretch(1);
  outer->addLayout(row);
  outer->addStretch(1);
  auto* col = new QVBoxLayout(card);
  auto add_label = [&](const QString& text, int size, bool bold) {
    if (text.isEmpty()) return;
    auto* l = new QLabel(text, card);
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    QFont f = l->font();
    f.setPixelSize(size);
    f.setBold(bold);
    l->setFont(f);
    col->addWidget(l);
  };
  add_label(spec.title, 20, true);
  add_label(spec.subtitle, 14, false);
  add_label(spec.body, 14, false);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  QPointer<QWidget> guard(dim);
  auto close_with = [guard](const std::function<void()>& cb) {
    if (!guard) return;
    guard->hide();
    guard->setObjectName(QString());
    guard->deleteLater();
    if (cb) cb();
  };
  if (!spec.cancel_text.isEmpty()) {
    auto* cancel = new QPushButton(spec.cancel_text, card);
    cancel->setObjectName("ConfirmCancel");
    QObject::connect(cancel, &QPushButton::clicked, dim, [close_with, cb = spec.on_cancel] { close_with(cb); });
    buttons->addWidget(cancel);
  }
  auto* ok = new QPushButton(spec.confirm_text.isEmpty() ? tr_key("UI_CLOSE") : spec.confirm_text, card);
  ok->setObjectName("ConfirmOk");
  QObject::connect(ok, &QPushButton::clicked, dim, [close_with, cb = spec.on_confirm] { close_with(cb); });
  buttons->addWidget(ok);
  col->addLayout(buttons);
  dim->show();
  dim->raise();
  return dim;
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
  CuratedMapService::ensure_loaded();
  if (auto* api = service_nodes::get<QuendrelApi>(QuendrelApi::NODE_NAME)) {
    // Nothing is shown, whatever the outcome.
    auto task = CuratedMapService::sync_from_server(api);
    (void)task;
  }
}
}  // namespace qdr::ui
