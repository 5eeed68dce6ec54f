#pragma once
// A CPU stand-in for a shader material: a named effect that takes a fixed set of named uniforms
// and paints over a picture with QPainter. Uniforms it does not declare are refused, so callers
// keep to the material's exact inputs.

#include <QPainter>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <cstdint>
#include <functional>
#include <map>

namespace qdr {

class Effect {
 public:
  // Paints over `target`, where the picture of `art_size` pixels is drawn.
  using PaintFn = std::function<void(QPainter&, const QRectF& target, const QSizeF& art_size, const Effect&)>;

  Effect(QString name, const QStringList& uniform_names, PaintFn paint);

  const QString& name() const { return _name; }
  QStringList uniform_names() const;
  bool takes(const QString& key) const { return _uniforms.count(key) > 0; }
  // False (and nothing stored) for a name the effect does not take.
  bool set_uniform(const QString& key, const QVariant& value);
  QVariant uniform(const QString& key) const;
  double number(const QString& key, double def = 0.0) const;
  // How many times a uniform was set, for pacing checks.
  int64_t pushes(const QString& key) const;

  void paint(QPainter& p, const QRectF& target, const QSizeF& art_size) const;

 private:
  QString _name;
  std::map<QString, QVariant> _uniforms;
  std::map<QString, int64_t> _pushes;
  PaintFn _paint;
};

}  // namespace qdr
