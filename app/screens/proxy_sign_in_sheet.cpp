#include "proxy_sign_in_sheet.h"

#include "api/proxy_sign_in.h"
#include "desktop/tray_service.h"
#include "screens/widgets/accessible_role.h"
#include "screens/widgets/app_button.h"
#include "screens/widgets/navigator.h"
#include "screens/widgets/paragraph.h"
#include "screens/widgets/screen_parts.h"
#include "screens/widgets/theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

namespace vantrel {
namespace {

constexpr int kMargin = 16;
const QColor kScrim(0x0B, 0x0B, 0x14, 0xD0);

QLabel* fieldLabel(const QString& text, QWidget* buddy, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setFont(Theme::font(12, QFont::DemiBold));
  Theme::setTextColor(label, Theme::kSecondaryText);
  label->setBuddy(buddy);
  return label;
}

QLineEdit* field(const QString& objectName, const QString& accessibleName, QWidget* parent) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(objectName);
  edit->setAccessibleName(accessibleName);
  edit->setFont(Theme::font(14));
  edit->setFixedHeight(38);
  edit->setStyleSheet(
      QStringLiteral("QLineEdit { color: #FFFFFF; background: rgba(255, 255, 255, 13);"
                     " border: 1px solid rgba(255, 255, 255, 38); border-radius: 8px;"
                     " padding: 0 10px; selection-background-color: #6133D1; }"
                     "QLineEdit:focus { border: 1px solid #C1B1F7; }"));
  return edit;
}

}  // namespace

ProxySignInSheet::ProxySignInSheet(ProxySignIn& proxySignIn, TrayService& tray, Navigator* covered, QWidget* host)
    : QWidget(host),
      m_proxySignIn(proxySignIn),
      m_tray(tray),
      m_covered(covered),
      m_card(new QWidget(this)),
      m_body(ScreenParts::body(QString(), m_card, 13, 1.45)),
      m_refused(new QLabel(QStringLiteral("The proxy didn't accept that user name and password. Try again."), m_card)),
      m_user(field(QStringLiteral("proxyUser"), QStringLiteral("User name"), m_card)),
      m_password(field(QStringLiteral("proxyPassword"), QStringLiteral("Password"), m_card)),
      m_signIn(new AppButton(QStringLiteral("Sign in"), m_card)),
      m_cancel(ScreenParts::textButton(QStringLiteral("Cancel"), Theme::kDimText, m_card)) {
  setObjectName(QStringLiteral("proxySignInSheet"));
  // Read as what it is, a dialog over the screen, so that a screen reader says the screen behind it waits.
  AccessibleRole::assign(this, QAccessible::Dialog);
  setAccessibleName(QStringLiteral("Proxy sign-in"));
  m_card->setObjectName(QStringLiteral("proxySignInCard"));
  m_card->setAttribute(Qt::WA_StyledBackground);
  m_card->setStyleSheet(
      QStringLiteral("#proxySignInCard { background: #2A2A3C;"
                     " border: 1px solid rgba(255, 255, 255, 26); border-radius: 12px; }"));

  Paragraph* title = ScreenParts::title(QStringLiteral("Sign in to your network's proxy"), m_card, 17);
  title->setObjectName(QStringLiteral("proxySignInTitle"));
  m_body->setObjectName(QStringLiteral("proxySignInBody"));
  m_refused->setObjectName(QStringLiteral("proxyLoginRefused"));
  m_refused->setWordWrap(true);
  m_refused->setAlignment(Qt::AlignCenter);
  m_refused->setFont(Theme::font(12, QFont::DemiBold));
  Theme::setTextColor(m_refused, Theme::kRed);
  m_password->setEchoMode(QLineEdit::Password);
  // Nothing typed in the password is offered to an input method's memory.
  m_password->setAttribute(Qt::WA_InputMethodEnabled, false);
  auto* kept =
      ScreenParts::body(QStringLiteral("Kept sealed on this computer, like your Vantrel sign-in."), m_card, 11);
  kept->setObjectName(QStringLiteral("proxyLoginKept"));
  kept->setColor(Theme::kDimText);

  m_signIn->setObjectName(QStringLiteral("proxySignInButton"));
  m_signIn->setOnTap([this] { signIn(); });
  m_cancel->setObjectName(QStringLiteral("proxySignInCancel"));
  m_cancel->setOnTap([this] { m_proxySignIn.decline(); });
  connect(m_user, &QLineEdit::textChanged, this, &ProxySignInSheet::renderSignInButton);
  connect(m_user, &QLineEdit::returnPressed, this, &ProxySignInSheet::signIn);
  connect(m_password, &QLineEdit::returnPressed, this, &ProxySignInSheet::signIn);

  auto* column = new QVBoxLayout(m_card);
  column->setContentsMargins(20, 22, 20, 16);
  column->setSpacing(0);
  column->addWidget(title);
  column->addSpacing(8);
  column->addWidget(m_body);
  column->addSpacing(10);
  column->addWidget(m_refused);
  column->addSpacing(12);
  column->addWidget(fieldLabel(QStringLiteral("User name"), m_user, m_card));
  column->addSpacing(6);
  column->addWidget(m_user);
  column->addSpacing(12);
  column->addWidget(fieldLabel(QStringLiteral("Password"), m_password, m_card));
  column->addSpacing(6);
  column->addWidget(m_password);
  column->addSpacing(8);
  column->addWidget(kept);
  column->addSpacing(16);
  column->addWidget(m_signIn);
  column->addSpacing(4);
  column->addWidget(m_cancel);

  auto* page = new QVBoxLayout(this);
  page->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
  page->addStretch();
  page->addWidget(m_card);
  page->addStretch();

  host->installEventFilter(this);
  connect(&m_proxySignIn, &StateHolder::changed, this, &ProxySignInSheet::render);
  hide();
  render();
}

