/*
 * Shows one map's ranked entries in a card over a darkened veil, with the player's own best in a
 * banner above them. `setup` builds the widgets once, draws the local record and an empty list,
 * and then queues `_fetch_leaderboard`. The reply travels through the free coroutine `fetch_task`
 * into `_apply_result`, which redraws total, banner and rows. `_loading` spans that round trip and
 * turns further fetches away. The close button and a press outside the card both end in
 * `_release`, which hides the panel before deleting it, so a late reply is dropped.
 */
#include "ui/menus/curated_leaderboard_modal.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <qcoro/qcorotask.h>

#include "platform/backend/quendrel_api_service.h"
#include "platform/platform_info.h"
#include "platform/saves/save_service.h"
#include "platform/service_nodes.h"
#include "ui/kit/cyber_theme.h"
#include "ui/kit/frame_driver.h"
#include "ui/kit/overlay_stack.h"
#include "ui/kit/ui_text.h"
#include "ui/menus/menu_widgets.h"

namespace qdr {

using ui::tr_fmt;
using ui::tr_key;

namespace {

const QColor GOLD("#FBBF24");

QString qs(const std::string& s) { return QString::fromStdString(s); }

// The match is exact and case-sensitive. "NORMAL" has no branch of its own: it shares the final
// blue with every unknown or empty value.
QColor difficulty_color(const QString& d) {
  if (d == "CASUAL") return QColor("#34D399");
  if (d == "HARD") return QColor("#F59E0B");
  if (d == "SINGULARITY") return QColor("#FB7185");
  return QColor("#38BDF8");
}

QuendrelApi* api_node() { return service_nodes::get<QuendrelApi>(QuendrelApi::NODE_NAME); }

// Returns 0 when the service node is not registered. `_render_rows` takes 0 as nobody, so no row
// is marked as the player's own then.
int64_t my_user_id() {
  QuendrelApi* api = api_node();
  return api ? api->user_id : 0;
}

// The arguments are taken by value because they must live in the coroutine frame while it waits.
// The two QPointers turn null if their object is destroyed in the meantime.
QCoro::Task<void> fetch_task(QPointer<CuratedLeaderboardModal> self, QPointer<QuendrelApi> api, std::string map_id,
                             std::function<void(bool, const ojson&)> done) {
  if (!api) co_return;
  GatewayResult r = co_await api->get_curated_map_leaderboard(map_id, 20);
  // A panel closed while the reply travelled drops it.
  if (!self || self->isHidden()) co_return;
  // `r` belongs to this frame, so the reference handed to `done` is valid only during the call; a
  // callback that keeps the data must copy it.
  done(r.ok, r.rsp);
}

}  // namespace

// No child widget exists after construction. Until `setup` has run, every widget pointer is null
// and the event handlers have to cope with that.
CuratedLeaderboardModal::CuratedLeaderboardModal(QWidget* parent) : QWidget(parent) {
  setObjectName("CuratedLeaderboardModal");
  _mobile = PlatformInfo::current().is_mobile();
}

void CuratedLeaderboardModal::paintEvent(QPaintEvent*) { menu_ui::paint_veil(this, 0.8); }

// Centres the card and caps its size. On desktop a panel 1000 wide gives min(920, 820) = 820, so
// the card starts at x = 90; one 600 wide gives 520, starting at x = 40. Resizes that arrive
// before `_build` stop at the null check.
void CuratedLeaderboardModal::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  if (!_card) return;
  const int cw = _mobile ? std::min(width() - 44, 940) : std::min(width() - 80, 820);
  const int ch = _mobile ? std::min(height() - 40, 610) : std::min(height() - 64, 560);
  _card->setGeometry((width() - cw) / 2, (height() - ch) / 2, std::max(100, cw), std::max(100, ch));
}

