// Program entry: no command line, one form, the message loop.
#include "app/Unit1.h"
#include "platform/win32/win32_api.h"

int main() {
  win::Win32Api api;
  win::ApiScope scope(api);
  vcl::TApplication application;
  vcl::Application->Initialize();
  vcl::Application->SetTitle("Nimbrel! 2000");
  vcl::Application->CreateForm(Form1);
  vcl::Application->Run();
  return 0;
}
