// A simulated Windows for host tests.
//
// It keeps a registry tree, a window tree with list views, a process token and
// a few shell objects, answers the WinApi calls from them, and writes every
// call into a journal in the order it was made. Tests arrange the world with
// the helper methods, act on the logic, then read the journal and the state.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/win_api.h"

namespace sim {

using namespace win;

struct CaseLess {
  bool operator()(const std::string& a, const std::string& b) const;
};

struct RegValue {
  DWord type = kRegNone;
  std::string data;  // raw bytes; strings carry their terminating NUL
};

struct RegKey {
  std::map<std::string, RegKey, CaseLess> subkeys;
  std::map<std::string, RegValue, CaseLess> values;
  bool denyWrite = false;  // applies to the key and everything below it
};

// One journal line: the call's name, its arguments as text, and its result.
struct Call {
  std::string name;
  std::string args;
  std::string result;
  std::string Text() const { return name + "(" + args + ")"; }
};

struct Window {
  Hwnd handle = 0;
  std::string className;
  std::string title;
  Hwnd parent = 0;
  bool visible = true;            // the window's own WS_VISIBLE
  std::vector<Hwnd> children;     // z-order, top first
  // List view state (class "SysListView32").
  DWord textColor = kClrDefault;
  DWord textBkColor = kClrDefault;
  std::vector<std::string> items;
  std::vector<std::pair<std::int64_t, std::int64_t>> redrawRanges;
  WindowProc proc;                // windows of the program under test
};

struct PostedMessage {
  Hwnd hwnd;
  DWord msg;
  WParam wParam;
  LParam lParam;
};

class SimWindows : public WinApi {
 public:
  SimWindows();

  // ---- arranging the world ----
  // Adds a window on top of its siblings (top-level) or after them (child).
  Hwnd AddWindow(const std::string& className, const std::string& title = "", Hwnd parent = 0,
                 bool visible = true);
  // Builds the shell the program expects: desktop, list view, taskbar parts.
  struct Shell {
    Hwnd progman, defView, listView, trayWnd, startButton, rebar, taskSw, tabs, quickLaunch,
        trayNotify, clock;
  };
  Shell AddClassicShell(int iconCount = 3);
  Window& WindowOf(Hwnd hwnd);
  bool HasWindow(Hwnd hwnd) const;
  void RemoveWindow(Hwnd hwnd);

  // Registry paths are written "HKCU\Software\...", roots HKCR, HKCU, HKLM.
  void SetValue(const std::string& keyPath, const std::string& name, DWord type,
                const std::string& bytes);
  void SetString(const std::string& keyPath, const std::string& name, const std::string& text);
  void SetDword(const std::string& keyPath, const std::string& name, DWord value);
  void CreateKey(const std::string& keyPath);
  void DeleteKeyTree(const std::string& keyPath);
  void DenyWrite(const std::string& keyPath);
  bool KeyExists(const std::string& keyPath) const;
  std::optional<RegValue> Value(const std::string& keyPath, const std::string& name) const;
  // The text of a string value without its NUL; nullopt when missing.
  std::optional<std::string> String(const std::string& keyPath, const std::string& name) const;
  std::vector<std::string> ValueNames(const std::string& keyPath) const;
  std::vector<std::string> SubkeyNames(const std::string& keyPath) const;

  // Makes calls fail: every later call named `fn` whose journal text contains
  // `contains` fails with `error` (a Win32 status, or 0 for a plain FALSE),
  // `times` times (-1: always).
  void Fail(const std::string& fn, const std::string& contains, Long error = kErrorAccessDenied,
            int times = -1);

  // ---- reading what happened ----
  const std::vector<Call>& Journal() const { return journal_; }
  std::vector<std::string> JournalTexts() const;
  std::vector<std::string> Calls(const std::string& fn) const;
  void ClearJournal() { journal_.clear(); }
  int OpenKeyCount() const { return static_cast<int>(openKeys_.size()); }
  int OpenHandleCount() const { return static_cast<int>(openHandles_.size()); }
  int OpenPidlCount() const { return static_cast<int>(openPidls_.size()); }
  bool ShutdownPrivilegeEnabled() const { return shutdownPrivilege_; }
  std::vector<PostedMessage> TakePosted();
  struct Box {
    std::string text, caption;
    DWord type;
  };
  const std::vector<Box>& MessageBoxes() const { return boxes_; }

  // ---- knobs ----
  std::string modulePath = "C:\\Program Files\\Nimbrel\\Nimbrel.exe";
  bool exitWindowsResult = true;
  bool powerStateResult = true;
  std::int64_t shellExecuteResult = 42;
  // Times a process started by ShellExecuteEx answers WAIT_TIMEOUT before it
  // ends; -1 starts no process (the folder opened in the running shell).
  int startedProcessWaits = -1;
  std::function<void()> onWait;  // runs inside every WaitForSingleObject

