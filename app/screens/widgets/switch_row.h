#pragma once

#include <QAbstractButton>

namespace vantrel {

// A setting that is on or off, as a card: its name and a line on what it does at the left, a switch at the right.
// The whole card toggles, with a click or with Space once the keyboard has reached it (it then wears the focus
// ring). A screen reader meets a check box named by the setting, the line as its description.
class SwitchRow : public QAbstractButton {
  Q_OBJECT

 public:
  static constexpr QSize kTrackSize{36, 20};
  static constexpr int kHeight = 64;

  SwitchRow(const QString& text, const QString& detail, QWidget* parent = nullptr);

  QString detail() const { return m_detail; }
  // Where the setting stands, as the app found it: shown, with no switched().
  void setOn(bool on);

  // While a change is being made: drawn faded, and a click or Space changes nothing (nor emits switched). It keeps
  // the focus, unlike a disabled control.
  void setBusy(bool busy);
  bool isBusy() const { return m_busy; }

  QSize sizeHint() const override;

 signals:
  // The user turned the switch with a click, Space or a screen reader's toggle, with where it now stands; never while
  // busy. The place to act on
  // a change, rather than clicked, which also comes of a press that changed nothing.
  void switched(bool on);

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool hitButton(const QPoint& pos) const override;
  void nextCheckState() override;
  void checkStateSet() override;

 private:
  QRectF trackRect() const;

  QString m_detail;
  bool m_busy = false;
  bool m_showingState = false;
};

}  // namespace vantrel
