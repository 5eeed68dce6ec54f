#include "ui/shell/main_app.h"

#include <QLabel>
#include <QVBoxLayout>

namespace qdr {

MainApp::MainApp(QWidget* parent) : QWidget(parent) {
  setObjectName("MainApp");
  setWindowTitle("Quendrel");
  resize(1280, 720);
  _data.load_all();
  auto* layout = new QVBoxLayout(this);
  auto* title = new QLabel("Quendrel", this);
  title->setTextFormat(Qt::PlainText);
  title->setAlignment(Qt::AlignCenter);
  QFont f = title->font();
  f.setPointSize(36);
  f.setBold(true);
  title->setFont(f);
  layout->addWidget(title);
  setStyleSheet("background-color: #0B1020; color: #E2E8F0;");
}

}  // namespace qdr
