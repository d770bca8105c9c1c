#pragma once

#include "screens/widgets/screen.h"

namespace vantrel {

class AppButton;
class PageView;
class StepIndicator;

// Three pages about how tracking works. They turn with the primary button or by dragging; the step indicator
// and the button's label follow the page on display. The last page, or "Skip intro", leads to the all-set screen.
class IntroScreen : public Screen {
  Q_OBJECT

 public:
  static constexpr int kPages = 3;

  explicit IntroScreen(Navigator& navigator);

  PageView* pages() const { return m_pages; }

 private:
  void render();
  void next();
  void finish();

  StepIndicator* m_steps;
  PageView* m_pages;
  AppButton* m_next;
  AppButton* m_skip;
};

}  // namespace vantrel
