// probe: looks at and pokes the windows of a Wine desktop from a shell script.
//
// One subcommand per run; output is line-oriented (grep-friendly key=value or
// bare values). Exit codes: 0 yes/done, 1 no/not found/timed out, 2 usage or
// a call that failed. Handles are printed as 0x%llX and read as hex or decimal.
#ifndef UNICODE
#define UNICODE
#endif
#ifndef _UNICODE
#define _UNICODE
#endif
#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <cwctype>
#include <string>
#include <vector>

#include "shell_control.h"

namespace {

const wchar_t kUsage[] =
    L"usage: probe <command> [args]\n"
    L"  tree [hwnd]                 window tree (top level, or below hwnd)\n"
    L"  find Class[=Title][/Class[=Title]...]  FindWindow then FindWindowEx chain\n"
    L"  info <hwnd>                 one tree line for hwnd\n"
    L"  visible <hwnd>              IsWindowVisible: prints 1/0, exit 0/1\n"
    L"  show <hwnd> hide|show|<SW_ number>  ShowWindow\n"
    L"  text <hwnd>                 window text\n"
    L"  rect <hwnd>                 left top right bottom (screen)\n"
    L"  listview <hwnd>             colours and item count of a list view\n"
    L"  lvitems <hwnd>              index, position and label of each item\n"
    L"  send <hwnd> <msg> [wp] [lp] SendMessage, prints the result (msg: a number or a\n"
    L"                              registered name; hwnd 0xFFFF: every top-level window)\n"
    L"  post <hwnd> <msg> [wp] [lp] PostMessage\n"
    L"  wait <class> [title|-] [timeout_ms]  until a visible window exists\n"
    L"  gone <class> [title|-] [timeout_ms]  until no visible window exists\n"
    L"  msgbox [timeout_ms]         caption, texts and buttons of a visible #32770\n"
    L"  button <hwnd> <caption>     clicks a dialog's button (BM_CLICK)\n"
    L"  keys <key>...               SendInput: Down Up Left Right Return Escape Tab\n"
    L"                              Space F1..F12 a..z 0..9, combos like alt+f4\n"
    L"  click <x> <y> [left|right|double]  SendInput mouse click at screen x,y\n"
    L"  move <x> <y>                SendInput mouse move\n"
    L"  foreground [hwnd]           print the foreground window, or set it\n"
    L"  screen                      screen width and height\n"
    L"  highcontrast [on|off]       SPI_SETHIGHCONTRAST (with WM_SETTINGCHANGE), then prints\n"
    L"                              what SPI_GETHIGHCONTRAST says: on=1/0\n"
    L"  trayicon <ms> [tip [readd]] adds a tray icon, prints its callbacks, removes it; on\n"
    L"                              \"TaskbarCreated\" prints taskbarcreated and present=1/0\n"
    L"                              (NIM_MODIFY), with readd then NIM_ADD again (readded=1/0)\n"
    L"  listen <message> [timeout_ms]  a hidden top-level window that waits for one message\n"
    L"                              (a number or a registered name); prints listening, then\n"
    L"                              received wp=.. lp=.. [text=..]\n"
    L"  shell restart|relayout|quit  steers the classic-shell fixture; returns when done\n"
    L"  appbar state|set <state>    the taskbar's appbar state (ABM_GETSTATE: prints\n"
    L"                              state=N autohide=1/0), or sets it (ABM_SETSTATE)\n"
    L"  hotkey <mods> <vk> [file]   RegisterHotKey (MOD_ bits, a virtual key): prints held=1,\n"
    L"                              or held=0 error=N and exit 1; with a file (a Windows\n"
    L"                              path) holds the keys until that file exists, then\n"
    L"                              prints released\n"
    L"  serve                       reads commands from stdin, one per line (quoted words),\n"
    L"                              answering each with its output and \"exit <code>\"\n";

// The first conversion call only measures, the second fills the string. The length is passed
// explicitly, so no terminator is counted; the empty string returns early because the API treats a
// length of 0 as an error.
std::string Utf8(const std::wstring& w) {
  if (w.empty()) return std::string();
  int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), nullptr, 0, nullptr,
                              nullptr);
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), out.data(), n, nullptr,
                      nullptr);
  return out;
}

// Formats wide text and writes it as UTF-8. One call prints at most 4095 characters; the last
// element is set to zero because _vsnwprintf writes no terminator when the text fills the limit.
// The flush lets a script on the other end of a pipe see each line at once.
void Out(const wchar_t* fmt, ...) {
  wchar_t buf[4096];
  va_list ap;
  va_start(ap, fmt);
  _vsnwprintf(buf, 4095, fmt, ap);
  va_end(ap);
  buf[4095] = 0;
  std::string s = Utf8(buf);
  std::fwrite(s.data(), 1, s.size(), stdout);
  std::fflush(stdout);
}

int Usage() {
  std::fputs(Utf8(kUsage).c_str(), stderr);
  return 2;
}

// Base 0 lets the prefix choose: 0x10 and 16 give the same handle. Text that is no number becomes
// a null handle.
HWND ParseHwnd(const wchar_t* s) {
  return reinterpret_cast<HWND>(static_cast<uintptr_t>(wcstoull(s, nullptr, 0)));
}
unsigned long long Hex(HWND h) { return reinterpret_cast<uintptr_t>(h); }

std::wstring ClassOf(HWND h) {
  wchar_t cls[256] = L"";
  GetClassNameW(h, cls, 256);
  return cls;
}

