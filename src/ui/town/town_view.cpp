#include "ui/town/town_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "data/data_loader.h"
#include "sim/campaign/world_turn_sim.h"
#include "ui/kit/cyber_theme.h"
#include "ui/kit/asset_store.h"
#include "ui/kit/confirm_overlay.h"
#include "ui/kit/ui_text.h"

namespace qdr {

using ui::tr_key;

TownView::TownView(QWidget* parent) : QWidget(parent) { setObjectName("TownView"); }

QString TownView::art_prefix(const QString& f) {
  if (f == "FRONTIER_SCALE") return "frontier";
  if (f == "OPEN_DIFFUSION") return "open";
  if (f == "SOVEREIGN_INFRA" || f == "PACIFIC_INFRA") return "infra";
  if (f == "EMBODIED_WORLD" || f == "EMBODIED_PHYSICAL") return "embodied";
  if (f == "SAFETY_GOVERNANCE") return "safety";
  return {};
}

QString TownView::backdrop_path(const QString& faction_id) {
  QString prefix = art_prefix(faction_id);
  if (prefix.isEmpty()) return {};
  return QString("assets/towns/%1_town_bg.jpg").arg(prefix);
}

void TownView::init_town(const DataLoader& loader, WorldTurnSim& world_sim) {
  _loader = &loader;
  _world = &world_sim;
  auto* col = new QVBoxLayout(this);
  col->setContentsMargins(16, 12, 16, 12);
  auto* top = new QHBoxLayout;
  _back = new QPushButton(this);
  _back->setObjectName("BtnTownBack");
  connect(_back, &QPushButton::clicked, this, &TownView::back_requested);
  top->addWidget(_back);
  _title = new QLabel(this);
  _title->setTextFormat(Qt::PlainText);
  _title->setStyleSheet("color: #F8FAFC; font-size: 24px; font-weight: 600;");
  top->addWidget(_title, 1);
  _skills = new QPushButton(this);
  connect(_skills, &QPushButton::clicked, this, &TownView::skills_requested);
  top->addWidget(_skills);
  _end_day = new QPushButton(this);
  connect(_end_day, &QPushButton::clicked, this, &TownView::end_day_requested);
  top->addWidget(_end_day);
  col->addLayout(top);
  col->addStretch(1);
  _status = new QLabel(this);
  _status->setTextFormat(Qt::PlainText);
  _status->setStyleSheet("color: #CBD5E1;");
  col->addWidget(_status);
}

void TownView::select_town(int hub_id, const QString& faction_id) {
  _hub_id = hub_id;
  if (!faction_id.isEmpty()) {
    city_art_faction = faction_id;
  } else if (_world) {
    city_art_faction = QString::fromStdString(_world->hub_view(hub_id).faction_id());
  }
  if (isVisible()) refresh_town();
}

void TownView::open_town() {
  if (_status) _status->clear();
  refresh_town();
  CyberTheme::play_sfx(this, "ui_click");
}

void TownView::close_town() {
  _backdrop = QImage();
  _scaled = QImage();
}

void TownView::refresh_town() {
  if (!_world) return;
  // An unowned selection moves to the player's first town.
  if (_world->hub_view(_hub_id).owner_id() != 0) {
    std::vector<int64_t> own = _world->get_ordered_town_ids(0);
    if (!own.empty()) _hub_id = static_cast<int>(own.front());
  }
  HubView hub = _world->hub_view(_hub_id);
  if (city_art_faction.isEmpty()) {
    city_art_faction = QString::fromStdString(_world->player_view(0).faction_id());
  }
  if (_back) _back->setText(tr_key("UI_BACK"));
  if (_skills) _skills->setText(tr_key("UI_PROTOCOLS"));
  if (_end_day) _end_day->setText(tr_key("UI_END_DAY"));
  QString name = hub.name().empty() ? tr_key("UI_TOWN") : QString::fromStdString(hub.name());
  if (_title) _title->setText(name);
  _load_backdrop();
  update();
}

void TownView::show_skill_result(const QString& message, bool ok) {
  ConfirmOptions spec;
  spec.show_cancel = false;
  spec.title = tr_key("UI_PROTOCOLS");
  spec.body = message;
  spec.confirm_text = tr_key("UI_CLOSE");
  spec.danger = !ok;
  CyberTheme::show_confirm(this, spec);
}

void TownView::_load_backdrop() {
  if (!_backdrop.isNull()) return;
  QString file = AssetStore::instance().resolve(backdrop_path(city_art_faction));
  if (!file.isEmpty()) _backdrop.load(file);
  _scaled = QImage();
}

void TownView::resizeEvent(QResizeEvent*) { _scaled = QImage(); }

void TownView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), QColor("#0A1224"));
  if (_backdrop.isNull()) return;
  if (_scaled.size() != size())
    _scaled = _backdrop.scaled(size(), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation)
                  .copy(QRect(QPoint(0, 0), size()));
  p.drawImage(0, 0, _scaled);
}

}  // namespace qdr
