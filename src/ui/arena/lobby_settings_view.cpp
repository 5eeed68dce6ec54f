/*
 * Builds the lobby page and runs its requests: matchmaking with resume and cancel, the
 * leaderboard, sign-in and the asynchronous match controls. The queue is a state machine in
 * _queue_state; its coroutines carry a number from _mp_req_seq and stop when _step_gone finds them
 * replaced or the user changed. An open room, whether resumed, waited for or found while
 * cancelling, ends in _accept_match, which saves it and then announces it. The status line and the
 * leaderboard drop stale work with counters of their own. init_lobby must run before the queue is
 * used, because the queue steps touch its widgets.
 */
#include "ui/arena/lobby_settings_view.h"

#include <algorithm>

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "platform/backend/quendrel_api_service.h"
#include "platform/clock.h"
#include "platform/clock_sleep.h"
#include "platform/file_ops.h"
#include "platform/key_file.h"
#include "platform/platform_info.h"
#include "platform/saves/save_service.h"
#include "platform/service_nodes.h"
#include "platform/user_paths.h"
#include "sim/arena/arena_room_protocol.h"
#include "platform/backend/backend_text.h"
#include "ui/kit/box_label.h"
#include "ui/kit/cyber_theme.h"
#include "ui/kit/frame_driver.h"
#include "ui/kit/system_shell.h"
#include "ui/kit/ui_text.h"

