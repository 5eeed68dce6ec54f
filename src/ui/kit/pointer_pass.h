#pragma once
// Wrappers that let the pointer through their empty space while their children keep taking it.
// Qt::WA_TransparentForMouseEvents hides a widget's whole subtree from the pointer, so on a
// wrapper it kills every button inside; here the wrapper gets a mask made of its children's
// rectangles instead, kept current as they move, resize, show and hide. Where the mask leaves
// out, the window's hit test (QWidget::childAt) looks past the wrapper to what lies below, so a
// press, drag or wheel over the gaps reaches it.
//
//   auto* bar = new QWidget(stage);
//   let_pointer_through(bar);                  // only the islands inside take the pointer
//   let_pointer_through(panel, backdrop);      // a panel with a look of its own (see below)
//
// The mask clips painting as well: a wrapper that paints something itself hands that to a
// `backdrop`, a leaf widget the helper keeps under the wrapper (same parent, same geometry and
// visibility) and makes transparent to the pointer. For the same reason a direct child that is
// transparent to the pointer is left out of the mask and so not drawn: decorations belong
// inside the children that take the pointer.

#include <QRegion>

class QWidget;

namespace qdr {

void let_pointer_through(QWidget* wrapper, QWidget* backdrop = nullptr);
// True for a wrapper made by let_pointer_through.
bool lets_pointer_through(const QWidget* w);
// The part of `w` (in its own coordinates) that takes the pointer: its whole rectangle, or for a
// pass-through wrapper what its children take.
QRegion pointer_region(const QWidget* w);

}  // namespace qdr
