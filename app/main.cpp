// Program entry: no command line, one form, the message loop.
#include "app/Startup.h"
#include "platform/win32/win32_api.h"

int main() {
  win::Win32Api api;
  win::ApiScope scope(api);
  vcl::TApplication application;
  StartProgram(application);
  application.Run();
  return 0;
}
