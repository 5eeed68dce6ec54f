#include "ui/arena/arena_draft_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "data/data_loader.h"
#include "platform/clock.h"
#include "platform/saves/save_service.h"
#include "ui/kit/ui_text.h"

namespace qdr {

using ui::tr_key;

namespace {

QString first_hero(const DataLoader* loader, const std::string& faction) {
  if (!loader) return {};
  std::vector<ojson> heroes = loader->get_faction_heroes(faction);
  return heroes.empty() ? QString() : QString::fromStdString(read_str(heroes.front(), "id"));
}

}  // namespace

ArenaDraftView::ArenaDraftView(QWidget* parent) : QWidget(parent) { setObjectName("ArenaDraftView"); }

void ArenaDraftView::init_draft(const DataLoader& loader) {
  _loader = &loader;
  draft_seed = Clock::current().unix_ms() & 2147483647LL;
  auto* col = new QVBoxLayout(this);
  col->setContentsMargins(40, 24, 40, 24);
  auto* top = new QHBoxLayout;
  _back = new QPushButton(this);
  _back->setObjectName("BtnDraftBack");
  connect(_back, &QPushButton::clicked, this, &ArenaDraftView::back_requested);
  top->addWidget(_back);
  top->addStretch(1);
  col->addLayout(top);
  col->addStretch(1);
  _title = new QLabel(this);
  _title->setTextFormat(Qt::PlainText);
  _title->setAlignment(Qt::AlignCenter);
  _title->setStyleSheet("color: #F8FAFC; font-size: 34px; font-weight: 700;");
  col->addWidget(_title);
  _matchup = new QLabel(this);
  _matchup->setTextFormat(Qt::PlainText);
  _matchup->setAlignment(Qt::AlignCenter);
  _matchup->setStyleSheet("color: #CBD5E1; font-size: 18px;");
  col->addWidget(_matchup);
  _record = new QLabel(this);
  _record->setTextFormat(Qt::PlainText);
  _record->setAlignment(Qt::AlignCenter);
  _record->setStyleSheet("color: #94A3B8;");
  col->addWidget(_record);
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  _start = new QPushButton(this);
  _start->setObjectName("BtnDraftStart");
  _start->setMinimumSize(220, 48);
  connect(_start, &QPushButton::clicked, this, &ArenaDraftView::_confirm);
  row->addWidget(_start);
  row->addStretch(1);
  col->addLayout(row);
  col->addStretch(2);
  refresh_texts();
}

void ArenaDraftView::configure_online_room(const QString& room_id) {
  online_room_id = room_id;
  if (room_id.isEmpty()) draft_seed = Clock::current().unix_ms() & 2147483647LL;
  refresh_texts();
}

void ArenaDraftView::_refresh_town_preview() { _preview_held = isVisible(); }

void ArenaDraftView::refresh_texts() {
  if (!_title) return;
  _back->setText(tr_key("UI_BACK"));
  _title->setText(tr_key("MODE_ARENA"));
  _start->setText(QString::fromUtf8("\xE2\x96\xB8 ") + tr_key("UI_START_BATTLE"));
  _matchup->setText(tr_key("FAC_FRONTIER_SCALE") + "  vs  " + tr_key("FAC_OPEN_DIFFUSION"));
  ojson rec = SaveService::get_arena_offline_record();
  const int64_t played = read_int(rec, "played", 0);
  _record->setVisible(played > 0 && online_room_id.isEmpty());
  if (played > 0) _record->setText(QString("%1 / %2").arg(read_int(rec, "wins", 0)).arg(played));
}

void ArenaDraftView::_confirm() {
  emit draft_confirmed("FRONTIER_SCALE", first_hero(_loader, "FRONTIER_SCALE"), "OPEN_DIFFUSION",
                       first_hero(_loader, "OPEN_DIFFUSION"), QString());
}

}  // namespace qdr
