// A start of the program reduced to its one-instance part, for the tests whose other side is another process.
//
//   single_instance_program FOLDER ASK_MS
//
// Claims FOLDER. When it wins it prints "won", answers later starts and prints "shown" for each, until it is
// killed. When the folder is held it prints "held" and asks the holder to show itself for at most ASK_MS: exit code
// 0 when the holder answered, 1 when it did not.
#include "single_instance.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>

namespace {

void say(const char* line) {
  std::printf("%s\n", line);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc != 3) return 2;
  const QString folder = QString::fromLocal8Bit(argv[1]);
  vantrel::SingleInstance instance(folder);
  switch (instance.claim()) {
    case vantrel::SingleInstance::Claim::Won:
      if (!instance.listen()) return 3;
      QObject::connect(&instance, &vantrel::SingleInstance::showRequested, [] { say("shown"); });
      say("won");
      return app.exec();
    case vantrel::SingleInstance::Claim::Held:
      say("held");
      return vantrel::SingleInstance::askHolderToShow(folder, QDeadlineTimer(std::atoi(argv[2]))) ? 0 : 1;
    case vantrel::SingleInstance::Claim::Failed:
      break;
  }
  return 4;
}
