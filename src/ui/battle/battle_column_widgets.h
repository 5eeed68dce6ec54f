#pragma once
// Small painted controls of the battle bars: a commander card and a pooled turn-strip entry (the box
// label, box panel and picture box are the kit's). All texts are plain text.

#include <string>

#include <QColor>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

#include "ui/kit/picture_box.h"
#include "ui/kit/style_box.h"

namespace qdr {

class DataLoader;
struct BattleHeroState;
struct BattleStack;

// Looks and names shared by the battle bars.
inline const QColor PLAYER_SIDE("#38BDF8");
inline const QColor ENEMY_SIDE("#EF4444");
inline const QColor DEPLOY_SIDE("#FACC15");
QString unit_display_name(const DataLoader& loader, const BattleStack& s);
QImage unit_picture(const std::string& unit_id);
// A side led by a named force rather than a hero (no stats, no intel).
bool force_side(const BattleHeroState& h);
// Looks kept as a key on the control, so an unchanged look is not installed again.
bool same_look(QWidget* w, const QString& key);
// A plain bar button, styled, that takes no focus.
QPushButton* bar_button(QWidget* parent, const char* name);

// A commander card: portrait, name line over meta line; mirrored for the right-hand side.
// `brightness` above 1 lightens it (the pulse of the side to act).
class CommanderCard : public QPushButton {
  Q_OBJECT

 public:
  CommanderCard(bool mirrored, QWidget* parent = nullptr);
  PictureBox* portrait = nullptr;
  QLabel* name_lbl = nullptr;
  QLabel* meta_lbl = nullptr;

  void set_lines(const QString& name, const QString& meta);
  const QString& full_name() const { return _name; }
  const QString& full_meta() const { return _meta; }
  // Room for both lines, up to `cap` pixels wide.
  void set_width_cap(int cap);
  QSize sizeHint() const override;
  double brightness() const { return _brightness; }
  void set_brightness(double b);
  // The looping pulse of the active card, on the frame clock.
  bool pulsing() const { return _pulsing; }
  void start_pulse();
  void stop_pulse();
  void advance_pulse(double dt);
  static constexpr double PULSE_PEAK = 1.22;
  static constexpr double PULSE_HALF_SEC = 0.6;

 protected:
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

 private:
  void _elide_lines();
  bool _mirrored;
  QString _name, _meta;
  int _cap = 360;
  double _brightness = 1.0;
  bool _pulsing = false;
  double _pulse_t = 0.0;
};

// One entry of the turn strip: the unit picture with its count badge. Kept in a pool and
// re-filled on every refresh.
class QueueEntry : public QPushButton {
  Q_OBJECT

 public:
  explicit QueueEntry(QWidget* parent = nullptr);
  int stack_idx = -1;
  void set_picture(const QImage& img);
  void set_count(int64_t count, const QColor& side, int badge_w, int badge_h, int font_px);
  void set_insets(int side, int top, int bottom);

 signals:
  void hovered(int stack_idx);
  void unhovered();

 protected:
  void paintEvent(QPaintEvent* e) override;
  void enterEvent(QEnterEvent* e) override;
  void leaveEvent(QEvent* e) override;

 private:
  QImage _img;
  QImage _scaled;
  QString _count;
  QColor _side;
  int _badge_w = 18, _badge_h = 14, _badge_font = 11;
  int _inset_x = 5, _inset_top = 4, _inset_bottom = 7;
};

}  // namespace qdr
