/*
 * Answers the platform interface's calls with the wide Win32 functions. Text is widened from UTF-8
 * to UTF-16 on the way in and narrowed on the way out, while handles are recast between integers
 * and pointers. The methods here keep no state between calls, so keys, tokens and process handles
 * they hand out belong to the caller until closed. Results keep the form Windows gives them:
 * registry calls return an error code, shell calls their own codes, and most others a bool.
 */
#include "platform/win32/native.h"
#include <shellapi.h>
#include <shlobj.h>

#include "platform/win32/win32_api.h"

#include <vector>

namespace win {

namespace {

// The step through uintptr_t brings the integer to pointer width before it is reinterpreted.
HKEY K(HKey k) { return reinterpret_cast<HKEY>(static_cast<uintptr_t>(k)); }
HANDLE Hd(Handle h) { return reinterpret_cast<HANDLE>(static_cast<uintptr_t>(h)); }

// Keeps a wide copy of an optional string alive for one call.
struct WideArg {
  // An absent string becomes a null pointer and an empty one a pointer to L"", which many Windows
  // calls treat differently. The object must be a named local, so that the pointer from get()
  // outlives the call.
  explicit WideArg(OptText s) : present(s.has_value()), text(s ? Widen(s.get()) : WideText()) {}
  const wchar_t* get() const { return present ? text.c_str() : nullptr; }
  bool present;
  WideText text;
};

// Registry types whose data is UTF-16 and so needs converting; other types pass through as raw
// bytes.
bool IsText(DWORD type) { return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ; }

}  // namespace

// Converts in two passes, the first only to learn the length: the two bytes of "é" give n = 1. As
// the length is explicit, nulls inside the text are converted like any other character and no
// terminator is counted.
WideText Widen(const char* utf8, std::size_t length) {
  // MultiByteToWideChar treats a zero length as an error, so empty text is answered here.
  if (length == 0) return WideText();
  int n = MultiByteToWideChar(CP_UTF8, 0, utf8, static_cast<int>(length), nullptr, 0);
  std::vector<wchar_t> out(static_cast<size_t>(n));
  MultiByteToWideChar(CP_UTF8, 0, utf8, static_cast<int>(length), out.data(), n);
  return WideText(out.data(), out.size());
}

// The reverse of Widen, with the same two passes: the single unit of the euro sign gives n = 3.
// The last two arguments must be null for CP_UTF8.
std::string Narrow(const wchar_t* utf16, std::size_t length) {
  if (length == 0) return std::string();
  int n = WideCharToMultiByte(CP_UTF8, 0, utf16, static_cast<int>(length), nullptr, 0, nullptr,
                              nullptr);
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, utf16, static_cast<int>(length), out.data(), n, nullptr, nullptr);
  return out;
}

// Needs a non-null, terminated string, because wcslen reads up to the null.
std::string Narrow(const wchar_t* zeroTerminated) {
  return Narrow(zeroTerminated, wcslen(zeroTerminated));
}

// ---------------------------------------------------------------- windows

Hwnd Win32Api::FindWindowA(OptText className, OptText title) {
  // An absent class or title arrives as null, which Windows takes as "match any".
  WideArg c(className), t(title);
  return FromH(::FindWindowW(c.get(), t.get()));
}

Hwnd Win32Api::FindWindowExA(Hwnd parent, Hwnd childAfter, OptText className,
                             OptText title) {
  WideArg c(className), t(title);
  return FromH(::FindWindowExW(H(parent), H(childAfter), c.get(), t.get()));
}

// The result tells whether the window was visible before the call, not whether the call succeeded.
bool Win32Api::ShowWindow(Hwnd hwnd, int cmd) { return ::ShowWindow(H(hwnd), cmd) != FALSE; }

bool Win32Api::IsWindowVisible(Hwnd hwnd) { return ::IsWindowVisible(H(hwnd)) != FALSE; }

