// The one door from the program's logic to Windows.
//
// Each method is a Win32 call the program makes, named as the program's
// design names it (the "A" names), with portable types and UTF-8 strings. The
// real backend (platform/win32) turns them into the wide API; the simulated
// backend (platform/sim) answers them from an in-memory Windows and writes
// every call into a journal for the tests.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/win_types.h"

namespace win {

class WinApi {
 public:
  virtual ~WinApi() = default;

  // --- windows and messages ---
  virtual Hwnd FindWindowA(const OptStr& className, const OptStr& title) = 0;
  virtual Hwnd FindWindowExA(Hwnd parent, Hwnd childAfter, const OptStr& className,
                             const OptStr& title) = 0;
  virtual bool ShowWindow(Hwnd hwnd, int cmd) = 0;
  virtual bool IsWindowVisible(Hwnd hwnd) = 0;
  virtual LResult SendMessageA(Hwnd hwnd, DWord msg, WParam wParam, LParam lParam) = 0;
  virtual LResult SendMessageTimeoutA(Hwnd hwnd, DWord msg, WParam wParam, LParam lParam,
                                      DWord flags, DWord timeoutMs, std::uint64_t* result) = 0;
  virtual bool PostMessageA(Hwnd hwnd, DWord msg, WParam wParam, LParam lParam) = 0;
  virtual Hwnd GetDesktopWindow() = 0;
  virtual bool SetForegroundWindow(Hwnd hwnd) = 0;

  // --- registry; the status codes are Win32's (0 is success) ---
  virtual Long RegOpenKeyExA(HKey root, const std::string& subKey, DWord options, DWord access,
                             HKey* result) = 0;
  virtual Long RegCreateKeyExA(HKey root, const std::string& subKey, DWord options,
                               DWord access, HKey* result, DWord* disposition) = 0;
  // With data == nullptr only type and size are asked for. String data comes
  // back as UTF-8 with its terminating NUL; size counts those bytes.
  virtual Long RegQueryValueExA(HKey key, const std::string& name, DWord* type,
                                std::string* data, DWord* size) = 0;
  // data holds the bytes to store; for REG_SZ that is UTF-8 text plus its NUL.
  virtual Long RegSetValueExA(HKey key, const std::string& name, DWord type,
                              const std::string& data) = 0;
  virtual Long RegDeleteValueA(HKey key, const std::string& name) = 0;
  // Deletes the key with every subkey below it.
  virtual Long RegDeleteKeyA(HKey root, const std::string& subKey) = 0;
  virtual Long RegCloseKey(HKey key) = 0;

  // --- process token, logoff and power ---
  virtual Handle GetCurrentProcess() = 0;
  virtual bool OpenProcessToken(Handle process, DWord access, Handle* token) = 0;
  virtual bool LookupPrivilegeValueA(const OptStr& systemName, const std::string& name,
                                     Luid* luid) = 0;
  virtual bool AdjustTokenPrivileges(Handle token, bool disableAll, const TokenPrivileges& newState,
                                     DWord bufferLength, TokenPrivileges* previousState,
                                     DWord* returnLength) = 0;
  virtual bool CloseHandle(Handle handle) = 0;
  virtual bool ExitWindowsEx(DWord flags, DWord reserved) = 0;
  virtual bool SetSystemPowerState(bool suspend, bool force) = 0;
  virtual DWord WaitForSingleObject(Handle handle, DWord milliseconds) = 0;

  // --- shell ---
  virtual std::int64_t ShellExecuteA(Hwnd hwnd, const OptStr& verb, const std::string& file,
                                     const OptStr& parameters, const OptStr& directory,
                                     int showCmd) = 0;
  virtual bool ShellExecuteExA(ShellExecuteInfo* info) = 0;
  virtual Long SHGetSpecialFolderLocation(Hwnd owner, int folder, Pidl* pidl) = 0;
  virtual void ILFree(Pidl pidl) = 0;
  virtual void SHChangeNotify(Long eventId, DWord flags) = 0;

