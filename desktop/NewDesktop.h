// TNewDesktop: finds the running shell's windows once and changes how they
// look: visibility of its parts, the icon label colours, the shortcut arrows.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "components/component.h"
#include "desktop/ShellElements.h"
#include "desktop/TaskbarRoom.h"
#include "platform/win_types.h"

// Where the program keeps, while it runs, the names of the elements it has
// hidden (one value each, named as the command line names them), below
// HKEY_CURRENT_USER: one key per session of the user (one copy runs in each),
// "Software\Quillaro\Nimbrel! 2000 hidden now (session N)". The key is
// volatile: it ends with the logon session.
std::string HiddenRecordKey();
// The one record of the versions before, when one copy ran per user; also
// the record where the system cannot tell the session.
inline constexpr char kOlderHiddenRecordKey[] = "Software\\Quillaro\\Nimbrel! 2000 hidden now";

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

  // Shows or hides the element's windows on every taskbar, when its flag
  // says otherwise, and records the change.
  bool Shown(TShellElement element) const { return elements_[element].shown; }
  void SetShown(TShellElement element, bool value);

  bool ShowDesktop() const { return Shown(seDesktop); }
  void SetShowDesktop(bool value) { SetShown(seDesktop, value); }
  bool ShowTaskBar() const { return Shown(seTaskBar); }
  void SetShowTaskBar(bool value) { SetShown(seTaskBar, value); }
  bool ShowTrayClock() const { return Shown(seTrayClock); }
  void SetShowTrayClock(bool value) { SetShown(seTrayClock, value); }
  bool ShowAppSwitchBar() const { return Shown(seAppSwitchBar); }
  void SetShowAppSwitchBar(bool value) { SetShown(seAppSwitchBar, value); }
  bool ShowQuickLaunch() const { return Shown(seQuickLaunch); }
  void SetShowQuickLaunch(bool value) { SetShown(seQuickLaunch, value); }
  bool ShowStartButton() const { return Shown(seStartButton); }
  void SetShowStartButton(bool value) { SetShown(seStartButton, value); }

  // Shows the element's windows on every taskbar whatever its flag says (the
  // user asked for it by name), and sets the flag.
  void ShowElement(TShellElement element);

  // ---- parts out of sight while the user is away ----
  // Their flags, the user's choice, stay as they are; the record, the
  // re-hide and every way of ending count them as hidden. SetShown or
  // ShowElement called for one of them takes the user's choice at once.
  // Hides the element if its flag says shown; one the user hid stays so.
  void IdleHide(TShellElement element);
  // Shows again each element IdleHide hid.
  void ShowIdleHidden();
  bool IdleHidden(TShellElement element) const { return elements_[element].idleHidden; }

  // Shows again every element that the record of a run that ended without
  // showing them lists, drops that record, and from now on records each
  // element hidden and shown. Only the program's own desktop keeps a record;
  // an element hidden by someone else is never shown by it. Failures to read
  // or write the record are ignored.
  void KeepHiddenRecord();

  // The arrows are what HKCR\lnkfile holds (its "IsShortcut" value), read
  // each time: another program or an installer may change it under us.
  bool ShowArrows() const;
  // Writes or removes the value only where the registry differs from what is
  // asked. A key this user may not write changes nothing, silently: callers
  // read ShowArrows afterwards to know what Windows let through.
  void SetShowArrows(bool value);
  void RebuildIcons();

  void ApplyIconColors(vcl::TColor textColor, vcl::TColor backColor, bool transparent,
                       bool activeDesktop);

  // The handles found at construction, for tests and diagnostics only.
  struct Handles {
    win::Hwnd iconList, desktopView, taskBar, trayClock, appSwitchBar, quickLaunch, startButton;
  };
  Handles WindowHandles() const;
  // The element's window on the main taskbar (or the desktop's), 0 if none.
  win::Hwnd Window(TShellElement element) const { return elements_[element].window; }

  // The element's windows on the taskbars of further monitors, as found
  // (none where a taskbar has no such part).
  const std::vector<win::Hwnd>& SecondaryWindows(TShellElement element) const {
    return elements_[element].onSecondary;
  }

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
  struct ElementState {
    bool shown = true;
    bool idleHidden = false;  // out of sight while the user is away
    bool OutOfSight() const { return !shown || idleHidden; }
    win::Hwnd window = 0;
    std::vector<win::Hwnd> onSecondary;
  };
  void ShowWindows(TShellElement element, int cmd);
  void Record(TShellElement element);
  // The taskbar's room goes with it: given while it is hidden, with the
  // state to put back in the record first; put back before it is shown.
  void FitRoom();
  // The whole taskbar and its two parts agree after one of them changed.
  void FollowWholeTaskbar(TShellElement changed);
  void WriteRecordValue(const std::string& name, win::DWord type, const std::string& data);
  void DropRecordValue(const std::string& name);
  // Every window looked up anew, in the rows' order.
  void FindAll();
  // Every element's windows on the taskbars of further monitors, found anew.
  void FindOnSecondaryTaskbars();
  void HideIfShownAgain(win::Hwnd window);
  void HideAgain();
  void RefreshActiveDesktop();
  void PublishProperties();

  std::array<ElementState, kShellElementCount> elements_;
  // Not an element: the desktop's view hides it with the icons.
  win::Hwnd IconListWindow = 0;
  vcl::TColor textColor_ = vcl::clWhite;
  vcl::TColor backColor_ = vcl::clBlack;
  std::string copyright_ = "Quillaro";
  bool transparent_ = true;
  bool refreshAD_ = false;
  std::uint64_t crashUndo_ = 0;
  bool recording_ = false;
  std::string recordKey_;  // this session's record, from KeepHiddenRecord on
  TTaskbarRoom room_;
};
