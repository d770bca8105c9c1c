#include "core/date_time_forms.h"

#include <QTest>
#include <QTimeZone>

using vantrel::DateTimeForms;

class TestDateTimeForms : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { qputenv("TZ", "Europe/Berlin"); }

  void writtenForms() {
    const QDateTime local(QDate(2025, 3, 7), QTime(14, 5, 9, 120), Qt::LocalTime);
    QCOMPARE(DateTimeForms::local(local), QStringLiteral("2025-03-07T14:05:09.120"));
    QCOMPARE(DateTimeForms::utc(local), QStringLiteral("2025-03-07T13:05:09.120Z"));
    QCOMPARE(DateTimeForms::upload(local), QStringLiteral("2025-03-07 14:05:09.120"));
    // A UTC instant is written in local wall-clock time by the local forms.
    QCOMPARE(DateTimeForms::local(local.toUTC()), QStringLiteral("2025-03-07T14:05:09.120"));
  }

  void parse_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDateTime>("expected");  // invalid: must not parse

    const QDateTime localNoon(QDate(2025, 3, 7), QTime(12, 0, 1, 5), Qt::LocalTime);
    QTest::newRow("local form") << "2025-03-07T12:00:01.005" << localNoon;
    QTest::newRow("microseconds truncated") << "2025-03-07T12:00:01.005999" << localNoon;
    QTest::newRow("upload form") << "2025-03-07 12:00:01.005" << localNoon;
    QTest::newRow("utc form") << "2025-03-07T11:00:01.005Z" << localNoon;
    QTest::newRow("offset") << "2025-03-07T14:30:01.005+03:30" << localNoon;
    QTest::newRow("offset without colon") << "2025-03-07T06:00:01.005-0500" << localNoon;
    QTest::newRow("no fraction") << "2025-03-07T11:00:01Z" << localNoon.addMSecs(-5);
    QTest::newRow("date only") << "2025-03-07" << QDateTime(QDate(2025, 3, 7), QTime(0, 0), Qt::LocalTime);
    QTest::newRow("garbage") << "yesterday" << QDateTime();
    QTest::newRow("empty") << "" << QDateTime();
    QTest::newRow("month 13") << "2025-13-07T12:00:00" << QDateTime();
    QTest::newRow("hour 25") << "2025-03-07T25:00:00" << QDateTime();
    QTest::newRow("trailing text") << "2025-03-07T12:00:00Zoo" << QDateTime();
  }

  void parse() {
    QFETCH(QString, text);
    QFETCH(QDateTime, expected);
    const auto parsed = DateTimeForms::parse(text);
    if (!expected.isValid()) {
      QVERIFY2(!parsed, qPrintable(text));
      return;
    }
    QVERIFY2(parsed, qPrintable(text));
    QCOMPARE(parsed->toMSecsSinceEpoch(), expected.toMSecsSinceEpoch());
  }

  void roundTrips() {
    const QDateTime instant = QDateTime::fromMSecsSinceEpoch(1741352709120);
    QCOMPARE(DateTimeForms::parse(DateTimeForms::local(instant))->toMSecsSinceEpoch(), instant.toMSecsSinceEpoch());
    QCOMPARE(DateTimeForms::parse(DateTimeForms::utc(instant))->toMSecsSinceEpoch(), instant.toMSecsSinceEpoch());
    QCOMPARE(DateTimeForms::parse(DateTimeForms::upload(instant))->toMSecsSinceEpoch(), instant.toMSecsSinceEpoch());
  }
};

QTEST_GUILESS_MAIN(TestDateTimeForms)
#include "test_date_time_forms.moc"