// Accepting the event keeps the press from travelling on to the widget beneath. A press inside the
// card that no child handled also lands here and is simply swallowed; only a left press outside
// the card closes the panel.
void CuratedLeaderboardModal::mousePressEvent(QMouseEvent* e) {
  e->accept();
  if (_built && e->button() == Qt::LeftButton && !_card->geometry().contains(e->position().toPoint())) {
    CyberTheme::play_sfx(this, "ui_click");
    _release();
  }
}

// Runs its steps once, however often it is called. Hiding comes first because `fetch_task` checks
// `isHidden()` to drop a reply that is still on its way.
void CuratedLeaderboardModal::_release() {
  if (_released) return;
  _released = true;
  hide();
  // The object outlives this call until the event loop deletes it, so its name is cleared to stop
  // lookups by object name from finding a closing panel.
  setObjectName(QString());
  // The stack entry is taken out only if it is this very widget; another panel registered under
  // the same name stays where it is.
  if (auto* stack = OverlayStack::find_stack(this); stack && stack->find("CuratedLeaderboardModal") == this)
    stack->take("CuratedLeaderboardModal");
  // Deletion is deferred because this runs inside the click handler of a child button or the
  // panel's own mouse event.
  deleteLater();
}

// The ids are stored first, since the title, the banner and the fetch read them, and `_build` must
// precede both render calls, which write into its widgets. With `auto_fetch` false no request is
// queued and `set_preview_data` can supply the rows.
void CuratedLeaderboardModal::setup(const QString& map_id, const QString& map_name, bool auto_fetch) {
  _map_id = map_id;
  _map_name = map_name;
  _mobile = PlatformInfo::current().is_mobile();
  if (!_built) _build();
  // A null entry means no server record, so the banner shows the locally saved best until a reply
  // comes.
  _render_my_banner(nullptr);
  _render_rows(ojson::array(), QString());
  if (auto_fetch) FrameDriver::defer(this, [this] { _fetch_leaderboard(); });
}

