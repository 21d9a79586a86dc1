/*
 * Plays the part of Windows for a program under test, holding windows, registry, token, handles
 * and shell in memory. Each API call goes first to Record, which writes it to the journal and may
 * return an error planted by Fail; otherwise the call works on the in-memory state, and many then
 * note their outcome on the same journal entry through SetResult. Windows, registry handles,
 * tokens, processes and pidls take their numbers from one shared counter. An open registry handle
 * is a stored root and path, looked up again at each use. The registry helpers for tests reach the
 * same key tree by a textual path and leave no trace in the journal.
 */
#include "platform/sim/sim_windows.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <stdexcept>

namespace sim {

namespace {

// toupper is only defined for values of an unsigned char, so a negative char must be converted
// first.
char Up(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

// Equality that ignores case, used for window class names and registry root names.
bool SameText(const std::string& a, const std::string& b) {
  // The sizes must be compared first: this form of std::equal reads as many characters of b as a
  // has.
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return Up(x) == Up(y); });
}

std::string Dec(std::int64_t v) { return std::to_string(v); }
std::string Bool(bool b) { return b ? "TRUE" : "FALSE"; }

// Either right makes an open count as writing, which is what a write-denied key refuses.
bool Writes(DWord access) { return (access & (kKeySetValue | kKeyCreateSubKey)) != 0; }

}  // namespace

// Orders strings without regard to case. In a container that uses it, "Run" and "RUN" are neither
// less than the other and so are one key; the first spelling stored is the one kept.
bool CaseLess::operator()(const std::string& a, const std::string& b) const {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                      [](char x, char y) { return Up(x) < Up(y); });
}

SimWindows::SimWindows() {
  // Indexing creates the empty root. RootKey only finds and never inserts, so these three are the
  // predefined keys that can be resolved.
  roots_[kHkeyClassesRoot];
  roots_[kHkeyCurrentUser];
  roots_[kHkeyLocalMachine];
  // The desktop goes into the window map but not into the top-level list, so FindWindowA and
  // FindWindowExA do not return it. Its handle is fixed and must match the one GetDesktopWindow
  // answers.
  Window& desktop = windows_[0x10010];  // the desktop window
  desktop.handle = 0x10010;
  desktop.className = "#32769";
  InitUi();
}

// ---------------------------------------------------------------- journal

std::string SimWindows::Hex(std::uint64_t v) {
  // Upper-case digits without padding: 255 gives "0xFF". A negative LParam cast to 64 bits shows
  // in full, so -1 gives sixteen F digits.
  char buf[32];
  std::snprintf(buf, sizeof buf, "0x%llX", static_cast<unsigned long long>(v));
  return buf;
}

// Keeps a missing string apart from an empty one in the journal: NULL against a pair of quotes.
std::string SimWindows::Quote(const OptStr& s) { return s ? "\"" + *s + "\"" : "NULL"; }

// Predefined roots are shown by name, handles from an open or create call as hex numbers.
std::string SimWindows::KeyName(HKey key) {
  switch (key) {
    case kHkeyClassesRoot:
      return "HKEY_CLASSES_ROOT";
    case kHkeyCurrentUser:
      return "HKEY_CURRENT_USER";
    case kHkeyLocalMachine:
      return "HKEY_LOCAL_MACHINE";
    default:
      return Hex(key);
  }
}

// Journals the call and looks for a planted failure. An empty result means the caller should go
// on; a value is the error to report, and callers then return before they touch any state. The
// entry is added before the rules are searched, so failed calls appear in the journal too.
std::optional<Long> SimWindows::Record(const std::string& name, const std::string& args) {
  journal_.push_back(Call{name, args, ""});
  const std::string text = journal_.back().Text();
  // Rules are tried in the order they were added and the first match wins, so only that one is
  // used up. Two rules with times 1 for the same call therefore fail the first call with the first
  // error and the second call with the second.
  for (auto& rule : rules_) {
    if (rule.times == 0 || rule.fn != name || text.find(rule.contains) == std::string::npos)
      continue;
    // A positive count runs down to 0, where the rule is spent and skipped. A negative count is
    // never lowered, so such a rule fails every matching call.
    if (rule.times > 0) --rule.times;
    journal_.back().result = "failed " + Dec(rule.error);
    return rule.error;
  }
  return std::nullopt;
}

// Writes to the newest journal entry, so it belongs to whichever call was recorded last.
void SimWindows::SetResult(const std::string& result) {
  if (!journal_.empty()) journal_.back().result = result;
}

