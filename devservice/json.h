#pragma once

#include <nlohmann/json.hpp>

namespace vantrel::devservice {

// Key order matters on the wire: the app's logs and our journal read best in the order fields were written.
using Json = nlohmann::ordered_json;

}  // namespace vantrel::devservice
