// The window manager of the simulated Windows: the window tree with the
// shell's windows and the program's own, list views, placement, the message
// queue and its pumping, message boxes, WinEvent hooks and the calls between
// two instances of the program. What the system says about the screen
// (metrics, colours, the menu font) is set here too, and the cursor.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/sim/sim_journal.h"
#include "platform/windows_api.h"

namespace sim {

struct Window {
  Hwnd handle = 0;
  std::string className;
  std::string title;
  Hwnd parent = 0;
  bool visible = true;         // the window's own WS_VISIBLE
  std::vector<Hwnd> children;  // z-order, top first
  // List view state (class "SysListView32").
  DWord textColor = kClrDefault;
  DWord textBkColor = kClrDefault;
  std::vector<std::string> items;
  std::vector<std::pair<std::int64_t, std::int64_t>> redrawRanges;
  WindowProc proc;  // windows of the program under test
  // Windows made by CreateWindowExA.
  DWord style = 0;
  DWord exStyle = 0;
  Hwnd owner = 0;  // a top-level window's owner
  Rect rect;       // screen (top-level) or parent's client coordinates
  bool iconic = false;
  bool maximized = false;
  bool restoreToMaximized = false;
  Rect normalRect;  // rcNormalPosition
  Point minPosition{-1, -1};
  Point maxPosition{-1, -1};
  bool paintPending = false;  // a WM_PAINT is owed
  bool eraseOwed = false;
  Rect invalid;              // the update rectangle, client coordinates
  Hdc paintDc = 0;           // between BeginPaint and EndPaint
  DWord processId = 0x5E11;  // the shell's, unless CreateWindowExA made it
};

struct PostedMessage {
  Hwnd hwnd;
  DWord msg;
  WParam wParam;
  LParam lParam;
};

// The shell the program expects: desktop, list view, taskbar parts.
struct ClassicShell {
  Hwnd progman, defView, listView, trayWnd, startButton, rebar, taskSw, tabs, quickLaunch,
      trayNotify, clock, trayIcons;
};

class WindowManager : public WindowsApi {
 public:
  WindowManager(Journal& journal, HandleCounter& handles);

  // ---- arranging the world ----
  // Adds a window on top of its siblings (top-level) or after them (child).
  Hwnd AddWindow(const std::string& className, const std::string& title = "", Hwnd parent = 0,
                 bool visible = true);
  ClassicShell AddClassicShell(int iconCount = 3);
  Window& WindowOf(Hwnd hwnd);
  const Window& WindowOf(Hwnd hwnd) const;
  bool HasWindow(Hwnd hwnd) const;
  void RemoveWindow(Hwnd hwnd);

  // ---- the message queue ----
  // Removes and returns the posted messages still queued.
  std::vector<PostedMessage> TakePosted();
  // Runs the queue like a message loop until it is empty or WM_QUIT comes;
  // returns the number of messages dispatched.
  int PumpMessages();
  bool QuitPosted() const { return quitPosted_; }
  // ---- timers ----
  // The running timers, with their periods; time only passes when a test
  // says so: ElapseTimers queues one WM_TIMER for each running timer whose
  // period is at most `ms` and returns how many.
  std::map<std::pair<Hwnd, std::uint64_t>, DWord> Timers() const { return timers_; }
  int ElapseTimers(DWord ms);
  struct Box {
    std::string text, caption;
    DWord type;
    // A WM_QUIT waiting in the queue ends a real message box at once,
    // before anyone has read it.
    bool closedByQuit;
  };
  const std::vector<Box>& MessageBoxes() const { return boxes_; }

