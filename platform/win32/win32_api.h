// The real backend: every platform call goes to the wide (W) Win32 API, with
// UTF-8 converted at the edge so non-ASCII paths and names survive.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/win_api.h"

namespace win {

// UTF-16 text ending in a zero, for the W calls. Not std::wstring: that
// links the library's whole wide-string code (some 24 KB) into the exe.
class WideText {
 public:
  // Even empty text holds its zero, so c_str() can go straight to a W call and size() can subtract
  // one without wrapping.
  WideText() : chars_(1, L'\0') {}
  // Takes exactly length units, zeros among them included, and adds its own zero, so the source
  // needs no terminator.
  WideText(const wchar_t* text, std::size_t length) : chars_(text, text + length) {
    chars_.push_back(L'\0');
  }
  const wchar_t* c_str() const { return chars_.data(); }
  // For calls that write into the text: CreateProcessW may change its command line in place, so
  // CreateProcessA passes this one. The closing zero must stay as it is.
  wchar_t* data() { return chars_.data(); }
  const wchar_t* data() const { return chars_.data(); }
  // The closing zero is not counted: "ab" is stored as three units and gives 2.
  std::size_t size() const { return chars_.size() - 1; }
  bool empty() const { return size() == 0; }
  // Needs text that is not empty: with size() at 0 the index would wrap round to a huge number.
  wchar_t back() const { return chars_[size() - 1]; }
  // Removes the unit before the closing zero, so "ab" becomes "a" and stays terminated. Must not
  // be called on empty text, where end() - 2 lies before the start.
  void pop_back() { chars_.erase(chars_.end() - 2); }
  // Compares the full length, so texts that differ only after an embedded zero are unequal.
  bool operator==(const WideText& other) const { return chars_ == other.chars_; }