// The parameters are passed on unconverted. Since this is the wide call, a text pointer in lParam
// must point to UTF-16, not to the UTF-8 used elsewhere in the interface.
LResult Win32Api::SendMessageA(Hwnd hwnd, DWord msg, WParam wParam, LParam lParam) {
  return ::SendMessageW(H(hwnd), msg, static_cast<WPARAM>(wParam), static_cast<LPARAM>(lParam));
}

LResult Win32Api::SendMessageTimeoutA(Hwnd hwnd, DWord msg, WParam wParam, LParam lParam,
                                      DWord flags, DWord timeoutMs, std::uint64_t* result) {
  // Starts at 0, so the caller reads a defined value even when the send fails or times out. The
  // window's answer goes to *result; the return value only tells whether one came, with 0 for
  // failure or timeout.
  DWORD_PTR r = 0;
  LRESULT ok = ::SendMessageTimeoutW(H(hwnd), msg, static_cast<WPARAM>(wParam),
                                     static_cast<LPARAM>(lParam), flags, timeoutMs, &r);
  if (result) *result = r;
  return ok;
}

// True means the message was queued, not that it was handled.
bool Win32Api::PostMessageA(Hwnd hwnd, DWord msg, WParam wParam, LParam lParam) {
  return ::PostMessageW(H(hwnd), msg, static_cast<WPARAM>(wParam), static_cast<LPARAM>(lParam)) !=
         FALSE;
}

bool Win32Api::SetTimer(Hwnd hwnd, std::uint64_t id, DWord elapseMs) {
  // Without a callback the timer arrives as WM_TIMER in the window's message queue. Setting an id
  // already running on that window replaces the old timer.
  return ::SetTimer(H(hwnd), static_cast<UINT_PTR>(id), elapseMs, nullptr) != 0;
}

bool Win32Api::KillTimer(Hwnd hwnd, std::uint64_t id) {
  return ::KillTimer(H(hwnd), static_cast<UINT_PTR>(id)) != FALSE;
}

Hwnd Win32Api::GetDesktopWindow() { return FromH(::GetDesktopWindow()); }

bool Win32Api::SetForegroundWindow(Hwnd hwnd) { return ::SetForegroundWindow(H(hwnd)) != FALSE; }

// ---------------------------------------------------------------- registry

Long Win32Api::RegOpenKeyExA(HKey root, Text subKey, DWord options, DWord access,
                             HKey* result) {
  // On failure *result is set to 0, so the caller never sees a stale key. On success the key must
  // go back through RegCloseKey.
  HKEY k = nullptr;
  LONG r = ::RegOpenKeyExW(K(root), Widen(subKey).c_str(), options, access, &k);
  *result = r == ERROR_SUCCESS ? static_cast<HKey>(reinterpret_cast<uintptr_t>(k)) : 0;
  return r;
}

Long Win32Api::RegCreateKeyExA(HKey root, Text subKey, DWord options, DWord access,
                               HKey* result, DWord* disposition) {
  HKEY k = nullptr;
  DWORD disp = 0;
  LONG r = ::RegCreateKeyExW(K(root), Widen(subKey).c_str(), 0, nullptr, options, access, nullptr,
                             &k, &disp);
  *result = r == ERROR_SUCCESS ? static_cast<HKey>(reinterpret_cast<uintptr_t>(k)) : 0;
  // Tells a newly created key from one that existed; it is 0 when the call failed.
  if (disposition) *disposition = disp;
  return r;
}

