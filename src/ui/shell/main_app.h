#pragma once
// The root screen: owns the game data and every view.

#include <QWidget>

#include "data/data_loader.h"

namespace qdr {

class MainApp : public QWidget {
  Q_OBJECT
 public:
  explicit MainApp(QWidget* parent = nullptr);
  const DataLoader& data() const { return _data; }

 private:
  DataLoader _data;
};

}  // namespace qdr
