#pragma once

#include "app_fixture.h"

#include <QColor>
#include <QImage>
#include <QSize>

class QWidget;

namespace vantrel {
class Navigator;
class Screen;
}  // namespace vantrel

namespace vantrel::test {

// Everything a screen can reach: the app's object graph of AppFixture.
using ScreenFixture = AppFixture;

// Applies the app's look once per test program, as the entry does before the first widget.
void applyTheme();

// Whether two colours differ by at most `tolerance` in each channel (antialiasing and blending round).
bool sameColor(const QColor& actual, const QColor& expected, int tolerance = 2);

// `over` painted at `opacity` on an opaque `under`.
QColor blend(const QColor& under, const QColor& over, double opacity);

// Shows the navigator at the window's size, offscreen, and waits until the screen on top has drawn its first
// frame (and so started what it does when shown).
bool showUntilFirstFrame(Navigator& navigator);

// Shows the navigator's window at `size` and active, as the user has it, and waits until the screen on top has drawn
// its first frame.
bool showActiveUntilFirstFrame(Navigator& navigator, QSize size);

// The signed-in user's home screen as it comes up: put on the navigator unless it is on top already, its window
// shown active at the home screen's size, and waited for until it has drawn its first frame and the assigned
// projects have loaded. No project is chosen.
bool openHome(Navigator& navigator);

// The screen on top's object name ("welcomeScreen"), or "none".
QString topName(const Navigator& navigator);

// A click on the middle of the widget, as a user's would land (only on a visible, usable control).
void tap(QWidget* widget);

}  // namespace vantrel::test
