// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#include "assets.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>

namespace assets {
namespace {

constexpr int W = backgroundWidth;
constexpr int H = backgroundHeight;

// The game stands its five targets at fixed boxes; each target's foot rests
// on the box's bottom edge, so every box gets something to stand on there.
struct Spot {
  int x, y;
};
constexpr Spot spots[] = {{168, 104}, {280, 24}, {304, 176}, {40, 72}, {8, 184}};
constexpr int spotWidth = 41;
constexpr int spotHeight = 57;

// Areas the game writes red text over; kept plain and light.
constexpr QRect titleArea(88, 128, 213, 38);
constexpr QRect scoreArea(328, 264, 24, 24);

constexpr int counterTop = 246;
constexpr int beamBottom = 10;
constexpr int awningBottom = 42;
constexpr int stripeWidth = 22;

const QColor seamColour(128, 74, 36);

void drawStar(QPainter& p, QPointF c, double r, const QColor& colour) {
  QPainterPath path;
  for (int i = 0; i < 10; ++i) {
    const double a = -M_PI / 2 + i * M_PI / 5;
    const double rr = (i % 2) ? r * 0.45 : r;
    const QPointF pt(c.x() + rr * std::cos(a), c.y() + rr * std::sin(a));
    if (i == 0)
      path.moveTo(pt);
    else
      path.lineTo(pt);
  }
  path.closeSubpath();
  p.setPen(QPen(QColor(160, 90, 30), 1.2));
  p.setBrush(colour);
  p.drawPath(path);
}

void drawBackWall(QPainter& p, Prng& rng) {
  const QColor planks[] = {QColor(230, 176, 112), QColor(220, 162, 100), QColor(236, 186, 124),
                           QColor(226, 168, 106)};
  constexpr int plankHeight = 16;
  for (int y = awningBottom - 10, row = 0; y < counterTop; y += plankHeight, ++row) {
    const QColor base = planks[rng.next() % 4];
    QLinearGradient shade(0, y, 0, y + plankHeight);
    shade.setColorAt(0.0, base.lighter(108));
    shade.setColorAt(1.0, base.darker(108));
    p.fillRect(0, y, W, plankHeight, shade);

    // Grain: a few faint wavy lines along the plank.
    p.setBrush(Qt::NoBrush);
    for (int g = 0; g < 3; ++g) {
      const double gy = y + 3 + rng.range(0, plankHeight - 6);
      const double phase = rng.range(0, 6.28);
      const double wave = rng.range(0.4, 1.4);
      QPainterPath grain;
      grain.moveTo(0, gy);
      for (int x = 8; x <= W; x += 8) grain.lineTo(x, gy + wave * std::sin(phase + x * 0.045));
      p.setPen(QPen(QColor(150, 92, 46, 60), 1));
      p.drawPath(grain);
    }

    // Seam under each plank and staggered butt joints with nails; no
    // joints behind the title so the lettering sits on clean boards.
    p.fillRect(0, y + plankHeight - 1, W, 1, seamColour);
    const QRect plank(0, y, W, plankHeight);
    const int offset = (row % 2) ? 40 : 100;
    for (int jx = offset; jx < W; jx += 120) {
      if (plank.intersects(titleArea.adjusted(-8, 0, 8, 0)) && jx > titleArea.left() - 8 &&
          jx < titleArea.right() + 8)
        continue;
      p.fillRect(jx, y, 1, plankHeight - 1, seamColour);
      p.setPen(Qt::NoPen);
      p.setBrush(QColor(90, 60, 40));
      p.drawEllipse(QPointF(jx - 4, y + 4), 1.2, 1.2);
      p.drawEllipse(QPointF(jx + 4, y + plankHeight - 5), 1.2, 1.2);
    }
  }

  // A soft pool of lamp light in the middle of the wall, where the title goes.
  {
    const QPointF c = QRectF(titleArea).center();
    QRadialGradient pool(QPointF(0, 0), 1.0);
    pool.setColorAt(0.0, QColor(255, 244, 216, 120));
    pool.setColorAt(0.6, QColor(255, 240, 206, 70));
    pool.setColorAt(1.0, QColor(255, 236, 200, 0));
    QBrush brush(pool);
    brush.setTransform(QTransform().translate(c.x(), c.y()).scale(150, 62));
    p.fillRect(0, awningBottom, W, counterTop - awningBottom, brush);
  }

  // Painted stars in the gaps between the targets: one each side of the
  // middle target up top, and a row along the lower boards.
  drawStar(p, QPointF(124, 86), 7, QColor(120, 200, 255));
  drawStar(p, QPointF(242, 86), 7, QColor(140, 230, 140));
  for (int i = 0; i < 5; ++i)
    drawStar(p, QPointF(102 + i * 46, 208), 6,
             (i % 2) ? QColor(120, 200, 255) : QColor(255, 236, 120));

  // Shade under the awning.
  QLinearGradient shadow(0, awningBottom, 0, awningBottom + 22);
  shadow.setColorAt(0.0, QColor(40, 16, 0, 110));
  shadow.setColorAt(1.0, QColor(40, 16, 0, 0));
  p.fillRect(0, awningBottom, W, 22, shadow);
}

// Top face and front edge of a board whose top is seen at footY.
void drawBoard(QPainter& p, int x0, int x1, int footY, int frontBottom) {
  const int w = x1 - x0;
  p.fillRect(x0, footY - 4, w, 6, QColor(248, 214, 154));
  p.fillRect(x0, footY - 4, w, 1, QColor(255, 236, 196));
  QLinearGradient front(0, footY + 2, 0, frontBottom);
  front.setColorAt(0.0, QColor(188, 120, 60));
  front.setColorAt(1.0, QColor(146, 86, 38));
  p.fillRect(x0, footY + 2, w, frontBottom - footY - 2, front);
  p.fillRect(x0, footY + 2, w, 1, QColor(120, 66, 28));
  p.fillRect(x0, frontBottom - 1, w, 1, QColor(90, 48, 20));
  p.fillRect(x0, footY - 4, 1, frontBottom - footY + 4, QColor(110, 60, 24));
  p.fillRect(x1 - 1, footY - 4, 1, frontBottom - footY + 4, QColor(110, 60, 24));
}

// A short shelf fixed to the wall on two brackets.
void drawWallShelf(QPainter& p, int x0, int x1, int footY) {
  const int frontBottom = footY + 9;
  QLinearGradient drop(0, frontBottom, 0, frontBottom + 10);
  drop.setColorAt(0.0, QColor(60, 24, 0, 120));
  drop.setColorAt(1.0, QColor(60, 24, 0, 0));
  p.fillRect(x0 + 2, frontBottom, x1 - x0 - 4, 10, drop);

  p.setPen(QPen(QColor(96, 52, 22), 1));
  p.setBrush(QColor(160, 96, 44));
  for (const double bx : {double(x0 + 7), double(x1 - 17)}) {
    const QPointF bracket[] = {{bx, double(frontBottom)},
                               {bx + 10, double(frontBottom)},
                               {bx + 3, double(frontBottom + 11)},
                               {bx, double(frontBottom + 11)}};
    p.drawPolygon(bracket, 4);
  }
  drawBoard(p, x0, x1, footY, frontBottom);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(90, 60, 40));
  p.drawEllipse(QPointF(x0 + 4, footY + 5.5), 1.2, 1.2);
  p.drawEllipse(QPointF(x1 - 5, footY + 5.5), 1.2, 1.2);
}

// A painted block standing on the counter top.
void drawPedestal(QPainter& p, int x0, int x1, int footY) {
  const int base = counterTop + 6;
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(60, 24, 0, 90));
  p.drawEllipse(QRectF(x0 - 3, base - 3, x1 - x0 + 6, 6));
  drawBoard(p, x0, x1, footY, base);
  if (base - footY >= 14) {
    // Tall enough for a gold band and a star on the front.
    p.fillRect(x0 + 1, footY + 5, x1 - x0 - 2, 2, QColor(255, 206, 60));
    p.fillRect(x0 + 1, base - 4, x1 - x0 - 2, 2, QColor(255, 206, 60));
    drawStar(p, QPointF((x0 + x1) / 2.0, (footY + 7 + base - 4) / 2.0), 4, QColor(255, 236, 120));
  } else {
    p.fillRect(x0 + 1, (footY + 2 + base) / 2, x1 - x0 - 2, 1, QColor(255, 206, 60));
  }
}

