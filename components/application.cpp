/*
 * Runs the program's message loop and holds the window behind its taskbar button. Initialize
 * creates that window, Run shows the main form and dispatches messages until terminated_ is set,
 * and then the owned components are destroyed. Terminate, a quit message and the end of the
 * session all set that same flag, which nested message loops and waits check too. Errors caught by
 * Guard end in a message box.
 */
#include "components/application.h"

#include "components/crashguard.h"
#include "components/forms.h"
#include "platform/win_api.h"

namespace vcl {

// Null before a TApplication is constructed and after the current one is destroyed, so users test
// it first.
TApplication* Application = nullptr;

namespace {
using win::kSwShowNa;
}

TApplication::TApplication() : TComponent(nullptr) {
  SetName("Application");
  Application = this;
}

// Components go first, while the window and the global pointer still exist for their destructors.
// After Run the list is already empty and this pass does nothing.
TApplication::~TApplication() {
  DestroyComponents();
  if (handle_) win::Api().windows.DestroyWindow(handle_);
  handle_ = 0;
  if (Application == this) Application = nullptr;
}

void TApplication::SetTitle(const std::string& title) {
  title_ = title;
  if (handle_) win::Api().windows.SetWindowTextA(handle_, title_);
}

void TApplication::Initialize() {
  if (handle_) return;
  const win::Platform& api = win::Api();
  crash::Install();
  // A zero-sized window: all it shows is the taskbar button, while visible.
  handle_ = api.windows.CreateWindowExA(
      0, "TApplication", title_,
      win::kWsPopup | win::kWsCaption | win::kWsSysMenu | win::kWsMinimizeBox,
      api.windows.GetSystemMetrics(win::kSmCxScreen) / 2,
      api.windows.GetSystemMetrics(win::kSmCyScreen) / 2, 0, 0, 0,
      [this](win::Hwnd hwnd, win::DWord msg, win::WParam wParam, win::LParam lParam) {
        // Windows sends messages before CreateWindowExA returns. The first of them supplies the
        // handle, or WndProc would pass 0 to DefWindowProcA.
        if (!handle_) handle_ = hwnd;
        return WndProc(msg, wParam, lParam);
      });
}

win::LResult TApplication::WndProc(win::DWord msg, win::WParam wParam, win::LParam lParam) {
  switch (msg) {
    case win::kWmSysCommand:
      // Windows uses the low four bits of a system command itself, so 0xF022 must still count as
      // 0xF020, minimize.
      switch (wParam & 0xFFF0) {
        case win::kScMinimize:
          Minimize();
          return 0;
        case win::kScRestore:
          Restore();
          return 0;
      }
      break;
    case win::kWmClose:
      // The default handling would destroy only this window; the main form gets the close instead
      // and goes through its own closing steps.
      if (mainForm_) {
        mainForm_->Close();
        return 0;
      }
      break;
  }
  return win::Api().windows.DefWindowProcA(handle_, msg, wParam, lParam);
}

// If Terminate came before Run, no form is shown and no message is read; only the components are
// destroyed.
void TApplication::Run() {
  if (mainForm_ && ShowMainForm && !terminated_) {
    if (mainForm_->WindowState() == wsMinimized)
      Minimize();
    else
      mainForm_->Show();
  }
  const win::Platform& api = win::Api();
  while (!terminated_) {
    win::Msg msg;
    // False means the quit message was taken from the queue.
    if (!api.windows.GetMessageA(&msg)) {
      terminated_ = true;
      break;
    }
    api.windows.DispatchMessageA(msg);
  }
  DestroyComponents();
}

void TApplication::Terminate() {
  if (terminated_) return;
  terminated_ = true;
  // A close sent from another program is handled inside a GetMessageA that
  // then goes on waiting; a harmless message wakes it to see the flag.
  if (handle_) win::Api().windows.PostMessageA(handle_, win::kWmNull, 0, 0);
}

// Empties the queue without waiting for more. Unlike GetMessageA, a peek hands out the quit
// message like any other, so it is recognised here and the flag carries it on to Run's loop.
void TApplication::ProcessMessages() {
  const win::Platform& api = win::Api();
  win::Msg msg;
  while (!terminated_ && api.windows.PeekMessageA(&msg)) {
    if (msg.message == win::kWmQuit) {
      terminated_ = true;
      break;
    }
    api.windows.DispatchMessageA(msg);
  }
}

// Does not return. The flag is set first, so a ProcessMessages call made while components are
// being destroyed does nothing.
void TApplication::EndSession() {
  Terminate();
  DestroyComponents();
  // Windows may end the process any moment now, and the message may have
  // come inside a menu, a dialog or a handler's wait whose objects are gone.
  win::Api().system.ExitProcess(0);
}

void TApplication::DestroyComponents() {
  // Last created first, each form raising its OnDestroy while every
  // component of the program still exists.
  while (!Components().empty()) {
    // The list is read afresh on each pass, as a destructor may delete other components. The loop
    // ends only because a deleted component leaves the list.
    TComponent* last = Components().back();
    if (TForm* form = last->AsForm()) form->BeforeDestruction();
    // Cleared before the delete, so a close message arriving meanwhile does not reach a
    // half-destroyed form.
    if (last == mainForm_) mainForm_ = nullptr;
    delete last;
  }
  mainForm_ = nullptr;
}

void TApplication::Minimize() {
  const win::Platform& api = win::Api();
  if (handle_ && !api.windows.IsIconic(handle_)) api.windows.ShowWindow(handle_, win::kSwMinimize);
}

void TApplication::Restore() {
  const win::Platform& api = win::Api();
  if (handle_ && api.windows.IsIconic(handle_)) api.windows.ShowWindow(handle_, win::kSwRestore);
}

bool TApplication::IsMinimized() const { return handle_ && win::Api().windows.IsIconic(handle_); }

// Keeps the taskbar button in step with the forms: shown without taking the focus while at least
// one form shows, hidden when none does. A minimised window is left alone in both cases.
void TApplication::UpdateVisible() {
  if (!handle_) return;
  const win::Platform& api = win::Api();
  bool anyShowing = false;
  for (TComponent* c : Components()) {
    TForm* form = c->AsForm();
    if (form && form->Showing()) anyShowing = true;
  }
  const bool visible = api.windows.IsWindowVisible(handle_);
  if (anyShowing && !visible) {
    // A minimised application comes back through Restore, which shows it.
    if (!api.windows.IsIconic(handle_)) api.windows.ShowWindow(handle_, kSwShowNa);
  } else if (!anyShowing && visible && !api.windows.IsIconic(handle_)) {
    api.windows.ShowWindow(handle_, win::kSwHide);
  }
}

// Only std::exception and its descendants are caught; anything else passes through to the caller.
void TApplication::Guard(const win::Function<void()>& handler) {
  try {
    handler();
  } catch (const std::exception& error) {
    ShowException(error);
  }
}

// "Disk full" becomes "Disk full."; an empty text or one already ending in a full stop stays as it
// is.
std::string TApplication::ErrorText(const std::string& message) {
  std::string text = message;
  if (!text.empty() && text.back() != '.') text += '.';
  return text;
}

void TApplication::ShowException(const std::exception& error) {
  const std::string text = ErrorText(error.what());
  if (OnErrorBox) OnErrorBox(text);
  // A count rather than a flag: the box dispatches messages while open, so a second error can open
  // another box on top.
  ++errorBoxes_;
  win::Api().windows.MessageBoxA(handle_, text, title_, win::kMbOk | win::kMbIconError);
  --errorBoxes_;
}

// Waits in slices, handling messages after each one. With slices of 50 ms and an object signalled
// after 120 ms, two waits time out and the third ends the loop. A failed wait or termination ends
// it too, and the caller is not told which it was.
void WaitResponsively(win::Handle object, win::DWord sliceMs) {
  win::DWord waited;
  do {
    waited = win::Api().system.WaitForSingleObject(object, sliceMs);
    if (Application) Application->ProcessMessages();
  } while (waited == win::kWaitTimeout && !(Application && Application->Terminated()));
}

}  // namespace vcl
