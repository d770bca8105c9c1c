#include "accessible_tree.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <QThread>
#include <QUuid>

namespace vantrel::test {
namespace {

const QString kRootPath = QStringLiteral("/org/a11y/atspi/accessible/root");
const QString kAccessible = QStringLiteral("org.a11y.atspi.Accessible");
const QString kComponent = QStringLiteral("org.a11y.atspi.Component");
const QString kAction = QStringLiteral("org.a11y.atspi.Action");
// A program answers at once or is gone (killed, stopped in a debugger): a reading never waits on it for long.
constexpr int kCallTimeoutMs = 2000;
// A window of this program holds a few hundred controls; anything beyond these is not a tree of ours.
constexpr int kMaxDepth = 48;
constexpr qsizetype kMaxControls = 4000;
// AT-SPI's state bit for "shows on the screen": it and its parents are visible.
constexpr uint kStateShowing = 25;
constexpr uint kScreenCoordinates = 0;
// Nothing clips a window but its own extents.
const QRect kUnclipped(-100000, -100000, 200000, 200000);
// No control of ours offers more than a few actions.
constexpr int kMaxActions = 16;

// AT-SPI's state names, by the bit each has in a state set (AtspiStateType).
const char* const kStateNames[] = {"invalid",         "active",
                                   "armed",           "busy",
                                   "checked",         "collapsed",
                                   "defunct",         "editable",
                                   "enabled",         "expandable",
                                   "expanded",        "focusable",
                                   "focused",         "has tooltip",
                                   "horizontal",      "iconified",
                                   "modal",           "multi line",
                                   "multiselectable", "opaque",
                                   "pressed",         "resizable",
                                   "selectable",      "selected",
                                   "sensitive",       "showing",
                                   "single line",     "stale",
                                   "transient",       "vertical",
                                   "visible",         "manages descendants",
                                   "indeterminate",   "required",
                                   "truncated",       "animated",
                                   "invalid entry",   "supports autocompletion",
                                   "selectable text", "is default",
                                   "visited",         "checkable",
                                   "has popup",       "read only"};

QStringList stateNames(const QList<uint>& words) {
  QStringList names;
  for (uint bit = 0; bit < std::size(kStateNames); ++bit) {
    const auto word = qsizetype(bit / 32);
    if (bit != kStateShowing && word < words.size() && (words[word] & (1u << (bit % 32)))) names << kStateNames[bit];
  }
  return names;
}

}  // namespace

AccessibleTree::AccessibleTree(const QString& busAddress)
    : m_connectionName(QStringLiteral("accessible-tree-") + QUuid::createUuid().toString(QUuid::WithoutBraces)),
      m_bus(QDBusConnection::connectToBus(busAddress, m_connectionName)) {}

AccessibleTree::~AccessibleTree() {
  QDBusConnection::disconnectFromBus(m_connectionName);
}

std::optional<QString> AccessibleTree::findProgram() {
  if (!m_bus.isConnected()) return std::nullopt;
  // The registry lists every program whose bridge joined the bus, the newest last; one killed a moment ago may still
  // be listed, and answers nothing.
  const QList<Node> programs = childrenOf({QStringLiteral("org.a11y.atspi.Registry"), kRootPath});
  for (auto program = programs.rbegin(); program != programs.rend(); ++program) {
    if (!childrenOf({program->service, kRootPath}).isEmpty()) return program->service;
  }
  return std::nullopt;
}

QList<AccessibleTree::Node> AccessibleTree::childrenOf(const Node& node) {
  QList<Node> children;
  const QDBusMessage reply =
      m_bus.call(QDBusMessage::createMethodCall(node.service, node.path, kAccessible, QStringLiteral("GetChildren")),
                 QDBus::Block, kCallTimeoutMs);
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return children;
  const QVariant first = reply.arguments().first();
  if (!first.canConvert<QDBusArgument>()) return children;
  const QDBusArgument list = first.value<QDBusArgument>();
  if (list.currentSignature() != QLatin1String("a(so)")) return children;
  list.beginArray();
  while (!list.atEnd() && children.size() < kMaxControls) {
    QString service;
    QDBusObjectPath path;
    list.beginStructure();
    list >> service >> path;
    list.endStructure();
    children.append({service, path.path()});
  }
  list.endArray();
  return children;
}

QDBusMessage AccessibleTree::callOn(const Node& node, const QString& interface, const QString& method,
                                    const QVariantList& arguments) {
  QDBusMessage message = QDBusMessage::createMethodCall(node.service, node.path, interface, method);
  message.setArguments(arguments);
  return m_bus.call(message, QDBus::Block, kCallTimeoutMs);
}

void AccessibleTree::collect(const Node& node, const QRect& clip, int depth, QList<AccessibleControl>& into) {
  if (depth > kMaxDepth || into.size() >= kMaxControls) return;
  const QDBusMessage state = callOn(node, kAccessible, QStringLiteral("GetState"));
  if (state.type() != QDBusMessage::ReplyMessage || state.arguments().isEmpty()) return;
  const QDBusArgument states = state.arguments().first().value<QDBusArgument>();
  if (states.currentSignature() != QLatin1String("au")) return;
  QList<uint> bits;
  states >> bits;
  if (bits.isEmpty() || !(bits.first() & (1u << kStateShowing))) return;

  const QDBusMessage extents =
      callOn(node, kComponent, QStringLiteral("GetExtents"), {QVariant::fromValue(kScreenCoordinates)});
  if (extents.type() != QDBusMessage::ReplyMessage || extents.arguments().isEmpty()) return;
  int x = 0, y = 0, width = 0, height = 0;
  const QDBusArgument box = extents.arguments().first().value<QDBusArgument>();
  if (box.currentSignature() != QLatin1String("(iiii)")) return;
  box.beginStructure();
  box >> x >> y >> width >> height;
  box.endStructure();
  const QRect seen = QRect(x, y, width, height) & clip;

  const QDBusMessage role = callOn(node, kAccessible, QStringLiteral("GetRoleName"));
  AccessibleControl control;
  control.name = nameAt(node);
  if (role.type() == QDBusMessage::ReplyMessage && !role.arguments().isEmpty())
    control.role = role.arguments().first().toString().left(100);
  control.seen = seen;
  control.states = stateNames(bits);
  control.path = node.path;
  into.append(control);

  for (const Node& child : childrenOf(node)) collect(child, seen, depth + 1, into);
}

QList<AccessibleControl> AccessibleTree::showing() {
  QList<AccessibleControl> controls;
  QList<Node> windows = m_program.isEmpty() ? QList<Node>() : childrenOf({m_program, kRootPath});
  // Not found yet, or gone: a program started since has a name of its own.
  if (windows.isEmpty()) {
    const std::optional<QString> program = findProgram();
    if (!program) return controls;
    m_program = *program;
    windows = childrenOf({m_program, kRootPath});
  }
  // The application itself has no place on the screen: its windows are where the reading starts.
  for (const Node& window : windows) collect(window, kUnclipped, 0, controls);
  return controls;
}

std::optional<AccessibleControl> AccessibleTree::waitAtRest(const std::function<bool(const AccessibleControl&)>& wanted,
                                                            int timeoutMs) {
  QElapsedTimer clock;
  clock.start();
  std::optional<AccessibleControl> last;
  do {
    const QList<AccessibleControl> controls = showing();
    const auto found = std::find_if(controls.begin(), controls.end(), wanted);
    if (found == controls.end()) {
      last.reset();
    } else if (last && last->path == found->path && last->seen == found->seen) {
      return *found;
    } else {
      last = *found;
    }
    QThread::msleep(150);
  } while (clock.elapsed() < timeoutMs);
  return std::nullopt;
}

std::optional<AccessibleControl> AccessibleTree::waitFor(const QString& name, const QString& role, int timeoutMs) {
  return waitAtRest(
      [&](const AccessibleControl& control) {
        return control.name == name && (role.isEmpty() || control.role == role) && !control.seen.isEmpty();
      },
      timeoutMs);
}

bool AccessibleTree::inViewNow(const QString& name) {
  const QList<AccessibleControl> controls = showing();
  return std::any_of(controls.begin(), controls.end(), [&name](const AccessibleControl& control) {
    return control.name == name && !control.seen.isEmpty();
  });
}

std::optional<AccessibleControl> AccessibleTree::waitForInTree(const QString& name, const QString& role,
                                                               int timeoutMs) {
  return waitAtRest(
      [&](const AccessibleControl& control) {
        return control.name == name && (role.isEmpty() || control.role == role);
      },
      timeoutMs);
}

bool AccessibleTree::waitForState(const QString& name, const QString& role, const QString& state, bool present,
                                  int timeoutMs) {
  QElapsedTimer clock;
  clock.start();
  do {
    for (const AccessibleControl& control : showing()) {
      if (control.name == name && (role.isEmpty() || control.role == role) && control.states.contains(state) == present)
        return true;
    }
    QThread::msleep(150);
  } while (clock.elapsed() < timeoutMs);
  return false;
}

bool AccessibleTree::press(const QString& name, const QString& role, int timeoutMs) {
  const std::optional<AccessibleControl> control = waitForInTree(name, role, timeoutMs);
  if (!control) {
    qWarning("nothing to press: no \"%s\" shows; %s", qPrintable(name), qPrintable(describe()));
    return false;
  }
  const Node node{m_program, control->path};
  const QDBusMessage actions = callOn(node, kAction, QStringLiteral("GetActions"));
  int press = -1;
  if (actions.type() == QDBusMessage::ReplyMessage && !actions.arguments().isEmpty()) {
    const QDBusArgument list = actions.arguments().first().value<QDBusArgument>();
    if (list.currentSignature() == QLatin1String("a(sss)")) {
      list.beginArray();
      for (int index = 0; !list.atEnd() && index < kMaxActions; ++index) {
        QString action, description, keys;
        list.beginStructure();
        list >> action >> description >> keys;
        list.endStructure();
        if (press < 0 && action == QLatin1String("Press")) press = index;
      }
      list.endArray();
    }
  }
  if (press < 0) {
    qWarning("\"%s\" has no Press action", qPrintable(name));
    return false;
  }
  const QDBusMessage done = callOn(node, kAction, QStringLiteral("DoAction"), {press});
  const bool pressed =
      done.type() == QDBusMessage::ReplyMessage && !done.arguments().isEmpty() && done.arguments().first().toBool();
  if (!pressed) qWarning("pressing \"%s\" did nothing: %s", qPrintable(name), qPrintable(done.errorMessage()));
  return pressed;
}

QString AccessibleTree::nameOf(const QString& path) {
  return nameAt({m_program, path});
}

QString AccessibleTree::nameAt(const Node& node) {
  const QDBusMessage name = callOn(node, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"),
                                   {kAccessible, QStringLiteral("Name")});
  if (name.type() != QDBusMessage::ReplyMessage || name.arguments().isEmpty()) return {};
  return name.arguments().first().value<QDBusVariant>().variant().toString().left(2000);
}

QString AccessibleTree::describe() {
  QStringList lines;
  for (const AccessibleControl& control : showing()) {
    lines << QStringLiteral("%1 \"%2\" at %3,%4 %5x%6")
                 .arg(control.role, control.name.left(80))
                 .arg(control.seen.x())
                 .arg(control.seen.y())
                 .arg(control.seen.width())
                 .arg(control.seen.height());
  }
  return lines.isEmpty() ? QStringLiteral("the program shows nothing on the accessibility bus")
                         : QStringLiteral("the program shows:\n") + lines.join(u'\n');
}

}  // namespace vantrel::test
