// TNewDesktop: finds the running shell's windows once and changes how they
// look: visibility of its parts, the icon label colours, the shortcut arrows.
#pragma once

#include <cstdint>
#include <string>

#include "components/component.h"
#include "platform/win_types.h"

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

 private:
  void SetVisibility(bool& flag, win::Hwnd window, bool value);
  void ShowHiddenAgain();  // what a failing program does before it ends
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
};
