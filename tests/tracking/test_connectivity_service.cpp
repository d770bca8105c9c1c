#include "await_task.h"
#include "fixed_reachability.h"
#include "log_capture.h"
#include "tracking/connectivity_service.h"

#include <QSignalSpy>
#include <QTest>

using namespace vantrel;
using Kinds = QList<ConnectionKind>;

class TestConnectivityService : public QObject {
  Q_OBJECT

 private slots:
  void onlineWhenAnyRealConnection_data() {
    QTest::addColumn<Kinds>("kinds");
    QTest::addColumn<bool>("online");
    QTest::newRow("none only") << Kinds{ConnectionKind::none} << false;
    QTest::newRow("empty") << Kinds{} << false;
    QTest::newRow("none and wifi") << Kinds{ConnectionKind::none, ConnectionKind::wifi} << true;
    QTest::newRow("vpn") << Kinds{ConnectionKind::vpn} << true;
  }

  void onlineWhenAnyRealConnection() {
    QFETCH(Kinds, kinds);
    QFETCH(bool, online);
    test::FixedReachability reachability;
    reachability.kinds = kinds;
    ConnectivityService connectivity(reachability);
    QCOMPARE(test::awaitTask(connectivity.isOnline()), online);
  }

  void anUnknownStateCountsAsOnline() {
    test::FixedReachability reachability;
    reachability.broken = true;
    ConnectivityService connectivity(reachability);
    test::LogCapture logs;
    QVERIFY(test::awaitTask(connectivity.isOnline()));
    QCOMPARE(logs.count("connectivity check failed: reachability unavailable"), 1);
    QCOMPARE(logs.records().front().tag, QStringLiteral("ConnectivityService"));
  }

  void repeatedListsAreOneChange() {
    test::FixedReachability reachability;
    ConnectivityService connectivity(reachability);
    QSignalSpy changes(&connectivity, &ConnectivityService::onlineChanged);

    reachability.change({ConnectionKind::wifi});
    reachability.change({ConnectionKind::wifi});
    reachability.change({ConnectionKind::ethernet});
    reachability.change({ConnectionKind::none});
    reachability.change({ConnectionKind::none});

    QCOMPARE(changes.count(), 3);
    QCOMPARE(changes.at(0).at(0).toBool(), true);
    QCOMPARE(changes.at(1).at(0).toBool(), true);
    QCOMPARE(changes.at(2).at(0).toBool(), false);
  }
};

QTEST_GUILESS_MAIN(TestConnectivityService)
#include "test_connectivity_service.moc"
