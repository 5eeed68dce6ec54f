#pragma once
// The shared frame of the four hero dialogs: a dimmed full-window layer with a card, hidden
// until opened, that closes itself.

#include <QWidget>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace qdr {

class HeroModalBase : public QWidget {
  Q_OBJECT

 public:
  explicit HeroModalBase(const QString& node_name, QWidget* parent = nullptr);
  void close_modal();

 protected:
  void _open_card(const QString& title);
  // Removes the card's content rows (kept: title and close button).
  void _clear_rows();
  void _add_row(QWidget* w);
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;

  QWidget* _card = nullptr;
  QLabel* _title = nullptr;
  QVBoxLayout* _rows = nullptr;
  QPushButton* _close = nullptr;
};

}  // namespace qdr
