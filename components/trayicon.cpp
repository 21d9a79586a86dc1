#include "components/trayicon.h"

#include "components/application.h"
#include "components/crashguard.h"
#include "components/forms.h"
#include "components/menus.h"
#include "platform/win_api.h"

namespace vcl {

namespace {
// The menu opens while the right button goes down. Its release lands on
// the menu's corner under the cursor, outside every item, so it chooses
// nothing; dragging onto an item and releasing there chooses that item.
constexpr win::DWord kPopupButton = win::kWmRButtonDown;
}  // namespace

TCoolTrayIcon::TCoolTrayIcon(TComponent* owner) : TComponent(owner) {
  PublishBool(
      "ShowHint", [this] { return ShowHint; }, [this](bool v) { ShowHint = v; });
  PublishString(
      "Hint", [this] { return Hint; }, [this](const std::string& v) { Hint = v; });
  PublishBool(
      "StartMinimized", [this] { return StartMinimized; }, [this](bool v) { StartMinimized = v; });
  PublishBool(
      "MinimizeToTray", [this] { return MinimizeToTray; }, [this](bool v) { MinimizeToTray = v; });
  PublishInt(
      "CycleInterval", [this] { return CycleInterval; },
      [this](std::int64_t v) { CycleInterval = static_cast<int>(v); });

  const win::Platform& api = win::Api();
  // The notifications come to a hidden window of the icon's own.
  window_ = api.windows.CreateWindowExA(
      0, "TCoolTrayIcon", "", win::kWsPopup, 0, 0, 0, 0, 0,
      [this](win::Hwnd hwnd, win::DWord msg, win::WParam wParam, win::LParam lParam) {
        if (!window_) window_ = hwnd;
        return WndProc(msg, wParam, lParam);
      });
  crashUndo_ = crash::AddUndo([this] {
    if (added_) win::Api().menus.Shell_NotifyIconA(win::kNimDelete, IconData());
  });
  // A restarted shell announces its new taskbar to top-level windows such as
  // this one; an elevated program has to let that message in.
  taskbarCreated_ = api.windows.RegisterWindowMessageA("TaskbarCreated");
  if (window_ && taskbarCreated_)
    api.windows.ChangeWindowMessageFilterEx(window_, taskbarCreated_, win::kMsgfltAllow);
  // Watches the application's window to see it being minimised.
  if (Application && Application->Handle()) {
    appWindow_ = Application->Handle();
    oldAppProc_ = api.windows.SubclassWindow(
        appWindow_, [this](win::Hwnd hwnd, win::DWord msg, win::WParam wParam, win::LParam lParam) {
          return AppWndProc(hwnd, msg, wParam, lParam);
        });
  }
}

TCoolTrayIcon::~TCoolTrayIcon() {
  crash::RemoveUndo(crashUndo_);
  const win::Platform& api = win::Api();
  if (added_) api.menus.Shell_NotifyIconA(win::kNimDelete, IconData());
  if (appWindow_ && oldAppProc_ && Application && Application->Handle() == appWindow_)
    api.windows.SubclassWindow(appWindow_, oldAppProc_);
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

void TCoolTrayIcon::SetIcon(const win::Pixels& picture, win::DWord transparentColor) {
  const win::Platform& api = win::Api();
  const win::Handle previous = icon_;
  icon_ = api.gdi.CreateIconFromPixels(picture, transparentColor);
  if (added_) api.menus.Shell_NotifyIconA(win::kNimModify, IconData());
  if (previous) api.gdi.DestroyIcon(previous);
}

void TCoolTrayIcon::Loaded() {
  const win::Platform& api = win::Api();
  if (StartMinimized && Application) {
    Application->ShowMainForm = false;
    if (Application->Handle()) api.windows.ShowWindow(Application->Handle(), win::kSwHide);
  }
  if (!added_) {
    api.menus.Shell_NotifyIconA(win::kNimAdd, IconData());
    added_ = true;
  }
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
    if (added_) win::Api().menus.Shell_NotifyIconA(win::kNimAdd, IconData());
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
