#include "service_locator.h"

#include <QTest>

using vantrel::ServiceLocator;
using vantrel::ServiceLocatorError;

namespace {

struct Counter {
  static inline int built = 0;
  Counter() { ++built; }
};

}  // namespace

class TestServiceLocator : public QObject {
  Q_OBJECT

 private slots:
  void buildsOneInstanceOnTheFirstLookup() {
    ServiceLocator locator;
    Counter::built = 0;
    locator.registerFactory<Counter>([] { return std::make_unique<Counter>(); });
    QCOMPARE(Counter::built, 0);
    QVERIFY(!locator.isBuilt<Counter>());

    Counter& first = locator.get<Counter>();
    Counter& second = locator.get<Counter>();

    QCOMPARE(Counter::built, 1);
    QCOMPARE(&first, &second);
  }

  void aSecondRegistrationFails() {
    ServiceLocator locator;
    locator.registerFactory<Counter>([] { return std::make_unique<Counter>(); });
    QVERIFY_THROWS_EXCEPTION(ServiceLocatorError,
                             locator.registerFactory<Counter>([] { return std::make_unique<Counter>(); }));
  }

  void anUnregisteredLookupFails() {
    ServiceLocator locator;
    QVERIFY_THROWS_EXCEPTION(ServiceLocatorError, locator.get<Counter>());
  }
};

QTEST_GUILESS_MAIN(TestServiceLocator)
#include "test_service_locator.moc"
