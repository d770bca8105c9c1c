#pragma once

#include "desktop/app_permission.h"

#include <QWidget>

class QLabel;

namespace vantrel {

class AppButton;
class PermissionProvider;

// One consent on the permissions screen: its picture, what it is for, whether it is required, and either a
// check mark (granted) or the "Grant" button (spinning while the consent is being recorded).
class PermissionCard : public QWidget {
  Q_OBJECT

 public:
  PermissionCard(AppPermission permission, PermissionProvider& provider, QWidget* parent = nullptr);

  AppPermission permission() const { return m_permission; }
  AppButton* grantButton() const { return m_grant; }
  QLabel* checkMark() const { return m_check; }
  QColor borderColor() const;

  // Follows the provider's statuses and requests.
  void render();

  // "screenCapture", "appUsage" and so on: the stem of the card's and its controls' object names.
  static QString nameOf(AppPermission permission);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  AppPermission m_permission;
  PermissionProvider& m_provider;
  AppButton* m_grant;
  QLabel* m_check;
};

}  // namespace vantrel
