#pragma once

#include <QSize>
#include <QWidget>

namespace vantrel {

struct AppContext;
class Navigator;

// The content of the main window: the dark page that hosts the navigator, whose first screen is the
// StartupScreen. Text and numbers follow en_US whatever the system locale.
class RootView : public QWidget {
  Q_OBJECT

 public:
  static constexpr QSize kWindowSize{360, 600};

  explicit RootView(AppContext& context, QWidget* parent = nullptr);

  Navigator& navigator() const { return *m_navigator; }

 signals:
  // Once, just after the first frame of the whole view has been painted.
  void firstFramePainted();

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  Navigator* m_navigator;
  bool m_firstFrameQueued = false;
};

}  // namespace vantrel
