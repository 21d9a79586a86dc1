// The main form: the about window that owns every component of the program,
// the tray icon's command menu and its handlers.
#pragma once

#include <bitset>
#include <memory>
#include <string>
#include <vector>

#include "platform/function.h"
#include "app/CommandLine.h"
#include "components/application.h"
#include "components/controls.h"
#include "components/dialogs.h"
#include "components/formstorage.h"
#include "components/forms.h"
#include "components/menus.h"
#include "components/picclip.h"
#include "components/shellwatch.h"
#include "components/trayicon.h"

// Where the about window's logo leads.
inline constexpr char kMakerWebAddress[] = "https://www.quillaro.example/";

class TNewDesktop;
class TXWinReboot;
class TOstrelinAutostart;
class THotkeys;
class TIdleHide;
class TDesktopDoubleClick;

class TForm1 : public vcl::TForm {
 public:
  explicit TForm1(vcl::TComponent* owner);
  ~TForm1() override;

  // Components, in the order the form description creates them.
  vcl::TRxSpeedButton* RxSpeedButton2;
  vcl::TRxSpeedButton* RxSpeedButton3;
  vcl::TLabel* lblIcon;
  vcl::TPanel* Panel1;
  vcl::TLabel* Label5;
  vcl::TImage* Image1;
  vcl::TLabel* Label1;
  vcl::TColorDialog* ClrDlg;
  vcl::TRxPopupMenu* RxPopupMenu1;
  vcl::TMenuItem* IconManager1;
  vcl::TMenuItem* TextColor1;
  vcl::TMenuItem* BackgroundColor1;
  vcl::TMenuItem* Transparent1;
  vcl::TMenuItem* N1;
  vcl::TMenuItem* ShowArrows1;
  vcl::TMenuItem* N4;
  vcl::TMenuItem* ApplytoActivedesktop1;
  vcl::TMenuItem* Taskbaroptions1;
  vcl::TMenuItem* Showdesktop1;
  vcl::TMenuItem* N5;
  vcl::TMenuItem* Startbuttonvisible1;
  vcl::TMenuItem* ApplicationSwitchbarvisible1;
  vcl::TMenuItem* Quicklaunchvisible1;
  vcl::TMenuItem* TrayClockVisible1;
  vcl::TMenuItem* N3;
  vcl::TMenuItem* DisplayProperties1;
  vcl::TMenuItem* Controlpanel1;
  vcl::TMenuItem* Startscreensaver1;
  vcl::TMenuItem* Powermanager1;
  vcl::TMenuItem* Shutdown1;
  vcl::TMenuItem* Reboot1;
  vcl::TMenuItem* Logoff1;
  vcl::TMenuItem* N2;
  vcl::TMenuItem* Force1;
  vcl::TMenuItem* Poweroff1;
  vcl::TMenuItem* N6;
  vcl::TMenuItem* Autorun;
  vcl::TMenuItem* Enable;
  vcl::TMenuItem* N7;
  vcl::TMenuItem* Exit1;
  vcl::TMenuItem* AboutNimbrel1;
  vcl::TPicClip* PopupImg;
  TOstrelinAutostart* OstrelinAutostart1;
  TXWinReboot* WinReboot1;
  vcl::TCoolTrayIcon* CoolTrayIcon1;
  vcl::TFormStorage* FormStorage1;
  TNewDesktop* MD;
  vcl::TShellWatch* ShellWatch1;
  THotkeys* Hotkeys1 = nullptr;
  TIdleHide* IdleHide1 = nullptr;
  TDesktopDoubleClick* DesktopDoubleClick1 = nullptr;

  // Form events.
  void FormCreate(vcl::TObject* Sender);
  void FormCloseQuery(vcl::TObject* Sender, bool& CanClose);
  void FormEndSessionCancelled(vcl::TObject* Sender);

  // About window.
  void RxSpeedButton2Click(vcl::TObject* Sender);
  void RxSpeedButton3Click(vcl::TObject* Sender);
  void Image1Click(vcl::TObject* Sender);

  // Desktop options, shortcuts into the system, program commands.
  void ShowDesktop1Click(vcl::TObject* Sender);
  void Startbuttonvisible1Click(vcl::TObject* Sender);
  void ApplicationSwitchbarvisible1Click(vcl::TObject* Sender);
  void Quicklaunchvisible1Click(vcl::TObject* Sender);
  void TrayClockVisible1Click(vcl::TObject* Sender);
  void DisplayProperties1Click(vcl::TObject* Sender);
  void Controlpanel1Click(vcl::TObject* Sender);
  void Startscreensaver1Click(vcl::TObject* Sender);
  void Exit1Click(vcl::TObject* Sender);
  void AboutNimbrel1Click(vcl::TObject* Sender);

