#include "svg_picture.h"

#include "assets/picture.h"

#include <QPainter>
#include "screens/widgets/accessible_role.h"

namespace vantrel {

SvgPicture::SvgPicture(const QString& resourcePath, QSize size, QWidget* parent)
    : QWidget(parent), m_path(resourcePath) {
  // Our pictures illustrate; the words beside them say all there is to say.
  AccessibleRole::hide(this);
  setFixedSize(size);
  setAttribute(Qt::WA_TranslucentBackground);
}

bool SvgPicture::isValid() const {
  return !drawing().isNull();
}

const QImage& SvgPicture::drawing() const {
  const qreal ratio = devicePixelRatioF();
  const QSize pixels = (QSizeF(size()) * ratio).toSize();
  if (m_drawing.isNull() || m_drawing.size() != pixels) {
    m_drawing = drawPicture(m_path, pixels);
    m_drawing.setDevicePixelRatio(ratio);
  }
  return m_drawing;
}

void SvgPicture::paintEvent(QPaintEvent*) {
  const QImage& image = drawing();
  if (image.isNull()) return;
  QPainter painter(this);
  painter.drawImage(QPointF(), image);
}

}  // namespace vantrel
