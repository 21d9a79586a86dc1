// The tray traffic of the classic shell. Shell_NotifyIcon finds the shell's
// "Shell_TrayWnd" first, but Wine's own taskbar shows the icons: every
// WM_COPYDATA is passed on to it. The icons added that way are remembered, so
// that a restart of the shell can remove them as a real restart does.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

namespace classic_shell {

class TrayRelay {
 public:
  // Passes one WM_COPYDATA on to Wine's taskbar and returns its answer.
  // Each Shell_NotifyIcon message is logged on stdout ("tray NIM_ADD owner=..
  // id=.. result=.."), the added icons are remembered, the deleted forgotten.
  LRESULT Relay(WPARAM from, const COPYDATASTRUCT* data);

  // Sends Wine's taskbar a NIM_DELETE for every icon still remembered.
  void RemoveAll();

  // The next `count` NIM_ADDs are answered FALSE and not passed on, as a shell
  // busy at logon answers them (logged with result=0).
  void RefuseAdds(int count) { refuseAdds_ = count; }

 private:
  struct Icon {
    uint32_t owner;
    uint32_t id;
    WPARAM from;
    std::vector<BYTE> payload;  // the NIM_ADD as it came, to be sent back as NIM_DELETE
  };
  std::vector<Icon> icons_;
  int refuseAdds_ = 0;
};

// Wine's own taskbar: the "Shell_TrayWnd" of another process.
HWND WineTray();

// One line on stdout, flushed at once: the scenarios read it as the shell's log.
void Log(const char* fmt, ...);

}  // namespace classic_shell
