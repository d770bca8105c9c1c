#pragma once

#include <QWidget>

class QLabel;

namespace vantrel {

// The day's two figures along the bottom of the home screen: time tracked today and screenshots taken this
// session, each over its caption, in two equal halves.
class FiguresRow : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kHeight = 80;

  explicit FiguresRow(QWidget* parent = nullptr);

  void setToday(const QString& text);
  void setScreenshots(int count);
  QString todayText() const;
  QString screenshotsText() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QLabel* m_today;
  QLabel* m_screenshots;
};

}  // namespace vantrel
