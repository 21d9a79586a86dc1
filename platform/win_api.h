// The door from the program's logic to Windows, split by role.
//
// Each method is a Win32 call the program makes, named after that call (the
// "A" names), with portable types. All text is UTF-8; the real backend
// (platform/win32) converts it and calls the wide (W) API. The simulated
// backend (platform/sim) answers from an in-memory Windows and writes every
// call into a journal for the tests.
//
// A caller reaches a role through the gathered object:
//   win::Api().registry.RegOpenKeyExA(...), win::Api().windows.ShowWindow(...)
#pragma once

#include "platform/gdi_api.h"
#include "platform/input_api.h"
#include "platform/menus_api.h"
#include "platform/registry_api.h"
#include "platform/shell_api.h"
#include "platform/system_api.h"
#include "platform/windows_api.h"

namespace win {

// One backend seen through its roles. A backend may implement every role in
// one object or hand out one object per role.
struct Platform {
  WindowsApi& windows;
  RegistryApi& registry;
  SystemApi& system;
  ShellApi& shell;
  GdiApi& gdi;
  MenusApi& menus;
  InputApi& input;
};

// The backend the logic talks to. The program installs the real one at start;
// each test installs a simulated one for its own lifetime.
const Platform& Api();

class ApiScope {
 public:
  explicit ApiScope(const Platform& platform);
  // A backend that implements every role itself.
  template <class Backend>
  explicit ApiScope(Backend& backend)
      : ApiScope(Platform{backend, backend, backend, backend, backend, backend, backend}) {}
  ~ApiScope();
  ApiScope(const ApiScope&) = delete;
  ApiScope& operator=(const ApiScope&) = delete;

 private:
  Platform platform_;
  const Platform* previous_;
};

}  // namespace win