// Stacks header, banner, column heads and scroll list from top to bottom. It must run only once
// per panel, which `setup` ensures through `_built`.
void CuratedLeaderboardModal::_build() {
  _built = true;
  _card = menu_ui::panel(this, CyberTheme::glass_box(QColor("#0B1626"), CyberTheme::with_alpha(GOLD, 0.55), 14, 1, 18, 14, 18));
  _card->setObjectName("LeaderboardCard");
  auto* col = new QVBoxLayout(_card);
  col->setContentsMargins(18, 14, 18, 16);
  col->setSpacing(10);
  auto* header = new QHBoxLayout;
  _title = menu_ui::trim_label(_card, QString::fromUtf8("\xE2\x98\x85 ") + tr_fmt("UI_MAP_LB_TITLE_FMT", {_map_name}),
                               _mobile ? 24 : 19, GOLD, true);
  _title->setObjectName("LeaderboardTitle");
  // The stretch factor gives the title all spare width and pushes the total and the buttons to the
  // right edge.
  header->addWidget(_title, 1);
  _total = menu_ui::label(_card, QString(), _mobile ? 16 : 12, QColor("#9CAFC8"));
  _total->setObjectName("LeaderboardTotal");
  header->addWidget(_total);
  _refresh = new QPushButton(QString::fromUtf8("\xE2\x9F\xB3"), _card);
  _refresh->setObjectName("BtnLeaderboardRefresh");
  _refresh->setFocusPolicy(Qt::NoFocus);
  _refresh->setFont(CyberTheme::ui_font(_mobile ? 20 : 16, true));
  _refresh->setFixedSize(_mobile ? 48 : 38, _mobile ? 48 : 38);
  CyberTheme::style_button(_refresh);
  connect(_refresh, &QPushButton::clicked, this, [this] {
    CyberTheme::play_sfx(this, "ui_click");
    _fetch_leaderboard();
  });
  header->addWidget(_refresh);
  auto* close = new QPushButton(QString::fromUtf8("\xE2\x9C\x95 ") + tr_key("UI_CLOSE"), _card);
  close->setObjectName("BtnLeaderboardClose");
  close->setFocusPolicy(Qt::NoFocus);
  close->setFont(CyberTheme::ui_font(_mobile ? 17 : 13, true));
  close->setMinimumHeight(_mobile ? 48 : 38);
  CyberTheme::style_button(close);
  connect(close, &QPushButton::clicked, this, [this] {
    CyberTheme::play_sfx(this, "ui_click");
    _release();
  });
  header->addWidget(close);
  col->addLayout(header);

  _banner = menu_ui::panel(_card, CyberTheme::glass_box(QColor("#221A08"), GOLD, 10, 1, 12, 8, 0));
  _banner->setObjectName("MyRecordBanner");
  auto* brow = new QHBoxLayout(_banner);
  brow->setContentsMargins(14, 10, 14, 10);
  _banner_left = menu_ui::label(_banner, QString(), _mobile ? 18 : 14, GOLD, false, true);
  _banner_right = menu_ui::label(_banner, QString(), _mobile ? 16 : 13, QColor("#E2E8F0"), true);
  _banner_right->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  brow->addWidget(_banner_left);
  brow->addWidget(_banner_right, 1);
  col->addWidget(_banner);

  // The column heads come from the same `_row_widget` as the data, so both share one set of column
  // widths. They are added to the card and not to the scroll area, and so stay in place while the
  // list scrolls.
  col->addWidget(_row_widget(_card,
                             {tr_key("UI_MAP_LB_COL_RANK"), tr_key("UI_MAP_LB_COL_PLAYER"), tr_key("UI_MAP_LB_COL_FACTION"),
                              tr_key("UI_MAP_LB_COL_DIFF"), tr_key("UI_MAP_LB_COL_DAYS"), tr_key("UI_MAP_LB_COL_SCORE")},
                             true, 0, false, 0, QString()));
  // Created without a parent: `setWidget` below hands its ownership to the scroll area.
  auto* content = new QWidget;
  content->setAutoFillBackground(false);
  _rows = new QVBoxLayout(content);
  _rows->setContentsMargins(0, 0, 4, 0);
  _rows->setSpacing(6);
  _list = new QScrollArea(_card);
  _list->setObjectName("LeaderboardList");
  _list->setFrameShape(QFrame::NoFrame);
  // The content follows the viewport's width, which lets the flexible name column grow and shrink
  // with the card.
  _list->setWidgetResizable(true);
  _list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  _list->setWidget(content);
  _list->viewport()->setAutoFillBackground(false);
  CyberTheme::enable_touch_scroll(_list, _mobile ? 16 : 10);
  col->addWidget(_list, 1);
  // The panel may have received its real size before the card existed, so the card is placed by
  // hand now. The base handler does not use the event, which is why null works.
  resizeEvent(nullptr);
  // Qt does not show a child that is added to an already visible parent, so the card needs its own
  // call.
  _card->show();
}

