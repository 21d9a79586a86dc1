/*
 * Passes tray messages on to the taskbar of another process and keeps a copy of each accepted add,
 * so that the same icons can be withdrawn later. Relay looks up the target with WineTray, sends
 * the data, logs the answer and only then updates its list. RemoveAll replays that list as
 * deletions and empties it.
 */
#include "tray_relay.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <cwchar>

namespace classic_shell {

namespace {

// The process check skips this program's own Shell_TrayWnd, which would otherwise get its own
// messages back. FALSE stops the enumeration at the first match.
BOOL CALLBACK FindForeignTray(HWND w, LPARAM found) {
  wchar_t cls[64];
  DWORD pid = 0;
  GetWindowThreadProcessId(w, &pid);
  if (pid != GetCurrentProcessId() && GetClassNameW(w, cls, 64) &&
      wcscmp(cls, L"Shell_TrayWnd") == 0) {
    *reinterpret_cast<HWND*>(found) = w;
    return FALSE;
  }
  return TRUE;
}

const char* MessageName(ULONG_PTR message) {
  switch (message) {
    case NIM_ADD:
      return "NIM_ADD";
    case NIM_MODIFY:
      return "NIM_MODIFY";
    case NIM_DELETE:
      return "NIM_DELETE";
    case NIM_SETFOCUS:
      return "NIM_SETFOCUS";
    case NIM_SETVERSION:
      return "NIM_SETVERSION";
  }
  return nullptr;
}

}  // namespace

HWND WineTray() {
  static HWND cached;
  // The handle is checked on each call because the other taskbar can go away; a failed search then
  // leaves null.
  if (cached && IsWindow(cached)) return cached;
  cached = nullptr;
  EnumWindows(FindForeignTray, reinterpret_cast<LPARAM>(&cached));
  return cached;
}

void Log(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  std::vprintf(fmt, ap);
  va_end(ap);
  std::putchar('\n');
  std::fflush(stdout);
}

// Under Wine, Shell_NotifyIcon sends the NIM_ message as dwData, and its data
// starts with the owner window (32 bits) and the icon id.
LRESULT TrayRelay::Relay(WPARAM from, const COPYDATASTRUCT* data) {
  HWND wine = WineTray();
  // Only adds use up the count: after RefuseAdds(2) two adds get FALSE and the third is sent on.
  const bool refused = data->dwData == NIM_ADD && refuseAdds_ > 0;
  if (refused) --refuseAdds_;
  LRESULT result = wine && !refused
                       ? SendMessageW(wine, WM_COPYDATA, from, reinterpret_cast<LPARAM>(data))
                       : FALSE;
  const char* name = MessageName(data->dwData);
  // Owner and id need 8 bytes. Anything shorter or unknown has been sent on by now, but is not
  // remembered.
  if (!name || data->cbData < 2 * sizeof(uint32_t) || !data->lpData) {
    Log("tray copydata=%lu size=%lu result=%ld", static_cast<unsigned long>(data->dwData),
        static_cast<unsigned long>(data->cbData), static_cast<long>(result));
    return result;
  }
  uint32_t head[2];
  std::memcpy(head, data->lpData, sizeof head);
  Log("tray %s owner=0x%X id=%u result=%ld", name, head[0], head[1], static_cast<long>(result));
  if (!result) return result;
  if (data->dwData == NIM_ADD) {
    const BYTE* bytes = static_cast<const BYTE*>(data->lpData);
    icons_.push_back({head[0], head[1], from, std::vector<BYTE>(bytes, bytes + data->cbData)});
  } else if (data->dwData == NIM_DELETE) {
    for (size_t i = 0; i < icons_.size(); ++i) {
      if (icons_[i].owner == head[0] && icons_[i].id == head[1]) {
        icons_.erase(icons_.begin() + static_cast<std::ptrdiff_t>(i));
        break;
      }
    }
  }
  return result;
}

void TrayRelay::RemoveAll() {
  HWND wine = WineTray();
  for (Icon& icon : icons_) {
    // Owner and id sit at the head of the stored data, so changing dwData alone turns the add into
    // a delete.
    COPYDATASTRUCT del = {NIM_DELETE, static_cast<DWORD>(icon.payload.size()), icon.payload.data()};
    LRESULT result =
        wine ? SendMessageW(wine, WM_COPYDATA, icon.from, reinterpret_cast<LPARAM>(&del)) : FALSE;
    Log("removed owner=0x%X id=%u result=%ld", icon.owner, icon.id, static_cast<long>(result));
  }
  icons_.clear();
}

}  // namespace classic_shell