  // --- this process ---
  // The full path of the running executable, however long, in UTF-8.
  virtual std::string GetModuleFileNameA() = 0;
  virtual int MessageBoxA(Hwnd owner, const std::string& text, const std::string& caption,
                          DWord type) = 0;
  // Ends the process at once. The simulated one only notes the call and
  // returns, so code after it must not rely on never running.
  virtual void ExitProcess(DWord exitCode) = 0;

  // --- the program's own windows and its message loop ---
  // Creates a window whose messages go to `proc`; the backend registers the
  // class name on first use. Standard classes are not created this way.
  virtual Hwnd CreateWindowExA(DWord exStyle, const std::string& className,
                               const std::string& title, DWord style, int x, int y, int width,
                               int height, Hwnd parent, WindowProc proc) = 0;
  virtual bool DestroyWindow(Hwnd hwnd) = 0;
  // Replaces the procedure of one of the program's windows; returns the old one.
  virtual WindowProc SubclassWindow(Hwnd hwnd, WindowProc proc) = 0;
  virtual LResult DefWindowProcA(Hwnd hwnd, DWord msg, WParam wParam, LParam lParam) = 0;
  virtual bool GetMessageA(Msg* msg) = 0;  // false on WM_QUIT
  virtual bool PeekMessageA(Msg* msg) = 0;  // removes the message it returns
  virtual void DispatchMessageA(const Msg& msg) = 0;
  virtual void PostQuitMessage(int exitCode) = 0;
  virtual bool SetWindowTextA(Hwnd hwnd, const std::string& text) = 0;
  virtual bool GetWindowPlacement(Hwnd hwnd, WindowPlacement* placement) = 0;
  virtual bool SetWindowPlacement(Hwnd hwnd, const WindowPlacement& placement) = 0;
  virtual bool IsIconic(Hwnd hwnd) = 0;
  virtual bool GetClientRect(Hwnd hwnd, Rect* rect) = 0;
  virtual bool GetWindowRect(Hwnd hwnd, Rect* rect) = 0;
  // Grows a client rectangle to the window rectangle for these styles.
  virtual bool AdjustWindowRectEx(Rect* rect, DWord style, bool menu, DWord exStyle) = 0;
  virtual bool MoveWindow(Hwnd hwnd, int x, int y, int width, int height, bool repaint) = 0;
  virtual bool InvalidateRect(Hwnd hwnd, const Rect* rect, bool erase) = 0;
  virtual bool GetCursorPos(Point* point) = 0;
  virtual void SetHandCursor() = 0;  // IDC_HAND for the pointer over a link
  virtual int GetSystemMetrics(int index) = 0;
  virtual DWord GetSysColor(int index) = 0;
  // SPI_GETNONCLIENTMETRICS, the menu font part.
  virtual bool GetMenuFont(LogFont* font) = 0;