// Makes one line of six cells. `rank` picks the medal colours, `own` the highlight and `index` the
// stripe; a header line ignores all three and has no background or vertical margin.
QWidget* CuratedLeaderboardModal::_row_widget(QWidget* parent, const std::array<QString, 6>& texts, bool header,
                                              int rank, bool own, int index, const QString& difficulty) {
  StyleBox box;
  if (header) {
    box = CyberTheme::glass_box(QColor(0, 0, 0, 0), QColor(0, 0, 0, 0), 0, 0, 0, 0, 0);
  } else {
    QColor bg = index % 2 == 0 ? QColor("#12233D") : QColor("#0D1A2E");
    QColor border("#1E3452");
    if (rank == 1) bg = QColor("#3A2C0A"), border = QColor("#FBBF24");
    if (rank == 2) bg = QColor("#2A3140"), border = QColor("#CBD5E1");
    if (rank == 3) bg = QColor("#35200F"), border = QColor("#D97706");
    // Set after the medal colours so that it wins the border only: the player's own second place
    // keeps the silver background but gets a blue border, 2 wide instead of 1.
    if (own) border = QColor("#38BDF8");
    box = CyberTheme::glass_box(bg, border, 8, own ? 2 : 1, 8, 4, 0);
  }
  auto* row = menu_ui::panel(parent, box);
  auto* lay = new QHBoxLayout(row);
  lay->setContentsMargins(10, header ? 0 : (_mobile ? 10 : 7), 10, header ? 0 : (_mobile ? 10 : 7));
  lay->setSpacing(8);
  const int base = _mobile ? 19 : 14;
  // Ranks of 0 or below get no medal styling.
  const bool top = rank >= 1 && rank <= 3;
  // A width of 0 marks the player name as the flexible column. On desktop the fixed ones add up to
  // 54 + 124 + 82 + 66 + 84 = 410, and five gaps of 8 make it 450; the name gets the rest of the
  // row's inner width.
  const int widths[6] = {_mobile ? 62 : 54, 0, _mobile ? 142 : 124, _mobile ? 92 : 82, _mobile ? 76 : 66, _mobile ? 96 : 84};
  const Qt::Alignment align[6] = {Qt::AlignCenter, Qt::AlignLeft | Qt::AlignVCenter, Qt::AlignLeft | Qt::AlignVCenter,
                                  Qt::AlignCenter, Qt::AlignRight | Qt::AlignVCenter, Qt::AlignRight | Qt::AlignVCenter};
  for (int c = 0; c < 6; ++c) {
    QColor color("#CBD5E1");
    int px = header ? (_mobile ? 15 : 12) : base;
    bool bold = header;
    if (header) {
      color = QColor("#7C8DA6");
    } else if (c == 0) {
      color = rank == 1 ? GOLD : rank == 2 ? QColor("#F1F5F9") : rank == 3 ? QColor("#FB923C") : QColor("#CBD5E1");
      px += top ? 1 : 0;
      bold = true;
    } else if (c == 1) {
      color = (own || top) ? QColor("#FFFFFF") : QColor("#CBD5E1");
      px += own ? 1 : 0;
    } else if (c == 2) {
      color = QColor("#93C5FD");
    } else if (c == 3) {
      color = difficulty_color(difficulty);
    } else if (c == 5) {
      color = top ? GOLD : QColor("#38BDF8");
      px += top ? 1 : 0;
      bold = true;
    }
    TrimLabel* l = menu_ui::trim_label(row, texts[static_cast<size_t>(c)], px, color, bold);
    l->setAlignment(align[c]);
    l->setObjectName(QString("Col%1").arg(c));
    if (widths[c] > 0) {
      // Every row has a layout of its own, so only equal fixed widths keep the cells aligned from
      // row to row.
      l->setFixedWidth(widths[c]);
      l->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    }
    lay->addWidget(l, widths[c] > 0 ? 0 : 1);
  }
  return row;
}

