// The application object: one per process, reachable as vcl::Application.
// It owns the hidden application window (the one that carries the program's
// taskbar button and owns the forms), runs the message loop and reports the
// errors that escape event handlers.
#pragma once

#include <exception>
#include <string>

#include "platform/function.h"
#include "components/component.h"
#include "platform/win_types.h"

namespace vcl {

class TForm;

class TApplication : public TComponent {
 public:
  TApplication();
  ~TApplication() override;

  const std::string& Title() const { return title_; }
  void SetTitle(const std::string& title);

  // Creates the application window.
  void Initialize();
  win::Hwnd Handle() const { return handle_; }

  // Creates a form owned by the application; the first becomes the main form.
  template <class T>
  void CreateForm(T*& reference) {
    reference = new T(this);
    if (!mainForm_) mainForm_ = reference;
  }
  TForm* MainForm() const { return mainForm_; }

  // Whether Run shows the main form first (the tray icon turns this off).
  bool ShowMainForm = true;

  // The message loop; returns when the application terminates, after the
  // main form and every other owned component have been destroyed.
  void Run();
  // Ends the message loop once the handler that asked returns. No WM_QUIT is
  // posted: a message box shown after it (the retry of a failed save at
  // destruction) would take it and close at once.
  void Terminate();
  bool Terminated() const { return terminated_; }
  // From the main form's close query on: the program is on its way out and
  // takes no more commands, so nothing it shows again is hidden once more.
  // An end-of-session query counts from its start until WM_ENDSESSION.
  bool Closing() const { return terminated_ || closing_; }
  // Dispatches every waiting message, then returns; stops early once the
  // program terminates.
  void ProcessMessages();

  void Minimize();
  void Restore();
  bool IsMinimized() const;

  // Windows is ending the session: terminates, destroys every form and
  // component at once, and ends the process.
  void EndSession();
  // Destroys the owned components, last created first; forms raise OnDestroy.
  void DestroyComponents();
  // The application window (the taskbar button) is visible while a form is,
  // unless the application is minimised.
  void UpdateVisible();

  // Runs an event handler; an exception escaping it is reported with
  // ShowException and the program goes on.
  void Guard(const win::Function<void()>& handler);
  // The general error report: an error box titled with the application title.
  void ShowException(const std::exception& error);
  // Runs with the report's text just before its box shows: whoever waits on
  // the program (a command's asker) hears it then, not after OK.
  win::Function<void(const std::string& text)> OnErrorBox;
  // An error box is open, waiting for OK.
  bool ShowingError() const { return errorBoxes_ > 0; }
  // The report's text: a full stop appended unless the message is empty or
  // already ends with one.
  static std::string ErrorText(const std::string& message);

 private:
  friend class TForm;  // a form destroyed on its own stops being the main form
  win::LResult WndProc(win::DWord msg, win::WParam wParam, win::LParam lParam);

  std::string title_;
  win::Hwnd handle_ = 0;
  TForm* mainForm_ = nullptr;
  bool terminated_ = false;
  bool closing_ = false;  // the main form's close or end-of-session query is under way
  int errorBoxes_ = 0;
};

// The running application; set while a TApplication exists.
extern TApplication* Application;

// Waits for another process (or any waitable handle) to end, a slice of
// `sliceMs` at a time, dispatching the program's messages between slices so
// that it stays responsive; stops early once the application terminates.
void WaitResponsively(win::Handle object, win::DWord sliceMs);

}  // namespace vcl
