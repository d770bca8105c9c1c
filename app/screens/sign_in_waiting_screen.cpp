#include "sign_in_waiting_screen.h"

#include "account/auth_provider.h"
#include "assets/asset_paths.h"
#include "composition/app_context.h"
#include "core/clock.h"
#include "core/error_reporting.h"
#include "core/timers.h"
#include "screens/widgets/accessible_role.h"
#include "screens/widgets/app_button.h"
#include "screens/widgets/copyable_text.h"
#include "screens/widgets/navigator.h"
#include "screens/widgets/paragraph.h"
#include "screens/widgets/screen_parts.h"
#include "screens/widgets/svg_picture.h"
#include "screens/widgets/theme.h"
#include "screens/widgets/waiting_dots.h"
#include "signed_in_screen.h"
#include "welcome_screen.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QSpacerItem>
#include <QVBoxLayout>

#include <exception>

namespace vantrel {
namespace {

const QString kOpenedText = QStringLiteral(
    "We've opened your browser. Sign in to your Vantrel account \u2014 this app will update automatically.");
const QString kNotOpenedText =
    QStringLiteral("We couldn't open your browser. Open this address in a browser and enter the code:");
const QString kNotOpenedNoCodeText =
    QStringLiteral("We couldn't open your browser. Open this address in a browser to sign in:");
const QString kNoAddressText = QStringLiteral(
    "We couldn't open your browser: the sign-in service sent no web address to open. Cancel and try again.");

const QString kStillTrying = QStringLiteral(" \u2014 still trying\u2026");

constexpr int kAddressGap = 14;
// The notice sits in the gap that has always been between the dots and the buttons, so nothing moves when it
// comes or goes.
constexpr int kNoticeGap = 5;
constexpr int kNoticeHeight = 16;

}  // namespace

SignInWaitingScreen::SignInWaitingScreen(Navigator& navigator)
    : Screen(navigator),
      m_picture(new SvgPicture(AssetPaths::authConfirmation(), QSize(60, 60), this)),
      m_body(ScreenParts::body(kOpenedText, this)),
      m_address(new CopyableText(this)),
      m_userCode(new QLabel(this)),
      m_copyCode(new AppButton(QStringLiteral("Copy"), this)),
      m_dots(new WaitingDots(this)),
      m_unreachable(new QLabel(this)),
      m_openBrowser(ScreenParts::textButton(QStringLiteral("Open browser again"), Theme::kLightAccent, this)),
      m_cancel(ScreenParts::textButton(QStringLiteral("Cancel"), Theme::kDimText, this)) {
  setObjectName(QStringLiteral("signInWaitingScreen"));

  m_picture->setObjectName(QStringLiteral("waitingPicture"));
  Paragraph* title = ScreenParts::title(QStringLiteral("Waiting for sign-in..."), this);
  title->setObjectName(QStringLiteral("waitingTitle"));
  m_body->setObjectName(QStringLiteral("waitingBody"));

  m_address->setObjectName(QStringLiteral("verificationAddress"));
  m_address->copyButton()->setObjectName(QStringLiteral("copyAddressButton"));
  // Two buttons say "Copy"; a screen reader, reading one alone, says which.
  m_address->copyButton()->setAccessibleName(QStringLiteral("Copy address"));
  connect(m_address, &CopyableText::copied, this, [this] { showMessage(QStringLiteral("Address copied")); });

  m_userCode->setObjectName(QStringLiteral("userCodeBox"));
  QFont codeFont = Theme::monoFont(20, QFont::Bold);
  codeFont.setLetterSpacing(QFont::AbsoluteSpacing, 4);
  m_userCode->setFont(codeFont);
  m_userCode->setAlignment(Qt::AlignCenter);
  m_userCode->setTextInteractionFlags(Qt::TextSelectableByMouse);
  m_userCode->setStyleSheet(
      QStringLiteral("QLabel { color: #FFFFFF; background: rgba(255, 255, 255, 13);"
                     " border: 1px solid rgba(255, 255, 255, 26); border-radius: 8px;"
                     " padding: 10px 18px 10px 22px; }"));

  m_copyCode->setObjectName(QStringLiteral("copyCodeButton"));
  m_copyCode->setAccessibleName(QStringLiteral("Copy code"));
  m_copyCode->setFillColor(Qt::transparent);
  m_copyCode->setBorderColor(Theme::kFaintBorder);
  m_copyCode->setContentColor(Theme::kLightAccent);
  m_copyCode->setFont(Theme::font(12, QFont::DemiBold));
  m_copyCode->setCornerRadius(6);
  m_copyCode->setFixedSize(64, 30);
  m_copyCode->setOnTap([this] { copyCode(); });

  m_dots->setObjectName(QStringLiteral("waitingDots"));
  // The title says it waits.
  AccessibleRole::hide(m_dots);

  m_unreachable->setObjectName(QStringLiteral("unreachableNotice"));
  m_unreachable->setFont(Theme::font(12));
  m_unreachable->setAlignment(Qt::AlignCenter);
  // A long proxy name takes a second line.
  m_unreachable->setWordWrap(true);
  m_unreachable->setMinimumHeight(kNoticeHeight);
  Theme::setTextColor(m_unreachable, Theme::kDimText);
  QSizePolicy noticePolicy = m_unreachable->sizePolicy();
  noticePolicy.setRetainSizeWhenHidden(true);
  m_unreachable->setSizePolicy(noticePolicy);
  m_unreachable->hide();

  m_openBrowser->setObjectName(QStringLiteral("openBrowserAgainButton"));
  m_openBrowser->setOnTap([this] { openBrowserAgain(); });
  m_cancel->setObjectName(QStringLiteral("cancelSignInButton"));
  m_cancel->setOnTap([this] { cancel(); });
  setEscapeAction([this] { cancel(); });

  auto* codeRow = new QHBoxLayout;
  codeRow->setSpacing(8);
  codeRow->addStretch();
  codeRow->addWidget(m_userCode);
  codeRow->addWidget(m_copyCode, 0, Qt::AlignVCenter);
  codeRow->addStretch();

  m_column = new QVBoxLayout(this);
  QVBoxLayout* column = m_column;
  column->setContentsMargins(24, 0, 24, 0);
  column->setSpacing(0);
  column->addStretch(4);
  column->addWidget(m_picture, 0, Qt::AlignHCenter);
  column->addSpacing(20);
  column->addWidget(title);
  column->addSpacing(10);
  column->addWidget(m_body);
  column->addSpacing(kAddressGap);
  column->addWidget(m_address);
  column->addSpacing(22);
  column->addLayout(codeRow);
  column->addSpacing(22);
  column->addWidget(m_dots, 0, Qt::AlignHCenter);
  column->addSpacing(kNoticeGap);
  column->addWidget(m_unreachable);
  column->addSpacing(kNoticeGap);
  column->addWidget(m_openBrowser);
  column->addSpacing(4);
  column->addWidget(m_cancel);
  column->addStretch(5);

  connect(&context().auth, &StateHolder::changed, this, &SignInWaitingScreen::render);
  render();
}

SignInWaitingScreen::~SignInWaitingScreen() = default;

void SignInWaitingScreen::render() {
  const AuthProvider& auth = context().auth;
  const std::optional<QString> code = auth.userCode();
  m_userCode->setText(code.value_or(QString()));
  m_userCode->setVisible(code.has_value());

  const bool opened = auth.browserOpened();
  const std::optional<QString> address = auth.verificationAddress();
  if (opened) {
    m_body->setText(kOpenedText);
  } else if (!address) {
    m_body->setText(kNoAddressText);
  } else {
    m_body->setText(code ? kNotOpenedText : kNotOpenedNoCodeText);
  }
  const bool showAddress = !opened && address.has_value();
  m_address->setText(address.value_or(QString()));
  m_address->setVisible(showAddress);
  m_copyCode->setVisible(!opened && code.has_value());
  // Without an address there is nothing a browser could be asked to open.
  m_openBrowser->setVisible(opened || address.has_value());
  // The address's own gap goes with it, so the browser-opened look is the one it has always been.
  if (QSpacerItem* gap = m_column->itemAt(m_column->indexOf(m_body) + 1)->spacerItem()) {
    gap->changeSize(0, showAddress ? kAddressGap : 0, QSizePolicy::Minimum, QSizePolicy::Fixed);
    m_column->invalidate();
  }

  renderUnreachableNotice();
}

void SignInWaitingScreen::renderUnreachableNotice() {
  m_unreachableCheck.reset();
  const std::optional<QDateTime> since = context().auth.unreachableSince();
  if (!since) {
    m_unreachable->hide();
    return;
  }
  const std::optional<QString> proxyTrouble = context().auth.unreachableProxy();
  m_unreachable->setText(proxyTrouble ? *proxyTrouble % kStillTrying : QString(u"Can't reach Vantrel" % kStillTrying));
  const std::chrono::milliseconds failingFor(since->msecsTo(context().clock.now()));
  if (failingFor >= kUnreachableNoticeAfter) {
    m_unreachable->show();
    return;
  }
  m_unreachable->hide();
  // Polls keep failing quietly in the meantime; the notice comes at the 30 s mark, not at the next failure.
  m_unreachableCheck =
      context().timers.singleShot(kUnreachableNoticeAfter - failingFor, [this] { renderUnreachableNotice(); });
}

void SignInWaitingScreen::onFirstFrame() {
  startDetached(waitForApproval(this), QStringLiteral("SignInWaitingScreen"));
}

void SignInWaitingScreen::openBrowserAgain() {
  const bool wasOpened = context().auth.browserOpened();
  const int pointerRow = m_openBrowser->y();
  const bool opened = context().auth.openVerificationPage();
  // The provider has notified, so the screen already shows the other look; the button just pressed stays under
  // the pointer, or a second press could land on "Cancel".
  if (opened != wasOpened) keepOpenBrowserAt(pointerRow);
  if (!opened) showMessage(QStringLiteral("Couldn't open your browser. Open the address shown above instead."));
}

void SignInWaitingScreen::keepOpenBrowserAt(int y) {
  QSpacerItem* top = m_column->itemAt(0)->spacerItem();
  if (!top) return;
  top->changeSize(0, 0, QSizePolicy::Minimum, QSizePolicy::Fixed);
  m_column->invalidate();
  m_column->activate();
  const int highest = m_openBrowser->y();
  top->changeSize(0, qMax(0, y - highest), QSizePolicy::Minimum, QSizePolicy::Fixed);
  m_column->invalidate();
  m_column->activate();
}

void SignInWaitingScreen::copyCode() {
  QGuiApplication::clipboard()->setText(context().auth.userCode().value_or(QString()));
  showMessage(QStringLiteral("Code copied"));
}

void SignInWaitingScreen::cancel() {
  context().auth.cancelSignIn();
  if (!navigator().back()) navigator().replace<WelcomeScreen>();
}

QCoro::Task<> SignInWaitingScreen::waitForApproval(SignInWaitingScreen* screen) {
  QPointer<SignInWaitingScreen> self(screen);
  AuthProvider& auth = screen->context().auth;
  bool approved = false;
  std::exception_ptr failure;
  try {
    approved = co_await auth.pollForApproval();
  } catch (...) {
    // Handled as a sign-in that did not complete, then passed on to be logged and reported.
    failure = std::current_exception();
  }
  if (self && self->isCurrent()) {
    if (approved) {
      self->navigator().replace<SignedInScreen>();
    } else {
      self->showMessage(auth.signInError().value_or(QStringLiteral("Sign-in did not complete")));
      if (!self->navigator().back()) self->navigator().replace<WelcomeScreen>();
    }
  }
  if (failure) std::rethrow_exception(failure);
}

}  // namespace vantrel
