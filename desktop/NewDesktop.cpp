#include "desktop/NewDesktop.h"

#include "components/crashguard.h"
#include "components/registry.h"
#include "platform/win_api.h"

using namespace win;

namespace {

// Bounds a walk over top-level windows, should the z-order change under it.
constexpr int kMaxWalk = 256;

constexpr char kXamlTaskbarContent[] = "Windows.UI.Composition.DesktopWindowContentBridge";

// kHiddenRecordKey, as its stored parent and its own volatile name.
constexpr char kRecordParent[] = "Software\\Quillaro";
constexpr char kRecordName[] = "Nimbrel! 2000 hidden now";

constexpr TShellElement kElements[] = {seDesktop,     seStartButton, seAppSwitchBar,
                                       seQuickLaunch, seTrayClock,   seTaskBar};

}  // namespace

TNewDesktop::TNewDesktop(vcl::TComponent* owner) : vcl::TComponent(owner) {
  DesktopViewWindow = FindDesktopView();
  IconListWindow = FindIconList();
  TaskBarWindow = FindTaskBar();
  TrayClockWindow = FindTrayClock();
  AppSwitchBarWindow = FindAppSwitchBar();
  QuickLaunchWindow = FindQuickLaunch();
  StartButtonWindow = FindStartButton();
  secondary_ = FindSecondaryTaskbars();
  PublishProperties();
  crashUndo_ = vcl::crash::AddUndo(
      [](void* self) { static_cast<TNewDesktop*>(self)->ShowHiddenAgain(); }, this);
}

// ---- lookups ----
// No stage of a chain is checked: a 0 parent makes FindWindowEx search the
// top-level windows, which is what the shell's own tools did and what users
// rely on. A fallback, though, only looks under a window that was found.

Hwnd TNewDesktop::FindDesktopView() {
  WindowsApi& api = Api().windows;
  const Hwnd view = api.FindWindowExA(api.FindWindowA("Progman", std::nullopt), 0,
                                      "Shelldll_Defview", std::nullopt);
  if (view) return view;
  // Windows 7 and later move the desktop's view under a WorkerW at times.
  Hwnd worker = 0;
  for (int i = 0; i < kMaxWalk; ++i) {
    worker = api.FindWindowExA(0, worker, "WorkerW", std::nullopt);
    if (!worker) break;
    if (const Hwnd moved = api.FindWindowExA(worker, 0, "SHELLDLL_DefView", std::nullopt))
      return moved;
  }
  return 0;
}

Hwnd TNewDesktop::FindIconList() {
  WindowsApi& api = Api().windows;
  // Only the untitled list view is the desktop's icon view on the classic
  // shell; later shells title it "FolderView".
  Hwnd list = api.FindWindowExA(DesktopViewWindow, 0, "SysListView32", std::string());
  if (!list && DesktopViewWindow)
    list = api.FindWindowExA(DesktopViewWindow, 0, "SysListView32", std::string("FolderView"));
  if (!list && DesktopViewWindow)
    list = api.FindWindowExA(DesktopViewWindow, 0, "SysListView32", std::nullopt);
  return list;
}

Hwnd TNewDesktop::FindTaskBar() { return Api().windows.FindWindowA("Shell_TrayWnd", std::nullopt); }

Hwnd TNewDesktop::FindTrayClock() {
  WindowsApi& api = Api().windows;
  return api.FindWindowExA(api.FindWindowExA(api.FindWindowA("Shell_TrayWnd", std::nullopt), 0,
                                             "TrayNotifyWnd", std::nullopt),
                           0, "TrayClockWClass", std::nullopt);
}

Hwnd TNewDesktop::FindAppSwitchBar() {
  WindowsApi& api = Api().windows;
  const Hwnd taskSwitch =
      api.FindWindowExA(api.FindWindowExA(api.FindWindowA("Shell_TrayWnd", std::nullopt), 0,
                                          "ReBarWindow32", std::nullopt),
                        0, "MSTaskSwWClass", std::nullopt);
  Hwnd bar = api.FindWindowExA(taskSwitch, 0, "SysTabControl32", std::nullopt);
  // Windows 7 and later hold the task buttons in a task list, XP in a toolbar.
  if (!bar && taskSwitch) bar = api.FindWindowExA(taskSwitch, 0, "MSTaskListWClass", std::nullopt);
  if (!bar && taskSwitch) bar = api.FindWindowExA(taskSwitch, 0, "ToolbarWindow32", std::nullopt);
  return bar;
}

