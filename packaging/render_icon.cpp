// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

// Renders the vector icon into a square PNG for one of the icon theme's fixed sizes, drawn
// from the vector picture at that size, so that each size is as sharp as it can be.
//
//   marrowtide_render_icon <source.svg> <size> <output.png>

#include <QImage>
#include <QPainter>
#include <QString>
#include <QSvgRenderer>

#include <cstdio>

int main(int argc, char* argv[]) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s <source.svg> <size> <output.png>\n", argv[0]);
    return 2;
  }
  QSvgRenderer renderer(QString::fromLocal8Bit(argv[1]));
  if (!renderer.isValid()) {
    std::fprintf(stderr, "%s: cannot read the picture in %s\n", argv[0], argv[1]);
    return 1;
  }
  bool number = false;
  const int size = QString::fromLocal8Bit(argv[2]).toInt(&number);
  if (!number || size <= 0) {
    std::fprintf(stderr, "%s: %s is not a size in pixels\n", argv[0], argv[2]);
    return 1;
  }
  QImage icon(size, size, QImage::Format_ARGB32_Premultiplied);
  icon.fill(Qt::transparent);
  QPainter painter(&icon);
  renderer.render(&painter);
  painter.end();
  if (!icon.convertToFormat(QImage::Format_ARGB32).save(QString::fromLocal8Bit(argv[3]), "PNG")) {
    std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[3]);
    return 1;
  }
  return 0;
}
