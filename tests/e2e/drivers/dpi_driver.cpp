// The program's own main form, made as the program makes it, in a process as
// DPI-aware as the program's manifest asks: opens the about window and says,
// for each control with a caption, how wide its widest line is in the font
// the control has and how wide the control is.
//
//   form dpi=<n> client=<w>x<h>
//   text <name> widest=<n> width=<n> font=<height>
//
// Then it closes the form as "Close" does, which puts the shell back.
#include <windows.h>

#include <cstdio>
#include <string>

#include "app/Startup.h"
#include "app/Unit1.h"
#include "components/application.h"
#include "platform/win32/win32_api.h"

namespace {

// Per monitor (v2), else per monitor, else the system's DPI, whatever the
// system has: the same the manifest asks for.
void BecomeDpiAware() {
  HMODULE user32 = GetModuleHandleW(L"user32.dll");
  using ContextFn = BOOL(WINAPI*)(HANDLE);
  auto context = reinterpret_cast<ContextFn>(
      reinterpret_cast<void (*)()>(GetProcAddress(user32, "SetProcessDpiAwarenessContext")));
  if (context && (context(reinterpret_cast<HANDLE>(static_cast<INT_PTR>(-4))) ||
                  context(reinterpret_cast<HANDLE>(static_cast<INT_PTR>(-3)))))
    return;
  SetProcessDPIAware();
}

}  // namespace

int main() {
  BecomeDpiAware();
  win::Win32Api api;
  win::ApiScope scope(api);
  int rc = 0;
  {
    vcl::TApplication app;
    StartProgram(app);
    TForm1* form = Form1;
    if (!form) return 2;
    form->AboutNimbrel1->Click();
    std::printf("form dpi=%d client=%dx%d\n", form->PixelsPerInch(), form->ClientWidth(),
                form->ClientHeight());
    for (vcl::TLabel* label : {form->Label5, form->Label1}) {
      std::printf("text %s widest=%d width=%d font=%d\n", label->Name().c_str(),
                  label->CaptionWidth(), label->Width, label->Font()->Height());
    }
    // The buttons draw their caption on one line in the form's font.
    for (vcl::TRxSpeedButton* button : {form->RxSpeedButton2, form->RxSpeedButton3}) {
      vcl::TLabel probe(nullptr);
      probe.ParentFont = false;
      probe.Font()->Assign(*button->Font());
      probe.Caption = button->Caption;
      std::printf("text %s widest=%d width=%d font=%d\n", button->Name().c_str(),
                  probe.CaptionWidth(), button->Width, button->Font()->Height());
    }
    std::fflush(stdout);
    form->RxSpeedButton3->Click();
    rc = app.Terminated() ? 0 : 1;
  }
  return rc;
}
