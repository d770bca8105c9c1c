#pragma once

#include <QWidget>

#include <chrono>
#include <memory>

class QLabel;

namespace vantrel {

class TimerHandle;
class Timers;

// A transient bar floating at the bottom of its host that shows one text for 4 seconds. A new text replaces the
// one on display and starts the 4 seconds again. Hidden until the first message.
class MessageBar : public QWidget {
  Q_OBJECT

 public:
  static constexpr std::chrono::milliseconds kShowFor{4000};

  MessageBar(Timers& timers, QWidget* host);
  ~MessageBar() override;

  void showMessage(const QString& text);
  void dismiss();
  QString text() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void place();

  Timers& m_timers;
  QLabel* m_label;
  std::unique_ptr<TimerHandle> m_hideTimer;
};

}  // namespace vantrel
