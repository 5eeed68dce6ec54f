/*
 * Computes which part of a wrapper takes the pointer from its child widgets and applies it as the
 * wrapper's mask. A helper object owned by the wrapper filters events of the wrapper and its
 * direct children, and recomputes the mask when their geometry or visibility changes. Nested
 * wrappers pass the change upward, each one updating its parent's helper. The same helper keeps
 * the optional backdrop aligned beneath the wrapper.
 */
#include "ui/kit/pointer_pass.h"

#include <QChildEvent>
#include <QEvent>
#include <QPointer>
#include <QWidget>

namespace qdr {

namespace {

constexpr const char* PASS_PROPERTY = "qdr_pointer_pass";

class PointerPass : public QObject {
 public:
  PointerPass(QWidget* wrapper, QWidget* backdrop) : QObject(wrapper), _wrapper(wrapper), _backdrop(backdrop) {
    setObjectName("PointerPass");
    wrapper->installEventFilter(this);
    for (QObject* o : wrapper->children())
      if (o->isWidgetType()) o->installEventFilter(this);
    if (_backdrop) {
      _backdrop->setAttribute(Qt::WA_TransparentForMouseEvents, true);
      _backdrop->setParent(wrapper->parentWidget());
      // The backdrop is a sibling of the wrapper, not a child, so Qt's parent ownership would not
      // remove it along with the wrapper.
      QObject::connect(wrapper, &QObject::destroyed, _backdrop, &QObject::deleteLater);
      _follow();
    }
    update_mask();
  }

  void update_mask() {
    QRegion taken = pointer_region(_wrapper);
    // An empty mask would mean none at all; a point outside the widget masks everything.
    if (taken.isEmpty()) taken = QRegion(-2, -2, 1, 1);
    // Setting the mask only on a real change avoids needless work during the many events of a
    // layout pass.
    if (_wrapper->mask() != taken) _wrapper->setMask(taken);
    // A pass-through parent takes what this wrapper takes.
    QWidget* parent = _wrapper->parentWidget();
    if (parent && lets_pointer_through(parent))
      if (auto* pp = parent->findChild<PointerPass*>("PointerPass", Qt::FindDirectChildrenOnly)) pp->update_mask();
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    const QEvent::Type t = e->type();
    if (watched == _wrapper) {
      if (t == QEvent::ChildAdded) {
        QObject* c = static_cast<QChildEvent*>(e)->child();
        if (c->isWidgetType() && c != _backdrop) c->installEventFilter(this);
        update_mask();
      } else if (t == QEvent::ChildRemoved || t == QEvent::Resize || t == QEvent::Show ||
                 t == QEvent::LayoutRequest) {
        update_mask();
      }
      if (_backdrop && (t == QEvent::Move || t == QEvent::Resize || t == QEvent::Show || t == QEvent::Hide ||
                        t == QEvent::ShowToParent || t == QEvent::HideToParent || t == QEvent::ZOrderChange ||
                        t == QEvent::ParentChange))
        _follow();
      return false;
    }
    // A child that has moved to another parent still carries the filter; the parent test ignores
    // its events.
    if (watched->parent() == _wrapper &&
        (t == QEvent::Move || t == QEvent::Resize || t == QEvent::Show || t == QEvent::Hide ||
         t == QEvent::ShowToParent || t == QEvent::HideToParent))
      update_mask();
    return false;
  }

 private:
  void _follow() {
    if (!_backdrop) return;
    if (_backdrop->parentWidget() != _wrapper->parentWidget()) _backdrop->setParent(_wrapper->parentWidget());
    _backdrop->setGeometry(_wrapper->geometry());
    _backdrop->setVisible(!_wrapper->isHidden());
    // Showing or reparenting can change the sibling order, so the backdrop is put back directly
    // below the wrapper each time.
    _backdrop->stackUnder(_wrapper);
  }

  QWidget* _wrapper;
  QPointer<QWidget> _backdrop;
};

}  // namespace

void let_pointer_through(QWidget* wrapper, QWidget* backdrop) {
  if (!wrapper || lets_pointer_through(wrapper)) return;
  wrapper->setAttribute(Qt::WA_TransparentForMouseEvents, false);
  // The property must be set before the helper exists: its constructor computes the mask, and
  // pointer_region() would otherwise return the wrapper's whole rectangle.
  wrapper->setProperty(PASS_PROPERTY, true);
  new PointerPass(wrapper, backdrop);
}

bool lets_pointer_through(const QWidget* w) { return w && w->property(PASS_PROPERTY).toBool(); }

QRegion pointer_region(const QWidget* w) {
  if (!w) return {};
  if (!lets_pointer_through(w)) return w->mask().isEmpty() ? QRegion(w->rect()) : w->mask();
  QRegion taken;
  for (QObject* o : w->children()) {
    if (!o->isWidgetType()) continue;
    auto* c = static_cast<QWidget*>(o);
    // isHidden() rather than isVisible() is used, so hiding an ancestor does not empty the mask.
    if (c->isWindow() || c->isHidden() || c->testAttribute(Qt::WA_TransparentForMouseEvents)) continue;
    // The child's region starts at its own origin: a 30x20 child at (10, 5) contributes the
    // rectangle (10, 5, 30, 20) in the wrapper's coordinates.
    taken += pointer_region(c).translated(c->pos()) & c->geometry();
  }
  return taken & w->rect();
}

}  // namespace qdr
