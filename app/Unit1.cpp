#include "app/Unit1.h"

#include <string>

#include "app/ElevatedChange.h"
#include "autostart/ostrelinAutostart.h"
#include "desktop/NewDesktop.h"
#include "pictures/pictures.h"
#include "platform/win_api.h"
#include "power/XReboot.h"

TForm1* Form1 = nullptr;

namespace {

constexpr vcl::TColor kAboutTextColor = 0x0080FFFF;  // RGB(255, 255, 128)
using win::kCsidlControls;
using win::kSeeMaskIdList;
using win::kSeeMaskNoCloseProcess;
constexpr win::DWord kShellExecuteInfoSize = 60;  // the 32-bit structure's size

std::string AboutTitle() {
  return std::string("Nimbrel! 2000\n") + kMakerWebAddress +
         "\nCopyright (c) 2000 Quillaro\n01 dec 2000";
}

const char kAboutPromotion[] =
    "Upgrade to Nimbrel! 2000 Pro:\n"
    "more shell tweaks, saved\n"
    "icon layouts and a year\n"
    "of free updates,\n"
    "for only US$ 19.95!\n"
    "Click the logo below to\n"
    "visit our web site and\n"
    "download the latest version.";

void SetFont(vcl::TFont* font, vcl::TColor color, vcl::TFontStyles style = 0) {
  font->SetColor(color);
  font->SetHeight(-11);
  font->SetName("MS Sans Serif");
  font->SetStyle(style);
}

}  // namespace

