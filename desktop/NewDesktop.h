// TNewDesktop: finds the running shell's windows once and changes how they
// look: visibility of its parts, the icon label colours, the shortcut arrows.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "components/component.h"
#include "platform/win_types.h"

// The shell's elements the menu offers to hide, and the whole taskbar, which
// only the command line hides.
enum TShellElement {
  seDesktop,
  seStartButton,
  seAppSwitchBar,
  seQuickLaunch,
  seTrayClock,
  seTaskBar
};

// Where the program keeps, while it runs, the names of the elements it has
// hidden (one value each, named as the command line names them), below
// HKEY_CURRENT_USER. The key is volatile: it ends with the logon session.
inline constexpr char kHiddenRecordKey[] = "Software\\Quillaro\\Nimbrel! 2000 hidden now";

class TNewDesktop : public vcl::TComponent {
 public:
  explicit TNewDesktop(vcl::TComponent* owner);
  ~TNewDesktop() override;

  std::string Copyright() const { return copyright_; }
  void SetCopyright(const std::string& value);

  bool Transparent() const { return transparent_; }
  void SetTransparent(bool value);
  vcl::TColor TextColor() const { return textColor_; }
  void SetTextColor(vcl::TColor value);
  vcl::TColor BackColor() const { return backColor_; }
  void SetBackColor(vcl::TColor value);
  bool RefreshAD() const { return refreshAD_; }
  void SetRefreshAD(bool value);

  bool ShowDesktop() const { return showDesktop_; }
  void SetShowDesktop(bool value);
  bool ShowTaskBar() const { return showTaskBar_; }
  void SetShowTaskBar(bool value);
  bool ShowTrayClock() const { return showTrayClock_; }
  void SetShowTrayClock(bool value);
  bool ShowAppSwitchBar() const { return showAppSwitchBar_; }
  void SetShowAppSwitchBar(bool value);
  bool ShowQuickLaunch() const { return showQuickLaunch_; }
  void SetShowQuickLaunch(bool value);
  bool ShowStartButton() const { return showStartButton_; }
  void SetShowStartButton(bool value);

  // Shows the element's windows on every taskbar whatever its flag says (the
  // user asked for it by name), and sets the flag.
  void ShowElement(TShellElement element);

  // Shows again every element that the record of a run that ended without
  // showing them lists, drops that record, and from now on records each
  // element hidden and shown. Only the program's own desktop keeps a record;
  // an element hidden by someone else is never shown by it. Failures to read
  // or write the record are ignored.
  void KeepHiddenRecord();

  // ---- parts out of sight while the user is away ----
  // Their flags, the user's choice, stay as they are; the record, the
  // re-hide and every way of ending count them as hidden. A setter or
  // ShowElement called for one of them takes the user's choice at once.
  // Hides the element if its flag says shown; one the user hid stays so.
  void IdleHide(TShellElement element);
  // Shows again each element IdleHide hid.
  void ShowIdleHidden();
  bool IdleHidden(TShellElement element) const { return (idleHidden_ & Bit(element)) != 0; }

  bool ShowArrows() const { return showArrows_; }
  void SetShowArrows(bool value);
  void RebuildIcons();

  void ApplyIconColors(vcl::TColor textColor, vcl::TColor backColor, bool transparent,
                       bool activeDesktop);

  // The handles found at construction, for tests and diagnostics only.
  struct Handles {
    win::Hwnd iconList, desktopView, taskBar, trayClock, appSwitchBar, quickLaunch, startButton;
  };
  Handles WindowHandles() const;

  // The taskbars of further monitors, each with its start button, task
  // buttons and clock (0 where it has none). They follow the main taskbar's
  // start button, task buttons and clock.
  struct SecondaryTaskbar {
    win::Hwnd taskBar, startButton, appSwitchBar, trayClock;
  };
  const std::vector<SecondaryTaskbar>& SecondaryTaskbars() const { return secondary_; }

