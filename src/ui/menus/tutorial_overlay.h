#pragma once
// The tutorial card layer of the world and battle modes: three steps, each pointing at screen
// rectangles, hidden while a dialog is open. A plain card for now; the menus replace the body.

#include <functional>

#include <QList>
#include <QRect>
#include <QString>
#include <QWidget>

class QLabel;
class QPushButton;

namespace qdr {

class TutorialOverlay : public QWidget {
  Q_OBJECT

 public:
  using Targets = std::function<QList<QRect>(int step)>;
  using Blocker = std::function<bool()>;

  explicit TutorialOverlay(QWidget* parent = nullptr);

  // mode "WORLD" or "BATTLE".
  void maybe_show(const QString& mode, Targets targets, Blocker blocker);
  void dismiss();
  // One frame: the card hides while the blocker says a dialog is open.
  void tick();

  bool active() const { return _active; }
  const QString& mode() const { return _mode; }
  int step() const { return _step; }
  const QList<QRect>& highlights() const { return _highlights; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void _show_step();
  void _next();

  bool _active = false;
  bool _frame_hooked = false;
  QString _mode;
  int _step = 0;
  Targets _targets;
  Blocker _blocker;
  QList<QRect> _highlights;
  QWidget* _card = nullptr;
  QLabel* _text = nullptr;
  QPushButton* _next_btn = nullptr;
};

}  // namespace qdr
