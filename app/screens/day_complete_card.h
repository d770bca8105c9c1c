#pragma once

#include <QWidget>

#include <functional>

class QLabel;

namespace vantrel {

class AppButton;
class AuthProvider;
class ElidedLabel;
class FigureCard;
class SessionSampler;
class TrackerProvider;
class UserProvider;

// What the centre of the home screen shows once a session has ended: a word of thanks, how long the session lasted
// and how many screenshots it took, the timesheet to submit, and a way back into the session just ended. It keeps
// nothing of its own: every figure is read from the tracking controller and the name from the sign-in's approval or
// the profile (firstNameOf), whenever one of them announces a change.
class DayCompleteCard : public QWidget {
  Q_OBJECT

 public:
  struct Actions {
    std::function<void()> submit;
    std::function<void()> resume;
  };

  static constexpr int kIllustrationSide = 96;
  static constexpr int kRowHeight = 48;

  DayCompleteCard(const TrackerProvider& tracker, const SessionSampler& sampler, const AuthProvider& auth,
                  const UserProvider& user, Actions actions, QWidget* parent = nullptr);

  QString greeting() const;
  FigureCard* totalTime() const { return m_totalTime; }
  FigureCard* screenshots() const { return m_screenshots; }
  AppButton* submitButton() const { return m_submit; }
  AppButton* playButton() const { return m_play; }

 private:
  void renderFigures();
  void renderGreeting();

  const TrackerProvider& m_tracker;
  const SessionSampler& m_sampler;
  const AuthProvider& m_auth;
  const UserProvider& m_user;
  ElidedLabel* m_greeting;
  FigureCard* m_totalTime;
  FigureCard* m_screenshots;
  AppButton* m_submit;
  AppButton* m_play;
};

}  // namespace vantrel
