#pragma once
// The unit stage: the animated picture area of the unit card. One version of a unit, or its base
// and upgraded versions side by side, standing on a ground ring and idling: the art bends by its
// rig, flyers bob, a pulsing light rides on the art and tier 6 and 7 units are wrapped in motes.

#include <QImage>
#include <QWidget>

#include <map>
#include <tuple>
#include <vector>

#include "data/json_util.h"
#include "ui/cards/unit_pose.h"

namespace qdr {

class UnitStage : public QWidget {
  Q_OBJECT

 public:
  static constexpr int REDRAWS_PER_SECOND = 18;

  explicit UnitStage(QWidget* parent = nullptr);

  // One version, or base then upgraded, with their pictures (an entry may be null).
  void present(const std::vector<ojson>& versions, const std::vector<QImage>& textures, bool full = false);

  // Frame callback (only while the animation runs): `dt` seconds of real time.
  void on_frame(double dt);

  // Draws the stage into `size` (the paint event and the benchmark use this).
  void draw(QPainter& p, const QSizeF& size);

  const std::vector<ojson>& versions() const { return _versions; }
  bool moving() const { return _moving; }
  bool frame_work() const { return _frame_on; }
  bool full() const { return _full; }
  double clock() const { return _clock; }
  bool quiet() const { return _quiet; }
  int64_t redraws() const { return _redraws; }
  const std::map<int, Mesh>& meshes() const { return _meshes; }
  // Bakes drawn so far (each a cache hit or a new bake of the canvas).
  int64_t bakes_seen() const { return _bakes_seen; }

  // What the last draw put on screen, per version (for checks).
  struct Drawn {
    QRectF picture;
    QPointF centre;
    double span = 0;
    bool ring = false;
    bool deformed = false;
    bool light = false;
    QPointF light_at;
    QColor hue;
    bool motes = false;
    QString label;
    QColor tint;
    int label_size = 0;
    double label_baseline = 0;
  };
  const std::vector<Drawn>& drawn() const { return _drawn; }
  bool drew_divider() const { return _divider; }

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  void _redraw();
  const QImage& _plain(size_t i, QSize size);
  const QImage& _deformed(size_t i, int key, const Mesh& mesh, QSize size, QPoint* origin);
  void _set_frame_work(bool on);
  const QImage& _ring(double span, const QColor& tint);
  static bool _low_power();

  std::vector<ojson> _versions;
  std::vector<QImage> _textures;
  bool _full = false;
  double _clock = 0.0;
  bool _quiet = false;
  bool _moving = false;
  bool _frame_on = false;
  int64_t _tick = -1;
  int64_t _redraws = 0;
  std::map<int, Mesh> _meshes;
  int64_t _bakes_seen = 0;
  QImage _last_bake;
  QMetaObject::Connection _frame_conn;
  std::map<std::tuple<size_t, int, int>, QImage> _scaled;      // version, width, height
  std::map<std::tuple<int, QRgb>, QImage> _rings;              // span, tint
  std::vector<Drawn> _drawn;
  bool _divider = false;
};

}  // namespace qdr
