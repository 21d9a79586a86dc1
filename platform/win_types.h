// Portable names for the Win32 handles, numbers and records the program uses.
// Logic code includes this instead of <windows.h>, so it builds on the host
// against the simulated Windows as well as with MinGW against the real one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/function.h"
#include <optional>
#include <string>
#include <vector>

namespace win {

// Handles are pointer-sized on Windows; 64 bits hold them on both builds.
using Hwnd = std::uint64_t;
using HKey = std::uint64_t;
using Handle = std::uint64_t;
using Hdc = std::uint64_t;
using Pidl = std::uint64_t;
using WParam = std::uint64_t;
using LParam = std::int64_t;
using LResult = std::int64_t;
using Long = std::int32_t;  // LONG, the registry's status codes
using DWord = std::uint32_t;

// A C string argument that may be NULL. NULL and "" mean different things to
// FindWindowEx, so the difference is kept all the way down.
using OptStr = std::optional<std::string>;

// The text arguments of the calls into Windows are C strings there, so they
// are passed as the pointer: a call with a literal builds no std::string (a
// temporary, its end and its unwind entry at every call site). It only
// points at its string, so it lives no longer than the call.
class Text {
 public:
  Text(const char* s) : s_(s) {}
  Text(const std::string& s) : s_(s.c_str()) {}
  const char* c_str() const { return s_; }
  std::size_t size() const { return std::strlen(s_); }
  bool empty() const { return !*s_; }
  std::string str() const { return s_; }
  operator std::string() const { return s_; }

 private:
  const char* s_;
};

// A Text that may be NULL, which FindWindowEx tells apart from "".
class OptText {
 public:
  OptText(std::nullopt_t) {}
  OptText(const char* s) : s_(s) {}
  OptText(const std::string& s) : s_(s.c_str()) {}
  OptText(const OptStr& s) : s_(s ? s->c_str() : nullptr) {}
  bool has_value() const { return s_ != nullptr; }
  explicit operator bool() const { return has_value(); }
  const char* get() const { return s_; }
  std::string operator*() const { return s_; }
  OptStr opt() const { return s_ ? OptStr(s_) : std::nullopt; }
  operator OptStr() const { return opt(); }

