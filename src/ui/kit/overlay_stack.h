#pragma once
// OverlayStack: the named overlays (dialogs, result overlay, unit card) of one root window, kept
// as direct children of the root in z order above the screens: higher z above lower, equal z in
// the order added, and the unit card "UnitDetails" above everything whatever its z (it is opened
// from inside confirm dialogs yet must lie on top). Widgets added to the root later never cover
// an overlay. Overlays added with `fill` follow the root's size.
//
//   auto* stack = OverlayStack::of(host);                      // host->window()'s stack
//   if (QWidget* old = stack->add(dlg, "CyberConfirmOverlay", OverlayStack::Z_CONFIRM))
//     old->deleteLater();                                      // the replaced one, detached
//   stack->find("UnitDetails");

#include <QObject>
#include <QPointer>
#include <QString>

#include <vector>

class QWidget;

namespace qdr {

class OverlayStack : public QObject {
  Q_OBJECT

 public:
  static constexpr const char* NODE_NAME = "OverlayStack";
  static constexpr const char* UNIT_CARD_NAME = "UnitDetails";
  static constexpr int Z_DEFAULT = 100;
  static constexpr int Z_UNIT_CARD = 200;
  static constexpr int Z_CONFIRM = 300;

  // The stack of `widget`'s top-level window, made on first use.
  static OverlayStack* of(QWidget* widget);
  static OverlayStack* find_stack(const QWidget* widget);

  // Makes `overlay` a child of the root named `name` at depth `z` and shows it on top of its
  // depth. An overlay already open under that name is detached (hidden, no parent, no callbacks
  // run) and returned; the caller frees it. Returns nullptr when there was none.
  QWidget* add(QWidget* overlay, const QString& name, int z = Z_DEFAULT, bool fill = true);
  // The open overlay of that name (a direct child of the root), nullptr when none.
  QWidget* find(const QString& name) const;
  // Detaches the named overlay without freeing it; nullptr when none.
  QWidget* take(const QString& name);
  // Bottom to top.
  std::vector<QWidget*> overlays() const;
  bool has(const QString& name) const { return find(name) != nullptr; }

  QWidget* root() const { return _root; }
  void restack();

  // Whom overlays opened from now on belong to (the root screen's mode); 0 is nobody.
  void set_owner(int owner) { _owner = owner; }
  int owner() const { return _owner; }
  // Detaches the shown overlays opened under `owner` (no callbacks run) and frees them after the
  // frame; returns how many. Overlays already hidden are closing on their own and stay as they are.
  int close_owned_by(int owner);

  static int z_of(const QWidget* overlay);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  explicit OverlayStack(QWidget* root);
  void _detach(QWidget* overlay);

  struct Entry {
    QPointer<QWidget> w;
    int z;
    int64_t seq;
    bool fill;
    int owner;
  };
  std::vector<Entry> _entries;
  int64_t _seq = 0;
  int _owner = 0;
  bool _restacking = false;
  QPointer<QWidget> _root;
};

}  // namespace qdr
