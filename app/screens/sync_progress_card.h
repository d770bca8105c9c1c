#pragma once

#include <QWidget>

class QLabel;

namespace vantrel {

class ElidedLabel;
struct SyncProgress;
class ThinProgressBar;

// Says that sessions recorded offline are being sent, how far along, with a thin bar. It has no control: the
// replay runs on its own, and the card goes when it ends.
class SyncProgressCard : public QWidget {
  Q_OBJECT

 public:
  explicit SyncProgressCard(QWidget* parent = nullptr);

  void render(const SyncProgress& progress);

  QString title() const;
  QString detail() const;
  ThinProgressBar* bar() const { return m_bar; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QLabel* m_title;
  ElidedLabel* m_detail;
  ThinProgressBar* m_bar;
};

}  // namespace vantrel