 private:
  const char* s_ = nullptr;
};

// Registry roots.
constexpr HKey kHkeyClassesRoot = 0x80000000;
constexpr HKey kHkeyCurrentUser = 0x80000001;
constexpr HKey kHkeyLocalMachine = 0x80000002;

// Registry access rights, options and value types.
constexpr DWord kKeyQueryValue = 0x0001;
constexpr DWord kKeySetValue = 0x0002;
constexpr DWord kKeyCreateSubKey = 0x0004;
constexpr DWord kKeyRead = 0x20019;
constexpr DWord kKeyAllAccess = 0xF003F;
constexpr DWord kRegOptionNonVolatile = 0;
constexpr DWord kRegOptionVolatile = 1;  // gone when the logon session ends
constexpr DWord kRegCreatedNewKey = 1;
constexpr DWord kRegOpenedExistingKey = 2;
constexpr DWord kRegNone = 0;
constexpr DWord kRegSz = 1;
constexpr DWord kRegExpandSz = 2;
constexpr DWord kRegBinary = 3;
constexpr DWord kRegDword = 4;

// Status codes.
constexpr Long kErrorSuccess = 0;
constexpr Long kErrorFileNotFound = 2;
constexpr Long kErrorAccessDenied = 5;
constexpr Long kErrorInvalidHandle = 6;
constexpr Long kErrorMoreData = 234;
constexpr Long kErrorChildMustBeVolatile = 1021;

// ShowWindow commands.
constexpr int kSwHide = 0;
constexpr int kSwShowNormal = 1;
constexpr int kSwShowMinimized = 2;
constexpr int kSwMaximize = 3;
constexpr int kSwShow = 5;
constexpr int kSwMinimize = 6;
constexpr int kSwRestore = 9;

// Window messages.
constexpr DWord kWmNull = 0x0000;
constexpr DWord kWmSetText = 0x000C;
constexpr DWord kWmGetText = 0x000D;
constexpr DWord kWmClose = 0x0010;
constexpr DWord kWmQueryEndSession = 0x0011;
constexpr DWord kWmEndSession = 0x0016;
constexpr DWord kWmSettingChange = 0x001A;
constexpr DWord kWmSysCommand = 0x0112;
constexpr DWord kWmTimer = 0x0113;
constexpr DWord kScMinimize = 0xF020;
constexpr DWord kScScreenSave = 0xF140;
constexpr Hwnd kHwndBroadcast = 0xFFFF;
constexpr DWord kSmtoAbortIfHung = 0x0002;
constexpr DWord kSpiGetNonClientMetrics = 41;
constexpr DWord kSpiSetNonClientMetrics = 42;

// List view messages and colours.
constexpr DWord kLvmGetItemCount = 0x1004;
constexpr DWord kLvmRedrawItems = 0x1015;
constexpr DWord kLvmGetTextColor = 0x1023;
constexpr DWord kLvmSetTextColor = 0x1024;
constexpr DWord kLvmGetTextBkColor = 0x1025;
constexpr DWord kLvmSetTextBkColor = 0x1026;
constexpr DWord kClrNone = 0xFFFFFFFF;
constexpr DWord kClrDefault = 0xFF000000;

// Logoff and power.
constexpr DWord kEwxLogoff = 0;
constexpr DWord kEwxShutdown = 1;
constexpr DWord kEwxReboot = 2;
constexpr DWord kEwxForce = 4;
constexpr DWord kEwxPoweroff = 8;
constexpr DWord kTokenAdjustPrivileges = 0x20;
constexpr DWord kTokenQuery = 0x08;
constexpr DWord kSePrivilegeEnabled = 2;

// Shell notifications and execution.
constexpr Long kShcneAssocChanged = 0x08000000;
constexpr DWord kShcnfFlushNoWaitLegacy = 0x2000;
constexpr int kCsidlControls = 3;
constexpr DWord kSeeMaskNoCloseProcess = 0x40;
constexpr DWord kSeeMaskIdList = 0x04;

// Waiting.
constexpr DWord kWaitObject0 = 0;
constexpr DWord kWaitTimeout = 0x102;
constexpr DWord kWaitFailed = 0xFFFFFFFF;

// Message box.
constexpr DWord kMbOk = 0;
constexpr DWord kMbIconError = 0x10;
constexpr int kIdOk = 1;

struct Luid {
  DWord lowPart = 0;
  Long highPart = 0;
};

// TOKEN_PRIVILEGES with room for exactly one entry, 16 bytes on Windows.
struct TokenPrivileges {
  DWord privilegeCount = 0;
  Luid luid;
  DWord attributes = 0;
};

// The fields of SHELLEXECUTEINFO that the program sets or reads.
struct ShellExecuteInfo {
  DWord cbSize = 0;
  DWord fMask = 0;
  Hwnd hwnd = 0;
  OptStr verb;
  OptStr file;
  OptStr parameters;
  OptStr directory;
  int nShow = 0;
  Handle hInstApp = 0;
  Pidl idList = 0;
  Handle hProcess = 0;  // out
};

// ---- windows, painting, menus, tray ----

struct Point {
  int x = 0;
  int y = 0;
};

struct Size {
  int cx = 0;
  int cy = 0;
};

struct Rect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
};

// ---- the taskbar's appbar state ----

// The fields of APPBARDATA (cbSize is the backend's).
struct AppBarData {
  Hwnd hWnd = 0;
  DWord uCallbackMessage = 0;
  DWord uEdge = 0;
  Rect rc;
  LParam lParam = 0;
};
constexpr DWord kAbmGetState = 0x4;
constexpr DWord kAbmSetState = 0xA;
constexpr DWord kAbsAutoHide = 0x1;
constexpr DWord kAbsAlwaysOnTop = 0x2;

struct Msg {
  Hwnd hwnd = 0;
  DWord message = 0;
  WParam wParam = 0;
  LParam lParam = 0;
};

// WINDOWPLACEMENT; `length` is what the caller sets (44 on Windows).
struct WindowPlacement {
  DWord length = 44;
  DWord flags = 0;
  DWord showCmd = 0;
  Point ptMinPosition;
  Point ptMaxPosition;
  Rect rcNormalPosition;
};

struct LogFont {
  Long lfHeight = 0;
  Long lfWidth = 0;
  Long lfEscapement = 0;
  Long lfOrientation = 0;
  Long lfWeight = 0;
  std::uint8_t lfItalic = 0;
  std::uint8_t lfUnderline = 0;
  std::uint8_t lfStrikeOut = 0;
  std::uint8_t lfCharSet = 0;
  std::uint8_t lfOutPrecision = 0;
  std::uint8_t lfClipPrecision = 0;
  std::uint8_t lfQuality = 0;
  std::uint8_t lfPitchAndFamily = 0;
  std::string lfFaceName;
};

