// Windows and messages: finding, showing and messaging windows, the program's
// own windows, its message loop, and what the system says about the screen.
// Part of the platform interface; see platform/win_api.h for the conventions.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/win_types.h"

// The 32-bit <windows.h> makes SetWindowLongPtrA a macro for SetWindowLongA.
// In a file that included it first, the macro would rename the call below
// there and nowhere else; the name stays the call's own everywhere.
#ifdef SetWindowLongPtrA
#undef SetWindowLongPtrA
#endif

namespace win {

class WindowsApi {
 public:
  virtual ~WindowsApi() = default;

  virtual Hwnd FindWindowA(const OptStr& className, const OptStr& title) = 0;
  virtual Hwnd FindWindowExA(Hwnd parent, Hwnd childAfter, const OptStr& className,
                             const OptStr& title) = 0;
  virtual bool ShowWindow(Hwnd hwnd, int cmd) = 0;
  virtual bool IsWindowVisible(Hwnd hwnd) = 0;
  virtual LResult SendMessageA(Hwnd hwnd, DWord msg, WParam wParam, LParam lParam) = 0;
  virtual LResult SendMessageTimeoutA(Hwnd hwnd, DWord msg, WParam wParam, LParam lParam,
                                      DWord flags, DWord timeoutMs, std::uint64_t* result) = 0;
  virtual bool PostMessageA(Hwnd hwnd, DWord msg, WParam wParam, LParam lParam) = 0;
  // WM_TIMER with `id` comes to the window every `elapseMs` until killed.
  virtual bool SetTimer(Hwnd hwnd, std::uint64_t id, DWord elapseMs) = 0;
  virtual bool KillTimer(Hwnd hwnd, std::uint64_t id) = 0;
  virtual Hwnd GetDesktopWindow() = 0;
  virtual bool SetForegroundWindow(Hwnd hwnd) = 0;
  virtual int MessageBoxA(Hwnd owner, const std::string& text, const std::string& caption,
                          DWord type) = 0;

  // Creates a window whose messages go to `proc`; the backend registers the
  // class name on first use. Standard classes are not created this way.
  virtual Hwnd CreateWindowExA(DWord exStyle, const std::string& className,
                               const std::string& title, DWord style, int x, int y, int width,
                               int height, Hwnd parent, WindowProc proc) = 0;
  virtual bool DestroyWindow(Hwnd hwnd) = 0;
  // With GWLP_WNDPROC only: replaces the procedure of one of the program's
  // windows and returns the old one; an empty one when nothing was replaced.
  virtual WindowProc SetWindowLongPtrA(Hwnd hwnd, int index, WindowProc proc) = 0;
  virtual LResult DefWindowProcA(Hwnd hwnd, DWord msg, WParam wParam, LParam lParam) = 0;
  virtual bool GetMessageA(Msg* msg) = 0;   // false on WM_QUIT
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
  // A system cursor (instance 0, an IDC_ number); the program has none of its own.
  virtual Handle LoadCursorA(Handle instance, int cursorId) = 0;
  virtual Handle SetCursor(Handle cursor) = 0;  // the previous cursor
  virtual int GetSystemMetrics(int index) = 0;
  virtual DWord GetSysColor(int index) = 0;
  // SPI_GETNONCLIENTMETRICS only, with `uiParam` the record's cbSize.
  virtual bool SystemParametersInfoA(DWord action, DWord uiParam, NonClientMetrics* metrics,
                                     DWord winIni) = 0;
  // SPI_GETHIGHCONTRAST: the HIGHCONTRAST record's flags (kHcfHighContrastOn
  // while high contrast is on); false when the system does not say.
  virtual bool GetHighContrast(DWord* flags) = 0;

  // --- another instance of the program ---
  // WM_COPYDATA to another process's window, waiting at most `timeoutMs`
  // for its answer; false when none came (gone, hung or too slow). `error`,
  // when given, then says why: kErrorAccessDenied when the system keeps the
  // message from that window (its process runs at a higher integrity level
  // and lets no WM_COPYDATA in).
  virtual bool SendCopyData(Hwnd target, Hwnd sender, std::uint64_t tag, const std::string& bytes,
                            DWord timeoutMs, LResult* answer, Long* error = nullptr) = 0;
  // Answers the sent message being handled, so its sender goes on while the
  // handler still runs.
  virtual bool ReplyMessage(LResult answer) = 0;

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
  virtual Handle SetWinEventHook(DWord eventMin, DWord eventMax, DWord processId, DWord threadId,
                                 DWord flags, WinEventProc proc) = 0;
  virtual bool UnhookWinEvent(Handle hook) = 0;

  // --- the pixels per inch of a monitor ---
  virtual Handle MonitorFromWindow(Hwnd hwnd, DWord flags) = 0;
  virtual Handle MonitorFromPoint(Point point, DWord flags) = 0;
  // Looked up when called (Windows 10 1607 and 8.1): 0, or false, where the
  // system has none; the screen's LOGPIXELSY is all there is then.
  virtual DWord GetDpiForWindow(Hwnd hwnd) = 0;
  virtual bool GetDpiForMonitor(Handle monitor, int type, DWord* dpiX, DWord* dpiY) = 0;
  // --- hotkeys ---
  // WM_HOTKEY with `id` comes to the window whenever the keys (MOD_ bits and
  // a virtual key) are pressed, wherever the focus is; false when a program,
  // this one included, holds them already.
  virtual bool RegisterHotKey(Hwnd hwnd, int id, DWord modifiers, DWord vk) = 0;
  virtual bool UnregisterHotKey(Hwnd hwnd, int id) = 0;
};

}  // namespace win
