#include "screen_fixture.h"
#include "screens/sync_progress_card.h"
#include "screens/widgets/thin_progress_bar.h"
#include "tracking/sync_progress.h"

#include <QTest>

using namespace vantrel;
using namespace vantrel::test;

namespace {

SyncProgress progress(int totalSessions, int currentSession, int uploaded, int screenshots) {
  SyncProgress value;
  value.isSyncing = true;
  value.totalSessions = totalSessions;
  value.currentSessionIndex = currentSession;
  value.uploadedScreenshots = uploaded;
  value.totalScreenshots = screenshots;
  return value;
}

}  // namespace

Q_DECLARE_METATYPE(vantrel::SyncProgress)

class TestSyncProgressCard : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { applyTheme(); }

  // The detail line and the bar for where a replay stands; a fraction below 0 stands for an indeterminate bar.
  void showsWhereTheReplayStands_data() {
    QTest::addColumn<SyncProgress>("progress");
    QTest::addColumn<QString>("detail");
    QTest::addColumn<double>("fraction");

    QTest::newRow("a session with nothing to upload yet")
        << progress(1, 1, 0, 0) << QStringLiteral("Session 1 of 1 \u00B7 Preparing upload\u2026") << -1.0;
    QTest::newRow("first screenshot on its way")
        << progress(2, 1, 0, 8) << QStringLiteral("Session 1 of 2 \u00B7 0 of 8 screenshots uploaded") << 0.0;
    QTest::newRow("part way") << progress(3, 2, 4, 10)
                              << QStringLiteral("Session 2 of 3 \u00B7 4 of 10 screenshots uploaded") << 0.4;
    QTest::newRow("all uploaded") << progress(3, 3, 5, 5)
                                  << QStringLiteral("Session 3 of 3 \u00B7 5 of 5 screenshots uploaded") << 1.0;
  }

  void showsWhereTheReplayStands() {
    QFETCH(SyncProgress, progress);
    QFETCH(QString, detail);
    QFETCH(double, fraction);
    SyncProgressCard card;
    card.resize(320, 90);
    card.show();
    // Each look follows the one before: an indeterminate bar turns determinate and back.
    card.render(SyncProgress{true, 1, 1, 3, 7});
    card.render(progress);

    QCOMPARE(card.title(), QStringLiteral("Syncing offline work"));
    QCOMPARE(card.detail(), detail);
    ThinProgressBar* bar = card.bar();
    QCOMPARE(bar->isIndeterminate(), fraction < 0);
    QCOMPARE(bar->isAnimating(), fraction < 0);
    if (fraction >= 0) QCOMPARE(*bar->fraction(), fraction);
    QCOMPARE(bar->height(), ThinProgressBar::kHeight);
  }

  // The sweep runs only while someone can see it: not once the card, or the window around it, is hidden.
  void theSweepRunsOnlyWhileShown() {
    QWidget window;
    auto* card = new SyncProgressCard(&window);
    card->resize(320, 90);
    card->render(progress(1, 1, 0, 0));
    ThinProgressBar* bar = card->bar();
    QVERIFY(!bar->isAnimating());

    window.show();
    QVERIFY(bar->isAnimating());
    card->hide();
    QVERIFY(!bar->isAnimating());
    card->show();
    QVERIFY(bar->isAnimating());
    window.hide();
    QVERIFY(!bar->isAnimating());
    window.show();
    QVERIFY(bar->isAnimating());
    card->render(progress(1, 1, 1, 4));
    QVERIFY(!bar->isAnimating());
  }
};

QTEST_MAIN(TestSyncProgressCard)
#include "test_sync_progress_card.moc"
