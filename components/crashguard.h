// What the program puts back when it ends abnormally: an unhandled
// exception in any thread, std::terminate, a fault. Each component that
// changes something outside the program (a shell window it hid, its tray
// icon) keeps an undo step here while the change stands. The steps run on
// the failing thread, newest first, just before the process ends; they only
// show windows and remove icons, never write the registry, and need no
// message loop.
#pragma once

#include <cstdint>
#include <functional>

namespace vcl::crash {

using Token = std::uint64_t;

Token AddUndo(std::function<void()> undo);
void RemoveUndo(Token token);

// Hands RunUndos to the platform as the process's crash handler; the
// application object does it when it is initialised.
void Install();
void RunUndos();

}  // namespace vcl::crash