// Asks for the size, then reads the data. On any error the outputs stay untouched, including when
// the value grows between the two calls and the second one reports too little room.
Long Win32Api::RegQueryValueExA(HKey key, Text name, DWord* type, std::string* data,
                                DWord* size) {
  const WideText wname = Widen(name);
  DWORD t = 0, bytes = 0;
  LONG r = ::RegQueryValueExW(K(key), wname.c_str(), nullptr, &t, nullptr, &bytes);
  if (r != ERROR_SUCCESS) return r;
  // One spare character keeps raw.data() usable for an empty value; Windows is still told only the
  // size it reported.
  std::vector<BYTE> raw(bytes + sizeof(wchar_t));
  r = ::RegQueryValueExW(K(key), wname.c_str(), nullptr, &t, raw.data(), &bytes);
  if (r != ERROR_SUCCESS) return r;
  std::string out;
  if (IsText(t)) {
    // The program sees UTF-8; sizes are counted in those bytes.
    out = Narrow(reinterpret_cast<const wchar_t*>(raw.data()), bytes / sizeof(wchar_t));
  } else {
    out.assign(reinterpret_cast<const char*>(raw.data()), bytes);
  }
  if (type) *type = t;
  // This is the converted size, not the one in the registry: a stored "é" with its terminator
  // takes 4 bytes there and 3 here. The terminator is counted if it was stored.
  if (size) *size = static_cast<DWord>(out.size());
  if (data) *data = out;
  return ERROR_SUCCESS;
}

Long Win32Api::RegSetValueExA(HKey key, Text name, DWord type,
                              const std::string& data) {
  const WideText wname = Widen(name);
  if (IsText(type)) {
    // Widened by its full length, so the nulls between REG_MULTI_SZ entries survive. The byte
    // count covers just these characters: a terminator is stored only if `data` holds one.
    const WideText w = Widen(data.data(), data.size());
    return ::RegSetValueExW(K(key), wname.c_str(), 0, type, reinterpret_cast<const BYTE*>(w.data()),
                            static_cast<DWORD>(w.size() * sizeof(wchar_t)));
  }
  return ::RegSetValueExW(K(key), wname.c_str(), 0, type,
                          reinterpret_cast<const BYTE*>(data.data()),
                          static_cast<DWORD>(data.size()));
}

Long Win32Api::RegDeleteValueA(HKey key, Text name) {
  return ::RegDeleteValueW(K(key), Widen(name).c_str());
}