bool ProxySignInSheet::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parent() && event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
  return QWidget::eventFilter(watched, event);
}

void ProxySignInSheet::render() {
  const auto& question = m_proxySignIn.question();
  // Once answered, the sheet stays until a request comes back with the login or the proxy refuses it, so that a
  // refused login does not close the sheet for a moment only to open it again.
  const bool trying = m_proxySignIn.isTrying();
  if (!question && !trying) {
    m_asking = false;
    m_password->clear();
    const bool wasShown = isVisible();
    hide();
    m_covered->setEnabled(true);
    // Where the keys were before the question, or where they go on that screen when that control has gone.
    if (wasShown && m_covered->top()) m_covered->top()->takeFocus();
    return;
  }
  // A question the sheet was not asking a moment ago: its fields start afresh. While it stays open, what the user
  // typed stays too.
  const bool fresh = question && !m_asking;
  m_asking = question.has_value();
  m_signIn->setLoading(!question);
  m_user->setEnabled(question.has_value());
  m_password->setEnabled(question.has_value());
  m_cancel->setEnabled(question.has_value());
  if (question) {
    m_body->setText(u"The proxy " % question->proxy %
                    u" asks for your network user name and password before Vantrel can reach its service.");
    m_refused->setVisible(question->rejected);
  }
  if (fresh) {
    m_user->setText(question->user);
    m_password->clear();
  }
  renderSignInButton();
  if (!isVisible()) {
    if (m_covered->top()) m_covered->top()->rememberFocus();
    m_covered->setEnabled(false);
    setGeometry(parentWidget()->rect());
    raise();
    show();
    m_tray.showMainWindow();
  }
  if (fresh) (m_user->text().isEmpty() ? m_user : m_password)->setFocus(Qt::OtherFocusReason);
}

void ProxySignInSheet::renderSignInButton() {
  m_signIn->setEnabled(!m_user->text().trimmed().isEmpty());
}

void ProxySignInSheet::signIn() {
  if (!m_signIn->acceptsTaps()) return;
  const QString user = m_user->text().trimmed();
  const QString password = m_password->text();
  m_password->clear();
  m_proxySignIn.answer(user, password);
}

void ProxySignInSheet::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    m_proxySignIn.decline();
    return;
  }
  QWidget::keyPressEvent(event);
}

void ProxySignInSheet::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), kScrim);
}

}  // namespace vantrel