TForm1::TForm1(vcl::TComponent* owner) : vcl::TForm(owner) {
  auto bind = [this](void (TForm1::*handler)(vcl::TObject*)) -> vcl::TNotifyEvent {
    return [this, handler](vcl::TObject* sender) { (this->*handler)(sender); };
  };

  // The form's own values come first, so the controls placed on it inherit
  // its font and colour.
  SetName("Form1");
  SetCaption("Nimbrel! 2000");
  SetDesignBounds(254, 155, 233, 305);
  SetColor(vcl::clBtnFace);
  SetFont(Font(), vcl::clWindowText);
  Visible = false;
  OnCreate = bind(&TForm1::FormCreate);
  OnCloseQuery = [this](vcl::TObject* sender, bool& canClose) { FormCloseQuery(sender, canClose); };
  OnEndSessionCancelled = bind(&TForm1::FormEndSessionCancelled);

  // The icon first, before the rest is built: it is all a person sees of
  // the start. Its menu is assigned once made, before any click is handled.
  CoolTrayIcon1 = new vcl::TCoolTrayIcon(this);
  CoolTrayIcon1->SetName("CoolTrayIcon1");
  CoolTrayIcon1->SetIcon(pictures::TrayIconPixels(), pictures::TrayIconTransparentColor());
  CoolTrayIcon1->ShowHint = true;
  CoolTrayIcon1->StartMinimized = true;
  CoolTrayIcon1->MinimizeToTray = true;
  CoolTrayIcon1->CycleInterval = 0;
  CoolTrayIcon1->AddIcon();

  RxSpeedButton2 = new vcl::TRxSpeedButton(this);
  RxSpeedButton2->SetName("RxSpeedButton2");
  RxSpeedButton2->SetParent(this);
  RxSpeedButton2->SetBounds(6, 274, 90, 25);
  RxSpeedButton2->Caption = "Hide";
  RxSpeedButton2->OnClick = bind(&TForm1::RxSpeedButton2Click);

  RxSpeedButton3 = new vcl::TRxSpeedButton(this);
  RxSpeedButton3->SetName("RxSpeedButton3");
  RxSpeedButton3->SetParent(this);
  RxSpeedButton3->SetBounds(134, 274, 90, 25);
  RxSpeedButton3->Caption = "Close";
  RxSpeedButton3->OnClick = bind(&TForm1::RxSpeedButton3Click);

  // Never seen: it lies under the panel and only carries the icon label
  // colours and transparency for the settings store.
  lblIcon = new vcl::TLabel(this);
  lblIcon->SetName("lblIcon");
  lblIcon->SetParent(this);
  lblIcon->SetBounds(32, 240, 31, 13);
  lblIcon->Caption = "lblIcon";
  lblIcon->SetTransparent(true);

  Panel1 = new vcl::TPanel(this);
  Panel1->SetName("Panel1");
  Panel1->SetParent(this);
  Panel1->SetBounds(8, 8, 217, 257);
  Panel1->BevelOuter = vcl::bvLowered;
  Panel1->ParentColor = false;
  Panel1->SetColor(vcl::clBlack);
  Panel1->ParentFont = false;
  SetFont(Panel1->Font(), kAboutTextColor);

  Label5 = new vcl::TLabel(this);
  Label5->SetName("Label5");
  Label5->SetParent(Panel1);
  Label5->SetBounds(13, 17, 185, 52);
  Label5->Alignment = vcl::taCenter;
  Label5->ParentFont = false;
  SetFont(Label5->Font(), vcl::clGray, vcl::StyleBit(vcl::fsBold));
  Label5->Caption = AboutTitle();

  Image1 = new vcl::TImage(this);
  Image1->SetName("Image1");
  Image1->SetParent(Panel1);
  Image1->AutoSize = true;
  Image1->Center = true;
  Image1->SetBounds(5, 200, 200, 50);
  Image1->SetPicture(pictures::LogoPixels());
  Image1->Cursor = vcl::crHandPoint;
  Image1->OnClick = bind(&TForm1::Image1Click);

  Label1 = new vcl::TLabel(this);
  Label1->SetName("Label1");
  Label1->SetParent(Panel1);
  Label1->SetBounds(13, 88, 181, 104);
  Label1->Alignment = vcl::taCenter;
  Label1->ParentFont = false;
  SetFont(Label1->Font(), vcl::clWhite);
  Label1->Caption = kAboutPromotion;

  ClrDlg = new vcl::TColorDialog(this);
  ClrDlg->SetName("ClrDlg");
  ClrDlg->Ctl3D = true;
  ClrDlg->Color = vcl::clBlack;

  RxPopupMenu1 = new vcl::TRxPopupMenu(this);
  RxPopupMenu1->SetName("RxPopupMenu1");
  RxPopupMenu1->Style = vcl::msOwnerDraw;
  RxPopupMenu1->LeftMargin = 24;
  RxPopupMenu1->AutoHotkeys = false;
  RxPopupMenu1->AutoLineReduction = false;

  // The handler is bound here, once, rather than at each of the many calls.
  auto item = [this, &bind](vcl::TMenuItem* parent, const char* name, const char* caption,
                            int tag, bool checked, void (TForm1::*onClick)(vcl::TObject*)) {
    auto* it = new vcl::TMenuItem(this);
    it->SetName(name);
    it->Caption = caption;
    it->Tag = tag;
    it->SetChecked(checked);
    if (onClick) it->OnClick = bind(onClick);
    parent->Add(it);
    return it;
  };
  vcl::TMenuItem* top = RxPopupMenu1->Items();
  IconManager1 = item(top, "IconManager1", "Icon Manager", 1, false, nullptr);
  TextColor1 =
      item(IconManager1, "TextColor1", "Text color", 0, false, &TForm1::TextColor1Click);
  BackgroundColor1 = item(IconManager1, "BackgroundColor1", "Back color", 0, false,
                          &TForm1::BackgroundColor1Click);
  Transparent1 = item(IconManager1, "Transparent1", "Transparent icons!", 0, true,
                      &TForm1::Transparent1Click);
  N1 = item(IconManager1, "N1", "-", 0, false, nullptr);
  ShowArrows1 =
      item(IconManager1, "ShowArrows1", "Show arrows", 0, false, &TForm1::ShowArrows1Click);
  N4 = item(IconManager1, "N4", "-", 0, false, nullptr);
  ApplytoActivedesktop1 = item(IconManager1, "ApplytoActivedesktop1", "Apply to Active desktop", 0,
                               false, &TForm1::ApplytoActivedesktop1Click);
  Taskbaroptions1 = item(top, "Taskbaroptions1", "Desktop options", 7, false, nullptr);
  Showdesktop1 = item(Taskbaroptions1, "Showdesktop1", "Show desktop", 0, true,
                      &TForm1::ShowDesktop1Click);
  N5 = item(Taskbaroptions1, "N5", "-", 0, false, nullptr);
  Startbuttonvisible1 = item(Taskbaroptions1, "Startbuttonvisible1", "Start button visible", 0,
                             true, &TForm1::Startbuttonvisible1Click);
  ApplicationSwitchbarvisible1 =
      item(Taskbaroptions1, "ApplicationSwitchbarvisible1", "Application Switchbar visible", 0,
           true, &TForm1::ApplicationSwitchbarvisible1Click);
  Quicklaunchvisible1 = item(Taskbaroptions1, "Quicklaunchvisible1", "Quick launch visible", 0,
                             true, &TForm1::Quicklaunchvisible1Click);
  TrayClockVisible1 = item(Taskbaroptions1, "TrayClockVisible1", "Tray Clock Visible", 0, true,
                           &TForm1::TrayClockVisible1Click);
  N3 = item(top, "N3", "-", 0, false, nullptr);
  DisplayProperties1 = item(top, "DisplayProperties1", "Display properties", 5, false,
                            &TForm1::DisplayProperties1Click);
  Controlpanel1 =
      item(top, "Controlpanel1", "Control panel", 9, false, &TForm1::Controlpanel1Click);
  Startscreensaver1 = item(top, "Startscreensaver1", "Start screensaver", 11, false,
                           &TForm1::Startscreensaver1Click);
  Powermanager1 = item(top, "Powermanager1", "Power manager", 10, false, nullptr);
  Shutdown1 = item(Powermanager1, "Shutdown1", "Shutdown", 0, false, &TForm1::Shutdown1Click);
  Reboot1 = item(Powermanager1, "Reboot1", "Reboot", 0, false, &TForm1::Reboot1Click);
  Logoff1 = item(Powermanager1, "Logoff1", "Log off", 0, false, &TForm1::Logoff1Click);
  N2 = item(Powermanager1, "N2", "-", 0, false, nullptr);
  Force1 = item(Powermanager1, "Force1", "Force terminate", 0, false, &TForm1::Force1Click);
  Poweroff1 =
      item(Powermanager1, "Poweroff1", "Power off", 0, false, &TForm1::Poweroff1Click);
  N6 = item(top, "N6", "-", 0, false, nullptr);
  Autorun = item(top, "Autorun", "Autorun", 2, false, nullptr);
  Enable = item(Autorun, "Enable", "Enabled", 0, false, &TForm1::EnableClick);
  N7 = item(top, "N7", "-", 0, false, nullptr);
  Exit1 = item(top, "Exit1", "Close", 3, false, &TForm1::Exit1Click);
  AboutNimbrel1 =
      item(top, "AboutNimbrel1", "About Nimbrel!", 6, false, &TForm1::AboutNimbrel1Click);

  CoolTrayIcon1->PopupMenu = RxPopupMenu1;

  PopupImg = new vcl::TPicClip(this);
  PopupImg->SetName("PopupImg");
  PopupImg->Cols = 11;
  PopupImg->Rows = 1;
  PopupImg->Masked = true;

  // The order of these writes matters: the first write of `autostart` in a
  // process keeps whatever Run entry exists (rewritten with this path).
  OstrelinAutostart1 = new TOstrelinAutostart(this);
  OstrelinAutostart1->SetName("OstrelinAutostart1");
  OstrelinAutostart1->SetAppName("Nimbrel!");
  OstrelinAutostart1->SetAutostart(false);
  OstrelinAutostart1->SetStartNextLogon(false);
  OstrelinAutostart1->SetGlobal(false);

  WinReboot1 = new TXWinReboot(this);
  WinReboot1->SetName("WinReboot1");

  CreateFormStorage();

  MD = new TNewDesktop(this);
  MD->SetName("MD");
  MD->SetCopyright("Quillaro");
  MD->SetTransparent(true);
  MD->SetTextColor(vcl::clWhite);
  MD->SetBackColor(vcl::clBlack);
  MD->SetRefreshAD(false);
  // A run ended from outside (End task, a debugger) left hidden what it had
  // hidden; that comes back before the stored settings apply.
  MD->KeepHiddenRecord();

  CreateShellWatch();
  WirePainting();
  CreateHotkeys();
  CreateCleanScreen();

  // Everything above is in 96-DPI numbers.
  FitToMonitor();
  FinishCreation();
}

