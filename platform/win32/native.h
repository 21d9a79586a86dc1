// What both halves of the real backend share: the wide API and the casts
// between the portable handles and the system's.
#pragma once

#ifndef UNICODE
#define UNICODE
#endif
#ifndef _UNICODE
#define _UNICODE
#endif
#include <windows.h>

#include <cstdint>

#include "platform/win_types.h"

namespace win {

inline HWND H(Hwnd h) { return reinterpret_cast<HWND>(static_cast<uintptr_t>(h)); }
inline Hwnd FromH(HWND h) { return static_cast<Hwnd>(reinterpret_cast<uintptr_t>(h)); }

// A DLL of the system loaded from the system folder by its full path, never
// from the exe's folder; nullptr where the system has none (win32_dlls.cpp).
HMODULE LoadSystemLibrary(const wchar_t* name);

// A procedure of a DLL, or nullptr where the system has none: the calls newer
// than the oldest Windows the program runs on are looked up, not imported.
// `load`: loaded from the system folder if not yet in the process (and kept).
template <class Fn>
Fn Lookup(const wchar_t* module, const char* name, bool load = false) {
  HMODULE m = ::GetModuleHandleW(module);
  if (!m && load) m = LoadSystemLibrary(module);
  if (!m) return nullptr;
  // Through a plain function pointer type: GCC warns on a direct cast.
  return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(::GetProcAddress(m, name)));
}

}  // namespace win
