#include "capture_file_name.h"

#include <QTest>

class CaptureFileNameTest : public QObject {
  Q_OBJECT

 private slots:
  void namesEachMonitorsFile_data() {
    QTest::addColumn<QString>("base");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("expected");

    // The same names as the Windows runner gives, backslashes included: the app builds its paths one way.
    QTest::newRow("windows png") << R"(C:\shots\s_1700000000.png)" << 0 << R"(C:\shots\s_1700000000_mon0.png)";
    QTest::newRow("mixed separators") << R"(C:\shots/s_1700000000.png)" << 1 << R"(C:\shots/s_1700000000_mon1.png)";
    QTest::newRow("windows no extension") << R"(C:\shots\capture)" << 2 << R"(C:\shots\capture_mon2.png)";
    QTest::newRow("dot in a windows folder") << R"(C:\my.shots\capture)" << 0 << R"(C:\my.shots\capture_mon0.png)";
    QTest::newRow("other extension kept") << R"(C:\shots\frame.jpg)" << 0 << R"(C:\shots\frame_mon0.jpg)";

    QTest::newRow("linux png") << "/home/ann/.local/share/vantrel/shots/s_1700000000.png" << 0
                               << "/home/ann/.local/share/vantrel/shots/s_1700000000_mon0.png";
    QTest::newRow("dot in a linux folder") << "/var/my.shots/capture" << 3 << "/var/my.shots/capture_mon3.png";
    QTest::newRow("only the last dot") << "/shots/s.tar.gz" << 0 << "/shots/s.tar_mon0.gz";
    QTest::newRow("index not padded") << "/shots/s.png" << 12 << "/shots/s_mon12.png";
    QTest::newRow("trailing dot") << "/shots/s." << 0 << "/shots/s_mon0.";
    QTest::newRow("name that is all extension") << "/shots/.png" << 1 << "/shots/_mon1.png";
    QTest::newRow("folder only") << "/shots/" << 0 << "/shots/_mon0.png";
    QTest::newRow("dotted folder only") << "/my.shots/" << 0 << "/my.shots/_mon0.png";
    QTest::newRow("bare name") << "capture" << 0 << "capture_mon0.png";
    QTest::newRow("empty") << "" << 0 << "_mon0.png";
    QTest::newRow("non-ascii") << "/снимки/кадр.png" << 1 << "/снимки/кадр_mon1.png";
  }
  void namesEachMonitorsFile() {
    QFETCH(QString, base);
    QFETCH(int, index);
    QFETCH(QString, expected);
    QCOMPARE(vantrel::captureFileName(base, index), expected);
  }
};

QTEST_APPLESS_MAIN(CaptureFileNameTest)
#include "test_capture_file_name.moc"
