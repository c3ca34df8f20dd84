// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

// The floor for click to photon and tick to photon: a minimal Qt widget, 160x100, filled with
// one colour that it swaps on each click (the left button released over it, as the game's
// controls are clicked), the least a Qt program does to answer a click on screen.
//
//   marrowtide_floor_click_widget         swaps on each click
//   marrowtide_floor_click_widget tick    also starts a precise 500 ms timer on the first
//                                         click, and swaps on each of its ticks

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QWidget>
#include <cstring>

namespace {

class SwappingWidget : public QWidget {
 public:
  explicit SwappingWidget(bool ticking) : ticking_(ticking) {
    setWindowTitle("Marrowtide click floor");
    setFixedSize(160, 100);
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setInterval(500);
    QObject::connect(&timer_, &QTimer::timeout, this, [this] { Swap(); });
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter(this).fillRect(rect(), dark_ ? Qt::black : Qt::white);
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() != Qt::LeftButton) return;
    Swap();
    if (ticking_ && !timer_.isActive()) timer_.start();
  }

 private:
  void Swap() {
    dark_ = !dark_;
    update();
  }

  bool ticking_;
  bool dark_ = false;
  QTimer timer_;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  SwappingWidget widget(argc == 2 && std::strcmp(argv[1], "tick") == 0);
  widget.show();
  return application.exec();
}