std::wstring TextOf(HWND h) {
  // WM_GETTEXT crosses processes; GetWindowText would not for another's controls.
  wchar_t buf[1024] = L"";
  DWORD_PTR len = 0;
  // A hung window, or one that takes longer than 2000 ms, reads as empty text, so that a walk over
  // many windows does not get stuck on one of them.
  if (!SendMessageTimeoutW(h, WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(buf), SMTO_ABORTIFHUNG,
                           2000, &len))
    return std::wstring();
  buf[1023] = 0;
  return buf;
}

// Keeps one value on one line.
std::wstring OneLine(const std::wstring& s) {
  // Carriage returns are dropped and a line feed becomes a backslash and an n, so a CR LF pair
  // yields one escape, not two.
  std::wstring q;
  for (wchar_t c : s) {
    if (c == L'\n')
      q += L"\\n";
    else if (c != L'\r')
      q += c;
  }
  return q;
}

// Titles are printed between quotes, with quotes and backslashes escaped.
std::wstring Quote(const std::wstring& s) {
  std::wstring q = L"\"";
  // OneLine runs first, so the backslash it puts in for a line feed is doubled here like any
  // other.
  for (wchar_t c : OneLine(s)) {
    if (c == L'"' || c == L'\\') q += L'\\';
    q += c;
  }
  return q + L"\"";
}

// "own" is the window's own WS_VISIBLE bit, while "visible" also needs every ancestor to be shown:
// own=1 visible=0 points to a hidden parent. The empty string printed with width depth * 2 makes
// the indentation.
void PrintInfo(HWND h, int depth) {
  RECT r = {};
  GetWindowRect(h, &r);
  LONG style = GetWindowLongW(h, GWL_STYLE);
  DWORD pid = 0;
  DWORD tid = GetWindowThreadProcessId(h, &pid);
  Out(L"%*shwnd=0x%llX class=%ls own=%d visible=%d rect=%ld,%ld,%ld,%ld pid=%lu tid=%lu "
      L"owner=0x%llX style=0x%08lX exstyle=0x%08lX title=%ls\n",
      depth * 2, L"", Hex(h), ClassOf(h).c_str(), (style & WS_VISIBLE) ? 1 : 0,
      IsWindowVisible(h) ? 1 : 0, r.left, r.top, r.right, r.bottom, pid, tid,
      Hex(GetWindow(h, GW_OWNER)), static_cast<unsigned long>(style),
      static_cast<unsigned long>(GetWindowLongW(h, GWL_EXSTYLE)), Quote(TextOf(h)).c_str());
}

void Tree(HWND parent, int depth) {
  // Walk in z-order, as FindWindowEx does.
  HWND child = parent ? GetWindow(parent, GW_CHILD) : GetTopWindow(nullptr);
  for (; child; child = GetWindow(child, GW_HWNDNEXT)) {
    // GetParent gives the owner for a popup, so this keeps to real children of the window asked
    // for. At the top level there is no parent to compare with.
    if (parent && GetParent(child) != parent) continue;
    PrintInfo(child, depth);
    // Children follow directly below their parent, one level deeper, so the indentation alone
    // shows the tree.
    Tree(child, depth + 1);
  }
}

int CmdTree(int argc, wchar_t** argv) {
  if (argc > 0) {
    HWND h = ParseHwnd(argv[0]);
    if (!IsWindow(h)) return 1;
    PrintInfo(h, 0);
    Tree(h, 1);
  } else {
    Tree(nullptr, 0);
  }
  return 0;
}

// "Class", "Class=Title" or "Class=" (empty title; without "=" the title is NULL).
HWND FindStage(HWND parent, bool first, const std::wstring& spec) {
  // Without "=" the whole spec is the class, since substr up to npos takes everything. "Button"
  // accepts any title, "Button=" only an empty one, and "=Start" any class with that title.
  size_t eq = spec.find(L'=');
  std::wstring cls = spec.substr(0, eq);
  std::wstring title = eq == std::wstring::npos ? L"" : spec.substr(eq + 1);
  const wchar_t* t = eq == std::wstring::npos ? nullptr : title.c_str();
  const wchar_t* c = cls.empty() ? nullptr : cls.c_str();
  return first ? FindWindowW(c, t) : FindWindowExW(parent, nullptr, c, t);
}

int CmdFind(int argc, wchar_t** argv) {
  if (argc < 1) return Usage();
  std::wstring chain = argv[0];
  HWND h = nullptr;
  bool first = true;
  size_t start = 0;
  while (true) {
    size_t slash = chain.find(L'/', start);
    // In "Shell_TrayWnd/Button" the slash is at 13, so the first stage takes 13 characters and the
    // next begins at 14. For the last stage slash is npos, and the huge count simply takes the
    // rest.
    h = FindStage(h, first, chain.substr(start, slash - start));
    first = false;
    // The chain must stop at the first miss: a null parent would make FindWindowExW search the
    // top-level windows instead. The miss is still printed, as 0x0.
    if (!h || slash == std::wstring::npos) break;
    start = slash + 1;
  }
  Out(L"0x%llX\n", Hex(h));
  return h ? 0 : 1;
}

int CmdInfo(int argc, wchar_t** argv) {
  if (argc < 1) return Usage();
  HWND h = ParseHwnd(argv[0]);
  if (!IsWindow(h)) return 1;
  PrintInfo(h, 0);
  return 0;
}

