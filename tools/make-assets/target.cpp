// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#include "assets.h"

#include <QPainter>
#include <QPainterPath>

namespace assets {
namespace {

// The game keys out pure white, so figure highlights use this instead.
const QColor offWhite(250, 250, 245);
const QColor outline(30, 20, 14);

void shape(QPainter& p, const QColor& fill, int penWidth = 4) {
  p.setBrush(fill);
  p.setPen(QPen(outline, penWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
}

void drawStand(QPainter& p) {
  shape(p, QColor(150, 96, 48));
  p.drawRect(66, 178, 20, 28);
  shape(p, QColor(176, 116, 60));
  p.drawRect(36, 204, 80, 11);
}

void drawArms(QPainter& p) {
  const QColor sleeve(38, 58, 104);
  shape(p, sleeve);
  QPainterPath left;
  left.moveTo(38, 126);
  left.lineTo(18, 172);
  left.lineTo(34, 178);
  left.lineTo(50, 140);
  left.closeSubpath();
  p.drawPath(left);

  QPainterPath right;
  right.moveTo(114, 126);
  right.lineTo(130, 166);
  right.lineTo(116, 174);
  right.lineTo(102, 140);
  right.closeSubpath();
  p.drawPath(right);

  // Revolver held out to the side in the right hand.
  shape(p, QColor(120, 124, 136));
  p.drawRect(124, 158, 24, 8);
  shape(p, QColor(96, 60, 34));
  QPainterPath grip;
  grip.moveTo(122, 162);
  grip.lineTo(134, 162);
  grip.lineTo(132, 180);
  grip.lineTo(122, 178);
  grip.closeSubpath();
  p.drawPath(grip);

  const QColor skin(236, 186, 134);
  shape(p, skin);
  p.drawEllipse(QPoint(25, 178), 8, 8);
  p.drawEllipse(QPoint(124, 170), 8, 8);
}

void drawBody(QPainter& p) {
  shape(p, QColor(52, 78, 136));
  QPainterPath coat;
  coat.moveTo(34, 134);
  coat.quadTo(38, 112, 60, 110);
  coat.lineTo(92, 110);
  coat.quadTo(114, 112, 118, 134);
  coat.lineTo(122, 186);
  coat.lineTo(30, 186);
  coat.closeSubpath();
  p.drawPath(coat);

  // Bullseye on the chest: where the player should aim.
  shape(p, QColor(206, 30, 30), 3);
  p.drawEllipse(QPoint(76, 146), 21, 21);
  shape(p, offWhite, 3);
  p.drawEllipse(QPoint(76, 146), 14, 14);
  shape(p, QColor(206, 30, 30), 3);
  p.drawEllipse(QPoint(76, 146), 7, 7);

  shape(p, QColor(74, 42, 20), 3);
  p.drawRect(31, 172, 90, 10);
  shape(p, QColor(244, 196, 52), 3);
  p.drawRect(68, 170, 16, 14);
}

void drawHead(QPainter& p) {
  shape(p, QColor(240, 192, 140));
  p.drawEllipse(QPoint(76, 86), 27, 29);

  // Bandana over nose and mouth, hanging to a point on the chest.
  shape(p, QColor(212, 40, 40));
  QPainterPath bandana;
  bandana.moveTo(49, 92);
  bandana.lineTo(103, 92);
  bandana.lineTo(98, 108);
  bandana.lineTo(76, 126);
  bandana.lineTo(54, 108);
  bandana.closeSubpath();
  p.drawPath(bandana);
  p.setPen(Qt::NoPen);
  p.setBrush(offWhite);
  for (const QPoint dot : {QPoint(62, 99), QPoint(76, 100), QPoint(90, 99), QPoint(69, 110),
                           QPoint(83, 110), QPoint(76, 118)})
    p.drawEllipse(dot, 2, 2);

  // Eyes under scowling brows.
  shape(p, offWhite, 3);
  p.drawEllipse(QPoint(65, 80), 7, 6);
  p.drawEllipse(QPoint(87, 80), 7, 6);
  p.setPen(Qt::NoPen);
  p.setBrush(outline);
  p.drawEllipse(QPoint(67, 81), 3, 3);
  p.drawEllipse(QPoint(85, 81), 3, 3);
  p.setPen(QPen(outline, 5, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(55, 69, 72, 74);
  p.drawLine(97, 69, 80, 74);
}

void drawHat(QPainter& p) {
  const QColor felt(66, 44, 30);
  shape(p, felt);
  QPainterPath crown;
  crown.moveTo(48, 64);
  crown.lineTo(52, 26);
  crown.quadTo(58, 12, 76, 18);
  crown.quadTo(94, 12, 100, 26);
  crown.lineTo(104, 64);
  crown.closeSubpath();
  p.drawPath(crown);

  shape(p, QColor(206, 154, 72), 3);
  p.drawRect(50, 50, 52, 9);

  shape(p, felt);
  p.drawEllipse(QPoint(76, 64), 54, 9);
  // Highlight along the brim so it separates from the crown when small.
  p.setPen(QPen(QColor(110, 78, 54), 3, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(34, 62, 60, 60);
}

}  // namespace

// Bandit cut-out on a wooden stand. Drawn without antialiasing so every
// pixel is either exact white ground or solid figure colour.
QImage drawTarget() {
  QImage layer(targetWidth, targetHeight, QImage::Format_ARGB32);
  layer.fill(Qt::transparent);
  {
    QPainter p(&layer);
    p.setRenderHint(QPainter::Antialiasing, false);
    drawStand(p);
    drawArms(p);
    drawBody(p);
    drawHead(p);
    drawHat(p);
  }

  QImage out(targetWidth, targetHeight, QImage::Format_RGB888);
  for (int y = 0; y < targetHeight; ++y) {
    const QRgb* src = reinterpret_cast<const QRgb*>(layer.constScanLine(y));
    for (int x = 0; x < targetWidth; ++x) {
      QColor c(255, 255, 255);
      if (qAlpha(src[x]) >= 128) {
        c = QColor(qRed(src[x]), qGreen(src[x]), qBlue(src[x]));
        if (c == QColor(255, 255, 255)) c = offWhite;
      }
      out.setPixelColor(x, y, c);
    }
  }
  return out;
}

}  // namespace assets
