// The last thing the process does when it fails abnormally: the program's
// handler puts back what it changed outside itself, then the process ends
// before anything else runs (no destructor, no save, no debugger's dialog).
//
// The handler runs on a thread of its own, started when it is set and
// waiting ever since: a thread that overflowed its stack has next to none
// left to run it on. The failing thread only wakes it and waits.
//
// A stack overflow is caught as the exception is first raised: under Wine
// the search for a frame's handler then uses up the last of the stack and
// the thread is ended before any unhandled-exception filter runs, while a
// vectored handler still has some 2 KB. The program handles no stack
// overflow itself, so none is a first chance that might still be caught.
#include <exception>

#include "platform/win32/native.h"
#include "platform/win32/win32_api.h"

namespace win {

namespace {

win::Function<void()>* crashHandler = nullptr;  // set once, never freed
HANDLE crashEvent = nullptr;
HANDLE guardian = nullptr;
DWORD guardianId = 0;
// The first failing thread claims the end; another thread failing meanwhile
// waits until the process is ended.
volatile LONG crashing = 0;
volatile LONG crashCode = 0;
volatile LONG firstFailing = 0;

[[noreturn]] void End(UINT exitCode) {
  ::TerminateProcess(::GetCurrentProcess(), exitCode);
  for (;;) ::Sleep(INFINITE);
}

void RunHandler() {
  if (crashHandler && *crashHandler) (*crashHandler)();
}

DWORD WINAPI Guard(void*) {
  // Its message queue is made now, while the heap can be trusted: the
  // steps' window calls would make it on first use.
  MSG msg;
  ::PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);
  ::WaitForSingleObject(crashEvent, INFINITE);
  RunHandler();
  End(static_cast<UINT>(crashCode));
}

// Kept small: on an overflowed stack only a few pages are left.
[[noreturn]] void RunHandlerAndEnd(UINT exitCode) {
  const DWORD self = ::GetCurrentThreadId();
  if (::InterlockedCompareExchange(&crashing, 1, 0) != 0) {
    // A step failing on the guardian, or the failing thread failing again:
    // nothing more can be put back.
    if (self == guardianId || static_cast<LONG>(self) == firstFailing)
      End(static_cast<UINT>(crashCode));
    for (;;) ::Sleep(INFINITE);
  }
  crashCode = static_cast<LONG>(exitCode);
  firstFailing = static_cast<LONG>(self);
  if (guardian && self != guardianId && ::SetEvent(crashEvent)) {
    ::WaitForSingleObject(guardian, INFINITE);
  } else {
    RunHandler();  // without a guardian, on what stack there is
  }
  End(exitCode);
}

LONG WINAPI UnhandledException(EXCEPTION_POINTERS* info) {
  RunHandlerAndEnd(info && info->ExceptionRecord ? info->ExceptionRecord->ExceptionCode : 1);
}

LONG WINAPI FirstChance(EXCEPTION_POINTERS* info) {
  if (info && info->ExceptionRecord &&
      info->ExceptionRecord->ExceptionCode == static_cast<DWORD>(EXCEPTION_STACK_OVERFLOW))
    RunHandlerAndEnd(EXCEPTION_STACK_OVERFLOW);
  return EXCEPTION_CONTINUE_SEARCH;
}

[[noreturn]] void Terminated() { RunHandlerAndEnd(3); }

}  // namespace

void Win32Api::SetCrashHandler(win::Function<void()> onCrash) {
  if (!crashHandler) {
    crashHandler = new win::Function<void()>();
    crashEvent = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    // 64 KB committed at once: nothing to commit on the way out.
    if (crashEvent) guardian = ::CreateThread(nullptr, 64 * 1024, Guard, nullptr, 0, &guardianId);
    // Windows XP brought vectored handlers; Windows 2000 has only the filter.
    using AddHandlerFn = PVOID(WINAPI*)(ULONG, PVECTORED_EXCEPTION_HANDLER);
    const auto addHandler = Lookup<AddHandlerFn>(L"kernel32.dll", "AddVectoredExceptionHandler");
    if (addHandler) addHandler(1, FirstChance);
  }
  // Set before any failure can read it: the program sets it once, at start.
  *crashHandler = std::move(onCrash);
  ::SetUnhandledExceptionFilter(UnhandledException);
  std::set_terminate(Terminated);
}

}  // namespace win
