#pragma once

#include "screens/widgets/screen.h"

#include <chrono>
#include <memory>

namespace vantrel {

class Paragraph;
class TimerHandle;

// A short confirmation after the browser approval. Three seconds after it appears the whole stack gives way
// to the permissions screen; it has no controls.
class SignedInScreen : public Screen {
  Q_OBJECT

 public:
  static constexpr std::chrono::milliseconds kShowFor{3000};

  explicit SignedInScreen(Navigator& navigator);
  ~SignedInScreen() override;

 private:
  void render();
  void moveOn();

  Paragraph* m_greeting;
  std::unique_ptr<TimerHandle> m_timer;
};

}  // namespace vantrel
