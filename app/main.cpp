// Program entry: the real Windows, then what the arguments ask for.
#include "app/ProgramEntry.h"
#include "platform/win32/win32_api.h"

int main() {
  win::LimitDllSearchToSystem();
  win::Win32Api api;
  win::ApiScope scope(api);
  return RunProgram(api.CommandLineArguments());
}