void drawStands(QPainter& p) {
  for (const Spot& s : spots) {
    const int footY = s.y + spotHeight;
    const int x0 = std::max(s.x - 5, 1);
    const int x1 = std::min(s.x + spotWidth + 4, W - 1);
    if (footY >= counterTop - 20)
      drawPedestal(p, x0, x1, footY);
    else
      drawWallShelf(p, x0, x1, footY);
  }
}

// Left curtain; the right one is its mirror image. Kept narrow and gathered
// tight so the targets near the sides stay clear of it.
void drawCurtain(QPainter& p) {
  QPainterPath drape;
  drape.moveTo(0, beamBottom);
  drape.lineTo(34, beamBottom);
  drape.cubicTo(32, 70, 20, 120, 15, 152);
  drape.cubicTo(18, 190, 26, 220, 30, counterTop + 4);
  drape.lineTo(0, counterTop + 4);
  drape.closeSubpath();

  QLinearGradient folds(0, 0, 12, 0);
  folds.setSpread(QGradient::RepeatSpread);
  folds.setColorAt(0.00, QColor(120, 8, 24));
  folds.setColorAt(0.35, QColor(196, 26, 44));
  folds.setColorAt(0.55, QColor(236, 74, 84));
  folds.setColorAt(0.75, QColor(196, 26, 44));
  folds.setColorAt(1.00, QColor(120, 8, 24));
  p.setPen(Qt::NoPen);
  p.setBrush(folds);
  p.drawPath(drape);

  // Deeper shade towards the outer edge.
  QLinearGradient depth(0, 0, 34, 0);
  depth.setColorAt(0.0, QColor(40, 0, 10, 120));
  depth.setColorAt(1.0, QColor(40, 0, 10, 0));
  p.setBrush(depth);
  p.drawPath(drape);

  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(QColor(90, 4, 16), 2));
  p.drawPath(drape);

  // Gold tie-back with a tassel.
  p.setPen(QPen(QColor(150, 100, 20), 1.5));
  p.setBrush(QColor(246, 196, 60));
  p.drawRoundedRect(QRectF(-4, 146, 24, 10), 4, 4);
  QPainterPath tassel;
  tassel.moveTo(16, 155);
  tassel.lineTo(22, 172);
  tassel.lineTo(11, 172);
  tassel.closeSubpath();
  p.drawPath(tassel);
  p.drawEllipse(QPointF(16, 156), 3, 3);
}