int CmdVisible(int argc, wchar_t** argv) {
  if (argc < 1) return Usage();
  HWND h = ParseHwnd(argv[0]);
  // A dead handle gives 2, so that a script can tell it from a window that is merely hidden, which
  // gives 1.
  if (!IsWindow(h)) {
    std::fputs("not a window\n", stderr);
    return 2;
  }
  bool v = IsWindowVisible(h) != FALSE;
  Out(L"%d\n", v ? 1 : 0);
  return v ? 0 : 1;
}

int CmdShow(int argc, wchar_t** argv) {
  if (argc < 2) return Usage();
  HWND h = ParseHwnd(argv[0]);
  if (!IsWindow(h)) return 2;
  std::wstring how = argv[1];
  int cmd = how == L"hide" ? SW_HIDE : how == L"show" ? SW_SHOW : _wtoi(how.c_str());
  // ShowWindow returns whether the window was visible before, not whether the call worked, so its
  // result does not affect the exit code.
  ShowWindow(h, cmd);
  return 0;
}

int CmdText(int argc, wchar_t** argv) {
  if (argc < 1) return Usage();
  HWND h = ParseHwnd(argv[0]);
  if (!IsWindow(h)) return 2;
  Out(L"%ls\n", TextOf(h).c_str());
  return 0;
}

int CmdRect(int argc, wchar_t** argv) {
  if (argc < 1) return Usage();
  HWND h = ParseHwnd(argv[0]);
  RECT r;
  // GetWindowRect fails on an invalid handle, which makes a separate IsWindow check needless here.
  if (!GetWindowRect(h, &r)) return 2;
  Out(L"%ld %ld %ld %ld\n", r.left, r.top, r.right, r.bottom);
  return 0;
}

int CmdListView(int argc, wchar_t** argv) {
  if (argc < 1) return Usage();
  HWND h = ParseHwnd(argv[0]);
  if (!IsWindow(h)) return 2;
  // These four messages return plain numbers and take no pointers, so they work on another
  // process's list view without the shared memory that CmdLvItems needs.
  Out(L"textcolor=0x%08lX\n", static_cast<unsigned long>(SendMessageW(h, LVM_GETTEXTCOLOR, 0, 0)));
  Out(L"textbkcolor=0x%08lX\n",
      static_cast<unsigned long>(SendMessageW(h, LVM_GETTEXTBKCOLOR, 0, 0)));
  Out(L"bkcolor=0x%08lX\n", static_cast<unsigned long>(SendMessageW(h, LVM_GETBKCOLOR, 0, 0)));
  Out(L"count=%ld\n", static_cast<long>(SendMessageW(h, LVM_GETITEMCOUNT, 0, 0)));
  return 0;
}

