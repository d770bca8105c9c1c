#include "root_view.h"

#include "composition/app_context.h"
#include "proxy_sign_in_sheet.h"
#include "screens/widgets/navigator.h"
#include "screens/widgets/theme.h"
#include "startup_screen.h"

#include <QLocale>
#include <QPaintEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace vantrel {

RootView::RootView(AppContext& context, QWidget* parent) : QWidget(parent), m_navigator(new Navigator(context, this)) {
  setObjectName(QStringLiteral("rootView"));
  setWindowTitle(QStringLiteral("Vantrel Desktop"));
  setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
  setAttribute(Qt::WA_OpaquePaintEvent);
  resize(kWindowSize);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(m_navigator);

  m_navigator->clearAndShow<StartupScreen>(Transition::None);
  // Made after the navigator, so it lies above every screen.
  new ProxySignInSheet(context.proxySignIn, context.tray, m_navigator, this);
}

bool RootView::event(QEvent* event) {
  const bool handled = QWidget::event(event);
  if (event->type() == QEvent::Paint && !m_firstFrameQueued) {
    m_firstFrameQueued = true;
    // Queued so that it fires once the frame, the screen included, is complete.
    QMetaObject::invokeMethod(this, &RootView::firstFramePainted, Qt::QueuedConnection);
  }
  return handled;
}

void RootView::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  painter.fillRect(event->rect(), Theme::kBackground);
}

}  // namespace vantrel
