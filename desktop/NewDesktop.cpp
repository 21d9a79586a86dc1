#include "desktop/NewDesktop.h"

#include "components/crashguard.h"
#include "components/registry.h"
#include "desktop/ShellLookups.h"
#include "platform/win_api.h"

using namespace win;

namespace {

constexpr char kXamlTaskbarContent[] = "Windows.UI.Composition.DesktopWindowContentBridge";

// The record's stored parent; its own volatile name follows it.
constexpr char kRecordParent[] = "Software\\Quillaro";

// The record's value that carries the taskbar's appbar state to put back,
// a REG_DWORD.
constexpr char kRecordTaskbarState[] = "taskbar state";

std::string DwordBytes(DWord value) {
  std::string bytes;
  for (int i = 0; i < 4; ++i) bytes += static_cast<char>(value >> (8 * i) & 0xFF);
  return bytes;
}

DWord FromDwordBytes(const std::string& bytes) {
  DWord value = 0;
  for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<std::uint8_t>(bytes[i]);
  return value;
}

}  // namespace

TNewDesktop::TNewDesktop(vcl::TComponent* owner) : vcl::TComponent(owner) {
  FindAll();
  PublishProperties();
  crashUndo_ = vcl::crash::AddUndo(
      [](void* self) { static_cast<TNewDesktop*>(self)->ShowHiddenAgain(); }, this);
}

void TNewDesktop::FindAll() {
  for (const TShellElementRow& row : kShellElements) {
    elements_[row.element].window = row.find ? row.find() : 0;
    // The icon list lives in the desktop's view: found as soon as that is.
    if (row.element == seDesktop) IconListWindow = FindIconList(Window(seDesktop));
  }
  FindOnSecondaryTaskbars();
}

void TNewDesktop::FindOnSecondaryTaskbars() {
  const std::vector<Hwnd> bars = FindSecondaryTaskbars();
  for (const TShellElementRow& row : kShellElements) {
    std::vector<Hwnd>& found = elements_[row.element].onSecondary;
    found.clear();
    if (!row.findOnSecondary) continue;
    for (Hwnd bar : bars)
      if (const Hwnd window = row.findOnSecondary(bar)) found.push_back(window);
  }
}

// Nothing is shown again here: the main form's close query does that.
TNewDesktop::~TNewDesktop() { vcl::crash::RemoveUndo(crashUndo_); }

// The shell's own setting of the arrows stays: it lives in the registry,
// which a failing program leaves alone.
void TNewDesktop::ShowHiddenAgain() {
  // Nor the record: the next start then shows what is already shown.
  recording_ = false;
  for (const TShellElementRow& row : kShellElements) SetShown(row.element, true);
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
  for (const TShellElementRow& row : kShellElements) {
    const TShellElement element = row.element;
    PublishBool(
        row.property, [this, element] { return Shown(element); },
        [this, element](bool v) { SetShown(element, v); });
  }
  PublishBool(
      "ShowArrows", [this] { return ShowArrows(); }, [this](bool v) { SetShowArrows(v); });
}

TNewDesktop::Handles TNewDesktop::WindowHandles() const {
  return Handles{IconListWindow,       Window(seDesktop),      Window(seTaskBar),
                 Window(seTrayClock),  Window(seAppSwitchBar), Window(seQuickLaunch),
                 Window(seStartButton)};
}

// The copyright notice is fixed; a form description may still assign it.
void TNewDesktop::SetCopyright(const std::string&) {}

void TNewDesktop::SetTransparent(bool value) { transparent_ = value; }
void TNewDesktop::SetTextColor(vcl::TColor value) { textColor_ = value; }
void TNewDesktop::SetBackColor(vcl::TColor value) { backColor_ = value; }
void TNewDesktop::SetRefreshAD(bool value) { refreshAD_ = value; }

void TNewDesktop::ShowWindows(TShellElement element, int cmd) {
  WindowsApi& api = Api().windows;
  const ElementState& state = elements_[element];
  api.ShowWindow(state.window, cmd);
  for (Hwnd window : state.onSecondary) api.ShowWindow(window, cmd);
}

void TNewDesktop::SetShown(TShellElement element, bool value) {
  ElementState& state = elements_[element];
  if (value == state.shown && !state.idleHidden) return;
  state.idleHidden = false;
  state.shown = value;
  ShowWindows(element, value ? kSwShow : kSwHide);
  FollowWholeTaskbar(element);
  FitRoom();
  Record(element);
}

void TNewDesktop::ShowElement(TShellElement element) {
  ElementState& state = elements_[element];
  const bool wasOutOfSight = state.OutOfSight();
  state.shown = true;
  state.idleHidden = false;
  ShowWindows(element, kSwShow);
  FollowWholeTaskbar(element);
  FitRoom();
  if (wasOutOfSight) Record(element);
}

void TNewDesktop::IdleHide(TShellElement element) {
  ElementState& state = elements_[element];
  if (state.OutOfSight()) return;
  state.idleHidden = true;
  ShowWindows(element, kSwHide);
  Record(element);
}

