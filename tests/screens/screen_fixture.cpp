#include "screen_fixture.h"

#include "theme.h"

#include <QApplication>

namespace vantrel::test {

void applyTheme() {
  static bool applied = false;
  if (applied) return;
  applied = true;
  Theme::apply(*qApp);
}

bool sameColor(const QColor& actual, const QColor& expected, int tolerance) {
  return qAbs(actual.red() - expected.red()) <= tolerance && qAbs(actual.green() - expected.green()) <= tolerance &&
         qAbs(actual.blue() - expected.blue()) <= tolerance;
}

QColor blend(const QColor& under, const QColor& over, double opacity) {
  const auto mix = [opacity](int a, int b) { return qRound(a * (1.0 - opacity) + b * opacity); };
  return QColor(mix(under.red(), over.red()), mix(under.green(), over.green()), mix(under.blue(), over.blue()));
}

}  // namespace vantrel::test