namespace qdr {

using ui::tr_fmt;
using ui::tr_key;

namespace {

QuendrelApi* api() { return service_nodes::get<QuendrelApi>(QuendrelApi::NODE_NAME); }

// The states in which a room can still be entered. A finished one counts, since its log can be
// replayed to the result; queued and aborted do not.
bool room_open(const std::string& status) { return status == "drafting" || status == "combat" || status == "finished"; }

int64_t ms_of(double sec) { return std::llround(sec * 1000.0); }

// A card of one column: the accent stripe, then its heading.
QFrame* make_card(QWidget* parent, const char* accent, QLabel*& heading, QVBoxLayout*& body) {
  auto* card = new QFrame(parent);
  // The selector names the object, so the border stays on the card and is not taken over by the
  // stripe, which is a QFrame too.
  card->setStyleSheet(QString("QFrame#LobbyCard { background: rgba(8, 20, 40, 0.86); border: 1px solid %1; "
                              "border-radius: 12px; }")
                          .arg(CyberTheme::with_alpha(QColor(accent), 0.5).name(QColor::HexArgb)));
  card->setObjectName("LobbyCard");
  body = new QVBoxLayout(card);
  body->setContentsMargins(16, 0, 16, 16);
  body->setSpacing(10);
  auto* stripe = new QFrame(card);
  stripe->setFixedHeight(3);
  stripe->setStyleSheet(QString("background: %1; border: none;").arg(accent));
  body->addWidget(stripe);
  heading = new QLabel(card);
  heading->setTextFormat(Qt::PlainText);
  heading->setStyleSheet(QString("color: %1; font-size: 20px; font-weight: 700; border: none;").arg(accent));
  body->addWidget(heading);
  return card;
}

QLabel* make_text(QWidget* parent, const char* css) {
  auto* l = new QLabel(parent);
  // Plain text, so that markup in a string is shown as typed and not rendered.
  l->setTextFormat(Qt::PlainText);
  l->setWordWrap(true);
  l->setStyleSheet(css);
  return l;
}

// One line of outside text: asks for its whole width, takes less when the layout has less and is
// then cut with an ellipsis (its tooltip shows the whole line).
class ElidedLine : public BoxLabel {
 public:
  ElidedLine(QWidget* parent, int px, bool bold, const char* color) : BoxLabel(parent) {
    setFont(CyberTheme::ui_font(px, bold));
    set_text_color(QColor(color));
    set_elide(true);
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  }
  // Follows the current text: one measured at 100 pixels asks for 102.
  QSize sizeHint() const override {
    const QFontMetrics fm(font());
    return QSize(fm.horizontalAdvance(text()) + 2, fm.height() + 2);
  }
  // Lets a layout squeeze the line down to 24 pixels in width while its height is kept.
  QSize minimumSizeHint() const override { return QSize(24, sizeHint().height()); }
};

// A room id of the server's, as the status line shows it.
QString shown_room_id(const QString& id) { return id.size() > 24 ? id.left(23) + QStringLiteral("…") : id; }

QColor rank_color(int64_t rank) {
  if (rank == 1) return QColor("#FBBF24");
  if (rank == 2) return QColor("#CBD5E1");
  if (rank == 3) return QColor("#FB923C");
  return QColor("#334155");
}

}  // namespace

const char* queue_state_name(QueueState s) {
  switch (s) {
    case QueueState::IDLE: return "IDLE";
    case QueueState::RESUMING: return "RESUMING";
    case QueueState::JOINING: return "JOINING";
    case QueueState::WAITING: return "WAITING";
    case QueueState::CANCELLING: return "CANCELLING";
    case QueueState::CANCEL_RETRY: return "CANCEL_RETRY";
  }
  // Reached with a value outside the enumerators; the switch has no default, so a compiler can
  // warn about a new state left out.
  return "IDLE";
}

// Gives the saved room to the user who saved it: a file with user 42 yields nothing for user 43,
// nor for a user id of 0 or less. A missing key, an empty room or a user that is not a number also
// count as no saved room.
std::optional<ArenaRoomResume> ArenaRoomResume::load(const std::string& path, int64_t user_id) {
  const auto user = KeyFile::read_value(path, "arena", "user");
  const auto room = KeyFile::read_value(path, "arena", "room");
  if (!user || !room || room->empty()) return std::nullopt;
  bool ok = false;
  const qlonglong uid = QString::fromStdString(*user).toLongLong(&ok);
  if (!ok || uid != user_id || user_id <= 0) return std::nullopt;
  return ArenaRoomResume{uid, *room};
}

bool ArenaRoomResume::save(const std::string& path) const {
  // Room ids are the server's: kept quoted, without quotes or line breaks of their own.
  std::string id;
  for (char c : room)
    if (c != '"' && c != '\\' && c != '\n' && c != '\r') id += c;
  const std::string text = "[arena]\nuser=" + std::to_string(user) + "\nroom=\"" + id + "\"\n";
  // Written beside the file and renamed over it, so a failed write leaves the earlier record in
  // place.
  const std::string tmp = path + ".tmp";
  FileOps& fs = FileOps::current();
  return fs.write_file(tmp, text) && fs.rename_over(tmp, path);
}

// Missing fields take the defaults given here, so an entry without a rating shows 1000. The name
// is clipped because it comes from outside.
ArenaLeaderboardEntry ArenaLeaderboardEntry::from_json(const ojson& j) {
  ArenaLeaderboardEntry e;
  if (!j.is_object()) return e;
  e.rank = read_int(j, "rank", 0);
  e.displayName = clip_display_name(read_str(j, "displayName", "Quendrel"), QuendrelApi::DISPLAY_NAME_MAX_CHARS);
  e.rating = read_int(j, "rating", 1000);
  e.wins = read_int(j, "wins", 0);
  e.losses = read_int(j, "losses", 0);
  return e;
}

// The waits hang on a child object, separate from the widgets. No widget is built here; until
// init_lobby runs, the refresh methods return at once.
LobbySettingsView::LobbySettingsView(QWidget* parent) : QWidget(parent), _waits(new QObject(this)) {
  setObjectName("LobbySettingsView");
  arena_resume_path = UserPaths::current().file(ArenaRoomResume::FILE_NAME);
}

int LobbySettingsView::_wake_due_waits() { return ClockSleep::wake_due(_waits); }

// Call it once. The widgets are made without texts, and the two refresh calls at the end fill them
// in.
void LobbySettingsView::init_lobby() {
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  _scroll = new QScrollArea(this);
  _scroll->setWidgetResizable(true);
  _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  _scroll->setFrameShape(QFrame::NoFrame);
  _scroll->setStyleSheet("QScrollArea { background: transparent; }");
  outer->addWidget(_scroll);
  auto* page = new QWidget(_scroll);
  page->setObjectName("LobbyPage");
  page->setStyleSheet("QWidget#LobbyPage { background: transparent; }");
  _scroll->setWidget(page);
  auto* col = new QVBoxLayout(page);
  col->setContentsMargins(40, 24, 40, 24);
  col->setSpacing(14);

  // The account banner.
  auto* banner = new QHBoxLayout;
  _back = new QPushButton(page);
  _back->setObjectName("BtnLobbyBack");
  CyberTheme::style_button(_back);
  // The queue is let go before the signal. The shell's leave may ask for the same again, which
  // does no harm, since a cancel already running ignores it.
  connect(_back, &QPushButton::clicked, this, [this] {
    cancel_active_queue_if_needed();
    emit back_requested();
  });
  banner->addWidget(_back);
  auto* who = new QVBoxLayout;
  _name = new ElidedLine(page, 24, true, "#F8FAFC");
  _name->setObjectName("LobbyPlayerName");
  _account = make_text(page, "color: #CBD5E1; font-size: 15px;");
  who->addWidget(_name);
  who->addWidget(_account);
  banner->addLayout(who, 1);
  _sign_in = new QPushButton(page);
  _sign_in->setObjectName("BtnSignIn");
  CyberTheme::style_button(_sign_in);
  connect(_sign_in, &QPushButton::clicked, this, [this] {
    auto task = _on_sign_in();
    (void)task;
  });
  banner->addWidget(_sign_in);
  col->addLayout(banner);

  // The status line.
  _status_panel = new QFrame(page);
  _status_panel->setObjectName("LobbyStatusPanel");
  _status_panel->setStyleSheet("QFrame#LobbyStatusPanel { background: rgba(15, 23, 42, 0.9); border: 1px solid "
                               "#334155; border-radius: 8px; }");
  auto* sp = new QVBoxLayout(_status_panel);
  sp->setContentsMargins(12, 8, 12, 8);
  _status = make_text(_status_panel, "color: #FDE68A; font-size: 15px; border: none;");
  _status->setObjectName("LobbyStatus");
  sp->addWidget(_status);
  // The line keeps its room while empty: a notice never moves the lobby under the pointer.
  _status->setText(QStringLiteral("X"));
  // Measured while the label holds one line. It is a minimum, so a longer notice that wraps can
  // still make the panel taller.
  _status_panel->setMinimumHeight(_status_panel->sizeHint().height());
  _status->clear();
  // Without this, hiding the panel would give its space back to the layout.
  QSizePolicy keep_room = _status_panel->sizePolicy();
  keep_room.setRetainSizeWhenHidden(true);
  _status_panel->setSizePolicy(keep_room);
  _status_panel->hide();
  col->addWidget(_status_panel);

  // Two columns.
  auto* cols = new QHBoxLayout;
  cols->setSpacing(16);
  auto* left = new QVBoxLayout;
  left->setSpacing(16);
  // Each make_card call points body at the new card, so the widgets added next land in the card
  // made last.
  QVBoxLayout* body = nullptr;
  left->addWidget(make_card(page, "#38BDF8", _mp_title, body));
  _mp_desc = make_text(page, "color: #CBD5E1; font-size: 14px; border: none;");
  body->addWidget(_mp_desc);
  _faction = new QComboBox(page);
  _faction->setObjectName("LobbyFaction");
  _faction->setStyleSheet("QComboBox { background: #0F1B2E; color: #E2E8F0; border: 1px solid #38BDF8; "
                          "border-radius: 8px; padding: 6px 10px; font-size: 15px; }"
                          "QComboBox QAbstractItemView { background: #0F1B2E; color: #E2E8F0; "
                          "selection-background-color: #1E3A5F; }");
  // Five empty entries in the order of FACTIONS; refresh_texts names them, and the index is what
  // selects the faction.
  for (int i = 0; i < 5; ++i) _faction->addItem(QString());
  body->addWidget(_faction);
  _matchmake = new QPushButton(page);
  _matchmake->setObjectName("BtnMatchmake");
  CyberTheme::style_primary_cta(_matchmake);
  connect(_matchmake, &QPushButton::clicked, this, [this] {
    auto task = _on_matchmake_arena();
    (void)task;
  });
  body->addWidget(_matchmake);
  _cancel = new QPushButton(page);
  _cancel->setObjectName("BtnCancelQueue");
  CyberTheme::style_danger_button(_cancel);
  connect(_cancel, &QPushButton::clicked, this, [this] {
    CyberTheme::play_sfx(this, "ui_click");
    cancel_active_queue_if_needed();
  });
  _cancel->hide();
  body->addWidget(_cancel);
  _offline_hint = make_text(page, "color: #FBBF24; font-size: 14px; border: none;");
  body->addWidget(_offline_hint);

  left->addWidget(make_card(page, "#64748B", _async_title, body));
  _async_badge = make_text(page, "color: #0F172A; background: #94A3B8; border-radius: 6px; padding: 2px 8px; "
                                 "font-size: 13px; font-weight: 700;");
  _async_badge->setWordWrap(false);
  body->addWidget(_async_badge, 0, Qt::AlignLeft);
  _async_notice = make_text(page, "color: #94A3B8; font-size: 14px; border: none;");
  _async_notice->setObjectName("OnlinePlayNotice");
  body->addWidget(_async_notice);
  // Built for the asynchronous matches to come; nothing shows them yet.
  _dormant = new QWidget(page);
  _dormant->setObjectName("DormantAsyncControls");
  auto* dl = new QVBoxLayout(_dormant);
  _create_async = new QPushButton(_dormant);
  _join_async = new QPushButton(_dormant);
  _list_async = new QPushButton(_dormant);
  _copy_invite = new QPushButton(_dormant);
  _invite = new QLineEdit(_dormant);
  _async_list = make_text(_dormant, "color: #CBD5E1; font-size: 13px; border: none;");
  _create_async->setObjectName("BtnCreateAsync");
  _join_async->setObjectName("BtnJoinAsync");
  _list_async->setObjectName("BtnListAsync");
  _copy_invite->setObjectName("BtnCopyInvite");
  _invite->setObjectName("AsyncInviteCode");
  _async_list->setObjectName("AsyncMatchList");
  _create_async->setEnabled(false);
  _join_async->setEnabled(false);
  // Makes a click handler from a member coroutine. The task object is dropped at once and the
  // coroutine runs on by itself, so the actions guard themselves after their waits.
  auto run = [this](QCoro::Task<> (LobbySettingsView::*action)()) {
    return [this, action] {
      CyberTheme::play_sfx(this, "ui_click");
      auto task = (this->*action)();
      (void)task;
    };
  };
  connect(_create_async, &QPushButton::clicked, this, run(&LobbySettingsView::_on_create_async));
  connect(_join_async, &QPushButton::clicked, this, run(&LobbySettingsView::_on_join_async));
  connect(_list_async, &QPushButton::clicked, this, run(&LobbySettingsView::_on_list_async));
  connect(_copy_invite, &QPushButton::clicked, this, [this] {
    CyberTheme::play_sfx(this, "ui_click");
    _on_copy_invite();
  });
  for (QWidget* w :
       std::initializer_list<QWidget*>{_create_async, _invite, _join_async, _list_async, _copy_invite, _async_list})
    dl->addWidget(w);
  _dormant->hide();
  body->addWidget(_dormant);
  left->addStretch(1);
  cols->addLayout(left, 3);

  auto* right = new QVBoxLayout;
  right->addWidget(make_card(page, "#F59E0B", _lb_title, body));
  _lb_refresh = new QPushButton(page);
  _lb_refresh->setObjectName("BtnLeaderboard");
  CyberTheme::style_button(_lb_refresh);
  connect(_lb_refresh, &QPushButton::clicked, this, [this] {
    auto task = _on_refresh_leaderboard(false, 0);
    (void)task;
  });
  body->addWidget(_lb_refresh, 0, Qt::AlignLeft);
  _lb_list = new QWidget(page);
  _lb_list->setObjectName("LobbyBoardRows");
  _lb_rows = new QVBoxLayout(_lb_list);
  _lb_rows->setContentsMargins(0, 0, 0, 0);
  _lb_rows->setSpacing(6);
  body->addWidget(_lb_list);
  // Puts the empty-board line in place until a fetch succeeds.
  _show_rows(ojson::array());
  right->addStretch(1);
  cols->addLayout(right, 2);
  col->addLayout(cols);
  col->addStretch(1);

  CyberTheme::enable_touch_scroll(_scroll, PlatformInfo::current().is_mobile() ? 16 : 10);
  refresh_texts();
  refresh_account_info();
}

void LobbySettingsView::refresh_texts() {
  if (!_back) return;
  _back->setText(QStringLiteral("‹ ") + tr_key("MODE_HOME"));
  _sign_in->setText(tr_key("UI_LOBBY_RECONNECT"));
  _mp_title->setText(tr_key("UI_LOBBY_SEC_MP"));
  _mp_desc->setText(tr_key("UI_LOBBY_MP_DESC"));
  for (int i = 0; i < 5; ++i) _faction->setItemText(i, tr_key(QString("FAC_") + FACTIONS[i]));
  // During an attempt the button keeps the busy text that _refresh_queue_button gave it.
  if (!_mp_busy) {
    _matchmake->setText(QStringLiteral("▸ ") + tr_key("UI_ARENA_QUEUE"));
    _create_async->setText(tr_key("UI_CREATE_ASYNC"));
    _join_async->setText(tr_key("UI_JOIN_ASYNC"));
  }
  // The label follows the state, so a change of language during a failed cancel keeps the retry
  // wording.
  _cancel->setText(tr_key(_queue_state == QueueState::CANCEL_RETRY ? "UI_QUEUE_CANCEL_RETRY" : "UI_MATCHMAKING_CANCEL"));
  _list_async->setText(tr_key("UI_MY_ASYNC"));
  _copy_invite->setText(tr_key("UI_INVITE_CODE"));
  _invite->setPlaceholderText(tr_key("UI_INVITE_CODE"));
  _offline_hint->setText(tr_key("UI_LOBBY_OFFLINE_HINT"));
  _async_title->setText(tr_key("UI_LOBBY_SEC_ASYNC"));
  _async_badge->setText(tr_key("UI_LOBBY_COMING_SOON"));
  _async_notice->setText(tr_key("UI_ASYNC_PLAY_UNAVAILABLE"));
  _lb_title->setText(QStringLiteral("★ ") + tr_key("UI_LEADERBOARD"));
  _lb_refresh->setText(QStringLiteral("⟳ ") + tr_key("UI_LOBBY_LB_REFRESH"));
  // Redrawn from an empty list just to translate the empty-board line; after a fetch this would
  // wipe the rows.
  if (!_lb_fetched_once) _show_rows(ojson::array());
}

bool LobbySettingsView::_signed_in() const { return _user_id() > 0; }

int64_t LobbySettingsView::_user_id() const {
  const QuendrelApi* a = api();
  return a ? a->user_id : 0;
}

// Asked relative to the window, so a minimised window does not count as leaving the lobby.
bool LobbySettingsView::_shown() const { return isVisibleTo(window()) && !isHidden(); }

// Also decides what a guest or offline player may use: the sign-in button and the offline hint
// show, and matchmaking is disabled, while the user id is not above 0.
void LobbySettingsView::refresh_account_info() {
  if (!_account) return;
  const QuendrelApi* a = api();
  const std::string name = a ? a->display_name : std::string();
  _name->setText(name.empty() ? tr_key("UI_OFFLINE_GUEST") : QString::fromStdString(name));
  QString tag;
  if (a && a->is_linked())
    tag = tr_fmt("UI_LINKED_VIA_FMT",
                 {tr_key(a->auth_provider == QuendrelApi::PROVIDER_APPLE ? "UI_PROVIDER_APPLE" : "UI_PROVIDER_GOOGLE")});
  else
    tag = tr_key(_signed_in() ? "UI_LOBBY_GUEST_TAG" : "UI_OFFLINE_GUEST");
  const ojson meta = SaveService::load_meta();
  _account->setText(tr_fmt("UI_META_XP_FMT", {read_int(meta, "metaXp", 0)}) + "  ·  " + tag);
  _sign_in->setVisible(!_signed_in());
  _offline_hint->setVisible(!_signed_in());
  _refresh_queue_button();
  // The first refresh with a signed-in user on a visible page loads the board unasked; the two
  // flags keep later refreshes from asking again.
  if (_shown() && _signed_in() && !_lb_fetched_once && !_lb_loading) _schedule_silent_board();
}

// Deferred, so the view may be gone when it runs. If two calls are queued, the second finds the
// first one loading and returns.
void LobbySettingsView::_schedule_silent_board() {
  QPointer<LobbySettingsView> self(this);
  FrameDriver::defer(this, [self] {
    if (!self) return;
    auto task = self->_on_refresh_leaderboard(true, 0);
    (void)task;
  });
}

void LobbySettingsView::_refresh_queue_button() {
  if (!_matchmake) return;
  // In CANCEL_RETRY _mp_busy is already false, so the state itself must block a new join while the
  // server may still hold the old place.
  const bool blocked = _queue_state == QueueState::CANCEL_RETRY || _queue_state == QueueState::CANCELLING;
  _matchmake->setEnabled(_signed_in() && !_mp_busy && !blocked);
  _matchmake->setText(_mp_busy ? tr_key("UI_MATCHMAKING_BUSY") : QStringLiteral("▸ ") + tr_key("UI_ARENA_QUEUE"));
}

QString LobbySettingsView::get_preferred_faction_id() const {
  // No selection is index -1, which the clamp turns into the first faction.
  const int i = _faction ? std::clamp(_faction->currentIndex(), 0, 4) : 0;
  return FACTIONS[i];
}

void LobbySettingsView::_set_status(const QString& text) {
  // Each notice takes a new number, and its timer hides the panel only if that number is still the
  // latest: when notice 4 replaces notice 3, the timer of 3 finds 4 and leaves the text alone. An
  // empty text hides the panel at once and retires older timers too.
  const int seq = ++_status_seq;
  if (!_status) return;
  _status->setText(text);
  _status_panel->setVisible(!text.isEmpty());
  if (text.isEmpty()) return;
  QPointer<LobbySettingsView> self(this);
  // The lambda captures nothing and takes all it needs as parameters: a coroutine keeps copies of
  // its parameters, but captures would die with the lambda object when this method returns.
  auto hide = [](QPointer<LobbySettingsView> self, QObject* waits, int seq) -> QCoro::Task<> {
    const bool slept = co_await ClockSleep::sleep(waits, ms_of(STATUS_HIDE_SEC));
    if (!slept || !self || self->_status_seq != seq) co_return;
    self->_status->clear();
    self->_status_panel->hide();
  };
  auto task = hide(self, _waits, seq);
  (void)task;
}

void LobbySettingsView::show_notice(const QString& text) { _set_status(text); }

bool LobbySettingsView::_queue_current(int generation) const {
  return generation == _mp_req_seq && _user_id() == _queue_user;
}

// More than a test: if the number still matches but the user has changed, it also resets the
// queue. Ask it after each wait, once the view is known to live, and leave the coroutine at once
// when it gives true.
bool LobbySettingsView::_step_gone(int generation) {
  if (_queue_current(generation)) return false;
  // Another user signed in meanwhile: that user has no part in the room.
  if (generation == _mp_req_seq) {
    active_room_id.clear();
    _reset_queue();
  }
  return true;
}

void LobbySettingsView::_reset_queue() {
  // Raising the number retires a step still waiting for a reply, including the one that called
  // this.
  ++_mp_req_seq;
  _queue_state = QueueState::IDLE;
  _leave_requested = false;
  if (_cancel) {
    _cancel->hide();
    _cancel->setEnabled(true);
  }
  _mp_busy = false;
  // Comes after the state and _mp_busy are set, because the button texts are chosen by them.
  refresh_texts();
  _refresh_queue_button();
}

void LobbySettingsView::_begin_attempt() {
  // Remembers whose attempt this is, so a change of account during a wait is noticed by
  // _step_gone.
  _queue_user = _user_id();
  _mp_busy = true;
  _refresh_queue_button();
}

// Tries the saved room first and joins the queue if there is none or the server says it is gone. A
// press is ignored while an attempt runs, without a signed-in user, or in any state but idle.
QCoro::Task<> LobbySettingsView::_on_matchmake_arena() {
  if (_mp_busy || !_signed_in() || _queue_state != QueueState::IDLE) co_return;
  CyberTheme::play_sfx(this, "ui_click");
  QPointer<LobbySettingsView> self(this);
  const std::optional<ArenaRoomResume> saved = ArenaRoomResume::load(arena_resume_path, _user_id());
  const int gen = ++_mp_req_seq;
  _begin_attempt();
  QuendrelApi* client = api();
  if (saved) {
    _queue_state = QueueState::RESUMING;
    _set_status(tr_key("UI_CONNECTING"));
    GatewayResult r = GatewayResult::failure("no backend client");
    if (client) r = co_await client->poll_room_state(saved->room, 0);
    if (!self || _step_gone(gen)) co_return;
    const RoomState s = RoomState::from_json(r.rsp);
    // A room still open is entered again, and no new place in the queue is asked for.
    if (r.ok && room_open(s.roomStatus)) {
      active_room_id = QString::fromStdString(saved->room);
      _accept_match();
      co_return;
    }
    // Only an aborted room or a -404 clears the record and goes on to join. Any other answer, such
    // as a lost connection, keeps the record and stops, so a running match is not given up for a
    // new one.
    if ((r.ok && s.roomStatus == "aborted") || r.code_or(0) == -404) {
      forget_arena_room();
    } else {
      _set_status(tr_key("UI_OFFLINE_NOTICE"));
      _reset_queue();
      co_return;
    }
  }
  // The page may have been hidden while the saved room was asked about; joining now would queue a
  // player who is not there to see the match.
  if (!_shown()) {
    _reset_queue();
    co_return;
  }
  active_room_id.clear();
  _queue_state = QueueState::JOINING;
  // Shown from here on because resuming takes no place in the queue, while a join may.
  _cancel->show();
  _set_status(tr_key("UI_CONNECTING"));
  GatewayResult r = GatewayResult::failure("no backend client");
  if (client) r = co_await client->matchmake_arena(get_preferred_faction_id().toStdString(), false);
  if (!self || _step_gone(gen)) co_return;
  const MatchmakeReply m = MatchmakeReply::from_json(r.rsp);
  // A usable reply needs a room id as well as a known status; queued replies carry one too, and
  // the wait polls it.
  if (r.ok && !m.roomId.empty() && (m.queueStatus == "matched" || m.queueStatus == "queued")) {
    active_room_id = QString::fromStdString(m.roomId);
    if (m.queueStatus == "matched") {
      _accept_match();
    } else {
      _queue_state = QueueState::WAITING;
      // A wish to leave during the join could not be sent while the request was out, so it is
      // carried out here, now that there is a place to give up.
      if (_leave_requested || !_shown()) {
        auto task = _cancel_queue(false);
        (void)task;
      } else {
        auto task = _wait_for_arena_room(gen);
        (void)task;
      }
    }
    co_return;
  }
  const int64_t code = r.code_or(0);
  // These two codes in a parsed reply end the attempt without a cancel request.
  if (r.parsed() && (code == -401 || code == -400)) {
    // Read before the reset, which clears _leave_requested. A player who has left gets no notice.
    const bool quiet = _leave_requested || !_shown();
    _reset_queue();
    if (!quiet) _set_status(tr_key("UI_OFFLINE_NOTICE"));
    co_return;
  }
  // The join may have reached the server although no usable answer came back, so the place is
  // cancelled to be sure. The flag picks the closing text: an offline notice, or plain
  // cancellation if the player had asked to leave.
  auto task = _cancel_queue(!_leave_requested);
  (void)task;
}

// Polls the queued room until it opens or ends. A cancel raises the request number, so this loop
// stops at its next check after a wait.
QCoro::Task<> LobbySettingsView::_wait_for_arena_room(int generation) {
  QPointer<LobbySettingsView> self(this);
  double pause = WAIT_PAUSE_SEC;
  while (true) {
    const bool slept = co_await ClockSleep::sleep(_waits, ms_of(pause));
    if (!slept || !self || _step_gone(generation)) co_return;
    // Hiding the page ends the wait by cancelling, since a match found now would find nobody
    // looking.
    if (!_shown()) {
      auto task = _cancel_queue(false);
      (void)task;
      co_return;
    }
    QuendrelApi* client = api();
    GatewayResult r = GatewayResult::failure("no backend client");
    if (client) r = co_await client->poll_room_state(active_room_id.toStdString(), 0);
    if (!self || _step_gone(generation)) co_return;
    // A failure other than -404 says nothing about the room, so the place is kept and the pause
    // doubles: one, two, then four times WAIT_PAUSE_SEC, up to WAIT_PAUSE_MAX_SEC.
    if (!r.ok && r.code_or(0) != -404) {
      _set_status(tr_key("UI_QUEUE_RECONNECT"));
      pause = std::min(pause * 2.0, WAIT_PAUSE_MAX_SEC);
      continue;
    }
    const RoomState s = RoomState::from_json(r.rsp);
    if (r.ok && s.roomStatus == "queued") {
      // A longer pause means the reconnect notice was shown, so the searching text is put back
      // once and the pause returns to its base.
      if (pause > WAIT_PAUSE_SEC) _set_status(tr_key("UI_MATCHMAKING_BUSY"));
      pause = WAIT_PAUSE_SEC;
      continue;
    }
    if (r.ok && room_open(s.roomStatus)) {
      _accept_match();
      co_return;
    }
    // What remains is -404, an aborted room or an unknown status: the wait ends without a match.
    active_room_id.clear();
    _reset_queue();
    _set_status(tr_key("UI_ONLINE_DRAFT_ABORTED"));
    co_return;
  }
}

// The common end of resume, join, wait and cancel when a room is open. It works on a copy of the
// id, because a receiver of the signal may clear active_room_id.
void LobbySettingsView::_accept_match() {
  const QString room = active_room_id;
  // Saved before the visibility test, so a match found while the page is hidden can be resumed at
  // the next press. A failed write is logged and the match goes on.
  if (!room.isEmpty() && _signed_in() && !ArenaRoomResume{_user_id(), room.toStdString()}.save(arena_resume_path))
    qWarning("lobby: the arena room resume file could not be written");
  // Must come before the signal: the receiver switches the mode, leaving the lobby cancels an
  // active queue, and the match just found would be given up.
  _reset_queue();
  if (!_shown()) return;
  CyberTheme::play_sfx(this, "skill_support");
  // An id longer than 24 characters is shown as its first 23 and an ellipsis.
  _set_status(tr_key("UI_ARENA_ROOM_FOUND") + " · " + shown_room_id(room));
  emit arena_room_matched(room);
}

// Can be called at any time and repeatedly. Resuming holds no place and is simply dropped; a join
// in flight cannot be recalled, so it is marked and settled when its reply comes; a waiting or
// failed cancel is sent to the server.
void LobbySettingsView::cancel_active_queue_if_needed() {
  switch (_queue_state) {
    case QueueState::RESUMING:
      _reset_queue();
      break;
    case QueueState::JOINING:
      _leave_requested = true;
      if (_cancel) _cancel->setEnabled(false);
      _set_status(tr_key("UI_QUEUE_CANCELLING"));
      break;
    case QueueState::WAITING:
    case QueueState::CANCEL_RETRY: {
      auto task = _cancel_queue(false);
      (void)task;
      break;
    }
    case QueueState::IDLE:
    case QueueState::CANCELLING:
      break;
  }
}

// Gives the place up in several attempts and stops on a confirmed cancel, on an open room, which
// is accepted instead, or when replaced. The new number taken here ends a wait loop still running.
QCoro::Task<> LobbySettingsView::_cancel_queue(bool join_failed) {
  QPointer<LobbySettingsView> self(this);
  const int gen = ++_mp_req_seq;
  _queue_state = QueueState::CANCELLING;
  _mp_busy = true;
  _refresh_queue_button();
  _cancel->show();
  _cancel->setEnabled(false);
  _set_status(tr_key("UI_QUEUE_CANCELLING"));
  for (int attempt = 0; attempt < CANCEL_ATTEMPTS; ++attempt) {
    if (attempt > 0) {
      // The pause grows with the attempt: none before the first, 2 seconds before the second, 4
      // before the third.
      const bool slept = co_await ClockSleep::sleep(_waits, ms_of(2.0 * attempt));
      if (!slept || !self) co_return;
    }
    if (_step_gone(gen)) co_return;
    QuendrelApi* client = api();
    GatewayResult r = GatewayResult::failure("no backend client");
    if (client) r = co_await client->matchmake_arena("", true);
    if (!self || _step_gone(gen)) co_return;
    // Only an explicit cancelled status counts; any other reply uses up an attempt.
    if (!r.ok || MatchmakeReply::from_json(r.rsp).queueStatus != "cancelled") continue;
    // A match may have been made just before the cancel arrived, so a known room is asked about
    // once more.
    if (!active_room_id.isEmpty()) {
      GatewayResult p = GatewayResult::failure("no backend client");
      if (client) p = co_await client->poll_room_state(active_room_id.toStdString(), 0);
      if (!self || _step_gone(gen)) co_return;
      const RoomState s = RoomState::from_json(p.rsp);
      if (p.ok && room_open(s.roomStatus)) {
        _accept_match();
        co_return;
      }
      // The room must be aborted or unknown before the cancel counts as done; if it is still
      // queued or the poll failed, the whole step is tried again.
      if (!(p.ok && s.roomStatus == "aborted") && p.code_or(0) != -404) continue;
    }
    active_room_id.clear();
    _reset_queue();
    _set_status(tr_key(join_failed ? "UI_OFFLINE_NOTICE" : "UI_MATCHMAKING_CANCELLED"));
    co_return;
  }
  // The attempts are used up and the place may still be held. The cancel button comes back to
  // start another round, joining stays blocked, and active_room_id is kept so that the next round
  // can check it.
  _queue_state = QueueState::CANCEL_RETRY;
  _mp_busy = false;
  _cancel->setEnabled(true);
  _cancel->setText(tr_key("UI_QUEUE_CANCEL_RETRY"));
  _refresh_queue_button();
  _set_status(tr_key("UI_QUEUE_CANCEL_RETRY"));
}

// Clears the id and the file together: a file left behind would send the next matchmaking press
// back to this room.
void LobbySettingsView::forget_arena_room() {
  active_room_id.clear();
  FileOps& fs = FileOps::current();
  if (!arena_resume_path.empty() && fs.exists(arena_resume_path)) fs.remove_file(arena_resume_path);
}

void LobbySettingsView::abort_arena_room(const QString& room_id) {
  (void)room_id;
  forget_arena_room();
}

void LobbySettingsView::invalidate_leaderboard() {
  // Makes a reply still on its way stale. The loading flag is cleared with it, so a new request
  // can start at once.
  ++_lb_generation;
  _lb_fetched_once = false;
  _lb_loading = false;
}

// A press reports its progress and its result; a silent load runs just when the board was not
// fetched yet and the page is visible.
QCoro::Task<> LobbySettingsView::_on_refresh_leaderboard(bool silent, int retry) {
  if (_lb_loading || (silent && (_lb_fetched_once || !_shown()))) co_return;
  QPointer<LobbySettingsView> self(this);
  const int gen = ++_lb_generation;
  _lb_loading = true;
  if (!silent) {
    CyberTheme::play_sfx(this, "ui_click");
    _set_status(tr_key("UI_CONNECTING"));
  }
  ++_lb_requests;
  QuendrelApi* client = api();
  GatewayResult r = GatewayResult::failure("no backend client");
  if (client) {
    ojson req{{"userBase", client->build_user_base()},
              {"seasonId", client->get_remote_setting("arena_season_id", QuendrelApi::DEFAULT_ARENA_SEASON)},
              {"limit", LEADERBOARD_LIMIT}};
    r = co_await client->call_tars("getArenaLeaderboard", std::move(req));
  }
  // A stale reply leaves before _lb_loading is cleared, since that flag may now belong to a newer
  // request.
  if (!self || gen != _lb_generation || !_lb_list) co_return;
  _lb_loading = false;
  if (!r.ok) {
    _lb_fetched_once = false;
    // A silent load keeps quiet about its first two failures and reports the third.
    if (!silent || retry >= 2) _set_status(tr_key("UI_OFFLINE_NOTICE"));
    if (retry < 2 && _shown()) {
      // Retries follow after 2 and 4 seconds, so one load makes at most three requests. The flag
      // is clear during the pause: a press then starts a new load, whose number ends this one.
      const bool slept = co_await ClockSleep::sleep(_waits, ms_of(2.0 * (retry + 1)));
      if (!slept || !self || gen != _lb_generation || !_shown()) co_return;
      auto task = _on_refresh_leaderboard(true, retry + 1);
      (void)task;
    }
    co_return;
  }
  // An empty list also counts as fetched, so later refreshes do not ask again by themselves.
  _lb_fetched_once = true;
  const ojson* entries = read_arr(r.rsp, "entries");
  const int rows = _show_rows(entries ? *entries : ojson::array());
  if (!silent) _set_status(QString("%1 · %2").arg(tr_key("UI_LEADERBOARD")).arg(rows));
}

// Replaces the rows and gives back how many are shown, the number that the status line reports.
int LobbySettingsView::_show_rows(const ojson& entries) {
  if (!_lb_rows) return 0;
  // Gone at once: a row left to a later deletion is drawn beside its successor meanwhile.
  while (QLayoutItem* item = _lb_rows->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  // Counts the objects alone, so a malformed entry neither takes a place nor adds to the reported
  // number.
  const int64_t shown = std::min<int64_t>(
      MAX_BOARD_ROWS, std::count_if(entries.begin(), entries.end(), [](const ojson& j) { return j.is_object(); }));
  if (shown == 0) {
    QLabel* empty = make_text(_lb_list, "color: #94A3B8; font-size: 14px;");
    empty->setObjectName("LobbyBoardEmpty");
    empty->setText(tr_key("UI_LOBBY_LB_EMPTY"));
    _lb_rows->addWidget(empty);
    return 0;
  }
  int made = 0;
  for (const ojson& j : entries) {
    if (!j.is_object()) continue;
    // With two rows to show, the third object finds made at 2 and ends the loop.
    if (made++ >= shown) break;
    const ArenaLeaderboardEntry e = ArenaLeaderboardEntry::from_json(j);
    const QColor c = rank_color(e.rank);
    auto* row = new QFrame(_lb_list);
    row->setObjectName("LobbyBoardRow");
    row->setStyleSheet(QString("QFrame#LobbyBoardRow { border: 1px solid %1; border-radius: 8px; background: "
                               "rgba(15, 23, 42, 0.8); }")
                           .arg(c.name()));
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(10, 6, 10, 6);
    auto* rank = new ElidedLine(row, 15, true, "#CBD5E1");
    rank->set_text_color(c);
    rank->setText(QString("#%1").arg(e.rank));
    auto* name = new ElidedLine(row, 15, false, "#F8FAFC");
    name->setText(QString::fromStdString(e.displayName));
    auto* score = new ElidedLine(row, 14, false, "#CBD5E1");
    score->setText(QString("%1 ELO · %2W/%3L").arg(e.rating).arg(e.wins).arg(e.losses));
    // Outside numbers can be any length: the name keeps the room it needs before they do.
    rank->setMaximumWidth(72);
    score->setMaximumWidth(220);
    h->addWidget(rank);
    // The stretch gives the name all the width that rank and score leave over.
    h->addWidget(name, 1);
    h->addWidget(score);
    _lb_rows->addWidget(row);
  }
  return static_cast<int>(shown);
}

QCoro::Task<> LobbySettingsView::_on_create_async() {
  QuendrelApi* client = api();
  if (!client) co_return;
  QPointer<LobbySettingsView> self(this);
  // The map, player count and rules are fixed here; the seed is the current time in seconds, sent
  // as a string.
  const ojson config{{"mapTemplateId", "TPL_4P_STANDARD"},
                     {"seed", std::to_string(Clock::current().unix_seconds())},
                     {"maxPlayers", 4},
                     {"singleHeroMode", true},
                     {"enableTide", true},
                     {"turnTimeoutHours", 24},
                     {"ruleVersion", "1.0.0"}};
  ojson req{{"userBase", client->build_user_base()},
            {"config", config},
            {"factionId", get_preferred_faction_id().toStdString()},
            {"heroId", ""}};
  const GatewayResult r = co_await client->call_tars("createAsyncMatch", std::move(req));
  if (!self) co_return;
  const ojson* match = r.ok ? read_obj(r.rsp, "match") : nullptr;
  const std::string code = match ? read_str(*match, "inviteCode") : std::string();
  // An empty or overlong code is treated like a failed request, and last_invite_code keeps its
  // earlier value.
  if (!r.ok || code.empty() || code.size() > MAX_INVITE_CODE_BYTES) {
    qWarning("lobby: no asynchronous match was created");
    co_return;
  }
  last_invite_code = QString::fromStdString(code);
}

QCoro::Task<> LobbySettingsView::_on_join_async() {
  QuendrelApi* client = api();
  // Surrounding spaces from a pasted code are removed before the test, so a blank field sends
  // nothing.
  const QString code = _invite ? _invite->text().trimmed() : QString();
  if (!client || code.isEmpty()) co_return;
  QPointer<LobbySettingsView> self(this);
  ojson req{{"userBase", client->build_user_base()},
            {"inviteCode", code.left(MAX_INVITE_CODE_BYTES).toStdString()},
            {"factionId", get_preferred_faction_id().toStdString()},
            {"heroId", ""}};
  const GatewayResult r = co_await client->call_tars("joinAsyncMatch", std::move(req));
  if (!self) co_return;
  if (!r.ok) qWarning("lobby: the asynchronous match was not joined");
}

QCoro::Task<> LobbySettingsView::_on_list_async() {
  QuendrelApi* client = api();
  if (!client) co_return;
  QPointer<LobbySettingsView> self(this);
  const GatewayResult r = co_await client->list_my_async_matches(false);
  if (!self || !_async_list) co_return;
  QStringList lines;
  // A failed request gives no lines, and the list is then emptied.
  if (const ojson* matches = r.ok ? read_arr(r.rsp, "matches") : nullptr)
    for (const ojson& m : *matches) {
      if (!m.is_object()) continue;
      // Tested after the object check, so malformed entries do not use up the limit.
      if (lines.size() >= MAX_ASYNC_LISTED) break;
      lines << QString("[%1] %2 | Day %3 | Turn #%4")
                   .arg(QString::fromStdString(read_str(m, "status")).left(MAX_INVITE_CODE_BYTES),
                        QString::fromStdString(read_str(m, "inviteCode")).left(MAX_INVITE_CODE_BYTES))
                   .arg(read_int(m, "currentGameDay", 0))
                   .arg(read_int(m, "turnSeq", 0));
    }
  _async_list->setText(lines.join('\n'));
}

void LobbySettingsView::_on_copy_invite() {
  // The clipboard is left as it is until a match has been created.
  if (!last_invite_code.isEmpty()) SystemShell::current().set_clipboard_text(last_invite_code);
}

// Signs in anonymously. It does not touch the queue state, so matchmaking waits for a press of its
// own.
QCoro::Task<> LobbySettingsView::_on_sign_in() {
  CyberTheme::play_sfx(this, "ui_click");
  _set_status(tr_key("UI_CONNECTING"));
  QPointer<LobbySettingsView> self(this);
  QuendrelApi* client = api();
  GatewayResult r = GatewayResult::failure("no backend client");
  if (client) r = co_await client->sign_in(QuendrelApi::PROVIDER_ANONYMOUS);
  if (!self) co_return;
  CyberTheme::play_sfx(this, r.ok ? "build_done" : "ui_error");
  _set_status(tr_key(r.ok ? "UI_SIGN_IN_OK" : "UI_OFFLINE_NOTICE"));
  // Runs after failure too. After success it hides the sign-in button, lets matchmaking be pressed
  // and may start the first silent board load.
  refresh_account_info();
}

}  // namespace qdr
