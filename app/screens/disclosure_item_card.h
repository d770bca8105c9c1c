#pragma once

#include "tracking/recording_limits.h"

#include <QString>
#include <QWidget>

#include <optional>

class QLabel;

namespace vantrel {

class Paragraph;

struct DisclosureItem {
  QString picture;
  QString title;
  QString description;
  // What of the recording the item tells; none for what the service alone records.
  std::optional<RecordingLimits::What> recording;
};

// One item of the monitoring disclosure on a rounded card on the faint fill, as the permission cards are, with its
// badge: "ACTIVE", or where this desktop withholds part of it "LIMITED", or all of it "OFF", with a description
// that says so. Its parts are named "disclosureItem<number>", "disclosureItemTitle<number>", "…Text…", "…Badge…".
class DisclosureItemCard : public QWidget {
  Q_OBJECT

 public:
  DisclosureItemCard(DisclosureItem item, int number, QWidget* parent);

  void showLimits(const RecordingLimits& limits);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void paintBadge(QColor colour);

  DisclosureItem m_item;
  Paragraph* m_description;
  QLabel* m_badge;
};

}  // namespace vantrel
