#pragma once

#include <QDBusConnection>
#include <QList>
#include <QRect>
#include <QString>

#include <functional>
#include <optional>

namespace vantrel::test {

// One control of the program's windows as its accessibility tree gives it.
struct AccessibleControl {
  QString name;
  QString role;  // AT-SPI's name for it: "push button", "label", "filler"...
  // Where it can be seen on the screen: its extents clipped by its parents' (a scroll area's viewport, the window),
  // so a control scrolled out of view has none.
  QRect seen;
  // AT-SPI's names of its states ("focusable", "selected"...), but "showing", which every control listed has.
  QStringList states;
  QString path;  // the object's path on the bus, for acting on it
};

// The accessibility tree of the one program on a DesktopBus's accessibility bus, read over D-Bus as a screen reader
// reads it: the program's own account of what its windows show, where, and under which names. Every reading asks
// the program afresh; a program that is not on the bus yet, or was killed, shows nothing.
//
//   AccessibleTree tree(bus.accessibilityAddress());
//   const auto start = tree.waitFor(QStringLiteral("Start Timer"), QStringLiteral("push button"));
//   QVERIFY2(start, qPrintable(tree.describe()));
//
// What a reading takes from the program is bounded (depth and count), as from any peer.
class AccessibleTree {
 public:
  explicit AccessibleTree(const QString& busAddress);
  ~AccessibleTree();
  AccessibleTree(const AccessibleTree&) = delete;
  AccessibleTree& operator=(const AccessibleTree&) = delete;

  // Every control of the program's windows that shows now, in the tree's order (a parent before its children).
  QList<AccessibleControl> showing();
  // The first control named `name` (of `role` when one is given) that can be seen, waiting up to `timeoutMs` for
  // one; once found, until it stays in one place for two readings, so that a slide or a scroll has ended.
  std::optional<AccessibleControl> waitFor(const QString& name, const QString& role = {}, int timeoutMs = 15000);
  // Whether a control named `name` can be seen now, without waiting.
  bool inViewNow(const QString& name);
  // The first control named `name` (of `role` when given) that shows, scrolled into view or not, once it is the same
  // for two readings; waiting up to `timeoutMs`. A screen reader reaches a control through the tree, not the screen.
  std::optional<AccessibleControl> waitForInTree(const QString& name, const QString& role = {}, int timeoutMs = 15000);
  // Waits up to `timeoutMs` until a control named `name` (of `role` when given) shows with `state` among its states
  // ("focused", "selected"...), or, with `present` false, without it.
  bool waitForState(const QString& name, const QString& role, const QString& state, bool present = true,
                    int timeoutMs = 15000);
  // Presses that control (waitForInTree) as a screen reader does: its Action interface's "Press", no pointer
  // involved. False, with a warning saying why, when it never shows or has no such action.
  bool press(const QString& name, const QString& role = {}, int timeoutMs = 15000);
  // What the control at `path` (AccessibleControl::path) is called now, asked afresh.
  QString nameOf(const QString& path);
  // What shows, a control a line, for a failure's message.
  QString describe();

 private:
  struct Node {
    QString service;
    QString path;
  };
  std::optional<QString> findProgram();
  void collect(const Node& node, const QRect& clip, int depth, QList<AccessibleControl>& into);
  // The first control `wanted` picks, once it is the same object in the same place for two readings.
  std::optional<AccessibleControl> waitAtRest(const std::function<bool(const AccessibleControl&)>& wanted,
                                              int timeoutMs);
  QString nameAt(const Node& node);
  QList<Node> childrenOf(const Node& node);
  QDBusMessage callOn(const Node& node, const QString& interface, const QString& method,
                      const QVariantList& arguments = {});

  QString m_connectionName;
  QDBusConnection m_bus;
  QString m_program;  // the program's unique name on the bus, once found
};

}  // namespace vantrel::test