// The fields of NOTIFYICONDATA the tray icon uses.
struct NotifyIconData {
  Hwnd hwnd = 0;
  DWord uID = 0;
  DWord uFlags = 0;
  DWord uCallbackMessage = 0;
  Handle hIcon = 0;
  std::string szTip;
};

// A picture as 0x00BBGGRR pixels, row by row from the top.
struct Pixels {
  int width = 0;
  int height = 0;
  std::vector<DWord> data;
  DWord At(int x, int y) const { return data[static_cast<size_t>(y) * width + x]; }
};

// NONCLIENTMETRICS. `cbSize` counts the record as the narrow (A) API lays it
// out: Vista brought iPaddedBorderWidth, and older Windows refuse the record
// that has it.
struct NonClientMetrics {
  DWord cbSize = 0;
  int iBorderWidth = 0;
  int iScrollWidth = 0;
  int iScrollHeight = 0;
  int iCaptionWidth = 0;
  int iCaptionHeight = 0;
  LogFont lfCaptionFont;
  int iSmCaptionWidth = 0;
  int iSmCaptionHeight = 0;
  LogFont lfSmCaptionFont;
  int iMenuWidth = 0;
  int iMenuHeight = 0;
  LogFont lfMenuFont;
  LogFont lfStatusFont;
  LogFont lfMessageFont;
  int iPaddedBorderWidth = 0;
};
constexpr DWord kNonClientMetricsSize = 344;
constexpr DWord kNonClientMetricsSizeBeforeVista = 340;

// BITMAPINFOHEADER; the program's pictures need no colour table.
struct BitmapInfoHeader {
  DWord biSize = 40;
  Long biWidth = 0;
  Long biHeight = 0;  // negative: the rows run from the top
  std::uint16_t biPlanes = 1;
  std::uint16_t biBitCount = 0;
  DWord biCompression = 0;  // BI_RGB
  DWord biSizeImage = 0;
  Long biXPelsPerMeter = 0;
  Long biYPelsPerMeter = 0;
  DWord biClrUsed = 0;
  DWord biClrImportant = 0;
};
constexpr DWord kBiRgb = 0;
constexpr DWord kDibRgbColors = 0;
constexpr DWord kCbmInit = 4;
constexpr DWord kSrcCopy = 0x00CC0020;

// ICONINFO.
struct IconInfo {
  bool fIcon = true;
  DWord xHotspot = 0;
  DWord yHotspot = 0;
  Handle hbmMask = 0;
  Handle hbmColor = 0;
};

// SetWindowLongPtr's index of the window procedure; system cursors.
constexpr int kGwlpWndProc = -4;
constexpr int kIdcArrow = 32512;
constexpr int kIdcHand = 32649;

// What WM_MEASUREITEM and WM_DRAWITEM carry, in portable form: the backends
// pass a pointer to one of these as lParam to the program's window procedure
// and copy the measured size back.
struct MeasureItem {
  DWord ctlType = 0;
  DWord itemID = 0;
  int itemWidth = 0;
  int itemHeight = 0;
  std::uint64_t itemData = 0;
};

struct DrawItem {
  DWord ctlType = 0;
  DWord itemID = 0;
  DWord itemAction = 0;
  DWord itemState = 0;
  Handle hwndItem = 0;  // the menu, for menus
  Hdc hDC = 0;
  Rect rcItem;
  std::uint64_t itemData = 0;
};

// The program's own window procedures are closures; the backends route the
// system's messages to them.
using WindowProc = win::Function<LResult(Hwnd, DWord, WParam, LParam)>;

// Window styles, messages and other numbers of the user interface.
constexpr DWord kWsOverlapped = 0x00000000;
constexpr DWord kWsPopup = 0x80000000;
constexpr DWord kWsChild = 0x40000000;
constexpr DWord kWsVisible = 0x10000000;
constexpr DWord kWsCaption = 0x00C00000;
constexpr DWord kWsSysMenu = 0x00080000;
constexpr DWord kWsThickFrame = 0x00040000;
constexpr DWord kWsMinimizeBox = 0x00020000;
constexpr DWord kWsMaximizeBox = 0x00010000;
constexpr DWord kWsOverlappedWindow = 0x00CF0000;
constexpr DWord kWsExToolWindow = 0x00000080;
constexpr DWord kWsExAppWindow = 0x00040000;

