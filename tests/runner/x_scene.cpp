#include "x_scene.h"

#include <QSysInfo>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace vantrel::test {

XScene::XScene(const QString& display) : m_display(XOpenDisplay(display.toLocal8Bit().constData())) {}

XScene::~XScene() {
  // Closing the connection destroys its windows.
  if (m_display) XCloseDisplay(m_display);
}

bool XScene::show(QPoint at, const QImage& image) {
  if (!m_display || image.isNull()) return false;
  QImage pixels = image.convertToFormat(QImage::Format_RGB32);
  const int screen = DefaultScreen(m_display);
  if (DefaultDepth(m_display, screen) != 24) return false;

  XImage picture{};
  picture.width = pixels.width();
  picture.height = pixels.height();
  picture.format = ZPixmap;
  picture.data = reinterpret_cast<char*>(pixels.bits());
  picture.byte_order = QSysInfo::ByteOrder == QSysInfo::LittleEndian ? LSBFirst : MSBFirst;
  picture.bitmap_unit = 32;
  picture.bitmap_bit_order = picture.byte_order;
  picture.bitmap_pad = 32;
  picture.depth = 24;
  picture.bytes_per_line = int(pixels.bytesPerLine());
  picture.bits_per_pixel = 32;
  picture.red_mask = 0xff0000;
  picture.green_mask = 0xff00;
  picture.blue_mask = 0xff;
  if (!XInitImage(&picture)) return false;

  const Window root = RootWindow(m_display, screen);
  const Pixmap pixmap = XCreatePixmap(m_display, root, unsigned(pixels.width()), unsigned(pixels.height()), 24);
  GC gc = XCreateGC(m_display, pixmap, 0, nullptr);
  XPutImage(m_display, pixmap, gc, &picture, 0, 0, 0, 0, unsigned(pixels.width()), unsigned(pixels.height()));
  XFreeGC(m_display, gc);

  XSetWindowAttributes attributes{};
  attributes.background_pixmap = pixmap;
  attributes.override_redirect = True;
  const Window window =
      XCreateWindow(m_display, root, at.x(), at.y(), unsigned(pixels.width()), unsigned(pixels.height()), 0, 24,
                    InputOutput, DefaultVisual(m_display, screen), CWBackPixmap | CWOverrideRedirect, &attributes);
  // The window keeps its own reference to the pixmap.
  XFreePixmap(m_display, pixmap);
  XMapRaised(m_display, window);
  XSync(m_display, False);
  return true;
}

bool XScene::fill(const QRect& area, const QColor& colour) {
  QImage solid(area.size(), QImage::Format_RGB32);
  solid.fill(colour);
  return show(area.topLeft(), solid);
}

}  // namespace vantrel::test