TForm1::~TForm1() {
  if (Form1 == this) Form1 = nullptr;
}

// ---- about window ----

void TForm1::RxSpeedButton2Click(vcl::TObject*) { Hide(); }

void TForm1::RxSpeedButton3Click(vcl::TObject*) { Close(); }

void TForm1::Image1Click(vcl::TObject*) {
  const win::Platform& api = win::Api();
  api.shell.ShellExecuteA(api.windows.GetDesktopWindow(), "open", kMakerWebAddress,
                          std::nullopt, std::nullopt, win::kSwShow);
}

// ---- desktop options ----

const std::vector<TForm1::ElementItem>& TForm1::ElementItems() {
  static const std::vector<ElementItem> items = {
      {seDesktop, &TForm1::Showdesktop1},
      {seStartButton, &TForm1::Startbuttonvisible1},
      {seAppSwitchBar, &TForm1::ApplicationSwitchbarvisible1},
      {seQuickLaunch, &TForm1::Quicklaunchvisible1},
      {seTrayClock, &TForm1::TrayClockVisible1},
  };
  return items;
}

vcl::TMenuItem* TForm1::ItemOf(TShellElement element) const {
  for (const ElementItem& pair : ElementItems())
    if (pair.element == element) return this->*pair.item;
  return nullptr;
}

