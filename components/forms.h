// Forms: top-level windows owned by the application's window, which paint
// their controls and raise the create, show, close-query and destroy events.
#pragma once

#include <string>

#include "platform/function.h"
#include "components/controls.h"
#include "platform/win_types.h"

namespace vcl {

enum TWindowState { wsNormal, wsMinimized, wsMaximized };
using TCloseQueryEvent = win::Function<void(TObject* Sender, bool& CanClose)>;

class TForm : public TControl {
 public:
  // Creates the (hidden) window at once, so its handle exists while the
  // form description is applied.
  explicit TForm(TComponent* owner);
  ~TForm() override;
  TForm* AsForm() override { return this; }
  using TComponent::AsForm;

  win::Hwnd Handle() const { return handle_; }

  // Window caption, placement and look, as designed. The client size is a
  // 96-DPI one, laid out at the form's PixelsPerInch.
  void SetCaption(const std::string& caption);
  void SetDesignBounds(int left, int top, int clientWidth, int clientHeight);

  // The pixels per inch the form is laid out for.
  int PixelsPerInch() const { return dpi_; }
  // Lays the form and its controls out for the DPI of the monitor its window
  // is on, the first time and whenever that changes. WM_DPICHANGED does it
  // too, and moves the window to the rectangle Windows suggests with it.
  void FitToMonitor();
  // The client area takes the design size at `dpi`, if the form has one;
  // the window keeps its top-left corner.
  void ScaleTo(int dpi) override;
  int ClientWidth() const;
  int ClientHeight() const;

  bool Showing() const;  // the window is visible
  void Show();           // OnShow runs before the window becomes visible
  void Hide();
  // Asks the close query; when it allows, ends the application if this is
  // the main form (the form is then destroyed with it), else hides.
  void Close();
  bool CloseQuery();

  TWindowState WindowState() const;
  // Acts on the window at once when it is showing, else when next shown.
  void SetWindowState(TWindowState state);

  TControl* ActiveControl() const { return activeControl_; }
  void SetActiveControl(TControl* control);

  TNotifyEvent OnCreate;
  TNotifyEvent OnShow;
  TNotifyEvent OnHide;
  TNotifyEvent OnDestroy;
  TCloseQueryEvent OnCloseQuery;
  // The main form's end-of-session query allowed the end, and Windows then
  // did not end the session after all: the program runs on.
  TNotifyEvent OnEndSessionCancelled;

  // To be called by a form's constructor once every component exists and
  // carries its designed values: each component's Loaded(), in creation
  // order, then OnCreate.
  void FinishCreation();
  // Raises OnDestroy once, while every component still exists; the
  // application calls it before deleting a form, the destructor otherwise.
  void BeforeDestruction();

  void Paint(TCanvas& canvas) override;

 protected:
  // The form's window procedure; handlers run under the application's
  // general error report.
  virtual win::LResult WndProc(win::DWord msg, win::WParam wParam, win::LParam lParam);

 private:
  win::Hwnd handle_ = 0;
  int dpi_ = win::kDefaultDpi;
  bool laidOut_ = false;
  int designClientWidth_ = 0, designClientHeight_ = 0;
  TWindowState pendingState_ = wsNormal;
  TControl* activeControl_ = nullptr;
  TControl* pressed_ = nullptr;
  TControl* hover_ = nullptr;
  bool destroying_ = false;
  // Where the main form is between WM_QUERYENDSESSION and WM_ENDSESSION.
  enum SessionQuery { sqNone, sqRunning, sqCancelledWhileRunning, sqAllowed };
  SessionQuery sessionQuery_ = sqNone;
  // How long an allowed query waits for its WM_ENDSESSION before the
  // session counts as going on. Windows sends it as soon as every program
  // has answered the query, and waits on a hung one 5 s before its "this
  // app is preventing shutdown" screen; from then on SM_SHUTTINGDOWN says
  // the end is under way and the wait goes on. A query nobody follows up
  // (any program may send one) leaves the program deaf for this long only.
  static constexpr win::DWord kSessionEndWaitMs = 10000;
  static constexpr std::uint64_t kSessionEndTimer = 0x5E55;
  void SessionEndOverdue();

  void MouseDown(int x, int y);
  void MouseMove(int x, int y);
  void MouseUp(int x, int y);
  void PaintWindow();
  void ShowState(TWindowState state);
  bool QueryEndSession();
  void EndSessionCancelled();
  void LayOut(int dpi);
  void SetClientSize(int clientWidth, int clientHeight);
};

}  // namespace vcl
