// render_icon <svg> <size> <png>: the SVG drawn into a size × size PNG with a transparent background.

#include <QImage>
#include <QPainter>
#include <QString>
#include <QSvgRenderer>

#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: render_icon <svg> <size> <png>\n");
    return 2;
  }
  const QString svg = QString::fromLocal8Bit(argv[1]);
  bool sizeOk = false;
  const int size = QString::fromLocal8Bit(argv[2]).toInt(&sizeOk);
  const QString png = QString::fromLocal8Bit(argv[3]);
  if (!sizeOk || size < 1 || size > 1024) {
    std::fprintf(stderr, "render_icon: the size must be 1 to 1024 pixels, not %s\n", argv[2]);
    return 2;
  }

  QSvgRenderer renderer(svg);
  if (!renderer.isValid()) {
    std::fprintf(stderr, "render_icon: %s is not an SVG image\n", argv[1]);
    return 1;
  }
  renderer.setAspectRatioMode(Qt::KeepAspectRatio);
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  {
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(0, 0, size, size));
  }
  if (!image.save(png, "PNG")) {
    std::fprintf(stderr, "render_icon: cannot write %s\n", argv[3]);
    return 1;
  }
  return 0;
}
