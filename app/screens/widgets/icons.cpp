#include "icons.h"

#include "theme.h"

#include <QFontMetricsF>
#include <QIconEngine>
#include <QPainter>
#include <QPixmap>

namespace vantrel {
namespace {

// Paints the glyph afresh for every size asked, rather than scaling one bitmap.
class GlyphIconEngine final : public QIconEngine {
 public:
  GlyphIconEngine(Icon icon, QColor color) : m_icon(icon), m_color(std::move(color)) {}

  void paint(QPainter* painter, const QRect& rect, QIcon::Mode, QIcon::State) override {
    painter->save();
    painter->setRenderHint(QPainter::TextAntialiasing);
    painter->setFont(Icons::font(qMin(rect.width(), rect.height())));
    painter->setPen(m_color);
    painter->drawText(rect, Qt::AlignCenter, Icons::glyph(m_icon));
    painter->restore();
  }

  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    return scaledPixmap(size, mode, state, 1.0);
  }

  // Qt asks in device pixels here: `size` is the logical size already multiplied by `scale`. Drawn at that size
  // again, the glyph would come out `scale` times too large and be sampled down without smoothing.
  QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override {
    QPixmap pixmap(size);
    pixmap.setDevicePixelRatio(scale);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    paint(&painter, QRect(QPoint(0, 0), (QSizeF(size) / scale).toSize()), mode, state);
    return pixmap;
  }

  QIconEngine* clone() const override { return new GlyphIconEngine(m_icon, m_color); }
  QString key() const override { return QStringLiteral("vantrel-glyph"); }

 private:
  Icon m_icon;
  QColor m_color;
};

}  // namespace

bool Icons::available() {
  return !Theme::iconFamily().isEmpty();
}

QString Icons::glyph(Icon icon) {
  return available() ? QString(QChar(char16_t(icon))) : QString();
}

QFont Icons::font(int pixelSize) {
  QFont font(Theme::iconFamily());
  font.setPixelSize(pixelSize);
  font.setHintingPreference(QFont::PreferNoHinting);
  return font;
}

QIcon Icons::icon(Icon icon, const QColor& color) {
  if (!available()) return {};
  return QIcon(new GlyphIconEngine(icon, color));
}

}  // namespace vantrel
