// The window manager's answers about a window's procedure, the cursor and
// the non-client metrics.
//
// Model: the system cursors load as handles of their own, shared and never
// destroyed; the program has no cursor resources. The non-client metrics are
// those of the classic scheme, every font in them the `menuFont` knob.
#include <set>
#include <stdexcept>

#include "platform/sim/sim_window_manager.h"

namespace sim {

namespace {

// The handle is a plain sum, so the number can be recovered from it: 32512 gives 0xC57F00.
constexpr Handle kSystemCursors = 0xC50000;  // + the IDC_ number

// The numbers have gaps (32647 is not among them), so a range check would not do. The set is built
// on the first call and kept.
bool IsSystemCursor(int id) {
  static const std::set<int> kIds = {32512, 32513, 32514, 32515, 32516, 32642, 32643,
                                     32644, 32645, 32646, 32648, 32649, 32650, 32651};
  return kIds.count(id) != 0;
}

}  // namespace

// Swaps the window's procedure and returns the one it had, which the caller needs to pass messages
// on. An empty result means that nothing was swapped.
WindowProc WindowManager::SetWindowLongPtrA(Hwnd hwnd, int index, WindowProc proc) {
  if (journal_.Record("SetWindowLongPtrA", Hex(hwnd) + ", " + Dec(index))) return WindowProc();
  // Only the program's own windows have a procedure the program can swap.
  if (index != kGwlpWndProc || !HasWindow(hwnd) || !windows_[hwnd].proc) {
    journal_.SetResult("0");
    return WindowProc();
  }
  // After the swap the parameter holds the old procedure, which is what gets returned.
  std::swap(windows_[hwnd].proc, proc);
  return proc;
}

// Nothing is stored, so loading the same number twice gives the same handle and there is nothing
// to free.
Handle WindowManager::LoadCursorA(Handle instance, int cursorId) {
  if (journal_.Record("LoadCursorA", Hex(instance) + ", " + Dec(cursorId))) return 0;
  if (instance != 0 || !IsSystemCursor(cursorId)) {
    journal_.SetResult("0");
    return 0;
  }
  const Handle h = kSystemCursors + static_cast<Handle>(cursorId);
  journal_.SetResult(Hex(h));
  return h;
}

// A `cursor` of 0 is valid and leaves no cursor showing. The return value is 0 both for a refusal
// and when no cursor was set before; only the journal tells the two apart.
Handle WindowManager::SetCursor(Handle cursor) {
  if (journal_.Record("SetCursor", Hex(cursor))) return 0;
  // The comparison comes first, so a handle at or below the base is never turned into a cursor
  // number.
  const bool isCursor =
      cursor > kSystemCursors && IsSystemCursor(static_cast<int>(cursor - kSystemCursors));
  if (cursor != 0 && !isCursor) {
    journal_.SetResult("0 (no cursor)");
    return 0;
  }
  const Handle previous = cursor_;
  cursor_ = cursor;
  journal_.SetResult(Hex(previous));
  return previous;
}

// Undoes LoadCursorA's sum: 0xC57F00 gives 32512, and 0 means that no cursor is showing.
int WindowManager::CursorShown() const {
  return cursor_ ? static_cast<int>(cursor_ - kSystemCursors) : 0;
}

bool WindowManager::SystemParametersInfoA(DWord action, DWord uiParam, NonClientMetrics* metrics,
                                          DWord winIni) {
  if (journal_.Record("SystemParametersInfoA", Dec(action) + ", " + Dec(uiParam) + ", {cbSize " +
                                                   Dec(metrics ? metrics->cbSize : 0) + "}, " +
                                                   Hex(winIni)))
    return false;
  if (action != kSpiGetNonClientMetrics)
    throw std::invalid_argument("the simulated Windows answers SPI_GETNONCLIENTMETRICS only, not " +
                                Dec(action));
  const DWord size = metrics ? metrics->cbSize : 0;
  // `cbSize` tells which form of the structure the caller has. The shorter one is always accepted,
  // the longer one only while `paddedBorderMetrics` is set.
  const bool known = size == kNonClientMetricsSizeBeforeVista ||
                     (size == kNonClientMetricsSize && paddedBorderMetrics);
  // A null `metrics` counts as size 0 and is turned away here, so the writes below have a
  // structure to go to. `uiParam` has to repeat the size.
  if (!known || uiParam != size) {
    journal_.SetResult("FALSE");
    return false;
  }
  metrics->iBorderWidth = 1;
  metrics->iScrollWidth = metrics->iScrollHeight = 16;
  metrics->iCaptionWidth = metrics->iCaptionHeight = 18;
  metrics->lfCaptionFont = menuFont;
  // The weight is set before the small caption font is copied from this one, so both captions are
  // bold while the menu, status and message fonts keep the weight of `menuFont`.
  metrics->lfCaptionFont.lfWeight = kFwBold;
  metrics->iSmCaptionWidth = 12;
  metrics->iSmCaptionHeight = 15;
  metrics->lfSmCaptionFont = metrics->lfCaptionFont;
  metrics->iMenuWidth = metrics->iMenuHeight = 18;
  metrics->lfMenuFont = menuFont;
  metrics->lfStatusFont = menuFont;
  metrics->lfMessageFont = menuFont;
  // This field exists only in the longer structure, so it is left alone for a caller that gave the
  // shorter size.
  if (size == kNonClientMetricsSize) metrics->iPaddedBorderWidth = 0;
  journal_.SetResult("TRUE menu font \"" + menuFont.lfFaceName + "\" " + Dec(menuFont.lfHeight));
  return true;
}

bool WindowManager::GetHighContrast(DWord* flags) {
  if (journal_.Record("GetHighContrast", "")) return false;
  if (flags) *flags = highContrastFlags;
  journal_.SetResult("TRUE " + Hex(highContrastFlags));
  return true;
}

Handle WindowManager::MonitorFromWindow(Hwnd hwnd, DWord flags) {
  if (journal_.Record("MonitorFromWindow", Hex(hwnd) + ", " + Hex(flags))) return 0;
  // Every window is on the one monitor; a handle that names none only with
  // MONITOR_DEFAULTTONULL.
  if (!HasWindow(hwnd) && flags == 0) {
    journal_.SetResult("0");
    return 0;
  }
  journal_.SetResult(Hex(kMonitor));
  return kMonitor;
}

Handle WindowManager::MonitorFromPoint(Point point, DWord flags) {
  if (journal_.Record("MonitorFromPoint",
                      "(" + Dec(point.x) + ", " + Dec(point.y) + "), " + Hex(flags)))
    return 0;
  // The right and bottom edges are outside: on a screen 1024 wide, x = 1023 is on it and x = 1024
  // is not. A point off the screen still gets the monitor when `flags` is not 0.
  const bool onScreen = point.x >= 0 && point.y >= 0 && point.x < Metric(kSmCxScreen) &&
                        point.y < Metric(kSmCyScreen);
  if (!onScreen && flags == 0) {
    journal_.SetResult("0");
    return 0;
  }
  journal_.SetResult(Hex(kMonitor));
  return kMonitor;
}

DWord WindowManager::GetDpiForWindow(Hwnd hwnd) {
  if (journal_.Record("GetDpiForWindow", Hex(hwnd))) return 0;
  // With `hasDpiCalls` off, this call and GetDpiForMonitor fail for any handle.
  if (!hasDpiCalls || !HasWindow(hwnd)) {
    journal_.SetResult("0");
    return 0;
  }
  journal_.SetResult(Dec(static_cast<int>(monitorDpi)));
  return monitorDpi;
}

bool WindowManager::GetDpiForMonitor(Handle monitor, int type, DWord* dpiX, DWord* dpiY) {
  if (journal_.Record("GetDpiForMonitor", Hex(monitor) + ", " + Dec(type))) return false;
  // Both pointers are checked before either is written, so a failed call leaves the caller's
  // values alone. `type` is journalled but does not change the answer.
  if (!hasDpiCalls || monitor != kMonitor || !dpiX || !dpiY) {
    journal_.SetResult("FALSE");
    return false;
  }
  *dpiX = *dpiY = monitorDpi;
  journal_.SetResult("TRUE " + Dec(static_cast<int>(monitorDpi)));
  return true;
}

}  // namespace sim
