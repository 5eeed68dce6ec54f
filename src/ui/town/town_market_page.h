#pragma once
// TownMarketPage: the drawer's market page — the exchange offers of a town with a market, or the
// card that leads to building one. It owns the offers' grid and that card; it trades through the
// campaign's named action.

#include <cstdint>

class QGridLayout;
class QLabel;
class QPushButton;
class QString;
class QVBoxLayout;
class QWidget;

namespace qdr {

class TownPanel;
class TownView;
struct TownContext;

class TownMarketPage {
 public:
  explicit TownMarketPage(TownView& view) : _v(view) {}

  void make(QWidget* parent, QVBoxLayout* box);
  void refresh(const TownContext& ctx);
  // The offers when the town has a market, the card to build one when not.
  void sync();
  QWidget* host() const { return _host; }
  TownPanel* empty_card() const { return _empty_card; }

 private:
  void _add_offer(const QString& sell, const QString& buy, int64_t pay, int64_t receive, int64_t held);

  TownView& _v;
  QWidget* _host = nullptr;
  QGridLayout* _grid = nullptr;
  TownPanel* _empty_card = nullptr;
  QLabel* _empty_lbl = nullptr;
  QPushButton* _empty_btn = nullptr;
};

}  // namespace qdr