// Empties the list and fills it anew. `status` appears only when there is nothing to list, and an
// empty `status` falls back to the standard text for an empty board.
void CuratedLeaderboardModal::_render_rows(const ojson& entries, const QString& status) {
  // `takeAt` passes ownership of the item to this loop. Widgets are deleted at once, so
  // `status_text` cannot find an old message; the trailing stretch has no widget and only its item
  // is freed.
  while (QLayoutItem* item = _rows->takeAt(0)) {
    if (QWidget* w = item->widget()) delete w;
    delete item;
  }
  QWidget* holder = _list->widget();
  if (!entries.is_array() || entries.empty()) {
    QLabel* l = menu_ui::label(holder, status.isEmpty() ? tr_key("UI_MAP_LB_EMPTY") : status, _mobile ? 17 : 14,
                               QColor("#9CAFC8"), true);
    l->setObjectName("LeaderboardStatus");
    l->setAlignment(Qt::AlignCenter);
    l->setMinimumHeight(72);
    _rows->addWidget(l);
    _rows->addStretch(1);
    return;
  }
  const int64_t me = my_user_id();
  int index = 0;
  for (const ojson& e : entries) {
    // An element that is not an object becomes an empty one, so it still yields a row made of the
    // defaults below.
    const ojson entry = e.is_object() ? e : ojson::object();
    // Without a rank the position counts, starting at 1: the third entry becomes #3.
    const int64_t rank = read_int(entry, "rank", index + 1);
    // The `me > 0` test matters because a missing `userId` reads as 0 and would otherwise match a
    // player who is not signed in.
    const bool own = me > 0 && read_int(entry, "userId", 0) == me;
    const QString fac = qs(read_str(entry, "factionId"));
    const QString diff = qs(read_str(entry, "difficulty", "NORMAL"));
    const QString rank_text = rank <= 3 && rank >= 1 ? QString::fromUtf8("\xE2\x98\x85 #%1").arg(rank) : QString("#%1").arg(rank);
    // The rank is clamped before it is narrowed to int, so a huge value cannot overflow. Only the
    // styling uses the clamped number; the text keeps the full one.
    QWidget* row = _row_widget(holder,
                               {rank_text, qs(read_str(entry, "displayName", "Architect")),
                                fac.isEmpty() ? QString("-") : tr_key("FAC_" + fac), ui::tr_difficulty(diff),
                                tr_fmt("UI_MAP_LB_DAYS_FMT", {read_int(entry, "daysTaken", 0)}),
                                QString::number(read_int(entry, "score", 0))},
                               false, static_cast<int>(std::clamp<int64_t>(rank, -1, 1000000)), own, index, diff);
    row->setObjectName(own ? "LeaderboardRowOwn" : "LeaderboardRow");
    _rows->addWidget(row);
    ++index;
  }
  // The stretch takes up spare height, keeping a short list at the top with rows of natural
  // height.
  _rows->addStretch(1);
}

// Picks the better of the server's entry and the local save, then shows score, days, difficulty
// and faction from that one record. With no positive score on either side it shows a hint and
// leaves the right half empty.
void CuratedLeaderboardModal::_render_my_banner(const ojson& my_entry) {
  const ojson local = SaveService::get_curated_record(_map_id.toStdString());
  const ojson server = my_entry.is_object() ? my_entry : ojson::object();
  const int64_t s_score = read_int(server, "score", 0);
  const int64_t l_score = read_int(local, "best_score", 0);
  _banner_right->clear();
  if (s_score <= 0 && l_score <= 0) {
    _banner_left->setText(QString::fromUtf8("\xE2\x97\x87 ") + tr_key("UI_MAP_LB_NO_RECORD_HINT"));
    _banner_left->setMinimumWidth(_banner_left->sizeHint().width());
    return;
  }
  // A missing day count reads as 9999, so at equal scores it loses to a record with a lower count.
  const int64_t l_days = read_int(local, "best_days", 9999);
  const int64_t s_days = read_int(server, "daysTaken", 9999);
  // The higher score wins, then the fewer days, and a full tie goes to the server. With 500 points
  // each, the server's 12 days beat 15 local ones, while 10 local days beat the server's 12.
  const bool server_best = s_score > 0 && (s_score > l_score || (s_score == l_score && s_days <= l_days));
  const int64_t score = server_best ? s_score : l_score;
  const int64_t days = server_best ? s_days : l_days;
  QString diff;
  QString fac;
  if (server_best) {
    diff = qs(read_str(server, "difficulty", "NORMAL"));
    fac = qs(read_str(server, "factionId"));
  } else {
    diff = qs(read_str(local, "score_difficulty"));
    if (diff.isEmpty()) diff = qs(read_str(local, "best_difficulty"));
    if (diff.isEmpty()) diff = "NORMAL";
    fac = qs(read_str(local, "faction_id"));
  }
  // The rank comes from the server entry even where the local score won above.
  const int64_t rank = read_int(server, "rank", 0);
  _banner_left->setText(QString::fromUtf8("\xE2\x98\x85 ") +
                        (rank > 0 ? tr_fmt("UI_MAP_LB_MY_RANK_FMT", {rank}) : tr_key("UI_MAP_LB_LOCAL_BEST")));
  // Holding the left label at its full text width stops the stretched right label from squeezing
  // it.
  _banner_left->setMinimumWidth(_banner_left->sizeHint().width());
  QString right = ui::tr_count_fmt("UI_MAP_LB_MY_BEST_FMT", days, {score, days, ui::tr_difficulty(diff)});
  if (!fac.isEmpty()) right += " · " + tr_key("FAC_" + fac);
  const int64_t clears = read_int(local, "clears", 0);
  if (clears > 0) right += " · " + ui::tr_count_fmt("UI_MAP_LB_CLEARS_FMT", clears, {clears});
  _banner_right->setText(right);
}