constexpr DWord kWmCreate = 0x0001;
constexpr DWord kWmDestroy = 0x0002;
constexpr DWord kWmSize = 0x0005;
constexpr DWord kWmActivate = 0x0006;
constexpr DWord kWmPaint = 0x000F;
constexpr DWord kWmQuit = 0x0012;
constexpr DWord kWmEraseBkgnd = 0x0014;
constexpr DWord kWmShowWindow = 0x0018;
constexpr DWord kWmSetCursor = 0x0020;
constexpr DWord kWmDrawItem = 0x002B;
constexpr DWord kWmMeasureItem = 0x002C;
constexpr DWord kWmCopyData = 0x004A;
constexpr DWord kWmCommand = 0x0111;
constexpr DWord kWmInitMenuPopup = 0x0117;
constexpr DWord kWmMouseMove = 0x0200;
constexpr DWord kWmLButtonDown = 0x0201;
constexpr DWord kWmLButtonUp = 0x0202;
constexpr DWord kWmLButtonDblClk = 0x0203;
constexpr DWord kWmRButtonDown = 0x0204;
constexpr DWord kWmRButtonUp = 0x0205;
constexpr DWord kWmUser = 0x0400;
constexpr DWord kSizeMinimized = 1;
constexpr DWord kScRestore = 0xF120;

constexpr int kSmCxScreen = 0;
constexpr int kSmCyScreen = 1;
constexpr int kSmCxFrame = 32;
constexpr int kSmCyFrame = 33;
constexpr int kLogPixelsY = 90;

constexpr int kTransparent = 1;
constexpr int kOpaque = 2;
constexpr DWord kEtoClipped = 0x0004;
constexpr DWord kEtoOpaque = 0x0002;
constexpr DWord kDtCenter = 0x0001;
constexpr DWord kDtWordBreak = 0x0010;
constexpr DWord kDtSingleLine = 0x0020;
constexpr DWord kDtVCenter = 0x0004;
constexpr DWord kDtExpandTabs = 0x0040;
constexpr DWord kDtNoPrefix = 0x0800;
constexpr int kPsSolid = 0;
constexpr Long kFwNormal = 400;
constexpr Long kFwBold = 700;
constexpr std::uint8_t kDefaultCharset = 1;
constexpr std::uint8_t kOutDefaultPrecis = 0;
constexpr std::uint8_t kClipDefaultPrecis = 0;
constexpr std::uint8_t kDefaultQuality = 0;
constexpr std::uint8_t kDefaultPitch = 0;
constexpr std::uint8_t kFixedPitch = 1;
constexpr std::uint8_t kVariablePitch = 2;

// GetSysColor indexes; a TColor of 0x80000000 | index names one.
constexpr int kColorMenu = 4;
constexpr int kColorWindowText = 8;
constexpr int kColorHighlight = 13;
constexpr int kColorHighlightText = 14;
constexpr int kColorBtnFace = 15;
constexpr int kColorBtnShadow = 16;
constexpr int kColorMenuText = 7;
constexpr int kColorBtnHighlight = 20;

// Menus.
constexpr DWord kMfString = 0x0000;
constexpr DWord kMfChecked = 0x0008;
constexpr DWord kMfPopup = 0x0010;
constexpr DWord kMfOwnerDraw = 0x0100;
constexpr DWord kMfSeparator = 0x0800;
constexpr DWord kTpmLeftAlign = 0x0000;
constexpr DWord kTpmRightButton = 0x0002;
constexpr DWord kTpmReturnCmd = 0x0100;
constexpr DWord kOdtMenu = 1;
constexpr DWord kOdaDrawEntire = 0x0001;
constexpr DWord kOdaSelect = 0x0002;
constexpr DWord kOdsSelected = 0x0001;
constexpr DWord kOdsChecked = 0x0008;
constexpr DWord kMfHilite = 0x0080;
constexpr DWord kMfByPosition = 0x0400;
constexpr DWord kMenuStateNone = 0xFFFFFFFF;  // GetMenuState: no such item
// WM_MENUCHAR: LOWORD(wParam) the character, lParam the menu; the answer's
// HIWORD says what to do with the item at its LOWORD.
constexpr DWord kWmMenuChar = 0x0120;
constexpr DWord kMncIgnore = 0;
constexpr DWord kMncExecute = 2;
constexpr DWord kMncSelect = 3;
constexpr DWord kHcfHighContrastOn = 0x00000001;

// What screen readers look for at the start of an owner-drawn menu item's
// data (MSAAMENUINFO): without it they have no text for the item.
constexpr DWord kMsaaMenuSignature = 0xAA0DF00D;
struct MsaaMenuInfo {
  DWord dwMSAASignature = 0;
  DWord cchWText = 0;  // UTF-16 units, the ending zero not counted
  const char16_t* pszWText = nullptr;
};