void SimWindows::Fail(const std::string& fn, const std::string& contains, Long error, int times) {
  // A rule for a call that returns nothing could never show: the test that
  // sets it would pass for the wrong reason.
  static const std::set<std::string> kReturnsNothing = {
      "DispatchMessageA", "PostQuitMessage", "ExitProcess",    "ILFree",
      "SHChangeNotify",   "EndPaint",        "SetCrashHandler"};
  if (kReturnsNothing.count(fn))
    throw std::invalid_argument(fn + " returns nothing, so it cannot be made to fail");
  rules_.push_back(Rule{fn, contains, error, times});
}

std::vector<std::string> SimWindows::JournalTexts() const {
  std::vector<std::string> out;
  for (const auto& c : journal_) out.push_back(c.Text());
  return out;
}

std::vector<std::string> SimWindows::Calls(const std::string& fn) const {
  std::vector<std::string> out;
  for (const auto& c : journal_)
    if (c.name == fn) out.push_back(c.Text());
  return out;
}

std::vector<PostedMessage> SimWindows::TakePosted() {
  std::vector<PostedMessage> out(posted_.begin(), posted_.end());
  posted_.clear();
  return out;
}

// ---------------------------------------------------------------- windows

std::vector<Hwnd>& SimWindows::Siblings(Hwnd parent) {
  // Parent 0 stands for the top-level list. For an unknown parent, at() throws rather than
  // creating a window by accident.
  return parent ? windows_.at(parent).children : topLevel_;
}

Hwnd SimWindows::AddWindow(const std::string& className, const std::string& title, Hwnd parent,
                           bool visible) {
  // The counter is shared with the other kinds of handle, each with its own base. With the counter
  // at 8, a registry handle would be 0x5020 and a window made next 0x10024.
  const Hwnd h = 0x10000 + (nextHandle_++) * 4;
  Window& w = windows_[h];
  w.handle = h;
  w.className = className;
  w.title = title;
  w.parent = parent;
  w.visible = visible;
  auto& sib = Siblings(parent);
  // This order is the search order of FindWindowA and FindWindowExA: of two matching top-level
  // windows the one added last is found, of two matching children the one added first.
  if (parent)
    sib.push_back(h);
  else
    sib.insert(sib.begin(), h);
  return h;
}

// Each parent must be added before its children, since they need its handle. The taskbar is added
// after Progman and so lies above it.
SimWindows::Shell SimWindows::AddClassicShell(int iconCount) {
  Shell s{};
  s.progman = AddWindow("Progman", "Program Manager");
  s.defView = AddWindow("SHELLDLL_DefView", "", s.progman);
  s.listView = AddWindow("SysListView32", "", s.defView);
  for (int i = 0; i < iconCount; ++i) WindowOf(s.listView).items.push_back("Icon " + Dec(i + 1));
  s.trayWnd = AddWindow("Shell_TrayWnd", "");
  s.startButton = AddWindow("Button", "Start", s.trayWnd);
  s.trayNotify = AddWindow("TrayNotifyWnd", "", s.trayWnd);
  s.clock = AddWindow("TrayClockWClass", "12:00", s.trayNotify);
  s.rebar = AddWindow("ReBarWindow32", "", s.trayWnd);
  s.quickLaunch = AddWindow("ToolbarWindow32", "Quick Launch", s.rebar);
  s.taskSw = AddWindow("MSTaskSwWClass", "Running Applications", s.rebar);
  s.tabs = AddWindow("SysTabControl32", "Tasks", s.taskSw);
  return s;
}

// Throws for an unknown handle, so that a mistake in a test shows at once instead of creating an
// empty window.
Window& SimWindows::WindowOf(Hwnd hwnd) {
  auto it = windows_.find(hwnd);
  if (it == windows_.end()) throw std::out_of_range("no simulated window " + Hex(hwnd));
  return it->second;
}

bool SimWindows::HasWindow(Hwnd hwnd) const { return windows_.count(hwnd) != 0; }

void SimWindows::RemoveWindow(Hwnd hwnd) {
  if (!HasWindow(hwnd)) return;
  // Works on a copy of the child list, because each recursive call erases its window from the
  // original while the loop runs.
  for (Hwnd child : std::vector<Hwnd>(windows_[hwnd].children)) RemoveWindow(child);
  // The window must leave its parent's list while its own entry still exists, as the parent is
  // read from that entry.
  auto& sib = Siblings(windows_[hwnd].parent);
  sib.erase(std::remove(sib.begin(), sib.end(), hwnd), sib.end());
  windows_.erase(hwnd);
  surfaces_.erase(hwnd);
}

