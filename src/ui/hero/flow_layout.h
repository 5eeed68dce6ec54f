/*
 * Declares a wrapping layout that owns its items and whose height follows from the width it is
 * given.
 */
#pragma once
// FlowLayout: items left to right, wrapping onto new lines (the hero sheet's army row).

#include <QLayout>
#include <QList>

namespace qdr {

class FlowLayout : public QLayout {
 public:
  explicit FlowLayout(QWidget* parent = nullptr, int spacing = 8);
  ~FlowLayout() override;

  void addItem(QLayoutItem* item) override;
  int count() const override { return static_cast<int>(_items.size()); }
  QLayoutItem* itemAt(int index) const override;
  QLayoutItem* takeAt(int index) override;
  Qt::Orientations expandingDirections() const override { return {}; }
  bool hasHeightForWidth() const override { return true; }
  // A trial run of _place() that moves nothing; the zero height is harmless because placement
  // looks only at the width.
  int heightForWidth(int width) const override { return _place(QRect(0, 0, width, 0), false); }
  QSize minimumSize() const override;
  // The hint knows nothing of wrapping, so a parent has to ask heightForWidth() for the real
  // height.
  QSize sizeHint() const override { return minimumSize(); }
  void setGeometry(const QRect& rect) override;

 private:
  int _place(const QRect& rect, bool apply) const;
  QList<QLayoutItem*> _items;
  int _gap;
};

}  // namespace qdr