void drawAwning(QPainter& p) {
  const QColor red(214, 36, 40);
  const QColor cream(255, 242, 210);
  for (int i = 0; i * stripeWidth < W; ++i) {
    const int x = i * stripeWidth;
    const QColor base = (i % 2) ? cream : red;
    QLinearGradient cloth(x, 0, x + stripeWidth, 0);
    cloth.setColorAt(0.0, base.lighter(106));
    cloth.setColorAt(1.0, base.darker(112));
    p.setPen(Qt::NoPen);
    p.setBrush(cloth);
    p.drawRect(x, beamBottom, stripeWidth, awningBottom - beamBottom);

    // Scalloped valance edge.
    p.setPen(QPen(base.darker(150), 1.5));
    p.drawChord(QRectF(x, awningBottom - 10, stripeWidth, 20), 180 * 16, 180 * 16);
    p.setPen(Qt::NoPen);
    p.drawRect(x, awningBottom - 10, stripeWidth, 10);
  }

  // The awning rolls away from the viewer at the top.
  QLinearGradient roll(0, beamBottom, 0, awningBottom);
  roll.setColorAt(0.0, QColor(0, 0, 0, 90));
  roll.setColorAt(0.5, QColor(0, 0, 0, 0));
  p.fillRect(0, beamBottom, W, awningBottom - beamBottom, roll);

  // Top beam with a row of marquee bulbs.
  QLinearGradient beam(0, 0, 0, beamBottom);
  beam.setColorAt(0.0, QColor(120, 20, 30));
  beam.setColorAt(1.0, QColor(70, 8, 16));
  p.fillRect(0, 0, W, beamBottom, beam);
  for (int x = 11; x < W; x += stripeWidth) {
    QRadialGradient glow(QPointF(x, 5), 7);
    glow.setColorAt(0.0, QColor(255, 250, 200, 255));
    glow.setColorAt(0.45, QColor(255, 214, 60, 255));
    glow.setColorAt(1.0, QColor(255, 180, 0, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(glow);
    p.drawEllipse(QPointF(x, 5), 7, 7);
  }
}

void drawCounter(QPainter& p) {
  QLinearGradient drop(0, counterTop - 8, 0, counterTop);
  drop.setColorAt(0.0, QColor(60, 24, 0, 0));
  drop.setColorAt(1.0, QColor(60, 24, 0, 110));
  p.fillRect(0, counterTop - 8, W, 8, drop);

  QLinearGradient top(0, counterTop, 0, counterTop + 10);
  top.setColorAt(0.0, QColor(252, 220, 160));
  top.setColorAt(1.0, QColor(210, 156, 92));
  p.fillRect(0, counterTop, W, 10, top);
  p.fillRect(0, counterTop + 10, W, 1, QColor(110, 60, 24));

  // The front is painted red up to a plain wooden board at the right end,
  // where the score is shown.
  const int boardLeft = scoreArea.left() - 8;
  const int frontTop = counterTop + 11;
  QLinearGradient front(0, frontTop, 0, H);
  front.setColorAt(0.0, QColor(204, 36, 44));
  front.setColorAt(1.0, QColor(150, 16, 28));
  p.fillRect(0, frontTop, boardLeft, H - frontTop, front);
  p.fillRect(0, counterTop + 14, boardLeft, 3, QColor(255, 206, 60));
  p.fillRect(0, H - 5, boardLeft, 3, QColor(255, 206, 60));

  QLinearGradient board(0, frontTop, 0, H);
  board.setColorAt(0.0, QColor(252, 230, 186));
  board.setColorAt(1.0, QColor(238, 206, 154));
  p.fillRect(boardLeft, frontTop, W - boardLeft, H - frontTop, board);
  p.fillRect(boardLeft, frontTop, 2, H - frontTop, QColor(110, 60, 24));
  p.fillRect(boardLeft + 2, frontTop, 1, H - frontTop, QColor(255, 244, 220));

  p.setPen(QPen(QColor(130, 60, 10), 1.2));
  for (int i = 0; i < 10; ++i) {
    const double cx = 16 + i * 32;
    const double cy = (counterTop + 17 + H - 5) / 2.0;
    const QPointF diamond[] = {{cx, cy - 8}, {cx + 11, cy}, {cx, cy + 8}, {cx - 11, cy}};
    p.setBrush((i % 2) ? QColor(255, 214, 64) : QColor(90, 170, 240));
    p.drawPolygon(diamond, 4);
  }
}

}  // namespace

// Fairground shooting-gallery booth: striped awning with bulbs, narrow red
// curtains at the sides, a plank back wall with a shelf or block under each
// target, and a counter at the bottom.
QImage drawBackground() {
  QImage img(W, H, QImage::Format_RGB32);
  img.fill(QColor(226, 168, 104));
  Prng rng;
  {
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    drawBackWall(p, rng);
    drawCurtain(p);
    p.save();
    p.translate(W, 0);
    p.scale(-1, 1);
    drawCurtain(p);
    p.restore();
    drawAwning(p);
    drawCounter(p);
    drawStands(p);
  }
  return img.convertToFormat(QImage::Format_RGB888);
}

}  // namespace assets
