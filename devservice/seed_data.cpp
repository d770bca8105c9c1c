#include "seed_data.h"

#include <string>

namespace vantrel::devservice {
namespace {

Json project(std::string_view id, std::string_view name, std::string_view description, double today,
             std::string_view todayText, double week, std::string_view weekText, int productivity) {
  return Json{{"id", id},
              {"name", name},
              {"description", description},
              {"status", "active"},
              {"todayHours", today},
              {"todayHoursFormatted", todayText},
              {"weekHours", week},
              {"weekHoursFormatted", weekText},
              {"productivityPercent", productivity}};
}

}  // namespace

Json SeedData::organisation() {
  return Json{{"id", kOrganisationId}, {"name", "Northwind Studio"}};
}

Json SeedData::profile() {
  return Json{{"id", kUserId},
              {"firstName", "Dana"},
              {"lastName", "Whitfield"},
              {"displayName", "Dana Whitfield"},
              {"email", "dana.whitfield@northwind.example"},
              {"phoneNumber", nullptr},
              {"avatarUrl", nullptr},
              {"jobTitle", "Product Designer"},
              {"timezone", "Europe/London"},
              {"location", "London"},
              {"role", "employee"},
              {"is2FAEnabled", false},
              {"isEmailVerified", true},
              {"onboardingCompleted", true},
              {"mustResetPassword", false},
              {"organizationId", kOrganisationId},
              {"screenshotIntervalMinutes", 10},
              {"screenshotsPerTenMinutes", 1},
              {"notificationSettings", Json{{"emailNotifications", true},
                                            {"pushNotifications", true},
                                            {"notifyTimesheetApproved", true},
                                            {"notifyTimesheetRejected", true},
                                            {"notifyLeaveDecision", false},
                                            {"notifyAssignedToProject", true}}}};
}

Json SeedData::projects() {
  return Json::array({
      project("3f1d2c4b-8a6e-4b1f-9c2d-7e5a0b3c9d11", "Website Redesign", "New marketing site and design system", 2.5,
              "2h 30m", 11.75, "11h 45m", 82),
      project("8c2e5a7d-1b3f-4e6a-8d9c-0f4b2a6e7c22", "Mobile App", "iOS and Android client, release 3.2", 1.25,
              "1h 15m", 6.5, "6h 30m", 74),
      project("b47a9e13-6c2d-4f85-a1e0-2d9c8b7f5a33", "Internal Tools", "Back-office dashboards", 0, "0h 00m", 3,
              "3h 00m", 65),
      project("e95b3d28-4f7a-4c1e-b6d2-9a0e1f8c4b44", "Client Onboarding", "Workshops and onboarding material", 0.5,
              "0h 30m", 2.25, "2h 15m", 90),
  });
}

}  // namespace vantrel::devservice
