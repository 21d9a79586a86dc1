#include "desktop/NewDesktop.h"

#include "components/crashguard.h"
#include "components/registry.h"
#include "platform/win_api.h"

using namespace win;

TNewDesktop::TNewDesktop(vcl::TComponent* owner) : vcl::TComponent(owner) {
  const Platform& api = Api();
  // No stage is checked: a 0 parent makes FindWindowEx search the top-level
  // windows, which is what the shell's own tools did and what users rely on.
  DesktopViewWindow = api.windows.FindWindowExA(api.windows.FindWindowA("Progman", std::nullopt), 0,
                                        "Shelldll_Defview", std::nullopt);
  // Only the untitled list view is the desktop's icon view.
  IconListWindow = api.windows.FindWindowExA(DesktopViewWindow, 0, "SysListView32", std::string());
  TaskBarWindow = api.windows.FindWindowA("Shell_TrayWnd", std::nullopt);
  TrayClockWindow = api.windows.FindWindowExA(
      api.windows.FindWindowExA(api.windows.FindWindowA("Shell_TrayWnd", std::nullopt), 0, "TrayNotifyWnd",
                        std::nullopt),
      0, "TrayClockWClass", std::nullopt);
  AppSwitchBarWindow = api.windows.FindWindowExA(
      api.windows.FindWindowExA(
          api.windows.FindWindowExA(api.windows.FindWindowA("Shell_TrayWnd", std::nullopt), 0, "ReBarWindow32",
                            std::nullopt),
          0, "MSTaskSwWClass", std::nullopt),
      0, "SysTabControl32", std::nullopt);
  QuickLaunchWindow = api.windows.FindWindowExA(
      api.windows.FindWindowExA(api.windows.FindWindowA("Shell_TrayWnd", std::nullopt), 0, "ReBarWindow32",
                        std::nullopt),
      0, "ToolbarWindow32", std::nullopt);
  StartButtonWindow = api.windows.FindWindowExA(api.windows.FindWindowA("Shell_TrayWnd", std::nullopt), 0,
                                        "Button", std::nullopt);
  PublishProperties();
  crashUndo_ = vcl::crash::AddUndo([this] { ShowHiddenAgain(); });
}

// Nothing is shown again here: the main form's close query does that.
TNewDesktop::~TNewDesktop() { vcl::crash::RemoveUndo(crashUndo_); }

// The shell's own setting of the arrows stays: it lives in the registry,
// which a failing program leaves alone.
void TNewDesktop::ShowHiddenAgain() {
  SetShowDesktop(true);
  SetShowTaskBar(true);
  SetShowTrayClock(true);
  SetShowAppSwitchBar(true);
  SetShowQuickLaunch(true);
  SetShowStartButton(true);
}

void TNewDesktop::PublishProperties() {
  PublishString("Copyright", [this] { return Copyright(); },
                [this](const std::string& v) { SetCopyright(v); });
  PublishBool("Transparent", [this] { return Transparent(); },
              [this](bool v) { SetTransparent(v); });
  PublishColor("TextColor", [this] { return TextColor(); },
               [this](vcl::TColor v) { SetTextColor(v); });
  PublishColor("BackColor", [this] { return BackColor(); },
               [this](vcl::TColor v) { SetBackColor(v); });
  PublishBool("RefreshAD", [this] { return RefreshAD(); }, [this](bool v) { SetRefreshAD(v); });
  PublishBool("ShowDesktop", [this] { return ShowDesktop(); },
              [this](bool v) { SetShowDesktop(v); });
  PublishBool("ShowTaskBar", [this] { return ShowTaskBar(); },
              [this](bool v) { SetShowTaskBar(v); });
  PublishBool("ShowTrayClock", [this] { return ShowTrayClock(); },
              [this](bool v) { SetShowTrayClock(v); });
  PublishBool("ShowAppSwitchBar", [this] { return ShowAppSwitchBar(); },
              [this](bool v) { SetShowAppSwitchBar(v); });
  PublishBool("ShowQuickLaunch", [this] { return ShowQuickLaunch(); },
              [this](bool v) { SetShowQuickLaunch(v); });
  PublishBool("ShowStartButton", [this] { return ShowStartButton(); },
              [this](bool v) { SetShowStartButton(v); });
  PublishBool("ShowArrows", [this] { return ShowArrows(); },
              [this](bool v) { SetShowArrows(v); });
}