// List view items hold pointers, so the request lives in the owner's memory.
int CmdLvItems(int argc, wchar_t** argv) {
  if (argc < 1) return Usage();
  HWND h = ParseHwnd(argv[0]);
  // For a handle that is no window pid stays 0, which OpenProcess refuses, so the command ends
  // with 2.
  DWORD pid = 0;
  GetWindowThreadProcessId(h, &pid);
  HANDLE proc = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, pid);
  if (!proc) return 2;
  const SIZE_T textChars = 512;
  // One block in the other process holds three parts in a row: the LVITEMW request, the POINT for
  // the position, and room for 512 characters of text. The request has this program's pointer
  // size, so the owner must be of the same bitness.
  SIZE_T size = sizeof(LVITEMW) + sizeof(POINT) + textChars * sizeof(wchar_t);
  auto* remote = static_cast<char*>(
      VirtualAllocEx(proc, nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
  if (!remote) {
    CloseHandle(proc);
    return 2;
  }
  char* remotePoint = remote + sizeof(LVITEMW);
  wchar_t* remoteText = reinterpret_cast<wchar_t*>(remotePoint + sizeof(POINT));
  int count = static_cast<int>(SendMessageW(h, LVM_GETITEMCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    LVITEMW item = {};
    item.mask = LVIF_TEXT;
    item.iItem = i;
    // This address is valid only in the other process; here it may be passed on, but never
    // dereferenced.
    item.pszText = remoteText;
    item.cchTextMax = textChars;
    // The request is written afresh for each item, so nothing the control left in the previous one
    // carries over. The order is fixed: write the request, send the message, then read the text
    // back.
    WriteProcessMemory(proc, remote, &item, sizeof item, nullptr);
    SendMessageW(h, LVM_GETITEMTEXTW, i, reinterpret_cast<LPARAM>(remote));
    wchar_t text[textChars] = L"";
    ReadProcessMemory(proc, remoteText, text, sizeof text, nullptr);
    text[textChars - 1] = 0;
    SendMessageW(h, LVM_GETITEMPOSITION, i, reinterpret_cast<LPARAM>(remotePoint));
    POINT pt = {};
    ReadProcessMemory(proc, remotePoint, &pt, sizeof pt, nullptr);
    Out(L"item=%d x=%ld y=%ld text=%ls\n", i, pt.x, pt.y, Quote(text).c_str());
  }
  // MEM_RELEASE requires a size of 0 and frees the whole block.
  VirtualFreeEx(proc, remote, 0, MEM_RELEASE);
  CloseHandle(proc);
  return 0;
}

int CmdSendPost(bool post, int argc, wchar_t** argv) {
  if (argc < 2) return Usage();
  HWND h = ParseHwnd(argv[0]);
  wchar_t* end = nullptr;
  UINT msg = static_cast<UINT>(wcstoul(argv[1], &end, 0));
  // wcstoul leaves `end` at the first character it could not use. "0x111" is used up entirely and
  // gives 273; "TaskbarCreated" stops at once and is looked up by name, which yields the same
  // number in every process of the session.
  if (*end) msg = RegisterWindowMessageW(argv[1]);  // a registered message by its name
  WPARAM wp = argc > 2 ? static_cast<WPARAM>(wcstoull(argv[2], nullptr, 0)) : 0;
  // Parsed as signed, so that -1 can be given as it is.
  LPARAM lp = argc > 3 ? static_cast<LPARAM>(wcstoll(argv[3], nullptr, 0)) : 0;
  // Posting returns at once and reports only whether the message was queued. Sending waits up to
  // 5000 ms for the answer and prints it; a timeout ends with 2.
  if (post) return PostMessageW(h, msg, wp, lp) ? 0 : 2;
  DWORD_PTR result = 0;
  if (!SendMessageTimeoutW(h, msg, wp, lp, SMTO_ABORTIFHUNG, 5000, &result)) return 2;
  Out(L"%lld\n", static_cast<long long>(result));
  return 0;
}

// Goes on past hidden matches, each search starting after the last hit. A single FindWindow call
// would stop at the first match, even a hidden one in front of the window wanted.
HWND FindVisible(const wchar_t* cls, const wchar_t* title) {
  for (HWND h = FindWindowExW(nullptr, nullptr, cls, title); h;
       h = FindWindowExW(nullptr, h, cls, title))
    if (IsWindowVisible(h)) return h;
  return nullptr;
}

int CmdWait(bool gone, int argc, wchar_t** argv) {
  if (argc < 1) return Usage();
  // A dash stands for "any title", so that a timeout can be given without one.
  const wchar_t* title = argc > 1 && wcscmp(argv[1], L"-") != 0 ? argv[1] : nullptr;
  DWORD timeout = argc > 2 ? wcstoul(argv[2], nullptr, 0) : 10000;
  DWORD start = GetTickCount();
  while (true) {
    HWND h = FindVisible(argv[0], title);
    if (!gone && h) {
      Out(L"0x%llX\n", Hex(h));
      return 0;
    }
    if (gone && !h) return 0;
    // The state is checked before the clock, so a timeout of 0 still makes one check. The unsigned
    // subtraction survives the wrap of GetTickCount: from 0xFFFFFFF0 to 0x10 it gives 32 ms.
    if (GetTickCount() - start >= timeout) return 1;
    Sleep(50);
  }
}

int CmdMsgBox(int argc, wchar_t** argv) {
  // Without an argument the timeout is 0: one look, then exit 1 if no dialog is visible.
  DWORD timeout = argc > 0 ? wcstoul(argv[0], nullptr, 0) : 0;
  DWORD start = GetTickCount();
  HWND box;
  while (!(box = FindVisible(L"#32770", nullptr))) {
    if (GetTickCount() - start >= timeout) return 1;
    Sleep(50);
  }
  Out(L"hwnd=0x%llX\n", Hex(box));
  Out(L"caption=%ls\n", OneLine(TextOf(box)).c_str());
  for (HWND c = GetWindow(box, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    std::wstring cls = ClassOf(c), text = TextOf(c);
    // Static controls without text, such as the one that holds the icon, are left out.
    if (_wcsicmp(cls.c_str(), L"Static") == 0 && !text.empty())
      Out(L"text=%ls\n", OneLine(text).c_str());
    else if (_wcsicmp(cls.c_str(), L"Button") == 0)
      Out(L"button=%ls\n", text.c_str());
  }
  return 0;
}

int CmdButton(int argc, wchar_t** argv) {
  if (argc < 2) return Usage();
  HWND dlg = ParseHwnd(argv[0]);
  std::wstring want = argv[1];
  for (HWND c = GetWindow(dlg, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    std::wstring text = TextOf(c);
    std::wstring plain;
    // Captions carry an ampersand before the access key, so it is removed before comparing: "&Yes"
    // is found as "yes", as case is ignored too.
    for (wchar_t ch : text)
      if (ch != L'&') plain += ch;
    if (_wcsicmp(ClassOf(c).c_str(), L"Button") == 0 &&
        _wcsicmp(plain.c_str(), want.c_str()) == 0) {
      // Posted, not sent: the click may close the dialog or open another modal one, and a send
      // would wait until that handler returns.
      PostMessageW(c, BM_CLICK, 0, 0);
      return 0;
    }
  }
  return 1;
}

// Turns a key name, in any case, into its virtual key code; 0 means unknown, and CmdKeys relies on
// that to reject a combination.
WORD KeyCode(const std::wstring& name) {
  struct Named {
    const wchar_t* name;
    WORD vk;
  };
  static const Named named[] = {
      {L"down", VK_DOWN},     {L"up", VK_UP},          {L"left", VK_LEFT},
      {L"right", VK_RIGHT},   {L"return", VK_RETURN},  {L"enter", VK_RETURN},
      {L"escape", VK_ESCAPE}, {L"esc", VK_ESCAPE},     {L"tab", VK_TAB},
      {L"space", VK_SPACE},   {L"home", VK_HOME},      {L"end", VK_END},
      {L"alt", VK_MENU},      {L"ctrl", VK_CONTROL},   {L"shift", VK_SHIFT},
      {L"delete", VK_DELETE}, {L"backspace", VK_BACK}, {L"apps", VK_APPS},
  };
  std::wstring low;
  for (wchar_t c : name) low += static_cast<wchar_t>(towlower(c));
  for (const Named& n : named)
    if (low == n.name) return n.vk;
  // The virtual key codes of letters and digits equal their uppercase ASCII codes, so "a" becomes
  // 0x41 and "7" becomes 0x37.
  if (low.size() == 1 && ((low[0] >= L'a' && low[0] <= L'z') || (low[0] >= L'0' && low[0] <= L'9')))
    return static_cast<WORD>(towupper(low[0]));
  // A lone "f" has already been taken as a letter above. "f4" gives VK_F1 + 4 - 1, which is VK_F4;
  // numbers outside 1 to 12 fall through to 0.
  if (low.size() >= 2 && low[0] == L'f') {
    int n = _wtoi(low.c_str() + 1);
    if (n >= 1 && n <= 12) return static_cast<WORD>(VK_F1 + n - 1);
  }
  return 0;
}

INPUT Key(WORD vk, bool up) {
  INPUT in = {};
  in.type = INPUT_KEYBOARD;
  in.ki.wVk = vk;
  in.ki.wScan = static_cast<WORD>(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC));
  in.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
  // These keys share their scan codes with the numeric keypad. The extended flag marks them as the
  // separate keys, not the keypad ones.
  if (vk == VK_UP || vk == VK_DOWN || vk == VK_LEFT || vk == VK_RIGHT || vk == VK_HOME ||
      vk == VK_END || vk == VK_DELETE)
    in.ki.dwFlags |= KEYEVENTF_EXTENDEDKEY;
  return in;
}

int CmdKeys(int argc, wchar_t** argv) {
  if (argc < 1) return Usage();
  for (int i = 0; i < argc; ++i) {
    std::vector<WORD> combo;
    std::wstring spec = argv[i];
    size_t start = 0;
    while (true) {
      // "alt+f4" is cut at position 3 into "alt" and "f4". The last part has no plus after it,
      // which ends the loop. An unknown name stops the command, but arguments before this one have
      // already been sent.
      size_t plus = spec.find(L'+', start);
      WORD vk = KeyCode(spec.substr(start, plus - start));
      if (!vk) {
        std::fprintf(stderr, "unknown key: %s\n", Utf8(spec).c_str());
        return 2;
      }
      combo.push_back(vk);
      if (plus == std::wstring::npos) break;
      start = plus + 1;
    }
    // Keys go down in the order given and come up in reverse, so alt+f4 is alt down, f4 down, f4
    // up, alt up, and the modifier is held around the key. One SendInput call keeps other input
    // from slipping in between.
    std::vector<INPUT> inputs;
    for (WORD vk : combo) inputs.push_back(Key(vk, false));
    for (auto it = combo.rbegin(); it != combo.rend(); ++it) inputs.push_back(Key(*it, true));
    if (SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT)) != inputs.size())
      return 2;
    Sleep(30);  // lets the receiver take each key before the next
  }
  return 0;
}

INPUT Mouse(DWORD flags, int x, int y) {
  INPUT in = {};
  in.type = INPUT_MOUSE;
  int cx = GetSystemMetrics(SM_CXSCREEN), cy = GetSystemMetrics(SM_CYSCREEN);
  // Absolute coordinates run over 65536 steps per screen side, whatever the resolution. The added
  // 1 makes up for rounding down: at a width of 1920, x=1 scales to 34, which maps back to 0.996
  // and so to pixel 0, while 35 maps back to 1.03.
  in.mi.dx = MulDiv(x, 65536, cx) + 1;
  in.mi.dy = MulDiv(y, 65536, cy) + 1;
  in.mi.dwFlags = flags | MOUSEEVENTF_ABSOLUTE;
  return in;
}

int CmdClick(bool moveOnly, int argc, wchar_t** argv) {
  if (argc < 2) return Usage();
  int x = _wtoi(argv[0]), y = _wtoi(argv[1]);
  std::wstring button = argc > 2 ? argv[2] : L"left";
  // The pointer is moved before any button event, and nothing is sent until the button name has
  // been checked. With "move" the list holds just this one event.
  std::vector<INPUT> in = {Mouse(MOUSEEVENTF_MOVE, x, y)};
  if (!moveOnly) {
    DWORD down = MOUSEEVENTF_LEFTDOWN, up = MOUSEEVENTF_LEFTUP;
    if (button == L"right") {
      down = MOUSEEVENTF_RIGHTDOWN;
      up = MOUSEEVENTF_RIGHTUP;
    } else if (button != L"left" && button != L"double") {
      return Usage();
    }
    int times = button == L"double" ? 2 : 1;
    // A double click is two complete clicks in one batch, five events with the first move, so the
    // second press comes well within the double-click time.
    for (int i = 0; i < times; ++i) {
      in.push_back(Mouse(down | MOUSEEVENTF_MOVE, x, y));
      in.push_back(Mouse(up | MOUSEEVENTF_MOVE, x, y));
    }
  }
  return SendInput(static_cast<UINT>(in.size()), in.data(), sizeof(INPUT)) == in.size() ? 0 : 2;
}

int CmdForeground(int argc, wchar_t** argv) {
  // Windows may refuse a change of the foreground window; that gives 1, not 2.
  if (argc > 0) return SetForegroundWindow(ParseHwnd(argv[0])) ? 0 : 1;
  Out(L"0x%llX\n", Hex(GetForegroundWindow()));
  return 0;
}

int CmdScreen() {
  Out(L"%d %d\n", GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
  return 0;
}

int CmdHighContrast(int argc, wchar_t** argv) {
  HIGHCONTRASTW hc = {};
  hc.cbSize = sizeof(hc);
  if (argc >= 1) {
    const std::wstring what = argv[0];
    if (what != L"on" && what != L"off") return Usage();
    // The flags are built from nothing instead of being read first, so other high contrast options
    // that were set are cleared.
    hc.dwFlags = HCF_AVAILABLE | (what == L"on" ? HCF_HIGHCONTRASTON : 0);
    if (!SystemParametersInfoW(SPI_SETHIGHCONTRAST, sizeof(hc), &hc,
                               SPIF_UPDATEINIFILE | SPIF_SENDCHANGE)) {
      std::fprintf(stderr, "SPI_SETHIGHCONTRAST failed: %lu\n", GetLastError());
      return 1;
    }
  }
  // The setting is read back into a fresh structure, so the printed line tells what the system
  // holds, not what was asked for. Without an argument this is all the command does.
  HIGHCONTRASTW now = {};
  now.cbSize = sizeof(now);
  if (!SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof(now), &now, 0)) {
    std::fprintf(stderr, "SPI_GETHIGHCONTRAST failed: %lu\n", GetLastError());
    return 1;
  }
  Out(L"on=%d\n", (now.dwFlags & HCF_HIGHCONTRASTON) ? 1 : 0);
  return 0;
}

const UINT kTrayCallback = WM_APP + 1;
// Shared by CmdTrayIcon, which fills it before the first NIM_ADD, and TrayProbeProc, which needs
// the same owner and id to ask about the icon or add it again.
NOTIFYICONDATAW g_trayIcon;
bool g_readd;

LRESULT CALLBACK TrayProbeProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  // The number of a registered message is known only at run time, so it is compared with an if and
  // cannot be a case label.
  static const UINT taskbarCreated = RegisterWindowMessageW(L"TaskbarCreated");
  if (msg == taskbarCreated) {
    // Whether the new taskbar still has the icon (it should not), then, as a
    // well-behaved tray program, the icon again if asked to.
    Out(L"taskbarcreated\n");
    // NIM_MODIFY succeeds only for an icon the taskbar knows, so with unchanged data it serves as
    // a test for presence.
    Out(L"present=%d\n", Shell_NotifyIconW(NIM_MODIFY, &g_trayIcon) ? 1 : 0);
    if (g_readd) Out(L"readded=%d\n", Shell_NotifyIconW(NIM_ADD, &g_trayIcon) ? 1 : 0);
    return 0;
  }
  if (msg == kTrayCallback) {
    const wchar_t* name = nullptr;
    // With no NIM_SETVERSION sent, the callback carries the mouse message itself in lp. Others,
    // such as mouse moves, get no name and print nothing.
    switch (LOWORD(lp)) {
      case WM_LBUTTONDOWN:
        name = L"WM_LBUTTONDOWN";
        break;
      case WM_LBUTTONUP:
        name = L"WM_LBUTTONUP";
        break;
      case WM_LBUTTONDBLCLK:
        name = L"WM_LBUTTONDBLCLK";
        break;
      case WM_RBUTTONDOWN:
        name = L"WM_RBUTTONDOWN";
        break;
      case WM_RBUTTONUP:
        name = L"WM_RBUTTONUP";
        break;
      case WM_CONTEXTMENU:
        name = L"WM_CONTEXTMENU";
        break;
    }
    if (name) Out(L"callback=%ls\n", name);
    return 0;
  }
  return DefWindowProcW(hwnd, msg, wp, lp);
}

