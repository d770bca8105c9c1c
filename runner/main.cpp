#include "error_reporting.h"
#include "program.h"

int main(int argc, char** argv) {
  vantrel::Program program(argc, argv);
  vantrel::startDetached(program.start(), QStringLiteral("main"));
  return program.exec();
}
