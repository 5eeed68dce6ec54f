// ModalFrame: the shared dialog frame fills its parent, takes the keyboard while open and closes
// on Escape.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>

#include "screens_harness.h"
#include "ui/kit/modal_frame.h"

namespace qdr {
namespace {

class RowsModal : public ModalFrame {
 public:
  explicit RowsModal(QWidget* parent) : ModalFrame("RowsModal", "RowsCard", "BtnRowsClose", parent) {}
  QPushButton* a = nullptr;
  QPushButton* b = nullptr;
  void fill(int n) {
    clear_rows();
    a = new QPushButton("A", _card);
    b = new QPushButton("B", _card);
    add_row(a);
    add_row(b);
    for (int i = 2; i < n; ++i) add_row(new QLabel("row", _card));
    open_card("Rows");
  }
  QPushButton* close_button() const { return _close; }
};

TEST(KitModalFrame, FillsItsParentCyclesItsButtonsAndClosesOnEscape) {
  ScreensHarness h(1280, 720);
  auto* host = new QWidget(h.root());
  host->setGeometry(0, 0, 1280, 720);
  auto* modal = new RowsModal(host);
  h.show();
  EXPECT_TRUE(modal->isHidden());
  modal->fill(3);
  h.frames(2);
  EXPECT_TRUE(modal->isVisible());
  EXPECT_EQ(modal->geometry(), host->rect());
  host->setGeometry(0, 0, 900, 600);
  h.process_events();
  EXPECT_EQ(modal->geometry(), host->rect());
  // The rows' buttons, then the close button.
  EXPECT_EQ(modal->ring(), (std::vector<QAbstractButton*>{modal->a, modal->b, modal->close_button()}));
  // Refilled: the old buttons leave the ring at once.
  modal->fill(2);
  h.frames(1);
  EXPECT_EQ(modal->ring(), (std::vector<QAbstractButton*>{modal->a, modal->b, modal->close_button()}));
  h.key(Qt::Key_Escape);
  h.frames(1);
  EXPECT_TRUE(modal->isHidden());
}

}  // namespace
}  // namespace qdr
