#pragma once

#include <QImage>
#include <QWidget>

namespace vantrel {

// One of our pictures (assets/picture.h) at a fixed logical size, drawn sharp at any device pixel ratio.
class SvgPicture : public QWidget {
  Q_OBJECT

 public:
  SvgPicture(const QString& resourcePath, QSize size, QWidget* parent = nullptr);

  // False when the resource is missing or unreadable; the widget then stays blank.
  bool isValid() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  // The picture at the widget's size in device pixels, drawn again when the ratio changes.
  const QImage& drawing() const;

  QString m_path;
  mutable QImage m_drawing;
};

}  // namespace vantrel
