#include "recording_unavailable_notice.h"

namespace vantrel {

RecordingUnavailableNotice::RecordingUnavailableNotice(QWidget* parent)
    : WarningCard(QStringLiteral("recordingUnavailable"),
                  QStringLiteral("Activity and screenshots can't be recorded in this session"),
                  QStringLiteral("This desktop session gives the app no access to the screen or to input counts. Your "
                                 "time is still tracked."),
                  parent) {
  setObjectName(QStringLiteral("recordingUnavailableNotice"));
}

}  // namespace vantrel
