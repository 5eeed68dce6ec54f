// The settings dialog's support and diagnostics pages, the storage action and the open-source
// licences notice.

#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "platform/backend/quendrel_api_service.h"
#include "platform/campaign_diagnostics.h"
#include "platform/campaign_trace.h"
#include "platform/file_ops.h"
#include "platform/platform_info.h"
#include "platform/saves/save_service.h"
#include "platform/service_nodes.h"
#include "platform/thermal_guard.h"
#include "ui/kit/confirm_overlay.h"
#include "ui/kit/cyber_theme.h"
#include "ui/kit/system_shell.h"
#include "ui/kit/ui_text.h"
#include "ui/menus/open_source_licenses_modal.h"
#include "ui/menus/settings_modal.h"
#include "ui/menus/settings_widgets.h"

#ifndef QDR_PRIVACY_URL
// Used only when the build does not define the macro itself. A build that does must supply a
// string literal, because QStringLiteral needs one at compile time.
#define QDR_PRIVACY_URL ""
#endif
#ifndef QDR_TERMS_URL
#define QDR_TERMS_URL ""
#endif

namespace qdr {

using ui::tr_key;

namespace {

const QColor SUPPORT_ACCENT("#577596");
const QColor DIAGNOSTICS_ACCENT("#38BDF8");
// Forty dashes, drawn under both headings of the licence notice.
const QString RULE_40 = QString(40, QLatin1Char('-'));

// Looks the service up afresh on each call instead of keeping a pointer. The result can be null,
// so callers test it and fall back to defaults.
QuendrelApi* api_node() { return service_nodes::get<QuendrelApi>(QuendrelApi::NODE_NAME); }

// Appends two spaces and a single right-pointing angle mark, given as UTF-8 bytes, to show that
// the row leads somewhere.
QString chevron(const char* key) { return tr_key(key) + QString::fromUtf8("  \xE2\x80\xBA"); }

// The label starts empty and gets its words from _refresh_support_texts. Word wrap lets a long
// translation grow downwards instead of widening the card.
QLabel* help_label(QWidget* parent, int px) {
  QLabel* l = CyberTheme::plain_label(parent, QString(), px, QColor("#CBD5E1"));
  l->setWordWrap(true);
  return l;
}

// A missing value, a number and a string of blanks all come back empty, so callers need one
// isEmpty() test to choose a fallback or skip the entry.
QString text_of(const ojson& v) {
  return v.is_string() ? QString::fromStdString(v.get<std::string>()).trimmed() : QString();
}

bool begins_with_copyright(const QString& line) { return line.startsWith("copyright", Qt::CaseInsensitive); }

}  // namespace

// Gives the address back only if is_https_url accepts it, otherwise an empty string.
// _open_legal_page relies on that when it words its failure message.
QString SettingsModal::privacy_url() {
  const QString u = QStringLiteral(QDR_PRIVACY_URL);
  return SystemShell::is_https_url(u) ? u : QString();
}

QString SettingsModal::terms_url() {
  const QString u = QStringLiteral(QDR_TERMS_URL);
  return SystemShell::is_https_url(u) ? u : QString();
}

void SettingsModal::_open_legal_page(const QString& url) {
  if (SystemShell::current().open_url(url)) return;
  // No browser came up: say so, with the address to type elsewhere.
  const QString msg = tr_key("UI_SET_LINK_OPEN_FAILED");
  // An empty address gives the message alone, without a dangling separator. The two-argument arg()
  // fills both places in one pass, so a percent sign inside msg is not taken for a place marker.
  _set_status(url.isEmpty() ? msg : QString("%1 \xC2\xB7 %2").arg(msg, url), "error");
}

// Creates the widgets of both pages but gives them no captions; _refresh_support_texts must run
// afterwards to fill them. Widgets that change later are kept in members, and the object names let
// them be found from outside.
void SettingsModal::_build_support(QWidget*) {
  const bool m = _mobile;
  // The support page: legal links, then the way into diagnostics.
  QWidget* support = _new_page("SUPPORT");
  _add_section_heading(support, "UI_SET_GROUP_LEGAL");
  {
    auto [panel, col] = _make_sub_card(SUPPORT_ACCENT);
    panel->setParent(support);
    support->layout()->addWidget(panel);
    col->setSpacing(2);
    // The address is worked out when the row is clicked, not while the page is being built.
    _btn_privacy = _settings_row([this] { _open_legal_page(privacy_url()); });
    _btn_terms = _settings_row([this] { _open_legal_page(terms_url()); });
    _btn_licenses = _settings_row([this] { _on_open_licenses(); });
    _btn_privacy->setObjectName("SettingsPrivacy");
    _btn_terms->setObjectName("SettingsTerms");
    _btn_licenses->setObjectName("SettingsLicenses");
    col->addWidget(_btn_privacy);
    col->addWidget(settings_ui::rule_line(panel));
    col->addWidget(_btn_terms);
    col->addWidget(settings_ui::rule_line(panel));
    col->addWidget(_btn_licenses);
    // Makes the panel the parent of the rows, so they are destroyed together with it.
    for (QPushButton* b : {_btn_privacy, _btn_terms, _btn_licenses}) b->setParent(panel);
  }
  _add_section_heading(support, "UI_SET_GROUP_ADVANCED");
  {
    auto [panel, col] = _make_sub_card(SUPPORT_ACCENT);
    panel->setParent(support);
    support->layout()->addWidget(panel);
    // The same page name is passed to _new_page below, so rename both together.
    _diagnostics_link = _settings_row([this] { _show_page("DIAGNOSTICS"); });
    _diagnostics_link->setParent(panel);
    _diagnostics_link->setObjectName("SettingsDiagnosticsLink");
    col->addWidget(_diagnostics_link);
  }
  // The stretch takes the spare height and keeps the cards at the top. The cast is unchecked and
  // depends on _new_page giving the page a QVBoxLayout.
  static_cast<QVBoxLayout*>(support->layout())->addStretch(1);

  // The diagnostics page: one card, no heading.
  QWidget* diag = _new_page("DIAGNOSTICS");
  auto [panel, col] = _make_sub_card(DIAGNOSTICS_ACCENT);
  panel->setParent(diag);
  diag->layout()->addWidget(panel);
  // Mobile gets taller controls and larger type: 44 px rows with 17 px text, against 38 and 14
  // elsewhere.
  const int h = m ? 44 : 38;
  const int px = m ? 17 : 14;
  _diagnostics_back = new QPushButton(panel);
  _diagnostics_back->setObjectName("SettingsDiagnosticsBack");
  _diagnostics_back->setFocusPolicy(Qt::NoFocus);
  _diagnostics_back->setFont(CyberTheme::ui_font(px));
  _diagnostics_back->setMinimumHeight(m ? 40 : 32);
  CyberTheme::style_button(_diagnostics_back);
  connect(_diagnostics_back, &QPushButton::clicked, this, [this] { _show_page("SUPPORT"); });
  col->addWidget(_diagnostics_back, 0, Qt::AlignLeft);

  _btn_debug = new QPushButton(panel);
  _btn_debug->setObjectName("SettingsCopyDebug");
  _btn_debug->setFocusPolicy(Qt::NoFocus);
  _btn_debug->setFixedHeight(h);
  _btn_debug->setFont(CyberTheme::ui_font(px));
  CyberTheme::style_button(_btn_debug);
  connect(_btn_debug, &QPushButton::clicked, this, [this] { _on_copy_debug(); });
  col->addWidget(_btn_debug);

  // Builds one switch and ties it to a member function. The outer lambda captures locals by
  // reference and is used only within this function; the inner one outlives it, so it copies this
  // and handler.
  auto make_toggle = [&](const char* name, bool on, void (SettingsModal::*handler)(bool)) {
    auto* sw = new settings_ui::SwitchButton(panel);
    sw->setObjectName(name);
    sw->setFont(CyberTheme::ui_font(px));
    sw->setFixedHeight(h);
    sw->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The stored state is set before the connection below exists. The other way round, opening the
    // settings with a switch on would run its handler and write the setting again.
    sw->setChecked(on);
    connect(sw, &QPushButton::toggled, this, [this, handler](bool v) { (this->*handler)(v); });
    col->addWidget(sw);
    return sw;
  };
  _diagnostics_toggle = make_toggle("SettingsDiagnosticsToggle", CampaignDiagnostics::is_enabled(),
                                    &SettingsModal::_on_toggle_campaign_diagnostics);
  _diagnostics_help = help_label(panel, m ? 15 : 13);
  col->addWidget(_diagnostics_help);

  _btn_copy_campaign_report = new QPushButton(panel);
  _btn_copy_campaign_report->setObjectName("SettingsCopyCampaignReport");
  _btn_copy_campaign_report->setFocusPolicy(Qt::NoFocus);
  _btn_copy_campaign_report->setFixedHeight(h);
  _btn_copy_campaign_report->setFont(CyberTheme::ui_font(px));
  CyberTheme::style_button(_btn_copy_campaign_report);
  connect(_btn_copy_campaign_report, &QPushButton::clicked, this, [this] { _on_copy_campaign_report(); });
  // Left alignment keeps this button at its own width, while the debug button above fills the
  // card.
  col->addWidget(_btn_copy_campaign_report, 0, Qt::AlignLeft);

  // Without the service or its trace object the switch simply starts off.
  QuendrelApi* api = api_node();
  const bool sharing = api && api->campaign_trace && api->campaign_trace->is_enabled();
  _campaign_trace_toggle =
      make_toggle("SettingsCampaignTraceToggle", sharing, &SettingsModal::_on_toggle_campaign_trace);
  _campaign_trace_help = help_label(panel, m ? 15 : 13);
  col->addWidget(_campaign_trace_help);
  static_cast<QVBoxLayout*>(diag->layout())->addStretch(1);
}

// Reads each caption again through tr_key, so it can be repeated after a language change. The null
// test on _btn_privacy stands for all the widgets here, because _build_support creates them in one
// run; a widget created elsewhere would need its own test.
void SettingsModal::_refresh_support_texts() {
  if (!_btn_privacy) return;
  _btn_privacy->setText(chevron("UI_PRIVACY"));
  _btn_terms->setText(chevron("UI_TERMS"));
  _btn_licenses->setText(chevron("UI_OPEN_SOURCE_LICENSES"));
  _diagnostics_link->setText(chevron("UI_SET_DIAGNOSTICS_SECTION"));
  _diagnostics_back->setText(QString::fromUtf8("\xE2\x80\xB9 ") + tr_key("UI_SET_TAB_ABOUT"));
  _btn_debug->setText(tr_key("UI_SET_COPY_DEBUG"));
  _diagnostics_toggle->setText(tr_key("UI_SET_CAMPAIGN_DIAGNOSTICS"));
  _diagnostics_help->setText(tr_key("UI_SET_CAMPAIGN_DIAGNOSTICS_HELP"));
  _btn_copy_campaign_report->setText(tr_key("UI_SET_COPY_CAMPAIGN_REPORT"));
  _campaign_trace_toggle->setText(tr_key("UI_SET_SHARE_CAMPAIGN_PROGRESS"));
  _campaign_trace_help->setText(tr_key("UI_SET_SHARE_CAMPAIGN_PROGRESS_HELP"));
  // The notice is found only while it is open. One that is closing has already lost its object
  // name and is passed over.
  if (auto* lic = findChild<OpenSourceLicensesModal*>(LICENSES_NODE)) lic->refresh_texts();
}

// ---------------------------------------------------------------- clear cache

bool SettingsModal::_clear_cache_files() {
  // Works without a dialog object: the confirm callback calls it with no instance, so it has to
  // stay static. The result speaks for the files alone; the remote settings held in memory are
  // emptied whether or not a file could be removed.
  FileOps& fs = FileOps::current();
  bool all_gone = true;
  // Only the fixed leftovers of interrupted saves; nothing read from a file names a path here.
  for (const std::string& slot : SaveService::all_slot_ids()) {
    const std::string tmp = SaveService::slot_paths(slot).tmp;
    // A slot with no leftover counts as success, so clearing twice in a row still reports success.
    if (tmp.empty() || !fs.exists(tmp)) continue;
    // One failure is remembered but does not stop the loop, so the remaining slots are still
    // cleaned.
    if (!fs.remove_file(tmp)) all_gone = false;
  }
  if (QuendrelApi* api = api_node()) {
    // Both branches end with an empty object. Calling clear() alone would keep the value's type,
    // so a null would stay null and an array would stay an array.
    if (api->remote_settings.is_object())
      api->remote_settings.clear();
    else
      api->remote_settings = ojson::object();
  }
  return all_gone;
}

// Only asks the question; the work happens in on_confirm, if the player agrees.
void SettingsModal::_on_clear_cache() {
  ConfirmOptions spec;
  spec.title = tr_key("UI_SET_CLEAR_CACHE");
  spec.subtitle = tr_key("UI_GAME_SETTINGS");
  spec.body = tr_key("UI_SET_CLEAR_CACHE_BODY");
  spec.accent = DIAGNOSTICS_ACCENT;
  spec.confirm_text = tr_key("UI_SET_CLEAR_CACHE");
  spec.cancel_text = tr_key("UI_CANCEL");
  // The callback may run after this dialog has been destroyed. QPointer turns null by then, where
  // a captured this would dangle.
  QPointer<SettingsModal> self(this);
  spec.on_confirm = [self] {
    // The clearing needs no dialog; only its message does.
    const bool ok = _clear_cache_files();
    if (!self) return;
    if (ok)
      self->_set_status(tr_key("UI_SET_CLEAR_CACHE_OK"), "ok");
    else
      self->_set_status(tr_key("UI_SAVE_FAIL"), "error");
  };
  CyberTheme::show_confirm(this, spec);
}

// ---------------------------------------------------------------- diagnostics

QString SettingsModal::_debug_line() const {
  // Each value has a stand-by for when its source is absent, so a line can be copied even with no
  // service: version 1.0.0, build 1, user 0 and speed 1.0.
  QuendrelApi* api = api_node();
  const QString version = api ? QString::fromStdString(api->app_version) : QStringLiteral("1.0.0");
  const QString build = api ? QString::fromStdString(api->build_number) : QStringLiteral("1");
  // A negative id is shown as 0. The cast matches the %lld below, since int64_t is plain long on
  // some platforms.
  const long long uid = api ? static_cast<long long>(std::max<int64_t>(0, api->user_id)) : 0;
  // window() is the top-level widget, so the size reported is that of the whole window and not of
  // this dialog.
  const QWidget* view = window();
  const ThermalGuard* guard = ThermalGuard::instance();
  const double speed = guard ? guard->battle_speed() : 1.0;
  // asprintf formats without the locale: the line reads the same in every language.
  return QString::asprintf("Quendrel v%s (B/%s) | OS=%s | Lang=%s | View=%dx%d | UID=%lld | Speed=%.1fx",
                           version.toUtf8().constData(), build.toUtf8().constData(),
                           PlatformInfo::current().os_name().c_str(), ui::current_locale_code().toUtf8().constData(),
                           view ? view->width() : 0, view ? view->height() : 0, uid, speed);
}

void SettingsModal::_on_copy_debug() {
  CyberTheme::play_sfx(this, "ui_click");
  SystemShell::current().set_clipboard_text(_debug_line());
  _set_status(tr_key("UI_SET_DEBUG_COPIED"), "ok");
}

void SettingsModal::_show_toggle_failure(QPushButton* toggle, bool stored) {
  {
    // Setting the switch back would emit toggled and call the same handler again, which would
    // retry the write that has just failed. The blocker is confined to this small scope, so
    // signals work again straight after.
    const QSignalBlocker quiet(toggle);
    toggle->setChecked(stored);
  }
  toggle->update();
  // The opt-in switches keep the calm tone when their file cannot be written.
  _set_status(tr_key("UI_SAVE_FAIL"), "ok");
}

// The switch has already moved when this runs. If a switch-on is refused, is_enabled() is still
// false and the switch slides back to off, so it shows what is really in force.
void SettingsModal::_on_toggle_campaign_diagnostics(bool enabled) {
  if (!CampaignDiagnostics::set_enabled(enabled))
    _show_toggle_failure(_diagnostics_toggle, CampaignDiagnostics::is_enabled());
}

void SettingsModal::_on_toggle_campaign_trace(bool enabled) {
  QuendrelApi* api = api_node();
  CampaignTrace* trace = api ? api->campaign_trace : nullptr;
  // With no trace object the request counts as failed and the switch returns to off. The second
  // argument repeats the null test because the first one may have been what failed.
  if (!trace || !trace->set_enabled(enabled)) _show_toggle_failure(_campaign_trace_toggle, trace && trace->is_enabled());
}

void SettingsModal::_on_copy_campaign_report() {
  const std::string report = CampaignDiagnostics::latest_report_text();
  // With no report the clipboard is left as it was, so the player does not lose what was copied
  // before.
  if (report.empty()) {
    _set_status(tr_key("UI_SET_NO_CAMPAIGN_REPORT"), "ok");
    return;
  }
  SystemShell::current().set_clipboard_text(QString::fromStdString(report));
  _set_status(tr_key("UI_SET_CAMPAIGN_REPORT_COPIED"), "ok");
}

// ---------------------------------------------------------------- licences

void SettingsModal::_on_open_licenses() {
  CyberTheme::play_sfx(this, "ui_click");
  // Retires a notice that is still open, so there is one at a time. deleteLater() acts only when
  // the event loop gets to it; until then the cleared name keeps findChild from returning the old
  // widget instead of the new one.
  if (QWidget* old = findChild<QWidget*>(LICENSES_NODE)) {
    old->setObjectName(QString());
    old->hide();
    old->deleteLater();
  }
  // The dialog is the parent, which makes the notice visible to findChild and destroys it with the
  // dialog if it is never closed.
  auto* lic = new OpenSourceLicensesModal(this, _mobile, _build_license_notice_text());
  lic->setObjectName(LICENSES_NODE);
  connect(lic, &OpenSourceLicensesModal::close_requested, this, [this] { _close_licenses(); });
  lic->setGeometry(rect());
  lic->show();
  lic->raise();
}

// Runs from the notice's own close_requested signal, so the widget must outlive this call:
// deleteLater() waits, where a plain delete would destroy the sender in mid-signal. A second
// request finds no widget by that name and does nothing, not even play the sound.
void SettingsModal::_close_licenses() {
  QWidget* lic = findChild<QWidget*>(LICENSES_NODE);
  if (!lic) return;
  CyberTheme::play_sfx(this, "ui_click");
  lic->setObjectName(QString());
  lic->hide();
  lic->deleteLater();
}

const ojson& SettingsModal::_license_notices() {
  // Parsed on the first call and kept for the life of the program, so the returned reference stays
  // valid. A file that cannot be opened, does not parse or is not an object gives an empty object,
  // which is kept as well; the notice then uses its built-in engine text.
  static const ojson notices = [] {
    QFile f(":/licenses/third_party_notices.json");
    if (!f.open(QIODevice::ReadOnly)) return ojson::object();
    bool ok = false;
    ojson j = parse_json(f.readAll().toStdString(), ok);
    return ok && j.is_object() ? j : ojson::object();
  }();
  return notices;
}

QString SettingsModal::_build_license_notice_text() { return _build_license_notice_text(_license_notices()); }

// Takes the notices as an argument and reads nothing else, so the same data gives the same text.
// The engine comes first, then one bulleted entry per component in file order.
QString SettingsModal::_build_license_notice_text(const ojson& notices) {
  // Static, because engine below may be a reference to it and must not point at a temporary.
  static const ojson EMPTY = ojson::object();
  const ojson* engine_ptr = read_obj(notices, "engine");
  const ojson& engine = engine_ptr ? *engine_ptr : EMPTY;
  // A missing key yields a null value, which text_of turns into an empty string, so missing, blank
  // and non-string names all reach the same fallback.
  QString engine_name = text_of(engine.value("name", ojson()));
  if (engine_name.isEmpty()) engine_name = QStringLiteral("Qt 6");
  QString engine_license = text_of(engine.value("license", ojson()));
  if (engine_license.isEmpty()) engine_license = QStringLiteral("GNU Lesser General Public License v3");
  QString engine_text = text_of(engine.value("license_text", ojson()));
  if (engine_text.isEmpty())
    engine_text = QStringLiteral(
        "Copyright (C) The Qt Company Ltd. and other contributors.\n"
        "Qt is used under the terms of the GNU Lesser General Public License version 3 "
        "(https://www.gnu.org/licenses/lgpl-3.0.html).");

  QStringList lines;
  lines << QString("%1 (%2)").arg(engine_name, engine_license) << RULE_40 << engine_text << QString()
        << QStringLiteral("Third-Party Components") << RULE_40;
  const ojson* list = read_arr(notices, "components");
  // A missing list is treated as an empty one. The conditional yields a temporary that the
  // range-for keeps alive for the whole loop.
  for (const ojson& c : list ? *list : ojson::array()) {
    // This test has to come before value(), which throws when called on anything but an object.
    if (!c.is_object()) continue;
    const QString name = text_of(c.value("name", ojson()));
    // The engine already has its own block at the top, so a component of exactly the same name is
    // not listed twice.
    if (name.isEmpty() || name == engine_name) continue;
    // Gathered over all parts of a component, without repeats and in the order first met: parts
    // under MIT, MIT and Zlib give "(MIT, Zlib)".
    QStringList licenses, copyrights;
    const ojson* parts = read_arr(c, "parts");
    for (const ojson& part : parts ? *parts : ojson::array()) {
      if (!part.is_object()) continue;
      const QString lic = text_of(part.value("license", ojson()));
      if (!lic.isEmpty() && !licenses.contains(lic)) licenses << lic;
      const ojson* rights = read_arr(part, "copyright");
      for (const ojson& r : rights ? *rights : ojson::array()) {
        const QString line = text_of(r);
        if (!line.isEmpty() && !copyrights.contains(line)) copyrights << line;
      }
    }
    lines << (licenses.isEmpty() ? QString::fromUtf8("\xE2\x80\xA2 %1").arg(name)
                                 : QString::fromUtf8("\xE2\x80\xA2 %1 (%2)").arg(name, licenses.join(", ")));
    for (const QString& line : copyrights)
      lines << (begins_with_copyright(line) ? "  " + line : "  Copyright (c) " + line);
  }
  return lines.join('\n');
}

}  // namespace qdr
