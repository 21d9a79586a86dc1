// What the program puts back when it ends abnormally: an unhandled
// exception in any thread, std::terminate, a fault. Each component that
// changes something outside the program (a shell window it hid, its tray
// icon) keeps an undo step here while the change stands. The steps run
// newest first just before the process ends, while the failing thread
// waits; they only show windows and remove icons, never write the registry,
// and need no message loop.
//
// The heap may be corrupt and the failing thread may hold any lock by then,
// its stack may be used up: the table is fixed, registration takes no lock,
// and running the steps allocates nothing. A step must not allocate either.
#pragma once

#include <cstdint>

namespace vcl::crash {

using Token = std::uint64_t;
using Step = void (*)(void* context);

// Room for every component that changes the shell, many times over.
constexpr int kMaxUndos = 32;

// 0 when the table is full (the step is not kept). A later step runs first.
Token AddUndo(Step step, void* context);
// Once it returns, the step no longer runs; if it is running on the crash
// path just then, this waits for it to end (the process ends right after).
void RemoveUndo(Token token);

// Hands RunUndos to the platform as the process's crash handler; the
// application object does it when it is initialised.
void Install();
void RunUndos();

}  // namespace vcl::crash
