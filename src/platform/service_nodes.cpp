/*
 * Keeps a table of names and weak pointers that do not own their nodes; QPointer turns null when
 * its object is destroyed.
 */
#include "platform/service_nodes.h"

#include <QHash>
#include <QPointer>

namespace qdr::service_nodes {

namespace {
QHash<QString, QPointer<QObject>>& registry() {
  static QHash<QString, QPointer<QObject>> nodes;
  return nodes;
}
}  // namespace

void add(const QString& name, QObject* node) { registry().insert(name, QPointer<QObject>(node)); }

void remove(const QString& name, QObject* node) {
  auto it = registry().find(name);
  // A node replaced under its name cannot remove its successor; dead entries may go too.
  if (it != registry().end() && (it.value().isNull() || it.value().data() == node)) registry().erase(it);
}

QObject* find(const QString& name) {
  auto it = registry().constFind(name);
  return it == registry().constEnd() ? nullptr : it.value().data();
}

}  // namespace qdr::service_nodes
