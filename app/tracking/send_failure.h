#pragma once

#include <QString>

namespace vantrel {

class StepFailure;

// What a failed request to the service means for the work it carried.
class SendFailure {
 public:
  // Whether a failed request may succeed when sent again: the service was not reached, timed out or failed itself.
  // One it refused (a 4xx other than 401, 408 and 429) would be refused again, and one whose answer could not be
  // read was taken.
  static bool worthRetrying(const StepFailure& failure);

  // Why work waits after it, as the home screen says: "Vantrel can't be reached" when nothing answered (or the
  // proxy's own line, naming it), else "Vantrel answered with an error, trying again".
  static QString holdup(const StepFailure& failure);
};

}  // namespace vantrel
