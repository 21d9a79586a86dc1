// TDesktopDoubleClick: hears a double click of the left button on an empty
// spot of the desktop, one that lands on no icon and under no window. Only
// while it is on does it watch the mouse, through a low-level hook whose
// procedure notes the press and posts the rest to the program's own queue,
// so the system's input never waits on the program. The system's
// double-click time and rectangle decide what is a double click.
#pragma once

#include <cstdint>
#include <vector>

#include "components/component.h"
#include "platform/function.h"
#include "platform/win_types.h"

class TDesktopDoubleClick : public vcl::TComponent {
 public:
  explicit TDesktopDoubleClick(vcl::TComponent* owner);
  ~TDesktopDoubleClick() override;

  // The desktop's windows as they are now: the icons' list view, and the
  // view that holds it (hidden with the icons). 0 for one there is none of.
  struct Desktop {
    win::Hwnd iconList = 0;
    win::Hwnd view = 0;
  };
  win::Function<Desktop()> DesktopWindows;
  // An empty spot of the desktop was double-clicked.
  win::Function<void()> OnDoubleClick;

  void SetActive(bool on);
  bool Active() const { return active_; }
  // Sets the hook anew while on, for a system that may have dropped it (the
  // program's thread was once too long busy).
  void Renew();

  win::Hwnd WindowHandle() const { return window_; }
  static constexpr win::DWord kPressMessage = 0x0400 + 0x32;  // WM_USER + 0x32

  enum class Spot { Elsewhere, Icon, Empty };
  // What lies under a point of the screen.
  Spot SpotAt(win::Point point);

 private:
  struct Press {
    win::Point point;
    win::DWord time = 0;
  };
  win::LResult WndProc(win::DWord msg, win::WParam wParam, win::LParam lParam);
  void Pressed(const Press& press);
  bool Hook();

  win::Hwnd window_ = 0;
  bool active_ = false;
  win::Handle hook_ = 0;
  std::vector<Press> noted_;  // pressed, not yet looked at
  bool havePrevious_ = false;
  Press previous_;
  Spot previousSpot_ = Spot::Elsewhere;
};
