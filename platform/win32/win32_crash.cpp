// The last thing the process does when it fails abnormally: the program's
// handler puts back what it changed outside itself, then the process ends
// before anything else runs (no destructor, no save, no debugger's dialog).
#include <windows.h>

#include <exception>

#include "platform/win32/win32_api.h"

namespace win {

namespace {

std::function<void()>* crashHandler = nullptr;  // set once, never freed
// Another thread failing meanwhile waits here until the first has finished
// and ended the process; the failing thread failing again inside the handler
// passes straight on to the end (a critical section lets its owner re-enter).
CRITICAL_SECTION crashLock;
bool crashing = false;

[[noreturn]] void RunHandlerAndEnd(UINT exitCode) {
  ::EnterCriticalSection(&crashLock);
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
  if (!crashHandler) {
    ::InitializeCriticalSection(&crashLock);
    crashHandler = new std::function<void()>();
  }
  ::EnterCriticalSection(&crashLock);
  *crashHandler = std::move(onCrash);
  ::LeaveCriticalSection(&crashLock);
  ::SetUnhandledExceptionFilter(UnhandledException);
  std::set_terminate(Terminated);
}

}  // namespace win
