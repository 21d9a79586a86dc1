// Ends the Wine session the way Windows ends a logon: every program gets
// WM_QUERYENDSESSION and WM_ENDSESSION. Only ever the last step of a
// scenario built for it.
#include <windows.h>

#include <cstdio>

int main() {
  const BOOL ok = ExitWindowsEx(EWX_LOGOFF, 0);
  std::printf("ExitWindowsEx %s\n", ok ? "ok" : "failed");
  return ok ? 0 : 1;
}
