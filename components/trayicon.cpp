#include "components/trayicon.h"

#include <cstdint>
#include <iterator>
#include <vector>

#include "components/application.h"
#include "components/crashguard.h"
#include "components/forms.h"
#include "components/graphics.h"
#include "components/menus.h"
#include "platform/win_api.h"

namespace vcl {

namespace {
// The menu opens while the right button goes down. Its release lands on
// the menu's corner under the cursor, outside every item, so it chooses
// nothing; dragging onto an item and releasing there chooses that item.
constexpr win::DWord kPopupButton = win::kWmRButtonDown;
}  // namespace

win::Handle CreateIconFromPixels(const win::Pixels& picture,
                                 std::optional<win::DWord> transparent) {
  const win::Platform& api = win::Api();
  const int width = picture.width, height = picture.height;
  if (!IsWholePicture(picture)) return 0;
  // Windows shows an icon in two steps: the AND mask keeps the screen where
  // its bit is set, then the colour bitmap is XORed over it. A see-through
  // pixel is therefore set in the mask and black in the colour.
  win::Pixels colour = picture;
  const int stride = ((width + 15) / 16) * 2;  // monochrome rows are WORD-aligned
  std::vector<std::uint8_t> mask(static_cast<size_t>(stride) * height, 0);
  if (transparent) {
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        const size_t i = static_cast<size_t>(y) * width + x;
        if ((picture.data[i] & 0x00FFFFFF) != (*transparent & 0x00FFFFFF)) continue;
        mask[static_cast<size_t>(y) * stride + x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
        colour.data[i] = 0;
      }
  }
  const win::Hdc screen = api.gdi.GetDC(0);
  if (!screen) return 0;
  const win::Handle colourBitmap = CreatePictureBitmap(screen, colour);
  api.gdi.ReleaseDC(0, screen);
  const win::Handle maskBitmap = api.gdi.CreateBitmap(width, height, 1, 1, mask.data());
  win::Handle icon = 0;
  if (colourBitmap && maskBitmap) {
    win::IconInfo info;
    info.hbmMask = maskBitmap;
    info.hbmColor = colourBitmap;
    icon = api.gdi.CreateIconIndirect(info);
  }
  // The icon has copies of both.
  if (maskBitmap) api.gdi.DeleteObject(maskBitmap);
  if (colourBitmap) api.gdi.DeleteObject(colourBitmap);
  return icon;
}

TCoolTrayIcon::TCoolTrayIcon(TComponent* owner) : TComponent(owner) {
  PublishBoolField("ShowHint", &ShowHint);
  PublishStringField("Hint", &Hint);
  PublishBoolField("StartMinimized", &StartMinimized);
  PublishBoolField("MinimizeToTray", &MinimizeToTray);
  PublishIntField("CycleInterval", &CycleInterval);

  const win::Platform& api = win::Api();
  // The notifications come to a hidden window of the icon's own.
  window_ = api.windows.CreateWindowExA(
      0, "TCoolTrayIcon", "", win::kWsPopup, 0, 0, 0, 0, 0,
      [this](win::Hwnd hwnd, win::DWord msg, win::WParam wParam, win::LParam lParam) {
        if (!window_) window_ = hwnd;
        return WndProc(msg, wParam, lParam);
      });
  // Made now, while the heap can be trusted: the removal needs only the
  // window and the id, no tip text.
  removal_.hwnd = window_;
  removal_.uID = kIconId;
  crashUndo_ = crash::AddUndo(
      [](void* self) {
        const auto* icon = static_cast<TCoolTrayIcon*>(self);
        if (icon->added_) win::Api().menus.Shell_NotifyIconA(win::kNimDelete, icon->removal_);
      },
      this);
  // A restarted shell announces its new taskbar to top-level windows such as
  // this one; an elevated program has to let that message in.
  taskbarCreated_ = api.windows.RegisterWindowMessageA("TaskbarCreated");
  if (window_ && taskbarCreated_)
    api.windows.ChangeWindowMessageFilterEx(window_, taskbarCreated_, win::kMsgfltAllow);
  // Watches the application's window to see it being minimised.
  if (Application && Application->Handle()) {
    appWindow_ = Application->Handle();
    oldAppProc_ = api.windows.SetWindowLongPtrA(
        appWindow_, win::kGwlpWndProc,
        [this](win::Hwnd hwnd, win::DWord msg, win::WParam wParam, win::LParam lParam) {
          return AppWndProc(hwnd, msg, wParam, lParam);
        });
  }
}

TCoolTrayIcon::~TCoolTrayIcon() {
  crash::RemoveUndo(crashUndo_);
  const win::Platform& api = win::Api();
  if (added_) api.menus.Shell_NotifyIconA(win::kNimDelete, removal_);
  if (appWindow_ && oldAppProc_ && Application && Application->Handle() == appWindow_)
    api.windows.SetWindowLongPtrA(appWindow_, win::kGwlpWndProc, oldAppProc_);
  if (window_) api.windows.DestroyWindow(window_);
  if (icon_) api.gdi.DestroyIcon(icon_);
}

win::NotifyIconData TCoolTrayIcon::IconData() const {
  win::NotifyIconData data;
  data.hwnd = window_;
  data.uID = kIconId;
  data.uFlags = win::kNifMessage | win::kNifIcon | win::kNifTip;
  data.uCallbackMessage = kCallbackMessage;
  data.hIcon = icon_;
  data.szTip = ShowHint ? Hint : std::string();
  return data;
}

win::Pixels SmallIconPicture(const win::Pixels& picture, win::DWord transparent, int dpi) {
  const int size = ScaleForDpi(16, dpi);
  if (picture.width == size && picture.height == size) return picture;
  return ResizeAreaAverage(picture, size, size, transparent);
}

void TCoolTrayIcon::SetIcon(const win::Pixels& picture, win::DWord transparentColor) {
  const win::Platform& api = win::Api();
  const win::Handle previous = icon_;
  icon_ = CreateIconFromPixels(SmallIconPicture(picture, transparentColor, ScreenPixelsPerInch()),
                               transparentColor);
  if (added_) api.menus.Shell_NotifyIconA(win::kNimModify, IconData());
  if (previous) api.gdi.DestroyIcon(previous);
}

void TCoolTrayIcon::Loaded() { AddIcon(); }

void TCoolTrayIcon::AddIcon() {
  if (wanted_) return;
  wanted_ = true;
  const win::Platform& api = win::Api();
  if (StartMinimized && Application) {
    Application->ShowMainForm = false;
    if (Application->Handle()) api.windows.ShowWindow(Application->Handle(), win::kSwHide);
  }
  TryAdd(0);
}

// A shell may announce a new taskbar and still hold the icon (a second
// shell over the first, a taskbar laid out anew): it refuses the add as a
// duplicate, and a change tells that the icon is in after all.
bool TCoolTrayIcon::AskShellForIcon() {
  win::MenusApi& menus = win::Api().menus;
  const win::NotifyIconData data = IconData();
  return menus.Shell_NotifyIconA(win::kNimAdd, data) ||
         menus.Shell_NotifyIconA(win::kNimModify, data);
}

// A shell busy at logon may refuse the icon and never announce a taskbar
// afterwards; without asking again the program would have no icon at all.
// Refused, the icon is asked for again after the `retry`th delay; after the
// last only a new taskbar brings it.
void TCoolTrayIcon::TryAdd(std::size_t retry) {
  added_ = AskShellForIcon();
  if (added_ || retry >= std::size(kRetryDelaysMs)) {
    StopRetrying();
    return;
  }
  retry_ = retry;
  retrying_ = window_ && win::Api().windows.SetTimer(window_, kRetryTimer, kRetryDelaysMs[retry]);
}

void TCoolTrayIcon::StopRetrying() {
  if (retrying_) win::Api().windows.KillTimer(window_, kRetryTimer);
  retrying_ = false;
}

win::LResult TCoolTrayIcon::WndProc(win::DWord msg, win::WParam wParam, win::LParam lParam) {
  if (msg == kCallbackMessage) {
    // The left button and the double click open nothing: the menu has no
    // default item.
    if (static_cast<win::DWord>(lParam) == kPopupButton) ShowPopup();
    return 0;
  }
  // The new taskbar has none of the icons the old one had.
  if (msg == taskbarCreated_ && taskbarCreated_ != 0) {
    if (wanted_) TryAdd(0);
    return 0;
  }
  if (msg == win::kWmTimer && wParam == kRetryTimer) {
    if (added_) {  // one posted before the kill
      StopRetrying();
      return 0;
    }
    // Set again, the timer takes the next delay.
    TryAdd(retry_ + 1);
    return 0;
  }
  return win::Api().windows.DefWindowProcA(window_, msg, wParam, lParam);
}

win::LResult TCoolTrayIcon::AppWndProc(win::Hwnd hwnd, win::DWord msg, win::WParam wParam,
                                       win::LParam lParam) {
  const win::LResult result = oldAppProc_
                                  ? oldAppProc_(hwnd, msg, wParam, lParam)
                                  : win::Api().windows.DefWindowProcA(hwnd, msg, wParam, lParam);
  if (msg == win::kWmSize && wParam == win::kSizeMinimized && MinimizeToTray) HideToTray();
  return result;
}

void TCoolTrayIcon::HideToTray() {
  if (!Application) return;
  if (TForm* form = Application->MainForm()) form->Hide();
  if (Application->Handle()) win::Api().windows.ShowWindow(Application->Handle(), win::kSwHide);
}

void TCoolTrayIcon::ShowPopup() {
  // A closing program opens no menu: its commands could hide again what the
  // close has just shown.
  if (!PopupMenu || (Application && Application->Closing())) return;
  const win::Platform& api = win::Api();
  TForm* form = Application ? Application->MainForm() : nullptr;
  const win::Hwnd target = form ? form->Handle() : window_;
  // Without the foreground the menu would not close when clicked away from.
  api.windows.SetForegroundWindow(target);
  win::Point cursor;
  api.windows.GetCursorPos(&cursor);
  // Lets the foreground switch settle, so the next popup opens at once; sent
  // before the chosen command, which may keep a dialog or a wait open.
  PopupMenu->Popup(cursor.x, cursor.y,
                   [&api, target] { api.windows.PostMessageA(target, win::kWmNull, 0, 0); });
}

}  // namespace vcl
