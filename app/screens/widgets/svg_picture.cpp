#include "svg_picture.h"

#include <QPainter>

namespace vantrel {

SvgPicture::SvgPicture(const QString& resourcePath, QSize size, QWidget* parent)
    : QWidget(parent), m_renderer(resourcePath) {
  setFixedSize(size);
  setAttribute(Qt::WA_TranslucentBackground);
  m_renderer.setAspectRatioMode(Qt::KeepAspectRatio);
}

void SvgPicture::paintEvent(QPaintEvent*) {
  if (!m_renderer.isValid()) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  m_renderer.render(&painter, QRectF(rect()));
}

}  // namespace vantrel
