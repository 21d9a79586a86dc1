// The last thing the process does when it fails abnormally: the program's
// handler puts back what it changed outside itself, then the process ends
// before anything else runs (no destructor, no save, no debugger's dialog).
#include <windows.h>

#include <exception>
#include <mutex>

#include "platform/win32/win32_api.h"

namespace win {

namespace {

std::function<void()>* crashHandler = nullptr;  // set once, never freed
// Another thread failing meanwhile waits here until the first has finished
// and ended the process; the failing thread failing again inside the handler
// passes straight on to the end.
std::recursive_mutex crashLock;
bool crashing = false;

[[noreturn]] void RunHandlerAndEnd(UINT exitCode) {
  crashLock.lock();
  if (!crashing && crashHandler && *crashHandler) {
    crashing = true;
    (*crashHandler)();
  }
  ::TerminateProcess(::GetCurrentProcess(), exitCode);
  for (;;) ::Sleep(INFINITE);
}

LONG WINAPI UnhandledException(EXCEPTION_POINTERS* info) {
  RunHandlerAndEnd(info && info->ExceptionRecord ? info->ExceptionRecord->ExceptionCode : 1);
}

[[noreturn]] void Terminated() { RunHandlerAndEnd(3); }

}  // namespace

void Win32Api::SetCrashHandler(std::function<void()> onCrash) {
  {
    std::lock_guard<std::recursive_mutex> hold(crashLock);
    if (!crashHandler) crashHandler = new std::function<void()>();
    *crashHandler = std::move(onCrash);
  }
  ::SetUnhandledExceptionFilter(UnhandledException);
  std::set_terminate(Terminated);
}

}  // namespace win
