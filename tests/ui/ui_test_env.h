#pragma once
// What every UI test shares, so tests pass alone, in one process and in any order:
// - ensure_app(): the one offscreen QApplication, the kit's style and an English LocaleMgr;
// - game_data(): the shipped data, loaded once;
// - ScopedNode<T>: a global service node (ThermalGuard, LocaleMgr, ...) that lives for one scope.
//   It takes the name while alive and gives it back to the node it displaced, so a test's own
//   node never leaves a later test without one (or with a dangling one).
//
//   ScopedNode<ThermalGuard> guard;       // ThermalGuard::instance() is this guard until scope end
//   guard->set_low_power_mode(true);
// - ScopedAssetRoots: other asset roots for one scope; the shared picture caches are emptied on
//   the way in and out, so no test draws with another test's stand-in art.

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <memory>
#include <utility>

#include "platform/service_nodes.h"

namespace qdr {

class DataLoader;

namespace ui_test {

void ensure_app();
const DataLoader& game_data();

template <class T>
class ScopedNode {
 public:
  // Builds the node at once; `Deferred` leaves it empty until emplace().
  template <class... Args>
  explicit ScopedNode(Args&&... args) {
    emplace(std::forward<Args>(args)...);
  }
  struct Deferred {};
  explicit ScopedNode(Deferred) {}
  ~ScopedNode() { reset(); }
  ScopedNode(const ScopedNode&) = delete;
  ScopedNode& operator=(const ScopedNode&) = delete;

  template <class... Args>
  T& emplace(Args&&... args) {
    reset();
    ensure_app();
    _displaced = service_nodes::find(T::NODE_NAME);
    _node = std::make_unique<T>(std::forward<Args>(args)...);
    return *_node;
  }
  // Destroys the node (it unregisters itself) and hands the name back.
  void reset() {
    if (!_node) return;
    _node.reset();
    if (_displaced && !service_nodes::find(T::NODE_NAME)) service_nodes::add(T::NODE_NAME, _displaced.data());
    _displaced = nullptr;
  }

  T* get() const { return _node.get(); }
  T* operator->() const { return _node.get(); }
  T& operator*() const { return *_node; }
  explicit operator bool() const { return _node != nullptr; }

 private:
  std::unique_ptr<T> _node;
  QPointer<QObject> _displaced;
};

class ScopedAssetRoots {
 public:
  explicit ScopedAssetRoots(const QStringList& roots);
  ~ScopedAssetRoots();
  ScopedAssetRoots(const ScopedAssetRoots&) = delete;
  ScopedAssetRoots& operator=(const ScopedAssetRoots&) = delete;

 private:
  QStringList _saved;
};

}  // namespace ui_test
}  // namespace qdr
