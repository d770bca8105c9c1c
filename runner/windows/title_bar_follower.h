#pragma once

#include <QAbstractNativeEventFilter>
#include <QEvent>
#include <QObject>

class QWidget;

namespace vantrel {

// Keeps the main window's title bar in the user's light or dark app mode, from the start and whenever the user
// switches it while the program runs.
class TitleBarFollower : public QObject, public QAbstractNativeEventFilter {
 public:
  explicit TitleBarFollower(QWidget& window);
  ~TitleBarFollower() override;

  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;
  // Qt makes a new native window for some changes of the widget; the new one is themed too.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget& m_window;
};

}  // namespace vantrel
