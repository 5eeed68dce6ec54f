#pragma once
// The global service nodes (LocaleMgr, QuendrelApi, ThermalGuard, ...) reached by name.
// A node registers itself when built and leaves when destroyed; lookups of a node that is
// gone give nullptr.

#include <QObject>
#include <QString>

namespace qdr::service_nodes {

// Registers `node` under `name`, replacing an earlier node of that name.
void add(const QString& name, QObject* node);
// Removes `node` if it is the one registered under `name`.
void remove(const QString& name, QObject* node);
QObject* find(const QString& name);

template <class T>
T* get(const QString& name) {
  return qobject_cast<T*>(find(name));
}

}  // namespace qdr::service_nodes