void TForm1::SetElementShown(TShellElement element, bool shown) {
  if (vcl::TMenuItem* item = ItemOf(element)) item->SetChecked(shown);
  MD->SetShown(element, shown);
}

void TForm1::ToggleElement(TShellElement element) {
  const vcl::TMenuItem* item = ItemOf(element);
  SetElementShown(element, !(item ? item->Checked() : MD->Shown(element)));
}

void TForm1::ShowDesktop1Click(vcl::TObject*) { ToggleElement(seDesktop); }
void TForm1::Startbuttonvisible1Click(vcl::TObject*) { ToggleElement(seStartButton); }
void TForm1::ApplicationSwitchbarvisible1Click(vcl::TObject*) { ToggleElement(seAppSwitchBar); }
void TForm1::Quicklaunchvisible1Click(vcl::TObject*) { ToggleElement(seQuickLaunch); }
void TForm1::TrayClockVisible1Click(vcl::TObject*) { ToggleElement(seTrayClock); }

// ---- shortcuts into the system ----

void TForm1::DisplayProperties1Click(vcl::TObject*) {
  win::Api().shell.ShellExecuteA(Handle(), "open", "rundll32.exe",
                                 "shell32.dll,Control_RunDLL desk.cpl,,0",
                                 std::nullopt, win::kSwShowNormal);
}

void TForm1::Controlpanel1Click(vcl::TObject*) { OpenControlPanel(); }

// Opens the Control Panel folder and waits for the process the shell started
// for it, if any, keeping the program responsive meanwhile. A second one
// opened during the wait is not waited for: the first wait could not end
// before it. A close during the wait ends the wait, and the program with it.
void TForm1::OpenControlPanel() {
  const win::Platform& api = win::Api();
  win::Pidl pidl = 0;
  api.shell.SHGetSpecialFolderLocation(Handle(), kCsidlControls, &pidl);

  win::ShellExecuteInfo info;
  info.cbSize = kShellExecuteInfoSize;
  info.fMask = kSeeMaskNoCloseProcess | kSeeMaskIdList;
  info.hwnd = Handle();
  info.nShow = win::kSwShowNormal;
  info.hInstApp = 0;
  info.idList = pidl;
  api.shell.ShellExecuteExA(&info);
  // The shell has its own copy of the list by now.
  if (pidl) api.shell.ILFree(pidl);

  const win::Handle process = info.hProcess;
  if (!waitingForControlPanel_) {
    waitingForControlPanel_ = true;
    vcl::WaitResponsively(process, 500);
    waitingForControlPanel_ = false;
  }
  if (process) api.system.CloseHandle(process);
}

void TForm1::Startscreensaver1Click(vcl::TObject*) {
  win::Api().windows.SendMessageA(Handle(), win::kWmSysCommand, win::kScScreenSave, 0);
}

// ---- program ----

void TForm1::Exit1Click(vcl::TObject*) { Close(); }

void TForm1::AboutNimbrel1Click(vcl::TObject*) {
  Show();
  vcl::Application->Restore();
}

// ---- icon manager ----

void TForm1::UpdateIconColors() {
  MD->ApplyIconColors(lblIcon->Font()->Color(), lblIcon->Color(), lblIcon->Transparent(),
                      ApplytoActivedesktop1->Checked());
}

void TForm1::TextColor1Click(vcl::TObject*) {
  if (ClrDlg->Execute()) lblIcon->Font()->SetColor(ClrDlg->Color);
  UpdateIconColors();
}

void TForm1::BackgroundColor1Click(vcl::TObject*) {
  if (ClrDlg->Execute()) lblIcon->SetColor(ClrDlg->Color);
  UpdateIconColors();
}

void TForm1::Transparent1Click(vcl::TObject*) { SetLabelsTransparent(!Transparent1->Checked()); }

void TForm1::SetLabelsTransparent(bool transparent) {
  Transparent1->SetChecked(transparent);
  lblIcon->SetTransparent(transparent);
  UpdateIconColors();
}

// The check mark says what the registry holds; the click asks for the other.
void TForm1::ShowArrows1Click(vcl::TObject*) {
  const bool shown = !ShowArrows1->Checked();
  AskAdministratorIfRefused(shown ? cmdline::Change::ArrowsOn : cmdline::Change::ArrowsOff,
                            ShowArrows1, [this, shown] { SetArrows(shown); });
}

