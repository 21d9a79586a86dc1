// The shell's elements the program can hide, one row each. Everything that
// is per element (the command line's names, the status lines, the record of
// what is hidden, the re-hide, the undo at a crash) loops over these rows, so
// a new element is a new row and its lookup.
#pragma once

#include <cstddef>
#include <string>

#include "platform/win_types.h"

// The rows' ids, in the rows' order. The menu offers the first five; the
// rest (the taskbars and the tray's icons) only the command line and hotkeys
// reach.
enum TShellElement {
  seDesktop,
  seStartButton,
  seAppSwitchBar,
  seQuickLaunch,
  seTrayClock,
  seTaskBar,
  seMainTaskBar,
  seOtherTaskBars,
  seTrayIcons,
  seElementCount  // not an element: the number of rows; new ids go above it
};

struct TShellElementRow {
  TShellElement element;
  // On the command line, in --status and in the record of what is hidden.
  const char* name;
  // The desktop component's published property.
  const char* property;
  // Its window on the main taskbar (or the desktop's), 0 where there is
  // none; nullptr for an element that lives only on further taskbars.
  win::Hwnd (*find)();
  // Its window on a taskbar of a further monitor, given that taskbar;
  // nullptr where it has none there.
  win::Hwnd (*findOnSecondary)(win::Hwnd secondaryTaskbar);
  // Drawn on the taskbar, where a taskbar of XAML content draws over the old
  // children: hiding those would show nothing.
  bool onTaskbar;
};

inline constexpr std::size_t kShellElementCount = seElementCount;

// The whole taskbar is the main monitor's and every other monitor's: hiding
// or showing it does the same to both, and it counts as hidden while both are.
inline constexpr TShellElement kTaskbarParts[] = {seMainTaskBar, seOtherTaskBars};
extern const TShellElementRow kShellElements[kShellElementCount];

const TShellElementRow& RowOf(TShellElement element);
// The row of a command-line name; nullptr for a name no row has.
const TShellElementRow* ElementNamed(const std::string& name);
// "icons, start, ...": every name, in the rows' order.
std::string ElementNameList();