void TNewDesktop::ShowIdleHidden() {
  // Elements share windows (the whole taskbar and its parts): one the user
  // hid under another row stays out of sight, rather than flashing up.
  const auto hiddenByUser = [this](Hwnd window) {
    for (const ElementState& state : elements_) {
      if (state.shown) continue;
      if (state.window == window) return true;
      for (Hwnd other : state.onSecondary)
        if (other == window) return true;
    }
    return false;
  };
  WindowsApi& api = Api().windows;
  const auto show = [&](Hwnd window) {
    if (!hiddenByUser(window)) api.ShowWindow(window, kSwShow);
  };
  for (const TShellElementRow& row : kShellElements) {
    ElementState& state = elements_[row.element];
    if (!state.idleHidden) continue;
    state.idleHidden = false;
    if (state.shown) {
      show(state.window);
      for (Hwnd window : state.onSecondary) show(window);
    }
    Record(row.element);
  }
}

void TNewDesktop::FollowWholeTaskbar(TShellElement changed) {
  const auto follow = [this](TShellElement element, bool shown) {
    if (elements_[element].shown == shown) return;
    elements_[element].shown = shown;
    Record(element);
  };
  if (changed == seTaskBar) {
    // The user's choice for the whole is the parts' too, away or not.
    for (TShellElement part : kTaskbarParts) elements_[part].idleHidden = false;
    for (TShellElement part : kTaskbarParts) follow(part, Shown(seTaskBar));
    return;
  }
  bool partOf = false, anyPartShown = false;
  for (TShellElement part : kTaskbarParts) {
    partOf = partOf || part == changed;
    anyPartShown = anyPartShown || Shown(part);
  }
  if (partOf) follow(seTaskBar, anyPartShown);
}

// Auto-hide is one setting for every taskbar (Windows 10 and 11 have no
// other), so the room is given only while every taskbar is hidden: giving
// one monitor's would make the taskbars the user keeps slide away.
void TNewDesktop::FitRoom() {
  const Hwnd taskBar = Window(seTaskBar);
  const bool everyTaskbarHidden =
      !Shown(seMainTaskBar) &&
      (!Shown(seOtherTaskBars) || SecondaryWindows(seOtherTaskBars).empty());
  if (everyTaskbarHidden && taskBar) {
    if (room_.Given()) return;
    const DWord before = room_.ReadBefore();
    if (recording_) WriteRecordValue(kRecordTaskbarState, kRegDword, DwordBytes(before));
    room_.Give(taskBar);
  } else if (room_.Given()) {
    room_.PutBack(taskBar);
    if (recording_) DropRecordValue(kRecordTaskbarState);
  }
}

// ---- the record of what is hidden ----
// A safety net: nothing here raises or reports; a record that cannot be
// written only loses its use after a run that is ended from outside.

std::string HiddenRecordKey() {
  auto& system = Api().system;
  DWord session = 0;
  if (!system.ProcessIdToSessionId(system.GetCurrentProcessId(), &session))
    return kOlderHiddenRecordKey;
  return std::string(kOlderHiddenRecordKey) + " (session " + std::to_string(session) + ")";
}

void TNewDesktop::KeepHiddenRecord() {
  RegistryApi& reg = Api().registry;
  recordKey_ = HiddenRecordKey();
  // The record of an earlier version's run is taken too: it kept one for
  // the user, and a copy of it ended from outside before this version was
  // installed left it in this session far more likely than in another.
  std::vector<std::string> records = {recordKey_};
  if (recordKey_ != kOlderHiddenRecordKey) records.push_back(kOlderHiddenRecordKey);
  for (const std::string& record : records) {
    HKey key = 0;
    if (reg.RegOpenKeyExA(kHkeyCurrentUser, record, 0, kKeyQueryValue, &key) != kErrorSuccess)
      continue;
    // First: a run that hides the taskbar again would take the auto-hide
    // left behind for the user's own.
    std::string state;
    DWord type = kRegNone, size = 0;
    if (reg.RegQueryValueExA(key, kRecordTaskbarState, &type, &state, &size) == kErrorSuccess &&
        type == kRegDword && state.size() == 4)
      TTaskbarRoom::PutBackLeftBehind(Window(seTaskBar), FromDwordBytes(state));
    for (const TShellElementRow& row : kShellElements) {
      DWord type = kRegNone, size = 0;
      if (reg.RegQueryValueExA(key, row.name, &type, nullptr, &size) == kErrorSuccess)
        ShowWindows(row.element, kSwShow);
    }
    reg.RegCloseKey(key);
    reg.RegDeleteKeyA(kHkeyCurrentUser, record);
  }
  recording_ = true;
}

void TNewDesktop::Record(TShellElement element) {
  if (!recording_) return;
  RegistryApi& reg = Api().registry;
  bool anyHidden = false;
  for (const ElementState& state : elements_) anyHidden = anyHidden || state.OutOfSight();
  if (!anyHidden) {
    reg.RegDeleteKeyA(kHkeyCurrentUser, recordKey_);
    return;
  }
  const char* name = RowOf(element).name;
  if (!elements_[element].OutOfSight())
    DropRecordValue(name);
  else
    WriteRecordValue(name, kRegSz, std::string("hidden") + '\0');
}

