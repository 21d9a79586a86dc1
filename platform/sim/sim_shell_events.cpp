// The window manager's side of the shell coming and going: what the program
// asks to hear of it (registered messages, the message filter, session
// notifications, WinEvent hooks), and helpers that make the shell do it.
#include <algorithm>

#include "platform/sim/sim_window_manager.h"

namespace sim {

bool WindowManager::IsWindow(Hwnd hwnd) {
  if (journal_.Record("IsWindow", Hex(hwnd))) return false;
  const bool is = hwnd != 0 && HasWindow(hwnd);
  journal_.SetResult(Bool(is));
  return is;
}

// The process id is zeroed before anything can fail, so the caller reads 0 rather than an old
// value on each early return. The thread id is derived from the process id: a window of process
// 0x1234 answers thread 0x1238.
DWord WindowManager::GetWindowThreadProcessId(Hwnd hwnd, DWord* processId) {
  if (processId) *processId = 0;
  if (journal_.Record("GetWindowThreadProcessId", Hex(hwnd))) return 0;
  if (!hwnd || !HasWindow(hwnd)) {
    journal_.SetResult("0");
    return 0;
  }
  const DWord pid = WindowOf(hwnd).processId;
  if (processId) *processId = pid;
  journal_.SetResult("pid " + Hex(pid));
  return pid + 4;  // one thread per process here
}

// A new name gets 0xC000, where Windows starts its registered messages, plus the number of names
// already held: the first is 0xC000, the second 0xC001. A known name gets its earlier id back. The
// ids stay distinct only as long as no name is erased.
DWord WindowManager::RegisterWindowMessageA(Text name) {
  if (journal_.Record("RegisterWindowMessageA", Quote(name))) return 0;
  auto it = registered_.find(name);
  if (it == registered_.end())
    it = registered_.emplace(name, 0xC000 + static_cast<DWord>(registered_.size())).first;
  journal_.SetResult(Hex(it->second));
  return it->second;
}

// Looks a name up without registering or journaling it; 0 means the program has not registered it.
DWord WindowManager::RegisteredMessage(const std::string& name) const {
  auto it = registered_.find(name);
  return it == registered_.end() ? 0 : it->second;
}

bool WindowManager::ChangeWindowMessageFilterEx(Hwnd hwnd, DWord msg, DWord action) {
  if (journal_.Record("ChangeWindowMessageFilterEx",
                      Hex(hwnd) + ", " + Hex(msg) + ", " + Hex(action)))
    return false;
  if (!hasMessageFilter || !HasWindow(hwnd)) {
    journal_.SetResult("FALSE");
    return false;
  }
  // The permission belongs to the pair of window and message, so allowing a message for one window
  // does nothing for another.
  if (action == kMsgfltAllow) allowed_.insert({hwnd, msg});
  return true;
}

bool WindowManager::WTSRegisterSessionNotification(Hwnd hwnd, DWord flags) {
  if (journal_.Record("WTSRegisterSessionNotification", Hex(hwnd) + ", " + Hex(flags)))
    return false;
  if (!hasSessionNotifications || !HasWindow(hwnd)) {
    journal_.SetResult("FALSE");
    return false;
  }
  sessionWindows_.insert(hwnd);
  return true;
}

bool WindowManager::WTSUnRegisterSessionNotification(Hwnd hwnd) {
  if (journal_.Record("WTSUnRegisterSessionNotification", Hex(hwnd))) return false;
  // The erase both removes the window and tells whether it was registered, so a second call fails.
  // With notifications unavailable the test stops before the erase and the set stays as it was.
  if (!hasSessionNotifications || sessionWindows_.erase(hwnd) == 0) {
    journal_.SetResult("FALSE");
    return false;
  }
  return true;
}

Handle WindowManager::SetWinEventHook(DWord eventMin, DWord eventMax, DWord processId,
                                      DWord threadId, DWord flags, WinEventProc proc) {
  if (journal_.Record("SetWinEventHook", Hex(eventMin) + ", " + Hex(eventMax) + ", " +
                                             Hex(processId) + ", " + Hex(threadId) + ", " +
                                             Hex(flags)))
    return 0;
  if (!hasWinEvents) {
    journal_.SetResult("0");
    return 0;
  }
  // The handle is an offset plus four times the shared counter: a count of 5 gives 0xE014. The
  // thread id goes to the journal only; the range, process and flags are kept for RaiseWinEvent to
  // filter by.
  const Handle hook = 0xE000 + (handles_.Next()) * 4;
  hooks_[hook] = WinEventHook{eventMin, eventMax, processId, flags, std::move(proc)};
  journal_.SetResult(Hex(hook));
  return hook;
}

bool WindowManager::UnhookWinEvent(Handle hook) {
  if (journal_.Record("UnhookWinEvent", Hex(hook))) return false;
  if (hooks_.erase(hook) == 0) {
    journal_.SetResult("FALSE");
    return false;
  }
  return true;
}

int WindowManager::Broadcast(DWord msg, WParam wParam, LParam lParam) {
  int reached = 0;
  // The loop walks a copy because a window procedure may create or destroy windows while it runs.
  // HasWindow is asked again for each handle, as an earlier delivery may have removed it, and
  // before windows_ is indexed.
  for (Hwnd h : std::vector<Hwnd>(topLevel_)) {
    if (!HasWindow(h) || !windows_[h].proc) continue;
    Deliver(h, msg, wParam, lParam);
    ++reached;
  }
  return reached;
}

int WindowManager::RaiseWinEvent(DWord event, Hwnd hwnd, Long idObject) {
  const DWord pid = HasWindow(hwnd) ? windows_[hwnd].processId : 0;
  // Matching hooks are copied out first, so a callback may hook or unhook without upsetting the
  // walk over hooks_. A hook removed by an earlier callback is still called in this round.
  std::vector<std::pair<Handle, WinEventProc>> due;
  for (const auto& [handle, hook] : hooks_) {
    if (event < hook.eventMin || event > hook.eventMax) continue;
    if (hook.processId && hook.processId != pid) continue;
    if ((hook.flags & kWinEventSkipOwnProcess) && pid == kProgramProcessId) continue;
    due.emplace_back(handle, hook.proc);
  }
  for (auto& [handle, proc] : due) proc(handle, event, hwnd, idObject, 0);
  return static_cast<int>(due.size());
}

bool WindowManager::RegisterHotKey(Hwnd hwnd, int id, DWord modifiers, DWord vk) {
  if (journal_.Record("RegisterHotKey",
                      Hex(hwnd) + ", " + Dec(id) + ", " + Hex(modifiers) + ", " + Hex(vk)))
    return false;
  const std::pair<DWord, DWord> keys{modifiers, vk};
  // hotKeys_ is keyed by modifiers and key, so a clash of ids within one window has to be searched
  // for. The same id under another window is no clash.
  bool idInUse = false;
  for (const auto& [k, holder] : hotKeys_)
    if (holder.hwnd == hwnd && holder.id == id) idInUse = true;
  if ((hwnd && !HasWindow(hwnd)) || idInUse || hotKeysTakenElsewhere.count(keys) ||
      hotKeys_.count(keys)) {
    journal_.SetResult("FALSE");
    return false;
  }
  hotKeys_[keys] = HotKey{hwnd, id};
  return true;
}

bool WindowManager::UnregisterHotKey(Hwnd hwnd, int id) {
  if (journal_.Record("UnregisterHotKey", Hex(hwnd) + ", " + Dec(id))) return false;
  for (auto it = hotKeys_.begin(); it != hotKeys_.end(); ++it) {
    if (it->second.hwnd == hwnd && it->second.id == id) {
      // The return directly after the erase matters, as the iterator is no longer valid.
      // RegisterHotKey refuses a second entry with the same window and id, so there is no further
      // match to look for.
      hotKeys_.erase(it);
      return true;
    }
  }
  journal_.SetResult("FALSE");
  return false;
}

// The message is queued, not delivered, so the program sees it when it next takes posted messages.
// Modifiers 2 with key 0x41 give an lParam of 0x410002. If the window has gone, nothing is posted
// and the answer is false.
bool WindowManager::PressHotKey(DWord modifiers, DWord vk) {
  const auto it = hotKeys_.find({modifiers, vk});
  if (it == hotKeys_.end() || !HasWindow(it->second.hwnd)) return false;
  // lParam: the modifiers in the low word, the key in the high one.
  posted_.push_back(PostedMessage{it->second.hwnd, kWmHotKey, static_cast<WParam>(it->second.id),
                                  static_cast<LParam>(modifiers | (vk << 16))});
  return true;
}

}  // namespace sim
