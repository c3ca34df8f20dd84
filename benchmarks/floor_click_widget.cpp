// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

// The floor for click to photon and tick to photon: a minimal Qt widget, 160x100, filled with
// one colour that it swaps on each click (the left button released over it, as the game's
// controls are clicked), the least a Qt program does to answer a click on screen.
//
//   marrowtide_floor_click_widget         swaps on each click
//   marrowtide_floor_click_widget tick    a "Старт" push button along the bottom (as the game's
//                                         Start, it repaints when pressed and clicks when
//                                         released) starts a precise 500 ms timer; the area
//                                         above it swaps on each tick
//
// The timer is started with QObject::startTimer, as the game's is, so that the bench's timer
// start probe sees both alike.

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTimerEvent>
#include <QWidget>
#include <cstring>

namespace {

class SwappingWidget : public QWidget {
 public:
  explicit SwappingWidget(bool ticking) {
    setWindowTitle("Marrowtide click floor");
    setFixedSize(160, 100);
    if (ticking) {
      auto* start = new QPushButton(QString::fromUtf8("Старт"), this);
      start->setGeometry(0, 75, 160, 25);
      QObject::connect(start, &QPushButton::clicked, this, [this] {
        if (timer_ == 0) timer_ = startTimer(500, Qt::PreciseTimer);
      });
    }
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter(this).fillRect(rect(), dark_ ? Qt::black : Qt::white);
  }
  void timerEvent(QTimerEvent* event) override {
    if (event->timerId() == timer_) Swap();
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton) Swap();
  }

 private:
  void Swap() {
    dark_ = !dark_;
    update();
  }

  bool dark_ = false;
  int timer_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  SwappingWidget widget(argc == 2 && std::strcmp(argv[1], "tick") == 0);
  widget.show();
  return application.exec();
}
