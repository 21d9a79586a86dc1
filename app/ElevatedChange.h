// Changes only an administrator may make: the shortcut arrows (the machine's
// shortcut file class) and the all-users Run entry. When the user's own
// rights refuse one, the program offers to make that one change through a
// copy of itself started as administrator, which does it and ends.
#pragma once

#include <string>

#include "app/CommandLine.h"
#include "platform/win_types.h"

namespace elevate {

// The Run value the main form's autostart component keeps.
inline constexpr char kAutostartName[] = "Nimbrel!";

// The elevated copy: makes the change and returns its exit code (0 done,
// 1 refused). No window, no tray icon, no instance of the program.
int RunElevatedChange(cmdline::Change change);

// Whether the change's value is there now (whichever way the change goes),
// as the components read it: the arrows are there when the value is, an
// autostart entry when its text is not empty. Read with read access only,
// as any user can.
bool Present(cmdline::Change change);
// Whether the registry now holds what the change asks for.
bool RegistryHolds(cmdline::Change change);

// The change did not happen because the key refuses this user's writes, and
// an administrator could make it: Windows with elevation (Vista and later)
// and a token that is not elevated yet.
bool RefusedButElevationCould(cmdline::Change change);

enum class Offer { Declined, Failed, Ran };
// Asks whether to make the change as administrator (No by default); on Yes
// starts the elevated copy and waits for it, keeping the program's messages
// going. Failed: the copy did not start (the user cancelled the elevation).
Offer OfferElevatedChange(win::Hwnd owner, cmdline::Change change, const std::string& title);

// The question's text, naming the change.
std::string QuestionText(cmdline::Change change);
// What a copy that ran but did not make the change leaves the user with.
std::string NotMadeText(cmdline::Change change);

}  // namespace elevate