// A tray icon of its own shows that Shell_NotifyIcon reaches a taskbar and
// that clicks on the icon come back.
int CmdTrayIcon(int argc, wchar_t** argv) {
  if (argc < 1) return Usage();
  DWORD lifetime = wcstoul(argv[0], nullptr, 0);
  g_readd = argc > 2 && wcscmp(argv[2], L"readd") == 0;
  WNDCLASSW wc = {};
  wc.lpfnWndProc = TrayProbeProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"ProbeTrayOwner";
  // Under "serve" this can run more than once in a process. The class then exists already, the
  // call fails and the earlier registration is used, so the result is not checked.
  RegisterClassW(&wc);
  // An ordinary top-level window that is never shown. A message-only window would not do, since
  // "TaskbarCreated" is a broadcast and those do not receive it.
  HWND owner = CreateWindowW(wc.lpszClassName, L"probe tray", 0, 0, 0, 0, 0, nullptr, nullptr,
                             wc.hInstance, nullptr);
  NOTIFYICONDATAW& nid = g_trayIcon;
  nid = {};
  nid.cbSize = sizeof nid;
  nid.hWnd = owner;
  nid.uID = 1;
  nid.uFlags = NIF_ICON | NIF_MESSAGE | NIF_TIP;
  nid.uCallbackMessage = kTrayCallback;
  nid.hIcon = LoadIconW(nullptr, MAKEINTRESOURCEW(32516));  // IDI_INFORMATION
  // szTip has 128 elements; copying at most 127 leaves the last one at the zero that clearing the
  // structure gave it.
  wcsncpy(nid.szTip, argc > 1 ? argv[1] : L"probe", 127);
  BOOL added = Shell_NotifyIconW(NIM_ADD, &nid);
  Out(L"added=%d\n", added ? 1 : 0);
  if (!added) return 1;
  DWORD start = GetTickCount();
  while (GetTickCount() - start < lifetime) {
    // Wakes for a message or after 50 ms at the latest, so the lifetime is checked even when
    // nothing happens. Without the message loop no callback would reach TrayProbeProc.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  }
  // If the taskbar was restarted and the icon not added again, there is nothing left to delete and
  // this prints removed=0.
  BOOL removed = Shell_NotifyIconW(NIM_DELETE, &nid);
  Out(L"removed=%d\n", removed ? 1 : 0);
  DestroyWindow(owner);
  return 0;
}

UINT g_listenFor;
bool g_heard;

LRESULT CALLBACK ListenProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == g_listenFor && !g_heard) {
    g_heard = true;
    // For WM_SETTINGCHANGE a nonzero lp points to the name of what changed, so the text is printed
    // and the address, which means nothing to a script, is not. For other messages lp is printed
    // as a number and never followed.
    if (msg == WM_SETTINGCHANGE && lp)
      Out(L"received wp=%llu lp=nonzero text=%ls\n", static_cast<unsigned long long>(wp),
          Quote(reinterpret_cast<const wchar_t*>(lp)).c_str());
    else
      Out(L"received wp=%llu lp=%lld\n", static_cast<unsigned long long>(wp),
          static_cast<long long>(lp));
    return 0;
  }
  return DefWindowProcW(hwnd, msg, wp, lp);
}

