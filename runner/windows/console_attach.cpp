#include "console_attach.h"

#include <windows.h>

#include <io.h>
#include <cstdio>
#include <iostream>

namespace vantrel::win32 {
namespace {

// A new console is not yet behind the C streams: each is reopened on it, or else made to share standard output's
// descriptor so that what is written still goes somewhere.
void reopenOnConsole(FILE* stream, int descriptor) {
  if (!std::freopen("CONOUT$", "w", stream)) _dup2(_fileno(stdout), descriptor);
}

}  // namespace

ConsoleAttach::Outcome ConsoleAttach::attach() {
  if (AttachConsole(ATTACH_PARENT_PROCESS)) return Outcome::AttachedToParent;
  if (!IsDebuggerPresent() || !AllocConsole()) return Outcome::None;
  reopenOnConsole(stdout, 1);
  reopenOnConsole(stderr, 2);
  std::ios::sync_with_stdio(true);
  return Outcome::Allocated;
}

}  // namespace vantrel::win32