// Does nothing before `_build`, while a request is open, or without a map id. `_loading` is
// cleared in `_apply_result`, in `set_preview_data` and in the branch without a service.
void CuratedLeaderboardModal::_fetch_leaderboard() {
  if (!_built || _loading || _map_id.isEmpty()) return;
  _loading = true;
  _refresh->setEnabled(false);
  _render_rows(ojson::array(), tr_key("UI_MAP_LB_LOADING"));
  QuendrelApi* api = api_node();
  if (!api) {
    _loading = false;
    _refresh->setEnabled(true);
    _render_rows(ojson::array(), tr_key("UI_MAP_LB_OFFLINE"));
    return;
  }
  QPointer<CuratedLeaderboardModal> self(this);
  // A QCoro task starts running at the call and goes on after its Task object is gone, so
  // discarding it does not cancel the request.
  auto task = fetch_task(self, api, _map_id.toStdString(), [self](bool ok, const ojson& rsp) {
    if (self) self->_apply_result(ok, rsp);
  });
  (void)task;
}

// Unlocks refreshing first, on success and failure alike. A failure clears the total and returns
// the banner to the local record.
void CuratedLeaderboardModal::_apply_result(bool ok, const ojson& rsp) {
  _loading = false;
  _refresh->setEnabled(true);
  if (!ok) {
    _total->clear();
    _render_my_banner(nullptr);
    _render_rows(ojson::array(), tr_key("UI_MAP_LB_OFFLINE"));
    return;
  }
  const ojson* entries = read_arr(rsp, "entries");
  const ojson rows = entries ? *entries : ojson::array();
  const ojson* mine = read_obj(rsp, "myEntry");
  // If the reply has no total, the number of rows received stands in for it.
  const int64_t total = read_int(rsp, "totalPlayers", static_cast<int64_t>(rows.size()));
  _total->setText(total > 0 ? tr_fmt("UI_MAP_LB_TOTAL_FMT", {total}) : QString());
  _render_my_banner(mine ? *mine : ojson());
  _render_rows(rows, tr_key("UI_MAP_LB_EMPTY"));
}

// Draws given data the way a reply would be drawn, but only after `setup`. A negative total means
// count the rows, and 0 leaves the total blank. Call `setup` with `auto_fetch` false beforehand,
// or the queued fetch replaces this data.
void CuratedLeaderboardModal::set_preview_data(const ojson& entries, const ojson& my_entry, int64_t total_players,
                                               const QString& status_msg) {
  if (!_built) return;
  _loading = false;
  _refresh->setEnabled(true);
  const ojson rows = entries.is_array() ? entries : ojson::array();
  const int64_t total = total_players < 0 ? static_cast<int64_t>(rows.size()) : total_players;
  _total->setText(total > 0 ? tr_fmt("UI_MAP_LB_TOTAL_FMT", {total}) : QString());
  _render_my_banner(my_entry);
  _render_rows(rows, status_msg);
}

QString CuratedLeaderboardModal::banner_left() const { return _banner_left ? _banner_left->text() : QString(); }
QString CuratedLeaderboardModal::banner_right() const { return _banner_right ? _banner_right->text() : QString(); }

// Empty while rows are listed, since the message label exists only in an empty list.
QString CuratedLeaderboardModal::status_text() const {
  if (!_list) return {};
  auto* l = _list->widget()->findChild<QLabel*>("LeaderboardStatus");
  return l ? l->text() : QString();
}

}  // namespace qdr