// Broadcasts reach top-level windows only, visible or not: this one is hidden.
int CmdListen(int argc, wchar_t** argv) {
  if (argc < 1) return Usage();
  wchar_t* end = nullptr;
  g_listenFor = static_cast<UINT>(wcstoul(argv[0], &end, 0));
  if (*end) g_listenFor = RegisterWindowMessageW(argv[0]);
  DWORD timeout = argc > 1 ? wcstoul(argv[1], nullptr, 0) : 10000;
  WNDCLASSW wc = {};
  wc.lpfnWndProc = ListenProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"ProbeListener";
  RegisterClassW(&wc);
  HWND window = CreateWindowW(wc.lpszClassName, L"probe listener", WS_POPUP, 0, 0, 0, 0, nullptr,
                              nullptr, wc.hInstance, nullptr);
  if (!window) return 2;
  // Printed once the window exists, so a script that waits for this line can send its message
  // without losing it.
  Out(L"listening hwnd=0x%llX\n", Hex(window));
  DWORD start = GetTickCount();
  while (!g_heard && GetTickCount() - start < timeout) {
    // Messages sent from other processes arrive inside PeekMessageW, which calls ListenProc
    // directly; only posted ones pass through DispatchMessageW. Both need this loop to run.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  }
  DestroyWindow(window);
  return g_heard ? 0 : 1;
}

int CmdShell(int argc, wchar_t** argv) {
  if (argc < 1) return Usage();
  std::wstring what = argv[0];
  UINT command = what == L"restart"    ? classic_shell::kCommandRestart
                 : what == L"relayout" ? classic_shell::kCommandRelayout
                 : what == L"quit"     ? classic_shell::kCommandQuit
                                       : 0;
  if (!command) return Usage();
  // Message-only windows are not found by a normal top-level search; HWND_MESSAGE as the parent
  // looks among them.
  HWND control = FindWindowExW(HWND_MESSAGE, nullptr, classic_shell::kControlClass, nullptr);
  if (!control) {
    std::fputs("no classic shell is running\n", stderr);
    return 2;
  }
  DWORD_PTR result = 0;
  if (!SendMessageTimeoutW(control, command, 0, 0, SMTO_ABORTIFHUNG, 20000, &result)) return 2;
  // Only an answer of exactly 1 counts as done. Any other answer, or none within 20000 ms, gives
  // 2.
  return result == 1 ? 0 : 2;
}

// The taskbar's state as any program asks the shell for it.
int CmdAppBar(int argc, wchar_t** argv) {
  if (argc < 1) return Usage();
  APPBARDATA abd = {};
  abd.cbSize = sizeof abd;
  const std::wstring what = argv[0];
  // "set" without a state does not match here and ends in the usage text through the branch below.
  if (what == L"set" && argc > 1) {
    abd.hWnd = FindWindowW(L"Shell_TrayWnd", nullptr);
    abd.lParam = static_cast<LPARAM>(wcstoul(argv[1], nullptr, 0));
    SHAppBarMessage(ABM_SETSTATE, &abd);
  } else if (what != L"state") {
    return Usage();
  }
  // Asked again after a set as well, so the line shows the state the shell now reports and not the
  // number passed in.
  const UINT_PTR state = SHAppBarMessage(ABM_GETSTATE, &abd);
  Out(L"state=%lu autohide=%d\n", static_cast<unsigned long>(state),
      (state & ABS_AUTOHIDE) ? 1 : 0);
  return 0;
}

// Declared ahead because CmdServe runs commands through Dispatch, which in turn needs all the
// commands defined before it.
int Dispatch(int argc, wchar_t** argv);

// The reverse of Utf8, with the same measuring call and the same early return for empty input.
std::wstring Wide(const std::string& s) {
  if (s.empty()) return std::wstring();
  int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
  std::wstring out(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), out.data(), n);
  return out;
}

