#include "components/forms.h"

#include <cstdint>
#include <vector>

#include "components/application.h"
#include "platform/win_api.h"

namespace vcl {

namespace {

using win::kSizeMaximized;
using win::kSizeRestored;
using win::kSwShowMinNoActive;
constexpr win::LParam kHtClient = 1;

// Event handlers run under the application's error report when there is one.
void Guarded(const win::Function<void()>& handler) {
  if (Application)
    Application->Guard(handler);
  else
    handler();
}

int LoWordSigned(win::LParam l) { return static_cast<std::int16_t>(l & 0xFFFF); }
int HiWordSigned(win::LParam l) { return static_cast<std::int16_t>((l >> 16) & 0xFFFF); }

// Shows the pointer of the control under it, when that is not the window
// class's arrow: only a link's hand is. False when the arrow stays.
bool ShowCursorOf(const TControl* control) {
  if (!control || control->Cursor != crHandPoint) return false;
  const win::Platform& api = win::Api();
  api.windows.SetCursor(api.windows.LoadCursorA(0, win::kIdcHand));
  return true;
}

}  // namespace

TForm::TForm(TComponent* owner) : TControl(owner) {
  ParentFont = false;
  ParentColor = false;
  const win::Hwnd appWindow = Application ? Application->Handle() : 0;
  // Owned by the application's window, so the form has no taskbar button of
  // its own. The first size only has to be larger than the frame: the
  // designed client size is applied once known.
  handle_ = win::Api().windows.CreateWindowExA(
      0, "TForm", "", win::kWsOverlappedWindow, 0, 0, 320, 240, appWindow,
      [this](win::Hwnd hwnd, win::DWord msg, win::WParam wParam, win::LParam lParam) {
        if (!handle_) handle_ = hwnd;
        return WndProc(msg, wParam, lParam);
      });
}

TForm::~TForm() {
  BeforeDestruction();
  // The components go while the form they may point at is still whole.
  while (!Components().empty()) delete Components().back();
  pressed_ = hover_ = activeControl_ = nullptr;
  if (Application && Application->mainForm_ == this) Application->mainForm_ = nullptr;
  if (handle_) {
    const win::Hwnd handle = handle_;
    handle_ = 0;
    win::Api().windows.DestroyWindow(handle);
  }
}

void TForm::BeforeDestruction() {
  if (destroying_) return;
  destroying_ = true;
  if (OnDestroy) Guarded([this] { OnDestroy(this); });
}

void TForm::SetCaption(const std::string& caption) {
  Caption = caption;
  win::Api().windows.SetWindowTextA(handle_, caption);
}

void TForm::SetDesignBounds(int left, int top, int clientWidth, int clientHeight) {
  Left = left;
  Top = top;
  designClientWidth_ = clientWidth;
  designClientHeight_ = clientHeight;
  SetClientSize(ScaleForDpi(clientWidth, dpi_), ScaleForDpi(clientHeight, dpi_));
}

void TForm::SetClientSize(int clientWidth, int clientHeight) {
  const win::Platform& api = win::Api();
  // The frame is whatever the window now has around its client area.
  win::Rect window, client;
  api.windows.GetWindowRect(handle_, &window);
  api.windows.GetClientRect(handle_, &client);
  const int frameWidth = (window.right - window.left) - (client.right - client.left);
  const int frameHeight = (window.bottom - window.top) - (client.bottom - client.top);
  Width = clientWidth + frameWidth;
  Height = clientHeight + frameHeight;
  // The WM_SIZE of a hidden window says "restored": the state it is to be
  // shown in stays.
  const TWindowState pending = pendingState_;
  api.windows.MoveWindow(handle_, Left, Top, Width, Height, true);
  if (!Showing()) pendingState_ = pending;
}

void TForm::LayOut(int dpi) {
  dpi_ = dpi;
  laidOut_ = true;
  KeepDesign();
  // The form's own font is handed down to the controls that take it.
  Font()->SetHeight(ScaleForDpi(DesignFontHeight(), dpi));
  ScaleChildren(dpi);
  Invalidate();
}

// The window first: a label on the form may widen up to its new client area.
void TForm::ScaleTo(int dpi) {
  if (dpi <= 0) return;
  if (designClientWidth_ > 0 && designClientHeight_ > 0)
    SetClientSize(ScaleForDpi(designClientWidth_, dpi), ScaleForDpi(designClientHeight_, dpi));
  LayOut(dpi);
}

void TForm::FitToMonitor() {
  const int dpi = WindowPixelsPerInch(handle_);
  if (dpi != dpi_ || !laidOut_) ScaleTo(dpi);
}

int TForm::ClientWidth() const {
  win::Rect r;
  win::Api().windows.GetClientRect(handle_, &r);
  return r.right - r.left;
}

int TForm::ClientHeight() const {
  win::Rect r;
  win::Api().windows.GetClientRect(handle_, &r);
  return r.bottom - r.top;
}

bool TForm::Showing() const { return handle_ && win::Api().windows.IsWindowVisible(handle_); }

void TForm::ShowState(TWindowState state) {
  const win::Platform& api = win::Api();
  switch (state) {
    case wsNormal:
      api.windows.ShowWindow(handle_, win::kSwShowNormal);
      break;
    case wsMaximized:
      api.windows.ShowWindow(handle_, win::kSwMaximize);
      break;
    case wsMinimized:
      // The main form goes down with the application.
      if (Application && Application->MainForm() == this)
        Application->Minimize();
      else
        api.windows.ShowWindow(handle_, kSwShowMinNoActive);
      break;
  }
}

void TForm::Show() {
  if (Showing()) {
    win::Api().windows.SetForegroundWindow(handle_);
    return;
  }
  // The handler sees the form as it will appear, before it appears.
  FitToMonitor();
  if (OnShow) Guarded([this] { OnShow(this); });
  ShowState(pendingState_);
  if (Application) Application->UpdateVisible();
}

void TForm::Hide() {
  const bool wasShowing = Showing();
  win::Api().windows.ShowWindow(handle_, win::kSwHide);
  if (wasShowing && OnHide) Guarded([this] { OnHide(this); });
  if (Application) Application->UpdateVisible();
}

bool TForm::CloseQuery() {
  bool canClose = true;
  // An error in the handler is reported; the answer stays what it was.
  if (OnCloseQuery) Guarded([this, &canClose] { OnCloseQuery(this, canClose); });
  return canClose;
}

void TForm::Close() {
  TApplication* app = Application && Application->MainForm() == this ? Application : nullptr;
  if (!app) {
    if (CloseQuery()) Hide();
    return;
  }
  // A close asked for again while the first one's query runs (from inside
  // its error box) is the same close.
  if (app->Closing()) return;
  app->closing_ = true;
  const bool allowed = CloseQuery();
  app->closing_ = false;
  if (allowed) app->Terminate();  // the loop ends and destroys every form
}

// The main form's query makes the program "closing" until WM_ENDSESSION
// says whether the session really ends: what the query showed again stays
// shown, and no command hides it in between.
bool TForm::QueryEndSession() {
  TApplication* app = Application && Application->MainForm() == this ? Application : nullptr;
  if (!app) return CloseQuery();
  // A close under way (its error box may wait) already shows everything and
  // saves; the session may end.
  if (app->Closing()) return true;
  app->closing_ = true;
  sessionQuery_ = sqRunning;
  const bool allowed = CloseQuery();
  // Windows may give up waiting for this answer (a box of the query still
  // open) and cancel before it is given.
  const bool cancelled = sessionQuery_ == sqCancelledWhileRunning;
  sessionQuery_ = allowed ? sqAllowed : sqNone;
  if (!allowed) app->closing_ = false;
  if (allowed && cancelled) EndSessionCancelled();
  if (sessionQuery_ == sqAllowed && handle_)
    win::Api().windows.SetTimer(handle_, kSessionEndTimer, kSessionEndWaitMs);
  return allowed;
}

void TForm::SessionEndOverdue() {
  if (sessionQuery_ != sqAllowed) {
    win::Api().windows.KillTimer(handle_, kSessionEndTimer);
    return;
  }
  // The end is under way, only slow: keep refusing (the timer comes again).
  if (win::Api().windows.GetSystemMetrics(win::kSmShuttingDown)) return;
  EndSessionCancelled();
}

void TForm::EndSessionCancelled() {
  if (sessionQuery_ == sqRunning) {
    sessionQuery_ = sqCancelledWhileRunning;
    return;
  }
  if (sessionQuery_ != sqAllowed) return;
  sessionQuery_ = sqNone;
  if (handle_) win::Api().windows.KillTimer(handle_, kSessionEndTimer);
  if (Application) Application->closing_ = false;
  if (OnEndSessionCancelled) Guarded([this] { OnEndSessionCancelled(this); });
}

TWindowState TForm::WindowState() const { return pendingState_; }

void TForm::SetWindowState(TWindowState state) {
  pendingState_ = state;
  if (Showing()) ShowState(state);
}

void TForm::SetActiveControl(TControl* control) { activeControl_ = control; }

void TForm::FinishCreation() {
  const std::vector<TComponent*> components = Components();
  for (TComponent* c : components) c->Loaded();
  if (OnCreate) Guarded([this] { OnCreate(this); });
}

void TForm::Paint(TCanvas& canvas) {
  canvas.BrushColor = Color();
  canvas.FillRect(TRect{0, 0, ClientWidth(), ClientHeight()});
  PaintChildren(canvas);
}

void TForm::PaintWindow() {
  const win::Platform& api = win::Api();
  win::Rect update;
  const win::Hdc dc = api.gdi.BeginPaint(handle_, &update);
  {
    TCanvas canvas;
    canvas.SetHandle(dc);
    Guarded([this, &canvas] { Paint(canvas); });
    canvas.SetHandle(0);
  }
  api.gdi.EndPaint(handle_);
}

void TForm::MouseDown(int x, int y) {
  TControl* hit = ControlAt(x, y);
  pressed_ = hit == this ? nullptr : hit;
  if (auto* button = pressed_ ? pressed_->AsSpeedButton() : nullptr) {
    button->Down = true;
    button->Invalidate();
  }
}

void TForm::MouseMove(int x, int y) {
  TControl* hit = ControlAt(x, y);
  hover_ = hit == this ? nullptr : hit;
  ShowCursorOf(hover_);
  // A held button looks pressed only while the pointer is over it.
  if (auto* button = pressed_ ? pressed_->AsSpeedButton() : nullptr) {
    const bool inside = hit == pressed_;
    if (button->Down != inside) {
      button->Down = inside;
      button->Invalidate();
    }
  }
}

void TForm::MouseUp(int x, int y) {
  TControl* hit = ControlAt(x, y);
  TControl* pressed = pressed_;
  pressed_ = nullptr;
  if (auto* button = pressed ? pressed->AsSpeedButton() : nullptr) {
    if (button->Down) {
      button->Down = false;
      button->Invalidate();
    }
  }
  if (pressed && hit == pressed) Guarded([pressed] { pressed->Click(); });
}

win::LResult TForm::WndProc(win::DWord msg, win::WParam wParam, win::LParam lParam) {
  const win::Platform& api = win::Api();
  switch (msg) {
    case win::kWmPaint:
      PaintWindow();
      return 0;
    case win::kWmEraseBkgnd:
      return 1;  // Paint covers the whole client area
    case win::kWmClose:
      Close();
      return 0;
    case win::kWmQueryEndSession:
      return QueryEndSession() ? 1 : 0;
    case win::kWmEndSession:
      if (wParam && Application && Application->MainForm() == this) {
        // This form is gone when EndSession returns.
        Application->EndSession();
        return 0;
      }
      if (!wParam) EndSessionCancelled();
      return 0;
    case win::kWmTimer:
      if (wParam == kSessionEndTimer) {
        SessionEndOverdue();
        return 0;
      }
      break;
    case win::kWmSysCommand:
      if ((wParam & 0xFFF0) == win::kScMinimize && Application && Application->MainForm() == this) {
        Application->Minimize();
        return 0;
      }
      break;
    case win::kWmSize:
      if (wParam == kSizeRestored)
        pendingState_ = wsNormal;
      else if (wParam == win::kSizeMinimized)
        pendingState_ = wsMinimized;
      else if (wParam == kSizeMaximized)
        pendingState_ = wsMaximized;
      break;
    case win::kWmLButtonDown:
    case win::kWmLButtonDblClk:
      MouseDown(LoWordSigned(lParam), HiWordSigned(lParam));
      return 0;
    case win::kWmMouseMove:
      MouseMove(LoWordSigned(lParam), HiWordSigned(lParam));
      return 0;
    case win::kWmLButtonUp:
      MouseUp(LoWordSigned(lParam), HiWordSigned(lParam));
      return 0;
    case win::kWmDpiChanged: {
      const int dpi = static_cast<int>((wParam >> 16) & 0xFFFF);
      const auto* suggested = reinterpret_cast<const win::Rect*>(lParam);
      if (dpi <= 0) return 0;
      Guarded([this, &api, dpi, suggested] {
        if (!suggested) {
          ScaleTo(dpi);
          return;
        }
        Left = suggested->left;
        Top = suggested->top;
        Width = suggested->right - suggested->left;
        Height = suggested->bottom - suggested->top;
        api.windows.MoveWindow(handle_, Left, Top, Width, Height, true);
        LayOut(dpi);
      });
      return 0;
    }
    case win::kWmSetCursor:
      if ((lParam & 0xFFFF) == kHtClient && ShowCursorOf(hover_)) return 1;
      break;
  }
  return api.windows.DefWindowProcA(handle_, msg, wParam, lParam);
}

}  // namespace vcl
