// The user's input on the simulated Windows: a clock that moves only when a
// test says so, the tick of the last input, the low-level hooks that the
// user's moves, clicks and keys go through, and where on the screen the
// windows that a click can land on lie.
#pragma once

#include <map>
#include <vector>

#include "platform/input_api.h"
#include "platform/sim/sim_journal.h"
#include "platform/sim/sim_window_manager.h"

namespace sim {

class Input : public InputApi {
 public:
  Input(Journal& journal, HandleCounter& handles, WindowManager& windows);

  // ---- the clock and the user ----
  DWord tick = 5000000;       // GetTickCount
  DWord lastInput = 5000000;  // GetLastInputInfo
  // The user moves, clicks or presses (a WM_ message of the mouse or the
  // keyboard), at the cursor or, for the mouse, at `point`: the last input
  // is now, the cursor goes there, and every live hook of that kind hears
  // it, as the system calls them, before the message reaches any window.
  void UserInput(DWord message);
  void UserInput(DWord message, Point point);
  // The system drops every hook without a word, as it does one whose
  // procedure took too long: they hear nothing more, and unhooking them
  // fails.
  void DropHooks();
  // Hooks set and not unhooked (dropped ones too), and the live ones of a kind.
  int OpenHookCount() const { return static_cast<int>(hooks_.size()); }
  int LiveHookCount(int hookId) const;

  // ---- the screen ----
  // Where a window lies on the screen, for WindowFromPoint and ScreenToClient;
  // placed later is higher in z-order. A window never placed is found by no
  // point and has its client origin at the screen's.
  void Place(Hwnd hwnd, const Rect& screen);
  // The items of a list view, as rectangles of its client area.
  std::map<Hwnd, std::vector<Rect>> listViewItems;
  DWord doubleClickTime = 500;
  bool screenSaverRunning = false;

  // ---- the calls ----
  bool GetLastInputInfo(DWord* tick) override;
  DWord GetTickCount() override;
  Handle SetWindowsHookExA(int hookId, LowLevelHookProc proc) override;
  bool UnhookWindowsHookEx(Handle hook) override;
  DWord GetDoubleClickTime() override;
  Hwnd WindowFromPoint(Point point) override;
  Hwnd GetParent(Hwnd hwnd) override;
  bool ScreenToClient(Hwnd hwnd, Point* point) override;
  int ListViewHitTest(Hwnd listView, Point clientPoint) override;
  bool GetScreenSaverRunning(bool* running) override;

 private:
  bool Shown(Hwnd hwnd) const;  // the window and every parent visible
  struct Hook {
    int id;
    LowLevelHookProc proc;
    bool live;
  };
  Journal& journal_;
  HandleCounter& handles_;
  WindowManager& windows_;
  std::map<Handle, Hook> hooks_;
  std::vector<std::pair<Hwnd, Rect>> placed_;  // bottom first
};

}  // namespace sim
