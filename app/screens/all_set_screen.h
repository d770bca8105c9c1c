#pragma once

#include "screens/widgets/screen.h"

namespace vantrel {

class AppButton;
class Paragraph;

// The end of the introduction: a greeting by first name, "Start tracking" (on to the disclosure the first
// time, home afterwards) and the way back to the introduction.
class AllSetScreen : public Screen {
  Q_OBJECT

 public:
  explicit AllSetScreen(Navigator& navigator);

 private:
  void render();
  void startTracking();

  Paragraph* m_headline;
  AppButton* m_start;
  AppButton* m_lookAround;
};

}  // namespace vantrel
