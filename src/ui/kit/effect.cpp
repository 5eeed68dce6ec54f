/*
 * Keeps the declared uniform names as the keys of one map and passes the effect itself to its
 * paint function, which reads the current values back from it.
 */
#include "ui/kit/effect.h"

namespace qdr {

Effect::Effect(QString name, const QStringList& uniform_names, PaintFn paint)
    : _name(std::move(name)), _paint(std::move(paint)) {
  for (const QString& u : uniform_names) _uniforms[u] = QVariant();
}

QStringList Effect::uniform_names() const {
  QStringList out;
  for (const auto& [k, v] : _uniforms) out << k;
  return out;
}

// Finds the key instead of indexing, because indexing would add an undeclared name. The push count
// rises even when the value is unchanged.
bool Effect::set_uniform(const QString& key, const QVariant& value) {
  auto it = _uniforms.find(key);
  if (it == _uniforms.end()) return false;
  it->second = value;
  ++_pushes[key];
  return true;
}

QVariant Effect::uniform(const QString& key) const {
  auto it = _uniforms.find(key);
  return it == _uniforms.end() ? QVariant() : it->second;
}

// A declared uniform not yet set holds an invalid QVariant, whose conversion fails, so the result
// is def.
double Effect::number(const QString& key, double def) const {
  const QVariant v = uniform(key);
  bool ok = false;
  const double d = v.toDouble(&ok);
  return ok ? d : def;
}

int64_t Effect::pushes(const QString& key) const {
  auto it = _pushes.find(key);
  return it == _pushes.end() ? 0 : it->second;
}

void Effect::paint(QPainter& p, const QRectF& target, const QSizeF& art_size) const {
  if (_paint && !target.isEmpty() && !art_size.isEmpty()) _paint(p, target, art_size, *this);
}

}  // namespace qdr
