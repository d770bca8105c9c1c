#include "core/error_reporting.h"
#include "program.h"

#include "shell/service_origin.h"

#include <cstdio>
#include <memory>

int main(int argc, char** argv) {
  std::unique_ptr<vantrel::Program> program;
  try {
    program = std::make_unique<vantrel::Program>(argc, argv);
  } catch (const vantrel::ServiceOriginError& refused) {
    std::fprintf(stderr, "vantrel_desktop: %s\n", refused.what());
    return 2;
  }
  vantrel::startDetached(program->start(), QStringLiteral("main"));
  return program->exec();
}
