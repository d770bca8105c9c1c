#include "shell/service_locator.h"

#include <QTest>

using vantrel::ServiceLocator;
using vantrel::ServiceLocatorError;

namespace {

struct Counter {
  static inline int built = 0;
  Counter() { ++built; }
};

// Records its name when destroyed.
template <char Name>
struct Recorded {
  static inline std::string* destroyed = nullptr;
  ~Recorded() { *destroyed += Name; }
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

  // What was built later may use what was built earlier until it is gone itself.
  void instancesGoInTheReverseOrderOfTheirBuilding() {
    std::string destroyed;
    Recorded<'a'>::destroyed = Recorded<'b'>::destroyed = Recorded<'c'>::destroyed = &destroyed;
    {
      ServiceLocator locator;
      locator.registerFactory<Recorded<'a'>>([] { return std::make_unique<Recorded<'a'>>(); });
      locator.registerFactory<Recorded<'b'>>([] { return std::make_unique<Recorded<'b'>>(); });
      locator.registerFactory<Recorded<'c'>>([] { return std::make_unique<Recorded<'c'>>(); });
      locator.get<Recorded<'b'>>();
      locator.get<Recorded<'c'>>();
      locator.get<Recorded<'a'>>();
      locator.get<Recorded<'b'>>();
    }
    QCOMPARE(QString::fromStdString(destroyed), QStringLiteral("acb"));
  }

  void anUnregisteredLookupFails() {
    ServiceLocator locator;
    QVERIFY_THROWS_EXCEPTION(ServiceLocatorError, locator.get<Counter>());
  }
};

QTEST_GUILESS_MAIN(TestServiceLocator)
#include "test_service_locator.moc"
