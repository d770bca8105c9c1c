#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QVariantAnimation>

#include <functional>

namespace vantrel {

// The full-width button of every screen: 44 px high unless given another height, corner radius 8, an icon and a
// label (or either) centred in it.
//
// It takes taps only when it has a tap action, is not loading and is enabled (the disabled flag is QWidget's own
// enabled property). Otherwise it is drawn at 40 % opacity and a click, a key press or click() does nothing.
// While loading it shows a small spinner instead of its icon and label. With the focus, Space and Enter press it, and
// it wears the focus ring while the keyboard is in use.
class AppButton : public QAbstractButton {
  Q_OBJECT

 public:
  static constexpr int kDefaultHeight = 44;
  static constexpr int kCornerRadius = 8;
  static constexpr int kDefaultSpinnerSize = 18;

  explicit AppButton(const QString& text = {}, QWidget* parent = nullptr);

  // The action a tap runs; an empty function leaves the button without one.
  void setOnTap(std::function<void()> onTap);
  bool hasTapAction() const { return bool(m_onTap); }

  void setLoading(bool loading);
  bool isLoading() const { return m_loading; }

  // Whether a tap would run the action now.
  bool acceptsTaps() const { return hasTapAction() && !m_loading && isEnabled(); }

  // The fill (accent by default), the colour of label, icon and spinner (white), and an optional outline.
  void setFillColor(const QColor& color);
  void setContentColor(const QColor& color);
  void setBorderColor(const QColor& color);
  QColor fillColor() const { return m_fill; }
  QColor contentColor() const { return m_content; }

  // Small inline buttons (a card's "Grant") are rounder for their size and carry a smaller spinner.
  void setCornerRadius(int radius);
  int cornerRadius() const { return m_radius; }
  void setSpinnerSize(int side);
  int spinnerSize() const { return m_spinnerSize; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool hitButton(const QPoint& pos) const override;
  void changeEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void onClicked();
  void updateSpinner();
  void updateCursor();

  std::function<void()> m_onTap;
  bool m_loading = false;
  QColor m_fill;
  QColor m_content;
  QColor m_border = Qt::transparent;
  int m_radius = kCornerRadius;
  int m_spinnerSize = kDefaultSpinnerSize;
  QVariantAnimation m_spin;
};

}  // namespace vantrel
