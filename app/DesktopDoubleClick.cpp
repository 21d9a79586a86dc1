/*
 * Recognises a double click on an empty spot of the desktop by watching mouse presses system-wide.
 * The hook only notes each left press and posts one message to a window of its own; WndProc later
 * takes the whole batch and gives it to Pressed in order. Pressed pairs presses by time and
 * distance and calls OnDoubleClick when SpotAt found both on empty ground. The split keeps the
 * hook short, since Windows waits for a low-level hook before passing input on.
 */
#include "app/DesktopDoubleClick.h"

#include "components/application.h"
#include "platform/win_api.h"

namespace {
// Windows' own default, for a system that does not say.
constexpr win::DWord kDefaultDoubleClickMs = 500;
// Presses noted before the program looked: more are a flood, not clicks.
constexpr size_t kMostNoted = 16;

int Distance(int a, int b) { return a > b ? a - b : b - a; }
}  // namespace

TDesktopDoubleClick::TDesktopDoubleClick(vcl::TComponent* owner) : vcl::TComponent(owner) {
  window_ = win::Api().windows.CreateWindowExA(
      win::kWsExToolWindow, "TDesktopDoubleClick", "", win::kWsPopup, 0, 0, 0, 0, 0,
      [this](win::Hwnd hwnd, win::DWord msg, win::WParam wParam, win::LParam lParam) {
        // Messages already arrive while CreateWindowExA runs, before its result is assigned, and
        // WndProc needs the handle for DefWindowProcA.
        if (!window_) window_ = hwnd;
        return WndProc(msg, wParam, lParam);
      });
}

TDesktopDoubleClick::~TDesktopDoubleClick() {
  // The hook's callback holds `this` and posts to the window, so it goes first.
  SetActive(false);
  if (window_) win::Api().windows.DestroyWindow(window_);
}

void TDesktopDoubleClick::SetActive(bool on) {
  active_ = on;
  havePrevious_ = false;
  if (hook_) win::Api().input.UnhookWindowsHookEx(hook_);
  hook_ = 0;
  if (on) Hook();
}

// Sets the hook afresh but, unlike SetActive, keeps a first press that awaits its second.
void TDesktopDoubleClick::Renew() {
  if (!active_) return;
  if (hook_) win::Api().input.UnhookWindowsHookEx(hook_);  // fails for a dropped one
  hook_ = 0;
  Hook();
}

bool TDesktopDoubleClick::Hook() {
  hook_ = win::Api().input.SetWindowsHookExA(win::kWhMouseLl, [this](const win::LowLevelInput& e) {
    if (e.message != win::kWmLButtonDown || noted_.size() >= kMostNoted) return;
    noted_.push_back(Press{e.point, e.time});
    // Only the first press of a batch posts; later ones ride along until WndProc empties the list.
    if (noted_.size() == 1) win::Api().windows.PostMessageA(window_, kPressMessage, 0, 0);
  });
  return hook_ != 0;
}

TDesktopDoubleClick::Spot TDesktopDoubleClick::SpotAt(win::Point point) {
  auto& input = win::Api().input;
  const Desktop desktop = DesktopWindows ? DesktopWindows() : Desktop{};
  const win::Hwnd target = input.WindowFromPoint(point);
  if (!target) return Spot::Elsewhere;
  if (target == desktop.iconList) {
    // Presses come in screen coordinates; the hit test wants the list's own.
    win::Point inList = point;
    if (!input.ScreenToClient(desktop.iconList, &inList)) return Spot::Elsewhere;
    return input.ListViewHitTest(desktop.iconList, inList) >= 0 ? Spot::Icon : Spot::Empty;
  }
  // With the icons hidden, the click lands on what holds their view.
  if (desktop.view && (target == desktop.view || target == input.GetParent(desktop.view)))
    return Spot::Empty;
  return Spot::Elsewhere;
}

void TDesktopDoubleClick::Pressed(const Press& press) {
  auto& windows = win::Api().windows;
  const Spot spot = SpotAt(press.point);
  win::DWord time = win::Api().input.GetDoubleClickTime();
  if (!time) time = kDefaultDoubleClickMs;
  // The system's rectangle is centred on the first press.
  const bool pair = havePrevious_ && press.time - previous_.time <= time &&
                    Distance(press.point.x, previous_.point.x) <=
                        windows.GetSystemMetrics(win::kSmCxDoubleClk) / 2 &&
                    Distance(press.point.y, previous_.point.y) <=
                        windows.GetSystemMetrics(win::kSmCyDoubleClk) / 2;
  if (!pair) {
    havePrevious_ = true;
    previous_ = press;
    previousSpot_ = spot;
    return;
  }
  // A third press starts the next pair, as it does for Windows.
  havePrevious_ = false;
  if (spot != Spot::Empty || previousSpot_ != Spot::Empty || !OnDoubleClick) return;
  if (vcl::Application)
    vcl::Application->Guard(OnDoubleClick);
  else
    OnDoubleClick();
}

win::LResult TDesktopDoubleClick::WndProc(win::DWord msg, win::WParam wParam, win::LParam lParam) {
  if (msg != kPressMessage) return win::Api().windows.DefWindowProcA(window_, msg, wParam, lParam);
  // Emptied before the check below and before any handler runs, so the next press is again the
  // first of a batch and posts its message.
  const std::vector<Press> presses = std::move(noted_);
  noted_.clear();
  if (!active_ || (vcl::Application && vcl::Application->Closing())) return 0;
  for (const Press& press : presses) Pressed(press);
  return 0;
}