  // ---- the shell coming and going ----
  static constexpr DWord kShellProcessId = 0x5E11;    // windows made by AddWindow
  static constexpr DWord kProgramProcessId = 0x1234;  // windows made by CreateWindowExA
  // Whether the system has these (the calls fail without effect otherwise).
  bool hasMessageFilter = true;
  bool hasSessionNotifications = true;
  bool hasWinEvents = true;
  // Windows of these classes belong to an elevated process: WM_COPYDATA
  // from any other window fails with access denied unless the window lets
  // it in (ChangeWindowMessageFilterEx).
  std::set<std::string, CaseLess> elevatedClasses;
  // What a broadcast does: the message to every top-level window with a
  // procedure, unjournaled; returns how many got it.
  int Broadcast(DWord msg, WParam wParam, LParam lParam);
  // The number RegisterWindowMessageA gave this name; 0 if never asked.
  DWord RegisteredMessage(const std::string& name) const;
  bool MessageAllowed(Hwnd hwnd, DWord msg) const { return allowed_.count({hwnd, msg}) != 0; }
  bool SessionNotificationsTo(Hwnd hwnd) const { return sessionWindows_.count(hwnd) != 0; }
  // An out-of-context WinEvent of a window, to every hook that asked for it;
  // returns how many heard it.
  int RaiseWinEvent(DWord event, Hwnd hwnd, Long idObject = kObjidWindow);
  int OpenWinEventHookCount() const { return static_cast<int>(hooks_.size()); }

  // ---- hotkeys ----
  // Keys (modifiers, virtual key) another program holds: RegisterHotKey of
  // them fails.
  std::set<std::pair<DWord, DWord>> hotKeysTakenElsewhere;
  struct HotKey {
    Hwnd hwnd;
    int id;
  };
  // The registered keys and who holds them.
  std::map<std::pair<DWord, DWord>, HotKey> HotKeys() const { return hotKeys_; }
  // The user presses the keys: WM_HOTKEY is posted to the window that holds
  // them, as the system does; false when none of the program's does.
  bool PressHotKey(DWord modifiers, DWord vk);

  // ---- knobs ----
  // Runs inside every MessageBoxA while the box is open: the program's other
  // windows (its tray icon) still get their messages then.
  std::function<void()> onMessageBox;
  // The buttons the next boxes are answered with, in order; IDOK once empty.
  std::deque<int> boxAnswers;
  // GetSystemMetrics answers; indexes not here answer 0.
  std::map<int, int> systemMetrics = {{kSmCxScreen, 1024},   {kSmCyScreen, 768},
                                      {kSmCxFrame, 4},       {kSmCyFrame, 4},
                                      {kSmCxMinimized, 160}, {kSmCyMinimized, 24}};
  // GetSysColor answers, the classic scheme; indexes not here answer 0.
  std::map<int, DWord> sysColors;
  LogFont menuFont;       // the non-client metrics' menu font: Tahoma, height -11
  Point cursorPos{0, 0};  // GetCursorPos
  // Vista and later: NONCLIENTMETRICS may have iPaddedBorderWidth. Without,
  // only the shorter record of Windows 2000 and XP is taken.
  bool paddedBorderMetrics = true;
  // SPI_GETHIGHCONTRAST's flags: kHcfHighContrastOn turns high contrast on.
  DWord highContrastFlags = 0;
  // The IDC_ number of the cursor SetCursor showed last; 0 for none.
  int CursorShown() const;
  // One monitor; GetDpiForWindow and GetDpiForMonitor answer its DPI, or
  // fail as before Windows 8.1 without hasDpiCalls (the screen DC's
  // LOGPIXELSY, gdi.logPixelsY, is a knob of its own).
  static constexpr Handle kMonitor = 0x3D0001;
  DWord monitorDpi = 96;
  bool hasDpiCalls = true;

  // ---- for the painting and menu parts of the simulated Windows ----
  // Delivers a message to a window's procedure, unjournaled; 0 without one.
  LResult Deliver(Hwnd hwnd, DWord msg, WParam wParam, LParam lParam);
  Rect ClientRectOf(const Window& w) const;
  int Metric(int index) const;
  DWord SysColor(int index) const;
  // Called as a window goes, `destroyed` when the program destroyed it
  // rather than a test removing it.
  void OnWindowGone(std::function<void(Hwnd hwnd, bool destroyed)> handler);

