// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

// The icon as the icon theme gets it: a PNG at each fixed size, each the vector icon drawn at
// that size, never a smaller one enlarged (which looks blurred or blocky).

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QString>
#include <QSvgRenderer>
#include <cstdlib>

#ifndef MARROWTIDE_ICON_SVG
#error "MARROWTIDE_ICON_SVG must name assets/marrowtide.svg"
#endif
#ifndef MARROWTIDE_ICONS_DIR
#error "MARROWTIDE_ICONS_DIR must name the folder the icon's PNGs are built into"
#endif

namespace {

constexpr int kSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

// The PNG the build made for `size`, as it will be installed.
QImage BuiltIcon(int size) {
  const QString path = QString("%1/%2x%2/marrowtide.png").arg(MARROWTIDE_ICONS_DIR).arg(size);
  return QImage(path).convertToFormat(QImage::Format_ARGB32);
}

// The vector icon drawn into `size` x `size` pixels.
QImage DrawnIcon(int size) {
  QSvgRenderer renderer(QString(MARROWTIDE_ICON_SVG));
  EXPECT_TRUE(renderer.isValid());
  QImage icon(size, size, QImage::Format_ARGB32_Premultiplied);
  icon.fill(Qt::transparent);
  QPainter painter(&icon);
  renderer.render(&painter);
  painter.end();
  return icon.convertToFormat(QImage::Format_ARGB32);
}

// How far apart two pictures of one size are: the mean difference of their channels, alpha
// included, over every pixel, from 0 (the same) to 255.
double MeanDifference(const QImage& a, const QImage& b) {
  long total = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y);
      const QRgb q = b.pixel(x, y);
      total += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) +
               std::abs(qBlue(p) - qBlue(q)) + std::abs(qAlpha(p) - qAlpha(q));
    }
  }
  return double(total) / (4.0 * a.width() * a.height());
}

TEST(Icons, EachSizeIsTheVectorIconDrawnAtThatSize) {
  for (int size : kSizes) {
    SCOPED_TRACE(size);
    const QImage built = BuiltIcon(size);
    ASSERT_EQ(built.size(), QSize(size, size));
    EXPECT_EQ(MeanDifference(built, DrawnIcon(size)), 0.0);
  }
}

TEST(Icons, NoSizeIsASmallerOneEnlarged) {
  // A smaller size enlarged, blurred (smooth) or blocky (nearest), is off from a picture drawn
  // at the larger size by two levels on average even from 128 to 256, and by far more from
  // the small sizes; exactly enlarged, it would be off by none.
  for (int larger : kSizes) {
    const QImage built = BuiltIcon(larger);
    ASSERT_EQ(built.size(), QSize(larger, larger));
    for (int smaller : kSizes) {
      if (smaller >= larger) break;
      for (Qt::TransformationMode mode : {Qt::FastTransformation, Qt::SmoothTransformation}) {
        SCOPED_TRACE(testing::Message() << smaller << " enlarged to " << larger << ", "
                                        << (mode == Qt::FastTransformation ? "nearest" : "smooth"));
        const QImage enlarged =
            BuiltIcon(smaller).scaled(larger, larger, Qt::IgnoreAspectRatio, mode);
        EXPECT_GT(MeanDifference(built, enlarged), 1.0);
      }
    }
  }
}

}  // namespace
