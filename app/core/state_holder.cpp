#include "state_holder.h"

namespace vantrel {

void StateHolder::setState(ViewState state) {
  m_state = state;
  emit changed();
}

void StateHolder::setError(const QString& message) {
  m_errorMessage = message;
  m_state = ViewState::Error;
  emit changed();
}

}  // namespace vantrel
