#pragma once
// Hero portrait: shows a hero's portrait art and, for the portraits it knows, lays an animated
// light over it (a CPU effect with the named inputs of the lighting materials). The effect runs
// only while the control is visible and never in low-power mode.

#include <QImage>
#include <QPixmap>
#include <QString>
#include <QWidget>

#include <array>
#include <memory>
#include <string_view>

#include "art/hero_portrait_profiles.h"
#include "ui/kit/effect.h"
#include "ui/kit/asset_store.h"

namespace qdr {

class HeroPortrait : public QWidget {
  Q_OBJECT

 public:
  static constexpr const char* LIGHTING = "portrait_lighting";
  static constexpr const char* STARGATE = "stargate_portrait";
  static constexpr const char* STARGATE_ART = "assets/concepts/hero_frontier_stargate.jpg";
  static constexpr const std::array<PortraitProfile, 19>& PROFILES = kPortraitProfiles;

  explicit HeroPortrait(QWidget* parent = nullptr);
  ~HeroPortrait() override;

  // Shows the art (a null image shows nothing); `resource_path` is where it was loaded from in
  // the data directory, empty for a picture made from a plain file. Restarts the clock.
  void set_art(const QImage& art, const QString& resource_path = QString());
  // A picture of the asset store, with the path it was asked by.
  void set_art(const Picture& picture);

  // The profile of an art path: "stargate", a PROFILES key, or empty.
  static QString profile_for_path(const QString& resource_path);
  // 0.86 + 0.01 * (FNV-1a of the key mod 29).
  static double cadence_of(std::string_view key);
  // The effect of a profile, with its fixed inputs set (phase at 0); none for an empty profile.
  static std::unique_ptr<Effect> make_effect(const QString& profile);

  const QString& profile() const { return _profile; }
  // The effect on the control now (none while plain).
  const Effect* material() const { return _applied ? _effect.get() : nullptr; }
  const Effect* effect_object() const { return _effect.get(); }
  double clock() const { return _clock; }
  bool frame_work() const { return _frame_on; }
  const QImage& art() const { return _art; }

  // Frame callback: `dt` seconds of real time.
  void on_frame(double dt);
  void _sync();

 protected:
  void paintEvent(QPaintEvent* e) override;
  void showEvent(QShowEvent* e) override;
  void hideEvent(QHideEvent* e) override;

 private:
  void _set_frame_work(bool on);
  QRectF _art_rect() const;

  QImage _art;
  QString _profile;
  std::unique_ptr<Effect> _effect;
  bool _applied = false;
  double _clock = 0.0;
  int64_t _tick = -1;  // whole 24ths of a second last pushed
  bool _frame_on = false;
  QPixmap _scaled;  // the art pre-scaled to the current size
  QMetaObject::Connection _frame_conn;
};

}  // namespace qdr
