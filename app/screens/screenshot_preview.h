#pragma once

#include <QPixmap>
#include <QWidget>

#include <optional>

namespace vantrel {

// The latest screenshot, scaled down into a rounded frame on a dark ground, or an image icon while there is none.
// A capture is a full screen, and one arrives every few minutes all day: the file is decoded straight to the
// frame's size, and only when the path changes.
class ScreenshotPreview : public QWidget {
  Q_OBJECT

 public:
  // The frame's height when the screen has room, and the least it shrinks to when a notice below it needs the room.
  static constexpr int kHeight = 140;
  static constexpr int kLeastHeight = 96;

  explicit ScreenshotPreview(QWidget* parent = nullptr);

  void setPath(const std::optional<QString>& path);
  const std::optional<QString>& path() const { return m_path; }
  // False while there is no screenshot or its file could not be read.
  bool hasPicture() const { return !m_picture.isNull(); }
  QSize pictureSize() const { return m_picture.size(); }

  QSize sizeHint() const override { return {0, kHeight}; }
  QSize minimumSizeHint() const override { return {0, kLeastHeight}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void load();

  std::optional<QString> m_path;
  QPixmap m_picture;
};

}  // namespace vantrel
