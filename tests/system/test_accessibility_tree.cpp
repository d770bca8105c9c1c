// What a screen reader finds in the real program: its accessibility tree, read over the desktop's accessibility bus
// as a screen reader reads it. Each control has a name and the role of what it is; a text is a label, not a bare
// filler; the project list is a list of items.
#include "desktop_run.h"

#include <QTemporaryDir>
#include <QTest>

using namespace vantrel::test;

namespace {

// The controls that show whose name and role are `name` and `role`.
qsizetype countOf(const QList<AccessibleControl>& controls, const QString& name, const QString& role) {
  return std::count_if(controls.begin(), controls.end(), [&](const AccessibleControl& control) {
    return control.name == name && control.role == role && !control.seen.isEmpty();
  });
}

}  // namespace

class TestAccessibilityTree : public DesktopSuite {
  Q_OBJECT

 private slots:
  void everyControlIsNamedForWhatItIs() {
    QTemporaryDir home;
    DesktopProgram program(stage(), home.path());
    DesktopWindow window(stage());
    QVERIFY2(window.find(), "the window never showed");
    QVERIFY(window.shows(QStringLiteral("Welcome to Vantrel")));
    QVERIFY(walkThroughOnboarding(window));

    const QList<AccessibleControl> onHome = window.tree().showing();
    qInfo("%s", qPrintable(window.tree().describe()));
    const QList<std::pair<QString, QString>> expected{
        {QStringLiteral("Vantrel Desktop"), QStringLiteral("frame")},
        {QStringLiteral("Settings"), QStringLiteral("push button")},
        {QStringLiteral("Active project"), QStringLiteral("combo box")},
        {QStringLiteral("No project selected"), QStringLiteral("label")},
        {QStringLiteral("Ready to track"), QStringLiteral("label")},
        {QStringLiteral("00:00:00"), QStringLiteral("label")},
        {QStringLiteral("Start Timer"), QStringLiteral("push button")},
        {QStringLiteral("Today"), QStringLiteral("label")},
    };
    for (const auto& [name, role] : expected) {
      QVERIFY2(countOf(onHome, name, role) == 1,
               qPrintable(QStringLiteral("no %1 \"%2\"; %3").arg(role, name, window.tree().describe())));
    }
    // A filler only groups others: anything a screen reader reads out by name is a control or a text.
    for (const AccessibleControl& control : onHome) {
      QVERIFY2(control.name.isEmpty() || control.role != QStringLiteral("filler"),
               qPrintable(QStringLiteral("\"%1\" is a bare filler").arg(control.name)));
    }

    QVERIFY(window.click(control::kPicker));
    QVERIFY(window.shows(control::kFirstProject, QStringLiteral("list item")));
    const QList<AccessibleControl> listed = window.tree().showing();
    QCOMPARE(countOf(listed, QStringLiteral("Projects"), QStringLiteral("list")), 1);
    QCOMPARE(countOf(listed, control::kFirstProject, QStringLiteral("list item")), 1);
  }
};

QTEST_MAIN(TestAccessibilityTree)
#include "test_accessibility_tree.moc"