  // ---- the calls ----
  Hwnd FindWindowA(const OptStr& className, const OptStr& title) override;
  Hwnd FindWindowExA(Hwnd parent, Hwnd childAfter, const OptStr& className,
                     const OptStr& title) override;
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
  int MessageBoxA(Hwnd owner, const std::string& text, const std::string& caption,
                  DWord type) override;
  Hwnd CreateWindowExA(DWord exStyle, const std::string& className, const std::string& title,
                       DWord style, int x, int y, int width, int height, Hwnd parent,
                       WindowProc proc) override;
  bool DestroyWindow(Hwnd hwnd) override;
  WindowProc SetWindowLongPtrA(Hwnd hwnd, int index, WindowProc proc) override;
  LResult DefWindowProcA(Hwnd hwnd, DWord msg, WParam wParam, LParam lParam) override;
  bool GetMessageA(Msg* msg) override;
  bool PeekMessageA(Msg* msg) override;
  void DispatchMessageA(const Msg& msg) override;
  void PostQuitMessage(int exitCode) override;
  bool SetWindowTextA(Hwnd hwnd, const std::string& text) override;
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
  bool GetHighContrast(DWord* flags) override;
  bool SystemParametersInfoA(DWord action, DWord uiParam, NonClientMetrics* metrics,
                             DWord winIni) override;
  bool SendCopyData(Hwnd target, Hwnd sender, std::uint64_t tag, const std::string& bytes,
                    DWord timeoutMs, LResult* answer, Long* error = nullptr) override;
  bool ReplyMessage(LResult answer) override;
  bool IsWindow(Hwnd hwnd) override;
  DWord GetWindowThreadProcessId(Hwnd hwnd, DWord* processId) override;
  DWord RegisterWindowMessageA(const std::string& name) override;
  bool ChangeWindowMessageFilterEx(Hwnd hwnd, DWord msg, DWord action) override;
  bool WTSRegisterSessionNotification(Hwnd hwnd, DWord flags) override;
  bool WTSUnRegisterSessionNotification(Hwnd hwnd) override;
  Handle SetWinEventHook(DWord eventMin, DWord eventMax, DWord processId, DWord threadId,
                         DWord flags, WinEventProc proc) override;
  bool UnhookWinEvent(Handle hook) override;
  Handle MonitorFromWindow(Hwnd hwnd, DWord flags) override;
  Handle MonitorFromPoint(Point point, DWord flags) override;
  DWord GetDpiForWindow(Hwnd hwnd) override;
  bool GetDpiForMonitor(Handle monitor, int type, DWord* dpiX, DWord* dpiY) override;
  bool RegisterHotKey(Hwnd hwnd, int id, DWord modifiers, DWord vk) override;
  bool UnregisterHotKey(Hwnd hwnd, int id) override;

 private:
  std::vector<Hwnd>& Siblings(Hwnd parent);
  void RemoveImpl(Hwnd hwnd, bool destroyed);
  // Shows, hides, minimises, maximises or restores like ShowWindow; with
  // `normal` also moves the restored rectangle (SetWindowPlacement).
  bool ShowImpl(Hwnd hwnd, int cmd, const Rect* normal = nullptr);
  Rect CurrentRect(const Window& w) const;
  void DestroyImpl(Hwnd hwnd);
  Rect Insets(const Window& w) const;
  Rect ScreenRect(Hwnd hwnd) const;
  void Invalidate(Window& w, const Rect* rect, bool erase);
  bool NextMessage(Msg* msg, const char* fn);

  Journal& journal_;
  HandleCounter& handles_;
  std::map<Hwnd, Window> windows_;
  std::vector<Hwnd> topLevel_;
  std::set<Hwnd> destroying_;
  std::function<void(Hwnd, bool)> windowGone_;
  std::deque<PostedMessage> posted_;
  std::map<std::pair<Hwnd, std::uint64_t>, DWord> timers_;
  bool quitPosted_ = false;
  int quitCode_ = 0;
  std::vector<Box> boxes_;
  // The WM_COPYDATA sends being handled, innermost last: whether the
  // handler replied early, and whether a box kept its sender waiting past
  // any bound (a box waits for a person).
  struct Send {
    bool replied = false, timedOut = false;
    LResult answer = 0;
  };
  std::vector<Send> sends_;
  struct WinEventHook {
    DWord eventMin, eventMax, processId, flags;
    WinEventProc proc;
  };
  std::map<std::string, DWord, CaseLess> registered_;
  std::set<std::pair<Hwnd, DWord>> allowed_;
  std::set<Hwnd> sessionWindows_;
  std::map<Handle, WinEventHook> hooks_;
  Handle cursor_ = 0;
  std::map<std::pair<DWord, DWord>, HotKey> hotKeys_;
};

}  // namespace sim
