#include "ui/menus/campaign_setup_modal.h"

#include <QButtonGroup>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "data/data_loader.h"
#include "platform/clock.h"
#include "sim/campaign/world_turn_sim.h"
#include "ui/kit/modal_frame.h"
#include "ui/kit/ui_text.h"

namespace qdr {

using ui::tr_key;

CampaignSetupModal* CampaignSetupModal::open_modal(QWidget* parent, const CampaignSetupChoices& initial,
                                                   LaunchFn on_launch, SettingsFn on_open_settings) {
  if (!parent) return nullptr;
  if (auto* old = parent->findChild<QWidget*>("CampaignSetupModal", Qt::FindDirectChildrenOnly)) {
    old->hide();
    old->setObjectName(QString());
    old->deleteLater();
  }
  auto* dlg = new CampaignSetupModal(parent, initial);
  dlg->_on_open_settings = std::move(on_open_settings);
  if (on_launch)
    connect(dlg, &CampaignSetupModal::launch_requested, parent, [on_launch](const CampaignLaunchConfig& c) { on_launch(c); });
  dlg->setGeometry(parent->rect());
  dlg->show();
  dlg->raise();
  return dlg;
}

CampaignSetupModal::CampaignSetupModal(QWidget* parent, const CampaignSetupChoices& initial)
    : QWidget(parent), _choices(initial) {
  setObjectName("CampaignSetupModal");
  if (!_choices.loader) {
    _own_loader = std::make_unique<DataLoader>();
    _own_loader->load_all();
    _choices.loader = _own_loader.get();
  }
  if (!WorldTurnSim::is_difficulty_key(_choices.difficulty.toStdString())) _choices.difficulty = "NORMAL";
  _seed = Clock::current().unix_ms() & 2147483647LL;
  auto* col =
      ModalFrame::build_card(this, "SetupCard", 480, tr_key("UI_NEW_CAMPAIGN"), 22, "QLabel, QRadioButton").column;
  QWidget* card = col->parentWidget();
  _difficulty = new QButtonGroup(this);
  auto* diffs = new QHBoxLayout;
  int id = 0;
  for (const char* key : WorldTurnSim::DIFFICULTY_KEYS) {
    auto* rb = new QRadioButton(tr_key(QString("DIFF_") + key), card);
    rb->setObjectName(QString("Diff_") + key);
    rb->setProperty("difficulty", key);
    rb->setChecked(_choices.difficulty == key);
    _difficulty->addButton(rb, id++);
    diffs->addWidget(rb);
  }
  col->addLayout(diffs);
  auto* buttons = new QHBoxLayout;
  auto* settings = new QPushButton(tr_key("UI_GAME_SETTINGS"), card);
  connect(settings, &QPushButton::clicked, this, [this] {
    if (_on_open_settings) _on_open_settings("GENERAL");
  });
  buttons->addWidget(settings);
  buttons->addStretch(1);
  auto* cancel = new QPushButton(tr_key("UI_CANCEL"), card);
  connect(cancel, &QPushButton::clicked, this, [this] {
    hide();
    setObjectName(QString());
    deleteLater();
  });
  buttons->addWidget(cancel);
  auto* go = new QPushButton(QString::fromUtf8("\xE2\x96\xB8 ") + tr_key("UI_LAUNCH"), card);
  go->setObjectName("BtnSetupLaunch");
  connect(go, &QPushButton::clicked, this, &CampaignSetupModal::launch);
  buttons->addWidget(go);
  col->addLayout(buttons);
  parent->installEventFilter(this);
}

bool CampaignSetupModal::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parentWidget() && event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
  return QWidget::eventFilter(watched, event);
}

CampaignLaunchConfig CampaignSetupModal::launch_config() const {
  CampaignLaunchConfig c = ojson::object();
  QString diff = _choices.difficulty;
  if (QAbstractButton* b = _difficulty ? _difficulty->checkedButton() : nullptr) diff = b->property("difficulty").toString();
  c["faction"] = _choices.faction.toStdString();
  c["mode"] = _choices.mode.toStdString();
  c["difficulty"] = diff.toStdString();
  c["seed"] = _seed;
  c["template"] = _choices.map_template.toStdString();
  c["size"] = _choices.size.toStdString();
  c["players"] = _choices.players;
  c["curated_map"] = ojson::object();
  c["hero_id"] = "";
  return c;
}

void CampaignSetupModal::launch() {
  if (_launched) return;
  _launched = true;
  CampaignLaunchConfig c = launch_config();
  hide();
  setObjectName(QString());
  deleteLater();
  emit launch_requested(c);
}

}  // namespace qdr