TNewDesktop::Handles TNewDesktop::WindowHandles() const {
  return Handles{IconListWindow,     DesktopViewWindow, TaskBarWindow,    TrayClockWindow,
                 AppSwitchBarWindow, QuickLaunchWindow, StartButtonWindow};
}

// The copyright notice is fixed; a form description may still assign it.
void TNewDesktop::SetCopyright(const std::string&) {}

void TNewDesktop::SetTransparent(bool value) { transparent_ = value; }
void TNewDesktop::SetTextColor(vcl::TColor value) { textColor_ = value; }
void TNewDesktop::SetBackColor(vcl::TColor value) { backColor_ = value; }
void TNewDesktop::SetRefreshAD(bool value) { refreshAD_ = value; }

void TNewDesktop::SetVisibility(bool& flag, Hwnd window, bool value) {
  if (value == flag) return;
  flag = value;
  Api().windows.ShowWindow(window, value ? kSwShow : kSwHide);
}

void TNewDesktop::SetShowDesktop(bool value) { SetVisibility(showDesktop_, DesktopViewWindow, value); }
void TNewDesktop::SetShowTaskBar(bool value) { SetVisibility(showTaskBar_, TaskBarWindow, value); }
void TNewDesktop::SetShowTrayClock(bool value) {
  SetVisibility(showTrayClock_, TrayClockWindow, value);
}
void TNewDesktop::SetShowAppSwitchBar(bool value) {
  SetVisibility(showAppSwitchBar_, AppSwitchBarWindow, value);
}
void TNewDesktop::SetShowQuickLaunch(bool value) {
  SetVisibility(showQuickLaunch_, QuickLaunchWindow, value);
}
void TNewDesktop::SetShowStartButton(bool value) {
  SetVisibility(showStartButton_, StartButtonWindow, value);
}

void TNewDesktop::ApplyIconColors(vcl::TColor textColor, vcl::TColor backColor, bool transparent,
                                  bool activeDesktop) {
  const Platform& api = Api();
  // Colours go to the list view as they are, system colours included.
  const auto asParam = [](vcl::TColor c) { return static_cast<LParam>(static_cast<DWord>(c)); };
  api.windows.SendMessageA(IconListWindow, kLvmSetTextBkColor, 0,
                   transparent ? static_cast<LParam>(kClrNone) : asParam(backColor));
  api.windows.SendMessageA(IconListWindow, kLvmSetTextColor, 0, asParam(textColor));
  if (activeDesktop) {
    RefreshActiveDesktop();
    return;
  }
  const LResult count = api.windows.SendMessageA(IconListWindow, kLvmGetItemCount, 0, 0);
  api.windows.SendMessageA(IconListWindow, kLvmRedrawItems, 0, count - 1);
}

void TNewDesktop::RefreshActiveDesktop() {
  std::uint64_t ignored = 0;
  Api().windows.SendMessageTimeoutA(kHwndBroadcast, kWmSettingChange, kSpiSetNonClientMetrics, 0,
                            kSmtoAbortIfHung, 1000, &ignored);
}

void TNewDesktop::SetShowArrows(bool value) {
  if (value == showArrows_) return;
  showArrows_ = value;
  vcl::TRegistry reg(kKeyAllAccess);
  reg.SetRootKey(kHkeyClassesRoot);
  if (reg.OpenKey("lnkfile", true)) {
    if (value)
      reg.WriteString("IsShortcut", "");  // raises past RebuildIcons on failure; reg closes
    else
      reg.DeleteValue("IsShortcut");
    reg.CloseKey();
  }
  RebuildIcons();
}

void TNewDesktop::RebuildIcons() { Api().shell.SHChangeNotify(kShcneAssocChanged, kShcnfFlushNoWaitLegacy); }
