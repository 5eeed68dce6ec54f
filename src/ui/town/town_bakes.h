#pragma once
// TownBakes: the town screen's pictures loaded or baked once — resource icons, landmark crops
// (with a split academy's annex), the framed 56 x 56 card tiles, unit pictures and the fitted
// card icons — held on one BakeCache by typed key. Landmark crops belong to the town shown and go
// when another is bound; the rest do not change while the game runs.

#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QString>
#include <memory>
#include <tuple>

#include "ui/kit/bake_cache.h"

namespace qdr {

class TownBakes {
 public:
  TownBakes();

  // assets/resources/<code>.png, by lower-case code.
  QImage resource_icon(const QString& code);
  // The cropped landmark picture of `art_id`, or the annex of a split academy's art.
  QImage landmark(const QString& art_id, bool annex);
  // `source` cropped to its used pixels on a rounded tile, lit when `unlocked`.
  QImage framed_icon(const QImage& source, const QColor& accent, bool unlocked);
  // assets/units/<id>.png; null for an id that cannot name a file.
  QImage unit_picture(const QString& uid);
  // `source` fitted into a square of `side`, kept under `key`.
  QPixmap fitted_icon(const QString& key, const QImage& source, int side);
  // Another town is bound: its landmark crops go.
  void drop_town();

  // What is held (tests read them).
  int framed_count() const;
  int landmark_count() const;
  bool has_landmark(const QString& art_id, bool annex) const;

 private:
  BakeCache _cache;
};

}  // namespace qdr