Long Win32Api::RegDeleteKeyA(HKey root, Text subKey) {
  // Windows 2000's RegDeleteKey refuses keys with subkeys; the program means
  // the whole tree, so delete the children first.
  WideText path = Widen(subKey);
  while (!path.empty() && path.back() == L'\\') path.pop_back();
  HKEY k = nullptr;
  LONG r = ::RegOpenKeyExW(K(root), path.c_str(), 0, KEY_READ | KEY_WRITE, &k);
  if (r != ERROR_SUCCESS) return r;
  // Index 0 is asked for each time because every deleted child moves the next one down; counting
  // up would skip keys. A child that cannot be deleted ends the loop, which would otherwise find
  // it again forever.
  for (;;) {
    wchar_t child[256];
    // Room for the longest key name, 255 characters, and its terminator. Windows overwrites it
    // with the name's length, so it is set anew each round.
    DWORD len = 256;
    if (::RegEnumKeyExW(k, 0, child, &len, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
      break;
    if (RegDeleteKeyA(static_cast<HKey>(reinterpret_cast<uintptr_t>(k)), Narrow(child)) !=
        ERROR_SUCCESS)
      break;
  }
  ::RegCloseKey(k);
  // This result is what the caller gets, so a child left behind shows up here as a failure to
  // delete its parent.
  return ::RegDeleteKeyW(K(root), path.c_str());
}

Long Win32Api::RegCloseKey(HKey key) { return ::RegCloseKey(K(key)); }

Long Win32Api::RegEnumValueA(HKey key, DWord index, std::string* name) {
  // A value name is at most 16383 characters.
  std::vector<wchar_t> buffer(16384);
  // Goes in as the room including the terminator and comes back as the name's length without it,
  // so Narrow adds no trailing null.
  DWORD length = static_cast<DWORD>(buffer.size());
  const LONG r =
      ::RegEnumValueW(K(key), index, buffer.data(), &length, nullptr, nullptr, nullptr, nullptr);
  if (r == ERROR_SUCCESS && name) *name = Narrow(buffer.data(), length);
  return r;
}

// ---------------------------------------------------------------- token, power

Handle Win32Api::GetCurrentProcess() {
  // A pseudo handle that stands for the calling process and needs no closing.
  return static_cast<Handle>(reinterpret_cast<uintptr_t>(::GetCurrentProcess()));
}

bool Win32Api::OpenProcessToken(Handle process, DWord access, Handle* token) {
  HANDLE t = nullptr;
  BOOL ok = ::OpenProcessToken(Hd(process), access, &t);
  *token = ok ? static_cast<Handle>(reinterpret_cast<uintptr_t>(t)) : 0;
  return ok != FALSE;
}

bool Win32Api::GetTokenInformation(Handle token, DWord infoClass, DWord* value) {
  // The buffer is one DWORD, so a class with a larger answer fails, as does one the system does
  // not know; *value is then 0.
  DWORD answer = 0, size = 0;
  const BOOL ok = ::GetTokenInformation(Hd(token), static_cast<TOKEN_INFORMATION_CLASS>(infoClass),
                                        &answer, sizeof answer, &size);
  *value = ok ? answer : 0;
  return ok != FALSE;
}

bool Win32Api::LookupPrivilegeValueA(OptText systemName, Text name,
                                     Luid* luid) {
  WideArg sys(systemName);
  LUID l{};
  BOOL ok = ::LookupPrivilegeValueW(sys.get(), Widen(name).c_str(), &l);
  // On failure *luid keeps what the caller had in it.
  if (ok) *luid = Luid{l.LowPart, l.HighPart};
  return ok != FALSE;
}

bool Win32Api::AdjustTokenPrivileges(Handle token, bool disableAll, const TokenPrivileges& newState,
                                     DWord bufferLength, TokenPrivileges* previousState,
                                     DWord* returnLength) {
  // The native record has room for one privilege, so privilegeCount must not exceed 1.
  TOKEN_PRIVILEGES in{};
  in.PrivilegeCount = newState.privilegeCount;
  in.Privileges[0].Luid.LowPart = newState.luid.lowPart;
  in.Privileges[0].Luid.HighPart = newState.luid.highPart;
  in.Privileges[0].Attributes = newState.attributes;
  TOKEN_PRIVILEGES prev{};
  // Windows requires a place for the length whenever the previous state is asked for, so a local
  // one is passed even if the caller gave none.
  DWORD retLen = returnLength ? *returnLength : 0;
  BOOL ok = ::AdjustTokenPrivileges(Hd(token), disableAll ? TRUE : FALSE, &in,
                                    previousState ? bufferLength : 0,
                                    previousState ? &prev : nullptr, &retLen);
  if (previousState) {
    previousState->privilegeCount = prev.PrivilegeCount;
    previousState->luid = Luid{prev.Privileges[0].Luid.LowPart, prev.Privileges[0].Luid.HighPart};
    previousState->attributes = prev.Privileges[0].Attributes;
  }
  if (returnLength) *returnLength = retLen;
  // True does not prove the privilege was enabled: Windows also succeeds when the token lacks it,
  // and says so only through GetLastError (ERROR_NOT_ALL_ASSIGNED).
  return ok != FALSE;
}

bool Win32Api::CloseHandle(Handle handle) { return ::CloseHandle(Hd(handle)) != FALSE; }

// Returns once the logoff or shutdown has been started, not when it is complete. Shutting down
// needs the shutdown privilege enabled in the token first.
bool Win32Api::ExitWindowsEx(DWord flags, DWord reserved) {
  return ::ExitWindowsEx(flags, reserved) != FALSE;
}

bool Win32Api::SetSystemPowerState(bool suspend, bool force) {
  return ::SetSystemPowerState(suspend ? TRUE : FALSE, force ? TRUE : FALSE) != FALSE;
}

DWord Win32Api::WaitForSingleObject(Handle handle, DWord milliseconds) {
  return ::WaitForSingleObject(Hd(handle), milliseconds);
}

// ---------------------------------------------------------------- shell

std::int64_t Win32Api::ShellExecuteA(Hwnd hwnd, OptText verb, Text file,
                                     OptText parameters, OptText directory,
                                     int showCmd) {
  WideArg v(verb), p(parameters), d(directory);
  HINSTANCE r = ::ShellExecuteW(H(hwnd), v.get(), Widen(file).c_str(), p.get(), d.get(), showCmd);
  // Not a real handle: a value above 32 means success, and lower ones are error codes, such as 2
  // for a file not found.
  return static_cast<std::int64_t>(reinterpret_cast<intptr_t>(r));
}

bool Win32Api::ShellExecuteExA(ShellExecuteInfo* info) {
  WideArg v(info->verb), f(info->file), p(info->parameters), d(info->directory);
  SHELLEXECUTEINFOW sei{};
  sei.cbSize = sizeof sei;  // the wide record's own size, whatever the caller's
  sei.fMask = info->fMask;
  sei.hwnd = H(info->hwnd);
  sei.lpVerb = v.get();
  sei.lpFile = f.get();
  sei.lpParameters = p.get();
  sei.lpDirectory = d.get();
  sei.nShow = info->nShow;
  sei.lpIDList = reinterpret_cast<void*>(static_cast<uintptr_t>(info->idList));
  BOOL ok = ::ShellExecuteExW(&sei);
  info->hInstApp = static_cast<Handle>(reinterpret_cast<uintptr_t>(sei.hInstApp));
  // Filled only if fMask asked for the process handle, which the caller must then close; otherwise
  // it stays 0 from the cleared record.
  info->hProcess = static_cast<Handle>(reinterpret_cast<uintptr_t>(sei.hProcess));
  return ok != FALSE;
}

// Returns an HRESULT, not a Win32 error code. The list it hands out is freed with ILFree.
Long Win32Api::SHGetSpecialFolderLocation(Hwnd owner, int folder, Pidl* pidl) {
  LPITEMIDLIST p = nullptr;
  HRESULT hr = ::SHGetSpecialFolderLocation(H(owner), folder, &p);
  *pidl = static_cast<Pidl>(reinterpret_cast<uintptr_t>(p));
  return hr;
}

void Win32Api::ILFree(Pidl pidl) {
  // Through shell32's allocator rather than ole32's CoTaskMemFree: importing
  // ole32 would load COM at every start for this one call. (ILFree is no
  // answer: Windows 2000's shell32 exports it by ordinal only.)
  IMalloc* malloc = nullptr;
  // A pidl of 0 is ignored. The allocator comes with a reference of its own, released after use.
  if (pidl && SUCCEEDED(::SHGetMalloc(&malloc))) {
    malloc->Free(reinterpret_cast<void*>(static_cast<uintptr_t>(pidl)));
    malloc->Release();
  }
}

void Win32Api::SHChangeNotify(Long eventId, DWord flags) {
  ::SHChangeNotify(eventId, flags, nullptr, nullptr);
}

// ---------------------------------------------------------------- process

std::string Win32Api::GetModuleFileNameA() {
  std::vector<wchar_t> buf(MAX_PATH + 1);
  for (;;) {
    DWORD n = ::GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
    // A full buffer means the path was cut off, so only a smaller count is accepted; the size goes
    // from 261 to 522 and so on. A failed call returns 0 and ends here too, with an empty string.
    if (n < buf.size()) return Narrow(buf.data(), n);
    buf.resize(buf.size() * 2);  // truncated: a long path, try again bigger
  }
}

int Win32Api::MessageBoxA(Hwnd owner, Text text, Text caption,
                          DWord type) {
  // The widened temporaries live until the end of this statement, hence until the user has closed
  // the box. The result is the id of the chosen button.
  return ::MessageBoxW(H(owner), Widen(text).c_str(), Widen(caption).c_str(), type);
}

void Win32Api::ExitProcess(DWord exitCode) { ::ExitProcess(exitCode); }

}  // namespace win