 private:
  // Invariant: at least one element, and the last one is zero. size(), back() and pop_back() all
  // count on it.
  std::vector<wchar_t> chars_;
};

// Text that may hold NULs (REG_MULTI_SZ data) goes with its length.
WideText Widen(const char* utf8, std::size_t length);
inline WideText Widen(Text utf8) { return Widen(utf8.c_str(), utf8.size()); }
std::string Narrow(const wchar_t* utf16, std::size_t length);
std::string Narrow(const wchar_t* zeroTerminated);

// Declares no fields of its own: the hook tables, the crash handler and the looked-up functions
// are statics in the .cpp files, so two objects of this class would share them.
class Win32Api : public WindowsApi,
                 public RegistryApi,
                 public SystemApi,
                 public ShellApi,
                 public GdiApi,
                 public MenusApi,
                 public InputApi {
 public:
  Hwnd FindWindowA(OptText className, OptText title) override;
  Hwnd FindWindowExA(Hwnd parent, Hwnd childAfter, OptText className,
                     OptText title) override;
  bool ShowWindow(Hwnd hwnd, int cmd) override;
  bool IsWindowVisible(Hwnd hwnd) override;
  LResult SendMessageA(Hwnd hwnd, DWord msg, WParam wParam, LParam lParam) override;
  LResult SendMessageTimeoutA(Hwnd hwnd, DWord msg, WParam wParam, LParam lParam, DWord flags,
                              DWord timeoutMs, std::uint64_t* result) override;
  bool PostMessageA(Hwnd hwnd, DWord msg, WParam wParam, LParam lParam) override;
  bool SetTimer(Hwnd hwnd, std::uint64_t id, DWord elapseMs) override;
  bool KillTimer(Hwnd hwnd, std::uint64_t id) override;
  Hwnd GetDesktopWindow() override;
  bool SetForegroundWindow(Hwnd hwnd) override;

  Long RegOpenKeyExA(HKey root, Text subKey, DWord options, DWord access,
                     HKey* result) override;
  Long RegCreateKeyExA(HKey root, Text subKey, DWord options, DWord access,
                       HKey* result, DWord* disposition) override;
  Long RegQueryValueExA(HKey key, Text name, DWord* type, std::string* data,
                        DWord* size) override;
  Long RegSetValueExA(HKey key, Text name, DWord type,
                      const std::string& data) override;
  Long RegDeleteValueA(HKey key, Text name) override;
  Long RegDeleteKeyA(HKey root, Text subKey) override;
  Long RegCloseKey(HKey key) override;
  Long RegEnumValueA(HKey key, DWord index, std::string* name) override;

  Handle GetCurrentProcess() override;
  bool OpenProcessToken(Handle process, DWord access, Handle* token) override;
  bool GetTokenInformation(Handle token, DWord infoClass, DWord* value) override;
  bool LookupPrivilegeValueA(OptText systemName, Text name,
                             Luid* luid) override;
  bool AdjustTokenPrivileges(Handle token, bool disableAll, const TokenPrivileges& newState,
                             DWord bufferLength, TokenPrivileges* previousState,
                             DWord* returnLength) override;
  bool CloseHandle(Handle handle) override;
  bool ExitWindowsEx(DWord flags, DWord reserved) override;
  bool SetSystemPowerState(bool suspend, bool force) override;
  DWord WaitForSingleObject(Handle handle, DWord milliseconds) override;

  std::int64_t ShellExecuteA(Hwnd hwnd, OptText verb, Text file,
                             OptText parameters, OptText directory,
                             int showCmd) override;
  bool ShellExecuteExA(ShellExecuteInfo* info) override;
  Long SHGetSpecialFolderLocation(Hwnd owner, int folder, Pidl* pidl) override;
  void ILFree(Pidl pidl) override;
  void SHChangeNotify(Long eventId, DWord flags) override;
  // Copies the record into a native one and copies every field back whatever the result, so the
  // caller's data may change even on failure. With null data a zeroed record is sent.
  std::uint64_t SHAppBarMessage(DWord message, AppBarData* data) override;

  std::string GetModuleFileNameA() override;
  int MessageBoxA(Hwnd owner, Text text, Text caption,
                  DWord type) override;
  void ExitProcess(DWord exitCode) override;
  // The first call creates the event, the waiting thread and the first-chance handler; a later one
  // only swaps the closure and sets the filter and terminate handler again. The closure normally
  // runs on the waiting thread while the failing thread is blocked, so it must not wait for that
  // thread or for a lock it may hold.
  void SetCrashHandler(win::Function<void()> onCrash) override;  // win32_crash.cpp

  Hwnd CreateWindowExA(DWord exStyle, Text className, Text title,
                       DWord style, int x, int y, int width, int height, Hwnd parent,
                       WindowProc proc) override;
  bool DestroyWindow(Hwnd hwnd) override;
  WindowProc SetWindowLongPtrA(Hwnd hwnd, int index, WindowProc proc) override;
  LResult DefWindowProcA(Hwnd hwnd, DWord msg, WParam wParam, LParam lParam) override;
  bool GetMessageA(Msg* msg) override;
  bool PeekMessageA(Msg* msg) override;
  void DispatchMessageA(const Msg& msg) override;
  void PostQuitMessage(int exitCode) override;
  bool SetWindowTextA(Hwnd hwnd, Text text) override;
  bool GetWindowPlacement(Hwnd hwnd, WindowPlacement* placement) override;
  bool SetWindowPlacement(Hwnd hwnd, const WindowPlacement& placement) override;
  bool IsIconic(Hwnd hwnd) override;
  bool GetClientRect(Hwnd hwnd, Rect* rect) override;
  bool GetWindowRect(Hwnd hwnd, Rect* rect) override;
  bool AdjustWindowRectEx(Rect* rect, DWord style, bool menu, DWord exStyle) override;
  bool MoveWindow(Hwnd hwnd, int x, int y, int width, int height, bool repaint) override;
  bool InvalidateRect(Hwnd hwnd, const Rect* rect, bool erase) override;
  bool GetCursorPos(Point* point) override;
  Handle LoadCursorA(Handle instance, int cursorId) override;
  Handle SetCursor(Handle cursor) override;
  int GetSystemMetrics(int index) override;
  DWord GetSysColor(int index) override;
  bool SystemParametersInfoA(DWord action, DWord uiParam, NonClientMetrics* metrics,
                             DWord winIni) override;
  bool GetHighContrast(DWord* flags) override;

  Hdc BeginPaint(Hwnd hwnd, Rect* paintRect) override;
  void EndPaint(Hwnd hwnd) override;
  Hdc GetDC(Hwnd hwnd) override;
  int ReleaseDC(Hwnd hwnd, Hdc dc) override;
  int GetDeviceCaps(Hdc dc, int index) override;
  Hwnd WindowFromDC(Hdc dc) override;
  int GetClipBox(Hdc dc, Rect* rect) override;
  Handle CreateFontIndirectA(const LogFont& font) override;
  Handle CreateSolidBrush(DWord color) override;
  Handle CreatePen(int style, int width, DWord color) override;
  Handle SelectObject(Hdc dc, Handle object) override;
  bool DeleteObject(Handle object) override;
  int FillRect(Hdc dc, const Rect& rect, Handle brush) override;
  bool MoveToEx(Hdc dc, int x, int y) override;
  bool LineTo(Hdc dc, int x, int y) override;
  int SetBkMode(Hdc dc, int mode) override;
  DWord SetTextColor(Hdc dc, DWord color) override;
  DWord SetBkColor(Hdc dc, DWord color) override;
  bool ExtTextOutA(Hdc dc, int x, int y, DWord options, const Rect* clip,
                   Text text) override;
  int DrawTextA(Hdc dc, Text text, Rect* rect, DWord format) override;
  bool GetTextExtentPoint32A(Hdc dc, Text text, Size* size) override;
  bool IntersectClipRect(Hdc dc, const Rect& rect) override;
  int SaveDC(Hdc dc) override;
  bool RestoreDC(Hdc dc, int saved) override;
  Hdc CreateCompatibleDC(Hdc dc) override;
  bool DeleteDC(Hdc dc) override;
  Handle CreateBitmap(int width, int height, DWord planes, DWord bitsPerPixel,
                      const void* bits) override;
  Handle CreateDIBitmap(Hdc dc, const BitmapInfoHeader& header, DWord init, const void* bits,
                        const BitmapInfoHeader& info, DWord usage) override;
  bool BitBlt(Hdc dest, int x, int y, int width, int height, Hdc source, int sourceX, int sourceY,
              DWord rop) override;
  bool GdiTransparentBlt(Hdc dest, int x, int y, int width, int height, Hdc source, int sourceX,
                         int sourceY, int sourceWidth, int sourceHeight,
                         DWord transparent) override;
  Handle CreateIconIndirect(const IconInfo& info) override;
  bool DestroyIcon(Handle icon) override;

  Handle CreatePopupMenu() override;
  bool AppendMenuA(Handle menu, DWord flags, std::uint64_t idOrSubmenu, std::uint64_t itemData,
                   Text text) override;
  bool DestroyMenu(Handle menu) override;
  DWord GetMenuState(Handle menu, DWord idOrPosition, DWord flags) override;
  int TrackPopupMenu(Handle menu, DWord flags, int x, int y, Hwnd owner) override;
  bool Shell_NotifyIconA(DWord message, const NotifyIconData& data) override;
  // The 16 is not enforced: the parameter is a plain pointer, so the caller must see to the
  // array's size.
  bool ChooseColorA(Hwnd owner, DWord flags, DWord* color, DWord customColors[16]) override;

  // win32_instance.cpp
  std::vector<std::string> CommandLineArguments() override;
  // Asks to own the mutex at once, but an existing one is only opened, not owned. Existed can be
  // true with a returned handle of 0, when access was denied, so test it and not only the handle.
  // It must not be null.
  Handle CreateMutexA(Text name, bool* existed) override;
  bool ReleaseMutex(Handle mutex) override;
  // The answer is written even on failure, as 0 if none came, so only the return value tells
  // whether the target replied. The error is written only on failure and may be null; answer may
  // not.
  bool SendCopyData(Hwnd target, Hwnd sender, std::uint64_t tag, const std::string& bytes,
                    DWord timeoutMs, LResult* answer, Long* error = nullptr) override;
  bool ReplyMessage(LResult answer) override;
  // Stream 2 is the error output, any other number the standard output. A working handle gets the
  // UTF-8 bytes unchanged; the parent's console gets UTF-16. The attempt to attach is made once
  // and its result kept, even a failed one.
  bool WriteStdText(int stream, Text text) override;
  // Opens with the right to wait only and never creates; 0 means it could not be opened.
  Handle OpenMutexA(Text name) override;
  void Sleep(DWord milliseconds) override;
  DWord GetCurrentProcessId() override;
  // On failure sessionId is left untouched, so the caller must check the result first.
  bool ProcessIdToSessionId(DWord processId, DWord* sessionId) override;
  // Only the file is quoted: C:\a b.exe with -x gives "C:\a b.exe" -x, so parameters with spaces
  // must come already quoted. On success the caller owns the process handle and closes it; on
  // failure it is 0.
  bool CreateProcessA(Text file, Text parameters,
                      Handle* process) override;

  bool IsWindow(Hwnd hwnd) override;
  DWord GetWindowThreadProcessId(Hwnd hwnd, DWord* processId) override;
  DWord RegisterWindowMessageA(Text name) override;
  // The function is looked up once and the result kept; false can also mean that this Windows
  // lacks it.
  bool ChangeWindowMessageFilterEx(Hwnd hwnd, DWord msg, DWord action) override;
  bool WTSRegisterSessionNotification(Hwnd hwnd, DWord flags) override;
  bool WTSUnRegisterSessionNotification(Hwnd hwnd) override;
  // The hook is set without a module, so the flags must ask for out-of-context delivery. The
  // handle returned is the system's own and also the key under which the closure is kept.
  Handle SetWinEventHook(DWord eventMin, DWord eventMax, DWord processId, DWord threadId,
                         DWord flags, WinEventProc proc) override;
  // The closure is dropped before the system's hook, so an event arriving late finds nothing to
  // call. A closure may unhook itself, as it runs from a copy.
  bool UnhookWinEvent(Handle hook) override;
  Handle MonitorFromWindow(Hwnd hwnd, DWord flags) override;
  Handle MonitorFromPoint(Point point, DWord flags) override;
  // Gives 0 where the system has no such call, so check before dividing or scaling by it.
  DWord GetDpiForWindow(Hwnd hwnd) override;
  // Either output may be null, and both are left alone on failure.
  bool GetDpiForMonitor(Handle monitor, int type, DWord* dpiX, DWord* dpiY) override;
  // Tries first without key repeat, then plainly: modifiers of 2 go as 0x4002, then as 2. Keys
  // already in use are not tried again.
  bool RegisterHotKey(Hwnd hwnd, int id, DWord modifiers, DWord vk) override;
  bool UnregisterHotKey(Hwnd hwnd, int id) override;

  // win32_input.cpp
  bool GetLastInputInfo(DWord* tick) override;
  // Wraps to zero after about 49.7 days, so compare ticks by unsigned 32-bit subtraction: from
  // 0xFFFFFFF0 to 0x10 is 0x20, or 32 ms.
  DWord GetTickCount() override;
  // The handle is a running number shifted left, with the low bit set for the mouse: a first mouse
  // hook gets 3, a keyboard hook after it 4. The new real hook is set before the old one goes, so
  // there is no gap, and earlier callers' procedures stay registered. Other hook kinds give 0.
  Handle SetWindowsHookExA(int hookId, LowLevelHookProc proc) override;
  // The handle's low bit picks the kind; the real hook goes only with the last procedure of that
  // kind. A procedure removed by another during an event can still be called for that event, since
  // the calls run over a copy of the list.
  bool UnhookWindowsHookEx(Handle hook) override;
  DWord GetDoubleClickTime() override;
  Hwnd WindowFromPoint(Point point) override;
  Hwnd GetParent(Hwnd hwnd) override;
  bool ScreenToClient(Hwnd hwnd, Point* point) override;
  // The point is in the list view's client coordinates. -1 stands for no item there and equally
  // for failure: the process could not be opened, or no answer came within 1000 ms.
  int ListViewHitTest(Hwnd listView, Point clientPoint) override;
  // The return value says whether the question was answered; whether the screen saver runs is in
  // running.
  bool GetScreenSaverRunning(bool* running) override;
};

// Keeps this process's DLL search to the system folder where the system can
// (win32_dlls.cpp). The program's first call, before any DLL is loaded.
void LimitDllSearchToSystem();

}  // namespace win
