// The calls behind one instance per session and the command line: the
// arguments, the session's named mutex, WM_COPYDATA with a bounded wait, and
// text for whoever started the program.
#include "platform/win32/native.h"
// after windows.h, which native.h brings
#include <shellapi.h>

#include "platform/win32/win32_api.h"

namespace win {

namespace {
HANDLE K(Handle h) { return reinterpret_cast<HANDLE>(static_cast<uintptr_t>(h)); }
Handle FromK(HANDLE h) { return static_cast<Handle>(reinterpret_cast<uintptr_t>(h)); }

bool WriteAll(HANDLE h, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    DWORD written = 0;
    if (!::WriteFile(h, text.data() + done, static_cast<DWORD>(text.size() - done), &written,
                     nullptr) ||
        written == 0)
      return false;
    done += written;
  }
  return true;
}
}  // namespace

std::vector<std::string> Win32Api::CommandLineArguments() {
  std::vector<std::string> args;
  int count = 0;
  LPWSTR* argv = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  if (!argv) return args;
  for (int i = 1; i < count; ++i) args.push_back(Narrow(argv[i]));
  ::LocalFree(argv);
  return args;
}

Handle Win32Api::CreateMutexA(Text name, bool* existed) {
  HANDLE h = ::CreateMutexW(nullptr, TRUE, Widen(name).c_str());
  const DWORD error = ::GetLastError();
  // In the session's own namespace a new mutex is always allowed: denied
  // means one is there, made by an elevated process.
  *existed = h ? error == ERROR_ALREADY_EXISTS : error == ERROR_ACCESS_DENIED;
  return FromK(h);
}

Handle Win32Api::OpenMutexA(Text name) {
  return FromK(::OpenMutexW(SYNCHRONIZE, FALSE, Widen(name).c_str()));
}

void Win32Api::Sleep(DWord milliseconds) { ::Sleep(milliseconds); }

DWord Win32Api::GetCurrentProcessId() { return ::GetCurrentProcessId(); }

bool Win32Api::ProcessIdToSessionId(DWord processId, DWord* sessionId) {
  // Looked up: not every Windows the program runs on is known to export it.
  using Fn = BOOL(WINAPI*)(DWORD, DWORD*);
  static const auto fn = Lookup<Fn>(L"kernel32.dll", "ProcessIdToSessionId");
  DWORD id = 0;
  if (!fn || !fn(processId, &id)) return false;
  *sessionId = id;
  return true;
}

bool Win32Api::CreateProcessA(Text file, Text parameters,
                              Handle* process) {
  *process = 0;
  WideText commandLine = Widen("\"" + file.str() + "\" " + parameters.c_str());
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  // No standard handles at all: a caller's pipe (a script reading its
  // output) must see its end when the caller ends, not when this one does.
  startup.dwFlags = STARTF_USESTDHANDLES;
  PROCESS_INFORMATION info{};
  if (!::CreateProcessW(Widen(file).c_str(), commandLine.data(), nullptr, nullptr, FALSE,
                        DETACHED_PROCESS | CREATE_NEW_PROCESS_GROUP, nullptr, nullptr, &startup,
                        &info))
    return false;
  ::CloseHandle(info.hThread);
  *process = FromK(info.hProcess);
  return true;
}

bool Win32Api::ReleaseMutex(Handle mutex) { return ::ReleaseMutex(K(mutex)) != 0; }

bool Win32Api::SendCopyData(Hwnd target, Hwnd sender, std::uint64_t tag, const std::string& bytes,
                            DWord timeoutMs, LResult* answer, Long* error) {
  COPYDATASTRUCT cds{};
  cds.dwData = static_cast<ULONG_PTR>(tag);
  cds.cbData = static_cast<DWORD>(bytes.size());
  cds.lpData = const_cast<char*>(bytes.data());
  DWORD_PTR result = 0;
  // Not SMTO_BLOCK: while waiting, this thread still takes the messages the
  // other side sends back.
  const LRESULT ok =
      ::SendMessageTimeoutW(H(target), WM_COPYDATA, reinterpret_cast<WPARAM>(H(sender)),
                            reinterpret_cast<LPARAM>(&cds), SMTO_ABORTIFHUNG, timeoutMs, &result);
  // A window of a higher integrity level that lets no WM_COPYDATA in fails
  // at once with access denied.
  if (!ok && error) *error = static_cast<Long>(::GetLastError());
  *answer = static_cast<LResult>(result);
  return ok != 0;
}

bool Win32Api::ReplyMessage(LResult answer) {
  return ::ReplyMessage(static_cast<LRESULT>(answer)) != 0;
}

bool Win32Api::WriteStdText(int stream, Text text) {
  // Redirected to a file or a pipe, or a console handle given by the parent.
  HANDLE h = ::GetStdHandle(stream == 2 ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
  if (h && h != INVALID_HANDLE_VALUE && WriteAll(h, text)) return true;
  // A GUI program started from a console gets no handles: it borrows the
  // console of its parent, once. Windows 2000 has no AttachConsole, so it is
  // looked up rather than imported; there the text has nowhere to go.
  static const bool attached = [] {
    using AttachConsoleFn = BOOL(WINAPI*)(DWORD);
    const auto attach = Lookup<AttachConsoleFn>(L"kernel32.dll", "AttachConsole");
    return attach && attach(ATTACH_PARENT_PROCESS) != 0;
  }();
  if (!attached) return false;
  HANDLE console =
      ::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
  if (console == INVALID_HANDLE_VALUE) return false;
  const WideText wide = Widen(text);
  DWORD written = 0;
  const bool ok = ::WriteConsoleW(console, wide.data(), static_cast<DWORD>(wide.size()), &written,
                                  nullptr) != 0;
  ::CloseHandle(console);
  return ok;
}

}  // namespace win