Hwnd TNewDesktop::FindQuickLaunch() {
  WindowsApi& api = Api().windows;
  return api.FindWindowExA(api.FindWindowExA(api.FindWindowA("Shell_TrayWnd", std::nullopt), 0,
                                             "ReBarWindow32", std::nullopt),
                           0, "ToolbarWindow32", std::nullopt);
}

Hwnd TNewDesktop::FindStartButton() {
  WindowsApi& api = Api().windows;
  const Hwnd taskBar = api.FindWindowA("Shell_TrayWnd", std::nullopt);
  const Hwnd button = api.FindWindowExA(taskBar, 0, "Button", std::nullopt);
  if (button || !taskBar) return button;
  // Windows 8 and later: a child of its own class.
  if (const Hwnd start = api.FindWindowExA(taskBar, 0, "Start", std::nullopt)) return start;
  // Windows 7: the orb is a top-level window of the taskbar's process. Its
  // title is translated ("Starten", ...), so only the class and process count.
  DWord shell = 0;
  api.GetWindowThreadProcessId(taskBar, &shell);
  Hwnd orb = 0;
  for (int i = 0; i < kMaxWalk; ++i) {
    orb = api.FindWindowExA(0, orb, "Button", std::nullopt);
    if (!orb) break;
    DWord owner = 0;
    api.GetWindowThreadProcessId(orb, &owner);
    if (shell && owner == shell) return orb;
  }
  return 0;
}

std::vector<TNewDesktop::SecondaryTaskbar> TNewDesktop::FindSecondaryTaskbars() {
  WindowsApi& api = Api().windows;
  std::vector<SecondaryTaskbar> bars;
  Hwnd bar = 0;
  for (int i = 0; i < kMaxWalk; ++i) {
    bar = api.FindWindowExA(0, bar, "Shell_SecondaryTrayWnd", std::nullopt);
    if (!bar) break;
    SecondaryTaskbar found{bar, 0, 0, 0};
    found.startButton = api.FindWindowExA(bar, 0, "Start", std::nullopt);
    if (const Hwnd worker = api.FindWindowExA(bar, 0, "WorkerW", std::nullopt))
      found.appSwitchBar = api.FindWindowExA(worker, 0, "MSTaskListWClass", std::nullopt);
    found.trayClock = api.FindWindowExA(bar, 0, "ClockButton", std::nullopt);
    bars.push_back(found);
  }
  return bars;
}

// Nothing is shown again here: the main form's close query does that.
TNewDesktop::~TNewDesktop() { vcl::crash::RemoveUndo(crashUndo_); }

// The shell's own setting of the arrows stays: it lives in the registry,
// which a failing program leaves alone.
void TNewDesktop::ShowHiddenAgain() {
  // Nor the record: the next start then shows what is already shown.
  recording_ = false;
  SetShowDesktop(true);
  SetShowTaskBar(true);
  SetShowTrayClock(true);
  SetShowAppSwitchBar(true);
  SetShowQuickLaunch(true);
  SetShowStartButton(true);
}

