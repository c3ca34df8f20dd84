// Enlarges the 32x32 program icon for the icon theme's larger sizes: every pixel becomes a
// square block (nearest neighbour), so the pixel art stays sharp.
//
//   marrowtide_scale_icon <source.png> <size> <output.png>

#include <QImage>
#include <QString>

#include <cstdio>

int main(int argc, char* argv[]) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s <source.png> <size> <output.png>\n", argv[0]);
    return 2;
  }
  const QImage source(QString::fromLocal8Bit(argv[1]));
  if (source.isNull()) {
    std::fprintf(stderr, "%s: cannot read %s\n", argv[0], argv[1]);
    return 1;
  }
  bool number = false;
  const int size = QString::fromLocal8Bit(argv[2]).toInt(&number);
  // Only whole multiples keep every block the same size.
  if (!number || source.width() != source.height() || size <= 0 || size % source.width() != 0) {
    std::fprintf(stderr, "%s: %s is not a whole multiple of the square source\n", argv[0],
                 argv[2]);
    return 1;
  }
  const QImage scaled =
      source.convertToFormat(QImage::Format_ARGB32).scaledToWidth(size, Qt::FastTransformation);
  if (!scaled.save(QString::fromLocal8Bit(argv[3]), "PNG")) {
    std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[3]);
    return 1;
  }
  return 0;
}
