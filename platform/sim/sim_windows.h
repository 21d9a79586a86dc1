// A simulated Windows for host tests.
//
// It keeps a registry tree, a window tree with list views, a process token and
// a few shell objects, answers the platform interface's calls from them, and writes every
// call into a journal in the order it was made. Tests arrange the world with
// the helper methods, act on the logic, then read the journal and the state.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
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
  bool visible = true;         // the window's own WS_VISIBLE
  std::vector<Hwnd> children;  // z-order, top first
  // List view state (class "SysListView32").
  DWord textColor = kClrDefault;
  DWord textBkColor = kClrDefault;
  std::vector<std::string> items;
  std::vector<std::pair<std::int64_t, std::int64_t>> redrawRanges;
  WindowProc proc;  // windows of the program under test
  // Windows made by CreateWindowExA.
  DWord style = 0;
  DWord exStyle = 0;
  Hwnd owner = 0;  // a top-level window's owner
  Rect rect;       // screen (top-level) or parent's client coordinates
  bool iconic = false;
  bool maximized = false;
  bool restoreToMaximized = false;
  Rect normalRect;  // rcNormalPosition
  Point minPosition{-1, -1};
  Point maxPosition{-1, -1};
  bool paintPending = false;  // a WM_PAINT is owed
  bool eraseOwed = false;
  Rect invalid;              // the update rectangle, client coordinates
  Hdc paintDc = 0;           // between BeginPaint and EndPaint
  DWord processId = 0x5E11;  // the shell's, unless CreateWindowExA made it
};

// A DC's pixels. Pixels nobody painted read as kUnpainted.
struct Raster {
  int width = 0;
  int height = 0;
  std::vector<DWord> px;
};
constexpr DWord kUnpainted = 0xFF000000;

enum class GdiKind { Font, Brush, Pen, Icon, Bitmap };

struct GdiObject {
  GdiKind kind = GdiKind::Brush;
  bool stock = false;  // the DC's defaults: never counted, never deleted
  LogFont font;        // fonts
  DWord color = 0;     // brushes and pens, 0x00BBGGRR
  int penStyle = 0;
  int penWidth = 1;
  Pixels picture;                  // icons: the colour part
  Pixels mask;                     // icons: the AND mask, 1 where the screen shows through
  std::shared_ptr<Raster> raster;  // bitmaps, in the pixels' own 0x00BBGGRR
  int bitsPerPixel = 0;            // bitmaps: 1 (monochrome) or 32
};

// One ExtTextOutA or DrawTextA, with the DC's state at that moment.
struct TextCall {
  std::string fn;  // "ExtTextOutA" or "DrawTextA"
  Hdc dc = 0;
  int x = 0;
  int y = 0;
  DWord flags = 0;  // ETO_ options or DT_ format
  std::optional<Rect> rect;
  std::string text;
  Handle font = 0;
  LogFont logFont;  // a copy: the font may be deleted by the time a test looks
  DWord textColor = 0;
  DWord bkColor = 0;
  int bkMode = 0;
};

struct MenuEntry {
  DWord flags = 0;
  std::uint64_t id = 0;  // command id; 0 for a sub-menu
  Handle submenu = 0;    // with MF_POPUP
  std::uint64_t itemData = 0;
  std::string text;
};

struct Menu {
  std::vector<MenuEntry> items;
};

// One showing of a menu's owner-drawn items: the DC they were drawn on
// (readable with Pixel after the menu has closed) and each item's rcItem.
struct MenuPaint {
  Handle menu = 0;
  Hwnd window = 0;  // the menu window, gone once the menu has closed
  Hdc dc = 0;
  std::vector<Rect> itemRects;  // one per item, owner-drawn or not
};

struct PostedMessage {
  Hwnd hwnd;
  DWord msg;
  WParam wParam;
  LParam lParam;
};

