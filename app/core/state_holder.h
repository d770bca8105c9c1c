#pragma once

#include <QObject>
#include <QString>

namespace vantrel {

enum class ViewState { Idle, Busy, DataFetched, NoDataAvailable, Error };

// The observable base of the screens' state holders: a loading state and an error text. Screens
// connect to changed() and redraw from the current values.
class StateHolder : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;

  ViewState state() const { return m_state; }
  QString errorMessage() const { return m_errorMessage; }

  void setState(ViewState state);
  // Stores the text, moves to Error and notifies.
  void setError(const QString& message);

 signals:
  void changed();

 protected:
  // For subclasses whose own fields changed.
  void notifyChanged() { emit changed(); }

 private:
  ViewState m_state = ViewState::Idle;
  QString m_errorMessage = QStringLiteral("Unknown Error");
};

}  // namespace vantrel