// Tray icon.
constexpr DWord kNimAdd = 0;
constexpr DWord kNimModify = 1;
constexpr DWord kNimDelete = 2;
constexpr DWord kNifMessage = 1;
constexpr DWord kNifIcon = 2;
constexpr DWord kNifTip = 4;

// Colour dialog.
constexpr DWord kCcRgbInit = 0x0001;

// More numbers of the user interface that the backends model.
constexpr int kCwUseDefault = static_cast<int>(0x80000000u);
constexpr DWord kWsBorder = 0x00800000;
constexpr DWord kWsDlgFrame = 0x00400000;
constexpr DWord kWmMove = 0x0003;
constexpr DWord kSizeRestored = 0;
constexpr DWord kSizeMaximized = 2;
constexpr DWord kScMaximize = 0xF030;
constexpr DWord kScClose = 0xF060;
constexpr int kSwShowMaximized = 3;
constexpr int kSwShowNoActivate = 4;
constexpr int kSwShowMinNoActive = 7;
constexpr int kSwShowNa = 8;
constexpr int kSwShowDefault = 10;
constexpr DWord kWpfRestoreToMaximized = 0x0002;
constexpr int kSmCxMinimized = 57;
constexpr int kSmCyMinimized = 58;
constexpr int kSmShuttingDown = 0x2000;  // XP and later; 0 elsewhere
constexpr int kHorzRes = 8;
constexpr int kVertRes = 10;
constexpr int kBitsPixel = 12;
constexpr int kLogPixelsX = 88;
constexpr int kNullRegion = 1;
constexpr int kSimpleRegion = 2;
constexpr int kPsNull = 5;
constexpr DWord kDtCalcRect = 0x0400;
constexpr DWord kDtLeft = 0x0000;
constexpr DWord kDtRight = 0x0002;
constexpr DWord kMfGrayed = 0x0001;
constexpr DWord kMfDisabled = 0x0002;
constexpr DWord kOdsGrayed = 0x0002;
constexpr DWord kOdsDisabled = 0x0004;
constexpr int kColorWindow = 5;
constexpr int kColorGrayText = 17;
constexpr int kColorBtnText = 18;

// ---- one instance per session and the command line ----
constexpr DWord kWaitAbandoned = 0x80;
constexpr DWord kMbIconWarning = 0x30;
constexpr DWord kMbIconInformation = 0x40;
// What WM_COPYDATA carries, in portable form: the backends pass a pointer to
// one of these as lParam; the bytes are the sender's and live only as long
// as the message is being handled.
struct CopyData {
  std::uint64_t tag = 0;  // dwData
  const void* data = nullptr;
  std::size_t size = 0;
};

// The shell coming and going under the program.
constexpr DWord kWmDisplayChange = 0x007E;
constexpr DWord kWmThemeChanged = 0x031A;
constexpr DWord kWmWtsSessionChange = 0x02B1;
constexpr DWord kWtsSessionUnlock = 0x8;
constexpr DWord kNotifyForThisSession = 0;
constexpr DWord kMsgfltAllow = 1;
constexpr DWord kEventObjectShow = 0x8002;
constexpr DWord kWinEventOutOfContext = 0x0000;
constexpr DWord kWinEventSkipOwnProcess = 0x0002;
constexpr Long kObjidWindow = 0;

// An out-of-context WinEvent as the hook's owner hears it, on its own thread.
using WinEventProc =
    win::Function<void(Handle hook, DWord event, Hwnd hwnd, Long idObject, Long idChild)>;

// WM_COPYDATA to a window that is gone.
constexpr Long kErrorInvalidWindowHandle = 1400;
constexpr Long kErrorTimeout = 1460;
// Asking for administrator rights.
constexpr DWord kTokenElevation = 20;  // TOKEN_INFORMATION_CLASS: TOKEN_ELEVATION
constexpr DWord kMbYesNo = 0x04;
constexpr DWord kMbIconQuestion = 0x20;
constexpr DWord kMbDefButton2 = 0x100;
constexpr int kIdYes = 6;
constexpr int kIdNo = 7;
// The pixels per inch of a monitor.
constexpr DWord kWmDpiChanged = 0x02E0;
constexpr DWord kMonitorDefaultToPrimary = 1;
constexpr DWord kMonitorDefaultToNearest = 2;
constexpr int kMdtEffectiveDpi = 0;
constexpr int kDefaultDpi = 96;  // the DPI of the design numbers

// Keys held for the whole system: wParam is the id the window gave them.
constexpr DWord kWmHotKey = 0x0312;
constexpr Long kErrorNoMoreItems = 259;

}  // namespace win