// Words of one command line: bare, or in double quotes with \" and \\ inside.
std::vector<std::wstring> SplitWords(const std::wstring& line) {
  std::vector<std::wstring> words;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && iswspace(line[i])) ++i;
    if (i >= line.size()) break;
    std::wstring w;
    if (line[i] == L'"') {
      for (++i; i < line.size() && line[i] != L'"'; ++i) {
        // Inside quotes a backslash is dropped and the next character taken as it is, so \" does
        // not end the word. Bare words keep their backslashes, which lets a Windows path be given
        // without quotes.
        if (line[i] == L'\\' && i + 1 < line.size()) ++i;
        w += line[i];
      }
      // Steps over the closing quote. A pair of quotes with nothing inside still gives an empty
      // word, and a missing closing quote lets the word run to the end of the line.
      ++i;
    } else {
      while (i < line.size() && !iswspace(line[i])) w += line[i++];
    }
    words.push_back(w);
  }
  return words;
}

// One probe for a whole scenario: starting a Windows program under Wine takes
// half a second, a command here a few milliseconds. Each command's output is
// followed by "exit <code>".
int CmdServe() {
  Out(L"ready\n");
  std::string line;
  char buf[1024];
  while (std::fgets(buf, sizeof buf, stdin)) {
    line += buf;
    // fgets delivers at most 1023 bytes at a time, so a longer line is collected over several
    // rounds and handled only when its newline has come.
    if (line.empty() || line.back() != '\n') continue;
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    std::vector<std::wstring> words = SplitWords(Wide(line));
    line.clear();
    if (words.empty()) continue;
    if (words[0] == L"quit") break;
    std::vector<wchar_t*> args;
    // The pointers lead into the strings of `words`, which must stay unchanged until Dispatch
    // returns. The null at the end follows the convention of argv.
    for (std::wstring& w : words) args.push_back(w.data());
    args.push_back(nullptr);
    int rc = Dispatch(static_cast<int>(words.size()), args.data());
    // Error text has to be out before the "exit" line, which tells the reader that the answer is
    // complete.
    std::fflush(stderr);
    Out(L"exit %d\n", rc);
  }
  return 0;
}

