#pragma once
// The three-step tutorials of the world map and of a battle. The overlay covers the window and
// lets every pointer event through (it only draws the pulsing corner brackets); the card that
// takes input is a sibling widget above it, so the game underneath stays playable. The done
// flags live in the meta-progress record and are read each time they are tested.

#include <functional>

#include <QList>
#include <QPointer>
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

  struct Step {
    QString icon;
    QString title;
    QString body;
  };

  static constexpr double PULSE_SPEED = 3.4;  // radians per second
  static constexpr int NARROW_BELOW = 1000;

  explicit TutorialOverlay(QWidget* parent = nullptr);
  ~TutorialOverlay() override;

  // mode "WORLD", anything else runs the battle tutorial.
  void maybe_show(const QString& mode, Targets targets, Blocker blocker = {});
  void dismiss();
  static void reset_tutorials();

  bool showing() const { return _showing; }
  const QString& mode() const { return _mode; }
  int step() const { return _step; }
  // This frame's targets in the overlay's own coordinates.
  const QList<QRect>& targets() const { return _targets; }
  // The targets that get brackets this frame.
  QList<QRect> bracketed_targets() const;
  QWidget* card() const { return _card; }
  QLabel* icon_label() const { return _icon; }
  QLabel* title_label() const { return _title; }
  QLabel* body_label() const { return _body; }
  QPushButton* skip_button() const { return _skip; }
  QPushButton* next_button() const { return _next; }
  bool narrow() const { return _narrow; }
  bool compact() const { return _compact; }
  double pulse() const { return _pulse; }

  // One frame of work; the frame clock calls it while a tutorial shows.
  void _frame(double dt);
  void _refresh_step();
  void _finish();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void moveEvent(QMoveEvent* event) override;

 private:
  static const char* _flag_for(const QString& mode);
  void _advance();
  void _apply_layout();
  void _apply_texts();
  void _place_card();
  void _set_frame_hook(bool on);
  bool _is_mobile() const;

  QString _mode;
  int _step = 0;
  QList<Step> _steps;
  double _pulse = 0.0;
  Targets _target_provider;
  Blocker _blocker_provider;
  QList<QRect> _targets;
  bool _narrow = false;
  bool _compact = false;
  bool _layout_ready = false;
  bool _showing = false;
  bool _card_shown = false;
  QMetaObject::Connection _frame_conn;

  QPointer<QWidget> _card;
  QWidget* _badge = nullptr;
  QLabel* _icon = nullptr;
  QLabel* _title = nullptr;
  QLabel* _body = nullptr;
  QPushButton* _skip = nullptr;
  QPushButton* _next = nullptr;
};

}  // namespace qdr