void TNewDesktop::DropRecordValue(const std::string& name) {
  RegistryApi& reg = Api().registry;
  HKey key = 0;
  if (reg.RegOpenKeyExA(kHkeyCurrentUser, recordKey_, 0, kKeySetValue, &key) != kErrorSuccess)
    return;
  reg.RegDeleteValueA(key, name);
  reg.RegCloseKey(key);
}

void TNewDesktop::WriteRecordValue(const std::string& name, DWord type, const std::string& data) {
  RegistryApi& reg = Api().registry;
  // The parent is made on its own, stored: every key a volatile call creates
  // is volatile, and a volatile key takes no stored settings key below it.
  HKey parent = 0;
  if (reg.RegCreateKeyExA(kHkeyCurrentUser, kRecordParent, kRegOptionNonVolatile, kKeyCreateSubKey,
                          &parent, nullptr) != kErrorSuccess)
    return;
  HKey key = 0;
  const Long made = reg.RegCreateKeyExA(parent, recordKey_.substr(sizeof kRecordParent),
                                        kRegOptionVolatile, kKeySetValue, &key, nullptr);
  reg.RegCloseKey(parent);
  if (made != kErrorSuccess) return;
  reg.RegSetValueExA(key, name, type, data);
  reg.RegCloseKey(key);
}

// ---- the shell as it is now ----

void TNewDesktop::ShellRestarted() {
  FindAll();
  HideAgain();
}

void TNewDesktop::RefindLost() {
  WindowsApi& api = Api().windows;
  const auto lost = [&api](Hwnd window) { return !window || !api.IsWindow(window); };
  for (const TShellElementRow& row : kShellElements) {
    Hwnd& window = elements_[row.element].window;
    if (row.find && lost(window)) window = row.find();
    if (row.element == seDesktop && lost(IconListWindow))
      IconListWindow = FindIconList(Window(seDesktop));
  }
}

void TNewDesktop::KeepHidden() {
  RefindLost();
  FindOnSecondaryTaskbars();
  HideAgain();
}

void TNewDesktop::HideIfShownAgain(Hwnd window) {
  WindowsApi& api = Api().windows;
  if (window && api.IsWindowVisible(window)) api.ShowWindow(window, kSwHide);
}

void TNewDesktop::HideAgain() {
  for (const ElementState& state : elements_) {
    if (!state.OutOfSight()) continue;
    HideIfShownAgain(state.window);
    for (Hwnd window : state.onSecondary) HideIfShownAgain(window);
  }
  // A monitor may have come or gone; a restarted shell, or a setting, may
  // have switched auto-hide off.
  FitRoom();
  room_.KeepGiven(Window(seTaskBar));
}

void TNewDesktop::WindowShown(Hwnd window) {
  if (!window) return;
  for (const ElementState& state : elements_) {
    if (!state.OutOfSight()) continue;
    bool ours = state.window == window;
    for (Hwnd hidden : state.onSecondary) ours = ours || hidden == window;
    if (ours) HideIfShownAgain(window);
  }
}

void TNewDesktop::WaitForShell() {
  const Hwnd taskBar = Window(seTaskBar);
  if (!taskBar) return;
  std::uint64_t ignored = 0;
  Api().windows.SendMessageTimeoutA(taskBar, kWmNull, 0, 0, kSmtoAbortIfHung, 1000, &ignored);
}

bool TNewDesktop::CanHide(TShellElement element) {
  const ElementState& state = elements_[element];
  if (!state.window && state.onSecondary.empty()) return false;
  if (!RowOf(element).onTaskbar) return true;
  // What is drawn is the XAML content over the old children, which hiding
  // them leaves as it is.
  const Hwnd taskBar = Window(seTaskBar);
  return !taskBar || !Api().windows.FindWindowExA(taskBar, 0, kXamlTaskbarContent, std::nullopt);
}

DWord TNewDesktop::ShellProcessId() {
  const Hwnd window = Window(seTaskBar) ? Window(seTaskBar) : Window(seDesktop);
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

namespace {
constexpr char kShortcutClass[] = "lnkfile";
constexpr char kArrowValue[] = "IsShortcut";
}  // namespace

bool TNewDesktop::ShowArrows() const {
  // Read access only, which any user has.
  vcl::TRegistry reg(kKeyRead);
  reg.SetRootKey(kHkeyClassesRoot);
  return reg.OpenKey(kShortcutClass, false) && reg.ValueExists(kArrowValue);
}

void TNewDesktop::SetShowArrows(bool value) {
  if (value == ShowArrows()) return;
  vcl::TRegistry reg(kKeyAllAccess);
  reg.SetRootKey(kHkeyClassesRoot);
  if (!reg.OpenKey(kShortcutClass, true)) return;
  if (value)
    reg.WriteString(kArrowValue, "");  // raises past RebuildIcons on failure; reg closes
  else
    reg.DeleteValue(kArrowValue);
  reg.CloseKey();
  RebuildIcons();
}

void TNewDesktop::RebuildIcons() {
  Api().shell.SHChangeNotify(kShcneAssocChanged, kShcnfFlushNoWaitLegacy);
}