  // ---- the shell as it is now: only queries, and hiding again what the
  // user hid; an element whose flag says visible is never touched ----
  // The shell was restarted: every window is looked up again through its
  // chain, and what the user hid is hidden on the new windows.
  void ShellRestarted();
  // Each kept window that no longer names a window, or was never found, is
  // looked up again through its chain; the others are kept.
  void RefindLost();
  // Hides again each element whose flag says hidden and that is visible
  // again; taskbars that appeared since get the current state.
  void KeepHidden();
  // A window of the shell was shown: hidden again if the user hid it.
  void WindowShown(win::Hwnd window);
  // Returns once the taskbar's thread has handled what was sent to it so far
  // (a WM_NULL round trip, at most a second), so that a re-assertion comes
  // after a re-layout the shell was told to make.
  void WaitForShell();
  // Whether the running shell has this element and hiding it shows: on a
  // taskbar drawn by XAML content its old children are out of sight anyway.
  bool CanHide(TShellElement element);
  // The process of the shell's taskbar (or desktop), 0 if there is none.
  win::DWord ShellProcessId();

 private:
  void ShowHiddenAgain();  // what a failing program does before it ends
  static unsigned Bit(TShellElement element) { return 1u << element; }
  struct ElementParts {
    unsigned bit;  // in idleHidden_
    bool* flag;
    win::Hwnd* window;
    win::Hwnd SecondaryTaskbar::*part;  // nullptr: on the main taskbar only
    const char* recordName;
  };
  ElementParts PartsOf(TShellElement element);
  void SetVisibility(TShellElement element, bool value);
  void ShowWindows(const ElementParts& parts, int cmd);
  void Record(const ElementParts& parts);
  // The lookups, in the order construction makes them. Each follows the
  // classic shell's chain first; the fallbacks for later shells are tried
  // only where that chain finds nothing.
  win::Hwnd FindDesktopView();
  win::Hwnd FindIconList();
  win::Hwnd FindTaskBar();
  win::Hwnd FindTrayClock();
  win::Hwnd FindAppSwitchBar();
  win::Hwnd FindQuickLaunch();
  win::Hwnd FindStartButton();
  std::vector<SecondaryTaskbar> FindSecondaryTaskbars();
  struct Kept {
    win::Hwnd* handle;
    win::Hwnd (TNewDesktop::*find)();
    const bool* flag;  // nullptr: shown and hidden with another element
    unsigned bit;      // in idleHidden_
  };
  // Out of sight now, by the user's choice or while the user is away.
  bool Hidden(const ElementParts& parts) const { return !*parts.flag || (idleHidden_ & parts.bit); }
  bool Hidden(const Kept& kept) const {
    return kept.flag && (!*kept.flag || (idleHidden_ & kept.bit));
  }
  std::vector<Kept> KeptWindows();
  void HideIfShownAgain(win::Hwnd window);
  void HideAgain();
  // The second taskbars' windows of the elements hidden now.
  std::vector<win::Hwnd> HiddenOnSecondaryTaskbars();
  void RefreshActiveDesktop();
  void PublishProperties();

  win::Hwnd IconListWindow = 0;
  win::Hwnd DesktopViewWindow = 0;
  win::Hwnd TaskBarWindow = 0;
  win::Hwnd TrayClockWindow = 0;
  win::Hwnd AppSwitchBarWindow = 0;
  win::Hwnd QuickLaunchWindow = 0;
  win::Hwnd StartButtonWindow = 0;
  bool showArrows_ = false;
  bool showDesktop_ = true;
  bool showTaskBar_ = true;
  bool showTrayClock_ = true;
  bool showAppSwitchBar_ = true;
  bool showQuickLaunch_ = true;
  bool showStartButton_ = true;
  vcl::TColor textColor_ = vcl::clWhite;
  vcl::TColor backColor_ = vcl::clBlack;
  std::string copyright_ = "Quillaro";
  bool transparent_ = true;
  bool refreshAD_ = false;
  std::uint64_t crashUndo_ = 0;
  bool recording_ = false;
  unsigned idleHidden_ = 0;  // a Bit per element
  std::vector<SecondaryTaskbar> secondary_;
};
