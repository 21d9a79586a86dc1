// The user's input as the whole session sees it: the time of the last input,
// low-level hooks on the mouse and keyboard, and where a click lands.
// Part of the platform interface; see platform/win_api.h for the conventions.
#pragma once

#include "platform/function.h"

#include "platform/win_types.h"

namespace win {

constexpr int kWhKeyboardLl = 13;
constexpr int kWhMouseLl = 14;
constexpr DWord kWmKeyDown = 0x0100;
constexpr DWord kWmKeyUp = 0x0101;
constexpr DWord kWmSysKeyDown = 0x0104;
constexpr DWord kWmSysKeyUp = 0x0105;
constexpr DWord kWmMButtonDown = 0x0207;
constexpr DWord kWmMouseWheel = 0x020A;
constexpr DWord kWmXButtonDown = 0x020B;
constexpr DWord kWmMouseHWheel = 0x020E;
constexpr int kSmCxDoubleClk = 36;
constexpr int kSmCyDoubleClk = 37;
constexpr DWord kWtsSessionLock = 0x7;
constexpr DWord kErrorInvalidHookHandle = 1404;

// One event a low-level hook sees: its message (WM_MOUSEMOVE, WM_LBUTTONDOWN,
// WM_KEYDOWN, ...), where the cursor is on the screen (the mouse's events
// only) and the event's time, in GetTickCount's milliseconds.
struct LowLevelInput {
  DWord message = 0;
  Point point;
  DWord time = 0;
};
// What a low-level hook runs; the event goes on to the next hook and to its
// window whatever the procedure does.
using LowLevelHookProc = win::Function<void(const LowLevelInput& input)>;

class InputApi {
 public:
  virtual ~InputApi() = default;

  // The tick of the session's last input, from any program, in GetTickCount's
  // milliseconds (which wrap after 49.7 days).
  virtual bool GetLastInputInfo(DWord* tick) = 0;
  virtual DWord GetTickCount() = 0;
  // WH_MOUSE_LL or WH_KEYBOARD_LL for the whole session. The procedure runs on
  // this thread while it waits for messages; a procedure that takes longer
  // than the system allows has its hook dropped, without a word. 0 when no
  // hook was set.
  virtual Handle SetWindowsHookExA(int hookId, LowLevelHookProc proc) = 0;
  virtual bool UnhookWindowsHookEx(Handle hook) = 0;
  virtual DWord GetDoubleClickTime() = 0;
  virtual Hwnd WindowFromPoint(Point point) = 0;
  virtual Hwnd GetParent(Hwnd hwnd) = 0;
  virtual bool ScreenToClient(Hwnd hwnd, Point* point) = 0;
  // The item at a point of a list view's client area, the list view of any
  // process (LVM_HITTEST, asked through that process's memory); -1 for none,
  // or when the list view cannot be asked.
  virtual int ListViewHitTest(Hwnd listView, Point clientPoint) = 0;
  // SystemParametersInfo(SPI_GETSCREENSAVERRUNNING).
  virtual bool GetScreenSaverRunning(bool* running) = 0;
};

}  // namespace win