void TForm1::SetArrows(bool shown) {
  ChangeRegistrySetting(ShowArrows1, [this, shown] { MD->SetShowArrows(shown); },
                        [this] { return MD->ShowArrows(); });
}

void TForm1::ApplytoActivedesktop1Click(vcl::TObject*) {
  ApplytoActivedesktop1->SetChecked(!ApplytoActivedesktop1->Checked());
}

// ---- power manager ----

void TForm1::Shutdown1Click(vcl::TObject*) {
  WinReboot1->SetForceTerminateProcesses(Force1->Checked());
  WinReboot1->SetPowerOff(Poweroff1->Checked());
  WinReboot1->SetOperation(roShutDown);
  WinReboot1->Execute();
}

void TForm1::Reboot1Click(vcl::TObject*) {
  WinReboot1->SetForceTerminateProcesses(Force1->Checked());
  WinReboot1->SetPowerOff(Poweroff1->Checked());
  WinReboot1->SetOperation(roReboot);
  WinReboot1->Execute();
}

// A log off never powers the machine off, whatever "Power off" says.
void TForm1::Logoff1Click(vcl::TObject*) {
  WinReboot1->SetForceTerminateProcesses(Force1->Checked());
  WinReboot1->SetPowerOff(false);
  WinReboot1->SetOperation(roLogOff);
  WinReboot1->Execute();
}

void TForm1::Force1Click(vcl::TObject*) { Force1->SetChecked(!Force1->Checked()); }

void TForm1::Poweroff1Click(vcl::TObject*) { Poweroff1->SetChecked(!Poweroff1->Checked()); }

// ---- autorun ----

// The user's own entry needs no rights beyond the user's; the all-users one
// an administrator may be asked for.
void TForm1::EnableClick(vcl::TObject*) {
  const bool enabled = !Enable->Checked();
  if (!OstrelinAutostart1->Global()) {
    SetAutostartEntry(enabled);
    return;
  }
  AskAdministratorIfRefused(
      enabled ? cmdline::Change::AutostartAllOn : cmdline::Change::AutostartAllOff, Enable,
      [this, enabled] { SetAutostartEntry(enabled); });
}

void TForm1::SetAutostartEntry(bool enabled) {
  ChangeRegistrySetting(Enable, [this, enabled] { OstrelinAutostart1->SetAutostart(enabled); },
                        [this] { return OstrelinAutostart1->autostart(); });
}

// ---- settings the registry holds ----

// A refused change (a locked key, a policy, a standard user) must not show
// as made, nor be stored as made at the close: the mark is read back from
// the registry, after an error of the change too.
void TForm1::ChangeRegistrySetting(vcl::TMenuItem* item, const win::Function<void()>& change,
                                   const win::Function<bool()>& held) {
  try {
    change();
  } catch (const std::exception&) {
    item->SetChecked(held());
    throw;
  }
  item->SetChecked(held());
}

// A stored mark may be stale: another program, an installer or a refused
// write changed the registry since it was stored. The registry is left as
// it is; the marks say what it holds.
void TForm1::MarkRegistrySettings() {
  ShowArrows1->SetChecked(MD->ShowArrows());
  Enable->SetChecked(OstrelinAutostart1->autostart());
}

// ---- changes only an administrator may make ----

// The refusal is reported as it always was (the registry layer's error box,
// if the write raised one), and only then comes the question. Whatever the
// answer, the item then shows what the registry holds (on Yes, once the
// elevated copy has ended).
void TForm1::AskAdministratorIfRefused(cmdline::Change change, vcl::TMenuItem* item,
                                       const win::Function<void()>& command) {
  try {
    command();
  } catch (const std::exception& error) {
    if (!elevate::RefusedButElevationCould(change)) throw;
    vcl::Application->ShowException(error);
    OfferAdministrator(change, item);
    return;
  }
  if (elevate::RefusedButElevationCould(change)) OfferAdministrator(change, item);
}

void TForm1::OfferAdministrator(cmdline::Change change, vcl::TMenuItem* item) {
  const std::string title = vcl::Application->Title();
  const elevate::Offer offer = elevate::OfferElevatedChange(Handle(), change, title);
  // No, a cancelled prompt or a copy that ran: the mark says what came of it.
  item->SetChecked(elevate::Present(change));
  if (offer == elevate::Offer::Ran && !elevate::RegistryHolds(change))
    win::Api().windows.MessageBoxA(Handle(), elevate::NotMadeText(change), title,
                                   win::kMbOk | win::kMbIconError);
}
