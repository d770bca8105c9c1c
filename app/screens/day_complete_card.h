#pragma once

#include <QWidget>

#include <functional>

class QLabel;

namespace vantrel {

class AppButton;
class StatusIndicator;

// What the centre of the home screen shows once a session has ended: how long it lasted, the timesheet to
// submit, and a way back into the session just ended.
class DayCompleteCard : public QWidget {
  Q_OBJECT

 public:
  DayCompleteCard(std::function<void()> submit, std::function<void()> resume, QWidget* parent = nullptr);

  void setDuration(const QString& text);
  QString duration() const;

  AppButton* submitButton() const { return m_submit; }
  AppButton* resumeButton() const { return m_resume; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QLabel* m_duration;
  AppButton* m_submit;
  AppButton* m_resume;
};

}  // namespace vantrel
