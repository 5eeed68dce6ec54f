#include "ui/menus/settings_modal.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/backend/quendrel_api_service.h"
#include "platform/locale_mgr.h"
#include "platform/service_nodes.h"
#include "ui/kit/modal_frame.h"
#include "ui/kit/ui_text.h"

namespace qdr {

using ui::tr_key;

SettingsModal* SettingsModal::open_modal(QWidget* host, const QString& initial_page, Callback on_locale_changed,
                                         Callback on_account_updated, Callback on_tutorial_replay) {
  QWidget* root = (host ? host->window() : nullptr);
  if (!root) return nullptr;
  if (auto* old = root->findChild<SettingsModal*>("UnifiedSettingsModal", Qt::FindDirectChildrenOnly)) {
    old->hide();
    old->setObjectName(QString());
    old->deleteLater();
  }
  QString page = initial_page;
  if (page != "GENERAL" && page != "SUPPORT" && page != "DIAGNOSTICS") page = "HOME";
  auto* dlg = new SettingsModal(root, page);
  dlg->_on_locale_changed = std::move(on_locale_changed);
  dlg->_on_account_updated = std::move(on_account_updated);
  dlg->_on_tutorial_replay = std::move(on_tutorial_replay);
  dlg->setGeometry(root->rect());
  dlg->show();
  dlg->raise();
  return dlg;
}

SettingsModal::SettingsModal(QWidget* root, const QString& page) : QWidget(root), _page(page) {
  setObjectName("UnifiedSettingsModal");
  auto* col = ModalFrame::build_card(this, "SettingsCard", 520, tr_key("UI_GAME_SETTINGS")).column;
  QWidget* card = col->parentWidget();
  _account = new QLabel(card);
  _account->setTextFormat(Qt::PlainText);
  col->addWidget(_account);
  auto* grid = new QGridLayout;
  int i = 0;
  for (const LocaleRow& row_info : LocaleMgr::get_enabled_locales()) {
    QString code = QString::fromUtf8(row_info.code);
    auto* b = new QPushButton(QString::fromUtf8(row_info.label), card);
    b->setObjectName("Locale_" + code);
    connect(b, &QPushButton::clicked, this, [this, code] { choose_locale(code); });
    grid->addWidget(b, i / 3, i % 3);
    ++i;
  }
  col->addLayout(grid);
  auto* buttons = new QHBoxLayout;
  auto* replay = new QPushButton(tr_key("UI_TUTORIAL_REPLAY"), card);
  replay->setObjectName("BtnTutorialReplay");
  connect(replay, &QPushButton::clicked, this, &SettingsModal::replay_tutorial);
  buttons->addWidget(replay);
  buttons->addStretch(1);
  auto* close = new QPushButton(tr_key("UI_CLOSE"), card);
  close->setObjectName("BtnSettingsClose");
  connect(close, &QPushButton::clicked, this, &SettingsModal::close_modal);
  buttons->addWidget(close);
  col->addLayout(buttons);
  _refresh_account_ui();
  root->installEventFilter(this);
}

bool SettingsModal::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parentWidget() && event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
  return QWidget::eventFilter(watched, event);
}

void SettingsModal::_refresh_account_ui() {
  ++account_refreshes;
  if (!_account) return;
  QString name = tr_key("UI_HOME_GUEST");
  if (auto* api = service_nodes::get<QuendrelApi>(QuendrelApi::NODE_NAME))
    if (api->can_manage_account()) name = QString::fromStdString(api->display_name);
  _account->setText(tr_key("UI_SET_TAB_ACCOUNT") + ": " + name);
}

void SettingsModal::choose_locale(const QString& code) {
  if (LocaleMgr* lm = LocaleMgr::instance()) lm->set_locale(code.toStdString());
  if (_on_locale_changed) _on_locale_changed();
}

void SettingsModal::replay_tutorial() {
  if (_on_tutorial_replay) _on_tutorial_replay();
}

void SettingsModal::close_modal() {
  hide();
  setObjectName(QString());
  deleteLater();
}

}  // namespace qdr