  // --- painting ---
  virtual Hdc BeginPaint(Hwnd hwnd, Rect* paintRect) = 0;
  virtual void EndPaint(Hwnd hwnd) = 0;
  virtual Hdc GetDC(Hwnd hwnd) = 0;  // 0: the screen
  virtual int ReleaseDC(Hwnd hwnd, Hdc dc) = 0;
  virtual int GetDeviceCaps(Hdc dc, int index) = 0;
  virtual Hwnd WindowFromDC(Hdc dc) = 0;
  virtual int GetClipBox(Hdc dc, Rect* rect) = 0;
  virtual Handle CreateFontIndirectA(const LogFont& font) = 0;
  virtual Handle CreateSolidBrush(DWord color) = 0;
  virtual Handle CreatePen(int style, int width, DWord color) = 0;
  virtual Handle SelectObject(Hdc dc, Handle object) = 0;
  virtual bool DeleteObject(Handle object) = 0;
  virtual int FillRect(Hdc dc, const Rect& rect, Handle brush) = 0;
  virtual bool MoveToEx(Hdc dc, int x, int y) = 0;
  virtual bool LineTo(Hdc dc, int x, int y) = 0;
  virtual int SetBkMode(Hdc dc, int mode) = 0;
  virtual DWord SetTextColor(Hdc dc, DWord color) = 0;
  virtual DWord SetBkColor(Hdc dc, DWord color) = 0;
  virtual bool ExtTextOutA(Hdc dc, int x, int y, DWord options, const Rect* clip,
                           const std::string& text) = 0;
  virtual int DrawTextA(Hdc dc, const std::string& text, Rect* rect, DWord format) = 0;
  virtual bool GetTextExtentPoint32A(Hdc dc, const std::string& text, Size* size) = 0;
  virtual bool IntersectClipRect(Hdc dc, const Rect& rect) = 0;
  virtual int SaveDC(Hdc dc) = 0;
  virtual bool RestoreDC(Hdc dc, int saved) = 0;
  // Draws a picture with its top-left corner at (x, y); pixels of the
  // transparent colour, if one is given, are left as they were.
  virtual bool DrawPixels(Hdc dc, int x, int y, const Pixels& picture,
                          std::optional<DWord> transparent) = 0;
  virtual Handle CreateIconFromPixels(const Pixels& picture, std::optional<DWord> transparent) = 0;
  virtual bool DestroyIcon(Handle icon) = 0;

  // --- menus, tray icon, colour dialog ---
  virtual Handle CreatePopupMenu() = 0;
  // `idOrSubmenu` is the command id, or the sub-menu's handle with MF_POPUP.
  // `itemData` reaches WM_MEASUREITEM / WM_DRAWITEM of owner-drawn items.
  virtual bool AppendMenuA(Handle menu, DWord flags, std::uint64_t idOrSubmenu,
                           std::uint64_t itemData, const std::string& text) = 0;
  virtual bool DestroyMenu(Handle menu) = 0;
  // Always TPM_RETURNCMD: the chosen command id, 0 when none.
  virtual int TrackPopupMenu(Handle menu, DWord flags, int x, int y, Hwnd owner) = 0;
  virtual bool Shell_NotifyIconA(DWord message, const NotifyIconData& data) = 0;
  // ChooseColorA: true and the colour when the user accepts.
  virtual bool ChooseColorA(Hwnd owner, DWord flags, DWord* color,
                            DWord customColors[16]) = 0;

  // --- the shell coming and going ---
  virtual bool IsWindow(Hwnd hwnd) = 0;
  // The thread id; the process id goes to *processId when given.
  virtual DWord GetWindowThreadProcessId(Hwnd hwnd, DWord* processId) = 0;
  virtual DWord RegisterWindowMessageA(const std::string& name) = 0;
  // The three below are looked up when called: false where the system has
  // none (no message filter before Windows 7, no session notifications
  // before XP), and the program runs on without them.
  virtual bool ChangeWindowMessageFilterEx(Hwnd hwnd, DWord msg, DWord action) = 0;
  virtual bool WTSRegisterSessionNotification(Hwnd hwnd, DWord flags) = 0;
  virtual bool WTSUnRegisterSessionNotification(Hwnd hwnd) = 0;
  // Out of context: the events come through this thread's message loop.
  // 0 when no hook was set.
  virtual Handle SetWinEventHook(DWord eventMin, DWord eventMax, DWord processId,
                                 DWord threadId, DWord flags, WinEventProc proc) = 0;
  virtual bool UnhookWinEvent(Handle hook) = 0;
};

// The backend the logic talks to. The program installs the real one at start;
// each test installs a simulated one for its own lifetime.
WinApi& Api();

class ApiScope {
 public:
  explicit ApiScope(WinApi& api);
  ~ApiScope();
  ApiScope(const ApiScope&) = delete;
  ApiScope& operator=(const ApiScope&) = delete;

 private:
  WinApi* previous_;
};

}  // namespace win
