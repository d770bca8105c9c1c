// Renders every screen, in each of its looks, to PNG files for review by eye:
//   render_screens OUTPUT_DIR
// Runs offscreen (QT_QPA_PLATFORM=offscreen is set when unset) at the window's size, 360 x 600.

#include "app_button.h"
#include "asset_paths.h"
#include "icons.h"
#include "message_bar.h"
#include "navigator.h"
#include "root_view.h"
#include "screen.h"
#include "screen_fixture.h"
#include "startup_screen.h"
#include "svg_picture.h"
#include "theme.h"

#include <QApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <cstdio>
#include <functional>

using namespace vantrel;
using namespace vantrel::test;

namespace {

// Every look of the shared button, on a page of its own.
class ButtonGalleryScreen : public Screen {
 public:
  explicit ButtonGalleryScreen(Navigator& navigator) : Screen(navigator) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 24, 20, 24);
    column->setSpacing(12);
    auto* title = new QLabel(QStringLiteral("Buttons"), this);
    Theme::applyTextStyle(title, TextStyle::Title);
    auto* note = new QLabel(QStringLiteral("Usable, loading, disabled and without an action."), this);
    Theme::applyTextStyle(note, TextStyle::Secondary);
    note->setWordWrap(true);
    column->addWidget(title);
    column->addWidget(note);
    column->addSpacing(4);

    const auto add = [this, column](const QString& text, const std::function<void(AppButton*)>& setUp) {
      auto* button = new AppButton(text, this);
      button->setOnTap([] {});
      setUp(button);
      column->addWidget(button);
    };
    add(QStringLiteral("Sign in to your account"),
        [](AppButton* b) { b->setIcon(Icons::icon(Icon::Login, Theme::kText)); });
    add(QStringLiteral("Start Timer"), [](AppButton* b) { b->setLoading(true); });
    add(QStringLiteral("Start Timer"), [](AppButton* b) { b->setEnabled(false); });
    add(QStringLiteral("Resume"), [](AppButton* b) {
      b->setFillColor(Theme::kGreen);
      b->setIcon(Icons::icon(Icon::Play, Theme::kText));
    });
    add(QStringLiteral("Stop"), [](AppButton* b) {
      b->setFillColor(Theme::kRed);
      b->setIcon(Icons::icon(Icon::Stop, Theme::kText));
    });
    add(QStringLiteral("End & Start New"), [](AppButton* b) {
      b->setFillColor(Qt::transparent);
      b->setBorderColor(QColor(255, 255, 255, 60));
    });
    add(QStringLiteral(" Continue with SSO "), [](AppButton* b) {
      b->setFillColor(Theme::kFaintFill);
      b->setBorderColor(Theme::kFaintBorder);
    });
    add(QStringLiteral("Does nothing yet"), [](AppButton* b) { b->setOnTap({}); });
    column->addStretch();
  }
};

// The application mark large enough to judge its drawing, and at the sizes the screens use.
class LogoSheetScreen : public Screen {
 public:
  explicit LogoSheetScreen(Navigator& navigator) : Screen(navigator) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 40, 20, 40);
    column->setSpacing(24);
    column->addWidget(new SvgPicture(AssetPaths::logo(), QSize(200, 200), this), 0, Qt::AlignHCenter);
    auto* row = new QHBoxLayout;
    row->setSpacing(24);
    row->addStretch();
    for (const int side : {70, 50, 40, 24}) row->addWidget(new SvgPicture(AssetPaths::logo(), QSize(side, side), this));
    row->addStretch();
    column->addLayout(row);
    column->addStretch();
  }
};

class Renderer {
 public:
  explicit Renderer(QString directory) : m_directory(std::move(directory)) {}

  // Builds a fresh root view, lets `prepare` set the scene, and writes what the window shows.
  void render(const QString& name, const std::function<void(ScreenFixture&, RootView&)>& prepare) {
    ScreenFixture fixture;
    RootView root(fixture.context);
    root.navigator().setAnimated(false);
    root.show();
    prepare(fixture, root);
    QCoreApplication::processEvents();
    const QString path = QDir(m_directory).filePath(name + u".png");
    if (!root.grab().save(path)) {
      std::fprintf(stderr, "could not write %s\n", qPrintable(path));
      m_failed = true;
      return;
    }
    std::printf("%s\n", qPrintable(path));
  }

  bool failed() const { return m_failed; }

 private:
  QString m_directory;
  bool m_failed = false;
};

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: render_screens OUTPUT_DIR\n");
    return 2;
  }
  const QString directory = QString::fromLocal8Bit(argv[1]);
  if (!QDir().mkpath(directory)) {
    std::fprintf(stderr, "cannot create %s\n", argv[1]);
    return 1;
  }
  Theme::apply(app);
  Renderer renderer(directory);

  renderer.render(QStringLiteral("startup_loading"), [](ScreenFixture&, RootView&) {});
  renderer.render(QStringLiteral("startup_version"), [](ScreenFixture& f, RootView&) {
    f.auth.loadAppVersion();
    f.user.setState(ViewState::Busy);
  });
  renderer.render(QStringLiteral("startup_no_profile"), [](ScreenFixture& f, RootView&) {
    f.auth.loadAppVersion();
    f.user.setState(ViewState::NoDataAvailable);
  });
  renderer.render(QStringLiteral("startup_error"), [](ScreenFixture& f, RootView&) {
    f.auth.loadAppVersion();
    f.user.setError(QStringLiteral("Could not load your profile"));
  });
  renderer.render(QStringLiteral("message_bar"), [](ScreenFixture& f, RootView& root) {
    f.auth.loadAppVersion();
    root.navigator().showMessage(QStringLiteral("Could not reach sign-in service"));
  });
  renderer.render(QStringLiteral("buttons"),
                  [](ScreenFixture&, RootView& root) { root.navigator().push<ButtonGalleryScreen>(); });
  renderer.render(QStringLiteral("logo"),
                  [](ScreenFixture&, RootView& root) { root.navigator().push<LogoSheetScreen>(); });
  return renderer.failed() ? 1 : 0;
}