// Keys held by another program, as a second hotkey tool holds them.
int CmdHotkey(int argc, wchar_t** argv) {
  if (argc < 2) return Usage();
  const UINT mods = wcstoul(argv[0], nullptr, 0);
  const UINT vk = wcstoul(argv[1], nullptr, 0);
  // With no window the hotkey belongs to this thread and its messages go to the thread's queue.
  // The call fails if the combination is already registered elsewhere, which is what held=0
  // reports.
  if (!RegisterHotKey(nullptr, 1, mods, vk)) {
    Out(L"held=0 error=%lu\n", GetLastError());
    return 1;
  }
  Out(L"held=1\n");
  // Without a file the loop is skipped and the keys are released at once, so the command only
  // tests whether they are free. With one, the messages of the held keys are drained while the
  // file is awaited.
  while (argc > 2 && GetFileAttributesW(argv[2]) == INVALID_FILE_ATTRIBUTES) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  }
  UnregisterHotKey(nullptr, 1);
  if (argc > 2) Out(L"released\n");
  return 0;
}

// argv[0] is the command name.
int Dispatch(int argc, wchar_t** argv) {
  std::wstring cmd = argv[0];
  // The commands get their arguments without the name, so argv[0] in a command is its first real
  // argument. An unknown name ends in the usage text and 2.
  int n = argc - 1;
  wchar_t** a = argv + 1;
  if (cmd == L"tree") return CmdTree(n, a);
  if (cmd == L"find") return CmdFind(n, a);
  if (cmd == L"info") return CmdInfo(n, a);
  if (cmd == L"visible") return CmdVisible(n, a);
  if (cmd == L"show") return CmdShow(n, a);
  if (cmd == L"text") return CmdText(n, a);
  if (cmd == L"rect") return CmdRect(n, a);
  if (cmd == L"listview") return CmdListView(n, a);
  if (cmd == L"lvitems") return CmdLvItems(n, a);
  if (cmd == L"send") return CmdSendPost(false, n, a);
  if (cmd == L"post") return CmdSendPost(true, n, a);
  if (cmd == L"wait") return CmdWait(false, n, a);
  if (cmd == L"gone") return CmdWait(true, n, a);
  if (cmd == L"msgbox") return CmdMsgBox(n, a);
  if (cmd == L"button") return CmdButton(n, a);
  if (cmd == L"keys") return CmdKeys(n, a);
  if (cmd == L"click") return CmdClick(false, n, a);
  if (cmd == L"move") return CmdClick(true, n, a);
  if (cmd == L"foreground") return CmdForeground(n, a);
  if (cmd == L"screen") return CmdScreen();
  if (cmd == L"highcontrast") return CmdHighContrast(n, a);
  if (cmd == L"trayicon") return CmdTrayIcon(n, a);
  if (cmd == L"listen") return CmdListen(n, a);
  if (cmd == L"shell") return CmdShell(n, a);
  if (cmd == L"appbar") return CmdAppBar(n, a);
  if (cmd == L"hotkey") return CmdHotkey(n, a);
  return Usage();
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) return Usage();
  // "serve" is handled here and not in Dispatch, so a served line cannot start a second server:
  // there it counts as an unknown command.
  if (std::wstring(argv[1]) == L"serve") return CmdServe();
  return Dispatch(argc - 1, argv + 1);
}
