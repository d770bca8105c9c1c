#pragma once

namespace vantrel {

// The one HTTP client of the app. Process-wide; every service receives this instance.
class ApiClient {};

}  // namespace vantrel
