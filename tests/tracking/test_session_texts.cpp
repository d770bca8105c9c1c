#include "tracking/session_texts.h"

#include <QTest>

using namespace std::chrono_literals;
using namespace vantrel;
using Seconds = std::chrono::seconds;

class TestSessionTexts : public QObject {
  Q_OBJECT

 private slots:
  void durations_data() {
    QTest::addColumn<qint64>("seconds");
    QTest::addColumn<QString>("clock");
    QTest::addColumn<QString>("hoursMinutes");
    QTest::newRow("zero") << qint64(0) << "00:00:00"
                          << "0h 00m";
    QTest::newRow("3,725 s") << qint64(3725) << "01:02:05"
                             << "1h 02m";
    QTest::newRow("minutes truncated") << qint64(3599) << "00:59:59"
                                       << "0h 59m";
    QTest::newRow("a hundred hours") << qint64(360000) << "100:00:00"
                                     << "100h 00m";
    QTest::newRow("more than a hundred") << qint64(1000 * 3600 + 61) << "1000:01:01"
                                         << "1000h 01m";
  }

  void durations() {
    QFETCH(qint64, seconds);
    QFETCH(QString, clock);
    QFETCH(QString, hoursMinutes);
    QCOMPARE(SessionTexts::clock(Seconds(seconds)), clock);
    QCOMPARE(SessionTexts::hoursMinutes(Seconds(seconds)), hoursMinutes);
  }

  void ages_data() {
    QTest::addColumn<qint64>("seconds");
    QTest::addColumn<QString>("text");
    QTest::newRow("59 s") << qint64(59) << "59 sec ago";
    QTest::newRow("60 s") << qint64(60) << "1 min ago";
    QTest::newRow("59 min 59 s") << qint64(59 * 60 + 59) << "59 min ago";
    QTest::newRow("60 min") << qint64(3600) << "1 hr ago";
    QTest::newRow("2 h 59 min") << qint64(3 * 3600 - 1) << "2 hr ago";
    QTest::newRow("clock set back") << qint64(-30) << "0 sec ago";
  }

  void ages() {
    QFETCH(qint64, seconds);
    QFETCH(QString, text);
    QCOMPARE(SessionTexts::age(Seconds(seconds)), text);
  }

  // How long the computer slept, in short units.
  void sleptLengths_data() {
    QTest::addColumn<std::chrono::milliseconds>("slept");
    QTest::addColumn<QString>("text");
    QTest::newRow("under a second") << std::chrono::milliseconds(400) << "a moment";
    QTest::newRow("seconds") << std::chrono::milliseconds(45s) << "45 s";
    QTest::newRow("minutes") << std::chrono::milliseconds(59min + 59s) << "59 min";
    QTest::newRow("whole hours") << std::chrono::milliseconds(2h) << "2 h";
    QTest::newRow("a night") << std::chrono::milliseconds(7h + 12min) << "7 h 12 min";
    QTest::newRow("a weekend") << std::chrono::milliseconds(50h + 20min) << "2 d 2 h";
    QTest::newRow("whole days") << std::chrono::milliseconds(48h) << "2 d";
  }

  void sleptLengths() {
    QFETCH(std::chrono::milliseconds, slept);
    QFETCH(QString, text);
    QCOMPARE(SessionTexts::slept(slept), text);
  }

  void startedAtLabels_data() {
    QTest::addColumn<QTime>("time");
    QTest::addColumn<QString>("label");
    QTest::newRow("00:07") << QTime(0, 7) << "Started at 12:07 AM";
    QTest::newRow("11:59") << QTime(11, 59) << "Started at 11:59 AM";
    QTest::newRow("12:30") << QTime(12, 30) << "Started at 12:30 PM";
    QTest::newRow("13:05") << QTime(13, 5) << "Started at 1:05 PM";
    QTest::newRow("23:00") << QTime(23, 0) << "Started at 11:00 PM";
  }

  void startedAtLabels() {
    QFETCH(QTime, time);
    QFETCH(QString, label);
    QCOMPARE(SessionTexts::startedAt(QDateTime(QDate(2026, 3, 2), time, Qt::LocalTime)), label);
  }

  // The banner over a time log left open, read on Monday 2 March at noon.
  void unendedSessionTexts_data() {
    QTest::addColumn<bool>("recorded");
    QTest::addColumn<QString>("projectName");
    QTest::addColumn<QDateTime>("startedAt");
    QTest::addColumn<bool>("startsNew");
    QTest::addColumn<QString>("text");
    const QDateTime eightToday(QDate(2026, 3, 2), QTime(8, 5), Qt::LocalTime);
    const QDateTime lastNight(QDate(2026, 3, 1), QTime(22, 30), Qt::LocalTime);
    QTest::newRow("found at start, today") << true << "Website Redesign" << eightToday << false
                                           << "Your session on Website Redesign, started at 8:05 AM, was not ended. "
                                              "Resume it, or end it.";
    QTest::newRow("found at start, yesterday")
        << true << "Website Redesign" << lastNight << false
        << "Your session on Website Redesign, started at 10:30 PM on Sun 1 Mar, was not ended. Resume it, or end it.";
    QTest::newRow("a record without its project's name")
        << true << QString() << eightToday << false
        << "Your session, started at 8:05 AM, was not ended. Resume it, or "
           "end it.";
    QTest::newRow("a refused start, its record kept")
        << true << "Mobile App" << eightToday << true
        << "Your session on Mobile App, started at 8:05 AM, was not ended. Resume it, or end it and start a new one.";
    QTest::newRow("a refused start, nothing known of it")
        << false << QString() << QDateTime() << true
        << "You still have a session running. Resume it, or end it and start a new one.";
  }

  void unendedSessionTexts() {
    QFETCH(bool, recorded);
    QFETCH(QString, projectName);
    QFETCH(QDateTime, startedAt);
    QFETCH(bool, startsNew);
    QFETCH(QString, text);
    std::optional<LiveSession> record;
    if (recorded) {
      record.emplace();
      record->timeLogId = QStringLiteral("c0ffee00-0000-4000-8000-000000000001");
      if (!projectName.isEmpty()) record->projectName = projectName;
      record->startedAt = startedAt;
    }
    const QDateTime noon(QDate(2026, 3, 2), QTime(12, 0), Qt::LocalTime);
    QCOMPARE(SessionTexts::unended(record, startsNew, noon), text);
  }
};

QTEST_GUILESS_MAIN(TestSessionTexts)
#include "test_session_texts.moc"
