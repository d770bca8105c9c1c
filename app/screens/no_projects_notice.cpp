#include "no_projects_notice.h"

namespace vantrel {

NoProjectsNotice::NoProjectsNotice(QWidget* parent)
    : WarningCard(QStringLiteral("noProjects"), QStringLiteral("No projects assigned"),
                  QStringLiteral("Contact your admin to be assigned a project before you can start tracking."),
                  parent) {
  setObjectName(QStringLiteral("noProjectsNotice"));
}

}  // namespace vantrel
