#pragma once

#include <QWidget>

#include <optional>

class QLabel;

namespace vantrel {

class AppButton;
class ScreenshotPreview;

// The session's latest screenshot under the clock, so the user sees what was captured. The header names it and,
// while the panel is open, says how long ago it was taken; the panel folds down to its header.
class LatestScreenshotPanel : public QWidget {
  Q_OBJECT

 public:
  explicit LatestScreenshotPanel(QWidget* parent = nullptr);

  void setExpanded(bool expanded);
  bool isExpanded() const { return m_expanded; }

  // "3 min ago", or "—" when there is nothing to date.
  void setAgeText(const QString& text);
  QString ageText() const;
  void setScreenshot(const std::optional<QString>& path);

  AppButton* toggleButton() const { return m_toggle; }
  ScreenshotPreview* preview() const { return m_preview; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void applyExpanded();

  bool m_expanded = true;
  QWidget* m_header;
  QLabel* m_age;
  AppButton* m_toggle;
  ScreenshotPreview* m_preview;
};

}  // namespace vantrel