Hwnd SimWindows::FindWindowA(const OptStr& className, const OptStr& title) {
  if (Record("FindWindowA", Quote(className) + ", " + Quote(title))) return 0;
  Hwnd found = 0;
  for (Hwnd h : topLevel_) {
    const Window& w = windows_[h];
    // A missing class or title matches anything. Classes are compared without regard to case,
    // titles exactly.
    if ((!className || SameText(w.className, *className)) && (!title || w.title == *title)) {
      found = h;
      break;
    }
  }
  SetResult(Hex(found));
  return found;
}

Hwnd SimWindows::FindWindowExA(Hwnd parent, Hwnd childAfter, const OptStr& className,
                               const OptStr& title) {
  if (Record("FindWindowExA",
             Hex(parent) + ", " + Hex(childAfter) + ", " + Quote(className) + ", " + Quote(title)))
    return 0;
  Hwnd found = 0;
  // An unknown parent finds nothing; without this check Siblings would throw.
  if (parent == 0 || HasWindow(parent)) {
    const auto& sib = Siblings(parent);
    auto it = sib.begin();
    // The search starts just behind childAfter, so passing the last result back in walks through
    // all matches. If childAfter is not among these siblings, the iterator stays at the end and
    // nothing is found.
    if (childAfter) {
      it = std::find(sib.begin(), sib.end(), childAfter);
      if (it != sib.end()) ++it;
    }
    for (; it != sib.end(); ++it) {
      const Window& w = windows_[*it];
      if ((!className || SameText(w.className, *className)) && (!title || w.title == *title)) {
        found = *it;
        break;
      }
    }
  }
  SetResult(Hex(found));
  return found;
}

bool SimWindows::IsWindowVisible(Hwnd hwnd) {
  if (Record("IsWindowVisible", Hex(hwnd))) return false;
  bool visible = HasWindow(hwnd);
  // A window counts as visible only if it and every ancestor are. The walk ends at the first
  // hidden window or after the top-level one, whose parent is 0; an unknown handle never enters
  // it.
  for (Hwnd h = hwnd; visible && h; h = windows_[h].parent) visible = windows_[h].visible;
  SetResult(Bool(visible));
  return visible;
}

LResult SimWindows::SendMessageA(Hwnd hwnd, DWord msg, WParam wParam, LParam lParam) {
  if (Record("SendMessageA", Hex(hwnd) + ", " + Hex(msg) + ", " + Hex(wParam) + ", " +
                                 Hex(static_cast<std::uint64_t>(lParam))))
    return 0;
  if (!HasWindow(hwnd)) {
    SetResult("0");
    return 0;
  }
  Window& w = windows_[hwnd];
  LResult r = 0;
  // A procedure takes precedence over the built-in list view, even for a window of that class. A
  // window with neither answers 0 to every message.
  if (w.proc) {
    r = w.proc(hwnd, msg, wParam, lParam);
  } else if (SameText(w.className, "SysListView32")) {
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
        // Keeps the first and last item index of each redraw request in order, so repeated
        // requests stay visible as separate entries.
        w.redrawRanges.emplace_back(static_cast<std::int64_t>(wParam), lParam);
        r = 1;
        break;
      default:
        break;
    }
  }
  SetResult(Dec(r));
  return r;
}

// Delivers nothing to the window: the call is journaled, answers 1 and hands back a result of 0,
// whether or not the window exists.
LResult SimWindows::SendMessageTimeoutA(Hwnd hwnd, DWord msg, WParam wParam, LParam lParam,
                                        DWord flags, DWord timeoutMs, std::uint64_t* result) {
  if (Record("SendMessageTimeoutA", Hex(hwnd) + ", " + Hex(msg) + ", " + Hex(wParam) + ", " +
                                        Hex(static_cast<std::uint64_t>(lParam)) + ", " +
                                        Hex(flags) + ", " + Dec(timeoutMs)))
    return 0;
  if (result) *result = 0;
  SetResult("1");
  return 1;
}

Hwnd SimWindows::GetDesktopWindow() {
  if (Record("GetDesktopWindow", "")) return 0;
  return 0x10010;
}

bool SimWindows::SetForegroundWindow(Hwnd hwnd) {
  if (Record("SetForegroundWindow", Hex(hwnd))) return false;
  return HasWindow(hwnd);
}

// ---------------------------------------------------------------- registry