class SimWindows : public WindowsApi,
                   public RegistryApi,
                   public SystemApi,
                   public ShellApi,
                   public GdiApi,
                   public MenusApi {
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
  // `contains` fails, `times` times (-1: always). A call returning a status
  // returns `error`; any other returns Windows' failure value (FALSE, NULL, 0,
  // CLR_INVALID, WAIT_FAILED) and has no effect. The journal line says
  // "failed <error>". A call that returns nothing throws std::invalid_argument.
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
  // Removes and returns the posted messages still queued.
  std::vector<PostedMessage> TakePosted();
  // Runs the queue like a message loop until it is empty or WM_QUIT comes;
  // returns the number of messages dispatched.
  int PumpMessages();
  bool QuitPosted() const { return quitPosted_; }
  // What the real backend does when the program fails abnormally: runs the
  // handler the program set, if any ("Crash()" in the journal first).
  void Crash();

  // ---- painting, menus, tray ----
  // A DC with a raster of its own, for drawing code under test (not counted).
  Hdc CreateTestDC(int width, int height);
  // Reads a pixel of a DC's raster, also after the DC was released.
  DWord Pixel(Hdc dc, int x, int y) const;
  Pixels Picture(Hdc dc) const;
  Pixels WindowPicture(Hwnd hwnd) const;  // the window's client area
  const std::vector<TextCall>& TextCalls() const { return textCalls_; }
  const GdiObject* GdiObjectOf(Handle object) const;
  int OpenGdiObjectCount() const;
  int OpenGdiObjectCount(GdiKind kind) const;
  int OpenDcCount() const;  // GetDC and BeginPaint DCs not yet given back
  bool HasMenu(Handle menu) const { return menus_.count(menu) != 0; }
  const Menu& MenuOf(Handle menu) const;
  int OpenMenuCount() const { return static_cast<int>(menus_.size()); }
  // The command id of the first item with this text, searching sub-menus.
  std::optional<std::uint64_t> MenuCommand(Handle menu, const std::string& text) const;
  // What Windows does when sub-menu `position` of `menu` opens while the
  // owner tracks it: WM_INITMENUPOPUP, then measuring and drawing its items.
  MenuPaint ShowSubMenu(Hwnd owner, Handle menu, int position);
  const std::vector<MenuPaint>& MenuPaints() const { return menuPaints_; }
  std::vector<NotifyIconData> TrayIcons() const;
  struct Box {
    std::string text, caption;
    DWord type;
    // A WM_QUIT waiting in the queue ends a real message box at once,
    // before anyone has read it.
    bool closedByQuit;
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
  // Runs inside every MessageBoxA while the box is open: the program's other
  // windows (its tray icon) still get their messages then.
  std::function<void()> onMessageBox;
  // GetSystemMetrics answers; indexes not here answer 0.
  std::map<int, int> systemMetrics = {{kSmCxScreen, 1024},   {kSmCyScreen, 768},
                                      {kSmCxFrame, 4},       {kSmCyFrame, 4},
                                      {kSmCxMinimized, 160}, {kSmCyMinimized, 24}};
  int logPixelsY = 96;  // GetDeviceCaps LOGPIXELSX and LOGPIXELSY
  // GetSysColor answers, the classic scheme; indexes not here answer 0.
  std::map<int, DWord> sysColors;
  LogFont menuFont;       // the non-client metrics' menu font: Tahoma, height -11
  Point cursorPos{0, 0};  // GetCursorPos
  // ChooseColorA: the colour the user picks, or nullopt for Cancel.
  std::optional<DWord> chooseColorAnswer;
  // TrackPopupMenu's answer, asked after the menu has been painted; when
  // onTrackPopupMenu is set it answers instead (and may call ShowSubMenu).
  int trackPopupMenuAnswer = 0;
  int menuItemExtraWidth = 14;  // what Wine adds to the widest measured width
  std::function<int(Handle menu, Hwnd owner)> onTrackPopupMenu;

  // ---- the platform interface ----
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
  void ExitProcess(DWord exitCode) override;
  void SetCrashHandler(std::function<void()> onCrash) override;

  Hwnd CreateWindowExA(DWord exStyle, const std::string& className, const std::string& title,
                       DWord style, int x, int y, int width, int height, Hwnd parent,
                       WindowProc proc) override;
  bool DestroyWindow(Hwnd hwnd) override;
  LResult DefWindowProcA(Hwnd hwnd, DWord msg, WParam wParam, LParam lParam) override;
  bool GetMessageA(Msg* msg) override;
  bool PeekMessageA(Msg* msg) override;
  void DispatchMessageA(const Msg& msg) override;
  void PostQuitMessage(int exitCode) override;
  bool SetWindowTextA(Hwnd hwnd, const std::string& text) override;
  bool GetWindowPlacement(Hwnd hwnd, WindowPlacement* placement) override;
  bool SetWindowPlacement(Hwnd hwnd, const WindowPlacement& placement) override;
  bool IsIconic(Hwnd hwnd) override;
  bool GetClientRect(Hwnd hwnd, Rect* rect) override;
  bool GetWindowRect(Hwnd hwnd, Rect* rect) override;
  bool AdjustWindowRectEx(Rect* rect, DWord style, bool menu, DWord exStyle) override;
  bool MoveWindow(Hwnd hwnd, int x, int y, int width, int height, bool repaint) override;
  bool InvalidateRect(Hwnd hwnd, const Rect* rect, bool erase) override;
  bool GetCursorPos(Point* point) override;
  int GetSystemMetrics(int index) override;
  DWord GetSysColor(int index) override;

  Hdc BeginPaint(Hwnd hwnd, Rect* paintRect) override;
  void EndPaint(Hwnd hwnd) override;
  Hdc GetDC(Hwnd hwnd) override;
  int ReleaseDC(Hwnd hwnd, Hdc dc) override;
  int GetDeviceCaps(Hdc dc, int index) override;
  Hwnd WindowFromDC(Hdc dc) override;
  int GetClipBox(Hdc dc, Rect* rect) override;
  Handle CreateFontIndirectA(const LogFont& font) override;
  Handle CreateSolidBrush(DWord color) override;
  Handle CreatePen(int style, int width, DWord color) override;
  Handle SelectObject(Hdc dc, Handle object) override;
  bool DeleteObject(Handle object) override;
  int FillRect(Hdc dc, const Rect& rect, Handle brush) override;
  bool MoveToEx(Hdc dc, int x, int y) override;
  bool LineTo(Hdc dc, int x, int y) override;
  int SetBkMode(Hdc dc, int mode) override;
  DWord SetTextColor(Hdc dc, DWord color) override;
  DWord SetBkColor(Hdc dc, DWord color) override;
  bool ExtTextOutA(Hdc dc, int x, int y, DWord options, const Rect* clip,
                   const std::string& text) override;
  int DrawTextA(Hdc dc, const std::string& text, Rect* rect, DWord format) override;
  bool GetTextExtentPoint32A(Hdc dc, const std::string& text, Size* size) override;
  bool IntersectClipRect(Hdc dc, const Rect& rect) override;
  int SaveDC(Hdc dc) override;
  bool RestoreDC(Hdc dc, int saved) override;
  bool DestroyIcon(Handle icon) override;

  Handle CreatePopupMenu() override;
  bool AppendMenuA(Handle menu, DWord flags, std::uint64_t idOrSubmenu, std::uint64_t itemData,
                   const std::string& text) override;
  bool DestroyMenu(Handle menu) override;
  int TrackPopupMenu(Handle menu, DWord flags, int x, int y, Hwnd owner) override;
  bool Shell_NotifyIconA(DWord message, const NotifyIconData& data) override;
  bool ChooseColorA(Hwnd owner, DWord flags, DWord* color, DWord customColors[16]) override;

  // ---- one instance per session and the command line (sim_instance.cpp) ----
  std::vector<std::string> commandLineArguments;
  // Named mutexes another process holds: CreateMutexA says they existed,
  // and a wait on them times out until the name is removed (the other
  // process ended; the wait then answers WAIT_ABANDONED).
  std::set<std::string> mutexesOfOthers;
  // Whether the process has standard output and error (or a parent's
  // console); what was written to them.
  bool hasStdStreams = true;
  std::string stdOut, stdErr;
  std::vector<std::string> CommandLineArguments() override;
  Handle CreateMutexA(const std::string& name, bool* existed) override;
  bool ReleaseMutex(Handle mutex) override;
  bool SendCopyData(Hwnd target, Hwnd sender, std::uint64_t tag, const std::string& bytes,
                    DWord timeoutMs, LResult* answer) override;
  bool ReplyMessage(LResult answer) override;
  bool WriteStdText(int stream, const std::string& text) override;

  // ---- the shell coming and going ----
  static constexpr DWord kShellProcessId = 0x5E11;    // windows made by AddWindow
  static constexpr DWord kProgramProcessId = 0x1234;  // windows made by CreateWindowExA
  // Whether the system has these (the calls fail without effect otherwise).
  bool hasMessageFilter = true;
  bool hasSessionNotifications = true;
  bool hasWinEvents = true;
  // What a broadcast does: the message to every top-level window with a
  // procedure, unjournaled; returns how many got it.
  int Broadcast(DWord msg, WParam wParam, LParam lParam);
  // The number RegisterWindowMessageA gave this name; 0 if never asked.
  DWord RegisteredMessage(const std::string& name) const;
  bool MessageAllowed(Hwnd hwnd, DWord msg) const { return allowed_.count({hwnd, msg}) != 0; }
  bool SessionNotificationsTo(Hwnd hwnd) const { return sessionWindows_.count(hwnd) != 0; }
  // An out-of-context WinEvent of a window, to every hook that asked for it;
  // returns how many heard it.
  int RaiseWinEvent(DWord event, Hwnd hwnd, Long idObject = kObjidWindow);
  int OpenWinEventHookCount() const { return static_cast<int>(hooks_.size()); }
  // What a shell's restart does to the notification area: no icon is left.
  void TakeTrayIconsAway() { trayIcons_.clear(); }

  bool IsWindow(Hwnd hwnd) override;
  DWord GetWindowThreadProcessId(Hwnd hwnd, DWord* processId) override;
  DWord RegisterWindowMessageA(const std::string& name) override;
  bool ChangeWindowMessageFilterEx(Hwnd hwnd, DWord msg, DWord action) override;
  bool WTSRegisterSessionNotification(Hwnd hwnd, DWord flags) override;
  bool WTSUnRegisterSessionNotification(Hwnd hwnd) override;
  Handle SetWinEventHook(DWord eventMin, DWord eventMax, DWord processId, DWord threadId,
                         DWord flags, WinEventProc proc) override;
  bool UnhookWinEvent(Handle hook) override;

  // Formatting used in journal lines, shared with extensions of the sim.
  static std::string Hex(std::uint64_t v);
  static std::string Quote(const OptStr& s);
  static std::string KeyName(HKey key);
  static std::string RectText(const Rect& r);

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

  struct DcState {
    Handle font = 0, brush = 0, pen = 0;
    Point pos;
    int bkMode = kOpaque;
    DWord textColor = 0;
    DWord bkColor = 0xFFFFFF;
    Rect clip;
  };
  struct Dc {
    std::shared_ptr<Raster> raster;
    Hwnd window = 0;
    bool counted = false;  // a GetDC / BeginPaint DC the program must give back
    bool released = false;
    DcState state;
    std::vector<DcState> saved;
  };

  // Delivers a message to a window's procedure, unjournaled; 0 without one.
  LResult Deliver(Hwnd hwnd, DWord msg, WParam wParam, LParam lParam);
  // Shows, hides, minimises, maximises or restores like ShowWindow; with
  // `normal` also moves the restored rectangle (SetWindowPlacement).
  bool ShowImpl(Hwnd hwnd, int cmd, const Rect* normal = nullptr);
  Rect CurrentRect(const Window& w) const;
  int Metric(int index) const;
  void DestroyImpl(Hwnd hwnd);
  Rect Insets(const Window& w) const;
  Rect ClientRectOf(const Window& w) const;
  Rect ScreenRect(Hwnd hwnd) const;
  void SetRect(Hwnd hwnd, const Rect& rect);
  void Invalidate(Window& w, const Rect* rect, bool erase);
  std::shared_ptr<Raster> SurfaceOf(Hwnd hwnd);
  Hdc NewDc(std::shared_ptr<Raster> raster, Hwnd window, bool counted);
  Dc* LiveDc(Hdc dc);
  void Plot(Dc& dc, int x, int y, DWord color);
  void Fill(Dc& dc, const Rect& rect, DWord color);
  std::optional<DWord> BrushColor(Handle brush) const;
  Size TextSize(const Dc& dc, const std::string& text) const;
  bool NextMessage(Msg* msg, const char* fn);
  MenuPaint PaintMenu(Handle menu, Hwnd owner, int x, int y, int position);
  void CloseMenuWindow(const MenuPaint& paint);
  Handle NewGdi(GdiObject object);
  void InitUi();

  std::map<HKey, RegKey> roots_;
  std::map<HKey, OpenKey> openKeys_;
  std::map<Hwnd, Window> windows_;
  std::vector<Hwnd> topLevel_;
  std::set<Handle> openHandles_;
  std::map<Handle, int> processes_;  // remaining WAIT_TIMEOUT answers
  std::map<Handle, std::string> mutexes_;
  std::set<std::string> abandoned_;  // found taken; its owner ends without releasing
  std::set<Pidl> openPidls_;
  std::vector<Call> journal_;
  std::vector<Rule> rules_;
  std::deque<PostedMessage> posted_;
  bool quitPosted_ = false;
  int quitCode_ = 0;
  std::map<Hdc, Dc> dcs_;
  std::map<Hwnd, std::shared_ptr<Raster>> surfaces_;
  std::map<Handle, GdiObject> gdi_;
  Handle stockFont_ = 0, stockBrush_ = 0, stockPen_ = 0;
  std::vector<TextCall> textCalls_;
  std::map<Handle, Menu> menus_;
  std::vector<MenuPaint> menuPaints_;
  std::map<std::pair<Hwnd, DWord>, NotifyIconData> trayIcons_;
  std::set<Hwnd> destroying_;
  std::vector<Box> boxes_;
  std::function<void()> crashHandler_;
  bool shutdownPrivilege_ = false;
  struct WinEventHook {
    DWord eventMin, eventMax, processId, flags;
    WinEventProc proc;
  };
  std::map<std::string, DWord, CaseLess> registered_;
  std::set<std::pair<Hwnd, DWord>> allowed_;
  std::set<Hwnd> sessionWindows_;
  std::map<Handle, WinEventHook> hooks_;
  std::uint64_t nextHandle_ = 0x100;
  std::uint64_t nextUiHandle_ = 0x100;  // DCs, GDI objects, menus

  // ---- a window's procedure, the cursor and the non-client metrics
  //      (sim_cursor_metrics.cpp); bitmaps, memory DCs and icons made of
  //      them (sim_bitmaps.cpp) ----
 public:
  // The IDC_ number of the cursor SetCursor showed last; 0 for none.
  int CursorShown() const;
  int OpenMemoryDcCount() const;  // CreateCompatibleDC DCs not yet deleted
  // Vista and later: NONCLIENTMETRICS may have iPaddedBorderWidth. Without,
  // only the shorter record of Windows 2000 and XP is taken.
  bool paddedBorderMetrics = true;

  WindowProc SetWindowLongPtrA(Hwnd hwnd, int index, WindowProc proc) override;
  Handle LoadCursorA(Handle instance, int cursorId) override;
  Handle SetCursor(Handle cursor) override;
  bool SystemParametersInfoA(DWord action, DWord uiParam, NonClientMetrics* metrics,
                             DWord winIni) override;
  Hdc CreateCompatibleDC(Hdc dc) override;
  bool DeleteDC(Hdc dc) override;
  Handle CreateBitmap(int width, int height, DWord planes, DWord bitsPerPixel,
                      const void* bits) override;
  Handle CreateDIBitmap(Hdc dc, const BitmapInfoHeader& header, DWord init, const void* bits,
                        const BitmapInfoHeader& info, DWord usage) override;
  bool BitBlt(Hdc dest, int x, int y, int width, int height, Hdc source, int sourceX, int sourceY,
              DWord rop) override;
  bool GdiTransparentBlt(Hdc dest, int x, int y, int width, int height, Hdc source, int sourceX,
                         int sourceY, int sourceWidth, int sourceHeight,
                         DWord transparent) override;
  Handle CreateIconIndirect(const IconInfo& info) override;

 private:
  // SelectObject of a bitmap: only into a memory DC, and into one at a time.
  Handle SelectBitmap(Hdc dc, Handle bitmap);
  Hdc SelectedInto(Handle bitmap) const;  // the memory DC holding it, 0 if none
  Handle NewBitmap(int width, int height, int bitsPerPixel, bool stock = false);
  // Copies `from` of the source onto `to` of the destination, stretched to
  // fit, leaving the destination as it was under the transparent colour.
  void Blit(Dc& dest, const Rect& to, const Dc& source, const Rect& from,
            std::optional<DWord> transparent);
  std::map<Hdc, Handle> memoryDcs_;  // each memory DC and the bitmap selected into it
  Handle stockBitmap_ = 0;           // a new memory DC's 1 x 1 monochrome bitmap
  Handle cursor_ = 0;
};

}  // namespace sim
