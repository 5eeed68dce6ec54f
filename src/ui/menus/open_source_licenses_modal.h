#pragma once
// The open-source licences notice over the settings dialog: a dim layer that takes every
// pointer event and a centred card with a title, a close button and the scrolling notice. It
// asks to close (close_requested) on its button, a touch outside the card or a real mouse press
// outside it; a press the platform made from a touch is ignored. Esc is the dialog's.

#include <QWidget>

class QLabel;
class QPushButton;
class QScrollArea;

namespace qdr {

class OpenSourceLicensesModal : public QWidget {
  Q_OBJECT

 public:
  OpenSourceLicensesModal(QWidget* parent, bool mobile, const QString& notice);
  void refresh_texts();

  QWidget* card() const { return _card; }
  QLabel* notice_label() const { return _notice; }
  QPushButton* close_button() const { return _close; }
  QScrollArea* scroll() const { return _scroll; }

 signals:
  void close_requested();

 protected:
  bool event(QEvent* e) override;
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

 private:
  void _fit();

  bool _mobile = false;
  QWidget* _card = nullptr;
  QLabel* _title = nullptr;
  QLabel* _subtitle = nullptr;
  QPushButton* _close = nullptr;
  QScrollArea* _scroll = nullptr;
  QLabel* _notice = nullptr;
};

}  // namespace qdr