std::vector<std::string> SimWindows::Split(const std::string& path) {
  std::vector<std::string> parts;
  std::string cur;
  for (char c : path) {
    if (c == '\\') {
      if (!cur.empty()) parts.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) parts.push_back(cur);
  return parts;
}

RegKey* SimWindows::RootKey(HKey root) {
  auto it = roots_.find(root);
  return it == roots_.end() ? nullptr : &it->second;
}

// Walks from the root along the path and returns null once a part is missing. The denied flag is
// set if the root or any key met on the way is write-denied, so a denial also covers everything
// below that key. The pointer is into the live tree and ends with the key.
RegKey* SimWindows::Resolve(HKey root, const std::vector<std::string>& path, bool* denied) {
  RegKey* k = RootKey(root);
  bool deny = k && k->denyWrite;
  for (const auto& part : path) {
    if (!k) break;
    auto it = k->subkeys.find(part);
    k = it == k->subkeys.end() ? nullptr : &it->second;
    if (k && k->denyWrite) deny = true;
  }
  if (denied) *denied = deny;
  return k;
}

// Turns a predefined root or an open handle into root, path and granted access. Roots have an
// empty path and full access. A handle whose key has been deleted no longer resolves and is
// reported as invalid; if the key is created again at that path, the handle works again.
bool SimWindows::ResolveHandle(HKey key, HKey* root, std::vector<std::string>* path,
                               DWord* access) {
  if (RootKey(key)) {
    *root = key;
    path->clear();
    *access = kKeyAllAccess;
    return true;
  }
  auto it = openKeys_.find(key);
  if (it == openKeys_.end()) return false;
  *root = it->second.root;
  *path = it->second.path;
  *access = it->second.access;
  return Resolve(*root, *path) != nullptr;
}

// The result is zeroed before anything can fail, so every error leaves the caller with handle 0.
Long SimWindows::RegOpenKeyExA(HKey rootKey, const std::string& subKey, DWord options, DWord access,
                               HKey* result) {
  *result = 0;
  if (auto e = Record("RegOpenKeyExA", KeyName(rootKey) + ", " + Quote(subKey) + ", " +
                                           Dec(options) + ", " + Hex(access)))
    return *e;
  HKey root;
  std::vector<std::string> path;
  DWord parentAccess;
  if (!ResolveHandle(rootKey, &root, &path, &parentAccess)) {
    SetResult("6");
    return kErrorInvalidHandle;
  }
  // The subkey is relative to the given key, so the stored path always starts at the root. An
  // empty subkey opens the same key once more under a new handle.
  for (const auto& p : Split(subKey)) path.push_back(p);
  bool denied = false;
  if (!Resolve(root, path, &denied)) {
    SetResult("2");
    return kErrorFileNotFound;
  }
  // A write-denied key can still be opened for reading; only a request for write rights is
  // refused. Calls on the new handle later rely on the access checked here.
  if (denied && Writes(access)) {
    SetResult("5");
    return kErrorAccessDenied;
  }
  *result = 0x5000 + (nextHandle_++) * 4;
  openKeys_[*result] = OpenKey{root, path, access};
  SetResult("0 " + Hex(*result));
  return kErrorSuccess;
}

Long SimWindows::RegCreateKeyExA(HKey rootKey, const std::string& subKey, DWord options,
                                 DWord access, HKey* result, DWord* disposition) {
  *result = 0;
  if (auto e = Record("RegCreateKeyExA", KeyName(rootKey) + ", " + Quote(subKey) + ", " +
                                             Dec(options) + ", " + Hex(access)))
    return *e;
  HKey root;
  std::vector<std::string> path;
  DWord parentAccess;
  if (!ResolveHandle(rootKey, &root, &path, &parentAccess)) {
    SetResult("6");
    return kErrorInvalidHandle;
  }
  const auto parts = Split(subKey);
  bool denied = false;
  std::vector<std::string> full = path;
  for (const auto& p : parts) full.push_back(p);
  // If the full path exists, this is an ordinary open with the same denial check as RegOpenKeyExA;
  // otherwise the missing keys are made below.
  RegKey* k = Resolve(root, full, &denied);
  DWord disp = kRegOpenedExistingKey;
  if (!k) {
    // Creating needs write access where the new keys go.
    RegKey* cur = Resolve(root, path, &denied);
    bool deny = denied;
    // Goes down to the deepest key that exists, which is where the first new key would go. For
    // "A\\B" with A present, it stops at A, and a denial on A or on anything above it refuses the
    // call.
    for (const auto& p : parts) {
      if (cur->denyWrite) deny = true;
      auto it = cur->subkeys.find(p);
      if (it == cur->subkeys.end()) break;
      cur = &it->second;
    }
    if (deny || cur->denyWrite) {
      SetResult("5");
      return kErrorAccessDenied;
    }
    // Starts again from the parent and creates what is missing. This comes only after the denial
    // check, so a refused call leaves no half-made path behind.
    cur = Resolve(root, path);
    for (const auto& p : parts) cur = &cur->subkeys[p];
    disp = kRegCreatedNewKey;
  } else if (denied && Writes(access)) {
    SetResult("5");
    return kErrorAccessDenied;
  }
  // Written on success only; on any error the caller's disposition is left as it was.
  if (disposition) *disposition = disp;
  *result = 0x5000 + (nextHandle_++) * 4;
  openKeys_[*result] = OpenKey{root, full, access};
  SetResult("0 " + Hex(*result));
  return kErrorSuccess;
}

// Each out parameter may be null, so a caller can ask for the size alone. The size is that of the
// stored bytes, terminator included: a value set by SetString to "ab" reports 3.
Long SimWindows::RegQueryValueExA(HKey key, const std::string& name, DWord* type, std::string* data,
                                  DWord* size) {
  if (auto e = Record("RegQueryValueExA",
                      KeyName(key) + ", " + Quote(name) + ", " + (data ? "buffer" : "NULL")))
    return *e;
  HKey root;
  std::vector<std::string> path;
  DWord access;
  if (!ResolveHandle(key, &root, &path, &access)) {
    SetResult("6");
    return kErrorInvalidHandle;
  }
  // Cannot be null, because ResolveHandle has just found the same path.
  RegKey* k = Resolve(root, path);
  auto it = k->values.find(name);
  if (it == k->values.end()) {
    SetResult("2");
    return kErrorFileNotFound;
  }
  if (type) *type = it->second.type;
  if (size) *size = static_cast<DWord>(it->second.data.size());
  if (data) *data = it->second.data;
  SetResult("0");
  return kErrorSuccess;
}

Long SimWindows::RegSetValueExA(HKey key, const std::string& name, DWord type,
                                const std::string& data) {
  // Only the journal text loses the terminator; the stored data and the logged size keep it. "abc"
  // with its terminator is shown as "abc" with size 4.
  std::string shown = data;
  if (!shown.empty() && shown.back() == '\0') shown.pop_back();
  if (auto e = Record("RegSetValueExA", KeyName(key) + ", " + Quote(name) + ", " + Dec(type) +
                                            ", " + Quote(shown) + ", " + Dec(data.size())))
    return *e;
  HKey root;
  std::vector<std::string> path;
  DWord access;
  if (!ResolveHandle(key, &root, &path, &access)) {
    SetResult("6");
    return kErrorInvalidHandle;
  }
  // What counts is the access the handle was opened with. Write-denied keys were already refused
  // at that point, so the flag is not looked at again.
  if (!(access & kKeySetValue)) {
    SetResult("5");
    return kErrorAccessDenied;
  }
  Resolve(root, path)->values[name] = RegValue{type, data};
  SetResult("0");
  return kErrorSuccess;
}

Long SimWindows::RegDeleteValueA(HKey key, const std::string& name) {
  if (auto e = Record("RegDeleteValueA", KeyName(key) + ", " + Quote(name))) return *e;
  HKey root;
  std::vector<std::string> path;
  DWord access;
  if (!ResolveHandle(key, &root, &path, &access)) {
    SetResult("6");
    return kErrorInvalidHandle;
  }
  if (!(access & kKeySetValue)) {
    SetResult("5");
    return kErrorAccessDenied;
  }
  // erase returns the number of values removed, so 0 means there was no such value.
  if (Resolve(root, path)->values.erase(name) == 0) {
    SetResult("2");
    return kErrorFileNotFound;
  }
  SetResult("0");
  return kErrorSuccess;
}

Long SimWindows::RegDeleteKeyA(HKey rootKey, const std::string& subKey) {
  if (auto e = Record("RegDeleteKeyA", KeyName(rootKey) + ", " + Quote(subKey))) return *e;
  HKey root;
  std::vector<std::string> path;
  DWord access;
  if (!ResolveHandle(rootKey, &root, &path, &access)) {
    SetResult("6");
    return kErrorInvalidHandle;
  }
  auto parts = Split(subKey);
  // With no subkey named there is nothing to split off as the last part, so the call is refused.
  if (parts.empty()) {
    SetResult("5");
    return kErrorAccessDenied;
  }
  // The last part is the key to delete and the rest leads to its parent, since a key can only be
  // erased from its parent's map.
  const std::string last = parts.back();
  parts.pop_back();
  for (const auto& p : parts) path.push_back(p);
  bool denied = false;
  RegKey* parent = Resolve(root, path, &denied);
  // A missing key is reported before a denial, so deleting an absent key under a write-denied
  // parent gives 2 and not 5.
  if (!parent || parent->subkeys.find(last) == parent->subkeys.end()) {
    SetResult("2");
    return kErrorFileNotFound;
  }
  // The walk to the parent does not see the flag of the key itself, so that one is checked
  // separately.
  if (denied || parent->subkeys.find(last)->second.denyWrite) {
    SetResult("5");
    return kErrorAccessDenied;
  }
  parent->subkeys.erase(last);
  SetResult("0");
  return kErrorSuccess;
}

Long SimWindows::RegCloseKey(HKey key) {
  if (auto e = Record("RegCloseKey", KeyName(key))) return *e;
  // Closing a predefined root succeeds and changes nothing. A handle from an open or create call
  // closes once; a second close gives 6.
  if (RootKey(key)) return kErrorSuccess;
  if (openKeys_.erase(key) == 0) {
    SetResult("6");
    return kErrorInvalidHandle;
  }
  return kErrorSuccess;
}

// Registry helpers for tests.

RegKey* SimWindows::FromPath(const std::string& keyPath, bool create) {
  auto parts = Split(keyPath);
  if (parts.empty()) return nullptr;
  const std::string r = parts.front();
  HKey root = SameText(r, "HKCR") || SameText(r, "HKEY_CLASSES_ROOT")    ? kHkeyClassesRoot
              : SameText(r, "HKCU") || SameText(r, "HKEY_CURRENT_USER")  ? kHkeyCurrentUser
              : SameText(r, "HKLM") || SameText(r, "HKEY_LOCAL_MACHINE") ? kHkeyLocalMachine
                                                                         : 0;
  RegKey* k = RootKey(root);
  if (!k) throw std::invalid_argument("unknown registry root in " + keyPath);
  for (size_t i = 1; i < parts.size() && k; ++i) {
    if (create) {
      k = &k->subkeys[parts[i]];
    } else {
      auto it = k->subkeys.find(parts[i]);
      k = it == k->subkeys.end() ? nullptr : &it->second;
    }
  }
  return k;
}

const RegKey* SimWindows::FromPathConst(const std::string& keyPath) const {
  // Casting const away is sound here because FromPath changes the tree only when create is true.
  return const_cast<SimWindows*>(this)->FromPath(keyPath, false);
}

void SimWindows::SetValue(const std::string& keyPath, const std::string& name, DWord type,
                          const std::string& bytes) {
  FromPath(keyPath, true)->values[name] = RegValue{type, bytes};
}

void SimWindows::SetString(const std::string& keyPath, const std::string& name,
                           const std::string& text) {
  // Adds the terminating zero that registry strings carry, so the stored size is one more than the
  // text.
  SetValue(keyPath, name, kRegSz, text + std::string(1, '\0'));
}

void SimWindows::SetDword(const std::string& keyPath, const std::string& name, DWord value) {
  std::string bytes(4, '\0');
  // Stores the lowest byte first, as Windows does: 0x12345678 becomes 78 56 34 12.
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
  SetValue(keyPath, name, kRegDword, bytes);
}

void SimWindows::CreateKey(const std::string& keyPath) { FromPath(keyPath, true); }

void SimWindows::DeleteKeyTree(const std::string& keyPath) {
  auto parts = Split(keyPath);
  const std::string last = parts.back();
  parts.pop_back();
  std::string parent;
  // The trailing backslash is harmless, as Split drops empty parts. For a bare root such as "HKCU"
  // the parent path is empty, FromPath gives null and nothing is deleted.
  for (const auto& p : parts) parent += p + "\\";
  if (RegKey* k = FromPath(parent, false)) k->subkeys.erase(last);
}

void SimWindows::DenyWrite(const std::string& keyPath) {
  // Creates the key if it is missing. Through Resolve the denial then holds for all keys below it
  // as well.
  FromPath(keyPath, true)->denyWrite = true;
}

bool SimWindows::KeyExists(const std::string& keyPath) const {
  return FromPathConst(keyPath) != nullptr;
}

// Gives an empty optional both when the key is missing and when only the value is.
std::optional<RegValue> SimWindows::Value(const std::string& keyPath,
                                          const std::string& name) const {
  const RegKey* k = FromPathConst(keyPath);
  if (!k) return std::nullopt;
  auto it = k->values.find(name);
  if (it == k->values.end()) return std::nullopt;
  return it->second;
}

std::optional<std::string> SimWindows::String(const std::string& keyPath,
                                              const std::string& name) const {
  auto v = Value(keyPath, name);
  if (!v) return std::nullopt;
  std::string text = v->data;
  // Cuts at the first zero byte, so the terminator and anything after it are left out. The type of
  // the value is not looked at.
  auto nul = text.find('\0');
  if (nul != std::string::npos) text.resize(nul);
  return text;
}

std::vector<std::string> SimWindows::ValueNames(const std::string& keyPath) const {
  std::vector<std::string> out;
  if (const RegKey* k = FromPathConst(keyPath))
    for (const auto& [name, v] : k->values) out.push_back(name);
  return out;
}

std::vector<std::string> SimWindows::SubkeyNames(const std::string& keyPath) const {
  std::vector<std::string> out;
  if (const RegKey* k = FromPathConst(keyPath))
    for (const auto& [name, v] : k->subkeys) out.push_back(name);
  return out;
}

// ---------------------------------------------------------------- token, power

Handle SimWindows::GetCurrentProcess() {
  if (Record("GetCurrentProcess", "")) return 0;
  return ~Handle{0};  // the pseudo handle, as on Windows
}

bool SimWindows::OpenProcessToken(Handle process, DWord access, Handle* token) {
  *token = 0;
  if (auto e = Record("OpenProcessToken", Hex(process) + ", " + Hex(access))) return false;
  *token = 0x7000 + (nextHandle_++) * 4;
  openHandles_.insert(*token);
  SetResult(Hex(*token));
  return true;
}

bool SimWindows::LookupPrivilegeValueA(const OptStr& systemName, const std::string& name,
                                       Luid* luid) {
  if (auto e = Record("LookupPrivilegeValueA", Quote(systemName) + ", " + Quote(name)))
    return false;
  // This is the one privilege known here. Its luid, 19, is the number AdjustTokenPrivileges checks
  // for, so the two must stay the same.
  if (name != "SeShutdownPrivilege") {
    SetResult("FALSE");
    return false;
  }
  *luid = Luid{19, 0};
  return true;
}

bool SimWindows::AdjustTokenPrivileges(Handle token, bool disableAll,
                                       const TokenPrivileges& newState, DWord bufferLength,
                                       TokenPrivileges* previousState, DWord* returnLength) {
  if (auto e =
          Record("AdjustTokenPrivileges",
                 Hex(token) + ", " + Bool(disableAll) + ", {" + Dec(newState.privilegeCount) +
                     ", luid " + Dec(newState.luid.lowPart) + ", attr " + Dec(newState.attributes) +
                     "}, " + Dec(bufferLength) + ", " + (previousState ? "prev" : "NULL") +
                     ", retlen " + (returnLength ? Dec(*returnLength) : "NULL")))
    return false;
  if (!openHandles_.count(token)) {
    SetResult("FALSE");
    return false;
  }
  // The previous state has to be filled in before the change below; otherwise the caller would get
  // the new state back and could not restore the old one.
  if (previousState) {
    previousState->privilegeCount = 1;
    previousState->luid = Luid{19, 0};
    previousState->attributes = shutdownPrivilege_ ? kSePrivilegeEnabled : 0;
  }
  if (returnLength) *returnLength = 16;
  // Only a request for exactly this one privilege changes the state; other requests still succeed
  // without effect.
  if (newState.privilegeCount == 1 && newState.luid.lowPart == 19)
    shutdownPrivilege_ = (newState.attributes & kSePrivilegeEnabled) != 0;
  return true;
}

bool SimWindows::CloseHandle(Handle handle) {
  // A planted failure returns here, so the handle stays open. Otherwise it is dropped from every
  // table, and closing it a second time returns false.
  if (Record("CloseHandle", Hex(handle))) return false;
  processes_.erase(handle);
  mutexes_.erase(handle);
  return openHandles_.erase(handle) != 0;
}

bool SimWindows::ExitWindowsEx(DWord flags, DWord reserved) {
  if (Record("ExitWindowsEx", Hex(flags) + ", " + Dec(reserved))) return false;
  return exitWindowsResult;
}

bool SimWindows::SetSystemPowerState(bool suspend, bool force) {
  if (Record("SetSystemPowerState", Bool(suspend) + ", " + Bool(force))) return false;
  return powerStateResult;
}

DWord SimWindows::WaitForSingleObject(Handle handle, DWord milliseconds) {
  if (Record("WaitForSingleObject", Hex(handle) + ", " + Dec(milliseconds))) return kWaitFailed;
  // Runs before the handle is looked up, so whatever the hook changes already counts for this
  // wait.
  if (onWait) onWait();
  if (auto m = mutexes_.find(handle); m != mutexes_.end()) {
    // A mutex held elsewhere times out. An abandoned one is erased by the very test that finds it,
    // so abandonment is reported once and later waits succeed normally.
    const DWord r = mutexesOfOthers.count(m->second) ? kWaitTimeout
                    : abandoned_.erase(m->second)    ? kWaitAbandoned
                                                     : kWaitObject0;
    SetResult(Hex(r));
    return r;
  }
  auto it = processes_.find(handle);
  if (it == processes_.end()) {
    SetResult(Hex(kWaitFailed));
    return kWaitFailed;
  }
  // The count is the number of waits that still time out, whatever their length. A process started
  // with 2 gives two timeouts, and from the third wait on it has ended.
  if (it->second > 0) {
    --it->second;
    SetResult(Hex(kWaitTimeout));
    return kWaitTimeout;
  }
  return kWaitObject0;
}

// ---------------------------------------------------------------- shell

std::int64_t SimWindows::ShellExecuteA(Hwnd hwnd, const OptStr& verb, const std::string& file,
                                       const OptStr& parameters, const OptStr& directory,
                                       int showCmd) {
  // A planted error becomes the return value itself. Real ShellExecute signals failure by values
  // up to 32, so a rule needs such a number for the program to see a failure.
  if (auto e = Record("ShellExecuteA", Hex(hwnd) + ", " + Quote(verb) + ", " + Quote(file) + ", " +
                                           Quote(parameters) + ", " + Quote(directory) + ", " +
                                           Dec(showCmd)))
    return *e;
  return shellExecuteResult;
}

bool SimWindows::ShellExecuteExA(ShellExecuteInfo* info) {
  if (Record("ShellExecuteExA",
             "{cbSize " + Dec(info->cbSize) + ", fMask " + Hex(info->fMask) + ", hwnd " +
                 Hex(info->hwnd) + ", verb " + Quote(info->verb) + ", file " + Quote(info->file) +
                 ", params " + Quote(info->parameters) + ", dir " + Quote(info->directory) +
                 ", nShow " + Dec(info->nShow) + ", pidl " + Hex(info->idList) + "}"))
    return false;
  info->hProcess = 0;
  // A process handle is given only if the caller asked for one and startedProcessWaits is not
  // negative. Otherwise the call succeeds with handle 0, which the caller must be ready for.
  if ((info->fMask & kSeeMaskNoCloseProcess) && startedProcessWaits >= 0) {
    info->hProcess = 0x7000 + (nextHandle_++) * 4;
    openHandles_.insert(info->hProcess);
    // The count is copied per process, so changing startedProcessWaits later affects only
    // processes started after that.
    processes_[info->hProcess] = startedProcessWaits;
    SetResult("process " + Hex(info->hProcess));
  }
  return true;
}

// Every call hands out a new pidl, even for the same folder, which stays in the open set until
// ILFree gets it. On failure the caller sees 0.
Long SimWindows::SHGetSpecialFolderLocation(Hwnd owner, int folder, Pidl* pidl) {
  *pidl = 0;
  if (auto e = Record("SHGetSpecialFolderLocation", Hex(owner) + ", " + Dec(folder))) return *e;
  *pidl = 0x9000 + (nextHandle_++) * 4;
  openPidls_.insert(*pidl);
  return 0;
}

void SimWindows::ILFree(Pidl pidl) {
  // The answer of Record can be ignored, because Fail refuses rules for this function.
  Record("ILFree", Hex(pidl));
  openPidls_.erase(pidl);
}

void SimWindows::SHChangeNotify(Long eventId, DWord flags) {
  Record("SHChangeNotify", Hex(static_cast<DWord>(eventId)) + ", " + Hex(flags) + ", NULL, NULL");
}

// ---------------------------------------------------------------- process

std::string SimWindows::GetModuleFileNameA() {
  if (Record("GetModuleFileNameA", "NULL")) return std::string();
  return modulePath;
}

int SimWindows::MessageBoxA(Hwnd owner, const std::string& text, const std::string& caption,
                            DWord type) {
  // A planted failure answers 0, and the box is neither listed nor does its hook run.
  if (Record("MessageBoxA",
             Hex(owner) + ", " + Quote(text) + ", " + Quote(caption) + ", " + Hex(type)))
    return 0;
  // The box's own loop takes a waiting WM_QUIT and posts it again.
  boxes_.push_back(Box{text, caption, type, quitPosted_});
  // The box is listed before the hook runs, so the hook can already see it, and its quit flag
  // tells the state at opening.
  if (onMessageBox) onMessageBox();
  return kIdOk;
}

// Only journals the call. Unlike the real function it returns, so the code after it goes on
// running.
void SimWindows::ExitProcess(DWord exitCode) { Record("ExitProcess", std::to_string(exitCode)); }

void SimWindows::SetCrashHandler(std::function<void()> onCrash) {
  Record("SetCrashHandler", "");
  crashHandler_ = std::move(onCrash);
}

// Lets a test set off the handler given to SetCrashHandler; without one, only the journal entry is
// made.
void SimWindows::Crash() {
  Record("Crash", "");
  if (crashHandler_) crashHandler_();
}

}  // namespace sim
