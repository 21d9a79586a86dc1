// The window manager's messages: sending, posting, the queue a message loop
// runs, the default window procedure, message boxes and WM_COPYDATA between
// two instances of the program.
#include "platform/sim/sim_window_manager.h"

namespace sim {

namespace {

std::string LpHex(LParam l) { return Hex(static_cast<std::uint64_t>(l)); }

std::string MsgText(const Msg& m) {
  return Hex(m.hwnd) + ", " + Hex(m.message) + ", " + Hex(m.wParam) + ", " + LpHex(m.lParam);
}

}  // namespace

// Calls the window procedure directly and adds no journal line of its own. A window that is gone
// or has no procedure answers 0, so callers need not check first.
LResult WindowManager::Deliver(Hwnd hwnd, DWord msg, WParam wParam, LParam lParam) {
  auto it = windows_.find(hwnd);
  if (it == windows_.end() || !it->second.proc) return 0;
  WindowProc proc = it->second.proc;  // the call may replace or destroy it
  return proc(hwnd, msg, wParam, lParam);
}

// ------------------------------------------------------------ sent

LResult WindowManager::SendMessageA(Hwnd hwnd, DWord msg, WParam wParam, LParam lParam) {
  if (journal_.Record("SendMessageA",
                      Hex(hwnd) + ", " + Hex(msg) + ", " + Hex(wParam) + ", " + LpHex(lParam)))
    return 0;
  if (!HasWindow(hwnd)) {
    journal_.SetResult("0");
    return 0;
  }
  Window& w = windows_[hwnd];
  LResult r = 0;
  if (w.proc) {
    r = w.proc(hwnd, msg, wParam, lParam);
  } else if (SameText(w.className, "SysListView32")) {
    // A list view without a procedure is answered from the fields of its Window. The setters
    // report 1, and a message not listed here gives 0.
    switch (msg) {
      case kLvmSetTextColor:
        w.textColor = static_cast<DWord>(lParam);
        r = 1;
        break;
      case kLvmSetTextBkColor:
        w.textBkColor = static_cast<DWord>(lParam);
        r = 1;
        break;
      case kLvmGetTextColor:
        r = w.textColor;
        break;
      case kLvmGetTextBkColor:
        r = w.textBkColor;
        break;
      case kLvmGetItemCount:
        r = static_cast<LResult>(w.items.size());
        break;
      case kLvmRedrawItems:
        // The range is kept as sent, first item in wParam and last in lParam, for later reading;
        // nothing is redrawn here.
        w.redrawRanges.emplace_back(static_cast<std::int64_t>(wParam), lParam);
        r = 1;
        break;
      default:
        break;
    }
  }
  journal_.SetResult(Dec(r));
  return r;
}

LResult WindowManager::SendMessageTimeoutA(Hwnd hwnd, DWord msg, WParam wParam, LParam lParam,
                                           DWord flags, DWord timeoutMs, std::uint64_t* result) {
  if (journal_.Record("SendMessageTimeoutA", Hex(hwnd) + ", " + Hex(msg) + ", " + Hex(wParam) +
                                                 ", " + LpHex(lParam) + ", " + Hex(flags) + ", " +
                                                 Dec(timeoutMs)))
    return 0;
  // No window procedure runs: unless a rule makes it fail, the call reports success with a message
  // result of 0. The result pointer may be null.
  if (result) *result = 0;
  journal_.SetResult("1");
  return 1;
}

LResult WindowManager::DefWindowProcA(Hwnd hwnd, DWord msg, WParam wParam, LParam lParam) {
  if (journal_.Record("DefWindowProcA",
                      Hex(hwnd) + ", " + Hex(msg) + ", " + Hex(wParam) + ", " + LpHex(lParam)))
    return 0;
  // Kept because the cases below can run the window's procedure, whose own calls add lines after
  // this one.
  const size_t line = journal_.LastLine();
  LResult r = 0;
  if (HasWindow(hwnd)) {
    switch (msg) {
      case kWmClose:
        // Destroying is the default for WM_CLOSE, so a procedure that handles the message without
        // passing it on keeps its window.
        DestroyImpl(hwnd);
        break;
      case kWmQueryEndSession:
        // 1 agrees to the end of the session; a program that wants to object must answer the
        // message itself.
        r = 1;
        break;
      case kWmSysCommand:
        // Windows uses the low four bits of this wParam internally, so they are masked off before
        // comparing: 0xF063 is treated as 0xF060.
        switch (wParam & 0xFFF0) {
          case kScMinimize:
            ShowImpl(hwnd, kSwMinimize);
            break;
          case kScMaximize:
            ShowImpl(hwnd, kSwMaximize);
            break;
          case kScRestore:
            ShowImpl(hwnd, kSwRestore);
            break;
          case kScClose:
            // Goes back through the window's procedure instead of destroying at once, giving the
            // program its chance to ask or refuse. The window goes only if WM_CLOSE then comes
            // back here.
            Deliver(hwnd, kWmClose, 0, 0);
            break;
          default:
            break;
        }
        break;
      case kWmPaint: {
        Window& w = windows_[hwnd];
        // A paint message the program does not handle still counts as painted: the invalid area is
        // emptied and no erase remains owed.
        w.invalid = Rect{};
        w.paintPending = w.eraseOwed = false;
        break;
      }
      default:
        break;
    }
  }
  journal_.SetResult(line, Dec(r));
  return r;
}

// ------------------------------------------------------- the queue

bool WindowManager::PostMessageA(Hwnd hwnd, DWord msg, WParam wParam, LParam lParam) {
  if (journal_.Record("PostMessageA",
                      Hex(hwnd) + ", " + Hex(msg) + ", " + Hex(wParam) + ", " + LpHex(lParam)))
    return false;
  // The window is not checked. A message for one that has gone stays in the queue, and dispatching
  // it later does nothing and gives 0.
  posted_.push_back(PostedMessage{hwnd, msg, wParam, lParam});
  return true;
}

bool WindowManager::SetTimer(Hwnd hwnd, std::uint64_t id, DWord elapseMs) {
  if (journal_.Record("SetTimer", Hex(hwnd) + ", " + Dec(id) + ", " + Dec(elapseMs))) return false;
  if (!HasWindow(hwnd)) {
    journal_.SetResult("0");
    return false;
  }
  timers_[{hwnd, id}] = elapseMs;  // the same id again restarts it
  return true;
}

bool WindowManager::KillTimer(Hwnd hwnd, std::uint64_t id) {
  if (journal_.Record("KillTimer", Hex(hwnd) + ", " + Dec(id))) return false;
  // The pair of window and id must match a running timer, otherwise the call fails.
  if (timers_.erase({hwnd, id}) == 0) {
    journal_.SetResult("FALSE");
    return false;
  }
  return true;
}

// Posts one WM_TIMER for each timer whose period fits into ms, however often it fits: 1000 ms
// gives a 250 ms timer one message, not four. No time is carried over, so two calls with 200 never
// fire that timer.
int WindowManager::ElapseTimers(DWord ms) {
  int n = 0;
  for (const auto& [key, period] : timers_) {
    if (period > ms) continue;  // a gone window took its timers along
    posted_.push_back(PostedMessage{key.first, kWmTimer, static_cast<WParam>(key.second), 0});
    ++n;
  }
  return n;
}

// Empties the queue without running anything. A pending quit is held in a separate flag and stays.
std::vector<PostedMessage> WindowManager::TakePosted() {
  std::vector<PostedMessage> out(posted_.begin(), posted_.end());
  posted_.clear();
  return out;
}

// Picks the next message in Windows' order of priority: posted messages first, then the quit, then
// painting. fn is the name journaled, so failure rules can tell GetMessageA from PeekMessageA. An
// injected failure looks like an empty queue and leaves the waiting messages in place.
bool WindowManager::NextMessage(Msg* msg, const char* fn) {
  if (journal_.Record(fn, "")) return false;
  if (!posted_.empty()) {
    const PostedMessage p = posted_.front();
    posted_.pop_front();
    *msg = Msg{p.hwnd, p.msg, p.wParam, p.lParam};
  } else if (quitPosted_) {
    // Cleared on taking, so one PostQuitMessage yields one WM_QUIT.
    quitPosted_ = false;
    *msg = Msg{0, kWmQuit, static_cast<WParam>(quitCode_), 0};
  } else {
    Hwnd paint = 0;
    for (auto& [h, w] : windows_) {
      if (!w.paintPending) continue;
      bool visible = true;
      // Climbs from the window to its top-level parent. One hidden or missing ancestor is enough
      // to hold the paint back, and it stays pending until all are visible. Testing count before
      // indexing keeps the lookup from adding an empty window during the loop.
      for (Hwnd a = h; visible && a; a = windows_.count(a) ? windows_[a].parent : 0)
        visible = windows_.count(a) && windows_[a].visible;
      if (visible) {
        paint = h;
        break;
      }
    }
    if (!paint) {
      journal_.SetResult("empty");
      return false;
    }
    windows_[paint].paintPending = false;  // one WM_PAINT per invalidation
    *msg = Msg{paint, kWmPaint, 0, 0};
  }
  journal_.SetResult(MsgText(*msg));
  return true;
}

bool WindowManager::GetMessageA(Msg* msg) {
  if (!NextMessage(msg, "GetMessageA")) {
    *msg = Msg{0, kWmQuit, 0, 0};  // an idle queue ends a host test's loop
    return false;
  }
  // False for WM_QUIT, which is what ends a usual message loop; the caller can still read the exit
  // code from wParam.
  return msg->message != kWmQuit;
}

bool WindowManager::PeekMessageA(Msg* msg) { return NextMessage(msg, "PeekMessageA"); }

void WindowManager::DispatchMessageA(const Msg& msg) {
  // The returned failure can be ignored because Fail refuses rules for this name.
  journal_.Record("DispatchMessageA", MsgText(msg));
  const size_t line = journal_.LastLine();
  const LResult r = Deliver(msg.hwnd, msg.message, msg.wParam, msg.lParam);
  journal_.SetResult(line, Dec(r));
}

void WindowManager::PostQuitMessage(int exitCode) {
  journal_.Record("PostQuitMessage", Dec(exitCode));
  // Sets a flag instead of queuing a message, so everything already posted, and anything posted
  // before the quit is taken, is handled first. A second call just replaces the exit code.
  quitPosted_ = true;
  quitCode_ = exitCode;
}

int WindowManager::PumpMessages() {
  int n = 0;
  for (;;) {
    if (posted_.empty() && quitPosted_) break;  // WM_QUIT stays for the program's loop
    Msg m;
    // False here means an empty queue, an injected failure, or a WM_QUIT that was posted as an
    // ordinary message. That last one is used up and not counted.
    if (!GetMessageA(&m)) break;
    DispatchMessageA(m);
    ++n;
  }
  return n;
}

// --------------------------------------------------- message boxes

int WindowManager::MessageBoxA(Hwnd owner, const std::string& text, const std::string& caption,
                               DWord type) {
  // A box made to fail is not recorded, takes no scripted answer and leaves waiting senders alone.
  if (journal_.Record("MessageBoxA",
                      Hex(owner) + ", " + Quote(text) + ", " + Quote(caption) + ", " + Hex(type)))
    return 0;
  // The box's own loop takes a waiting WM_QUIT and posts it again.
  boxes_.push_back(Box{text, caption, type, quitPosted_});
  // Every sender still waiting on the program gives up before anyone reads it.
  for (Send& send : sends_)
    if (!send.replied) send.timedOut = true;
  // Runs while the box counts as open, after it has been recorded and the senders have given up,
  // so the callback sees that state. It may also still add to boxAnswers, which is read
  // afterwards.
  if (onMessageBox) onMessageBox();
  // Answers are used up in order, one per box; with none left the box is closed with OK.
  if (boxAnswers.empty()) return kIdOk;
  const int answer = boxAnswers.front();
  boxAnswers.pop_front();
  return answer;
}

// ------------------------------------------------ another instance

bool WindowManager::SendCopyData(Hwnd target, Hwnd sender, std::uint64_t tag,
                                 const std::string& bytes, DWord timeoutMs, LResult* answer,
                                 Long* error) {
  *answer = 0;
  if (auto e = journal_.Record("SendCopyData", Hex(target) + ", " + Hex(sender) + ", " + Hex(tag) +
                                                   ", " + Quote(bytes) + ", " +
                                                   std::to_string(timeoutMs))) {
    if (error) *error = *e;
    return false;
  }
  // A window without a procedure cannot receive the data, so it is treated like one that does not
  // exist.
  if (!HasWindow(target) || !WindowOf(target).proc) {
    if (error) *error = kErrorInvalidWindowHandle;
    journal_.SetResult("FALSE");
    return false;
  }
  // A window counts as elevated through its class name; one that is gone does not.
  auto elevated = [this](Hwnd h) {
    return HasWindow(h) && elevatedClasses.count(WindowOf(h).className) != 0;
  };
  // Models the Windows rule that a lower process may not message a higher one. It is refused only
  // when the target is elevated, the sender is not, and the target has not allowed WM_COPYDATA.
  if (elevated(target) && !elevated(sender) && !MessageAllowed(target, kWmCopyData)) {
    if (error) *error = kErrorAccessDenied;
    journal_.SetResult("FALSE ERROR_ACCESS_DENIED");
    return false;
  }
  // Points into the caller's bytes without copying, so the receiver must copy what it wants to
  // keep before its handler returns.
  const CopyData data{tag, bytes.data(), bytes.size()};
  const std::size_t line = journal_.LastLine();
  // Works as a stack: a send made from inside a handler goes on top, and ReplyMessage answers the
  // innermost one.
  sends_.push_back(Send{});
  const LResult returned =
      WindowOf(target).proc(target, kWmCopyData, sender, reinterpret_cast<LParam>(&data));
  // Copied before the entry is removed, since the reply and timeout marks live in it.
  const Send send = sends_.back();
  sends_.pop_back();
  // Set when a message box opened before the handler had replied. The handler has run to its end
  // all the same, but the sender sees a timeout. A reply given before the box prevents this.
  if (send.timedOut) {
    if (error) *error = kErrorTimeout;
    journal_.SetResult(line, "FALSE ERROR_TIMEOUT");
    return false;
  }
  *answer = send.replied ? send.answer : returned;
  journal_.SetResult(line, "TRUE " + Hex(static_cast<std::uint64_t>(*answer)));
  return true;
}

bool WindowManager::ReplyMessage(LResult answer) {
  if (journal_.Record("ReplyMessage", Hex(static_cast<std::uint64_t>(answer)))) return false;
  // Outside a handled send there is nobody to answer, and no harm done.
  if (sends_.empty() || sends_.back().replied) return true;
  // Just marks the send; the handler goes on running, and its own return value is then ignored. A
  // further reply to the same send changes nothing.
  sends_.back().replied = true;
  sends_.back().answer = answer;
  return true;
}

}  // namespace sim
