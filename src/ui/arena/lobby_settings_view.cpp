#include "ui/arena/lobby_settings_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/backend/quendrel_api_service.h"
#include "platform/saves/save_service.h"
#include "platform/service_nodes.h"
#include "platform/user_paths.h"
#include "platform/file_ops.h"
#include "ui/kit/ui_text.h"

namespace qdr {

using ui::tr_key;

LobbySettingsView::LobbySettingsView(QWidget* parent) : QWidget(parent) { setObjectName("LobbySettingsView"); }

void LobbySettingsView::init_lobby() {
  auto* col = new QVBoxLayout(this);
  col->setContentsMargins(40, 24, 40, 24);
  auto* top = new QHBoxLayout;
  _back = new QPushButton(this);
  _back->setObjectName("BtnLobbyBack");
  connect(_back, &QPushButton::clicked, this, &LobbySettingsView::back_requested);
  top->addWidget(_back);
  top->addStretch(1);
  col->addLayout(top);
  _title = new QLabel(this);
  _title->setTextFormat(Qt::PlainText);
  _title->setStyleSheet("color: #F8FAFC; font-size: 30px; font-weight: 700;");
  col->addWidget(_title);
  _account = new QLabel(this);
  _account->setTextFormat(Qt::PlainText);
  _account->setStyleSheet("color: #CBD5E1; font-size: 16px;");
  col->addWidget(_account);
  _status = new QLabel(this);
  _status->setObjectName("LobbyStatus");
  _status->setTextFormat(Qt::PlainText);
  _status->setStyleSheet("color: #FCD34D; font-size: 16px;");
  col->addWidget(_status);
  col->addStretch(1);
  refresh_texts();
  refresh_account_info();
}

void LobbySettingsView::cancel_active_queue_if_needed() {
  if (queue_state == "RESUMING") {
    queue_state = "IDLE";
  } else if (queue_state == "JOINING" || queue_state == "WAITING" || queue_state == "CANCEL_RETRY") {
    ++cancel_requests;
    queue_state = "IDLE";
  }
}

void LobbySettingsView::forget_arena_room() {
  std::string path = UserPaths::current().file("arena_room.cfg");
  if (!path.empty() && FileOps::current().exists(path)) FileOps::current().remove_file(path);
}

void LobbySettingsView::abort_arena_room(const QString& room_id) {
  (void)room_id;
  forget_arena_room();
}

void LobbySettingsView::show_notice(const QString& text) {
  if (_status) _status->setText(text);
}

void LobbySettingsView::invalidate_leaderboard() { leaderboard_stale = true; }

void LobbySettingsView::refresh_texts() {
  if (!_title) return;
  _back->setText(tr_key("UI_BACK"));
  _title->setText(tr_key("MODE_LOBBY"));
}

void LobbySettingsView::refresh_account_info() {
  if (!_account) return;
  ojson meta = SaveService::load_meta();
  QString name = tr_key("UI_HOME_GUEST");
  if (auto* api = service_nodes::get<QuendrelApi>(QuendrelApi::NODE_NAME))
    if (api->can_manage_account() && !api->display_name.empty()) name = QString::fromStdString(api->display_name);
  _account->setText(name + "  ·  " + ui::tr_fmt("UI_META_XP_FMT", {read_int(meta, "metaXp", 0)}));
}

}  // namespace qdr