  // Icon manager, power manager, autorun.
  void TextColor1Click(vcl::TObject* Sender);
  void BackgroundColor1Click(vcl::TObject* Sender);
  void Transparent1Click(vcl::TObject* Sender);
  void ShowArrows1Click(vcl::TObject* Sender);
  void ApplytoActivedesktop1Click(vcl::TObject* Sender);
  void Shutdown1Click(vcl::TObject* Sender);
  void Reboot1Click(vcl::TObject* Sender);
  void Logoff1Click(vcl::TObject* Sender);
  void Force1Click(vcl::TObject* Sender);
  void Poweroff1Click(vcl::TObject* Sender);
  void EnableClick(vcl::TObject* Sender);

  // The shell changing under the program (Unit1Shell.cpp).
  void ShellWatch1TaskbarCreated(vcl::TObject* Sender);
  void ShellWatch1ShellChanged(vcl::TObject* Sender);
  void ShellWatch1WindowShown(vcl::TObject* Sender, win::Hwnd Window);
  void RxPopupMenu1Popup(vcl::TObject* Sender);
  void RxPopupMenu1Close(vcl::TObject* Sender);

  // Menu painting.
  void RxPopupMenu1DrawMargin(vcl::TMenu* Sender, const vcl::TRect& Rect);
  void RxPopupMenu1GetItemParams(vcl::TMenu* Sender, vcl::TMenuItem* Item,
                                 vcl::TMenuOwnerDrawState State, vcl::TFont* AFont,
                                 vcl::TColor& Color, std::shared_ptr<vcl::TGraphic>& Graphic,
                                 int& NumGlyphs);

  // The command line's commands, carried out as their menu commands are
  // (Unit1Commands.cpp); returns what they print. An empty list is a second
  // plain start: the about window.
  std::string RunCommands(const std::vector<cmdline::Command>& commands);
  cmdline::Status CurrentStatus() const;

  // The desktop options: each element the menu offers, with its item.
  struct ElementItem {
    TShellElement element;
    vcl::TMenuItem* TForm1::*item;
  };
  static const std::vector<ElementItem>& ElementItems();
  // nullptr for an element only the command line and hotkeys reach.
  vcl::TMenuItem* ItemOf(TShellElement element) const;

 private:
  void OpenControlPanel();
  // The elements with a menu item as their check marks say
  // (Unit1Lifecycle.cpp).
  void ShowAsChecked();
  // The elements without a check mark that were hidden when the close query
  // showed them again: nothing else remembers them for a session that goes on.
  std::bitset<kShellElementCount> hiddenAtClose_;
  bool waitingForControlPanel_ = false;
  void UpdateIconColors();  // MD.ApplyIconColors with the label's values
  // What a menu command sets, shared by the menu and the command line: the
  // check mark, where there is one, and the element go together.
  void SetElementShown(TShellElement element, bool shown);
  // As a click on the item: its check mark decides; without one, what the
  // element shows now.
  void ToggleElement(TShellElement element);
  // Raises cmdline::Refusal for the first element the running shell cannot
  // hide (its menu item greyed) that a command would show or hide.
  void RefuseWhatTheShellCannotHide(const std::vector<cmdline::Command>& commands);
  void SetLabelsTransparent(bool transparent);
  // The two settings the registry holds rather than the program: whatever
  // Windows lets through, their items' check marks then say what it holds.
  void SetArrows(bool shown);
  void SetAutostartEntry(bool enabled);
  void MarkRegistrySettings();
  void ChangeRegistrySetting(vcl::TMenuItem* item, const win::Function<void()>& change,
                             const win::Function<bool()>& held);
  // Runs a menu command that writes `change`; when the user's rights refuse
  // it, offers to make it as administrator (ElevatedChange.h).
  void AskAdministratorIfRefused(cmdline::Change change, vcl::TMenuItem* item,
                                 const win::Function<void()>& command);
  void OfferAdministrator(cmdline::Change change, vcl::TMenuItem* item);

  // Steps of the constructor that live with their own parts of the form:
  // the settings store (Unit1Lifecycle.cpp) and the menu's band and item
  // pictures (Unit1Painting.cpp).
  void CreateFormStorage();
  void WirePainting();
  void CreateShellWatch();
  // The stored hotkeys, held once the tray icon is asked for (Unit1Hotkeys.cpp).
  void CreateHotkeys();
  void RunHotkey(const std::string& action);
  // The clean screen (Unit1CleanScreen.cpp): the idle rule and the desktop
  // double click, from their stored values, and what they do.
  void CreateCleanScreen();
  void SetIdleRule(const cmdline::Command& rule);
  void SetDesktopDoubleClick(bool on);
  void CleanScreenStatus(cmdline::Status& status) const;
  // After the program's own thread was busy, or the shell changed: a hook
  // the system dropped is set again.
  void RenewInputWatches();
  // The rule's elements in sight go out of it; the names of those out of
  // sight now.
  void IdleHideRuleElements();
  std::string IdleHiddenNames() const;
  cmdline::Command idleRule_;
  std::vector<std::string> cleanScreenSkipped_;
};

// The one instance, created by the program entry.
extern TForm1* Form1;
