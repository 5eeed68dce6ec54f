#include "ui/menus/save_slots_modal.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/saves/save_service.h"
#include "sim/campaign/world_turn_sim.h"
#include "ui/kit/confirm_overlay.h"
#include "ui/kit/cyber_theme.h"
#include "ui/kit/modal_frame.h"
#include "ui/kit/ui_text.h"

namespace qdr {

using ui::tr_key;

SaveSlotsModal* SaveSlotsModal::open_slots(QWidget* host, const QString& mode, WorldTurnSim* sim, DoneFn on_done,
                                           bool confirm_load) {
  QWidget* root = (host ? host->window() : nullptr);
  if (!root || !sim) return nullptr;
  if (auto* old = root->findChild<QWidget*>("CyberSaveSlotsOverlay", Qt::FindDirectChildrenOnly)) {
    old->hide();
    old->setObjectName(QString());
    old->deleteLater();
  }
  CyberTheme::play_sfx(host, "ui_click");
  auto* dlg = new SaveSlotsModal(root, mode, sim, std::move(on_done), confirm_load);
  dlg->setGeometry(root->rect());
  dlg->show();
  dlg->raise();
  return dlg;
}

SaveSlotsModal::SaveSlotsModal(QWidget* root, const QString& mode, WorldTurnSim* sim, DoneFn on_done,
                               bool confirm_load)
    : QWidget(root), _mode(mode), _sim(sim), _on_done(std::move(on_done)), _confirm_load(confirm_load) {
  setObjectName("CyberSaveSlotsOverlay");
  auto* col =
      ModalFrame::build_card(this, "SlotsCard", 480, tr_key(mode == "SAVE" ? "UI_SAVE" : "UI_LOAD"), 20).column;
  QWidget* card = col->parentWidget();
  for (const ojson& entry : SaveService::list_save_slots()) {
    QString id = QString::fromStdString(read_str(entry, "slot_id"));
    bool has = read_bool(entry, "exists", false);
    if (mode == "SAVE" && !id.startsWith("manual_")) continue;
    if (mode == "LOAD" && !has) continue;
    QString label = id;
    if (has) label += QString("  ·  %1").arg(ui::tr_fmt("UI_DAY_FMT", {read_int(entry, "game_day", 1)}));
    auto* b = new QPushButton(label, card);
    b->setObjectName("Slot_" + id);
    connect(b, &QPushButton::clicked, this, [this, id] { choose_slot(id); });
    col->addWidget(b);
  }
  auto* close = new QPushButton(tr_key("UI_CLOSE"), card);
  close->setObjectName("BtnSlotsClose");
  connect(close, &QPushButton::clicked, this, &SaveSlotsModal::close_without_choice);
  col->addWidget(close, 0, Qt::AlignRight);
  root->installEventFilter(this);
}

bool SaveSlotsModal::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parentWidget() && event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
  return QWidget::eventFilter(watched, event);
}

void SaveSlotsModal::close_without_choice() {
  hide();
  setObjectName(QString());
  deleteLater();
}

void SaveSlotsModal::choose_slot(const QString& slot_id) {
  if (_mode == "LOAD" && _confirm_load) {
    ConfirmOptions spec;
    spec.title = tr_key("UI_LOAD");
    spec.confirm_text = tr_key("UI_LOAD");
    spec.cancel_text = tr_key("UI_CANCEL");
    QPointer<SaveSlotsModal> self(this);
    spec.on_confirm = [self, slot_id] {
      if (self) self->_run(slot_id);
    };
    CyberTheme::show_confirm(this, spec);
    return;
  }
  _run(slot_id);
}

void SaveSlotsModal::_run(const QString& slot_id) {
  bool ok = false;
  if (_sim) {
    ok = _mode == "SAVE" ? SaveService::save_world(*_sim, slot_id.toStdString())
                         : SaveService::load_world(*_sim, slot_id.toStdString());
  }
  DoneFn done = _on_done;
  close_without_choice();
  if (done) done(ok, slot_id);
}

}  // namespace qdr
