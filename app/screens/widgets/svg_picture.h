#pragma once

#include <QSvgRenderer>
#include <QWidget>

namespace vantrel {

// One of our SVG images at a fixed logical size, drawn sharp at any device pixel ratio.
class SvgPicture : public QWidget {
  Q_OBJECT

 public:
  SvgPicture(const QString& resourcePath, QSize size, QWidget* parent = nullptr);

  // False when the resource is missing or not a valid SVG; the widget then stays blank.
  bool isValid() const { return m_renderer.isValid(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QSvgRenderer m_renderer;
};

}  // namespace vantrel
