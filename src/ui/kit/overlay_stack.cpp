/*
 * Keeps a window's named overlays above its other child widgets. The stack is a child object of
 * the window, created on first request and found again by object name. It records depth, arrival
 * number, fill flag and owner for each overlay, while the widgets themselves stay ordinary
 * children of the root. An event filter on the root reacts to resizes and new or removed children,
 * so the order is restored without callers asking.
 */
#include "ui/kit/overlay_stack.h"

#include <QChildEvent>
#include <QEvent>
#include <QWidget>

#include <algorithm>

namespace qdr {

namespace {
constexpr const char* Z_PROPERTY = "qdr_overlay_z";
}

OverlayStack::OverlayStack(QWidget* root) : QObject(root), _root(root) {
  setObjectName(NODE_NAME);
  root->installEventFilter(this);
}

OverlayStack* OverlayStack::find_stack(const QWidget* widget) {
  if (!widget) return nullptr;
  return widget->window()->findChild<OverlayStack*>(NODE_NAME, Qt::FindDirectChildrenOnly);
}

OverlayStack* OverlayStack::of(QWidget* widget) {
  if (!widget) return nullptr;
  if (OverlayStack* s = find_stack(widget)) return s;
  return new OverlayStack(widget->window());
}

int OverlayStack::z_of(const QWidget* overlay) {
  if (!overlay) return 0;
  const QVariant v = overlay->property(Z_PROPERTY);
  return v.isValid() ? v.toInt() : 0;
}

QWidget* OverlayStack::find(const QString& name) const {
  if (!_root || name.isEmpty()) return nullptr;
  return _root->findChild<QWidget*>(name, Qt::FindDirectChildrenOnly);
}

QWidget* OverlayStack::take(const QString& name) {
  QWidget* old = find(name);
  if (old) _detach(old);
  return old;
}

void OverlayStack::_detach(QWidget* old) {
  // The entry goes before the widget is reparented, so no restack or resize pass handles it on the
  // way out.
  _entries.erase(std::remove_if(_entries.begin(), _entries.end(), [old](const Entry& e) { return e.w == old; }),
                 _entries.end());
  const QString name = old->objectName();
  old->hide();
  old->setParent(nullptr);
  // Detached widgets lose their name so a lookup never finds the old one.
  old->setObjectName(name + "_closed");
}

QWidget* OverlayStack::add(QWidget* overlay, const QString& name, int z, bool fill) {
  if (!overlay || !_root) return nullptr;
  QWidget* old = find(name);
  // Adding the open overlay again under its own name is not a replacement; without this it would
  // be detached and handed back for the caller to free.
  if (old == overlay) old = nullptr;
  if (old) take(name);
  // Dropping an earlier entry of the same widget gives it a fresh sequence number, so it moves to
  // the top of its depth.
  _entries.erase(std::remove_if(_entries.begin(), _entries.end(),
                                [overlay](const Entry& e) { return e.w.isNull() || e.w == overlay; }),
                 _entries.end());
  overlay->setObjectName(name);
  overlay->setProperty(Z_PROPERTY, z);
  // Recorded before setParent(), which sends ChildAdded to the root and so triggers a restack that
  // must already know this overlay.
  _entries.push_back(Entry{QPointer<QWidget>(overlay), z, _seq++, fill, _owner});
  if (overlay->parentWidget() != _root) overlay->setParent(_root);
  if (fill) overlay->setGeometry(_root->rect());
  overlay->show();
  restack();
  return old;
}

std::vector<QWidget*> OverlayStack::overlays() const {
  std::vector<const Entry*> live;
  for (const Entry& e : _entries)
    if (e.w && e.w->parentWidget() == _root) live.push_back(&e);
  std::stable_sort(live.begin(), live.end(), [](const Entry* a, const Entry* b) {
    const bool ca = a->w->objectName() == UNIT_CARD_NAME;
    const bool cb = b->w->objectName() == UNIT_CARD_NAME;
    // The card sorts last before depths are compared: with z 200 it still lands above a confirm
    // dialog with z 300.
    if (ca != cb) return cb;
    if (a->z != b->z) return a->z < b->z;
    return a->seq < b->seq;
  });
  std::vector<QWidget*> out;
  out.reserve(live.size());
  for (const Entry* e : live) out.push_back(e->w);
  return out;
}

int OverlayStack::close_owned_by(int owner) {
  std::vector<QWidget*> doomed;
  for (const Entry& e : _entries)
    if (e.owner == owner && e.w && e.w->parentWidget() == _root && !e.w->isHidden()) doomed.push_back(e.w);
  // A separate list is walked because _detach() erases from _entries. Deletion waits for the event
  // loop, so an overlay whose own handler led here outlives that handler.
  for (QWidget* w : doomed) {
    _detach(w);
    w->deleteLater();
  }
  return static_cast<int>(doomed.size());
}

void OverlayStack::restack() {
  if (!_root || _restacking) return;
  _restacking = true;
  // Each raise() puts a widget above all its siblings, so going bottom to top leaves the overlays
  // in list order.
  for (QWidget* w : overlays()) w->raise();
  // A unit card made without the stack still goes on top.
  if (QWidget* card = find(UNIT_CARD_NAME)) card->raise();
  _restacking = false;
}

bool OverlayStack::eventFilter(QObject* watched, QEvent* event) {
  // Compared as a plain object: the root may be half destroyed when its last events arrive.
  if (watched == parent() && _root) {
    if (event->type() == QEvent::Resize) {
      for (const Entry& e : _entries)
        if (e.fill && e.w && e.w->parentWidget() == _root) e.w->setGeometry(_root->rect());
    } else if (event->type() == QEvent::ChildAdded || event->type() == QEvent::ChildPolished) {
      auto* ce = static_cast<QChildEvent*>(event);
      if (ce->child() && ce->child()->isWidgetType()) restack();
    } else if (event->type() == QEvent::ChildRemoved) {
      // Only destroyed widgets are dropped here. One moved to another parent keeps its entry and
      // is skipped by the parent checks.
      _entries.erase(std::remove_if(_entries.begin(), _entries.end(), [](const Entry& e) { return e.w.isNull(); }),
                     _entries.end());
    }
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace qdr
