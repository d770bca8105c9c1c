// The real program, up to the first painted frame of its StartupScreen.
#include "core/error_reporting.h"
#include "peak_memory.h"
#include "program.h"
#include "screens/root_view.h"

namespace {

QCoro::Task<> exitAtFirstFrame(vantrel::Program* program) {
  co_await program->start();
  QObject::connect(program->application().rootView(), &vantrel::RootView::firstFramePainted, [] {
    announceFirstFrame();
    QCoreApplication::exit(0);
  });
}

}  // namespace

int main(int argc, char** argv) {
  vantrel::Program program(argc, argv);
  vantrel::startDetached(exitAtFirstFrame(&program), QStringLiteral("bench"));
  return program.exec();
}