void TNewDesktop::PublishProperties() {
  PublishString(
      "Copyright", [this] { return Copyright(); },
      [this](const std::string& v) { SetCopyright(v); });
  PublishBool(
      "Transparent", [this] { return Transparent(); }, [this](bool v) { SetTransparent(v); });
  PublishColor(
      "TextColor", [this] { return TextColor(); }, [this](vcl::TColor v) { SetTextColor(v); });
  PublishColor(
      "BackColor", [this] { return BackColor(); }, [this](vcl::TColor v) { SetBackColor(v); });
  PublishBool(
      "RefreshAD", [this] { return RefreshAD(); }, [this](bool v) { SetRefreshAD(v); });
  PublishBool(
      "ShowDesktop", [this] { return ShowDesktop(); }, [this](bool v) { SetShowDesktop(v); });
  PublishBool(
      "ShowTaskBar", [this] { return ShowTaskBar(); }, [this](bool v) { SetShowTaskBar(v); });
  PublishBool(
      "ShowTrayClock", [this] { return ShowTrayClock(); }, [this](bool v) { SetShowTrayClock(v); });
  PublishBool(
      "ShowAppSwitchBar", [this] { return ShowAppSwitchBar(); },
      [this](bool v) { SetShowAppSwitchBar(v); });
  PublishBool(
      "ShowQuickLaunch", [this] { return ShowQuickLaunch(); },
      [this](bool v) { SetShowQuickLaunch(v); });
  PublishBool(
      "ShowStartButton", [this] { return ShowStartButton(); },
      [this](bool v) { SetShowStartButton(v); });
  PublishBool(
      "ShowArrows", [this] { return ShowArrows(); }, [this](bool v) { SetShowArrows(v); });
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

TNewDesktop::ElementParts TNewDesktop::PartsOf(TShellElement element) {
  switch (element) {
    case seDesktop:
      return {Bit(element), &showDesktop_, &DesktopViewWindow, nullptr, "icons"};
    case seStartButton:
      return {Bit(element), &showStartButton_, &StartButtonWindow, &SecondaryTaskbar::startButton,
              "start"};
    case seAppSwitchBar:
      return {Bit(element), &showAppSwitchBar_, &AppSwitchBarWindow,
              &SecondaryTaskbar::appSwitchBar, "switchbar"};
    case seQuickLaunch:
      return {Bit(element), &showQuickLaunch_, &QuickLaunchWindow, nullptr, "quicklaunch"};
    case seTrayClock:
      return {Bit(element), &showTrayClock_, &TrayClockWindow, &SecondaryTaskbar::trayClock,
              "clock"};
    case seTaskBar:
      break;
  }
  return {Bit(seTaskBar), &showTaskBar_, &TaskBarWindow, &SecondaryTaskbar::taskBar, "taskbar"};
}

void TNewDesktop::ShowWindows(const ElementParts& parts, int cmd) {
  WindowsApi& api = Api().windows;
  api.ShowWindow(*parts.window, cmd);
  if (!parts.part) return;
  for (const SecondaryTaskbar& bar : secondary_)
    if (bar.*parts.part) api.ShowWindow(bar.*parts.part, cmd);
}

void TNewDesktop::SetVisibility(TShellElement element, bool value) {
  const ElementParts parts = PartsOf(element);
  const bool idle = idleHidden_ & parts.bit;
  if (value == *parts.flag && !idle) return;
  idleHidden_ &= ~parts.bit;
  *parts.flag = value;
  ShowWindows(parts, value ? kSwShow : kSwHide);
  Record(parts);
}

void TNewDesktop::ShowElement(TShellElement element) {
  const ElementParts parts = PartsOf(element);
  const bool wasHidden = Hidden(parts);
  idleHidden_ &= ~parts.bit;
  *parts.flag = true;
  ShowWindows(parts, kSwShow);
  if (wasHidden) Record(parts);
}

void TNewDesktop::IdleHide(TShellElement element) {
  const ElementParts parts = PartsOf(element);
  if (Hidden(parts)) return;
  idleHidden_ |= parts.bit;
  ShowWindows(parts, kSwHide);
  Record(parts);
}

void TNewDesktop::ShowIdleHidden() {
  for (TShellElement element : kElements) {
    const ElementParts parts = PartsOf(element);
    if (!(idleHidden_ & parts.bit)) continue;
    idleHidden_ &= ~parts.bit;
    ShowWindows(parts, kSwShow);
    Record(parts);
  }
}

void TNewDesktop::SetShowDesktop(bool value) { SetVisibility(seDesktop, value); }
void TNewDesktop::SetShowTaskBar(bool value) { SetVisibility(seTaskBar, value); }
void TNewDesktop::SetShowTrayClock(bool value) { SetVisibility(seTrayClock, value); }
void TNewDesktop::SetShowAppSwitchBar(bool value) { SetVisibility(seAppSwitchBar, value); }
void TNewDesktop::SetShowQuickLaunch(bool value) { SetVisibility(seQuickLaunch, value); }
void TNewDesktop::SetShowStartButton(bool value) { SetVisibility(seStartButton, value); }

// ---- the record of what is hidden ----
// A safety net: nothing here raises or reports; a record that cannot be
// written only loses its use after a run that is ended from outside.

void TNewDesktop::KeepHiddenRecord() {
  RegistryApi& reg = Api().registry;
  HKey key = 0;
  if (reg.RegOpenKeyExA(kHkeyCurrentUser, kHiddenRecordKey, 0, kKeyQueryValue, &key) ==
      kErrorSuccess) {
    for (TShellElement element : kElements) {
      const ElementParts parts = PartsOf(element);
      DWord type = kRegNone, size = 0;
      if (reg.RegQueryValueExA(key, parts.recordName, &type, nullptr, &size) == kErrorSuccess)
        ShowWindows(parts, kSwShow);
    }
    reg.RegCloseKey(key);
    reg.RegDeleteKeyA(kHkeyCurrentUser, kHiddenRecordKey);
  }
  recording_ = true;
}

void TNewDesktop::Record(const ElementParts& parts) {
  if (!recording_) return;
  RegistryApi& reg = Api().registry;
  bool anyHidden = false;
  for (TShellElement element : kElements) anyHidden = anyHidden || Hidden(PartsOf(element));
  if (!anyHidden) {
    reg.RegDeleteKeyA(kHkeyCurrentUser, kHiddenRecordKey);
    return;
  }
  HKey key = 0;
  if (!Hidden(parts)) {
    if (reg.RegOpenKeyExA(kHkeyCurrentUser, kHiddenRecordKey, 0, kKeySetValue, &key) !=
        kErrorSuccess)
      return;
    reg.RegDeleteValueA(key, parts.recordName);
    reg.RegCloseKey(key);
    return;
  }
  // The parent is made on its own, stored: every key a volatile call creates
  // is volatile, and a volatile key takes no stored settings key below it.
  HKey parent = 0;
  if (reg.RegCreateKeyExA(kHkeyCurrentUser, kRecordParent, kRegOptionNonVolatile, kKeyCreateSubKey,
                          &parent, nullptr) != kErrorSuccess)
    return;
  const Long made =
      reg.RegCreateKeyExA(parent, kRecordName, kRegOptionVolatile, kKeySetValue, &key, nullptr);
  reg.RegCloseKey(parent);
  if (made != kErrorSuccess) return;
  reg.RegSetValueExA(key, parts.recordName, kRegSz, std::string("hidden") + '\0');
  reg.RegCloseKey(key);
}

// ---- the shell as it is now ----

std::vector<TNewDesktop::Kept> TNewDesktop::KeptWindows() {
  return {
      {&DesktopViewWindow, &TNewDesktop::FindDesktopView, &showDesktop_, Bit(seDesktop)},
      {&IconListWindow, &TNewDesktop::FindIconList, nullptr, 0},
      {&TaskBarWindow, &TNewDesktop::FindTaskBar, &showTaskBar_, Bit(seTaskBar)},
      {&TrayClockWindow, &TNewDesktop::FindTrayClock, &showTrayClock_, Bit(seTrayClock)},
      {&AppSwitchBarWindow, &TNewDesktop::FindAppSwitchBar, &showAppSwitchBar_,
       Bit(seAppSwitchBar)},
      {&QuickLaunchWindow, &TNewDesktop::FindQuickLaunch, &showQuickLaunch_, Bit(seQuickLaunch)},
      {&StartButtonWindow, &TNewDesktop::FindStartButton, &showStartButton_, Bit(seStartButton)},
  };
}

void TNewDesktop::ShellRestarted() {
  for (const Kept& kept : KeptWindows()) *kept.handle = (this->*kept.find)();
  secondary_ = FindSecondaryTaskbars();
  HideAgain();
}

void TNewDesktop::RefindLost() {
  WindowsApi& api = Api().windows;
  for (const Kept& kept : KeptWindows())
    if (!*kept.handle || !api.IsWindow(*kept.handle)) *kept.handle = (this->*kept.find)();
}

void TNewDesktop::KeepHidden() {
  RefindLost();
  secondary_ = FindSecondaryTaskbars();
  HideAgain();
}

void TNewDesktop::HideIfShownAgain(Hwnd window) {
  WindowsApi& api = Api().windows;
  if (window && api.IsWindowVisible(window)) api.ShowWindow(window, kSwHide);
}

void TNewDesktop::HideAgain() {
  for (const Kept& kept : KeptWindows())
    if (Hidden(kept)) HideIfShownAgain(*kept.handle);
  for (Hwnd window : HiddenOnSecondaryTaskbars()) HideIfShownAgain(window);
}

void TNewDesktop::WindowShown(Hwnd window) {
  if (!window) return;
  for (const Kept& kept : KeptWindows())
    if (Hidden(kept) && *kept.handle == window) HideIfShownAgain(window);
  for (Hwnd hidden : HiddenOnSecondaryTaskbars())
    if (hidden == window) HideIfShownAgain(window);
}

std::vector<Hwnd> TNewDesktop::HiddenOnSecondaryTaskbars() {
  std::vector<Hwnd> windows;
  for (TShellElement element : kElements) {
    const ElementParts parts = PartsOf(element);
    if (!Hidden(parts) || !parts.part) continue;
    for (const SecondaryTaskbar& bar : secondary_)
      if (bar.*parts.part) windows.push_back(bar.*parts.part);
  }
  return windows;
}

void TNewDesktop::WaitForShell() {
  if (!TaskBarWindow) return;
  std::uint64_t ignored = 0;
  Api().windows.SendMessageTimeoutA(TaskBarWindow, kWmNull, 0, 0, kSmtoAbortIfHung, 1000, &ignored);
}

bool TNewDesktop::CanHide(TShellElement element) {
  // Whole windows of their own, which hide whatever draws on the taskbar.
  if (element == seDesktop) return DesktopViewWindow != 0;
  if (element == seTaskBar) return TaskBarWindow != 0 || !secondary_.empty();
  const ElementParts parts = PartsOf(element);
  bool found = *parts.window != 0;
  for (const SecondaryTaskbar& bar : secondary_)
    if (parts.part && bar.*parts.part) found = true;
  if (!found) return false;
  // What is drawn is the XAML content over the old children, which hiding
  // them leaves as it is.
  return !TaskBarWindow ||
         !Api().windows.FindWindowExA(TaskBarWindow, 0, kXamlTaskbarContent, std::nullopt);
}

DWord TNewDesktop::ShellProcessId() {
  const Hwnd window = TaskBarWindow ? TaskBarWindow : DesktopViewWindow;
  DWord process = 0;
  if (window) Api().windows.GetWindowThreadProcessId(window, &process);
  return process;
}

void TNewDesktop::ApplyIconColors(vcl::TColor textColor, vcl::TColor backColor, bool transparent,
                                  bool activeDesktop) {
  WindowsApi& api = Api().windows;
  // Colours go to the list view as they are, system colours included.
  const auto asParam = [](vcl::TColor c) { return static_cast<LParam>(static_cast<DWord>(c)); };
  api.SendMessageA(IconListWindow, kLvmSetTextBkColor, 0,
                   transparent ? static_cast<LParam>(kClrNone) : asParam(backColor));
  api.SendMessageA(IconListWindow, kLvmSetTextColor, 0, asParam(textColor));
  if (activeDesktop) {
    RefreshActiveDesktop();
    return;
  }
  const LResult count = api.SendMessageA(IconListWindow, kLvmGetItemCount, 0, 0);
  api.SendMessageA(IconListWindow, kLvmRedrawItems, 0, count - 1);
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

void TNewDesktop::RebuildIcons() {
  Api().shell.SHChangeNotify(kShcneAssocChanged, kShcnfFlushNoWaitLegacy);
}
