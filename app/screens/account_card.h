#pragma once

#include "account/user_profile.h"

#include <QWidget>

#include <optional>

namespace vantrel {

class ElidedLabel;
class InitialsAvatar;

// Who is signed in, as the profile tells it: initials, name, job title or role, e-mail. Every part falls back
// quietly, so a missing or half-filled profile still gives a tidy card ("?" and "Your account" at the least).
class AccountCard : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kAvatarSide = 72;

  explicit AccountCard(QWidget* parent = nullptr);

  void setProfile(const std::optional<UserProfile>& profile);

  InitialsAvatar* avatar() const { return m_avatar; }
  ElidedLabel* name() const { return m_name; }
  ElidedLabel* subtitle() const { return m_subtitle; }
  QWidget* emailRow() const { return m_emailRow; }
  ElidedLabel* email() const { return m_email; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  InitialsAvatar* m_avatar;
  ElidedLabel* m_name;
  ElidedLabel* m_subtitle;
  QWidget* m_emailRow;
  ElidedLabel* m_email;
};

}  // namespace vantrel
