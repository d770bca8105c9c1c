#pragma once

#include "json.h"

#include <string_view>

namespace vantrel::devservice {

// The demo organisation the service starts with (and returns to on reset): one user and a few assigned projects.
// Ids are fixed so that a person or a script can name them.
class SeedData {
 public:
  static constexpr std::string_view kOrganisationId = "0b6f4c1e-2a57-4d0e-9a1c-5e3f7d2b8c40";
  static constexpr std::string_view kUserId = "5b0c1a52-3d7e-4f38-9a61-2c4d8e9f1a07";

  static Json organisation();
  // The users/me document.
  static Json profile();
  static Json projects();
};

}  // namespace vantrel::devservice