  // ---- WinApi ----
  Hwnd FindWindowA(const OptStr& className, const OptStr& title) override;
  Hwnd FindWindowExA(Hwnd parent, Hwnd childAfter, const OptStr& className,
                     const OptStr& title) override;
  bool ShowWindow(Hwnd hwnd, int cmd) override;
  bool IsWindowVisible(Hwnd hwnd) override;
  LResult SendMessageA(Hwnd hwnd, DWord msg, WParam wParam, LParam lParam) override;
  LResult SendMessageTimeoutA(Hwnd hwnd, DWord msg, WParam wParam, LParam lParam, DWord flags,
                              DWord timeoutMs, std::uint64_t* result) override;
  bool PostMessageA(Hwnd hwnd, DWord msg, WParam wParam, LParam lParam) override;
  Hwnd GetDesktopWindow() override;
  bool SetForegroundWindow(Hwnd hwnd) override;

  Long RegOpenKeyExA(HKey root, const std::string& subKey, DWord options, DWord access,
                     HKey* result) override;
  Long RegCreateKeyExA(HKey root, const std::string& subKey, DWord options, DWord access,
                       HKey* result, DWord* disposition) override;
  Long RegQueryValueExA(HKey key, const std::string& name, DWord* type, std::string* data,
                        DWord* size) override;
  Long RegSetValueExA(HKey key, const std::string& name, DWord type,
                      const std::string& data) override;
  Long RegDeleteValueA(HKey key, const std::string& name) override;
  Long RegDeleteKeyA(HKey root, const std::string& subKey) override;
  Long RegCloseKey(HKey key) override;

  Handle GetCurrentProcess() override;
  bool OpenProcessToken(Handle process, DWord access, Handle* token) override;
  bool LookupPrivilegeValueA(const OptStr& systemName, const std::string& name,
                             Luid* luid) override;
  bool AdjustTokenPrivileges(Handle token, bool disableAll, const TokenPrivileges& newState,
                             DWord bufferLength, TokenPrivileges* previousState,
                             DWord* returnLength) override;
  bool CloseHandle(Handle handle) override;
  bool ExitWindowsEx(DWord flags, DWord reserved) override;
  bool SetSystemPowerState(bool suspend, bool force) override;
  DWord WaitForSingleObject(Handle handle, DWord milliseconds) override;

  std::int64_t ShellExecuteA(Hwnd hwnd, const OptStr& verb, const std::string& file,
                             const OptStr& parameters, const OptStr& directory,
                             int showCmd) override;
  bool ShellExecuteExA(ShellExecuteInfo* info) override;
  Long SHGetSpecialFolderLocation(Hwnd owner, int folder, Pidl* pidl) override;
  void ILFree(Pidl pidl) override;
  void SHChangeNotify(Long eventId, DWord flags) override;

  std::string GetModuleFileNameA() override;
  int MessageBoxA(Hwnd owner, const std::string& text, const std::string& caption,
                  DWord type) override;

  // Formatting used in journal lines, shared with extensions of the sim.
  static std::string Hex(std::uint64_t v);
  static std::string Quote(const OptStr& s);
  static std::string KeyName(HKey key);

 protected:
  // Journals a call; returns the injected failure for it, if any.
  std::optional<Long> Record(const std::string& name, const std::string& args);
  void SetResult(const std::string& result);

 private:
  struct OpenKey {
    HKey root;
    std::vector<std::string> path;
    DWord access;
  };
  struct Rule {
    std::string fn, contains;
    Long error;
    int times;
  };

  RegKey* RootKey(HKey root);
  RegKey* Resolve(HKey root, const std::vector<std::string>& path, bool* denied = nullptr);
  bool ResolveHandle(HKey key, HKey* root, std::vector<std::string>* path, DWord* access);
  static std::vector<std::string> Split(const std::string& path);
  RegKey* FromPath(const std::string& keyPath, bool create);
  const RegKey* FromPathConst(const std::string& keyPath) const;
  std::vector<Hwnd>& Siblings(Hwnd parent);

  std::map<HKey, RegKey> roots_;
  std::map<HKey, OpenKey> openKeys_;
  std::map<Hwnd, Window> windows_;
  std::vector<Hwnd> topLevel_;
  std::set<Handle> openHandles_;
  std::map<Handle, int> processes_;  // remaining WAIT_TIMEOUT answers
  std::set<Pidl> openPidls_;
  std::vector<Call> journal_;
  std::vector<Rule> rules_;
  std::vector<PostedMessage> posted_;
  std::vector<Box> boxes_;
  bool shutdownPrivilege_ = false;
  std::uint64_t nextHandle_ = 0x100;
};

}  // namespace sim
