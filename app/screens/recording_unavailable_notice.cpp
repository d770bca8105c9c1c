#include "recording_unavailable_notice.h"

namespace vantrel {

RecordingUnavailableNotice::RecordingUnavailableNotice(QWidget* parent)
    : WarningCard(QStringLiteral("recordingUnavailable"),
                  QStringLiteral("Activity and screenshots can't be recorded in this session"),
                  QStringLiteral("Your time is still tracked, but this desktop session lets the app neither count "
                                 "input nor capture the screen."),
                  parent) {
  setObjectName(QStringLiteral("recordingUnavailableNotice"));
}

}  // namespace vantrel
