#pragma once
// TownRecruitPage: the drawer's recruit page — one card per unit from fresh quotes, the
// inspector with its count stepper, and the confirm that quotes again before it buys (normally,
// or as a field drop). It owns the offers, the selection and the inspector's controls; it buys
// through the campaign's named actions.

#include <QString>
#include <cstdint>
#include <map>
#include <string>
#include <variant>
#include <vector>

#include "sim/campaign/campaign_records.h"

class QGridLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace qdr {

class TownPanel;
class TownView;
struct TownContext;

class TownRecruitPage {
 public:
  // One unit's offer, rebuilt from fresh quotes on every refresh.
  struct RecruitOffer {
    using Quote = std::variant<RecruitQuote, FieldAirdropQuote>;
    ojson unit;
    QString uid;
    QString uname;
    int64_t tier = 1;
    int64_t avail = 0;
    int64_t batch = 0;
    int64_t max_count = 0;
    bool can_buy = false;
    bool use_field_drop = false;
    QString fee_display;  // plain cost text
    QString fee_rich;     // the same, each part coloured by whether the player holds it
    Quote quote;
    int64_t dwell_lv = 4;
    QString block_reason;
    // Reads of the quote whichever kind it is.
    bool ok() const;
    const std::string& reason() const;
    int64_t total_cost() const;
    std::map<std::string, int64_t> rare_cost() const;
  };

  explicit TownRecruitPage(TownView& view) : _v(view) {}

  void make(QWidget* parent, QVBoxLayout* box);
  // The inspector sits in the drawer under the scrolled cards.
  void make_inspector(QWidget* drawer, QVBoxLayout* column);
  void refresh(const TownContext& ctx);
  void refresh_inspector();
  void show_inspector(bool recruit_page);
  // Another town: the chosen count starts again.
  void reset_count() { _selected_count = 0; }
  void change_count(int step);
  void confirm_selected(bool confirmed_drop = false);

  int buyable_count() const { return _buyable; }
  const QString& selected() const { return _selected_uid; }
  void select(const QString& uid) { _selected_uid = uid; }
  const std::map<QString, RecruitOffer>& offers() const { return _offers; }
  QWidget* host() const { return _host; }
  TownPanel* inspector() const { return _inspector; }
  QLabel* inspector_label() const { return _inspector_lbl; }
  QLabel* reason_label() const { return _reason_lbl; }
  QLabel* count_label() const { return _count_lbl; }
  QPushButton* less_button() const { return _less; }
  QPushButton* more_button() const { return _more; }
  QPushButton* confirm_button() const { return _confirm_btn; }

 private:
  RecruitOffer::Quote _quote(const QString& uid, int64_t count, bool field_drop) const;
  int64_t _max_field_drop(const QString& uid, int64_t stock) const;
  RecruitOffer _make_offer(const ojson& unit, const TownContext& ctx, bool field_drop) const;
  void _add_card(const RecruitOffer& offer, const std::vector<std::string>& roster, const TownContext& ctx,
                 bool halted_outside);
  QString _block_reason(const RecruitOffer& offer, const std::string& reason, const QString& shortfall) const;

  TownView& _v;
  QWidget* _host = nullptr;
  QGridLayout* _grid = nullptr;
  TownPanel* _inspector = nullptr;
  QLabel* _inspector_lbl = nullptr;
  QLabel* _reason_lbl = nullptr;
  QLabel* _waiting_lbl = nullptr;
  QPushButton* _less = nullptr;
  QLabel* _count_lbl = nullptr;
  QPushButton* _more = nullptr;
  QPushButton* _confirm_btn = nullptr;
  std::map<QString, RecruitOffer> _offers;
  std::vector<QString> _ids;  // the offers in card order
  QString _selected_uid;
  int _selected_count = 0;
  int _buyable = 0;
};

}  // namespace qdr
